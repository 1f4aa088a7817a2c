// Base fixture of every test that touches the platform layer: each test runs
// on a fresh system root with every stand-in at its default.
#pragma once

#include <gtest/gtest.h>

#include <string>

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

}  // namespace prntest
