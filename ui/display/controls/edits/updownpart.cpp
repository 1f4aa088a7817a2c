/*
 * Drives an optional up-down control by its item id. The constructor reads the id from the layout,
 * and each later use looks the window up again, so no handle is kept that could go stale. While
 * the id is 0 or the dialog lacks the item, range, position and state changes do nothing.
 */
#include "ui/display/controls/edits/updownpart.h"

#include "framework/datamgr/idatamgr.h"
#include "platform/commctrl.h"
#include "ui/display/controls/ctrlbase.h"

namespace Qvpf {

CUpDownPart::CUpDownPart(IDataMgr* dataMgr, const std::string& name) {
  WString dll;
  UINT id = 0;
  if (dataMgr->GetResource(name, "SubResource", dll, id)) m_id = static_cast<int32_t>(id);
}

HWND CUpDownPart::GetWindow(HWND dialog) const { return m_id != 0 ? GetDlgItem(dialog, m_id) : nullptr; }

bool CUpDownPart::Initialize(CCtrlBase& box, bool initialized) {
  // An available box keeps the result of its own initialisation, even a false one.
  if (box.IsAvailable()) return initialized;
  box.ApplyState(kDspHidden, GetWindow(box.GetDialogWindow()));
  return false;
}

void CUpDownPart::UpdateState(CCtrlBase& box) {
  if (HWND window = GetWindow(box.GetDialogWindow())) box.ApplyState(box.GetState(), window);
}

void CUpDownPart::SetRange(HWND dialog, int32_t minimum, int32_t maximum) const {
  if (HWND window = GetWindow(dialog))
    SendMessageW(window, UDM_SETRANGE32, static_cast<WPARAM>(minimum), static_cast<LPARAM>(maximum));
}

void CUpDownPart::SetPosition(HWND dialog, int32_t position) const {
  if (HWND window = GetWindow(dialog)) SendMessageW(window, UDM_SETPOS32, 0, static_cast<LPARAM>(position));
}

}  // namespace Qvpf
