/*
 * Connects a modal dialog window to its display object. DoModal passes the object as the init
 * parameter, DialogProc attaches it at WM_INITDIALOG and reads it back from DWLP_USER for later
 * messages, and Route receives both. OnOK or OnCancel then ends the loop, and their code becomes
 * DoModal's result.
 */
#include "platform/wstring.h"
#include "ui/display/dspdlg.h"

#include "framework/datamgr/idatamgr.h"
#include "framework/util/edgeguard.h"

namespace Qvpf {

HMODULE CDspDlg::TemplateModule() {
  if (m_dataMgr == nullptr) return nullptr;
  WString module;
  UINT id = 0;
  if (!m_dataMgr->GetResource(m_name, "Resource", module, id)) return nullptr;
  return m_dataMgr->FindResourceModule(module, id, RT_DIALOG);
}

INT_PTR CDspDlg::DoModal() {
  HMODULE module = TemplateModule();
  // DialogBoxParamW also answers -1 on failure, so callers test one value for both cases.
  if (module == nullptr) return -1;
  return UnderModuleContext([&] {
    return DialogBoxParamW(module, MAKEINTRESOURCEW(m_templateId), GetParentWindow(), &CDspDlg::DialogProc,
                           reinterpret_cast<LPARAM>(this));
  });
}

INT_PTR CALLBACK CDspDlg::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return GuardEdge("the dialog procedure", static_cast<INT_PTR>(0), [&]() -> INT_PTR {
    CDspBasic* display = nullptr;
    if (message == WM_INITDIALOG) {
      display = reinterpret_cast<CDspBasic*>(lParam);
      if (display == nullptr) return 0;
      display->AttachWindow(window);
    } else {
      // Messages such as WM_SETFONT arrive before WM_INITDIALOG, while DWLP_USER is still 0, so
      // Route can be given a null display.
      display = reinterpret_cast<CDspBasic*>(GetWindowLongPtrW(window, DWLP_USER));
    }
    return Route(display, window, message, wParam, lParam);
  });
}

LRESULT CDspDlg::OnMessage(CMsgInfo& message) {
  if (message.message == WM_INITDIALOG) return OnInitDialog(message);
  return CDspBasic::OnMessage(message);
}

LRESULT CDspDlg::OnInitDialog(CMsgInfo& message) {
  if (m_dataMgr != nullptr) m_dataMgr->SetOptionString("CurrentDisplay", m_name);
  FixUnits();
  SetWindowTextW(m_window, m_title.c_str());
  CreateControls();
  if (m_dataMgr != nullptr) m_dataMgr->RefreshConstrainedFeatures();
  return OnActivated(message);
}

LRESULT CDspDlg::OnCommand(CMsgInfo& message) {
  // Escape also arrives as IDCANCEL, even in a dialog without a Cancel button.
  switch (MessageItemId(message)) {
    case IDOK:
      return OnOK();
    case IDCANCEL:
      return OnCancel();
    default:
      return CDspBasic::OnCommand(message);
  }
}

LRESULT CDspDlg::OnOK() {
  // A failed validation returns before EndDialog, so the dialog stays open.
  if (!Validate()) return 0;
  EndDialog(m_window, IDOK);
  return 1;
}

LRESULT CDspDlg::OnCancel() {
  DeactivateControls();
  EndDialog(m_window, IDCANCEL);
  return 1;
}

}  // namespace Qvpf
