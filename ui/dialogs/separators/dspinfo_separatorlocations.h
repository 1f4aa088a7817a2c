// The adapter of the separator-location edit: its text is the typed list
// (the text feature the layout binds), its value the twenty stored
// location features. Reading shows the stored list only while nothing is
// typed, so a typed text (with its blanks and order) stays in the edit
// while the dialog is open; writing stores a list only when all of it is
// valid.
#pragma once

#include "ui/dialogs/separators/separatorlocations.h"
#include "ui/display/adapters/dspinfo_text.h"

namespace Qvpf {

class CEditBox;

class CDspInfo_SeparatorLocations : public CDspInfo_Text {
 public:
  CDspInfo_SeparatorLocations(IDataMgr* dataMgr, CEditBox* owner)
      : CDspInfo_Text(dataMgr, nullptr), m_owner(owner), m_locations(SeparatorLocationFeatures()) {}

  bool ReadValue() override;
  // False, with nothing written, for a list that does not parse.
  bool WriteValue() override;

  CEditBox* GetOwner() const { return m_owner; }

 private:
  CEditBox* m_owner;  // not owned
  const std::array<std::string, kSeparatorLocationCount>& m_locations;
};

}  // namespace Qvpf
