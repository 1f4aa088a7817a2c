#include "ui/tabs/formregister/commopenfiledlg_submitform.h"

#include "framework/datamgr/idatamgr.h"
#include "platform/commdlg.h"
#include "platform/winwindow.h"

namespace Qvpf {
namespace {

// CDN_FIRST (0 - 601) - 0: the explorer-style dialog finished its set-up.
constexpr UINT kCdnInitDone = 0u - 601u;

}  // namespace

WString CCommOpenFileDlg_SubmitForm::OkLabel() {
  WString label;
  if (m_dataMgr == nullptr || !m_dataMgr->LoadDescriptionString(kSubmitFormOkLabelString, label)) label.clear();
  return label;
}

void CCommOpenFileDlg_SubmitForm::FillOpenFileName(OpenFileNameBuffers& buffers) {
  CCommOpenFileDlg::FillOpenFileName(buffers);
  OPENFILENAMEW& ofn = buffers.ofn;
  ofn.Flags |= OFN_EXPLORER | OFN_ENABLEHOOK;
  ofn.lCustData = reinterpret_cast<LPARAM>(this);
  ofn.lpfnHook = &CCommOpenFileDlg_SubmitForm::HookProc;
  // The filter's name is a description text of any length: the block is
  // built from the filters' own lengths instead of the fixed buffer, which
  // would leave a filter out that does not fit.
  m_filterBlock.clear();
  for (const FileFilter& filter : m_filters) {
    m_filterBlock += filter.name;
    m_filterBlock.push_back(WCH('\0'));
    m_filterBlock += filter.pattern;
    m_filterBlock.push_back(WCH('\0'));
  }
  m_filterBlock.push_back(WCH('\0'));
  ofn.lpstrFilter = m_filterBlock.c_str();
}

bool CCommOpenFileDlg_SubmitForm::SetupFileDialog(IFileDialog* dialog) {
  if (!CCommOpenFileDlg::SetupFileDialog(dialog)) return false;
  const WString label = OkLabel();
  if (label.empty()) return true;
  return SUCCEEDED(dialog->SetOkButtonLabel(label.c_str()));
}

UINT_PTR CCommOpenFileDlg_SubmitForm::HookProc(HWND hook, UINT message, WPARAM, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    const auto* ofn = reinterpret_cast<const OPENFILENAMEW*>(lParam);
    if (ofn != nullptr) SetWindowLongPtrW(hook, DWLP_USER, ofn->lCustData);
    return 0;
  }
  if (message != WM_NOTIFY || lParam == 0) return 0;
  if (reinterpret_cast<const NMHDR*>(lParam)->code != kCdnInitDone) return 0;
  auto* self = reinterpret_cast<CCommOpenFileDlg_SubmitForm*>(GetWindowLongPtrW(hook, DWLP_USER));
  if (self == nullptr) return 0;
  const WString label = self->OkLabel();
  if (!label.empty()) SetDlgItemTextW(GetParent(hook), IDOK, label.c_str());
  return 0;
}

}  // namespace Qvpf
