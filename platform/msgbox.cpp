// Message boxes without a screen: every box is answered by the next entry of
// a script, else by a callback (the host tool asks on its terminal), else by
// its default button; and every call is recorded for tests. A callback may
// have the box answered in its own window, by the input driver's actions.
//
// The shell's check-box variant keeps the user's "Don't show this message
// again" choice where the platform keeps it, as a value under the current
// user's DontShowMeThisDialogAgain key, so that code reading or deleting that
// value sees the same thing the box does.
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/internal.h"
#include "platform/kernel/peimage.h"
#include "platform/user/user_internal.h"
#include "platform/winreg.h"
#include "platform/winstring.h"
#include "platform/winuser.h"

namespace qvplat {
namespace {

using test::MessageBoxAnswer;
using test::MessageBoxKind;
using test::MessageBoxRecord;
using test::MessageBoxRequest;
using test::MessageBoxSource;

constexpr char16_t kDontShowKey[] = u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\DontShowMeThisDialogAgain";
constexpr char16_t kPlainDefaultCaption[] = u"Error";
constexpr char16_t kCheckDefaultCaption[] = u"Error!";
constexpr char16_t kDontShowData[] = u"no";

struct State {
  std::mutex lock;
  std::deque<MessageBoxAnswer> script;
  test::MessageBoxCallback callback;
  test::MessageBoxObserver observer;
  std::vector<MessageBoxRecord> shown;
  std::vector<MessageBoxRecord> checkCalls;
};

State& TheState() {
  // Never destroyed: a box may still be shown while the process ends.
  static State* state = new State;
  return *state;
}

void ResetMessageBoxes() {
  State& s = TheState();
  std::lock_guard<std::mutex> guard(s.lock);
  s.script.clear();
  s.callback = nullptr;
  s.observer = nullptr;
  s.shown.clear();
  s.checkCalls.clear();
}

std::u16string TextOf(LPCWSTR text) { return text == nullptr ? std::u16string() : std::u16string(text); }

std::u16string FromAnsi(LPCSTR text) { return text ? AnsiToWide(text, CP_ACP) : std::u16string(); }

bool StyleAccepted(UINT style) { return (style & MB_TYPEMASK) <= MB_CANCELTRYCONTINUE; }

// The button that an answer stands for in this box, or 0 when the box
// cannot be closed that way. IDCANCEL also stands for closing the box (the
// Escape key, the caption's close button): a plain box with only OK then
// gives IDOK, a check box gives IDCANCEL whatever its buttons; other plain
// boxes without Cancel cannot be closed.
int Accept(const MessageBoxRequest& request, int answer) {
  for (int button : request.buttons) {
    if (button == answer && button != IDHELP) return answer;  // Help does not close a box
  }
  if (answer != IDCANCEL) return 0;
  if (request.kind == MessageBoxKind::CheckBox) return IDCANCEL;
  return (request.style & MB_TYPEMASK) == MB_OK ? IDOK : 0;
}

void Notify(const MessageBoxRecord& record) {
  test::MessageBoxObserver observer;
  {
    State& s = TheState();
    std::lock_guard<std::mutex> guard(s.lock);
    observer = s.observer;
  }
  if (observer) observer(record);
}

// Answers a box that is shown: the script's next entry, else the callback,
// else the default button. The callback runs without the lock, as it may
// wait for a person.
MessageBoxRecord Answer(const MessageBoxRequest& request) {
  MessageBoxRecord record;
  record.request = request;
  State& s = TheState();
  std::optional<MessageBoxAnswer> answer;
  test::MessageBoxCallback callback;
  {
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.script.empty()) {
      answer = s.script.front();
      s.script.pop_front();
      record.source = MessageBoxSource::Script;
    } else {
      callback = s.callback;
    }
  }
  if (!answer && callback) {
    answer = callback(request);
    record.source = MessageBoxSource::Callback;
  }
  record.result = request.defaultButton;
  if (!answer) {
    record.source = MessageBoxSource::Default;
  } else if (int button = Accept(request, answer->button); button != 0) {
    record.result = button;
    record.checked = request.kind == MessageBoxKind::CheckBox && answer->check;
  } else {
    record.rejectedAnswer = answer->button;
    record.source = MessageBoxSource::Default;
  }
  return record;
}

void Keep(const MessageBoxRecord& record, bool shown) {
  State& s = TheState();
  std::lock_guard<std::mutex> guard(s.lock);
  if (shown) s.shown.push_back(record);
  if (record.request.kind == MessageBoxKind::CheckBox) s.checkCalls.push_back(record);
}

int ShowPlain(HWND owner, std::u16string text, std::optional<std::u16string> caption, UINT style, WORD language) {
  MessageBoxRequest request;
  request.kind = MessageBoxKind::Plain;
  request.owner = owner;
  request.caption = caption ? std::move(*caption) : std::u16string(kPlainDefaultCaption);
  request.text = std::move(text);
  request.style = style;
  request.language = language;
  if (!StyleAccepted(style)) {
    MessageBoxRecord record;
    record.request = std::move(request);
    record.source = MessageBoxSource::Refused;
    Notify(record);
    SetLastError(ERROR_INVALID_MSGBOX_STYLE);
    return 0;
  }
  if (owner != nullptr && !IsWindow(owner)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  request.buttons = test::MessageBoxButtons(style);
  request.defaultButton = test::MessageBoxDefaultButton(style);
  user::ModalBox box(owner, request.caption, request.text, request.buttons, request.defaultButton);
  request.window = box.Handle();
  MessageBoxRecord record = Answer(request);
  box.Finish(record.result, record.source == MessageBoxSource::Script, record.source == MessageBoxSource::Callback);
  Keep(record, true);
  Notify(record);
  return record.result;
}

bool DontShowValueExists(const std::u16string& name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kDontShowKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
  const bool exists = RegQueryValueExW(key, name.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
  RegCloseKey(key);
  return exists;
}

bool WriteDontShowValue(const std::u16string& name) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kDontShowKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr,
                      &key, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  const LSTATUS status = RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(kDontShowData),
                                        sizeof kDontShowData);
  RegCloseKey(key);
  return status == ERROR_SUCCESS;
}

[[maybe_unused]] const bool kMsgBoxResetRegistered = [] {
  RegisterReset(&ResetMessageBoxes);
  const char16_t* user = u"user32.dll";
  RegisterSystemExport(user, "MessageBoxW", reinterpret_cast<FARPROC>(&MessageBoxW));
  RegisterSystemExport(user, "MessageBoxA", reinterpret_cast<FARPROC>(&MessageBoxA));
  RegisterSystemExport(user, "MessageBoxExW", reinterpret_cast<FARPROC>(&MessageBoxExW));
  RegisterSystemExport(user, "MessageBoxExA", reinterpret_cast<FARPROC>(&MessageBoxExA));
  // The shell library exports the check-box message box by ordinal only.
  RegisterSystemOrdinal(u"shlwapi.dll", QV_SHMESSAGEBOXCHECKW_ORDINAL, reinterpret_cast<FARPROC>(&SHMessageBoxCheckW));
  return true;
}();

}  // namespace
}  // namespace qvplat

// ---------------------------------------------------------------------------
// Test hooks

namespace qvplat::test {

void ScriptMessageBoxAnswers(std::vector<int> buttons) {
  State& s = TheState();
  std::lock_guard<std::mutex> guard(s.lock);
  for (int button : buttons) s.script.push_back(MessageBoxAnswer{button, false});
}

void ScriptMessageBoxAnswers(std::vector<MessageBoxAnswer> answers) {
  State& s = TheState();
  std::lock_guard<std::mutex> guard(s.lock);
  for (const MessageBoxAnswer& answer : answers) s.script.push_back(answer);
}

size_t PendingMessageBoxAnswers() {
  State& s = TheState();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.script.size();
}

void SetMessageBoxCallback(MessageBoxCallback callback) {
  State& s = TheState();
  std::lock_guard<std::mutex> guard(s.lock);
  s.callback = std::move(callback);
}

MessageBoxCallback CurrentMessageBoxCallback() {
  State& s = TheState();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.callback;
}

bool AnswerInBoxWindow(const MessageBoxRequest& request, MessageBoxAnswer* answer) {
  HWND box = request.window;
  for (;;) {
    user::PumpUntilIdle(box);
    if (!IsWindow(box)) return false;
    // A button the box does not close with (Help, Escape in a box without
    // Cancel) leaves it up, as on the platform.
    if (const int pressed = user::ModalBox::TakePressed(box); pressed != 0 && Accept(request, pressed) != 0) {
      answer->button = pressed;
      answer->check = false;
      return true;
    }
    if (!user::DoNextInputAction(box)) return false;
  }
}

void SetMessageBoxObserver(MessageBoxObserver observer) {
  State& s = TheState();
  std::lock_guard<std::mutex> guard(s.lock);
  s.observer = std::move(observer);
}

std::vector<MessageBoxRecord> RecordedMessageBoxes() {
  State& s = TheState();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.shown;
}

std::vector<MessageBoxRecord> RecordedCheckBoxCalls() {
  State& s = TheState();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.checkCalls;
}

void ClearMessageBoxes() {
  State& s = TheState();
  std::lock_guard<std::mutex> guard(s.lock);
  s.shown.clear();
  s.checkCalls.clear();
}

std::vector<int> MessageBoxButtons(UINT style) {
  std::vector<int> buttons;
  switch (style & MB_TYPEMASK) {
    case MB_OK: buttons = {IDOK}; break;
    case MB_OKCANCEL: buttons = {IDOK, IDCANCEL}; break;
    case MB_ABORTRETRYIGNORE: buttons = {IDABORT, IDRETRY, IDIGNORE}; break;
    case MB_YESNOCANCEL: buttons = {IDYES, IDNO, IDCANCEL}; break;
    case MB_YESNO: buttons = {IDYES, IDNO}; break;
    case MB_RETRYCANCEL: buttons = {IDRETRY, IDCANCEL}; break;
    case MB_CANCELTRYCONTINUE: buttons = {IDCANCEL, IDTRYAGAIN, IDCONTINUE}; break;
    default: return {};
  }
  if (style & MB_HELP) buttons.push_back(IDHELP);
  return buttons;
}

int MessageBoxDefaultButton(UINT style) {
  const std::vector<int> buttons = MessageBoxButtons(style);
  if (buttons.empty()) return 0;
  // MB_DEFBUTTONn picks the n-th button; past the last button, or on Help
  // (which does not close the box), the first one is the default.
  const size_t index = (style & MB_DEFMASK) >> 8;
  if (index < buttons.size() && buttons[index] != IDHELP) return buttons[index];
  return buttons.front();
}

}  // namespace qvplat::test

// ---------------------------------------------------------------------------
// Message boxes

int MessageBoxExW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType, WORD wLanguageId) {
  std::optional<std::u16string> caption;
  if (lpCaption != nullptr) caption = lpCaption;
  return qvplat::ShowPlain(hWnd, qvplat::TextOf(lpText), std::move(caption), uType, wLanguageId);
}

int MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType) {
  return MessageBoxExW(hWnd, lpText, lpCaption, uType, 0);
}

int MessageBoxExA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType, WORD wLanguageId) {
  std::optional<std::u16string> caption;
  if (lpCaption != nullptr) caption = qvplat::FromAnsi(lpCaption);
  return qvplat::ShowPlain(hWnd, qvplat::FromAnsi(lpText), std::move(caption), uType, wLanguageId);
}

int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
  return MessageBoxExA(hWnd, lpText, lpCaption, uType, 0);
}

int SHMessageBoxCheckW(HWND hwnd, LPCWSTR pszText, LPCWSTR pszCaption, UINT uType, int iDefault, LPCWSTR pszRegVal) {
  using qvplat::test::MessageBoxSource;
  qvplat::test::MessageBoxRequest request;
  request.kind = qvplat::test::MessageBoxKind::CheckBox;
  request.owner = hwnd;
  request.caption = pszCaption != nullptr ? std::u16string(pszCaption) : std::u16string(qvplat::kCheckDefaultCaption);
  request.text = qvplat::TextOf(pszText);
  request.style = uType;
  request.valueName = qvplat::TextOf(pszRegVal);
  request.defaultResult = iDefault;

  qvplat::test::MessageBoxRecord record;
  const bool nameFits = pszRegVal != nullptr && request.valueName.size() < REGSTR_MAX_VALUE_LENGTH;
  if (!nameFits || !qvplat::StyleAccepted(uType)) {
    // The box cannot be shown; the documented failure result.
    record.request = std::move(request);
    record.result = -1;
    record.source = MessageBoxSource::Refused;
    qvplat::Keep(record, false);
    qvplat::Notify(record);
    return -1;
  }
  request.buttons = qvplat::test::MessageBoxButtons(uType);
  request.defaultButton = qvplat::test::MessageBoxDefaultButton(uType);

  if (qvplat::DontShowValueExists(request.valueName)) {
    record.request = std::move(request);
    record.result = iDefault;
    record.source = MessageBoxSource::Suppressed;
    qvplat::Keep(record, false);
    qvplat::Notify(record);
    return iDefault;
  }

  // A stale owner is left out: the box shows without one.
  qvplat::user::ModalBox box(IsWindow(hwnd) ? hwnd : nullptr, request.caption, request.text, request.buttons,
                             request.defaultButton);
  request.window = box.Handle();
  record = qvplat::Answer(request);
  box.Finish(record.result, record.source == MessageBoxSource::Script, record.source == MessageBoxSource::Callback);
  // The choice is kept only when the box is left with a button other than
  // Cancel; closing the box counts as Cancel.
  if (record.checked && record.result != IDCANCEL) {
    record.wroteValue = qvplat::WriteDontShowValue(record.request.valueName);
  }
  qvplat::Keep(record, true);
  qvplat::Notify(record);
  return record.result;
}
