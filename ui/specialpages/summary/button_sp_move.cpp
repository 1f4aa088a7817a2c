/*
 * Moves the selected inserts and draws the button's own picture. A click goes through OnCommand,
 * which moves, records the mode, stores the list and posts a refresh. UpdateState sets the state,
 * picks the picture and draws it; the subclass procedure reaches it after a WM_PAINT by way of
 * RepaintPicture. Both buttons share one focus flag, set by the button that can move no further
 * and cleared by the one that takes the focus.
 */
#include "ui/specialpages/summary/button_sp_move.h"

#include <vector>

#include "framework/datamgr/idatamgr.h"
#include "framework/util/strutil.h"
#include "platform/wingdi.h"
#include "ui/display/msginfo.h"
#include "ui/specialpages/summary/spsummaryflows.h"
#include "ui/spmodel/splistview.h"

namespace Qvpf {
namespace {

// Shown in place of the feature's own picture number, but looked up in the same modules from
// "*Bitmap:".
constexpr int32_t kUpDisabledPicture = 54448;
constexpr int32_t kDownDisabledPicture = 54449;
constexpr COLORREF kTransparent = RGB(255, 0, 255);

bool g_moveFocusPending = false;

LRESULT MoveSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return ControlSubclassProc<CButton_SP_Move, &CButton_SP_Move::SubclassProc>(window, message, wParam, lParam);
}

// A picture number: decimal digits only, within a resource id.
bool ParsePictureNumber(const std::string& text, int32_t& number) {
  // Five digits at most keep the value within 99999, so it cannot overflow. "54448" passes; "0"
  // and "65536" are refused, and `number` is then left untouched.
  if (text.empty() || text.size() > 5) return false;
  int32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value == 0 || value > 0xFFFF) return false;
  number = value;
  return true;
}

// Draws `picture` centred on `dc`'s `width` x `height`, its magenta pixels
// leaving what is under them: the mask (white where magenta) ORed in
// inverted, then the picture with its magenta turned white ANDed over it.
void DrawTransparentCentred(HDC dc, HBITMAP picture, int width, int height) {
  BITMAP bm{};
  if (GetObjectW(picture, sizeof bm, &bm) != sizeof bm || bm.bmWidth <= 0 || bm.bmHeight <= 0) return;
  const int w = bm.bmWidth, h = bm.bmHeight;
  HDC imageDc = CreateCompatibleDC(dc);
  HDC maskDc = CreateCompatibleDC(dc);
  HBITMAP mask = CreateBitmap(w, h, 1, 1, nullptr);
  HGDIOBJ oldImage = imageDc != nullptr ? SelectObject(imageDc, picture) : nullptr;
  HGDIOBJ oldMask = maskDc != nullptr && mask != nullptr ? SelectObject(maskDc, mask) : nullptr;
  if (oldImage != nullptr && oldMask != nullptr) {
    // Colour to mono: the source's background colour becomes 1.
    const COLORREF before = SetBkColor(imageDc, kTransparent);
    BitBlt(maskDc, 0, 0, w, h, imageDc, 0, 0, SRCCOPY);
    SetBkColor(imageDc, before);
    // Magenta to white in the picture.
    BitBlt(imageDc, 0, 0, w, h, maskDc, 0, 0, SRCPAINT);
    // A 24-pixel picture on a 100-pixel face starts at 38; a picture larger than the face gets a
    // negative start and loses its edges.
    const int x = (width - w) / 2, y = (height - h) / 2;
    // MERGEPAINT turns the face white where the mask is 0 and keeps it where the mask is 1. SRCAND
    // then lays the picture on the white part, while its whitened pixels leave the rest alone, so
    // the order matters.
    BitBlt(dc, x, y, w, h, maskDc, 0, 0, MERGEPAINT);
    BitBlt(dc, x, y, w, h, imageDc, 0, 0, SRCAND);
  }
  // The bitmaps must be out of their contexts before they are deleted, the mask here and the
  // picture by DrawPicture.
  if (oldImage != nullptr) SelectObject(imageDc, oldImage);
  if (oldMask != nullptr) SelectObject(maskDc, oldMask);
  if (mask != nullptr) DeleteObject(mask);
  if (maskDc != nullptr) DeleteDC(maskDc);
  if (imageDc != nullptr) DeleteDC(imageDc);
}

}  // namespace

CButton_SP_Move::CButton_SP_Move(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                                 const std::string& displayName, int32_t direction)
    : CButton(owner, dataMgr, dialog, name, displayName), m_direction(direction) {}

bool CButton_SP_Move::IsMoveFocusPending() { return g_moveFocusPending; }
void CButton_SP_Move::SetMoveFocusPending(bool pending) { g_moveFocusPending = pending; }

bool CButton_SP_Move::CanMove() {
  CSP_ListViewDisplayInfo* list = SummaryList();
  if (m_direction == 0) return list->CanMoveUp(m_dataMgr);
  if (m_direction == 1) return list->CanMoveDown(m_dataMgr);
  return false;
}

bool CButton_SP_Move::Move() {
  CSP_ListViewDisplayInfo* list = SummaryList();
  if (m_direction == 0) return list->MoveSelectedUp();
  if (m_direction == 1) return list->MoveSelectedDown();
  return false;
}

// The feature's attribute is used only with exactly two values; otherwise the current option's is
// tried under the same count. `number` is written only when the module text is not empty and the
// digits are valid.
bool CButton_SP_Move::ReadBitmap(WString& modules, int32_t& number) {
  const std::string feature = GetFeatureName();
  std::vector<std::string> values;
  if (FAILED(m_dataMgr->GetFeatureAttributeList(feature, "*Bitmap:", values)) || values.size() != 2) {
    values.clear();
    CDspInfo* adapter = GetDspInfo();
    if (adapter != nullptr && adapter->GetOptionCount() > 0 &&
        FAILED(m_dataMgr->GetOptionAttributeList(feature, adapter->GetOptionName(adapter->GetCurrentIndex()),
                                                 "*Bitmap:", values)))
      values.clear();
  }
  if (values.size() != 2 || values[0].empty() || !ParsePictureNumber(values[1], number)) return false;
  modules = Utf8ToWide(values[0]);
  return true;
}

void CButton_SP_Move::UpdateState() {
  const DisplayState state = CanMove() ? GetState() : kDspDisabled;
  // The state does not wait for the picture: a button that cannot move is
  // disabled even when its picture is missing.
  ApplyState(state, nullptr);
  WString modules;
  int32_t number = 0;
  if (!ReadBitmap(modules, number)) {
    m_shownPicture = 0;
    return;
  }
  if (state == kDspDisabled || state == kDspHidden) {
    number = m_direction == 0 ? kUpDisabledPicture : kDownDisabledPicture;
  } else if (g_moveFocusPending && m_controlWindow != nullptr) {
    // Only a button that is neither disabled nor hidden gets here, so the focus left pending by
    // the other one lands on a usable control; clearing the flag makes this happen once.
    SetFocus(m_controlWindow);
    g_moveFocusPending = false;
  }
  DrawPicture(modules, number);
}

void CButton_SP_Move::DrawPicture(const WString& modules, int32_t number) {
  // Reset first, so that each early return below reports no picture shown.
  m_shownPicture = 0;
  // A face that is not on the screen (the page not shown yet) is drawn by
  // the painting that shows it.
  if (m_controlWindow == nullptr || !IsWindowVisible(m_controlWindow)) return;
  HMODULE module = m_dataMgr->FindResourceModule(modules, static_cast<DWORD>(number), RT_BITMAP);
  if (module == nullptr) return;
  // Loaded without LR_SHARED, so this is a private copy: the drawing may whiten its pixels, and it
  // must be deleted below.
  auto* picture = static_cast<HBITMAP>(LoadImageW(module, MAKEINTRESOURCEW(number), IMAGE_BITMAP, 0, 0, 0));
  if (picture == nullptr) return;
  HDC dc = GetDC(m_controlWindow);
  if (dc != nullptr) {
    RECT client{};
    GetClientRect(m_controlWindow, &client);
    DrawTransparentCentred(dc, picture, client.right - client.left, client.bottom - client.top);
    ReleaseDC(m_controlWindow, dc);
    m_shownPicture = number;
  }
  DeleteObject(picture);
}

LRESULT CButton_SP_Move::RepaintPicture() {
  WString modules;
  int32_t number = 0;
  if (!ReadBitmap(modules, number)) return 0;
  UpdateState();
  return 1;
}

void CButton_SP_Move::Redraw() {
  if (m_controlWindow == nullptr) return;
  RECT rect{};
  GetWindowRect(m_controlWindow, &rect);
  // GetWindowRect gives screen coordinates and RedrawWindow wants the dialog's client coordinates,
  // so the rectangle is mapped as two points.
  MapWindowPoints(nullptr, m_dialog, reinterpret_cast<POINT*>(&rect), 2);
  RedrawWindow(m_dialog, &rect, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
}

LRESULT CButton_SP_Move::OnRefresh(CMsgInfo&) {
  const uint32_t flags = GetChangeFlags();
  const bool valueChanged = m_adapter != nullptr && m_adapter->ReadValue();
  Update(flags, valueChanged);
  if (flags == 0 && !valueChanged) return 0;
  Redraw();
  return 1;
}

LRESULT CButton_SP_Move::OnCommand(CMsgInfo& message) {
  if (HIWORD(message.wParam) != BN_CLICKED || !CanMove()) return 0;
  if (Move()) {
    CSP_ListViewDisplayInfo* list = SummaryList();
    const int32_t code = kSPModeMoved;
    list->SetMode(&code);
    StoreSummaryList(m_dataMgr, list);
    // Tested again after the move: if the third of three inserts at a page goes up twice, the
    // second click leaves it first and sets the flag. Without the focus on this button nothing is
    // passed on.
    if (!CanMove() && m_controlWindow != nullptr && GetFocus() == m_controlWindow) g_moveFocusPending = true;
  }
  message.PostRefresh();
  return 0;
}

void CButton_SP_Move::InstallSubclass() { m_subclass.Install(GetWindowForSubclass(), this, &MoveSubclassProc); }

LRESULT CButton_SP_Move::CallPrevious(CMsgInfo& message) {
  if (m_subclass.GetPrevious() == nullptr) return E_FAIL;
  return m_subclass.CallPrevious(GetWindowForSubclass(), message.message, message.wParam, message.lParam);
}

LRESULT CButton_SP_Move::SubclassProc(CMsgInfo& message) {
  // The previous procedure paints the face first; drawing before it would lose the picture.
  const LRESULT result = CallPrevious(message);
  if (message.message == WM_PAINT) RepaintPicture();
  return result;
}

}  // namespace Qvpf
