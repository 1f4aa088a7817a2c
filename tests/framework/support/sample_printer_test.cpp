// The installed sample printer: the loader finds its description through the
// driver's dependent files.
#include "tests/support/sample_printer.h"

#include <gtest/gtest.h>

namespace {

using prntest::SamplePrinterTest;

TEST_F(SamplePrinterTest, DescriptionLoadsThroughThePrinter) {
  ASSERT_NE(Description(), nullptr);
  EXPECT_NE(FeatureNode("PaperSize").index, 0u);
  EXPECT_EQ(FeatureNode("NoSuchFeature").index, 0u);
}

}  // namespace
