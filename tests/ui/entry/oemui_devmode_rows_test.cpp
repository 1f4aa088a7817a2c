// The private-devmode rows that the host-platform harness asks of the DLL
// under Wine (tests/support/devmode_rows.h), asked here of the plug-in over
// the sample printer and the host's PostScript core.
#include <gtest/gtest.h>

#include <iterator>

#include "tests/support/devmode_rows.h"
#include "tests/ui/ui_test_support.h"

namespace {

class PluginDevmodeRowsTest : public uitest::PluginObjectTest {};

TEST_F(PluginDevmodeRowsTest, TheCoresRequestsGiveTheSharedRows) {
  Start();
  const prntest::devmoderows::Observations seen =
      prntest::devmoderows::Sequence(object_, *core_, Printer(), kPrinter).Run();
  ASSERT_EQ(seen.size(), std::size(prntest::devmoderows::kRows));
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].first, prntest::devmoderows::kRows[i].name);
    EXPECT_EQ(seen[i].second, prntest::devmoderows::kRows[i].value) << seen[i].first;
  }
}

}  // namespace
