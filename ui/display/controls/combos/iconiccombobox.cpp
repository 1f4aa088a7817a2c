/*
 * Draws an option's picture beside the text of an owner-drawn combo item and supplies the measures
 * that leave room for it. DrawItemDecoration leads to DrawItemExtra, which maps the item to an
 * option, the option to an icon id and the id to a loaded icon. The steps share the draw record:
 * each shift of its rectangle carries over to whatever is drawn from it next.
 */
#include "platform/wstring.h"
#include "ui/display/controls/combos/iconiccombobox.h"

#include <vector>

#include "framework/datamgr/idatamgr.h"
#include "framework/util/strutil.h"

namespace Qvpf {

void CIconicComboBox::Update(uint32_t flags, bool valueChanged) {
  CComboBox::Update(flags, valueChanged);
  RECT client{};
  GetClientRect(m_controlWindow, &client);
  RedrawWindow(m_controlWindow, &client, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
}

void CIconicComboBox::DrawItemDecoration(DRAWITEMSTRUCT& item) {
  // The state icon gets its own copy, so changes to that rectangle cannot shift the starting
  // corner of the picture.
  DRAWITEMSTRUCT copy = item;
  DrawItemIcon(copy);
  DrawItemExtra(item);
}

UINT CIconicComboBox::GetOptionIconId(unsigned option) {
  std::vector<std::string> values;
  if (FAILED(m_dataMgr->GetOptionAttributeList(GetFeatureName(), m_adapter->GetOptionName(option), "*Icon:",
                                               values)))
    return 0;
  // The attribute may come as (name, resource): the id is the first value
  // that reads as a number.
  for (const std::string& value : values) {
    DWORD id = 0;
    if (!value.empty() && ParseUnsigned(value.c_str(), id)) return static_cast<UINT>(id);
  }
  return 0;
}

void CIconicComboBox::DrawItemExtra(DRAWITEMSTRUCT& item) {
  if (m_adapter == nullptr || m_adapter->GetOptionCount() == 0) return;
  const unsigned option = m_adapter->GetOptionIndexOfVisible(item.itemID);
  const UINT id = GetOptionIconId(option);
  if (id == 0) return;
  WString layout;
  if (!m_dataMgr->QueryResourceOption("Layout", layout)) return;
  HMODULE module = m_dataMgr->FindResourceModule(layout, id, RT_GROUP_ICON);
  if (module == nullptr) return;
  // Zero sizes without LR_DEFAULTSIZE load the icon at its resource size. It is not LR_SHARED, so
  // this method owns it and destroys it after drawing.
  auto icon = static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(id), IMAGE_ICON, 0, 0, 0));
  if (icon == nullptr) return;
  OffsetItemImage(item);
  DrawIcon(item.hDC, item.rcItem.left, item.rcItem.top, icon);
  DestroyIcon(icon);
}

void CIconicComboBox::PrepareDraw(DRAWITEMSTRUCT& item) { item.rcItem.top += Scale(item.hDC, LOGPIXELSY, 6); }

void CIconicComboBox::OffsetItemImage(DRAWITEMSTRUCT& item) {
  item.rcItem.left += Scale(item.hDC, LOGPIXELSX, 16);
  item.rcItem.top += Scale(item.hDC, LOGPIXELSY, 1);
}

int CIconicComboBox::GetIconColumnWidth(DRAWITEMSTRUCT& item) {
  const int width = Scale(item.hDC, LOGPIXELSX, 20) + Scale(item.hDC, LOGPIXELSX, 27);
  // Set from m_drawOrigin rather than added to, so earlier shifts of the rectangle do not pile up.
  // At 96 DPI the width is 20 + 27 = 47.
  item.rcItem.left = m_drawOrigin + width;
  return width;
}

int CIconicComboBox::GetItemHeight(HDC dc) {
  if (dc == nullptr) return 0;
  return Scale(dc, LOGPIXELSY, 26);
}

}  // namespace Qvpf
