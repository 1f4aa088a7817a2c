// The width and length edits of the custom forms dialog: decimal spin
// edits in tenths of a millimetre whose range comes from the custom page
// size parameters or the feature's limits (formrange.h). An edit with the
// focus marks the form as changed; a stored size that has fallen out of a
// changed range is put to the nearer bound with message 86.
#pragma once

#include <string>

#include "platform/wstring.h"
#include "ui/dialogs/customform/csthandlers_customform.h"
#include "ui/dialogs/customform/formrange.h"
#include "ui/dialogs/customform/withhandler.h"
#include "ui/display/controls/edits/spineditbox_decimal.h"

namespace Qvpf {

class CSpinEditBox_Decimal_CustomForm
    : public CWithCustomFormHandler<CSpinEditBox_Decimal, CCstHandler_Decimal_CustomForm> {
 public:
  CSpinEditBox_Decimal_CustomForm(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name);

  bool Initialize(CToolTip* toolTip) override;
  LRESULT OnRefresh(CMsgInfo& message) override;
  LRESULT OnCommand(CMsgInfo& message) override;
  // The delete-key handling first.
  LRESULT SubclassProc(CMsgInfo& message) override;
  LRESULT OnDeltaPos(CMsgInfo& message) override;
  LRESULT OnKillFocus(CMsgInfo& message) override;
  bool Validate() override;
  int32_t GetMinimum() override;
  int32_t GetMaximum() override;

 private:
  bool HasFocus();
  FormSizeRange Range();

  WString m_lastText;
  bool m_messageShown = false;  // re-entry guard of this edit's kill focus
};

}  // namespace Qvpf
