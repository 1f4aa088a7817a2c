/*
 * Gives each test a temporary directory as the platform's root: SetUp creates it and resets the
 * platform onto it, and TearDown reports forced modal endings before deleting the tree. The free
 * helpers around the fixture share one owner window, run shell commands and read back debugger
 * output.
 */
#include "tests/support/platform_fixture.h"

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/internal.h"
#include "platform/testhooks.h"
#include "platform/win32.h"

namespace prntest {

void PlatformTest::SetUp() {
  std::string base = std::filesystem::temp_directory_path().string() + "/prntest-XXXXXX";
  // mkdtemp fills in the X's in place, and root_ is set only after it succeeds, so TearDown finds
  // it empty after a failure.
  ASSERT_NE(mkdtemp(base.data()), nullptr);
  root_ = base;
  qvplat::test::ResetPlatform(root_);
}

HWND MakeOwnerWindow() {
  return CreateWindowExW(0, WSTR("Static"), WSTR("Owner"), WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
}

void PlatformTest::TearDown() {
  for (const qvplat::test::ModalEnding& e : qvplat::test::ModalEndings()) {
    if (e.source == qvplat::test::EndingSource::Forced) {
      ADD_FAILURE() << "the modal window \"" << qvplat::ToUtf8(e.title)
                    << "\" ignored the Escape key and was closed by force";
    }
  }
  if (root_.empty()) return;
  // With an error code, a failed removal does not throw out of TearDown.
  std::error_code ec;
  std::filesystem::remove_all(root_, ec);
}

HWND OwnerWindow() {
  static HWND owner = nullptr;
  // IsWindow is false for null too, so this covers the first call as well as a dropped window.
  if (!IsWindow(owner)) owner = MakeOwnerWindow();
  return owner;
}

std::string SourceRoot() { return PRN_SOURCE_DIR; }

std::string RunShell(const std::string& command, int* status) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    if (status != nullptr) *status = -1;
    return out;
  }
  std::array<char, 65536> buffer;
  size_t n;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
  const int rc = pclose(pipe);
  // A command ending in "exit 3" gives 3; one killed by a signal gives -1.
  if (status != nullptr) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return out;
}

std::string Narrow(WStringView text) { return qvplat::ToUtf8(text); }

void SetPlatformUserName(WStringView name) { qvplat::test::SetUserName(WString(name)); }
void SetPlatformComputerName(WStringView name) { qvplat::test::SetComputerName(WString(name)); }

DebugCapture::DebugCapture() {
  qvplat::test::CaptureDebugOutput(true);
  // With 5 lines already captured, Lines starts at index 5.
  baseline_ = qvplat::test::CapturedDebugOutput().size();
}

DebugCapture::~DebugCapture() { qvplat::test::CaptureDebugOutput(false); }

std::vector<std::string> DebugCapture::Lines() const {
  std::vector<std::string> lines;
  const auto all = qvplat::test::CapturedDebugOutput();
  for (size_t i = baseline_; i < all.size(); ++i) lines.push_back(qvplat::ToUtf8(all[i]));
  return lines;
}

}  // namespace prntest
