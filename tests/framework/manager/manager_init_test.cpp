// The manager's initialisation (first and later), its feature set and name
// list, the routing of option requests and the process-wide core flag.
#include <algorithm>

#include "framework/feature/systemfeatures.h"
#include "framework/util/driverinfo.h"
#include "platform/win32.h"
#include "tests/framework/manager/manager_fixture.h"

namespace mgrtest {
namespace {

using Qvpf::CDeviceModelMgr;

bool Contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

TEST_F(ManagerTest, SampleFeatureArrayListsDescriptionThenUnmappedCoreFeatures) {
  CDeviceModelMgr manager;
  HandOver(manager);
  ASSERT_EQ(manager.Initialize(true), S_OK);
  EXPECT_TRUE(manager.IsInitializedForUI());

  // Description part: every "*Feature:" of the description in its order,
  // except InputBin, MediaType and Finisher, whose core keywords (InputSlot,
  // MediaType, FinisherUnit) this core does not have, and the description's
  // own invocation features of PageRegion, InputSlot and MediaType: they are
  // left out entirely.
  std::vector<std::string> declared;
  Description()->GetValueStrings(nullptr, declared, "*Feature:", false);
  for (const char* dropped : {"InputBin", "MediaType", "Finisher", "kwlPageRegion", "kwlInputSlot", "kwlMediaType"}) {
    ASSERT_TRUE(Contains(declared, dropped));
    declared.erase(std::find(declared.begin(), declared.end(), dropped));
  }
  // No description object for them; "InputBin" is then the public model's
  // (dmDefaultSource).
  EXPECT_EQ(manager.FindFeature("MediaType"), nullptr);
  ASSERT_NE(manager.FindFeature("InputBin"), nullptr);
  EXPECT_EQ(manager.FindFeature("InputBin")->GetModelIndex(), Qvpf::kModelPublic);
  const std::vector<std::string> names = FeatureArray(manager);
  ASSERT_EQ(manager.CoreStartIndex(), static_cast<int32_t>(declared.size()));
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + manager.CoreStartIndex()), declared);
  // Core part: the core's features without the mapped ones (PageSize,
  // Resolution, ColorModel, Duplex, Collate, OutputBin), "%" names and
  // RESDLL. A core name a description feature also declares unmapped is
  // listed again and answered by the description's object.
  EXPECT_EQ(std::vector<std::string>(names.begin() + manager.CoreStartIndex(), names.end()),
            (std::vector<std::string>{"InstalledMemory", "JobNumber"}));
  EXPECT_EQ(dynamic_cast<Qvpf::CFeature_GpdPpd*>(manager.FindFeature("InstalledMemory")), nullptr);
  ASSERT_NE(manager.FindFeature("JobNumber"), nullptr);
  EXPECT_EQ(manager.FindFeature("JobNumber")->GetModelIndex(), Qvpf::kModelCore);

  // No objects for mapped core names and core settings; system and
  // public-devmode features have objects but are not listed.
  for (const char* absent : {"PageSize", "ColorModel", "%PSMemory"}) {
    EXPECT_EQ(manager.FindFeature(absent), nullptr) << absent;
    EXPECT_FALSE(Contains(names, absent)) << absent;
  }
  for (const char* hidden : {"OSType", "CPUType", "PluginType", "ICMMethod"}) {
    EXPECT_NE(manager.FindFeature(hidden), nullptr) << hidden;
    EXPECT_FALSE(Contains(names, hidden)) << hidden;
  }
  EXPECT_EQ(manager.FindFeature("ICMMethod")->GetModelIndex(), Qvpf::kModelPublic);
  // "Copies" and the zoom (its slider's range) are the description's, not
  // the public model's.
  EXPECT_EQ(manager.FindFeature("Copies")->GetModelIndex(), Qvpf::kModelPlugIn);
  EXPECT_EQ(manager.FindFeature("AppZoomValue")->GetModelIndex(), Qvpf::kModelPlugIn);

  // The features with a class of their own, in description order; with the
  // PostScript core "TrueTypeFont" is not one of them.
  const auto& listed = manager.ListedFeatures();
  EXPECT_TRUE(Contains(listed, "PaperSize"));
  EXPECT_TRUE(Contains(listed, "RegionalPaperSetting"));
  EXPECT_FALSE(Contains(listed, "InputBin"));
  EXPECT_TRUE(Contains(listed, "Units"));
  EXPECT_FALSE(Contains(listed, "TrueTypeFont"));
  EXPECT_FALSE(Contains(listed, "Copies"));
}

// The merge rules on a small description: a mapped feature replaces its
// core feature, one whose keyword the core lacks is dropped, "%" and RESDLL
// are never listed.
TEST_F(ManagerTest, KeywordMapMergeOnSmallDescription) {
  const std::string text =
      "*Feature: PaperSize\n{\n *PPDKeywordMap: PageSize\n *GPDKeywordMap: PaperSize\n"
      " *Option: A4\n {\n  *PPDKeywordMap: A4\n }\n}\n"
      "*Feature: B\n{\n *Option: X\n {\n }\n}\n"
      "*Feature: C\n{\n *PPDKeywordMap: NoSuchFeature\n *Option: Y\n {\n }\n}\n";
  auto description = Describe(text);
  core_.SetFeatures({{"PageSize", {"A4", "Letter"}, ""},
                     {"Resolution", {"600dpi"}, ""},
                     {"%Memory", {"1"}, ""},
                     {"RESDLL", {"x"}, ""}});
  CDeviceModelMgr manager;
  HandOver(manager, description.get());
  ASSERT_EQ(manager.Initialize(false), S_OK);
  EXPECT_EQ(FeatureArray(manager), (std::vector<std::string>{"PaperSize", "B", "Resolution"}));
  EXPECT_EQ(manager.CoreStartIndex(), 2);
  EXPECT_EQ(manager.FindFeature("C"), nullptr);
  EXPECT_EQ(manager.FindFeature("PageSize"), nullptr);
  // The core's own names reach the core through the routing rule.
  EXPECT_EQ(Option(manager, "PageSize"), "A4");
  EXPECT_EQ(Option(manager, "%Memory"), "1");
  EXPECT_EQ(Option(manager, "RESDLL"), "x");
  EXPECT_EQ(Option(manager, "C"), "<fails>");
  // The description feature stands for the core one.
  ASSERT_EQ(manager.SetOptionString("PaperSize", "A4"), S_OK);
  EXPECT_EQ(core_.Current("PageSize"), "A4");

  // With the Unidrv core the "*GPDKeywordMap:" entries decide: "C" has
  // none and stays; PaperSize maps to a core name that is missing here.
  prntest::FakeUniHelper uni(core_);
  CDeviceModelMgr unidrv;
  unidrv.SetPrinterHandle(Printer());
  unidrv.SetDeviceDescription(description.get());
  unidrv.SetCoreHelperUni(&uni);
  ASSERT_EQ(unidrv.Initialize(false), S_OK);
  EXPECT_EQ(FeatureArray(unidrv), (std::vector<std::string>{"B", "C", "PageSize", "Resolution"}));
  EXPECT_EQ(unidrv.CoreStartIndex(), 2);
  // Core settings without an object fail with the Unidrv core.
  EXPECT_EQ(Option(unidrv, "%Memory"), "<fails>");
  EXPECT_EQ(Qvpf::CoreIsPostScript(), 0);
}

TEST_F(ManagerTest, DescriptionWithoutFeaturesStillHasCoreAndSystemFeatures) {
  auto description = Describe("*ModelName: \"Empty\"\n");
  CDeviceModelMgr manager;
  HandOver(manager, description.get());
  ASSERT_EQ(manager.Initialize(true), S_OK);
  EXPECT_EQ(manager.CoreStartIndex(), 0);
  EXPECT_EQ(FeatureArray(manager), (std::vector<std::string>{"PageSize", "Resolution", "ColorModel", "Duplex",
                                                             "Collate", "OutputBin", "InstalledMemory",
                                                             "JobNumber"}));
  EXPECT_EQ(Option(manager, "PluginType"), "PScript");
}

TEST_F(ManagerTest, RoutingOfCoreSettingsWithoutFeatureObject) {
  CDeviceModelMgr manager;
  HandOver(manager);
  ASSERT_EQ(manager.Initialize(true), S_OK);
  EXPECT_EQ(Option(manager, "%PSMemory"), "1024");
  DWORD result = 0;
  EXPECT_EQ(manager.SetOption("%PSMemory", "1024", &result), S_OK);
  const char* option = nullptr;
  EXPECT_EQ(manager.GetOptionFromDevmode(nullptr, 0, "%PSMemory", &option), S_OK);
  // Features: by their objects; a core-mapped description feature answers
  // in its own option names.
  EXPECT_EQ(manager.SetOptionString("Resolution", "DPI1200"), S_OK);
  EXPECT_EQ(core_.Current("Resolution"), "1200dpi");
  EXPECT_EQ(Option(manager, "Resolution"), "DPI1200");
  EXPECT_EQ(Option(manager, "OSType"), "Windows10OrLater");
  // Unknown names and null arguments.
  // An unknown name is the core's to refuse.
  core_.getCalls = 0;
  EXPECT_NE(manager.GetOption("NoSuchThing", &option), S_OK);
  EXPECT_EQ(core_.getCalls, 1);
  EXPECT_EQ(manager.GetOption(nullptr, &option), E_FAIL);
  EXPECT_EQ(manager.GetOption("Resolution", nullptr), E_FAIL);
  EXPECT_EQ(manager.GetOptionFromDevmode(nullptr, 0, "Resolution", nullptr), E_FAIL);
  EXPECT_EQ(manager.SetOptionsInDevmode(nullptr, 0, FALSE, nullptr, 0, nullptr, nullptr), E_FAIL);
  const PRINT_FEATURE_OPTION pair{"%PSMemory", "1024"};
  // No fallback for the devmode form of a set.
  EXPECT_EQ(manager.SetOptionsInDevmode(nullptr, 0, FALSE, &pair, 1, nullptr, nullptr), E_FAIL);
  EXPECT_EQ(manager.SetOptionPair(pair, &result), S_OK);
}

// Before a successful Initialize the option requests do not fall back to the
// core; the attribute and font questions do, whenever model 1 exists.
TEST_F(ManagerTest, FailedFirstInitializeAndTheCoreFallback) {
  CDeviceModelMgr manager;
  manager.SetPrinterHandle(Printer());
  manager.SetCoreHelperPS(&core_);
  // No description: no model 0, so the feature set cannot be built.
  EXPECT_EQ(manager.Initialize(true), E_FAIL);
  EXPECT_FALSE(manager.IsInitialized());
  EXPECT_EQ(Qvpf::CoreIsPostScript(), 1);
  EXPECT_EQ(Option(manager, "%PSMemory"), "<fails>");
  DWORD type = 0, size = 0;
  const BYTE* data = nullptr;
  EXPECT_EQ(manager.GetFeatureAttribute("PageSize", "DisplayName", &type, &data, &size), S_OK);
  EXPECT_EQ(type, Qvpf::kAttributeUnicode);
  EXPECT_EQ(manager.GetOptionAttribute("PageSize", "A4", "DisplayName", &type, &data, &size), S_OK);
  const WCHAR* font = nullptr;
  EXPECT_EQ(manager.GetFontSubstitution(WSTR("Arial"), &font), S_OK);
  EXPECT_EQ(FeatureArray(manager).size(), 0u);

  // The array stayed empty: the next call is a first one again.
  manager.SetDeviceDescription(Description());
  ASSERT_EQ(manager.Initialize(true), S_OK);
  EXPECT_TRUE(manager.IsInitialized());
  EXPECT_EQ(Option(manager, "%PSMemory"), "1024");
}

TEST_F(ManagerTest, FirstInitializeFailsWhenTheCoreCannotListFeatures) {
  core_.FailEnumFeatures(true);
  CDeviceModelMgr manager;
  HandOver(manager);
  EXPECT_EQ(manager.Initialize(true), E_FAIL);
  EXPECT_EQ(manager.FindFeature("OSType"), nullptr);
  // Without a core at all.
  CDeviceModelMgr noCore;
  noCore.SetDeviceDescription(Description());
  EXPECT_EQ(noCore.Initialize(true), E_FAIL);
}

TEST_F(ManagerTest, LaterInitializeKeepsFeaturesAndRebindsModels) {
  CDeviceModelMgr manager;
  HandOver(manager);
  ASSERT_EQ(manager.Initialize(true), S_OK);
  Qvpf::CFeature* paperSize = manager.FindFeature("PaperSize");
  Qvpf::CVsbInfo* vsb = manager.GetVsbInfo();
  EXPECT_NE(vsb, nullptr);
  const char** firstArray = nullptr;
  DWORD firstCount = 0;
  ASSERT_EQ(manager.GetFeatureArray(&firstArray, &firstCount), S_OK);

  // Another public DEVMODE with its own scale, and another core.
  std::vector<BYTE> other = NewDevmode();
  reinterpret_cast<DEVMODEW*>(other.data())->dmScale = 150;
  prntest::FakeCoreHelper otherCore(prntest::FakeCoreHelper::SampleFeatures());
  ASSERT_EQ(otherCore.SetOptions(nullptr, 0, TRUE, std::vector<PRINT_FEATURE_OPTION>{{"Resolution", "1200dpi"}}.data(),
                                 1, nullptr, nullptr),
            S_OK);
  manager.SetPublicDevmode(reinterpret_cast<DEVMODEW*>(other.data()));
  manager.SetCoreHelperPS(&otherCore);
  ASSERT_EQ(manager.Initialize(false), S_OK);
  EXPECT_FALSE(manager.IsInitializedForUI());
  EXPECT_EQ(manager.FindFeature("PaperSize"), paperSize);
  EXPECT_EQ(manager.GetVsbInfo(), vsb);
  const char** array = nullptr;
  DWORD count = 0;
  ASSERT_EQ(manager.GetFeatureArray(&array, &count), S_OK);
  EXPECT_EQ(array, firstArray);
  EXPECT_EQ(count, firstCount);
  std::string scale;
  EXPECT_EQ(manager.GetOptionString("AppZoomValue", scale), S_OK);
  EXPECT_EQ(scale, "150");
  EXPECT_EQ(Option(manager, "Resolution"), "DPI1200");
}

// The set behind ListsFeatureName answers as a search of the array: every
// listed name (the description's and the core's), nothing else, also after
// a later Initialize.
TEST_F(ManagerTest, ListsFeatureNameAnswersAsTheArray) {
  CDeviceModelMgr manager;
  HandOver(manager);
  EXPECT_FALSE(manager.ListsFeatureName("PaperSize"));  // no features made yet
  ASSERT_EQ(manager.Initialize(true), S_OK);
  const char** array = nullptr;
  DWORD count = 0;
  ASSERT_EQ(manager.GetFeatureArray(&array, &count), S_OK);
  ASSERT_GT(count, 0u);
  for (DWORD i = 0; i < count; ++i) EXPECT_TRUE(manager.ListsFeatureName(array[i])) << array[i];
  EXPECT_FALSE(manager.ListsFeatureName("NoSuchFeature"));
  EXPECT_FALSE(manager.ListsFeatureName(""));
  ASSERT_EQ(manager.Initialize(false), S_OK);
  EXPECT_TRUE(manager.ListsFeatureName(array[count - 1]));
}

// The core flag follows the core model that is used.
TEST_F(ManagerTest, CoreIsPostScriptFollowsTheCoreModel) {
  prntest::FakeUniHelper uni(core_);
  struct Case {
    bool ps;
    bool unidrv;
    int32_t expected;
    const char* pluginType;
  };
  for (const Case& c : {Case{true, false, 1, "PScript"}, Case{false, true, 0, "UniDrv"},
                        Case{true, true, 1, "PScript"}}) {
    Qvpf::SetCoreDriverKind(Qvpf::kCoreNone);
    CDeviceModelMgr manager;
    manager.SetPrinterHandle(Printer());
    manager.SetDeviceDescription(Description());
    if (c.ps) manager.SetCoreHelperPS(&core_);
    if (c.unidrv) manager.SetCoreHelperUni(&uni);
    ASSERT_EQ(manager.Initialize(true), S_OK);
    EXPECT_EQ(Qvpf::CoreIsPostScript(), c.expected) << c.ps << c.unidrv;
    EXPECT_EQ(Qvpf::GetCoreDriverKind(), c.expected ? Qvpf::kCorePostScript : Qvpf::kCoreUnidrv);
    EXPECT_EQ(Option(manager, "PluginType"), c.pluginType);
    // "TrueTypeFont" has a class of its own with the Unidrv core only.
    const auto& listed = manager.ListedFeatures();
    EXPECT_EQ(std::find(listed.begin(), listed.end(), "TrueTypeFont") != listed.end(), !c.expected);
  }
  // The setter and the kind agree.
  Qvpf::SetCoreIsPostScript(1);
  EXPECT_EQ(Qvpf::GetCoreDriverKind(), Qvpf::kCorePostScript);
  Qvpf::SetCoreIsPostScript(0);
  EXPECT_EQ(Qvpf::CoreIsPostScript(), 0);
}

// The first Initialize reads the devmode-emulation rules of the driver's
// configuration file once; the form-database mode 1 turns emulation on.
TEST_F(ManagerTest, DevmodeEmulationRulesOfTheConfigurationFile) {
  {
    CDeviceModelMgr manager;
    HandOver(manager);
    ASSERT_EQ(manager.Initialize(true), S_OK);
    EXPECT_FALSE(manager.IsDevmodeEmulationOn());  // the sample has no rules
  }
  const WString configuration = Qvpf::FindDependentFile(Printer(), WSTR(".cfg"));
  ASSERT_FALSE(configuration.empty());
  ASSERT_TRUE(WritePrivateProfileStringW(WSTR("DME,1"), WSTR("formdb.mode"), WSTR("1"), configuration.c_str()));
  CDeviceModelMgr manager;
  HandOver(manager);
  ASSERT_EQ(manager.Initialize(true), S_OK);
  EXPECT_TRUE(manager.IsDevmodeEmulationOn());
  // Kept: a later Initialize does not read the file again.
  ASSERT_TRUE(WritePrivateProfileStringW(WSTR("DME,1"), WSTR("formdb.mode"), WSTR("0"), configuration.c_str()));
  ASSERT_EQ(manager.Initialize(true), S_OK);
  EXPECT_TRUE(manager.IsDevmodeEmulationOn());
}

}  // namespace
}  // namespace mgrtest
