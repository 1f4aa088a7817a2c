/*
 * Shows the options of a feature as radio buttons and turns a click into a choice. ReadButtons
 * builds one record per layout child, and the position of a record doubles as the option index in
 * the adapter, which the other methods rely on. State, text and check mark flow from the adapter
 * to the windows; OnCommand goes the other way, hands the checked option to the adapter and posts
 * a refresh. The records must therefore be read before states or values are applied.
 */
#include "ui/display/controls/buttons/radiobuttons.h"

#include <algorithm>
#include <list>

#include "framework/datamgr/idatamgr.h"
#include "framework/util/strutil.h"
#include "platform/commctrl.h"
#include "ui/display/controls/choicemessagecreator.h"
#include "ui/display/controls/texts/tooltip.h"
#include "ui/display/msginfo.h"
#include "ui/system/systemuiinfo.h"

namespace Qvpf {

CRadioButtons::CRadioButtons(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                             int32_t titleStringId)
    : CCtrlBase(owner, dataMgr, dialog, name, titleStringId) {}

void CRadioButtons::ReadButtons() {
  // Starts afresh, so a repeated call adds no duplicates. A child without a "Resource" still gets
  // a record with item 0: dropping it would shift the later buttons to the wrong options.
  m_buttons.clear();
  std::list<std::string> children;
  m_dataMgr->EnumLayout(m_name, children, false);
  const std::string groupTopic = m_dataMgr->GetLayoutAttrID("*HelpTopic:", m_name);
  for (const std::string& child : children) {
    Button button;
    WString dll;
    UINT id = 0;
    if (m_dataMgr->GetResource(child, "Resource", dll, id)) button.itemId = static_cast<int32_t>(id);
    button.window = button.itemId != 0 ? GetDlgItem(m_dialog, button.itemId) : nullptr;
    button.helpTopic = m_dataMgr->GetLayoutAttrID("*HelpTopic:", child);
    if (button.helpTopic.empty()) button.helpTopic = groupTopic;
    m_buttons.push_back(std::move(button));
  }
}

void CRadioButtons::HideButtons() {
  for (const Button& button : m_buttons) ApplyState(kDspHidden, button.window);
}

bool CRadioButtons::Initialize(CToolTip* toolTip) {
  CCtrlBase::Initialize(toolTip);
  // Read even for an unavailable group, because its buttons need their windows to be hidden below.
  ReadButtons();
  const bool available = IsAvailable();
  for (const Button& button : m_buttons) {
    if (!available) {
      // A button the dialog lacks hides the group's own windows instead.
      ApplyState(kDspHidden, button.window);
    } else if (toolTip != nullptr && button.window != nullptr) {
      toolTip->AddTool(button.window);
    }
  }
  return available;
}

// The group's own windows come first, then each button gets the stricter of the group's and its
// option's state: a hidden option in a disabled group is hidden, not greyed. States other than
// hidden and disabled count as normal here.
void CRadioButtons::UpdateState() {
  UpdateWindowState(nullptr);
  if (m_adapter != nullptr) {
    const DisplayState group = m_adapter->GetState();
    const bool mayChange = m_owner == nullptr || m_owner->MayChangeSettings();
    for (size_t n = 0; n < m_buttons.size(); ++n) {
      if (m_buttons[n].window == nullptr) continue;
      const OptionState option = m_adapter->GetOptionState(static_cast<unsigned>(n));
      DisplayState state = kDspNormal;
      if (group == kDspHidden || option == kDspHidden) {
        state = kDspHidden;
      } else if (group == kDspDisabled || option == kDspDisabled) {
        state = kDspDisabled;
      }
      if (!mayChange) state = ApplyPermissionState(state);
      ApplyState(state, m_buttons[n].window);
    }
  }
  // Last, so that it overrides the states the loop has just applied.
  if (!IsAvailable()) HideButtons();
}

bool CRadioButtons::IsMyId(int32_t id) {
  // A record without a dialog item holds 0 and would otherwise match.
  if (id == 0) return false;
  if (id == m_itemId) return true;
  return std::any_of(m_buttons.begin(), m_buttons.end(), [&](const Button& b) { return b.itemId == id; });
}

bool CRadioButtons::IsMyWindow(HWND window) {
  if (window == nullptr) return false;
  if (window == m_controlWindow) return true;
  return FindButton(window) < m_buttons.size();
}

size_t CRadioButtons::FindButton(HWND window) const {
  if (window == nullptr) return m_buttons.size();
  for (size_t n = 0; n < m_buttons.size(); ++n)
    if (m_buttons[n].window == window) return n;
  return m_buttons.size();
}

LRESULT CRadioButtons::OnPageActivate(CMsgInfo& message) { return OnRefresh(message); }

LRESULT CRadioButtons::OnCommand(CMsgInfo& message) {
  if (m_adapter == nullptr) return 0;
  size_t checked = m_buttons.size();
  for (size_t n = 0; n < m_buttons.size(); ++n) {
    if (IsDlgButtonChecked(m_dialog, m_buttons[n].itemId) == BST_CHECKED) {
      checked = n;
      break;
    }
  }
  // A command while no button is checked (from the group box, or a focus
  // notice) chooses nothing: it must not fall back to the first option.
  if (checked == m_buttons.size()) return 0;
  // Button n belongs to option n; the adapter counts visible options, so
  // a hidden option ahead of it must not shift the choice.
  const unsigned visible = m_adapter->CountVisibleOptions(static_cast<unsigned>(checked));
  {
    // With option 1 of four hidden, button 2 is passed as visible position 1. The inner scope
    // deletes the creator before the refresh is posted.
    CChoiceMessageCreator creator(m_dataMgr, m_dialog);
    m_adapter->ChangeSelection(creator.Get(), visible);
  }
  // Posted whatever ChangeSelection returned, so a refused choice gives its check mark back to the
  // current option.
  message.PostRefresh();
  return 1;
}

LRESULT CRadioButtons::OnToolTipText(CMsgInfo& message) {
  auto* record = reinterpret_cast<NMTTDISPINFOW*>(message.lParam);
  if (record == nullptr || m_adapter == nullptr) return 0;
  const size_t n = FindButton(message.GetControlWindow());
  if (n >= m_buttons.size()) return 0;
  WString text = StripAccelerator(FormatText(m_adapter->GetOptionDisplayName(static_cast<unsigned>(n))));
  const size_t first = text.find_first_not_of(WCH(' '));
  text.erase(0, first == WString::npos ? text.size() : first);
  constexpr size_t kCapacity = sizeof(record->szText) / sizeof(record->szText[0]);
  // Cuts the name to the record's own buffer, leaving room for the terminator: of 100 characters,
  // an 80-character buffer shows 79.
  const size_t length = std::min(text.size(), kCapacity - 1);
  std::copy_n(text.begin(), length, record->szText);
  record->szText[length] = 0;
  record->lpszText = record->szText;
  return 0;
}

void CRadioButtons::RefreshContent(uint32_t, bool) {
  SetTitleText();
  // A rebinding may bring other children, so the records are renewed before texts are set by
  // position.
  ReadButtons();
  if (m_adapter == nullptr) return;
  for (size_t n = 0; n < m_buttons.size(); ++n) {
    // The accelerator stays in the text here, unlike in the tool tip.
    const WString text = FormatText(m_adapter->GetOptionDisplayName(static_cast<unsigned>(n)));
    SetDlgItemTextW(m_dialog, m_buttons[n].itemId, text.c_str());
  }
}

void CRadioButtons::RefreshValue() {
  if (m_adapter != nullptr && !m_buttons.empty()) {
    const unsigned current = m_adapter->GetCurrentIndex();
    if (current < m_buttons.size()) {
      // Clears the item ids from the first to the last button and checks one, so the group's ids
      // must lie within that range.
      CheckRadioButton(m_dialog, m_buttons.front().itemId, m_buttons.back().itemId, m_buttons[current].itemId);
    } else {
      for (const Button& button : m_buttons) CheckDlgButton(m_dialog, button.itemId, BST_UNCHECKED);
    }
  }
  UpdateState();
}

std::string CRadioButtons::GetHelpTopic(const CMsgInfo& message) {
  const size_t n = FindButton(message.GetControlWindow());
  if (n < m_buttons.size()) return m_buttons[n].helpTopic;
  return CCtrlBase::GetHelpTopic(message);
}

}  // namespace Qvpf
