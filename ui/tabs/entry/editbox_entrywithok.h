// A single-byte entry box whose dialog's OK button is enabled only while the
// box is not empty: the e-mail address and web address boxes. No format
// check is made; any character enables OK.
#pragma once

#include <string>

#include "ui/display/controls/edits/editboxsbcs.h"

namespace Qvpf {

class CEditBox_EntryWithOk : public CEditBoxSBCS {
 public:
  // `okButton`: the layout name of the dialog's OK button.
  CEditBox_EntryWithOk(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                       std::string okButton);

  // The text to the adapter, then the OK button enabled exactly when the
  // box is not empty.
  LRESULT OnUpdate(CMsgInfo& message) override;

 private:
  std::string m_okButton;
};

}  // namespace Qvpf
