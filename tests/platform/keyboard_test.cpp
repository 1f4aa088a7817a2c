// The characters keys make as the host platform's US English layout makes
// them: Shift with a digit gives the shifted character, Caps Lock turns the
// letters' case (Shift turns it back) and leaves the digits, and its lock
// is GetKeyState's low bit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testhooks.h"
#include "platform/win32.h"
#include "tests/support/platform_fixture.h"

namespace {

using KeyboardTest = prntest::PlatformTest;

TEST_F(KeyboardTest, ShiftedDigitsAndCapsLockMakeTheLayoutsCharacters) {
  struct Case {
    std::vector<std::string> keys;
    std::u16string typed;
  };
  const Case cases[] = {
      {{"key:1", "key:shift+1", "key:shift+2", "key:shift+9", "key:shift+0"}, u"1!@()"},
      {{"key:a", "key:shift+a"}, u"aA"},
      {{"key:capslock", "key:a", "key:shift+b", "key:3", "key:shift+3", "key:capslock", "key:c"}, u"Ab3#c"},
  };
  for (const Case& c : cases) {
    HWND top = CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr, nullptr,
                               nullptr);
    HWND edit = CreateWindowExW(0, u"Edit", u"", WS_CHILD | WS_VISIBLE, 0, 0, 150, 20, top, nullptr, nullptr, nullptr);
    SetFocus(edit);
    for (const std::string& key : c.keys) EXPECT_TRUE(qvplat::test::Perform(top, key)) << key;
    WCHAR text[32] = {};
    GetWindowTextW(edit, text, 32);
    EXPECT_EQ(std::u16string(text), c.typed) << c.keys.size();
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 0) << "an even number of presses leaves the lock off";
    DestroyWindow(top);
  }
}

TEST_F(KeyboardTest, CapsLocksLockIsTheLowBitOfItsKeyState) {
  HWND top = CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
  SetFocus(top);
  EXPECT_EQ(GetKeyState(VK_CAPITAL), 0);
  ASSERT_TRUE(qvplat::test::Perform(top, "key:capslock"));
  EXPECT_EQ(GetKeyState(VK_CAPITAL), 1) << "on, and released";
  EXPECT_EQ(GetKeyState(VK_SHIFT), 0) << "other keys have no lock";
  ASSERT_TRUE(qvplat::test::Perform(top, "key:capslock"));
  EXPECT_EQ(GetKeyState(VK_CAPITAL), 0);
  DestroyWindow(top);
}

}  // namespace
