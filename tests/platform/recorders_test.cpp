// The help viewer, activation contexts and the tips shown: HtmlHelpW
// found in its built-in module and recorded, the viewer's window by file,
// contexts that are checked handles with a per-thread activation order,
// and every tip that shows recorded with its text.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/testhooks.h"
#include "platform/win32.h"
#include "tests/support/platform_fixture.h"

namespace {

class RecordersTest : public prntest::PlatformTest {};

TEST_F(RecordersTest, HelpViewerIsRecordedAndKnowsItsOpenWindow) {
  HMODULE module = LoadLibraryW(u"hhctrl.ocx");
  ASSERT_NE(module, nullptr);
  auto help = reinterpret_cast<PFN_HTMLHELPW>(GetProcAddress(module, "HtmlHelpW"));
  ASSERT_EQ(help, &HtmlHelpW);
  const char16_t* main = u"main";
  auto handle = [&](const char16_t* file) {
    return help(nullptr, file, HH_GET_WIN_HANDLE, reinterpret_cast<DWORD_PTR>(main));
  };
  EXPECT_EQ(handle(u"C:\\drv\\qv.chm"), nullptr);
  const HWND shown = help(GetDesktopWindow(), u"C:\\drv\\qv.chm::/basic.htm", HH_DISPLAY_TOPIC, 0);
  EXPECT_NE(shown, nullptr);
  EXPECT_FALSE(IsWindow(shown));  // a sign, not a window
  EXPECT_EQ(handle(u"c:\\DRV\\QV.CHM"), shown);
  EXPECT_EQ(handle(u"C:\\drv\\other.chm"), nullptr);
  EXPECT_EQ(help(nullptr, u"C:\\drv\\qv.chm", HH_GET_WIN_HANDLE, reinterpret_cast<DWORD_PTR>(u"popup")), nullptr);
  EXPECT_EQ(help(nullptr, u"C:\\drv\\qv.chm", HH_GET_WIN_HANDLE, 0), nullptr);
  EXPECT_EQ(help(nullptr, nullptr, HH_CLOSE_ALL, 0), nullptr);
  EXPECT_EQ(handle(u"C:\\drv\\qv.chm"), nullptr);
  EXPECT_EQ(help(nullptr, nullptr, HH_DISPLAY_TOPIC, 0), nullptr);

  const auto calls = qvplat::test::HtmlHelpCalls();
  ASSERT_EQ(calls.size(), 9u);
  EXPECT_EQ(calls[1].caller, GetDesktopWindow());
  EXPECT_EQ(calls[1].file, u"C:\\drv\\qv.chm::/basic.htm");
  EXPECT_EQ(calls[1].command, static_cast<UINT>(HH_DISPLAY_TOPIC));
  EXPECT_EQ(calls[1].answer, shown);
  EXPECT_EQ(calls[2].data, u"main");
  EXPECT_EQ(calls[6].command, static_cast<UINT>(HH_CLOSE_ALL));
  EXPECT_EQ(calls[8].file, u"");
  qvplat::test::ClearHtmlHelpCalls();
  EXPECT_TRUE(qvplat::test::HtmlHelpCalls().empty());
  FreeLibrary(module);
}

TEST_F(RecordersTest, WithADisplayTheHelpFileAndTopicShowInAWindowOfTheirOwn) {
  ASSERT_TRUE(CreateDirectoryW(u"C:\\drv", nullptr));
  HANDLE file = CreateFileW(u"C:\\drv\\qv.chm", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  DWORD written = 0;
  WriteFile(file, "QV help placeholder\nmore", 24, &written, nullptr);
  CloseHandle(file);
  qvplat::test::ShowHelpInWindow(true);
  const HWND shown = HtmlHelpW(nullptr, u"C:\\drv\\qv.chm", HH_HELP_CONTEXT, 1234);
  ASSERT_TRUE(IsWindow(shown));
  EXPECT_TRUE(IsWindowVisible(shown));
  WCHAR text[256] = {};
  GetDlgItemTextW(shown, 100, text, 256);
  EXPECT_EQ(std::u16string(text), u"Help file: C:\\drv\\qv.chm\nTopic: context 1234\n\nQV help placeholder");
  // Another topic of the same file reuses the window.
  EXPECT_EQ(HtmlHelpW(nullptr, u"C:\\drv\\qv.chm::/basic.htm", HH_DISPLAY_TOPIC, 0), shown);
  GetDlgItemTextW(shown, 100, text, 256);
  EXPECT_NE(std::u16string(text).find(u"Topic: /basic.htm"), std::u16string::npos);
  EXPECT_EQ(HtmlHelpW(nullptr, u"C:\\drv\\qv.chm", HH_GET_WIN_HANDLE, reinterpret_cast<DWORD_PTR>(u"main")), shown);
  // Close closes it, and the viewer knows.
  SendMessageW(shown, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(shown, IDOK)));
  EXPECT_FALSE(IsWindow(shown));
  EXPECT_EQ(HtmlHelpW(nullptr, u"C:\\drv\\qv.chm", HH_GET_WIN_HANDLE, reinterpret_cast<DWORD_PTR>(u"main")), nullptr);
  const HWND again = HtmlHelpW(nullptr, u"C:\\drv\\qv.chm", HH_DISPLAY_TOC, 0);
  ASSERT_TRUE(IsWindow(again));
  HtmlHelpW(nullptr, nullptr, HH_CLOSE_ALL, 0);
  EXPECT_FALSE(IsWindow(again));
}

// A process that opens a sheet again and again (each close asks the viewer
// to close its windows) keeps only the latest calls, not one more each time.
TEST_F(RecordersTest, HelpViewerKeepsOnlyItsLatestCalls) {
  for (DWORD_PTR i = 0; i < 300; ++i) HtmlHelpW(nullptr, u"C:\\drv\\qv.chm", HH_HELP_CONTEXT, i);
  const auto calls = qvplat::test::HtmlHelpCalls();
  ASSERT_EQ(calls.size(), 256u);
  EXPECT_EQ(calls.front().data, u"44");
  EXPECT_EQ(calls.back().data, u"299");
}

TEST_F(RecordersTest, ActivationContextsAreCheckedHandles) {
  EXPECT_EQ(CreateActCtxW(nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  ACTCTXW record{};
  record.cbSize = sizeof record;
  EXPECT_EQ(CreateActCtxW(&record), INVALID_HANDLE_VALUE);  // no source, no module
  record.cbSize = sizeof record - 8;
  record.lpSource = u"C:\\drv\\prnui.dll";
  EXPECT_EQ(CreateActCtxW(&record), INVALID_HANDLE_VALUE);
  record.cbSize = sizeof record;
  record.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
  record.lpResourceName = MAKEINTRESOURCEW(2);
  const HANDLE outer = CreateActCtxW(&record);
  const HANDLE inner = CreateActCtxW(&record);
  ASSERT_NE(outer, INVALID_HANDLE_VALUE);
  ASSERT_NE(inner, outer);
  EXPECT_EQ(qvplat::test::LiveActivationContexts(), 2u);

  ULONG_PTR first = 0;
  ULONG_PTR second = 0;
  ASSERT_TRUE(ActivateActCtx(outer, &first));
  ASSERT_TRUE(ActivateActCtx(inner, &second));
  EXPECT_NE(first, second);
  // Out of order fails; in order works; twice fails.
  EXPECT_FALSE(DeactivateActCtx(0, first));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SXS_EARLY_DEACTIVATION));
  EXPECT_TRUE(DeactivateActCtx(0, second));
  EXPECT_TRUE(DeactivateActCtx(0, first));
  EXPECT_FALSE(DeactivateActCtx(0, first));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SXS_INVALID_DEACTIVATION));
  // Each thread has its own order.
  ULONG_PTR here = 0;
  ASSERT_TRUE(ActivateActCtx(outer, &here));
  std::thread([&] { EXPECT_FALSE(DeactivateActCtx(0, here)); }).join();
  EXPECT_TRUE(DeactivateActCtx(0, here));

  ReleaseActCtx(inner);
  ReleaseActCtx(outer);
  ReleaseActCtx(outer);  // already gone: ignored
  ReleaseActCtx(nullptr);
  EXPECT_EQ(qvplat::test::LiveActivationContexts(), 0u);
  EXPECT_FALSE(ActivateActCtx(outer, &here));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(ActivateActCtx(nullptr, nullptr));
}

LRESULT TipOwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NOTIFY) {
    auto* info = reinterpret_cast<NMTTDISPINFOW*>(lParam);
    if (info->hdr.code == TTN_GETDISPINFOW) {
      static std::u16string text;
      text = u"tip of " + std::u16string(GetDlgCtrlID(reinterpret_cast<HWND>(info->hdr.idFrom)) == 7 ? u"7" : u"?");
      info->lpszText = text.data();
      return 0;
    }
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// A window with item 7 (a tool of its tooltip, asked for its text) and
// item 8 (no tool).
struct TipOwner {
  HWND owner = nullptr, item = nullptr, other = nullptr, tip = nullptr;
  TipOwner() {
    WNDCLASSW cls{};
    cls.lpfnWndProc = &TipOwnerProc;
    cls.lpszClassName = u"QvTipOwner";
    RegisterClassW(&cls);
    owner = CreateWindowExW(0, u"QvTipOwner", u"", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr, nullptr,
                            nullptr);
    item = CreateWindowExW(0, u"Static", u"x", WS_CHILD | WS_VISIBLE | SS_NOTIFY, 10, 10, 50, 13, owner,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(7)), nullptr, nullptr);
    other = CreateWindowExW(0, u"Static", u"y", WS_CHILD | WS_VISIBLE | SS_NOTIFY, 10, 40, 50, 13, owner,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(8)), nullptr, nullptr);
    tip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0, owner, nullptr, nullptr,
                          nullptr);
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = owner;
    tool.uId = reinterpret_cast<UINT_PTR>(item);
    tool.lpszText = LPSTR_TEXTCALLBACKW;
    EXPECT_TRUE(SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool)));
  }
  ~TipOwner() { DestroyWindow(owner); }
};

TEST_F(RecordersTest, EveryShownTipIsRecordedWithItsText) {
  TipOwner w;
  EXPECT_TRUE(qvplat::test::ShownTips().empty());
  qvplat::test::UseTestClock(SYSTEMTIME{2026, 1, 4, 1, 12, 0, 0, 0});
  ASSERT_TRUE(qvplat::test::Perform(w.owner, "hover:7"));
  EXPECT_EQ(qvplat::test::ShownTips(), (std::vector<std::u16string>{u"tip of 7"}));
  // Redrawn with the same text, the visible tip is not shown again.
  SendMessageW(w.tip, TTM_UPDATE, 0, 0);
  EXPECT_EQ(qvplat::test::ShownTips().size(), 1u);
  qvplat::test::ClearShownTips();
  EXPECT_TRUE(qvplat::test::ShownTips().empty());
}

// The mouse a display moves, as messages the queue dispatches (no action
// of the script relays them): the tip comes after the initial delay below
// the mouse, goes when the mouse moves to a window without a tool, goes
// after the autopop delay and then stays away while the mouse rests on the
// tool.
TEST_F(RecordersTest, DispatchedMovesShowAndHideTheTipAsTheSubclassingWould) {
  TipOwner w;
  qvplat::test::UseTestClock(SYSTEMTIME{2026, 1, 4, 1, 12, 0, 0, 0});
  auto move = [](HWND over, int x, int y) {
    PostMessageW(over, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    ASSERT_TRUE(qvplat::test::Perform(GetParent(over), "wait:0"));
  };
  move(w.item, 5, 4);
  EXPECT_FALSE(IsWindowVisible(w.tip)) << "shown before the initial delay";
  ASSERT_TRUE(qvplat::test::Perform(w.owner, "wait:600"));
  ASSERT_TRUE(IsWindowVisible(w.tip));
  EXPECT_EQ(qvplat::test::ShownTips(), (std::vector<std::u16string>{u"tip of 7"}));
  RECT item{}, tip{};
  GetWindowRect(w.item, &item);
  GetWindowRect(w.tip, &tip);
  EXPECT_EQ(tip.left, item.left + 5);
  EXPECT_GT(tip.top, item.top + 4);
  move(w.other, 5, 4);
  EXPECT_FALSE(IsWindowVisible(w.tip)) << "stayed over a window without a tool";
  move(w.item, 6, 4);
  ASSERT_TRUE(qvplat::test::Perform(w.owner, "wait:600"));
  ASSERT_TRUE(IsWindowVisible(w.tip));
  ASSERT_TRUE(qvplat::test::Perform(w.owner, "wait:5000"));
  EXPECT_FALSE(IsWindowVisible(w.tip)) << "not gone after the autopop delay";
  move(w.item, 7, 4);
  ASSERT_TRUE(qvplat::test::Perform(w.owner, "wait:600"));
  EXPECT_FALSE(IsWindowVisible(w.tip)) << "came back without the mouse leaving the tool";
  // A press takes the tip away at once.
  move(w.other, 5, 4);
  move(w.item, 5, 4);
  ASSERT_TRUE(qvplat::test::Perform(w.owner, "wait:600"));
  ASSERT_TRUE(IsWindowVisible(w.tip));
  PostMessageW(w.item, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 4));
  ASSERT_TRUE(qvplat::test::Perform(w.owner, "wait:0"));
  EXPECT_FALSE(IsWindowVisible(w.tip));
}

}  // namespace
