// The trim width's conversion between the stored and the shown value, over
// a manager whose options and papers a test sets.
#include "ui/dialogs/trimmer/maxtrimwidth.h"

#include <gtest/gtest.h>

#include "framework/datamgr/datamgr.h"
#include "tests/support/fake_devicemodelmgr.h"

namespace {

class MaxTrimWidthTest : public ::testing::Test {
 protected:
  void SetUp() override {
    data_.SetDeviceModelMgr(&manager_);
    manager_.SetPaper("A3", 297000, 420000, 5000, 5000, 292000, 415000);
    manager_.SetPaper("A4", 210000, 297000, 5000, 5000, 205000, 292000);
    manager_.SetPaper("Wide", 420049, 297000, 5000, 5000, 415000, 292000);
    manager_.options = {{"BookletTrim", "On"},
                        {"StandardPaperSize", "BookletOutputPaperSize"},
                        {"BookletOutputPaperSize", "A3"},
                        {"PaperSize", "A4"},
                        {"TrimWidthLongEdgeSize", "3000"}};
  }
  void TearDown() override { data_.SetDeviceModelMgr(nullptr); }
  int32_t Max(int32_t value) { return Qvpf::GetMaxTrimWidth(value, &data_); }
  prntest::FakeDeviceModelMgr manager_;
  Qvpf::CDataMgr data_;
};

TEST_F(MaxTrimWidthTest, WhileTrimmingIsOnTheStandardPaperGivesTheLongEdge) {
  // A3: L = (420000 + 50) / 100 = 4200, half 2100.
  EXPECT_EQ(Max(1900), 200);
  EXPECT_EQ(Max(200), 1900);  // its own inverse
  EXPECT_EQ(Max(250), 1850);  // 25.0 mm entered stores 1850
  EXPECT_EQ(Max(1800), 300);
  EXPECT_EQ(Max(2000), 100);
  // The longer side counts, width or length, rounded to tenths.
  manager_.options["BookletOutputPaperSize"] = "Wide";
  EXPECT_EQ(Max(0), 2100);  // (420049 + 50) / 100 = 4200
  // The feature that "StandardPaperSize" names is read, not "PaperSize".
  manager_.options["StandardPaperSize"] = "PaperSize";
  EXPECT_EQ(Max(0), 1485);  // A4: 2970 / 2
}

TEST_F(MaxTrimWidthTest, WhileTrimmingIsOffTheStoredLongEdgeCounts) {
  manager_.options["BookletTrim"] = "Off";
  EXPECT_EQ(Max(1000), 500);
  manager_.options["BookletOutputPaperSize"] = "A4";
  EXPECT_EQ(Max(1000), 500);
  manager_.options["TrimWidthLongEdgeSize"] = "3001";  // odd: the half is cut
  EXPECT_EQ(Max(0), 1500);
}

TEST_F(MaxTrimWidthTest, AnythingUnreadableGivesZero) {
  int32_t edge = -1;
  manager_.options["BookletOutputPaperSize"] = "NoGeometry";
  EXPECT_EQ(Max(1900), 0);
  EXPECT_FALSE(Qvpf::GetTrimLongEdge(&data_, edge));
  manager_.options.erase("BookletOutputPaperSize");
  EXPECT_EQ(Max(1900), 0);
  manager_.options.erase("StandardPaperSize");
  EXPECT_EQ(Max(1900), 0);
  manager_.options["BookletTrim"] = "Off";
  manager_.options.erase("TrimWidthLongEdgeSize");
  EXPECT_EQ(Max(1900), 0);  // not -1900
  manager_.options.erase("BookletTrim");
  EXPECT_EQ(Max(1900), 0);
  EXPECT_EQ(Qvpf::GetMaxTrimWidth(5, nullptr), 0);
}

TEST_F(MaxTrimWidthTest, ExtremeStoredValuesSaturate) {
  EXPECT_EQ(Max(-2147483647 - 1), 2147483647);
  EXPECT_EQ(Max(2147483647), 2100 - 2147483647);
}

}  // namespace
