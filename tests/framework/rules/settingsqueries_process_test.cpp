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
    const WCHAR* line;
    const WCHAR* name;
    bool printHost;
  } cases[] = {
      {WSTR("\"C:\\Windows\\splwow64.exe\" 8 \"a b\""), WSTR("splwow64.exe"), true},
      {WSTR("SPLWOW64"), WSTR("SPLWOW64"), true},
      {WSTR("\"C:\\Program Files\\x\\SplWow64.EXE\""), WSTR("SplWow64.EXE"), true},
      {WSTR("C:\\Windows\\splwow64.exe.bak x"), WSTR("splwow64.exe.bak"), false},
      {WSTR("C:\\Windows\\notepad.exe C:\\splwow64.exe"), WSTR("notepad.exe"), false},
      {WSTR("\"C:\\dir\\\" splwow64"), WSTR(""), false},  // the name ends at the quote, after the last '\'
      {WSTR(" splwow64"), WSTR(""), false},               // leading blank: empty program name
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.line, c.line + std::char_traits<WCHAR>::length(c.line)).c_str());
    qvplat::test::SetCommandLine(c.line);
    WString name = WSTR("unchanged");
    EXPECT_TRUE(Qvpf::GetProcessImageName(name));
    EXPECT_EQ(name, c.name);
    EXPECT_EQ(Qvpf::IsRunningInSplwow64(), c.printHost);
  }
}

TEST_F(ProcessQueriesTest, TheRealProcessIsNotThePrintHost) {
  WString name;
  ASSERT_TRUE(Qvpf::GetProcessImageName(name));
  EXPECT_EQ(name, WSTR("framework_tests"));
  EXPECT_FALSE(Qvpf::IsRunningInSplwow64());
}

}  // namespace
