// CreateProcessW: the program from the command line's first argument, the
// rest split as CommandLineToArgvW splits it, and waitable handles that
// carry the child's exit status.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/internal.h"
#include "platform/win32.h"
#include "platform/winprocess.h"
#include "tests/support/platform_fixture.h"

namespace {

class ProcessTest : public prntest::PlatformTest {
 protected:
  // A shell script in the test's root that writes its arguments, one a
  // line, to `out` and exits with its first argument's number.
  std::u16string Script(const std::filesystem::path& out) {
    // The space in the name forces callers to quote the program in the command line, so finding
    // its end is tested as well.
    const std::filesystem::path script = std::filesystem::path(Root()) / "print args.sh";
    std::ofstream file(script);
    // The quoted "$@" keeps an argument with spaces in one piece, so each line of the output is
    // exactly one argument as the child received it.
    file << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << out.string() << "'\nexit \"$1\"\n";
    // Closed before it is run: the text must be on disk, and Linux refuses to execute a file that
    // is still open for writing.
    file.close();
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    return qvplat::WindowsPath(script.string());
  }
  // Reads the file whole; one that cannot be opened gives an empty string, which then fails the
  // comparison.
  static std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
};

TEST_F(ProcessTest, StartsWithSplitArgumentsAndEnds) {
  const std::filesystem::path out = std::filesystem::path(Root()) / "args.txt";
  std::u16string line = u"\"" + Script(out) + u"\" 7 \"two words\" a\\\"b \"c\\\\\"";
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  // CreateProcessW takes a writable command line, hence data() on a string that is not const.
  ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
      << GetLastError();
  EXPECT_NE(process.dwProcessId, 0u);
  EXPECT_EQ(GetProcessId(process.hProcess), process.dwProcessId);
  ASSERT_EQ(WaitForSingleObject(process.hProcess, 10000), WAIT_OBJECT_0);
  // A zero timeout suffices: the thread's handle must already be signalled once the process has
  // ended.
  EXPECT_EQ(WaitForSingleObject(process.hThread, 0), WAIT_OBJECT_0);
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeProcess(process.hProcess, &code));
  EXPECT_EQ(code, 7u);
  // The thread's handle reports the status of the whole child.
  ASSERT_TRUE(GetExitCodeThread(process.hThread, &code));
  EXPECT_EQ(code, 7u);
  EXPECT_EQ(Read(out), "7\ntwo words\na\"b\nc\\\n");
  EXPECT_TRUE(CloseHandle(process.hThread));
  EXPECT_TRUE(CloseHandle(process.hProcess));
  // The closed handle must be refused with an error and not go on answering with the old status.
  EXPECT_FALSE(GetExitCodeProcess(process.hProcess, &code));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(ProcessTest, RunningUntilItEnds) {
  // Drive Z stands for the host's root, so this is /bin/sleep. The short sleep leaves time to
  // query the child while it runs.
  std::u16string line = u"Z:\\bin\\sleep 0.3";
  PROCESS_INFORMATION process = {};
  STARTUPINFOW startup = {};
  ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeProcess(process.hProcess, &code));
  // The query succeeds for a running child too; the value, not the return, says that it has not
  // ended.
  EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
  EXPECT_EQ(WaitForSingleObject(process.hProcess, 10000), WAIT_OBJECT_0);
  ASSERT_TRUE(GetExitCodeProcess(process.hProcess, &code));
  EXPECT_EQ(code, 0u);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}

// Each case has its own error code: a missing program, an empty command line, no place for the
// result, and a file without the right to run.
TEST_F(ProcessTest, Refusals) {
  PROCESS_INFORMATION process = {};
  STARTUPINFOW startup = {};
  std::u16string missing = u"C:\\no\\such\\program.exe arg";
  EXPECT_FALSE(CreateProcessW(nullptr, missing.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  std::u16string empty;
  EXPECT_FALSE(CreateProcessW(nullptr, empty.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // A program that would start, so that the null PROCESS_INFORMATION is the only reason for the
  // refusal.
  std::u16string line = u"Z:\\bin\\true";
  EXPECT_FALSE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // Not executable.
  const std::filesystem::path text = std::filesystem::path(Root()) / "plain.txt";
  std::ofstream(text) << "text\n";
  // Set explicitly to read and write, so the file exists and is readable and only the execute
  // permission is missing.
  std::filesystem::permissions(text, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  std::u16string plain = qvplat::WindowsPath(text.string());
  EXPECT_FALSE(CreateProcessW(nullptr, plain.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST_F(ProcessTest, EveryCallIsRecordedWithItsOutcome) {
  // Starts from an empty list, so that the indexes below count this test's calls alone.
  qvplat::test::ClearCreateProcessCalls();
  std::vector<std::u16string> observed;
  // The observer holds a reference to a local vector and has to be removed before the test ends.
  qvplat::test::SetCreateProcessObserver(
      [&](const qvplat::test::CreateProcessCall& call) { observed.push_back(call.commandLine); });
  const std::filesystem::path out = std::filesystem::path(Root()) / "recorded.txt";
  std::u16string line = u"\"" + Script(out) + u"\" 0";
  std::u16string missing = u"C:\\no\\such.exe";
  STARTUPINFOW startup = {};
  PROCESS_INFORMATION process = {};
  ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
  EXPECT_EQ(WaitForSingleObject(process.hProcess, 5000), WAIT_OBJECT_0);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  EXPECT_FALSE(CreateProcessW(nullptr, missing.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
  // The observer sees the call before the caller reads its error.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  const std::vector<qvplat::test::CreateProcessCall> calls = qvplat::test::CreateProcessCalls();
  // The failed call is recorded as well, with started false and the error that its caller gets.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].commandLine, line);
  EXPECT_TRUE(calls[0].started);
  EXPECT_EQ(calls[1].commandLine, missing);
  EXPECT_FALSE(calls[1].started);
  EXPECT_EQ(calls[1].error, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // Told of both calls in the order they were made, with the command lines as they were passed.
  EXPECT_EQ(observed, (std::vector<std::u16string>{line, missing}));
  qvplat::test::SetCreateProcessObserver(nullptr);
}

}  // namespace
