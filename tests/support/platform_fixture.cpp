#include "tests/support/platform_fixture.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/internal.h"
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

std::string SourceRoot() { return PRN_SOURCE_DIR; }

std::string Narrow(std::u16string_view text) { return qvplat::ToUtf8(text); }

}  // namespace prntest
