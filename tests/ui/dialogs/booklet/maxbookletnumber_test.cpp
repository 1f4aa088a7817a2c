// The booklet's sheets-per-subset limit read from its keyword, and the test
// of the settings against it, over a manager whose options a test sets.
#include "ui/dialogs/booklet/maxbookletnumber.h"

#include <gtest/gtest.h>

#include "framework/datamgr/datamgr.h"
#include "tests/support/fake_devicemodelmgr.h"

namespace {

// After the last underscore, or from the start when there is none, the text is read as a leading
// number. Blanks and a sign are accepted, and reading stops at the first other character:
// "Max_+7x" gives 7. No digits give 0, as in "Max_15_". Numbers too large for an int stop at its
// ends.
TEST(MaxBookletNumberTest, TheNumberIsTheTextAfterTheLastUnderscore) {
  const struct {
    const char* keyword;
    int number;
  } cases[] = {
      {"Max_50", 50},   {"50", 50},         {"Fold_Max_25", 25}, {"Max_None", 0}, {"Max_", 0},
      {"Max_ 15", 15},  {"Max_-3", -3},     {"Max_+7x", 7},      {"", 0},        {"Max_15_", 0},
      {"Max_99999999999", 2147483647},      {"Max_-99999999999", -2147483647 - 1},
  };
  for (const auto& c : cases) EXPECT_EQ(Qvpf::ParseMaxBookletKeyword(c.keyword), c.number) << c.keyword;
}

// Starts each case just past the limit, so that changing a single option is enough to leave it.
class BookletLimitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    data_.SetDeviceModelMgr(&manager_);
    manager_.options = {{"PageLayout", "Booklet"},
                        {"Divide", "CustomSubsets"},
                        {"BookletFinishing", "FoldAndStaple"},
                        {"SheetsPerSubsets", "60"},
                        {"MaxBookletNumber", "Max_50"}};
  }
  // Detaches the fake while both objects still exist.
  void TearDown() override { data_.SetDeviceModelMgr(nullptr); }
  // Declared before data_, and so destroyed after it.
  prntest::FakeDeviceModelMgr manager_;
  Qvpf::CDataMgr data_;
};

TEST_F(BookletLimitTest, OverTheLimitOnlyWithEveryConditionAndStrictlyMore) {
  EXPECT_EQ(Qvpf::GetMaxBookletNumber(&data_), 50);
  EXPECT_TRUE(Qvpf::IsSheetsPerSubsetOverMax(&data_));
  manager_.options["SheetsPerSubsets"] = "50";
  EXPECT_FALSE(Qvpf::IsSheetsPerSubsetOverMax(&data_));
  manager_.options["SheetsPerSubsets"] = "60";
  for (const char* feature : {"PageLayout", "Divide", "BookletFinishing"}) {
    // A copy, because the entry itself is erased below. Each condition is tried with another value
    // and then missing altogether, and put back before the next one.
    const std::string kept = manager_.options[feature];
    manager_.options[feature] = "Other";
    EXPECT_FALSE(Qvpf::IsSheetsPerSubsetOverMax(&data_)) << feature;
    manager_.options.erase(feature);
    EXPECT_FALSE(Qvpf::IsSheetsPerSubsetOverMax(&data_)) << feature;
    manager_.options[feature] = kept;
  }
  // An unreadable limit is 0: any positive number breaks it.
  manager_.options.erase("MaxBookletNumber");
  EXPECT_EQ(Qvpf::GetMaxBookletNumber(&data_), 0);
  // The smallest positive number, 1, is already more than 0.
  manager_.options["SheetsPerSubsets"] = "1";
  EXPECT_TRUE(Qvpf::IsSheetsPerSubsetOverMax(&data_));
  EXPECT_EQ(Qvpf::GetMaxBookletNumber(nullptr), 0);
}

}  // namespace
