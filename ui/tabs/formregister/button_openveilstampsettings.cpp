#include "ui/tabs/formregister/button_openveilstampsettings.h"

#include "ui/display/msginfo.h"
#include "ui/system/vsbhandler.h"

namespace Qvpf {
namespace {

// OpenSettings' answer when the settings changed.
constexpr int kVsbSettingsChanged = 1;

}  // namespace

CButton_OpenVeilstampSettings::CButton_OpenVeilstampSettings(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog,
                                                             const std::string& name, const std::string& displayName,
                                                             std::unique_ptr<CVsbHandler> handler)
    : CButton(owner, dataMgr, dialog, name, displayName), m_handler(std::move(handler)) {}

CButton_OpenVeilstampSettings::~CButton_OpenVeilstampSettings() = default;

void CButton_OpenVeilstampSettings::ApplyState(DisplayState state, HWND window) {
  if (state != kDspHidden && (m_handler == nullptr || !m_handler->IsInteractionEnabled())) state = kDspHidden;
  CButton::ApplyState(state, window);
}

LRESULT CButton_OpenVeilstampSettings::OnCommand(CMsgInfo& message) {
  if (HIWORD(message.wParam) != BN_CLICKED) return 0;
  // This system's handler answers 2 (nothing changed) in every case, so
  // the refresh below is never reached here; the rule is kept for a
  // handler that reports changes.
  if (m_handler != nullptr && m_handler->OpenSettings(m_dialog) == kVsbSettingsChanged) message.PostRefresh();
  return 1;
}

WString CButton_OpenVeilstampSettings::GetTitleText() {
  SetTitleStringId(kOpeningSuffixString);
  return CCtrlBase::GetTitleText();
}

}  // namespace Qvpf
