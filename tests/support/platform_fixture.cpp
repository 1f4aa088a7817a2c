#include "tests/support/platform_fixture.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/testhooks.h"

namespace prntest {

void PlatformTest::SetUp() {
  std::string base = std::filesystem::temp_directory_path().string() + "/prntest-XXXXXX";
  ASSERT_NE(mkdtemp(base.data()), nullptr);
  root_ = base;
  qvplat::test::ResetPlatform(root_);
}

void PlatformTest::TearDown() {
  if (root_.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(root_, ec);
}

}  // namespace prntest
