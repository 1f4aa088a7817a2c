/*
 * Lays the caption item over the step picture once, during construction, and afterwards only asks
 * for repaints. The picture's name selects the item, and its window gives the position. A bitmap
 * from the layout's modules gives the size.
 */
#include "ui/dialogs/mfnavi/bitmapctrl_statusstep.h"

#include "framework/datamgr/idatamgr.h"
#include "platform/wingdi.h"

namespace Qvpf {

int32_t CBitmapCtrl_StatusStep::CaptionItemOf(const std::string& name) {
  if (name == "BMP_D091_MFNaviStatus_Step1") return 31103;
  if (name == "BMP_D091_MFNaviStatus_Step2") return 31105;
  if (name == "BMP_D091_MFNaviStatus_Step3") return 31107;
  return 0;
}

CBitmapCtrl_StatusStep::CBitmapCtrl_StatusStep(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog,
                                               const std::string& name)
    : CBitmapCtrl(owner, dataMgr, dialog, name), m_captionItem(CaptionItemOf(name)) {
  PlaceCaption();
}

void CBitmapCtrl_StatusStep::PlaceCaption() {
  WString layout;
  if (!m_dataMgr->QueryResourceOption("Layout", layout)) return;
  HMODULE module = m_dataMgr->FindResourceModule(layout, kMFNaviStepSizeBitmap, RT_BITMAP);
  if (module == nullptr) return;
  HBITMAP bitmap = LoadBitmapW(module, MAKEINTRESOURCEW(kMFNaviStepSizeBitmap));
  if (bitmap == nullptr) return;
  BITMAP size{};
  // The bitmap is loaded only to be measured, so it is released before the checks below can
  // return.
  const bool measured = GetObjectW(bitmap, sizeof size, &size) == sizeof size;
  DeleteObject(bitmap);
  HWND item = m_captionItem != 0 ? GetDlgItem(m_dialog, m_captionItem) : nullptr;
  if (!measured || item == nullptr || m_controlWindow == nullptr) return;
  RECT rect{};
  GetWindowRect(m_controlWindow, &rect);
  // MoveWindow places a child in its parent's coordinates, so the screen rectangle is converted
  // first. With a 200 by 40 bitmap and the picture at (10, 50), the item lands at (13, 50), 179
  // wide and 40 high.
  MapWindowPoints(nullptr, m_dialog, reinterpret_cast<POINT*>(&rect), 2);
  MoveWindow(item, rect.left + 3, rect.top, size.bmWidth - 21, size.bmHeight, FALSE);
}

LRESULT CBitmapCtrl_StatusStep::OnRefresh(CMsgInfo&) {
  GetChangeFlags();
  InstallSubclass();
  if (m_controlWindow != nullptr) RedrawWindow(m_controlWindow, nullptr, nullptr, RDW_INVALIDATE);
  return 1;
}

}  // namespace Qvpf
