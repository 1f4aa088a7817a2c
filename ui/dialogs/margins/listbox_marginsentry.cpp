#include "ui/dialogs/margins/listbox_marginsentry.h"

#include "framework/datamgr/idatamgr.h"
#include "framework/feature/paper/paperfeatureutil.h"

namespace Qvpf {
namespace {

constexpr UINT kGeneralEntryString = 35407;

}  // namespace

std::u16string CListBox_MarginsEntry::RowText(const std::string& entry) {
  std::u16string text;
  if (entry == "MarginsEntry_OtherSize") {
    std::u16string module;
    if (!m_dataMgr->QueryResourceOption("String", module) ||
        !m_dataMgr->LoadResourceString(module, kGeneralEntryString, text))
      text.clear();
    return text;
  }
  std::string paper;
  if (FAILED(m_dataMgr->GetOptionString(entry, paper))) return text;
  if (paper == "NotDefined") {
    if (!m_dataMgr->GetOptionDisplayNameString("MarginsEntry_OtherSize", "NotDefined", text)) text.clear();
    return text;
  }
  DWORD type = 0, size = 0;
  const BYTE* data = nullptr;
  if (SUCCEEDED(m_dataMgr->GetOptionAttribute("PaperSize", paper.c_str(), "DisplayNameBase", &type, &data, &size)) &&
      data != nullptr)
    text = AttributeWideText(type, data, size);
  return text;
}

void CListBox_MarginsEntry::DrawItemText(DRAWITEMSTRUCT& item) {
  if (m_adapter == nullptr) return;
  const std::string entry = m_adapter->GetOptionName(m_adapter->GetOptionIndexOfVisible(item.itemID));
  const std::u16string text = RowText(entry);
  SetBkMode(item.hDC, TRANSPARENT);
  RECT rect = item.rcItem;
  rect.left += GetSystemMetrics(SM_CXSMICON) + 1;
  DrawTextW(item.hDC, text.c_str(), -1, &rect, DT_VCENTER | DT_SINGLELINE);
}

LRESULT CListBox_MarginsEntry::OnRefresh(CMsgInfo& message) {
  const LRESULT result = CListBox::OnRefresh(message);
  if (m_controlWindow != nullptr) InvalidateRect(m_controlWindow, nullptr, TRUE);
  return result;
}

}  // namespace Qvpf
