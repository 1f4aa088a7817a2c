// A tab page of the driver's property sheet: its page is added through the
// sheet's callback under the plug-in's own activation context, and it
// answers the page notifications of the platform's sheet (activation,
// leaving, apply, cancel) and the displays' private refresh and job-type
// messages.
#pragma once

#include "ui/display/dspbasic.h"

namespace Qvpf {

class CDspTab : public CDspBasic {
 public:
  CDspTab(CSystemUIInfo* owner, IDataMgr* dataMgr, std::string name, bool permission)
      : CDspBasic(owner, dataMgr, std::move(name), permission) {}
  // Releases the activation context.
  ~CDspTab() override;

  // Adds the page; the sheet's page handle, or 0 when no page was added (no
  // callback, or a template the resource DLL lacks).
  LONG_PTR CreatePage() override;
  LRESULT OnMessage(CMsgInfo& message) override;
  // The first-time set-up, then the controls; answers 1.
  LRESULT OnInitDialog(CMsgInfo& message) override;

  virtual LRESULT OnRefreshRequest(CMsgInfo& message);
  virtual LRESULT OnSetActive();
  virtual LRESULT OnApply();
  virtual LRESULT OnKillActive();
  virtual LRESULT OnReset() { return 0; }
  virtual LRESULT OnQueryCancel();
  virtual LRESULT OnCheckJobType(CMsgInfo& message);

  // The dialog procedure of tab and property pages.
  static INT_PTR CALLBACK PageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  // The activation context the page was added under: made at the first
  // page creation and kept for later ones; INVALID_HANDLE_VALUE before, or
  // when it cannot be made.
  HANDLE ActivationContext() const { return m_actCtx; }

 protected:
  // Fills the page description (flags, module, template, procedure, this
  // display, title); false when the template's module cannot be found.
  bool FillPage(PROPSHEETPAGEW& page);
  // Keeps the sheet's storable settings as stored (once per sheet, or
  // `again` after an apply), and tells whether they differ from them now.
  void RememberStoredSettings(bool again);
  bool WouldStoreAChange() const;

  HANDLE m_actCtx = INVALID_HANDLE_VALUE;
  bool m_actCtxMade = false;
};

}  // namespace Qvpf
