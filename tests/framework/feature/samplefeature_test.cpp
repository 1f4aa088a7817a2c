// Description features over the sample's own description model (model 0)
// with a core model that answers from a table, and the default data folder
// of the sample's resources.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/description/resourcehandler.h"
#include "framework/description/resourcestrings.h"
#include "framework/feature/descriptionresources.h"
#include "framework/feature/feature.h"
#include "framework/model/devicemodel_plugin.h"
#include "platform/wstring.h"
#include "tests/framework/feature/feature_test_support.h"
#include "tests/support/sample_printer.h"

namespace {

using featuretest::FakeContainer;
using featuretest::FakeManager;
using featuretest::FakeModel;
using Qvpf::CFeature_PlugIn;

// The fixture puts the real description model of the sample in the plug-in slot and a table-driven
// fake in the core slot. A feature under test therefore takes its keywords and option names from
// the sample's description, while the mapped option is read from and written to the fake.
class SampleFeatureTest : public prntest::SamplePrinterTest {
 protected:
  void SetUp() override {
    prntest::SamplePrinterTest::SetUp();
    // SetModel is handed a named unique_ptr, which cannot be copied, so it has to bind by
    // reference. That is why the variable has the base type: a unique_ptr to the derived class
    // would not match.
    std::unique_ptr<Qvpf::CDeviceModel> model =
        std::make_unique<Qvpf::CDeviceModel_PlugIn>(Description(), nullptr, Printer());
    // A fatal failure here ends SetUp and keeps the test body from running, so no test meets a
    // null core.
    ASSERT_TRUE(models.SetModel(Qvpf::kModelPlugIn, model));
    core = models.Put(Qvpf::kModelCore, &log);
    // "CMYK" differs from the description's option name "Color", which makes the translation
    // between the two visible; "Auto" is the option in force at the start.
    core->Add("ColorModel", {"Auto", "CMYK", "Gray"}, "Auto");
  }
  void TearDown() override {
    // Shared resource access is released first, while what the base fixture set up is still in
    // place.
    Qvpf::CResourceAccess::ReleaseShared();
    prntest::SamplePrinterTest::TearDown();
  }

  std::unique_ptr<CFeature_PlugIn> Make(const char* name) {
    const Qvpf::NodeHandle node = FeatureNode(name);
    // Index 0 means that no node was found. The check is non-fatal because gtest's ASSERT macros
    // need a function returning void, so an unknown name is reported and construction still goes
    // on.
    EXPECT_NE(node.index, 0u) << name;
    return std::make_unique<CFeature_PlugIn>(&models, Description()->GetNodeValue(&node), &manager, node, 0);
  }

  std::vector<std::string> log;
  FakeContainer models;
  FakeManager manager;
  FakeModel* core = nullptr;
};

// The names are copied into strings, so the result stays valid whatever later happens to the
// feature's own array.
std::vector<std::string> Options(Qvpf::CFeature& feature) {
  const char** options = nullptr;
  DWORD count = 0;
  EXPECT_EQ(feature.GetOptionList(&options, &count, 0), S_OK);
  return std::vector<std::string>(options, options + count);
}

TEST_F(SampleFeatureTest, CoreMappedFeatureOfTheSample) {
  auto color = Make("OutputColor");
  EXPECT_EQ(color->GetCoreKeyword(), "ColorModel");
  std::string target;
  EXPECT_TRUE(color->MapToCoreOption("Color", target));
  EXPECT_EQ(target, "CMYK");
  EXPECT_EQ(Options(*color), (std::vector<std::string>{"Auto", "Color", "Gray"}));

  // Each option names a colour model of its own, so each reads back as
  // itself from the core.
  const char* option = nullptr;
  // Nothing has been set yet, so this answer comes from the core's starting option.
  ASSERT_EQ(color->GetOption(&option), S_OK);
  EXPECT_STREQ(option, "Auto");
  // "Auto" comes last so that the feature has to move back to it from "Gray"; the check of the
  // core's table after the loop relies on this order. In the first round "Color" is stored as
  // "CMYK" and must be translated back to "Color".
  for (const char* chosen : {"Color", "Gray", "Auto"}) {
    DWORD result = 0;
    ASSERT_EQ(color->SetOption(chosen, &result), S_OK) << chosen;
    ASSERT_EQ(color->GetOption(&option), S_OK) << chosen;
    EXPECT_STREQ(option, chosen);
  }
  EXPECT_EQ(core->features["ColorModel"].current, "Auto");

  const WCHAR* name = nullptr;
  DWORD type = 0;
  DWORD size = 0;
  // The display name is wide text returned through a byte pointer, hence the cast of the output
  // argument.
  ASSERT_EQ(color->GetAttribute("DisplayName", &type, reinterpret_cast<const BYTE**>(&name), &size), S_OK);
  EXPECT_EQ(WString(name), WSTR("Color Mode"));
}

// A feature mapped to a core feature is read back from the core's option,
// so two of its options that named one core option could not both be kept:
// the second would read back as the first.
TEST_F(SampleFeatureTest, EveryCoreMappedFeatureNamesADistinctCoreOptionPerOption) {
  Qvpf::CDeviceDescription_PlugIn* description = Description();
  std::vector<Qvpf::NodeHandle> features;
  ASSERT_EQ(description->FindNodes(nullptr, "*Feature:", features), S_OK);
  int mapped = 0;
  for (const Qvpf::NodeHandle& feature : features) {
    std::vector<std::string> map;
    // A feature without a keyword map has no core option to be read back from, so it is skipped
    // and not counted.
    if (FAILED(description->GetValueStrings(&feature, map, "*PPDKeywordMap:", false)) || map.empty()) continue;
    ++mapped;
    std::vector<std::string> options;
    ASSERT_EQ(description->GetValueStrings(&feature, options, "*Option:", false), S_OK);
    // The map starts empty for each feature, so two different features may use the same target
    // name without a clash.
    std::map<std::string, std::string> owner;
    for (const std::string& option : options) {
      Qvpf::NodeHandle node;
      ASSERT_EQ(description->FindNode(&feature, &node, "*Option:", option.c_str()), S_OK);
      std::vector<std::string> target;
      if (FAILED(description->GetValueStrings(&node, target, "*PPDKeywordMap:", false)) || target.empty()) continue;
      // emplace does not overwrite. If "Color" and "Gray" both named "CMYK", the second call would
      // give fresh as false and leave at on the entry owned by "Color", so the message can name
      // both options.
      const auto [at, fresh] = owner.emplace(target[0], option);
      EXPECT_TRUE(fresh) << description->GetNodeValue(&feature) << ": " << at->second << " and " << option
                         << " both name " << target[0];
    }
  }
  // Guards against an empty pass: if the lookups stopped finding maps, the loop would check
  // nothing and still succeed. At least six mapped features are required.
  EXPECT_GT(mapped, 5);
}

TEST_F(SampleFeatureTest, OwnFeaturesOfTheSample) {
  auto job = Make("JobType");
  // Without a core keyword this feature has no counterpart in the core model, unlike
  // "OutputColor".
  EXPECT_TRUE(job->GetCoreKeyword().empty());
  EXPECT_EQ(Options(*job).size(), 9u);
  EXPECT_EQ(job->GetInputType(), 6);
  EXPECT_EQ(job->GetPropertyKind(), 1);
  EXPECT_EQ(Make("HardDisk")->GetPropertyKind(), 2);
  EXPECT_EQ(Make("Copies")->GetInputType(), 2);

  // The sample is not a customized driver.
  const BYTE* data = nullptr;
  DWORD type = 0;
  DWORD size = 0;
  ASSERT_EQ(job->GetAttribute("*CustomizeFlag:", &type, &data, &size), S_OK);
  EXPECT_STREQ(reinterpret_cast<const char*>(data), "None");
  ASSERT_EQ(job->GetAttribute("DefaultOption", &type, &data, &size), S_OK);
  EXPECT_STREQ(reinterpret_cast<const char*>(data), "NormalPrint");
  ASSERT_EQ(job->GetAttribute("*FactoryDefault:", &type, &data, &size), S_OK);
  EXPECT_STREQ(reinterpret_cast<const char*>(data), "NormalPrint");
}

TEST_F(SampleFeatureTest, DefaultDataFolder) {
  WCHAR documents[MAX_PATH] = {};
  // The expected path is built from the system's own common documents folder, so the test does not
  // depend on the drive or language of the machine.
  ASSERT_TRUE(SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_COMMON_DOCUMENTS, nullptr, 0, documents)));
  WString folder;
  // The model's data folder, then the caller's folder when it has a name.
  const WString data = WString(documents) + WSTR("\\QV Color MFP C4510");
  Qvpf::DescriptionResources forms(Description(), Qvpf::kIdsFormsFolder);
  EXPECT_EQ(Qvpf::GetDefaultDataFolder(forms, folder), data + WSTR("\\Forms"));
  // Ids 0 and 1 yield no subfolder name here, and both end at the data folder itself, without a
  // trailing backslash.
  Qvpf::DescriptionResources none(Description(), 0);
  EXPECT_EQ(Qvpf::GetDefaultDataFolder(none, folder), data);
  Qvpf::DescriptionResources missing(Description(), 1);
  EXPECT_EQ(Qvpf::GetDefaultDataFolder(missing, folder), data);
}

}  // namespace
