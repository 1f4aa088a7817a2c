// Message boxes (MessageBoxW and its relatives) and the shell's message box
// with a "Don't show this message again" check box (SHMessageBoxCheckW), over
// the window system of platform/winwindow.h. Nobody sits in front of these
// boxes: each is a modal window answered from a script, by a callback or with
// its default button, and recorded for tests (see docs/platform.md, "Message
// boxes").
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/winerror.h"
#include "platform/winwindow.h"

// Error codes of the window system that the shared error list does not
// carry yet.
#ifndef ERROR_INVALID_WINDOW_HANDLE
#define ERROR_INVALID_WINDOW_HANDLE 1400L
#endif
#ifndef ERROR_INVALID_MSGBOX_STYLE
#define ERROR_INVALID_MSGBOX_STYLE 1438L
#endif

// ---------------------------------------------------------------------------
// Message-box styles

// Buttons (one of).
#define MB_OK 0x00000000u
#define MB_OKCANCEL 0x00000001u
#define MB_ABORTRETRYIGNORE 0x00000002u
#define MB_YESNOCANCEL 0x00000003u
#define MB_YESNO 0x00000004u
#define MB_RETRYCANCEL 0x00000005u
#define MB_CANCELTRYCONTINUE 0x00000006u
#define MB_TYPEMASK 0x0000000Fu

// Icons (one of).
#define MB_ICONHAND 0x00000010u
#define MB_ICONQUESTION 0x00000020u
#define MB_ICONEXCLAMATION 0x00000030u
#define MB_ICONASTERISK 0x00000040u
#define MB_USERICON 0x00000080u
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_ICONMASK 0x000000F0u

// Default button (the first when the box has fewer buttons).
#define MB_DEFBUTTON1 0x00000000u
#define MB_DEFBUTTON2 0x00000100u
#define MB_DEFBUTTON3 0x00000200u
#define MB_DEFBUTTON4 0x00000300u
#define MB_DEFMASK 0x00000F00u

// Modality.
#define MB_APPLMODAL 0x00000000u
#define MB_SYSTEMMODAL 0x00001000u
#define MB_TASKMODAL 0x00002000u
#define MB_MODEMASK 0x00003000u

// Other flags (recorded, without effect on the answer).
#define MB_HELP 0x00004000u
#define MB_NOFOCUS 0x00008000u
#define MB_MISCMASK 0x0000C000u
#define MB_SETFOREGROUND 0x00010000u
#define MB_DEFAULT_DESKTOP_ONLY 0x00020000u
#define MB_TOPMOST 0x00040000u
#define MB_RIGHT 0x00080000u
#define MB_RTLREADING 0x00100000u
#define MB_SERVICE_NOTIFICATION 0x00200000u

// Dialog-box command ids: the answers of a message box.
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7
#define IDCLOSE 8
#define IDHELP 9
#define IDTRYAGAIN 10
#define IDCONTINUE 11
#define IDTIMEOUT 32000

// Longest registry value name SHMessageBoxCheckW accepts, with the NUL.
#define REGSTR_MAX_VALUE_LENGTH 256

// ---------------------------------------------------------------------------
// Message boxes

// Shows a modal message box and returns the button that closed it, or 0
// (with the last error set) for a style the platform refuses or an owner
// that is no window (ERROR_INVALID_WINDOW_HANDLE). A NULL caption
// gives the platform's default caption "Error".
int MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType);
int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType);
// As MessageBoxW, with the language of the button texts (recorded).
int MessageBoxExW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType, WORD wLanguageId);
int MessageBoxExA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType, WORD wLanguageId);

// The shell's message box with a "Don't show this message again" check box.
// While the value `pszRegVal` exists under the current user's key
// "Software\Microsoft\Windows\CurrentVersion\Explorer\DontShowMeThisDialogAgain"
// it shows nothing and returns `iDefault`. Otherwise it shows the box; a ticked
// box closed with any button but Cancel writes that value (REG_SZ "no").
// Closing the box gives IDCANCEL whatever its buttons. -1 for a missing or
// too long value name. A NULL caption gives "Error!". Plug-ins reach it only
// through the export of "shlwapi.dll" under ordinal 191.
int SHMessageBoxCheckW(HWND hwnd, LPCWSTR pszText, LPCWSTR pszCaption, UINT uType, int iDefault, LPCWSTR pszRegVal);
#define QV_SHMESSAGEBOXCHECKW_ORDINAL 191

// ---------------------------------------------------------------------------
// Test hooks: the script that answers the boxes and the record of them.

namespace qvplat::test {

// One answer: the button, and for a box with a check box whether it is
// ticked when the button is pressed (ignored by the plain message boxes).
struct MessageBoxAnswer {
  int button = IDOK;
  bool check = false;
};

enum class MessageBoxKind {
  Plain,     // MessageBoxW and its relatives
  CheckBox,  // SHMessageBoxCheckW
};

// Where an answer came from.
enum class MessageBoxSource {
  Script,      // the next entry of the script
  Callback,    // the answering callback
  Default,     // the default button: nothing else answered, or it answered
               // with a button the box does not offer
  Suppressed,  // a check box already ticked once: nothing shown
  Refused,     // the call failed (bad style, bad value name); nothing shown
};

// What a box shows, as the callback receives it.
struct MessageBoxRequest {
  MessageBoxKind kind = MessageBoxKind::Plain;
  HWND owner = nullptr;
  std::u16string caption;  // the default caption when the call gave none
  std::u16string text;
  UINT style = 0;
  WORD language = 0;               // MessageBoxExW; 0 otherwise
  std::vector<int> buttons;        // in the order the box shows them
  int defaultButton = IDOK;
  std::u16string valueName;        // CheckBox: the registry value name
  int defaultResult = 0;           // CheckBox: the result while suppressed
  HWND window = nullptr;           // the box's window while it is answered
};

// One call, as tests read it.
struct MessageBoxRecord {
  MessageBoxRequest request;
  int result = 0;                  // what the call returned
  bool checked = false;            // CheckBox: the box was ticked
  bool wroteValue = false;         // CheckBox: the call wrote the value
  MessageBoxSource source = MessageBoxSource::Default;
  // An answer of the script or the callback that the box does not offer
  // (the default button answered in its place); 0 when there was none.
  int rejectedAnswer = 0;
};

// Appends answers to the script, a queue that the boxes consume one entry
// each, in order (plain entries leave a check box unticked). The reset
// empties it.
void ScriptMessageBoxAnswers(std::vector<int> buttons);
void ScriptMessageBoxAnswers(std::vector<MessageBoxAnswer> answers);
// Entries of the script not consumed yet.
size_t PendingMessageBoxAnswers();

// Decides the answer of a box when the script is empty. Empty function:
// none (the default button answers). The reset removes it.
using MessageBoxCallback = std::function<MessageBoxAnswer(const MessageBoxRequest&)>;
void SetMessageBoxCallback(MessageBoxCallback callback);
MessageBoxCallback CurrentMessageBoxCallback();

// A box answered in its own window, as a person at a display answers it:
// the input driver's next actions (asked with the box's window) act on the
// box until one of its buttons closes it (Escape and the close button too
// where they close the box). False when the driver has no input left
// before that (`answer` untouched).
bool AnswerInBoxWindow(const MessageBoxRequest& request, MessageBoxAnswer* answer);

// Told of every call once it is answered (shown, suppressed or refused),
// after the record is made. The reset removes it.
using MessageBoxObserver = std::function<void(const MessageBoxRecord&)>;
void SetMessageBoxObserver(MessageBoxObserver observer);

// Every box shown, of both kinds, in order.
std::vector<MessageBoxRecord> RecordedMessageBoxes();
// Every SHMessageBoxCheckW call, shown or not, in order.
std::vector<MessageBoxRecord> RecordedCheckBoxCalls();
// Forgets both records (the script stays).
void ClearMessageBoxes();

// The buttons of a style in the order the box shows them (with IDHELP last
// for MB_HELP) and its default button; empty and 0 for a refused style.
std::vector<int> MessageBoxButtons(UINT style);
int MessageBoxDefaultButton(UINT style);

}  // namespace qvplat::test
