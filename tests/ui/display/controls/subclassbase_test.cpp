// Window subclassing: the shared procedure and its property record, a
// window subclassed twice, the restore at WM_DESTROY and at the record's
// end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32.h"
#include "tests/support/platform_fixture.h"
#include "ui/display/controls/subclassbase.h"

namespace {

using Qvpf::CSubClassBase;

std::vector<std::string> g_log;

LRESULT OwnProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_APP) g_log.push_back("own");
  return DefWindowProcW(window, message, wParam, lParam);
}

// Logs its messages under a name, then hands them on as the base does.
class Recorder : public CSubClassBase {
 public:
  explicit Recorder(std::string name) : name_(std::move(name)) {}
  LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_APP) g_log.push_back(name_);
    if (message == WM_DESTROY) g_log.push_back(name_ + ":destroy");
    return CSubClassBase::WindowProc(window, message, wParam, lParam);
  }

 private:
  std::string name_;
};

class SubClassTest : public prntest::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    g_log.clear();
    WNDCLASSW cls{};
    cls.lpfnWndProc = &OwnProc;
    cls.lpszClassName = u"QvSubClassTest";
    RegisterClassW(&cls);
    window_ = CreateWindowExW(0, u"QvSubClassTest", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
  }
  void TearDown() override {
    if (IsWindow(window_)) DestroyWindow(window_);
    PlatformTest::TearDown();
  }
  WNDPROC Proc() { return reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window_, GWLP_WNDPROC)); }

  HWND window_ = nullptr;
};

TEST_F(SubClassTest, RecordGetsTheMessagesAndDestroyPutsTheProcedureBack) {
  Recorder record("first");
  EXPECT_FALSE(record.Install(nullptr));
  ASSERT_TRUE(record.Install(window_));
  EXPECT_EQ(Proc(), &Qvpf::SubClassWindowProc);
  EXPECT_EQ(record.GetPreviousProc(), &OwnProc);
  EXPECT_EQ(GetPropW(window_, Qvpf::kSubClassProperty), static_cast<HANDLE>(&record));
  SendMessageW(window_, WM_APP, 0, 0);
  EXPECT_EQ(g_log, (std::vector<std::string>{"first", "own"}));
  DestroyWindow(window_);
  EXPECT_EQ(g_log.back(), "first:destroy");
}

TEST_F(SubClassTest, SubclassedTwiceKeepsOneProcedureAndTheWindowsOwn) {
  Recorder first("first");
  Recorder second("second");
  ASSERT_TRUE(first.Install(window_));
  ASSERT_TRUE(second.Install(window_));
  EXPECT_EQ(Proc(), &Qvpf::SubClassWindowProc);
  EXPECT_EQ(GetPropW(window_, Qvpf::kSubClassProperty), static_cast<HANDLE>(&second));
  // The second record took over the procedure the first had recorded: the
  // window's own procedure still gets its messages.
  EXPECT_EQ(second.GetPreviousProc(), &OwnProc);
  SendMessageW(window_, WM_APP, 0, 0);
  EXPECT_EQ(g_log, (std::vector<std::string>{"second", "own"}));
  // WM_DESTROY puts the window's own procedure back and removes the
  // property.
  SendMessageW(window_, WM_DESTROY, 0, 0);
  EXPECT_EQ(Proc(), &OwnProc);
  EXPECT_EQ(GetPropW(window_, Qvpf::kSubClassProperty), nullptr);
}

TEST_F(SubClassTest, RecordEndingBeforeItsWindowLeavesTheWindowAsFound) {
  {
    Recorder record("gone");
    ASSERT_TRUE(record.Install(window_));
  }
  EXPECT_EQ(Proc(), &OwnProc);
  EXPECT_EQ(GetPropW(window_, Qvpf::kSubClassProperty), nullptr);
  SendMessageW(window_, WM_APP, 0, 0);
  EXPECT_EQ(g_log, (std::vector<std::string>{"own"}));
}

}  // namespace
