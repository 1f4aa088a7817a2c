/*
 * Keeps a text box and its feature's adapter in step: EN_UPDATE mirrors typed text into the
 * adapter, and EN_KILLFOCUS writes it or undoes it. A second path, through ActivateCheckedText,
 * CommitCheckedText and ValidateCheckedText, answers a refused text with a message and falls back
 * on the last accepted text, which the caller holds. ShouldCommit reads m_errorShown and
 * m_pageLeft to skip checks, and m_keptRefusedText carries an unfinished text across RefreshValue.
 * Keystrokes reach SubclassProc only after a refresh has installed the subclass.
 */
#include "ui/display/controls/edits/editbox.h"

#include <algorithm>

#include "framework/datamgr/idatamgr.h"
#include "framework/message/cstmessages_limits.h"
#include "framework/rules/settingsqueries.h"
#include "framework/util/strutil.h"
#include "ui/display/controls/blanktext.h"
#include "ui/display/controls/buttons/button.h"
#include "ui/display/controls/edits/hotkeyevent.h"
#include "ui/display/dspmessages.h"
#include "ui/display/msginfo.h"

namespace Qvpf {

CEditBox::CEditBox(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name)
    : CCtrlBase(owner, dataMgr, dialog, name, kTitleSuffixString) {}

CEditBox::~CEditBox() {
  // The old procedure goes back while the members are still alive, so that no message reaches
  // SubclassProc of a box half destroyed.
  m_subclass.Restore();
  m_checker.reset();
}

LRESULT CEditBox::OnPageDeactivate(CMsgInfo&) {
  m_pageLeft = true;
  return 1;
}

LRESULT CEditBox::OnPageActivate(CMsgInfo& message) {
  m_pageLeft = false;
  return OnRefresh(message);
}

LRESULT CEditBox::OnRefresh(CMsgInfo& message) {
  const LRESULT result = CCtrlBase::OnRefresh(message);
  // Tried at each refresh: it does nothing while the control window is null or once a previous
  // procedure is recorded.
  InstallSubclass();
  return result;
}

LRESULT CEditBox::OnCommand(CMsgInfo& message) {
  switch (HIWORD(message.wParam)) {
    case EN_KILLFOCUS: return OnKillFocus(message);
    case EN_UPDATE: return OnUpdate(message);
    default: return 0;
  }
}

void CEditBox::RefreshContent(uint32_t, bool) {
  SetTitleText();
  if (m_adapter == nullptr) return;
  // A negative maximum would turn into a huge WPARAM, so it is raised to 0.
  SendMessageW(m_controlWindow, EM_LIMITTEXT, static_cast<WPARAM>(std::max(m_adapter->GetMaxLength(), 0)), 0);
  // Rebuilt here so that the check follows a feature the layout rebinds.
  m_checker = std::make_unique<CCheckStringCode>(m_dataMgr->GetDeviceModelMgr(), GetFeatureName());
}

void CEditBox::RefreshValue() {
  // A refused text kept for the person to complete outlives the refreshes
  // that follow its message (they show the stored value) until the person
  // changes it.
  const bool kept = m_keptRefusedText.has_value() && GetText() == *m_keptRefusedText;
  // Once the box shows anything but the kept text, the record is dropped and the adapter's text is
  // shown again.
  if (!kept) m_keptRefusedText.reset();
  if (m_adapter != nullptr && !kept) SetWindowTextW(m_controlWindow, m_adapter->GetText().c_str());
  UpdateState();
}

LRESULT CEditBox::OnUpdate(CMsgInfo&) {
  if (m_adapter == nullptr) return 1;
  const WString text = GetText();
  // Setting the window text from the adapter can bring an EN_UPDATE too; the comparison leaves the
  // adapter alone when both already agree.
  if (text != m_adapter->GetText()) m_adapter->SetText(text);
  return 1;
}

LRESULT CEditBox::OnKillFocus(CMsgInfo& message) {
  if (m_adapter == nullptr) return 1;
  // OnUpdate has mirrored the typed text into the adapter, so the test reads it there and not from
  // the window.
  const WString text = m_adapter->GetText();
  if (!IsInRange(text)) {
    StopDeltaPos();
    // The undo's own EN_UPDATE puts the undone text into the adapter.
    SendMessageW(m_controlWindow, EM_UNDO, 0, 0);
    // Read after the undo, so that the caret lands behind the undone text and not at the length of
    // the refused one.
    const auto length = static_cast<WPARAM>(m_adapter->GetText().size());
    SendMessageW(m_controlWindow, EM_SETSEL, length, static_cast<LPARAM>(length));
  } else if (m_adapter->WriteValue()) {
    message.PostRefresh();
  }
  // A second EM_UNDO redoes what the first one undid; with the buffer emptied, a later leave
  // cannot bring the refused text back.
  SendMessageW(m_controlWindow, EM_EMPTYUNDOBUFFER, 0, 0);
  return 1;
}

// With limits 1 and 8, an empty text and one of 9 units are refused and one of 8 passes on to
// IsValidInput. Without an adapter there are no limits, and no text passes.
bool CEditBox::IsInRange(const WString& text) {
  if (m_adapter == nullptr) return false;
  const auto length = static_cast<int64_t>(text.size());
  return length >= m_adapter->GetMinLength() && length <= m_adapter->GetMaxLength() && IsValidInput(text);
}

// An override narrows both IsInRange and KeepsRefusedText, which ask it.
bool CEditBox::IsValidInput(const WString&) { return true; }

WString CEditBox::GetText() {
  WCHAR buffer[kEditTextCapacity] = {};
  const UINT length = GetDlgItemTextW(m_dialog, m_itemId, buffer, static_cast<int>(kEditTextCapacity));
  // The count leaves out the NUL, so at most 1023 characters come back; a failed read answers 0
  // and gives an empty text.
  return WString(buffer, std::min<size_t>(length, kEditTextCapacity - 1));
}

void CEditBox::SetText(const WString& text) {
  SetDlgItemTextW(m_dialog, m_itemId, text.c_str());
  const auto length = static_cast<WPARAM>(text.size());
  // Setting the text moves the caret to the front; an empty selection at the end puts it where
  // typing goes on.
  SendMessageW(m_controlWindow, EM_SETSEL, length, static_cast<LPARAM>(length));
}

bool CEditBox::IsInvalidText(WString&) { return false; }
// Empty here, so the checked paths show a message only for a box that overrides it.
void CEditBox::ShowRangeError() {}

bool CEditBox::ShouldCommit(CMsgInfo* message) {
  if (message == nullptr) return false;
  if (message->message != WM_COMMAND || HIWORD(message->wParam) != EN_KILLFOCUS) return true;
  // IsCancelButtonFocused stands last because it may post WM_DSP_CANCELFOCUS; when a flag already
  // skips the check, nothing is posted.
  if (m_errorShown || m_pageLeft || IsCancelButtonFocused()) return false;
  const std::string related = m_dataMgr->GetLayoutAttrID("*RelatedCtrlID:", m_name);
  if (!related.empty()) {
    WString dll;
    UINT id = 0;
    HWND focus = GetFocus();
    if (focus != nullptr && m_dataMgr->GetResource(related, "Resource", dll, id) && id != 0 &&
        focus == GetDlgItem(m_dialog, static_cast<int>(id))) {
      // The related control takes the value over: it is refreshed, and the
      // box is neither tested nor committed now.
      message->PostRefresh();
      return false;
    }
  }
  return true;
}

bool CEditBox::IsCancelButtonFocused() {
  HWND focus = GetFocus();
  // GetDlgItem answers null for an item the dialog lacks, so a null focus would match a button
  // that is not there.
  if (focus == nullptr) return false;
  for (int id : {IDCANCEL, static_cast<int>(kDefaultsButtonId), static_cast<int>(kDefaultAllButtonId)}) {
    if (focus != GetDlgItem(m_dialog, id)) continue;
    std::string down;
    // Focus alone is not enough for these buttons: unless the option reads "True", the search goes
    // on and the tests below decide.
    if (SUCCEEDED(m_dataMgr->GetOptionString("IsDefultCancelBtnDown", down)) && down == "True") {
      // The button keeps the box's id and replays its EN_KILLFOCUS when
      // the mouse is released outside it.
      PostMessageW(focus, WM_DSP_CANCELFOCUS, 0, static_cast<LPARAM>(m_itemId));
      return true;
    }
  }
  // The dialog template's own Cancel, which no layout button binds, has no
  // press protocol: the focus reaching it is the cancel itself, and a
  // cancel never checks what it throws away.
  if (focus == GetDlgItem(m_dialog, IDCANCEL) && !CButton::IsLayoutButtonWindow(focus)) return true;
  // The Cancel of the window around this dialog counts as well, and there the focus alone is
  // enough.
  HWND parent = GetParent(m_dialog);
  return parent != nullptr && focus == GetDlgItem(parent, IDCANCEL);
}

LRESULT CEditBox::SubclassProc(CMsgInfo& message) {
  CHotKeyEvent event(message, m_dataMgr, this, m_controlWindow, m_dialog);
  // A message the hot keys take ends here; the old procedure never sees it.
  if (event.Handle() != 0) return 0;
  const WNDPROC previous = m_subclass.GetPrevious();
  if (previous == nullptr) return static_cast<LRESULT>(E_FAIL);
  return CallWindowProcW(previous, m_controlWindow, message.message, message.wParam, message.lParam);
}

void CEditBox::InstallSubclass() {
  if (m_subclass.GetPrevious() != nullptr || m_controlWindow == nullptr) return;
  // One instance of the template serves each box that installs here, so its address reveals a
  // window already taken by another box. An overridden SubclassProc is still reached, since the
  // call through the member pointer is virtual.
  constexpr WNDPROC kProcedure = &ControlSubclassProc<CEditBox, &CEditBox::SubclassProc>;
  // A window that another box subclassed already keeps that box: recording
  // the shared procedure as the previous one would call itself without end.
  if (reinterpret_cast<WNDPROC>(GetWindowLongPtrW(m_controlWindow, GWLP_WNDPROC)) == kProcedure) return;
  m_subclass.Install(m_controlWindow, this, kProcedure);
}

LRESULT CEditBox::ActivateCheckedText(CMsgInfo& message, WString& lastAccepted) {
  m_pageLeft = false;
  const LRESULT result = OnRefresh(message);
  // The stored option is the first text to fall back on; after a failed read it is emptied, so
  // that a text from an earlier activation cannot come back.
  if (FAILED(m_dataMgr->GetOptionWide(GetFeatureName(), lastAccepted))) lastAccepted.clear();
  return result;
}

LRESULT CEditBox::CommitCheckedText(CMsgInfo& message, WString& lastAccepted) {
  // ShouldCommit is asked before the adapter is tested, so its posts to the related control or the
  // button happen without an adapter too.
  if (!ShouldCommit(&message) || m_adapter == nullptr) return 1;
  const WString text = GetText();
  if (IsInRange(text)) {
    m_keptRefusedText.reset();
    lastAccepted = text;
    m_adapter->SetText(text);
    m_adapter->WriteValue();
    message.PostRefresh();
  } else {
    StopDeltaPos();
    ShowRangeErrorGuarded();
    if (KeepsRefusedText(text, m_adapter->GetMinLength())) {
      // Without this record the next RefreshValue would overwrite the unfinished text with the
      // adapter's.
      m_keptRefusedText = text;
    } else {
      SetWindowTextW(m_controlWindow, lastAccepted.c_str());
    }
    SetFocus(m_controlWindow);
  }
  return 1;
}

// Only tests and never writes: false means the text was refused and the focus is back in the box.
// A box without an adapter, or in a state other than kDspNormal, passes untested.
bool CEditBox::ValidateCheckedText(const WString& lastAccepted) {
  if (m_adapter == nullptr || m_adapter->GetState() != kDspNormal) return true;
  const WString text = GetText();
  if (IsInRange(text)) return true;
  // The flag stays up through SetFocus and the text change as well, so that focus moves made here
  // start no second check through ShouldCommit.
  m_errorShown = true;
  ShowRangeError();
  SetFocus(m_controlWindow);
  if (KeepsRefusedText(text, m_adapter->GetMinLength())) {
    m_keptRefusedText = text;
  } else {
    SetText(lastAccepted);
  }
  m_errorShown = false;
  return false;
}

// With a minimum of 4, an emptied box is kept and so is a valid "ab", but two blanks are not. With
// a minimum of 0 nothing is shorter, so nothing is kept.
bool CEditBox::KeepsRefusedText(const WString& text, int64_t minimum) {
  if (m_adapter == nullptr || static_cast<int64_t>(text.size()) >= minimum) return false;
  if (text.empty()) return true;
  // The minimum counts characters but this limit counts bytes: with a minimum of 5 and a maximum
  // of 6, four characters of two bytes each are short, yet too long at 8 bytes.
  return !IsUnicodeBlankText(text) && IsValidInput(text) && ByteLength(text) <= m_adapter->GetMaxLength();
}

void CEditBox::ShowNameOrLengthMessage() {
  std::string deviceType;
  // An unreadable device type counts as not "MF" and gets the name message.
  if (FAILED(m_dataMgr->GetOptionString("pfsst_DeviceType", deviceType))) deviceType.clear();
  if (deviceType == "MF") {
    CCstMessage_24(m_dataMgr, MessageModule(), m_dialog, GetFeatureName()).Show();
    return;
  }
  CCstMessage_05(m_dataMgr, MessageModule(), m_dialog, GetFeatureName())
      .ShowWithArgs(StripAccelerator(FormatText(GetFeatureDisplayName())));
}

void CEditBox::ShowRangeErrorGuarded() {
  // The earlier value is put back instead of false, so that a call made while the flag is up
  // leaves it up.
  const bool shown = m_errorShown;
  m_errorShown = true;
  ShowRangeError();
  m_errorShown = shown;
}

void CEditBox::StopDeltaPos() { m_dataMgr->SetOptionString("IsDeltaPosActive", "False"); }

WString CEditBox::FitToByteLimit() {
  WString text = GetText();
  if (m_adapter == nullptr) return text;
  const auto limit = static_cast<DWORD>(std::max(m_adapter->GetMaxLength(), 0));
  // GetText reads 1023 units of a window text of 1500. Even if those fit the byte limit, the box
  // must be rewritten, or it would show more than the adapter gets.
  const bool longer = static_cast<size_t>(std::max(GetWindowTextLengthW(m_controlWindow), 0)) > text.size();
  const bool cut = TruncateWideToByteLimit(text, GetFeatureSetCodePage(m_dataMgr->GetDeviceModelMgr()), limit);
  // Written only when something was cut, because SetText moves the caret to the end.
  if (cut || longer) SetText(text);
  if (text != m_adapter->GetText()) m_adapter->SetText(text);
  return text;
}

int CEditBox::ByteLength(const WString& text) {
  return WideByteLength(text, GetFeatureSetCodePage(m_dataMgr->GetDeviceModelMgr()));
}

WString CEditBox::MessageModule() {
  WString module;
  if (!m_dataMgr->QueryResourceOption("String", module)) module.clear();
  return module;
}

}  // namespace Qvpf
