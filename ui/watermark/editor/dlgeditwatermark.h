// The watermark editor ("DLG_D026_EditWatermark"): a new user watermark, or
// the current watermark edited ("IsNewWatermark" says which). Its controls
// write the "wm" settings as the user changes them; OK checks the name and
// the watermark, gives the settings that the type does not use their
// neutral values and stores the watermark in the user list. The command
// that opens it puts every setting back when it is cancelled.
#pragma once

#include <string>

#include "platform/wstring.h"
#include "ui/display/dspdlg.h"

namespace Qvpf {

class CWaterMarkList;

class CDlgEditWatermark : public CDspDlg {
 public:
  // Keeps the name it opens with ("wmOldName") and marks the editor open.
  CDlgEditWatermark(CSystemUIInfo* owner, IDataMgr* dataMgr, std::string name, bool permission);
  static CDspBase* Create(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission, const std::string& name);

  LRESULT OnInitDialog(CMsgInfo& message) override;
  // 0 when a check failed, 1 when the user declined to overwrite a
  // watermark, else the dialog's end.
  LRESULT OnOK() override;

  // The dialog items that the checks move the focus to: the name box and
  // the bitmap button.
  static constexpr int kNameItem = 41002;
  static constexpr int kBitmapItem = 41011;

 private:
  // A check that failed: the message shown, the focus moved (0: not moved).
  LRESULT Refuse(int focusItem);
  bool ConfirmOverwrite(const WString& name);
  // The settings that the watermark's type does not use.
  void NormaliseByType();

  CWaterMarkList* m_list;
};

// The string of the "String" resource module of the printer model; empty
// when it cannot be read.
WString WatermarkString(IDataMgr* dataMgr, UINT id);

}  // namespace Qvpf
