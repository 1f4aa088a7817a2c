// The host core's helper calls without their call log (the answers stay the
// same, the log stays empty until it is switched on again), and the reading
// of a devmode's private part over settings already held.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "host/core/core_driver.h"
#include "host/core/core_settings.h"
#include "tests/host/core_test_support.h"

namespace {

using prnhost::core::CoreDriver;
using prnhost::core::CoreSettings;

std::unique_ptr<CoreDriver> OpenSampleCore() {
  std::string error;
  auto core = CoreDriver::OpenPostScript(prntest::SamplePpd(), error);
  EXPECT_NE(core, nullptr) << error;
  return core;
}

TEST(CoreCallsTest, AnswersWithoutTheCallLog) {
  auto core = OpenSampleCore();
  ASSERT_NE(core, nullptr);
  IPrintCoreHelper* helper = core->HelperPS();
  std::vector<BYTE> dm = core->DefaultDevmode(u"X");
  core->ClearCallLog();
  core->RecordCalls(false);

  const PRINT_FEATURE_OPTION a4{"PageSize", "A4"};
  DWORD written = 0, result = 99;
  ASSERT_EQ(helper->SetOptions(prntest::Dm(dm), prntest::DmSize(dm), TRUE, &a4, 1, &written, &result), S_OK);
  EXPECT_EQ(written, 1u);
  EXPECT_EQ(result, static_cast<DWORD>(SETOPTIONS_RESULT_NO_CONFLICT));
  PCSTR size = nullptr, region = nullptr;
  ASSERT_EQ(helper->GetOption(prntest::Dm(dm), prntest::DmSize(dm), "PageSize", &size), S_OK);
  ASSERT_EQ(helper->GetOption(prntest::Dm(dm), prntest::DmSize(dm), "PageRegion", &region), S_OK);
  EXPECT_STREQ(size, "A4");
  EXPECT_STREQ(region, "A4");

  // An answer stays valid and unchanged through later calls.
  const PRINT_FEATURE_OPTION letter{"PageSize", "Letter"};
  ASSERT_EQ(helper->SetOptions(prntest::Dm(dm), prntest::DmSize(dm), TRUE, &letter, 1, &written, &result), S_OK);
  PCSTR later = nullptr;
  ASSERT_EQ(helper->GetOption(prntest::Dm(dm), prntest::DmSize(dm), "PageSize", &later), S_OK);
  EXPECT_STREQ(later, "Letter");
  EXPECT_STREQ(size, "A4");
  EXPECT_TRUE(core->CallLog().empty());

  core->RecordCalls(true);
  ASSERT_EQ(helper->GetOption(prntest::Dm(dm), prntest::DmSize(dm), "PageSize", &later), S_OK);
  EXPECT_EQ(core->CallLog(), std::vector<std::string>{"GetOption(devmode,PageSize)"});
}

// Whatever the settings held before, a read gives what a read into the
// defaults gives: an invalid value of the part takes the model's default.
TEST(CoreCallsTest, PrivatePartIsReadOverHeldSettings) {
  auto core = OpenSampleCore();
  ASSERT_NE(core, nullptr);
  const prnhost::core::CoreModel& model = core->Model();
  std::vector<BYTE> dm = core->DefaultDevmode(u"X");
  const int page = model.FindFeature("PageSize");
  ASSERT_GE(page, 0);
  const LONG invalid = 9999;
  std::memcpy(dm.data() + prntest::Dm(dm)->dmSize + prnhost::core::kPsPrivateHeader + 4 * page, &invalid,
              sizeof(invalid));

  CoreSettings expected = prnhost::core::DefaultSettings(model);
  ASSERT_TRUE(prnhost::core::ReadPrivatePart(model, prntest::Dm(dm), prntest::DmSize(dm), expected));
  EXPECT_EQ(expected.values[page], model.features[page].defaultIndex);

  CoreSettings held = expected;
  held.values[page] = model.features[page].defaultIndex + 1;
  held.custom.width = 12345;
  ASSERT_TRUE(prnhost::core::ReadPrivatePart(model, prntest::Dm(dm), prntest::DmSize(dm), held));
  EXPECT_EQ(held, expected);
  CoreSettings empty;
  ASSERT_TRUE(prnhost::core::ReadPrivatePart(model, prntest::Dm(dm), prntest::DmSize(dm), empty));
  EXPECT_EQ(empty, expected);

  // A part that cannot be read leaves the settings as they were.
  held.values[page] = 1;
  const CoreSettings before = held;
  EXPECT_FALSE(prnhost::core::ReadPrivatePart(model, prntest::Dm(dm), prntest::DmSize(dm) - 1, held));
  EXPECT_EQ(held, before);
}

}  // namespace
