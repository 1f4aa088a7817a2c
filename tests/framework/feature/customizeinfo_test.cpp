// The customization queries outside the feature objects: the customized-
// driver detection over a manager, over a description accessor and over
// printer data alone, and the per-feature queries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/feature/customizeinfo.h"
#include "framework/feature/dmliteaccess.h"
#include "framework/util/printerdata.h"
#include "platform/wstring.h"
#include "tests/framework/feature/feature_test_support.h"
#include "tests/support/sample_printer.h"

namespace {

using featuretest::FakeManager;
using Qvpf::CCustomizeInfo;
using Qvpf::CDriverCustomizeInfo;

// Checks how a driver is recognised as customized and how the customization of single features is
// read, with answers from a fake manager, a description accessor or neither. Detection yields a
// numeric state, and the yes/no answer is true for a state other than 0; a separate flag tells
// whether detection was possible at all. The state can be stored in the printer's data and read by
// a later object, so the store test must keep its order: nothing stored, store, read.
class CustomizeInfoTest : public prntest::SamplePrinterTest {};

TEST_F(CustomizeInfoTest, DetectionThroughManager) {
  struct Case {
    const char* productId;   // null: not declared
    const char* customized;  // null: not declared
    DWORD state;
  };
  // A non-empty product id gives state 1 whatever the flag says; without one, "True" gives state
  // 2. The comparison is case-sensitive, so "true" counts as not customized.
  const Case cases[] = {
      {"QV-OEM-17", "False", 1}, {"QV-OEM-17", "True", 1}, {"", "True", 2},
      {nullptr, "True", 2},      {nullptr, "true", 0},      {nullptr, nullptr, 0},
  };
  for (const Case& c : cases) {
    FakeManager manager;
    if (c.productId) manager.globals["*PDCTID:"] = c.productId;
    if (c.customized) manager.globals["*CustomizedDriver:"] = c.customized;
    CDriverCustomizeInfo info(&manager, nullptr, Printer());
    BYTE detected = 9;
    EXPECT_EQ(info.IsCustomizedDriver(&detected), c.state != 0);
    // Set even for state 0: finding that the driver is not customized is still a completed
    // detection.
    EXPECT_EQ(detected, 1);
    EXPECT_EQ(info.GetState(), c.state);
    EXPECT_TRUE(info.IsDetected());
  }
}

TEST_F(CustomizeInfoTest, DetectionThroughAccessorOnSample) {
  Qvpf::CDMLiteAccess access(Printer(), Description(), nullptr, nullptr, nullptr);
  CDriverCustomizeInfo info(nullptr, &access, Printer());
  EXPECT_FALSE(info.IsCustomizedDriver());  // "*CustomizedDriver: False", no "*PDCTID:"
  EXPECT_TRUE(info.IsDetected());
  EXPECT_FALSE(access.IsCustomizedDriver());
}

TEST_F(CustomizeInfoTest, DetectionFromPrinterDataAndStore) {
  {
    CDriverCustomizeInfo info(nullptr, nullptr, Printer());
    BYTE detected = 9;
    EXPECT_FALSE(info.IsCustomizedDriver(&detected));
    EXPECT_EQ(detected, 0);  // nothing stored to read
    EXPECT_FALSE(info.IsDetected());
    EXPECT_FALSE(info.StoreCustomizedDriverFlag());
  }
  // A manager's detection is stored; a query over printer data alone then
  // reads that state.
  FakeManager manager;
  manager.globals["*CustomizedDriver:"] = "True";
  CDriverCustomizeInfo detect(&manager, nullptr, Printer());
  // No query comes before this call, so storing does not depend on the caller having asked first.
  ASSERT_TRUE(detect.StoreCustomizedDriverFlag());
  DWORD stored = 0;
  ASSERT_TRUE(Qvpf::GetPrinterDataDword(Printer(), WSTR(""), WSTR("CustomizedDriver"), stored));
  EXPECT_EQ(stored, 2u);

  // A fresh object without manager or accessor, so the 2 can come from nowhere but the stored
  // value.
  CDriverCustomizeInfo fromData(nullptr, nullptr, Printer());
  BYTE detected = 0;
  EXPECT_TRUE(fromData.IsCustomizedDriver(&detected));
  EXPECT_EQ(detected, 1);
  EXPECT_EQ(fromData.GetState(), 2u);
  // Asked again: already detected.
  detected = 0;
  EXPECT_TRUE(fromData.IsCustomizedDriver(&detected));
  EXPECT_EQ(detected, 1);
}

TEST_F(CustomizeInfoTest, FeatureQueriesThroughManager) {
  FakeManager manager;
  manager.featureLists[{"Quality", "*CustomizeFlag:"}] = {"NotChange"};
  manager.featureLists[{"Quality", "DefaultOption"}] = {"Fine"};
  // This flag value declares a default without locking the feature, while "NotChange" above does
  // both.
  manager.featureLists[{"Toner", "*CustomizeFlag:"}] = {"DefaultOption"};
  manager.featureLists[{"Toner", "DefaultOption"}] = {"Save"};
  manager.featureLists[{"Empty", "*CustomizeFlag:"}] = {};
  manager.currentOptions["Quality"] = "Fine";
  manager.currentOptions["Toner"] = "Normal";
  CCustomizeInfo info(&manager, nullptr);

  EXPECT_TRUE(info.IsLocked("Quality"));
  EXPECT_TRUE(info.HasCustomizedDefault("Quality"));
  EXPECT_TRUE(info.IsLockedToOption("Quality", "Fine"));
  EXPECT_FALSE(info.IsLockedToOption("Quality", "Draft"));
  // Both the customized default and the current option must be "Fine"; for "Toner" below, the
  // default "Save" meets a current "Normal".
  EXPECT_TRUE(info.IsCustomizedDefaultCurrent("Quality", "Fine"));

  EXPECT_FALSE(info.IsLocked("Toner"));
  EXPECT_TRUE(info.HasCustomizedDefault("Toner"));
  EXPECT_FALSE(info.IsCustomizedDefaultCurrent("Toner", "Save"));  // the current option differs

  Qvpf::CCustomizeState state;
  EXPECT_FALSE(info.GetCustomizeState("Empty", state));  // no value
  EXPECT_FALSE(info.GetCustomizeState("Unknown", state));
  std::string option;
  EXPECT_FALSE(info.GetCustomizedDefault("Unknown", option));

  CCustomizeInfo nothing(nullptr, nullptr);
  std::vector<std::string> values;
  // Without a source the attribute query reports failure, and the yes/no queries turn that into
  // false.
  EXPECT_EQ(nothing.GetCustomizeAttribute("Quality", "DefaultOption", values), E_FAIL);
  EXPECT_FALSE(nothing.IsLocked("Quality"));
  EXPECT_FALSE(nothing.IsCustomizedDefaultCurrent("Quality", "Fine"));
}

TEST_F(CustomizeInfoTest, FeatureQueriesThroughAccessorOnSample) {
  Qvpf::CDMLiteAccess access(Printer(), Description(), nullptr, nullptr, nullptr);
  CCustomizeInfo info(nullptr, &access);
  std::vector<std::string> values;
  ASSERT_EQ(info.GetCustomizeAttribute("OutputColor", "*CustomizeFlag:", values), S_OK);
  EXPECT_EQ(values, (std::vector<std::string>{"None"}));
  values.clear();
  ASSERT_EQ(info.GetCustomizeAttribute("OutputColor", "DefaultOption", values), S_OK);
  EXPECT_EQ(values, (std::vector<std::string>{"Auto"}));
  // A flag of "None" is a successful answer, yet it does not lock the feature.
  EXPECT_FALSE(info.IsLocked("OutputColor"));
}

}  // namespace
