// The edit-combo of a favorite's name: the list offers the stored names,
// the edit part takes a new one. A typed name is checked against the
// device's character rules (CCheckStringCode over the name's feature) and
// against a byte limit in the description's code page; the concrete boxes
// give the limit and the minimum length. Between CBN_SELENDOK and the next
// CBN_CLOSEUP the box knows that a stored name was chosen from the list, so
// that closing the list shows it rather than treating it as typed.
#pragma once

#include <memory>
#include <string>

#include "jobheader/checkstringcode.h"
#include "platform/wstring.h"
#include "ui/display/controls/combos/editcombobox.h"

namespace Qvpf {

class CEditComboBox_Favorite : public CEditComboBox {
 public:
  CEditComboBox_Favorite(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name);
  ~CEditComboBox_Favorite() override;

  LRESULT OnCommand(CMsgInfo& message) override;

  // The list chose a name: a refresh; else the typed text as an edit.
  virtual LRESULT OnCloseUp(CMsgInfo& message);
  // Passes the character rules and the byte limit and has between the
  // minimum length and the limit in UTF-16 units; with `rejectBlank`, a
  // name of white space only is refused.
  virtual bool IsValidName(const WString& text, bool rejectBlank);
  // Passes the character rules and fits the byte limit in the
  // description's code page (without the terminator). Refused before
  // SetupInput gave the box its rules.
  virtual bool FitsByteLimit(const WString& text);
  virtual DWORD GetNameByteLimit() = 0;
  virtual DWORD GetNameMinLength() = 0;

  // The title, the edit part's limit and the character rules of `feature`.
  void SetupInput(const std::string& feature);
  // Drops trailing units until the text fits the byte limit.
  void TruncateToLimit(WString& text);

  bool IsSelectionMade() const { return m_selectionMade; }

 protected:
  std::unique_ptr<CCheckStringCode> m_checker;
  bool m_selectionMade = false;
};

}  // namespace Qvpf
