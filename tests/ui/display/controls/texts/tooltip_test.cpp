// The display's tool tip: the record size by operating-system class, the
// maximum width, and the tools by window and by rectangle with their texts.
#include <gtest/gtest.h>

#include <string>

#include "platform/commctrl.h"
#include "platform/testhooks.h"
#include "platform/win32.h"
#include "tests/support/platform_fixture.h"
#include "ui/display/controls/texts/tooltip.h"

namespace {

class ToolTipTest : public prntest::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    // A popup needs no parent of its own. The item covers x from 5 to 55 in it.
    parent_ = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    item_ = CreateWindowExW(0, u"Static", u"", WS_CHILD, 5, 5, 50, 13, parent_, nullptr, nullptr, nullptr);
  }
  void TearDown() override {
    // Destroying the parent destroys its child too, so item_ needs no call of its own.
    DestroyWindow(parent_);
    PlatformTest::TearDown();
  }
  // The text the tooltip keeps for a tool.
  std::u16string TextOf(const Qvpf::CToolTip& tip, UINT flags, UINT_PTR id) {
    // Zeroed, so a tool that is not found reads as an empty text.
    WCHAR text[80] = {};
    TOOLINFOW info{};
    info.cbSize = sizeof info;
    info.uFlags = flags;
    info.hwnd = parent_;
    info.uId = id;
    info.lpszText = text;
    SendMessageW(tip.GetWindow(), TTM_GETTEXTW, 80, reinterpret_cast<LPARAM>(&info));
    return text;
  }

  HWND parent_ = nullptr;
  HWND item_ = nullptr;
};

TEST_F(ToolTipTest, RecordSizeFollowsTheOperatingSystemClass) {
  struct Case {
    DWORD major, minor;
    UINT size;
  };
  // On a 64-bit build the record takes 64 bytes without its last pointer, lpReserved, and 72 with
  // it. Version 5.0 gets the short form, 5.1 and later the long one.
  for (const Case& c : {Case{5, 0, 64}, Case{5, 1, 72}, Case{6, 1, 72}, Case{10, 0, 72}}) {
    // The version is set before the tip is made, and each case makes a new tip, so no size or tool
    // is carried over from the case before.
    qvplat::test::SetOsVersion(c.major, c.minor, 1000);
    Qvpf::CToolTip tip;
    ASSERT_TRUE(tip.Create(parent_, 0));
    EXPECT_EQ(tip.GetToolInfoSize(), c.size) << c.major << "." << c.minor;
    EXPECT_EQ(tip.GetParent(), parent_);
    // No maximum width was asked for.
    EXPECT_EQ(SendMessageW(tip.GetWindow(), TTM_GETMAXTIPWIDTH, 0, 0), -1);
    EXPECT_TRUE(tip.AddTool(item_));
    EXPECT_EQ(SendMessageW(tip.GetWindow(), TTM_GETTOOLCOUNT, 0, 0), 1);
  }
}

TEST_F(ToolTipTest, WindowAndRectangleToolsWithTheirTexts) {
  Qvpf::CToolTip tip;
  ASSERT_TRUE(tip.Create(parent_, 256));
  EXPECT_EQ(SendMessageW(tip.GetWindow(), TTM_GETMAXTIPWIDTH, 0, 0), 256);
  EXPECT_TRUE(tip.AddWindowTool(item_, u"window text"));
  // The rectangle starts at x 60, to the right of the item, so the two tools do not overlap.
  EXPECT_TRUE(tip.AddRectTool(9, RECT{60, 5, 90, 20}, u"area text"));
  const auto window = reinterpret_cast<UINT_PTR>(item_);
  EXPECT_EQ(TextOf(tip, TTF_IDISHWND, window), u"window text");
  EXPECT_EQ(TextOf(tip, 0, 9), u"area text");
  // The update finds the tool by the same handle it was added with.
  tip.UpdateWindowToolText(item_, u"new window text");
  EXPECT_EQ(TextOf(tip, TTF_IDISHWND, window), u"new window text");
  tip.UpdateRectToolText(9, u"new area text");
  EXPECT_EQ(TextOf(tip, 0, 9), u"new area text");
  tip.MoveRectTool(9, RECT{100, 5, 150, 20});
  TOOLINFOW info{};
  info.cbSize = sizeof info;
  info.hwnd = parent_;
  info.uId = 9;
  // The lookup needs only hwnd and uId; the control fills in the rectangle and the flags. lpszText
  // stays null, so no text is copied.
  ASSERT_TRUE(SendMessageW(tip.GetWindow(), TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&info)));
  EXPECT_EQ(info.rect.left, 100);
  // Without this flag the tip would not see the parent's mouse messages by itself. It is read
  // after the move, which must not drop it.
  EXPECT_EQ(info.uFlags & TTF_SUBCLASS, static_cast<UINT>(TTF_SUBCLASS));
}

}  // namespace
