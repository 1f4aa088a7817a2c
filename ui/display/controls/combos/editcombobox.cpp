/*
 * Keeps the edit part of a combo box in step with its feature's text and passes the edit part's
 * messages to the hot keys first. A refresh installs the subclass procedure; Update brings the
 * list and the selection up to date and then writes the text. The page's activation and
 * deactivation set the flags that ShouldCommit reads when the box loses the focus.
 */
#include "ui/display/controls/combos/editcombobox.h"

#include <algorithm>
#include <vector>

#include "framework/datamgr/idatamgr.h"
#include "platform/commctrl.h"
#include "ui/display/controls/edits/hotkeyevent.h"
#include "ui/display/msginfo.h"

namespace Qvpf {
namespace {

// The Cancel button and the Defaults-type buttons of the model's dialog
// templates: a box that loses the focus to one of them must not commit
// (nor complain about) what was typed.
constexpr int kNoCommitItems[] = {2, 3110, 3033};

}  // namespace

CEditComboBox::CEditComboBox(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name)
    : CComboBox(owner, dataMgr, dialog, name) {}

// The installed procedure leads back to this object, so it must be taken out before the object's
// members are gone.
CEditComboBox::~CEditComboBox() { m_editSubclass.Restore(); }

LRESULT CEditComboBox::OnPageDeactivate(CMsgInfo&) {
  m_flags |= kEditComboPageLeft;
  return 0;
}

LRESULT CEditComboBox::OnPageActivate(CMsgInfo& message) {
  // Drops the mark of a shown message as well as that of the left page, so losing the focus can
  // commit again.
  m_flags = 0;
  return CComboBox::OnPageActivate(message);
}

LRESULT CEditComboBox::OnRefresh(CMsgInfo& message) {
  const LRESULT result = CCtrlBase::OnRefresh(message);
  InstallEditSubclass();
  return result;
}

LRESULT CEditComboBox::OnCommand(CMsgInfo& message) {
  if (message.message == WM_COMMAND) {
    switch (HIWORD(message.wParam)) {
      case CBN_KILLFOCUS: return OnEditKillFocus(message);
      case CBN_EDITUPDATE: return OnEditUpdate(message);
      default: break;
    }
  }
  return CComboBox::OnCommand(message);
}

void CEditComboBox::Update(uint32_t flags, bool valueChanged) {
  if (m_adapter != nullptr && (flags & (kChangeBinding | kChangeOptionStates)) != 0) FillVisibleOptions();
  if (m_adapter != nullptr && (flags != 0 || valueChanged)) {
    const unsigned current = m_adapter->GetCurrentIndex();
    // An index outside the options selects nothing here; the feature's text is still written
    // below.
    if (current < m_adapter->GetOptionCount())
      SendMessageW(m_controlWindow, CB_SETCURSEL, m_adapter->CountVisibleOptions(current), 0);
  }
  RefreshContent(flags, valueChanged);
  // RefreshValue must follow the selection, because CB_SETCURSEL puts the list item's own text
  // into the edit part.
  RefreshValue();
  UpdateToolTipText();
}

void CEditComboBox::RefreshValue() {
  if (m_adapter != nullptr) SetEditText(FormatText(m_adapter->GetText()));
  UpdateState();
}

WString CEditComboBox::GetEditText() {
  const LRESULT length = SendMessageW(m_controlWindow, WM_GETTEXTLENGTH, 0, 0);
  if (length <= 0) return {};
  std::vector<WCHAR> buffer(static_cast<size_t>(length) + 1, 0);
  // The reported length only sizes the buffer, and the result takes the units really copied: a
  // length of 5 makes a buffer of 6, of which at most 5 are used.
  const UINT copied = GetDlgItemTextW(m_dialog, m_itemId, buffer.data(), static_cast<int>(buffer.size()));
  return WString(buffer.data(), std::min<size_t>(copied, buffer.size() - 1));
}

void CEditComboBox::SetEditText(const WString& text) {
  SetDlgItemTextW(m_dialog, m_itemId, text.c_str());
  const auto end = static_cast<WORD>(text.size());
  // Equal start and end make an empty selection: after a text of 3 units the caret stands at 3.
  SendMessageW(m_controlWindow, CB_SETEDITSEL, 0, MAKELPARAM(end, end));
}

LRESULT CEditComboBox::OnEditUpdate(CMsgInfo&) { return 1; }
LRESULT CEditComboBox::OnEditKillFocus(CMsgInfo&) { return 1; }

// The tests run in order: no message refuses, and a message other than the loss of the focus
// commits whatever the flags say.
bool CEditComboBox::ShouldCommit(CMsgInfo* message) {
  if (message == nullptr) return false;
  if (message->message != WM_COMMAND || HIWORD(message->wParam) != CBN_KILLFOCUS) return true;
  HWND focus = GetFocus();
  // GetFocus gives null when the focus has gone to a window of another thread; the text is then
  // committed without a look at the flags.
  if (focus == nullptr) return true;
  for (const int id : kNoCommitItems)
    if (focus == GetDlgItem(m_dialog, id)) return false;
  return (m_flags & (kEditComboShowingMessage | kEditComboPageLeft)) == 0;
}

void CEditComboBox::InstallEditSubclass() {
  if (m_editWindow != nullptr || m_controlWindow == nullptr) return;
  HWND last = LastChildWindow(m_controlWindow);
  if (last == nullptr) return;
  // The window is remembered only on success, so a failed installation is tried again at the next
  // refresh, while a successful one is not repeated.
  if (m_editSubclass.Install(last, this, &CEditComboBox::EditWindowProc)) m_editWindow = last;
}

LRESULT CEditComboBox::EditWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return ControlSubclassProc<CEditComboBox, &CEditComboBox::EditSubclassProc>(window, message, wParam, lParam);
}

LRESULT CEditComboBox::EditSubclassProc(CMsgInfo& message) {
  {
    // The inner block ends the event object before the old procedure is called. A result other
    // than zero means that the message stops here.
    CHotKeyEvent event(message, m_dataMgr, this, m_editWindow, m_dialog);
    if (const LRESULT result = event.Handle()) return result;
  }
  if (m_editSubclass.GetPrevious() == nullptr) return E_FAIL;
  return CallWindowProcW(m_editSubclass.GetPrevious(), m_editWindow, message.message, message.wParam,
                         message.lParam);
}

}  // namespace Qvpf
