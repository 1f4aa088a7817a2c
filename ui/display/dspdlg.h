// A modal dialog of the layout, run from its template in the model's
// resource DLL under the plug-in's activation context. OK ends it after the
// controls validated, Cancel after they were deactivated; the dialogs of
// the feature, special-page and favorites subsystems replace the two.
#pragma once

#include "ui/display/dspbasic.h"
#include "ui/display/moduleactctx.h"

namespace Qvpf {

class CDspDlg : public CDspBasic {
 public:
  CDspDlg(CSystemUIInfo* owner, IDataMgr* dataMgr, std::string name, bool permission)
      : CDspBasic(owner, dataMgr, std::move(name), permission) {}
  ~CDspDlg() override = default;

  LONG_PTR CreatePage() override { return 0; }
  LRESULT OnMessage(CMsgInfo& message) override;
  LRESULT OnInitDialog(CMsgInfo& message) override;
  LRESULT OnCommand(CMsgInfo& message) override;

  // The dialog's end code; -1 when its template cannot be found or the
  // dialog cannot be made.
  virtual INT_PTR DoModal();
  virtual LRESULT OnOK();
  virtual LRESULT OnCancel();

  static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

 protected:
  // The module holding the display's own template; null when none.
  HMODULE TemplateModule();
  // Runs a modal loop under the plug-in's own activation context (made for
  // the call and released after it).
  template <class Run>
  static INT_PTR UnderModuleContext(Run run) {
    const HANDLE context = CreateModuleActCtx();
    INT_PTR result = 0;
    {
      CActCtxScope active(context);
      result = run();
    }
    if (context != INVALID_HANDLE_VALUE) ReleaseActCtx(context);
    return result;
  }
};

}  // namespace Qvpf
