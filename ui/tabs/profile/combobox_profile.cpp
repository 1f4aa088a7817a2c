#include "ui/tabs/profile/combobox_profile.h"

#include <algorithm>
#include <vector>

#include "framework/datamgr/idatamgr.h"
#include "framework/util/strutil.h"
#include "ui/tabs/profile/profilecheck.h"

namespace Qvpf {

bool CComboBox_ProFile::Initialize(CToolTip* toolTip) {
  if (m_adapter != nullptr) return true;
  if (!CComboBox::Initialize(toolTip)) return false;
  m_handler = std::make_unique<CCstHandler_ProFile_ComboBox>(m_dataMgr->GetCstHandler(), m_dataMgr, m_dialog);
  InstallProfileAdapter(*this, m_handler.get());
  return true;
}

WString CComboBox_ProFile::ItemText(LRESULT index) {
  if (index < 0) return {};
  const LRESULT length = SendMessageW(m_controlWindow, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length <= 0) return {};
  std::vector<WCHAR> buffer(static_cast<size_t>(length) + 1, 0);
  const LRESULT copied =
      SendMessageW(m_controlWindow, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer.data()));
  if (copied <= 0) return {};
  return WString(buffer.data(), std::min<size_t>(static_cast<size_t>(copied), static_cast<size_t>(length)));
}

void CComboBox_ProFile::Refill(const WString& fileName) {
  SendMessageW(m_controlWindow, CB_RESETCONTENT, 0, 0);
  int widest = 0;
  auto add = [&](const WString& text) {
    SendMessageW(m_controlWindow, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    widest = std::max(widest, MeasureText(text));
  };
  const unsigned count = m_adapter->GetOptionCount();
  for (unsigned i = 0; i < count; ++i) {
    if (m_adapter->GetOptionState(i) == kDspHidden) continue;
    // The description model names an option without "*Name:" "unknown":
    // such an option (the picked file's) has no item of its own.
    const WString name = m_adapter->GetOptionDisplayName(i);
    if (name.empty() || name == WSTR("unknown")) continue;
    add(StripAccelerator(FormatText(name)));
  }
  if (!fileName.empty()) add(fileName);
  // The drop-down list as wide as its widest item, the file's name
  // included (a long path's name is the usual reason for the extension).
  if (!fileName.empty()) LayoutExtension(widest);
}

void CComboBox_ProFile::Update(uint32_t flags, bool valueChanged) {
  if (m_adapter == nullptr) {
    CCtrlBase::Update(flags, valueChanged);
    return;
  }
  const WString fileName = GetProfileFileName(m_dataMgr, GetFeatureName());
  if (HasCurrentOption(m_dataMgr, GetFeatureName(), kProfileFileOption)) {
    const LRESULT selected = SendMessageW(m_controlWindow, CB_GETCURSEL, 0, 0);
    if (selected >= 0 && ItemText(selected) != fileName) flags |= kChangeBinding;
  }
  if ((flags & (kChangeBinding | kChangeOptionStates)) != 0 || valueChanged) Refill(fileName);
  // Options left out only for an empty display name still count, so the
  // last option "FileName" selects the file's item appended after the rest.
  if (flags != 0 || valueChanged)
    SendMessageW(m_controlWindow, CB_SETCURSEL, m_adapter->CountVisibleOptions(m_adapter->GetCurrentIndex()), 0);
  CCtrlBase::Update(flags, valueChanged);
  UpdateToolTipText();
}

void CComboBox_ProFile::GetFeatureText(WString& text) {
  if (HasCurrentOption(m_dataMgr, GetFeatureName(), kProfileFileOption)) {
    text = GetProfileFileName(m_dataMgr, GetFeatureName());
    return;
  }
  CComboBox::GetFeatureText(text);
}

void CComboBox_ProFile::DrawItemText(DRAWITEMSTRUCT& item) {
  SetBkMode(item.hDC, TRANSPARENT);
  const WString text = ItemText(static_cast<LRESULT>(static_cast<int>(item.itemID)));
  GetIconColumnWidth(item);
  DrawTextW(item.hDC, text.c_str(), -1, &item.rcItem, DT_VCENTER | DT_SINGLELINE);
}

}  // namespace Qvpf
