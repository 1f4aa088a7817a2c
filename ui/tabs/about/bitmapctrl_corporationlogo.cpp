/*
 * Shows the logo as its control's picture, fits the About dialog around it and paints the comment
 * on top. OnPageActivate loads the bitmap and sizes the control before LayOutDialog measures it,
 * so that order must stay. Painting goes from RebuildPicture to DrawLogo, which uses the bitmap
 * and the size recorded at activation. The bitmap belongs to this object, not to the control that
 * displays it.
 */
#include "ui/tabs/about/bitmapctrl_corporationlogo.h"

#include <algorithm>

#include "framework/datamgr/idatamgr.h"
#include "ui/display/msginfo.h"
#include "ui/tabs/about/abouttexts.h"

namespace Qvpf {

CBitmapCtrl_CorporationLogo::CBitmapCtrl_CorporationLogo(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog,
                                                         const std::string& name)
    : CBitmapCtrl(owner, dataMgr, dialog, name), m_comment(GetAboutCommentText(dataMgr)) {}

CBitmapCtrl_CorporationLogo::~CBitmapCtrl_CorporationLogo() {
  if (m_logo == nullptr) return;
  // The item gives the picture back before it is freed.
  if (m_controlWindow != nullptr) SendMessageW(m_controlWindow, STM_SETIMAGE, IMAGE_BITMAP, 0);
  DeleteObject(m_logo);
}

LRESULT CBitmapCtrl_CorporationLogo::OnPageActivate(CMsgInfo& message) {
  const LRESULT result = CBitmapCtrl::OnPageActivate(message);
  // A loaded logo is kept for later activations; after a failed load the next activation tries
  // again.
  if (m_logo == nullptr && m_controlWindow != nullptr) {
    const auto id = static_cast<int32_t>(GetImageId());
    m_logo = LoadImage(FindImageModule(id), id);
    if (m_logo != nullptr) {
      auto previous = reinterpret_cast<HGDIOBJ>(
          SendMessageW(m_controlWindow, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(m_logo)));
      // The template's own picture comes back to the caller.
      if (previous != nullptr && previous != m_logo) DeleteObject(previous);
      // A picture item takes its picture's size; the logo is drawn at the
      // screen's resolution as every single picture is, so that the dialog
      // laid out around it keeps its proportions at every resolution.
      BITMAP bm{};
      if (GetObjectW(m_logo, sizeof bm, &bm) == sizeof bm) {
        // The bitmap's own size is kept, not the scaled one, because DrawLogo needs it as the
        // source size when stretching.
        m_logoWidth = bm.bmWidth;
        m_logoHeight = bm.bmHeight;
        SetWindowPos(m_controlWindow, nullptr, 0, 0, ScaleX(bm.bmWidth), ScaleY(bm.bmHeight),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW);
      }
    }
  }
  LayOutDialog();
  return result;
}

void CBitmapCtrl_CorporationLogo::LayOutDialog() {
  RECT logo{}, line{}, client{}, frame{};
  // Everything is measured before anything moves, and a missing item or rectangle leaves the
  // dialog as it was.
  if (!GetItemRectInParent(m_itemId, logo) || !GetItemRectInParent(kAboutLineItem, line)) return;
  if (!GetClientRect(m_dialog, &client) || !GetWindowRect(m_dialog, &frame)) return;
  // The larger edge is the right one even if the mapping left the two swapped. With the logo's
  // edge at 500 in a client area 460 wide, dx is 40; with bottoms at 300 and 280, dy is 20.
  // Negative values shrink the dialog.
  const int dx = std::max(logo.left, logo.right) - client.right;
  const int dy = logo.bottom - line.bottom;
  SetWindowPos(m_dialog, nullptr, 0, 0, frame.right - frame.left + dx, frame.bottom - frame.top + dy,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW);
  // The margins in the dialog's own pixels: the dialog units already
  // follow the screen's resolution through the dialog's font.
  RECT units{0, 0, 0, 20};
  MapDialogRect(m_dialog, &units);
  const int m = units.bottom;
  // The first call overwrote the rectangle with pixels, so it is filled again before the second.
  units = RECT{0, 0, 0, 30};
  MapDialogRect(m_dialog, &units);
  const int n = units.bottom;
  for (int item : {kAboutModelNameItem, kAboutCommentItem}) {
    // Both calls read the item's current rectangle, so their effects add up: with dy 20 and m 40
    // the item gets 60 taller and its top moves down by 40.
    ResizeItem(item, dx, dy + m);
    MoveItem(item, 0, m);
  }
  ResizeItem(kAboutCopyrightItem, dx, dy + n);
  MoveItem(kAboutCopyrightItem, 0, n);
  MoveItem(kAboutWebSiteItem, dx, dy);
  MoveItem(IDOK, dx, dy);
}

bool CBitmapCtrl_CorporationLogo::GetItemRectInParent(int itemId, RECT& rect) {
  HWND item = GetDlgItem(m_dialog, itemId);
  if (item == nullptr || !GetWindowRect(item, &rect)) return false;
  // The rectangle is passed as two points, converted from screen to dialog client coordinates.
  MapWindowPoints(nullptr, m_dialog, reinterpret_cast<POINT*>(&rect), 2);
  return true;
}

void CBitmapCtrl_CorporationLogo::MoveItem(int itemId, int dx, int dy) {
  RECT rect{};
  if (!GetItemRectInParent(itemId, rect)) return;
  MoveWindow(GetDlgItem(m_dialog, itemId), rect.left + dx, rect.top + dy, rect.right - rect.left,
             rect.bottom - rect.top, FALSE);
}

void CBitmapCtrl_CorporationLogo::ResizeItem(int itemId, int dWidth, int dHeight) {
  RECT rect{};
  if (!GetItemRectInParent(itemId, rect)) return;
  MoveWindow(GetDlgItem(m_dialog, itemId), std::min(rect.left, rect.right), rect.top,
             rect.right - rect.left + dWidth, rect.bottom - rect.top + dHeight, FALSE);
}

LRESULT CBitmapCtrl_CorporationLogo::RebuildPicture() {
  if (m_controlWindow == nullptr) return 0;
  PAINTSTRUCT ps{};
  // BeginPaint validates the item's update region; without it Windows would keep sending WM_PAINT.
  HDC dc = BeginPaint(m_controlWindow, &ps);
  if (dc != nullptr) DrawLogo(dc);
  EndPaint(m_controlWindow, &ps);
  return 0;
}

void CBitmapCtrl_CorporationLogo::DrawLogo(HDC dc) {
  RECT client{};
  if (m_controlWindow != nullptr) GetClientRect(m_controlWindow, &client);
  if (m_logo != nullptr) {
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = memory != nullptr ? SelectObject(memory, m_logo) : nullptr;
    // If the bitmap cannot be selected, the logo is skipped but the comment is still drawn.
    if (old != nullptr) {
      // Equal sizes are copied pixel for pixel; a 400 by 100 bitmap in a 500 by 125 client area is
      // stretched.
      if (client.right == m_logoWidth && client.bottom == m_logoHeight)
        BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
      else
        StretchBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, m_logoWidth, m_logoHeight, SRCCOPY);
      // The bitmap must leave the memory context, since one that is still selected can be neither
      // selected elsewhere nor deleted.
      SelectObject(memory, old);
    }
    if (memory != nullptr) DeleteDC(memory);
  }
  RECT text{}, below{};
  if (m_comment.empty() || !GetItemRectInParent(kAboutCommentItem, text)) return;
  if (GetItemRectInParent(kAboutCopyrightItem, below)) text.bottom = std::min(text.bottom, below.top - 1);
  // The items' rectangles are the dialog's; the logo draws in its own.
  MapWindowPoints(m_dialog, m_controlWindow, reinterpret_cast<POINT*>(&text), 2);
  // The font belongs to the comment item and is only borrowed, so it is not deleted here.
  auto font = reinterpret_cast<HFONT>(SendMessageW(GetDlgItem(m_dialog, kAboutCommentItem), WM_GETFONT, 0, 0));
  HGDIOBJ oldFont = font != nullptr ? SelectObject(dc, font) : nullptr;
  SetTextColor(dc, GetLogoTextColor(m_dataMgr));
  SetBkMode(dc, TRANSPARENT);
  // Without DT_NOPREFIX a doubled "&" is drawn as one, which matches the doubling in
  // GetAboutCommentText.
  DrawTextW(dc, m_comment.c_str(), -1, &text, DT_WORDBREAK | DT_EDITCONTROL | DT_END_ELLIPSIS);
  if (oldFont != nullptr) SelectObject(dc, oldFont);
}

}  // namespace Qvpf
