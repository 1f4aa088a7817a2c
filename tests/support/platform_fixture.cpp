#include "tests/support/platform_fixture.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/internal.h"
#include "platform/testhooks.h"
#include "platform/win32.h"

namespace prntest {

void PlatformTest::SetUp() {
  std::string base = std::filesystem::temp_directory_path().string() + "/prntest-XXXXXX";
  ASSERT_NE(mkdtemp(base.data()), nullptr);
  root_ = base;
  qvplat::test::ResetPlatform(root_);
}

HWND MakeOwnerWindow() {
  return CreateWindowExW(0, u"Static", u"Owner", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
}

void PlatformTest::TearDown() {
  for (const qvplat::test::ModalEnding& e : qvplat::test::ModalEndings()) {
    if (e.source == qvplat::test::EndingSource::Forced) {
      ADD_FAILURE() << "the modal window \"" << qvplat::ToUtf8(e.title)
                    << "\" ignored the Escape key and was closed by force";
    }
  }
  if (root_.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(root_, ec);
}

HWND OwnerWindow() {
  static HWND owner = nullptr;
  if (!IsWindow(owner)) owner = MakeOwnerWindow();
  return owner;
}

std::string SourceRoot() { return PRN_SOURCE_DIR; }

std::string Narrow(std::u16string_view text) { return qvplat::ToUtf8(text); }

}  // namespace prntest
