/*
 * Adapts the dialog's closing buttons to the device sheet, where OK is hidden and Cancel takes a
 * title from the string resources. Elsewhere both behave as ordinary buttons.
 */
#include "ui/dialogs/customform/buttons_customformclose.h"

#include "framework/datamgr/idatamgr.h"
#include "ui/dialogs/customform/customformkeys.h"
#include "ui/system/systemuiinfo.h"

namespace Qvpf {
namespace {

constexpr UINT kDeviceCancelString = 4008;

bool IsDeviceSheet(CSystemUIInfo* owner) { return owner != nullptr && owner->GetUiKind() == kUiKindDevice; }

}  // namespace

DisplayState CButton_CustomFormOK::GetDspState() {
  if (IsDeviceSheet(m_owner)) return kDspHidden;
  return CButton::GetDspState();
}

WString CButton_CustomFormCancel::GetTitleText() {
  if (IsDeviceSheet(m_owner) && m_dataMgr != nullptr) {
    WString title;
    // A string that is missing or empty falls through to the button's usual title.
    if (m_dataMgr->LoadResourceString(StringModule(m_dataMgr), kDeviceCancelString, title) && !title.empty()) {
      m_displayText = title;
      return m_displayText;
    }
  }
  return CButton::GetTitleText();
}

}  // namespace Qvpf
