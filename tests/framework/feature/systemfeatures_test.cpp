// The system features: operating-system class, processor architecture and
// the core driver in use; all of them read-only.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/feature/optionmacro.h"
#include "framework/feature/systemfeatures.h"
#include "platform/kernel/peimage.h"
#include "platform/testhooks.h"
#include "platform/win32.h"
#include "tests/framework/feature/feature_test_support.h"
#include "tests/support/platform_fixture.h"

namespace {

using featuretest::FakeContainer;
using featuretest::FakeManager;

// Returns the names as strings in the order the feature lists them, so the comparisons below check
// order as well as content.
std::vector<std::string> OptionNames(Qvpf::CFeature& feature) {
  const char** options = nullptr;
  DWORD count = 0;
  EXPECT_EQ(feature.GetOptionList(&options, &count, 0), S_OK);
  return std::vector<std::string>(options, options + count);
}

// The fakes supply the container and manager that a feature's constructor asks for. What the
// operating-system and processor features answer is steered through the platform's test hooks
// instead, and the core driver type through a flag of the fake container.
class SystemFeatureTest : public prntest::PlatformTest {
 protected:
  void TearDown() override {
    // The evaluator is process-wide state. Clearing it here, not at the end of the test that
    // installs it, also covers a test that stops early at a failed ASSERT.
    Qvpf::SetOptionMacroEvaluator(nullptr);
    prntest::PlatformTest::TearDown();
  }
  FakeContainer models;
  FakeManager manager;
};

TEST_F(SystemFeatureTest, OsTypeFollowsVersion) {
  Qvpf::CFeature_OSType feature(&models, "OSType", &manager);
  struct Case {
    DWORD major, minor;
    int32_t osClass;
    const char* option;  // null: fails
  };
  // Under major version 5 the minor number decides: 5.1 gives class 2 and 5.2 gives class 3.
  // Versions 6.0 and 6.3 share class 4, and 10 and 11 share class 5. Version 7.0 lies in the gap
  // and gets class 0, not the nearest class.
  const Case cases[] = {
      {5, 0, 1, "Windows2000"},    {5, 1, 2, "WindowsXP"},         {5, 2, 3, "Windows2003"},
      {6, 0, 4, "WindowsVista"},   {6, 3, 4, "WindowsVista"},      {10, 0, 5, "Windows10OrLater"},
      {11, 0, 5, "Windows10OrLater"}, {4, 0, 0, nullptr},          {7, 0, 0, nullptr},
  };
  for (const Case& c : cases) {
    // One feature object serves all the cases, so its answer has to follow the version set here
    // and must not be kept from an earlier call.
    qvplat::test::SetOsVersion(c.major, c.minor, 1000);
    SCOPED_TRACE(std::to_string(c.major) + "." + std::to_string(c.minor));
    EXPECT_EQ(Qvpf::GetOsClass(), c.osClass);
    const char* option = nullptr;
    if (c.option == nullptr) {
      EXPECT_EQ(feature.GetOption(&option), E_FAIL);
    } else {
      ASSERT_EQ(feature.GetOption(&option), S_OK);
      EXPECT_STREQ(option, c.option);
    }
  }
  qvplat::test::SetGetVersionExFails(true);
  EXPECT_EQ(Qvpf::GetOsClass(), 0);
  // The list names all five systems even when the version cannot be read; it does not depend on
  // the running system.
  EXPECT_EQ(OptionNames(feature),
            (std::vector<std::string>{"Windows2000", "WindowsXP", "Windows2003", "WindowsVista", "Windows10OrLater"}));
}

TEST_F(SystemFeatureTest, SystemFeaturesAreReadOnly) {
  Qvpf::CFeature_OSType feature(&models, "OSType", &manager);
  DWORD result = 0;
  // "WindowsXP" is one of the listed options, so the refusal is not due to an unknown name.
  EXPECT_EQ(feature.SetOption("WindowsXP", &result), E_FAIL);
  PRINT_FEATURE_OPTION pair{"OSType", "WindowsXP"};
  DWORD written = 0;
  EXPECT_EQ(feature.SetOptionsInDevmode(nullptr, 0, FALSE, &pair, 1, &written, &result), E_FAIL);
  DWORD type = 0;
  const BYTE* data = nullptr;
  DWORD size = 0;
  EXPECT_EQ(feature.GetAttribute("DisplayName", &type, &data, &size), E_FAIL);
  EXPECT_EQ(feature.GetOptionAttribute("WindowsXP", "DisplayName", &type, &data, &size), E_FAIL);
  // This attribute is answered although the display name is not.
  ASSERT_EQ(feature.GetAttribute("*CustomizeFlag:", &type, &data, &size), S_OK);
  EXPECT_STREQ(reinterpret_cast<const char*>(data), "None");
}

WORD g_architecture = 9;
void FakeNativeSystemInfo(void* info) {
  // wProcessorArchitecture is the first field of the record.
  *static_cast<WORD*>(info) = g_architecture;
}

TEST_F(SystemFeatureTest, CpuTypeByArchitecture) {
  Qvpf::CFeature_CPUType feature(&models, "CPUType", &manager);
  EXPECT_EQ(OptionNames(feature), (std::vector<std::string>{"Intelx86", "AMD64"}));

  // The platform answers for itself: this machine is x64.
  const char* option = nullptr;
  ASSERT_EQ(feature.GetOption(&option), S_OK);
  EXPECT_STREQ(option, "AMD64");

  // Other architectures, through a stand-in of the system call.
  qvplat::RegisterSystemExport(WSTR("kernel32.dll"), "GetNativeSystemInfo",
                               reinterpret_cast<FARPROC>(&FakeNativeSystemInfo));
  struct Case {
    WORD architecture;
    const char* option;
  };
  // Values 12 and 6 match neither option, and the feature must then fail instead of falling back
  // to one of its two names.
  for (const Case& c : {Case{0, "Intelx86"}, Case{9, "AMD64"}, Case{12, nullptr}, Case{6, nullptr}}) {
    g_architecture = c.architecture;
    if (c.option == nullptr) {
      EXPECT_EQ(feature.GetOption(&option), E_FAIL) << c.architecture;
    } else {
      ASSERT_EQ(feature.GetOption(&option), S_OK) << c.architecture;
      EXPECT_STREQ(option, c.option);
    }
  }
  // The registration outlives the feature object, so the real function is put back under the same
  // name for later callers.
  qvplat::RegisterSystemExport(WSTR("kernel32.dll"), "GetNativeSystemInfo",
                               reinterpret_cast<FARPROC>(&GetNativeSystemInfo));
}

// Reports success with an emptied list, which a feature that consults the evaluator takes as no
// option being allowed.
bool RefuseEverything(Qvpf::CDeviceDescription_PlugIn*, Qvpf::IDeviceModelMgr*, const std::string&,
                      std::vector<std::string>& values) {
  values.clear();
  return true;
}

TEST_F(SystemFeatureTest, PluginTypeFollowsCoreAndIgnoresMacro) {
  Qvpf::SetOptionMacroEvaluator(&RefuseEverything);
  Qvpf::CFeature_PluginType feature(&models, "PluginType", &manager);
  const char* option = nullptr;
  ASSERT_EQ(feature.GetOption(&option), S_OK);
  EXPECT_STREQ(option, "PScript");
  // The flag changes after the feature was built, and the next answer must follow it, so the
  // driver type cannot be fixed at construction.
  models.unidrv = true;
  // A null DEVMODE of size 0 is accepted here, and the answer still follows the core in use.
  ASSERT_EQ(feature.GetOptionFromDevmode(nullptr, 0, &option), S_OK);
  EXPECT_STREQ(option, "UniDrv");
  EXPECT_EQ(OptionNames(feature), (std::vector<std::string>{"PScript", "UniDrv"}));

  // The other system features are filtered like every feature.
  Qvpf::CFeature_CPUType cpu(&models, "CPUType", &manager);
  // The empty list proves that the evaluator was active, so the full list above really comes from
  // ignoring it.
  EXPECT_TRUE(OptionNames(cpu).empty());
}

}  // namespace
