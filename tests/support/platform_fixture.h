// Base fixture of every test that touches the platform layer: each test runs
// on a fresh system root with every stand-in at its default.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace prntest {

class PlatformTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Host folder of this test's system root.
  const std::string& Root() const { return root_; }

 private:
  std::string root_;
};

// The top of the source tree, for the tests that read the samples.
std::string SourceRoot();

// A wide text as UTF-8, for failure messages.
std::string Narrow(std::u16string_view text);

}  // namespace prntest
