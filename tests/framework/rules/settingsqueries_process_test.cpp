// The process questions over the process's own command line: its image
// name and whether it is the 32-bit application print host.
#include <gtest/gtest.h>

#include <string>

#include "framework/rules/settingsqueries.h"
#include "platform/testhooks.h"
#include "tests/support/platform_fixture.h"

namespace {

using ProcessQueriesTest = prntest::PlatformTest;

TEST_F(ProcessQueriesTest, ImageNameAndPrintHostFromTheCommandLine) {
  const struct {
    const char16_t* line;
    const char16_t* name;
    bool printHost;
  } cases[] = {
      {u"\"C:\\Windows\\splwow64.exe\" 8 \"a b\"", u"splwow64.exe", true},
      {u"SPLWOW64", u"SPLWOW64", true},
      {u"\"C:\\Program Files\\x\\SplWow64.EXE\"", u"SplWow64.EXE", true},
      {u"C:\\Windows\\splwow64.exe.bak x", u"splwow64.exe.bak", false},
      {u"C:\\Windows\\notepad.exe C:\\splwow64.exe", u"notepad.exe", false},
      {u"\"C:\\dir\\\" splwow64", u"", false},  // the name ends at the quote, after the last '\'
      {u" splwow64", u"", false},               // leading blank: empty program name
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.line, c.line + std::char_traits<char16_t>::length(c.line)).c_str());
    qvplat::test::SetCommandLine(c.line);
    std::u16string name = u"unchanged";
    EXPECT_TRUE(Qvpf::GetProcessImageName(name));
    EXPECT_EQ(name, c.name);
    EXPECT_EQ(Qvpf::IsRunningInSplwow64(), c.printHost);
  }
}

TEST_F(ProcessQueriesTest, TheRealProcessIsNotThePrintHost) {
  std::u16string name;
  ASSERT_TRUE(Qvpf::GetProcessImageName(name));
  EXPECT_EQ(name, u"framework_tests");
  EXPECT_FALSE(Qvpf::IsRunningInSplwow64());
}

}  // namespace
