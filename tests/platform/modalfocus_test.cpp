// The keyboard focus after a modal window closes: the window it was over is
// active again and its control that had the focus has it back, whether the
// modal window was a dialog or a message box, and whether it closed by a
// key or by its owner's procedure.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testhooks.h"
#include "platform/win32.h"
#include "tests/support/platform_fixture.h"

namespace modalfocus {
namespace {

INT_PTR CALLBACK QuietProc(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG ? TRUE : FALSE; }

// A template of no items: style, extended style, count, place, size, then
// no menu, the dialog class and no title.
struct EmptyTemplate {
  alignas(4) WORD words[12] = {};
  explicit EmptyTemplate(DWORD style) {
    words[0] = LOWORD(style);
    words[1] = HIWORD(style);
    words[7] = 200;
    words[8] = 120;
  }
  LPCDLGTEMPLATEW Get() const { return reinterpret_cast<LPCDLGTEMPLATEW>(words); }
};

using ModalFocusTest = prntest::PlatformTest;

TEST_F(ModalFocusTest, TheControlThatHadTheFocusHasItBackAfterADialogOrABoxCloses) {
  const EmptyTemplate outer(WS_POPUP | WS_CAPTION | WS_VISIBLE);
  HWND owner = CreateDialogIndirectParamW(nullptr, outer.Get(), nullptr, &QuietProc, 0);
  ASSERT_NE(owner, nullptr);
  std::vector<HWND> buttons;
  for (int i = 0; i < 3; ++i) {
    buttons.push_back(CreateWindowExW(0, u"Button", u"B", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 10 + 30 * i, 80, 23,
                                      owner, reinterpret_cast<HMENU>(static_cast<INT_PTR>(100 + i)), nullptr, nullptr));
  }
  const EmptyTemplate inner(WS_POPUP | WS_CAPTION | WS_VISIBLE);
  struct Case {
    const char* what;
    std::vector<std::string> script;
    bool box;
  };
  const Case cases[] = {
      {"a dialog closed by Escape", {"key:escape"}, false},
      {"a dialog left to its default ending", {}, false},
      {"a message box closed by Enter", {"key:enter"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetFocus(buttons[1]);
    qvplat::test::ScriptInput(c.script);
    if (c.box) {
      EXPECT_EQ(MessageBoxW(owner, u"Text", u"Box", MB_OK), IDOK);
    } else {
      EXPECT_EQ(DialogBoxIndirectParamW(nullptr, inner.Get(), buttons[1], &QuietProc, 0), IDCANCEL);
    }
    EXPECT_EQ(GetFocus(), buttons[1]);
    EXPECT_EQ(GetActiveWindow(), owner);
    // The keys reach the owner again: Tab walks on from there.
    ASSERT_TRUE(qvplat::test::Perform(owner, "key:tab"));
    EXPECT_EQ(GetFocus(), buttons[2]);
  }
  qvplat::test::ClearModalEndings();  // the default ending above is meant
  DestroyWindow(owner);
}

}  // namespace
}  // namespace modalfocus
