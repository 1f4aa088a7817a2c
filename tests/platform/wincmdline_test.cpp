// The process's command line and its splitting into arguments.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/testhooks.h"
#include "platform/win32.h"
#include "tests/support/platform_fixture.h"

namespace {

using CommandLineTest = prntest::PlatformTest;

// The arguments CommandLineToArgvW gives; {"<failed>"} when it fails.
std::vector<std::u16string> Split(const char16_t* line) {
  int count = -1;
  LPWSTR* args = CommandLineToArgvW(line, &count);
  if (args == nullptr) return {u"<failed>"};
  std::vector<std::u16string> result;
  for (int i = 0; i < count; ++i) result.emplace_back(args[i]);
  EXPECT_EQ(args[count], nullptr);
  EXPECT_EQ(LocalFree(args), nullptr);
  return result;
}

using Args = std::vector<std::u16string>;

TEST_F(CommandLineTest, SplittingRules) {
  const struct {
    const char16_t* line;
    Args args;
  } cases[] = {
      // The program name: to the next quote, or to the first blank; its
      // backslashes are plain.
      {u"prog", {u"prog"}},
      {u"\"C:\\Program Files\\app.exe\" -x", {u"C:\\Program Files\\app.exe", u"-x"}},
      {u"C:\\dir\\\"odd a", {u"C:\\dir\\\"odd", u"a"}},
      {u"\"C:\\dir\\\\\" a", {u"C:\\dir\\\\", u"a"}},
      {u"\"unterminated name", {u"unterminated name"}},
      {u"\"abc\"d e", {u"abc", u"d", u"e"}},
      {u" prog a", {u"", u"prog", u"a"}},
      {u"\tprog", {u"", u"prog"}},
      // Further arguments.
      {u"p a\tb   c   ", {u"p", u"a", u"b", u"c"}},
      {u"p \"a b\" c", {u"p", u"a b", u"c"}},
      {u"p a\"b c\"d", {u"p", u"ab cd"}},
      {u"p \"\"", {u"p", u""}},
      {u"p \\\\\\\"a", {u"p", u"\\\"a"}},       // 3 backslashes + quote
      {u"p \\\\\"a b\"", {u"p", u"\\a b"}},     // 2 backslashes + quote
      {u"p a\\\\b", {u"p", u"a\\\\b"}},         // no quote follows
      {u"p \"c:\\temp\\\" x y", {u"p", u"c:\\temp\" x y"}},
      {u"p \"c:\\temp\\\\\" x", {u"p", u"c:\\temp\\", u"x"}},
      {u"p \"a\"\"b c\"", {u"p", u"a\"b", u"c"}},  // doubled quote ends the quoting
      {u"p \"open", {u"p", u"open"}},
      {u"p trailing\\", {u"p", u"trailing\\"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.line, c.line + std::char_traits<char16_t>::length(c.line)).c_str());
    EXPECT_EQ(Split(c.line), c.args);
  }
}

TEST_F(CommandLineTest, EmptyLineGivesTheProgramPathAndBadArgumentsFail) {
  const Args empty = Split(u"");
  ASSERT_EQ(empty.size(), 1u);
  WCHAR path[MAX_PATH * 4] = {};
  ASSERT_GT(GetModuleFileNameW(nullptr, path, MAX_PATH * 4), 0u);
  EXPECT_EQ(empty[0], path);

  int count = 0;
  SetLastError(0);
  EXPECT_EQ(CommandLineToArgvW(nullptr, &count), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(CommandLineToArgvW(u"p", nullptr), nullptr);
}

TEST_F(CommandLineTest, HostArgumentsComeBackThroughTheSplit) {
  // The test binary runs with its own arguments (at least the filter that
  // picked this test may be among them): each comes back unchanged.
  const Args args = Split(GetCommandLineW());
  ASSERT_FALSE(args.empty());
  // The program name is in the platform's form, ending in the binary's name.
  EXPECT_EQ(args[0].rfind(u"platform_tests"), args[0].size() - 14);
  EXPECT_NE(args[0].find(u'\\'), std::u16string::npos);
  EXPECT_EQ(args[0].find(u'/'), std::u16string::npos);
  EXPECT_EQ(args.size(), static_cast<size_t>(::testing::internal::GetArgvs().size()));
  const std::vector<std::string> host = ::testing::internal::GetArgvs();
  for (size_t i = 1; i < host.size() && i < args.size(); ++i) {
    std::u16string wide(host[i].begin(), host[i].end());  // the arguments here are ASCII
    EXPECT_EQ(args[i], wide);
  }
}

TEST_F(CommandLineTest, AwkwardHostArgumentsSurviveTheJoin) {
  // The binary again, with arguments that need quoting and escapes; the
  // test above checks in the child that each one comes back.
  char self[4096] = {};
  const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
  ASSERT_GT(length, 0);
  std::vector<std::string> args = {self,
                                   "--gtest_filter=CommandLineTest.HostArgumentsComeBackThroughTheSplit",
                                   "a b",
                                   "",
                                   "quote\"inside",
                                   "c:\\temp\\",
                                   "\\\\\"",
                                   "tab\there",
                                   "back\\slash",
                                   "\"\""};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  ASSERT_EQ(posix_spawn(&child, self, nullptr, nullptr, argv.data(), environ), 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(CommandLineTest, TestHookSetsTheLineUntilReset) {
  const std::u16string host = GetCommandLineW();
  qvplat::test::SetCommandLine(u"\"C:\\Windows\\splwow64.exe\" 8 arg");
  const LPCWSTR first = GetCommandLineW();
  EXPECT_EQ(std::u16string(first), u"\"C:\\Windows\\splwow64.exe\" 8 arg");
  qvplat::test::SetCommandLine(u"other");
  EXPECT_EQ(std::u16string(GetCommandLineW()), u"other");
  // A pointer handed out earlier stays readable.
  EXPECT_EQ(std::u16string(first), u"\"C:\\Windows\\splwow64.exe\" 8 arg");
  qvplat::test::ResetPlatform(Root());
  EXPECT_EQ(std::u16string(GetCommandLineW()), host);
}

}  // namespace
