/*
 * Draws the rows of an owner-drawn list, with distances given for 96 dpi and scaled to the DC in
 * use. Both drawing methods turn the visible row into the option's index before they read its icon
 * or name. The icon spans 18 to 54 and the text starts at 57, so a change to one distance has to
 * respect the others.
 */
#include "ui/tabs/color/listbox_imagetype.h"

#include <vector>

#include "framework/datamgr/idatamgr.h"
#include "framework/util/strutil.h"
#include "platform/winmodule.h"

namespace Qvpf {
namespace {

// At 144 dpi a distance of 36 becomes 36 * 144 / 96 = 54; MulDiv rounds to the nearest.
int ScaledX(HDC dc, int x) { return MulDiv(x, GetDeviceCaps(dc, LOGPIXELSX), 96); }
int ScaledY(HDC dc, int y) { return MulDiv(y, GetDeviceCaps(dc, LOGPIXELSY), 96); }

}  // namespace

uint32_t CListBox_ImageType::IconIdOf(unsigned option) {
  if (m_adapter == nullptr || m_adapter->GetOptionCount() == 0) return kDefaultImageTypeIcon;
  std::vector<std::string> values;
  LONG id = 0;
  // The id is the second value of the attribute. A list that is too short, text that is no number,
  // or an id outside 1 to 65535 gives the default icon.
  if (FAILED(m_dataMgr->GetOptionAttributeList(m_adapter->GetFeatureName(), m_adapter->GetOptionName(option),
                                               "*Icon:", values)) ||
      values.size() < 2 || !ParseSigned(values[1].c_str(), id) || id <= 0 || id > 0xFFFF)
    return kDefaultImageTypeIcon;
  return static_cast<uint32_t>(id);
}

void CListBox_ImageType::DrawItemIcon(DRAWITEMSTRUCT& item) {
  const uint32_t id = IconIdOf(m_adapter->GetOptionIndexOfVisible(item.itemID));
  WString modules;
  // Without a module or an icon the row just lacks its picture; the name is drawn separately.
  if (!m_dataMgr->QueryResourceOption("Layout", modules)) return;
  HMODULE module = m_dataMgr->FindResourceModule(modules, id, RT_GROUP_ICON);
  if (module == nullptr) return;
  const int cx = ScaledX(item.hDC, 36);
  const int cy = ScaledY(item.hDC, 36);
  auto icon = static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(id), IMAGE_ICON, cx, cy, 0));
  if (icon == nullptr) return;
  DrawIconEx(item.hDC, item.rcItem.left + ScaledX(item.hDC, 18), item.rcItem.top, icon, cx, cy, 0, nullptr, DI_NORMAL);
  // Loaded without LR_SHARED, the icon belongs to this call and would leak at every draw.
  DestroyIcon(icon);
}

void CListBox_ImageType::DrawItemText(DRAWITEMSTRUCT& item) {
  const unsigned option = m_adapter->GetOptionIndexOfVisible(item.itemID);
  SetBkMode(item.hDC, TRANSPARENT);
  const WString text = FormatText(m_adapter->GetOptionDisplayName(option));
  RECT rect = item.rcItem;
  rect.left = item.rcItem.left + ScaledX(item.hDC, 57);
  // DT_VCENTER takes effect only together with DT_SINGLELINE.
  DrawTextW(item.hDC, text.c_str(), -1, &rect, DT_VCENTER | DT_SINGLELINE);
}

void CListBox_ImageType::SetItemHeights(HDC dc) {
  if (dc == nullptr) return;
  const int height = ScaledY(dc, 38);
  SendMessageW(m_controlWindow, LB_SETITEMHEIGHT, static_cast<WPARAM>(-1), height);
  SendMessageW(m_controlWindow, LB_SETITEMHEIGHT, 0, height);
}

}  // namespace Qvpf
