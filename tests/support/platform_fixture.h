// Base fixture of every test that touches the platform layer: each test runs
// on a fresh system root with every stand-in at its default.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "platform/wintypes.h"

namespace prntest {

// A new hidden top-level window, to own message boxes and dialogs in tests.
// It lives until the test's reset.
HWND MakeOwnerWindow();

class PlatformTest : public ::testing::Test {
 protected:
  void SetUp() override;
  // Fails the test when a modal window had to be closed by force (it ignored
  // the Escape key); a test that forces one on purpose clears the endings.
  void TearDown() override;

  // Host folder of this test's system root.
  const std::string& Root() const { return root_; }

 private:
  std::string root_;
};

// The dynamic type of the object a pointer (plain or smart) points at. The
// object is named first: a dereference inside typeid is a call that clang
// reports as evaluated for its side effects.
template <typename Pointer>
const std::type_info& DynamicType(const Pointer& pointer) {
  const auto& object = *pointer;
  return typeid(object);
}

// The top of the source tree, for the tests that read the samples.
std::string SourceRoot();

// An owner window for message boxes, made on first use and again once a
// platform reset has dropped it.
HWND OwnerWindow();

// Runs a shell command and gives what it wrote to its standard output (a
// command that wants its errors too ends with 2>&1); `status`, when given,
// gets its exit code, -1 when it could not run or did not exit.
std::string RunShell(const std::string& command, int* status = nullptr);

// A wide text as UTF-8, for failure messages.
std::string Narrow(WStringView text);

// The names the platform gives for the user and the computer. On Linux the
// stand-in answers with them from then on; on the host platform they are the
// machine's own and stay so, and a test that compares them runs on Linux
// only.
void SetPlatformUserName(WStringView name);
void SetPlatformComputerName(WStringView name);

// Collects the debugger output written while it lives (the lines written
// before are left out), one line for each call.
class DebugCapture {
 public:
  DebugCapture();
  ~DebugCapture();
  DebugCapture(const DebugCapture&) = delete;
  DebugCapture& operator=(const DebugCapture&) = delete;
  std::vector<std::string> Lines() const;

 private:
  size_t baseline_ = 0;
};

}  // namespace prntest
