// Dialogs over templates, the input driver and the standard controls: the
// sample's dialog 1000 end to end, dialog units, bad templates, the
// DWLP_MSGRESULT rule, the dialog keyboard, buttons, edits, message boxes
// as modal windows, forced and nested endings, and the tree dump.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/gdi/gditest.h"
#include "platform/internal.h"
#include "platform/testhooks.h"
#include "platform/user/user_internal.h"
#include "platform/win32.h"
#include "tests/support/platform_fixture.h"

namespace {

using qvplat::test::EndingSource;

// A DIALOGEX template built in memory.
class TemplateBytes {
 public:
  // Positions and sizes are in dialog units, not pixels. The constructor adds WS_CHILD |
  // WS_VISIBLE to `style`, so an item states only what is particular to it.
  struct Item {
    DWORD style;
    SHORT x, y, cx, cy;
    DWORD id;
    std::u16string cls;  // a class name, or "" with `ordinal`
    WORD ordinal;
    std::u16string title;
  };

  // Writes the extended template fields strictly in their binary order, so statements here can't
  // be rearranged. `points` of 0 drops both DS_SETFONT and the font block; the two must go
  // together, since the flag tells the reader whether those bytes are there.
  TemplateBytes(DWORD style, SHORT cx, SHORT cy, const std::vector<Item>& items, WORD points = 8,
                const std::u16string& title = u"Test") {
    // Version 1 followed by 0xFFFF marks the extended layout; a classic template would begin with
    // its style.
    Word(1);
    Word(0xFFFF);
    Dword(0);
    Dword(0);
    Dword(style | (points != 0 ? DS_SETFONT : 0));
    // The count lands at byte 16 (2 + 2 + 4 + 4 + 4 bytes before it). The bad-template test
    // overwrites that byte directly, so a field added above would break it.
    Word(static_cast<WORD>(items.size()));
    Word(0);
    Word(0);
    // The cast keeps the bits of a negative size (-1 becomes 0xFFFF), so the size-limit test can
    // pass negative extents through to the reader.
    Word(static_cast<WORD>(cx));
    Word(static_cast<WORD>(cy));
    Word(0);  // no menu
    Word(0);  // the dialog class
    Sz(title);
    if (points != 0) {
      Word(points);
      Word(400);
      // The italic flag and the character set are single bytes, unlike the words around them.
      bytes.push_back(0);
      bytes.push_back(1);
      Sz(u"DejaVu Sans");
    }
    // Each item starts on a 4-byte boundary counted from the template's start. With the title
    // "Test" and the font block the header takes 70 bytes, so two zero bytes follow and the first
    // item begins at 72. With no items no padding is written, and the font name stays last.
    for (const Item& item : items) {
      while (bytes.size() % 4 != 0) bytes.push_back(0);
      Dword(0);
      Dword(0);
      Dword(item.style | WS_CHILD | WS_VISIBLE);
      Word(static_cast<WORD>(item.x));
      Word(static_cast<WORD>(item.y));
      Word(static_cast<WORD>(item.cx));
      Word(static_cast<WORD>(item.cy));
      Dword(item.id);
      // The word 0xFFFF announces that a class ordinal follows instead of a zero-terminated name.
      if (item.cls.empty()) {
        Word(0xFFFF);
        Word(item.ordinal);
      } else {
        Sz(item.cls);
      }
      Sz(item.title);
      // No creation data follows the item.
      Word(0);
    }
  }
  // The pointer is good only while this object lives and `bytes` is unchanged. It carries no
  // length, so tests with damaged bytes hand the data and its size to CreateDialogFromBytes
  // instead.
  const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(bytes.data()); }

  std::vector<BYTE> bytes;

 private:
  // Low byte first, as templates are little-endian; Dword likewise puts its low word first.
  void Word(WORD w) {
    bytes.push_back(static_cast<BYTE>(w));
    bytes.push_back(static_cast<BYTE>(w >> 8));
  }
  void Dword(DWORD d) {
    Word(static_cast<WORD>(d));
    Word(static_cast<WORD>(d >> 16));
  }
  // The terminator is written even for an empty string, which therefore takes one zero word.
  void Sz(const std::u16string& s) {
    for (char16_t c : s) Word(c);
    Word(0);
  }
};

constexpr WORD kButton = 0x80;
constexpr WORD kEdit = 0x81;
constexpr WORD kStatic = 0x82;

// A dialog of every control this layer has: a label and an edit, push
// buttons, a radio group, a check box, and a radio button of a group of its
// own.
TemplateBytes KeyboardTemplate() {
  // Item order is both tab order and group order. Label 9 stands directly before edit 10, so its
  // mnemonic leads there. Radio 21 has no WS_GROUP and so shares the group begun by 20; the
  // WS_GROUP on 30 ends that group, and the one on 31 keeps that radio apart. The tests rely on
  // these ids, flags and coordinates.
  return TemplateBytes(WS_POPUP | WS_CAPTION | DS_MODALFRAME, 200, 120,
                       {{0, 5, 5, 40, 8, 9, u"", kStatic, u"&Name:"},
                        {WS_TABSTOP | WS_GROUP, 50, 5, 100, 12, 10, u"", kEdit, u""},
                        {WS_TABSTOP | WS_GROUP, 5, 25, 50, 14, 11, u"", kButton, u"&Apply"},
                        {WS_TABSTOP | BS_DEFPUSHBUTTON, 60, 25, 50, 14, IDOK, u"", kButton, u"OK"},
                        {WS_TABSTOP, 115, 25, 50, 14, IDCANCEL, u"", kButton, u"Cancel"},
                        {WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 5, 45, 50, 10, 20, u"", kButton, u"One"},
                        {BS_AUTORADIOBUTTON, 5, 57, 50, 10, 21, u"", kButton, u"Two"},
                        {WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX, 5, 70, 50, 10, 30, u"", kButton, u"Check"},
                        {WS_GROUP | BS_AUTORADIOBUTTON, 5, 85, 50, 10, 31, u"", kButton, u"Alone"},
                        {BS_GROUPBOX, 5, 100, 100, 10, 40, u"", kButton, u"Frame"}});
}

// What the recording dialog procedure saw.
struct DialogRecord {
  std::vector<UINT> messages;
  // In order of arrival, from controls of the outer and the nested dialog alike.
  std::vector<std::pair<int, int>> commands;  // id, notification
  std::vector<UINT> checkedOnClick;           // BM_GETCHECK inside BN_CLICKED
  // The first dialog that was initialised; a nested or later one does not replace it.
  HWND dialog = nullptr;
  // When false, OK and Cancel are recorded but leave the dialog open.
  bool endOnCommand = true;
  // Makes a command from control 11 open `nested` as a modal dialog, whose result goes to
  // `nestedResult`.
  bool nestOn11 = false;
  INT_PTR nestedResult = 0;
  // Not owned: the test keeps the template alive until the dialogs have ended.
  const TemplateBytes* nested = nullptr;
};
// How the procedure reaches the running test's record. The fixture sets it; while it is null the
// procedure answers FALSE to everything.
DialogRecord* g_dialog = nullptr;

// Logs each message before acting on it, so the log also holds those it leaves unanswered. TRUE
// means answered and FALSE asks for default handling, except for WM_CTLCOLORSTATIC, where the
// value itself is the answer.
INT_PTR RecordingDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (g_dialog == nullptr) return FALSE;
  DialogRecord& r = *g_dialog;
  r.messages.push_back(msg);
  switch (msg) {
    case WM_INITDIALOG:
      if (r.dialog == nullptr) r.dialog = dialog;
      return TRUE;
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      r.commands.emplace_back(id, HIWORD(wParam));
      // BN_CLICKED is 0, so a command that comes from no control has the same high word. Only a
      // nonzero lParam carries a control's handle that can be asked for its state.
      if (HIWORD(wParam) == BN_CLICKED && lParam != 0) {
        // Asked while the click is still being reported, so the value shows whether the button
        // toggled before or after telling its parent.
        r.checkedOnClick.push_back(static_cast<UINT>(SendMessageW(reinterpret_cast<HWND>(lParam), BM_GETCHECK, 0, 0)));
      }
      if (r.nestOn11 && id == 11 && r.nested != nullptr) {
        // The inner dialog uses this same procedure and record. The call returns only once the
        // inner one has ended, so the outer dialog stays inside its WM_COMMAND meanwhile.
        r.nestedResult = DialogBoxIndirectParamW(nullptr, r.nested->Get(), dialog, &RecordingDialogProc, 0);
        return TRUE;
      }
      if (r.endOnCommand && (id == IDOK || id == IDCANCEL)) {
        // The id becomes the result of the modal call: 1 for IDOK, 2 for IDCANCEL. `dialog` is the
        // window that got the command, so a nested dialog ends itself and not its owner.
        EndDialog(dialog, id);
        return TRUE;
      }
      return FALSE;
    }
    case WM_APP:
      // The procedure's TRUE only says "answered"; the sender receives the 55 stored here.
      SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 55);
      return TRUE;
    case WM_APP + 1:
      return TRUE;  // answered, without a result of its own
    case WM_CTLCOLORSTATIC:
      return 0x1234;
    default:
      return FALSE;
  }
}

class DialogTest : public prntest::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    g_dialog = &record_;
  }
  // Detaches the record before the base class tears down, so messages sent during that step are
  // not logged.
  void TearDown() override {
    g_dialog = nullptr;
    PlatformTest::TearDown();
  }
  // Returns null when the sample file is absent, which lets the caller skip the test. The module
  // is loaded as data, for its resources only.
  HMODULE SampleModule() {
    const std::string file = std::string(QV_SAMPLE_MODEL_DIR) + "/QVC4510R.DLL";
    if (!std::filesystem::exists(file)) return nullptr;
    return LoadLibraryExW(qvplat::WindowsPath(file).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  }
  // The templates used here lack WS_VISIBLE, so the dialog has to be shown before the input driver
  // can act on its controls. Returns null if creation failed; callers assert on that where it
  // matters.
  HWND Modeless(const TemplateBytes& t) {
    HWND dialog = CreateDialogIndirectParamW(nullptr, t.Get(), nullptr, &RecordingDialogProc, 0);
    ShowWindow(dialog, SW_SHOW);
    return dialog;
  }
  // Keeps the order of arrival, so a test can check that one notification came before another.
  std::vector<int> Notifications(int id) const {
    std::vector<int> out;
    for (const auto& [from, code] : record_.commands) {
      if (from == id) out.push_back(code);
    }
    return out;
  }
  // Holds at most 255 characters; longer text would be cut.
  static std::u16string Text(HWND dialog, int id) {
    WCHAR buffer[256] = {};
    GetDlgItemTextW(dialog, id, buffer, 256);
    return buffer;
  }
  DialogRecord record_;
};

// ---------------------------------------------------------------------------
// The sample's dialog 1000

TEST_F(DialogTest, SampleDialogRunsFromItsTemplateAndEndsWithTheScript) {
  HMODULE module = SampleModule();
  if (module == nullptr) GTEST_SKIP() << "the sample model is not part of this build";
  std::string tree;
  RECT name{};
  // Runs each time the modal loop wants input. The first call captures the tree and the control's
  // place while the dialog is still up, then presses OK; a filled `tree` marks that as done, so
  // later calls offer no action.
  qvplat::test::SetInputCallback([&](HWND modal) -> std::optional<std::string> {
    if (!tree.empty()) return std::nullopt;
    tree = qvplat::test::WindowTree(modal);
    GetWindowRect(GetDlgItem(modal, 3802), &name);
    // Treats the RECT as two points, turning screen coordinates into the dialog's client
    // coordinates.
    MapWindowPoints(nullptr, modal, reinterpret_cast<POINT*>(&name), 2);
    return "click:1";
  });
  EXPECT_EQ(DialogBoxParamW(module, MAKEINTRESOURCEW(1000), nullptr, &RecordingDialogProc, 0), 1);
  EXPECT_EQ(name.left, 11);
  EXPECT_EQ(name.top, 42);
  EXPECT_EQ(name.right - name.left, 324);
  EXPECT_EQ(name.bottom - name.top, 23);
  EXPECT_NE(tree.find("\n  Static #3802 \"\" (11, 42, 324 x 23)"), std::string::npos) << tree;
  // The top line: the window with its frame around the 345 pixels of the
  // logo.
  EXPECT_NE(tree.find("#32770 \"About\""), std::string::npos) << tree;
  EXPECT_NE(tree.find("351 x 305)"), std::string::npos) << tree;
  EXPECT_NE(tree.find("Static #3801 \"\" (0, 0, 345 x 65) image=#3810"), std::string::npos) << tree;

  // The procedure saw the dialog begin, the OK button, and the end.
  const std::vector<UINT>& seen = record_.messages;
  // Each search starts where the one before stopped, so finding WM_DESTROY proves the order:
  // initialised, commanded, destroyed.
  auto init = std::find(seen.begin(), seen.end(), static_cast<UINT>(WM_INITDIALOG));
  auto command = std::find(init, seen.end(), static_cast<UINT>(WM_COMMAND));
  auto destroy = std::find(command, seen.end(), static_cast<UINT>(WM_DESTROY));
  EXPECT_NE(destroy, seen.end());
  // Searches only the messages before WM_INITDIALOG: the font must already be set when the
  // procedure initialises its controls.
  EXPECT_EQ(std::find(seen.begin(), init, static_cast<UINT>(WM_SETFONT)) != init, true);
  ASSERT_FALSE(record_.commands.empty());
  EXPECT_EQ(record_.commands.front(), std::make_pair(IDOK, static_cast<int>(BN_CLICKED)));
  EXPECT_EQ(qvplat::test::ModalEndings().back().source, EndingSource::Callback);

  // The dialog is gone: its handle is stale.
  SetLastError(0);
  EXPECT_EQ(GetDlgItem(record_.dialog, 3802), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));

  // Without any action the Escape key ends it, recorded as the default ending.
  qvplat::test::SetInputCallback(nullptr);
  EXPECT_EQ(DialogBoxParamW(module, MAKEINTRESOURCEW(1000), nullptr, &RecordingDialogProc, 0), IDCANCEL);
  EXPECT_EQ(qvplat::test::ModalEndings().back().source, EndingSource::Default);
  EXPECT_EQ(qvplat::test::ModalEndings().back().result, IDCANCEL);
  EXPECT_EQ(qvplat::test::LiveWindowCount(), 0u);
}

// A rectangle of 4 by 8 dialog units maps to exactly one pair of base units. At 8 points and 96
// DPI that pair is 6 x 13, so 100 x 50 units give 150 x 81 (81.25 rounded). At 120 DPI it is 7.5 x
// 16.25, giving 188 x 102; rounding the pair to 8 x 16 first would give 200 x 100 instead. A point
// size of 0 means no template font, and the system's 8 x 16 applies.
TEST_F(DialogTest, DialogUnitsFollowTheTemplateFont) {
  struct Case {
    WORD points;
    int dpi;
    LONG x, y;    // pixels of (4, 8) dialog units
    LONG cx, cy;  // pixels of (100, 50) dialog units, the client size
  };
  // At 120 and 144 DPI the base units are the 96-DPI ones scaled, unrounded,
  // so a layout is the 96-DPI one scaled (8 points: 150 x 81 at 96 DPI).
  for (const Case& c : {Case{8, 96, 6, 13, 150, 81}, Case{9, 96, 7, 15, 175, 94}, Case{10, 96, 8, 16, 200, 100},
                        Case{0, 96, 8, 16, 200, 100}, Case{8, 120, 8, 16, 188, 102}, Case{8, 144, 9, 20, 225, 122},
                        Case{0, 144, 12, 24, 300, 150}}) {
    SCOPED_TRACE(testing::Message() << c.points << " points at " << c.dpi << " DPI");
    qvplat::test::SetScreenDpi(c.dpi);
    TemplateBytes t(WS_POPUP, 100, 50, {}, c.points);
    HWND dialog = Modeless(t);
    ASSERT_NE(dialog, nullptr);
    RECT r{0, 0, 4, 8};
    ASSERT_TRUE(MapDialogRect(dialog, &r));
    EXPECT_EQ(r.right, c.x);
    EXPECT_EQ(r.bottom, c.y);
    RECT client{};
    GetClientRect(dialog, &client);
    EXPECT_EQ(client.right, c.cx);
    EXPECT_EQ(client.bottom, c.cy);
    DestroyWindow(dialog);
  }
  // Relies on the last case having left the screen at 144 DPI: 8 x 16 scaled by 1.5.
  EXPECT_EQ(GetDialogBaseUnits(), MAKELONG(12, 24));
  qvplat::test::SetScreenDpi(96);
  EXPECT_EQ(GetDialogBaseUnits(), MAKELONG(8, 16));
  HWND plain = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  RECT r{0, 0, 4, 8};
  // A window that is not a dialog has no units to map with.
  EXPECT_FALSE(MapDialogRect(plain, &r));
}

TEST_F(DialogTest, BadTemplatesFailAndReadNothingPastTheirBytes) {
  const TemplateBytes good = KeyboardTemplate();
  TemplateBytes unknown(WS_POPUP, 100, 50, {{0, 1, 1, 10, 10, 5, u"NoSuchControl", 0, u"x"}});
  TemplateBytes oneItem(WS_POPUP, 100, 50, {{0, 1, 1, 10, 10, 5, u"", kStatic, u"x"}});
  std::vector<BYTE> countPastEnd = oneItem.bytes;
  // Changes the low byte of the count only; the item data stays as it was.
  countPastEnd[16] = 3;  // cDlgItems: three items, one present
  // The font name runs to the end without its terminator.
  TemplateBytes fontOnly(WS_POPUP, 100, 50, {});
  // Without items the font name comes last, so dropping two bytes removes just its terminating
  // zero word.
  std::vector<BYTE> unterminated(fontOnly.bytes.begin(), fontOnly.bytes.end() - 2);
  struct Case {
    const char* what;
    std::vector<BYTE> bytes;
  };
  // The order matters: the check on recorded failures below expects the unknown class at index 3.
  // The truncated header keeps 20 bytes, which ends it after x, in the middle of the dialog's
  // rectangle.
  const std::vector<Case> cases = {
      {"truncated header", std::vector<BYTE>(good.bytes.begin(), good.bytes.begin() + 20)},
      {"truncated item", std::vector<BYTE>(good.bytes.begin(), good.bytes.begin() + good.bytes.size() / 2)},
      {"item count past the end", countPastEnd},
      {"unknown class", unknown.bytes},
      {"font name without terminator", unterminated},
  };
  for (const Case& c : cases) {
    // An exact copy on the heap, so that a read past it is caught.
    std::vector<BYTE> exact(c.bytes);
    SetLastError(0);
    EXPECT_EQ(qvplat::user::CreateDialogFromBytes(nullptr, exact.data(), exact.size(), nullptr, &RecordingDialogProc, 0),
              nullptr)
        << c.what;
    EXPECT_NE(GetLastError(), 0u) << c.what;
    // A template that fails part way must not leave the dialog or earlier controls behind.
    EXPECT_EQ(qvplat::test::LiveWindowCount(), 0u) << c.what;
  }
  // One record for each case, counted before the modal call below adds its own.
  EXPECT_EQ(qvplat::test::DialogCreationFailures().size(), cases.size());
  EXPECT_NE(qvplat::test::DialogCreationFailures()[3].find("NoSuchControl"), std::string::npos);
  // The modal form answers -1.
  EXPECT_EQ(DialogBoxIndirectParamW(nullptr, unknown.Get(), nullptr, &RecordingDialogProc, 0), -1);
  // No message at all reached the procedure, not even from the templates whose header was sound.
  EXPECT_TRUE(record_.messages.empty());
}

TEST_F(DialogTest, TemplatesBeyondTheWindowLimitsAreRefusedBeforeAnythingIsMade) {
  struct Case {
    SHORT cx, cy;
    bool made;
  };
  // At 8 points a dialog unit is 1.5 pixels across and 1.625 down.
  for (const Case& c : {Case{32767, 32767, false}, Case{-32768, -32768, false}, Case{200, -1, false},
                        Case{21845, 100, false}, Case{21844, 100, true}, Case{300, 200, true}}) {
    TemplateBytes t(WS_POPUP, c.cx, c.cy, {{0, 5, 5, 40, 8, 9, u"", kStatic, u"x"}});
    HWND dialog =
        qvplat::user::CreateDialogFromBytes(nullptr, t.bytes.data(), t.bytes.size(), nullptr, &RecordingDialogProc, 0);
    EXPECT_EQ(dialog != nullptr, c.made) << c.cx << " x " << c.cy;
    if (dialog != nullptr) {
      RECT r{};
      GetWindowRect(dialog, &r);
      // A size that wrapped round would show up here as negative.
      EXPECT_GE(r.right - r.left, 0);
      EXPECT_GE(r.bottom - r.top, 0);
      DestroyWindow(dialog);
    } else {
      const auto failures = qvplat::test::DialogCreationFailures();
      ASSERT_FALSE(failures.empty());
      // rfind with position 0 matches only at the start, so this tests a prefix.
      EXPECT_EQ(failures.back().rfind("too large: ", 0), 0u) << failures.back();
      EXPECT_EQ(qvplat::test::LiveWindowCount(), 0u);
    }
  }
}

TEST_F(DialogTest, AnsweredMessagesReturnTheKeptMessageResult) {
  const TemplateBytes t = KeyboardTemplate();
  HWND dialog = Modeless(t);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(SendMessageW(dialog, WM_APP, 0, 0), 55);
  // DWLP_MSGRESULT keeps its value: a later answer without one returns it again.
  EXPECT_EQ(SendMessageW(dialog, WM_APP + 1, 0, 0), 55);
  // The documented exceptions return the procedure's own value.
  EXPECT_EQ(SendMessageW(dialog, WM_CTLCOLORSTATIC, 0, 0), 0x1234);
  EXPECT_EQ(SendMessageW(dialog, WM_APP + 2, 0, 0), 0);  // not answered
  // The low word is the button with BS_DEFPUSHBUTTON, the high word says that there is one.
  EXPECT_EQ(SendMessageW(dialog, DM_GETDEFID, 0, 0), MAKELONG(IDOK, DC_HASDEFID));
}

// ---------------------------------------------------------------------------
// The keyboard and the controls

TEST_F(DialogTest, DialogKeyboardMovesTheFocusAndPressesButtons) {
  const TemplateBytes t = KeyboardTemplate();
  HWND dialog = Modeless(t);
  ASSERT_NE(dialog, nullptr);
  // WM_INITDIALOG answered TRUE: the first tab stop has the focus.
  EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 10));
  struct Case {
    const char* action;
    int focusAfter;        // 0: not checked
    int command;           // the WM_COMMAND it makes, 0 for none
  };
  // The cases share one dialog and build on each other: Tab goes from edit 10 to button 11 and
  // Shift+Tab returns, so that Enter is pressed with the focus in the edit.
  const Case cases[] = {
      {"key:Tab", 11, 0},
      {"key:Shift+Tab", 10, 0},
      {"key:Enter", 0, IDOK},       // the default button, from an edit
      {"key:Escape", 0, IDCANCEL},
      {"key:Alt+A", 0, 11},         // a button's mnemonic presses it
      {"key:Alt+N", 10, 0},         // a label's mnemonic moves to the next control
  };
  // Otherwise Enter and Escape would end the dialog while later cases still need it.
  record_.endOnCommand = false;
  for (const Case& c : cases) {
    record_.commands.clear();
    EXPECT_TRUE(qvplat::test::Perform(dialog, c.action)) << c.action;
    if (c.focusAfter != 0) {
      EXPECT_EQ(GetFocus(), GetDlgItem(dialog, c.focusAfter)) << c.action;
    }
    if (c.command != 0) {
      ASSERT_FALSE(record_.commands.empty()) << c.action;
      // Looks at the last command, as focus notifications from the edit may come before the click.
      EXPECT_EQ(record_.commands.back(), std::make_pair(c.command, static_cast<int>(BN_CLICKED))) << c.action;
    } else {
      // Focus notifications are allowed here; only a click would be wrong.
      for (const auto& [id, code] : record_.commands) EXPECT_NE(code, BN_CLICKED) << c.action;
    }
  }
}

TEST_F(DialogTest, RadioGroupsEndAtTheNextGroupAndClicksTellAfterTheToggle) {
  const TemplateBytes t = KeyboardTemplate();
  HWND dialog = Modeless(t);
  // Sets the state directly, without a click, so it adds nothing to `checkedOnClick`.
  CheckDlgButton(dialog, 31, BST_CHECKED);
  ASSERT_TRUE(qvplat::test::Perform(dialog, "click:20"));
  ASSERT_TRUE(qvplat::test::Perform(dialog, "click:21"));
  ASSERT_TRUE(qvplat::test::Perform(dialog, "click:30"));
  EXPECT_EQ(IsDlgButtonChecked(dialog, 20), BST_UNCHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dialog, 21), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dialog, 30), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dialog, 31), BST_CHECKED);  // a group of its own
  // One entry for each of the three clicks, all already checked when the parent heard of them.
  EXPECT_EQ(record_.checkedOnClick, (std::vector<UINT>{BST_CHECKED, BST_CHECKED, BST_CHECKED}));
  // The arrow keys walk the group and check as they go.
  SetFocus(GetDlgItem(dialog, 21));
  ASSERT_TRUE(qvplat::test::Perform(dialog, "key:Up"));
  EXPECT_EQ(IsDlgButtonChecked(dialog, 20), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dialog, 21), BST_UNCHECKED);
  // "check" leaves a checked box alone.
  ASSERT_TRUE(qvplat::test::Perform(dialog, "check:30"));
  EXPECT_EQ(IsDlgButtonChecked(dialog, 30), BST_CHECKED);
}

TEST_F(DialogTest, ImpossibleActionsAreRecordedWithTheControlsState) {
  const TemplateBytes t = KeyboardTemplate();
  HWND dialog = Modeless(t);
  EnableWindow(GetDlgItem(dialog, 11), FALSE);
  ShowWindow(GetDlgItem(dialog, 21), SW_HIDE);
  EXPECT_FALSE(qvplat::test::Perform(dialog, "click:11"));
  EXPECT_FALSE(qvplat::test::Perform(dialog, "click:21"));
  EXPECT_FALSE(qvplat::test::Perform(dialog, "click:99999"));
  // An action word the driver doesn't know is recorded as a failure too, under its own text.
  EXPECT_FALSE(qvplat::test::Perform(dialog, "press:1"));
  const auto failures = qvplat::test::InputFailures();
  ASSERT_EQ(failures.size(), 4u);
  EXPECT_EQ(failures[0].reason.rfind("disabled: Button #11 \"&Apply\"", 0), 0u) << failures[0].reason;
  EXPECT_EQ(failures[1].reason.rfind("hidden: Button #21", 0), 0u) << failures[1].reason;
  EXPECT_EQ(failures[2].reason, "missing: no control 99999");
  EXPECT_EQ(failures[3].action, "press:1");
  EXPECT_TRUE(Notifications(11).empty());
  // A click on a group box falls through it to the dialog.
  EXPECT_TRUE(qvplat::test::Perform(dialog, "click:40"));
  EXPECT_TRUE(Notifications(40).empty());
  // The whole script is checked before it is queued: the malformed second action (no "=") throws,
  // and the valid first one is not left pending either.
  EXPECT_THROW(qvplat::test::ScriptInput({"click:1", "type:abc"}), std::invalid_argument);
  EXPECT_EQ(qvplat::test::PendingInput(), 0u);
}

TEST_F(DialogTest, EditLimitBindsTypingAndUndoSwaps) {
  const TemplateBytes t = KeyboardTemplate();
  HWND dialog = Modeless(t);
  HWND edit = GetDlgItem(dialog, 10);
  SendMessageW(edit, EM_LIMITTEXT, 4, 0);
  // Six characters against a limit of four: 1 to 4 go in, and 5 and 6 are each refused with
  // EN_MAXTEXT.
  ASSERT_TRUE(qvplat::test::Perform(dialog, "type:10=123456"));
  EXPECT_EQ(Text(dialog, 10), u"1234");
  const std::vector<int> typed = Notifications(10);
  // Four changes, each EN_UPDATE then EN_CHANGE; then the limit twice.
  EXPECT_EQ(std::count(typed.begin(), typed.end(), EN_MAXTEXT), 2);
  EXPECT_EQ(std::count(typed.begin(), typed.end(), EN_CHANGE), 4);
  auto update = std::find(typed.begin(), typed.end(), EN_UPDATE);
  ASSERT_NE(update, typed.end());
  EXPECT_EQ(*(update + 1), EN_CHANGE);

  // WM_SETTEXT is not bound by the limit, and raises both notifications.
  record_.commands.clear();
  SetDlgItemTextW(dialog, 10, u"abcdefgh");
  EXPECT_EQ(Text(dialog, 10), u"abcdefgh");
  EXPECT_EQ(Notifications(10), (std::vector<int>{EN_UPDATE, EN_CHANGE}));
  // Setting the text discards the undo state, so the typing before it can't be brought back.
  EXPECT_FALSE(SendMessageW(edit, EM_CANUNDO, 0, 0));

  // Zero lifts the limit of 4, which would otherwise block typing after the eight characters now
  // in the edit.
  SendMessageW(edit, EM_LIMITTEXT, 0, 0);
  SendMessageW(edit, EM_SETSEL, 8, 8);
  ASSERT_TRUE(qvplat::test::Perform(dialog, "type:10=xy"));
  EXPECT_EQ(Text(dialog, 10), u"abcdefghxy");
  EXPECT_TRUE(SendMessageW(edit, EM_UNDO, 0, 0));
  EXPECT_EQ(Text(dialog, 10), u"abcdefgh");  // the typed run was one change
  // There is a single level of undo: the second one undoes the first and brings "xy" back.
  EXPECT_TRUE(SendMessageW(edit, EM_UNDO, 0, 0));
  EXPECT_EQ(Text(dialog, 10), u"abcdefghxy");

  // The selection, and typing over it.
  SendMessageW(edit, EM_SETSEL, 2, -1);
  DWORD low = 0;
  DWORD high = 0;
  SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&low), reinterpret_cast<LPARAM>(&high));
  EXPECT_EQ(low, 2u);
  EXPECT_EQ(high, 10u);
  ASSERT_TRUE(qvplat::test::Perform(dialog, "type:10=Z"));
  EXPECT_EQ(Text(dialog, 10), u"abZ");
  BOOL translated = TRUE;
  // 0 is also a valid number, so only `translated` tells that "abZ" is none.
  EXPECT_EQ(GetDlgItemInt(dialog, 10, &translated, FALSE), 0u);
  EXPECT_FALSE(translated);
  SetDlgItemInt(dialog, 10, static_cast<UINT>(-42), TRUE);
  EXPECT_EQ(static_cast<int>(GetDlgItemInt(dialog, 10, &translated, TRUE)), -42);
  EXPECT_TRUE(translated);
}

TEST_F(DialogTest, MessageBoxTakesTheFocusAndDisablesItsOwner) {
  const TemplateBytes t = KeyboardTemplate();
  HWND dialog = Modeless(t);
  ASSERT_EQ(GetFocus(), GetDlgItem(dialog, 10));
  bool ownerEnabled = true;
  HWND focusInBox = nullptr;
  size_t commandsWhenAsked = 0;
  // Runs while the box is open, the only time when the disabled owner and the moved focus can be
  // seen. The values are stored here and checked after the box has closed.
  qvplat::test::SetMessageBoxCallback([&](const qvplat::test::MessageBoxRequest&) {
    ownerEnabled = IsWindowEnabled(dialog);
    focusInBox = GetFocus();
    commandsWhenAsked = record_.commands.size();
    return qvplat::test::MessageBoxAnswer{IDNO, false};
  });
  // Drops what creating the dialog recorded, so that the first entry is the edit losing the focus.
  record_.commands.clear();
  // The owner passed is the edit, a child window, yet it is the top-level dialog around it that
  // gets disabled.
  EXPECT_EQ(MessageBoxW(GetDlgItem(dialog, 10), u"Really?", u"Check", MB_YESNO), IDNO);
  EXPECT_FALSE(ownerEnabled);
  EXPECT_NE(focusInBox, nullptr);
  EXPECT_FALSE(IsChild(dialog, focusInBox));
  // The edit lost the focus before the box was answered, and has it back.
  ASSERT_GE(commandsWhenAsked, 1u);
  EXPECT_EQ(record_.commands[0], std::make_pair(10, static_cast<int>(EN_KILLFOCUS)));
  EXPECT_TRUE(IsWindowEnabled(dialog));
  EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 10));
  EXPECT_EQ(qvplat::test::ModalEndings().back().result, IDNO);

  // A stale owner fails before anything is shown.
  const size_t shown = qvplat::test::RecordedMessageBoxes().size();
  DestroyWindow(dialog);
  SetLastError(0);
  EXPECT_EQ(MessageBoxW(dialog, u"x", u"y", MB_OK), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  EXPECT_EQ(qvplat::test::RecordedMessageBoxes().size(), shown);
  EXPECT_EQ(qvplat::test::LiveWindowCount(), 0u);
}

// ---------------------------------------------------------------------------
// Endings

TEST_F(DialogTest, ADialogThatIgnoresEscapeIsClosedByForce) {
  const TemplateBytes t = KeyboardTemplate();
  // With no script or callback the loop tries Escape; the procedure ignores the resulting
  // IDCANCEL, and only then is the dialog closed by force, still with IDCANCEL as its result.
  record_.endOnCommand = false;
  EXPECT_EQ(DialogBoxIndirectParamW(nullptr, t.Get(), nullptr, &RecordingDialogProc, 0), IDCANCEL);
  ASSERT_EQ(qvplat::test::ModalEndings().size(), 1u);
  EXPECT_EQ(qvplat::test::ModalEndings()[0].source, EndingSource::Forced);
  EXPECT_EQ(qvplat::test::ModalEndings()[0].title, u"Test");
  // The Escape key was tried first.
  EXPECT_EQ(Notifications(IDCANCEL), (std::vector<int>{BN_CLICKED}));
  EXPECT_EQ(qvplat::test::LiveWindowCount(), 0u);
  qvplat::test::ClearModalEndings();
}

TEST_F(DialogTest, NestedDialogsTakeTheScriptInnermostFirst) {
  const TemplateBytes outer = KeyboardTemplate();
  const TemplateBytes inner(WS_POPUP | WS_CAPTION, 100, 40, {{WS_TABSTOP, 5, 5, 40, 14, IDOK, u"", kButton, u"OK"}},
                            8, u"Inner");
  record_.nestOn11 = true;
  record_.nested = &inner;
  HWND owner = CreateWindowExW(0, u"Static", u"Owner", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                               nullptr);
  // "click:11" opens the inner dialog from within the outer one's command, so "click:1" goes to
  // the inner dialog and ends it with IDOK. "click:2" is left for the outer dialog, which ends
  // with IDCANCEL.
  qvplat::test::ScriptInput({"click:11", "click:1", "click:2"});
  EXPECT_EQ(DialogBoxIndirectParamW(nullptr, outer.Get(), owner, &RecordingDialogProc, 0), IDCANCEL);
  EXPECT_EQ(record_.nestedResult, IDOK);
  const auto endings = qvplat::test::ModalEndings();
  // Recorded in the order in which they end, so the inner dialog comes first.
  ASSERT_EQ(endings.size(), 2u);
  EXPECT_EQ(endings[0].title, u"Inner");
  EXPECT_EQ(endings[0].source, EndingSource::Script);
  EXPECT_EQ(endings[1].title, u"Test");
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_EQ(qvplat::test::PendingInput(), 0u);
}

TEST_F(DialogTest, TreeDumpShowsStatesThatDifferFromTheDefault) {
  const TemplateBytes t = KeyboardTemplate();
  HWND dialog = Modeless(t);
  CheckDlgButton(dialog, 30, BST_CHECKED);
  EnableWindow(GetDlgItem(dialog, 11), FALSE);
  ShowWindow(GetDlgItem(dialog, 9), SW_HIDE);
  SetDlgItemTextW(dialog, 10, u"say \"hi\"\n");
  SendDlgItemMessageW(dialog, 10, EM_SETSEL, 0, 3);
  const std::string tree = qvplat::test::WindowTree(dialog);
  // Edges are rounded, not sizes. Button 11 spans 25 to 39 units down: 40.6 and 63.4 pixels become
  // 41 and 63, a height of 22, though 14 units alone would round to 23. The quotes and the newline
  // of the edit's text appear escaped, which keeps each window on one line.
  for (const char* line : {"\n  Static #9 \"&Name:\" (8, 8, 60 x 13) hidden\n",
                           "\n  Edit #10 \"say \\\"hi\\\"\\n\" (75, 8, 150 x 20) focus sel=0-3\n",
                           "\n  Button #11 \"&Apply\" (8, 41, 75 x 22) disabled\n",
                           "\n  Button #30 \"Check\" (8, 114, 75 x 16) checked\n"}) {
    EXPECT_NE(tree.find(line), std::string::npos) << line << "\nin\n" << tree;
  }
  // The root line shows the whole window: a client area of 300 x 195 (200 x 1.5 and 120 x 1.625)
  // plus 6 and 29 pixels for the frame and caption.
  EXPECT_EQ(tree.rfind("#32770 \"Test\" (0, 0, 306 x 224)\n", 0), 0u) << tree;
  // A handle that belongs to no window is described rather than treated as an error.
  EXPECT_EQ(qvplat::test::Inspect(reinterpret_cast<HWND>(static_cast<ULONG_PTR>(0x7FFFFFF0))), "missing");
}

}  // namespace
