// The manager's settings operations: loading and saving per occasion, the
// defaults re-applied after a load, customizable features and the storage
// category of a feature.
#include <string>
#include <vector>

#include "framework/storage/userregistry.h"
#include "platform/testhooks.h"
#include "tests/framework/manager/manager_fixture.h"

namespace mgrtest {
namespace {

using Qvpf::CDeviceModelMgr;

// Two features of the plug-in table with computed defaults that differ
// from the description's own ("Units": by the measurement system, U.S. in
// the test locale; "RegionalPaperSetting": by the country, 1 in the test
// locale), and a listed feature outside the table.
constexpr const char* kDefaultsDescription =
    "*Feature: Units\n{\n *OEMDataType: PRINTERDATA\n *InputType: PickOne\n *DataType: BYTE\n"
    " *DefaultOption: Millimeter\n *Option: Millimeter\n {\n }\n *Option: Inches\n {\n }\n}\n"
    "*Feature: RegionalPaperSetting\n{\n *OEMDataType: PRINTERDATA\n *InputType: PickOne\n *DataType: BYTE\n"
    " *DefaultOption: Mm\n *Option: Mm\n {\n }\n *Option: Inch\n {\n }\n *Option: Legal13\n {\n }\n}\n"
    "*Feature: wmPreviewInColor\n{\n *OEMDataType: PRINTERDATA\n *InputType: PickOne\n *DataType: BYTE\n"
    " *DefaultOption: Off\n *Option: Off\n {\n }\n *Option: On\n {\n }\n}\n";

class ManagerSettingsTest : public ManagerTest {
 protected:
  // A manager over a description written here, initialised for the user
  // interface.
  std::unique_ptr<CDeviceModelMgr> Make(Qvpf::CDeviceDescription_PlugIn* description) {
    auto manager = std::make_unique<CDeviceModelMgr>();
    HandOver(*manager, description);
    EXPECT_EQ(manager->Initialize(true), S_OK);
    return manager;
  }
  static std::string Current(CDeviceModelMgr& manager, const char* feature) { return Option(manager, feature); }
};

TEST_F(ManagerSettingsTest, OccasionAndLoadedMark) {
  CDeviceModelMgr manager;
  HandOver(manager);
  ASSERT_EQ(manager.Initialize(true), S_OK);
  EXPECT_EQ(manager.GetSettingsOccasion(), Qvpf::kOccasionNone);
  EXPECT_FALSE(manager.IsSettingsLoaded());

  manager.LoadSettings(Printer(), 2, false);
  EXPECT_EQ(manager.GetSettingsOccasion(), 2);
  EXPECT_FALSE(manager.IsSettingsLoaded());
  manager.LoadSettings(Printer(), 0, true);
  EXPECT_TRUE(manager.IsSettingsLoaded());
  // Never cleared; a save does not change the occasion.
  manager.LoadSettings(Printer(), 1, false);
  EXPECT_TRUE(manager.IsSettingsLoaded());
  EXPECT_EQ(manager.GetSettingsOccasion(), 1);
  EXPECT_TRUE(manager.SaveSettings(Printer(), 3));
  EXPECT_EQ(manager.GetSettingsOccasion(), 1);
  manager.SetSettingsOccasion(4);
  EXPECT_EQ(manager.GetSettingsOccasion(), 4);
}

// A named setting: the public model's settings go to and come from the
// favorite's per-user key; nothing is written without a name.
TEST_F(ManagerSettingsTest, NamedSettingReachesPublicModel) {
  CDeviceModelMgr manager;
  HandOver(manager);
  ASSERT_EQ(manager.Initialize(true), S_OK);
  ASSERT_EQ(manager.SetOptionString("SettingName", "Fav"), S_OK);
  ASSERT_EQ(manager.SetOptionString("ICMMethod", "Driver"), S_OK);
  EXPECT_TRUE(manager.SaveSettings(Printer(), 5));
  WString stored;
  ASSERT_TRUE(Qvpf::ReadPrinterUserString(Printer(), Qvpf::MakeFavoriteKeyName(WSTR("Fav")), WSTR("ICMMethod"), stored));
  EXPECT_EQ(stored, WSTR("Driver"));

  ASSERT_EQ(manager.SetOptionString("ICMMethod", "None"), S_OK);
  manager.LoadSettings(Printer(), 5, false);
  EXPECT_EQ(Current(manager, "ICMMethod"), "Driver");
  EXPECT_EQ(manager.GetSettingsOccasion(), 5);
  EXPECT_FALSE(manager.IsSettingsLoaded());
}

// Every load but that of a named setting re-applies the defaults, for its
// own occasion.
class CountingManager : public CDeviceModelMgr {
 public:
  std::vector<Qvpf::SettingsOccasion> resets;
  void ResetToDefaults(Qvpf::SettingsOccasion occasion) override {
    resets.push_back(occasion);
    CDeviceModelMgr::ResetToDefaults(occasion);
  }
};

TEST_F(ManagerSettingsTest, LoadReappliesDefaultsExceptForNamedSettings) {
  CountingManager manager;
  HandOver(manager);
  ASSERT_EQ(manager.Initialize(true), S_OK);
  for (Qvpf::SettingsOccasion occasion = 0; occasion <= 6; ++occasion) manager.LoadSettings(Printer(), occasion, false);
  EXPECT_EQ(manager.resets, (std::vector<Qvpf::SettingsOccasion>{0, 1, 2, 3, 4, 6}));
}

TEST_F(ManagerSettingsTest, DefaultsReappliedByOccasion) {
  auto description = Describe(kDefaultsDescription);
  // The listed feature outside the table is never reset.
  for (Qvpf::SettingsOccasion occasion : {0, 2}) {
    auto manager = Make(description.get());
    manager->LoadSettings(Printer(), occasion, false);
    EXPECT_EQ(Current(*manager, "Units"), "Inches") << occasion;
    EXPECT_EQ(Current(*manager, "RegionalPaperSetting"), "Inch") << occasion;
    EXPECT_EQ(Current(*manager, "wmPreviewInColor"), "Off") << occasion;
  }
  // Occasion 6 (the stores of this category read nothing then) keeps the
  // regional setting and resets the rest.
  auto manager = Make(description.get());
  manager->LoadSettings(Printer(), 0, false);
  ASSERT_EQ(manager->SetOptionString("Units", "Millimeter"), S_OK);
  ASSERT_EQ(manager->SetOptionString("RegionalPaperSetting", "Legal13"), S_OK);
  manager->LoadSettings(Printer(), 6, false);
  EXPECT_EQ(Current(*manager, "Units"), "Inches");
  EXPECT_EQ(Current(*manager, "RegionalPaperSetting"), "Legal13");
  EXPECT_EQ(manager->GetSettingsOccasion(), 6);
}

// A choice the user saved is a loaded value, not a default: the next load
// keeps it although the store reads its values only on first use.
TEST_F(ManagerSettingsTest, SavedChoiceSurvivesTheDefaults) {
  auto description = Describe(kDefaultsDescription);
  {
    auto manager = Make(description.get());
    manager->LoadSettings(Printer(), 0, true);
    ASSERT_EQ(Current(*manager, "Units"), "Inches");
    ASSERT_EQ(manager->SetOptionString("Units", "Millimeter"), S_OK);
    ASSERT_EQ(manager->SetOptionString("RegionalPaperSetting", "Legal13"), S_OK);
    ASSERT_TRUE(manager->SaveSettings(Printer(), 0));
  }
  auto manager = Make(description.get());
  manager->LoadSettings(Printer(), 0, true);
  EXPECT_EQ(Current(*manager, "Units"), "Millimeter");
  EXPECT_EQ(Current(*manager, "RegionalPaperSetting"), "Legal13");

  // A value changed since the load keeps the change at the next load of
  // the same occasion.
  ASSERT_EQ(manager->SetOptionString("Units", "Inches"), S_OK);
  manager->LoadSettings(Printer(), 0, false);
  EXPECT_EQ(Current(*manager, "Units"), "Inches");
}

TEST_F(ManagerSettingsTest, CustomizableFeatures) {
  auto description = Describe(kDefaultsDescription);
  auto manager = Make(description.get());
  // No load yet: the stores hold nothing.
  EXPECT_TRUE(manager->IsPlugInFeature("Units"));
  EXPECT_FALSE(manager->IsPlugInFeature("units"));
  EXPECT_FALSE(manager->IsPlugInFeature("wmPreviewInColor"));
  // In the table with a category and nothing of its own stored: yes; once
  // changed through the store: no.
  EXPECT_TRUE(manager->IsFeatureCustomizable("RegionalPaperSetting"));
  ASSERT_EQ(manager->SetOptionString("RegionalPaperSetting", "Mm"), S_OK);
  EXPECT_FALSE(manager->IsFeatureCustomizable("RegionalPaperSetting"));
  // Outside the table on a driver that is not customized, or without a
  // feature at all: no.
  EXPECT_FALSE(manager->IsFeatureCustomizable("wmPreviewInColor"));
  EXPECT_FALSE(manager->IsFeatureCustomizable("NoSuchFeature"));
  // SetDefaultOption of a customizable feature sets its computed default.
  EXPECT_TRUE(manager->IsFeatureCustomizable("Units"));
  manager->SetDefaultOption("Units");
  EXPECT_EQ(Current(*manager, "Units"), "Inches");
}

// On a customized driver every feature of the map is considered: one with a
// customized default takes it after a load; a change since the load stays.
TEST_F(ManagerSettingsTest, CustomizedDriverResetsFeaturesWithCustomizedDefaults) {
  const std::string text = std::string("*CustomizedDriver: True\n") + kDefaultsDescription +
                           "*Feature: Quality\n{\n *OEMDataType: PRINTERDATA\n *InputType: PickOne\n"
                           " *DataType: BYTE\n *CustomizeFlag: DefaultOption\n *CustomizedDefault: Fine\n"
                           " *DefaultOption: Draft\n *Option: Draft\n {\n }\n *Option: Fine\n {\n }\n}\n"
                           "*Feature: Toner\n{\n *OEMDataType: PRINTERDATA\n *InputType: PickOne\n"
                           " *DataType: BYTE\n *DefaultOption: Normal\n *Option: Normal\n {\n }\n"
                           " *Option: Save\n {\n }\n}\n";
  auto description = Describe(text);
  auto manager = Make(description.get());
  ASSERT_TRUE(manager->IsCustomizedDriver());
  manager->LoadSettings(Printer(), 0, false);
  EXPECT_EQ(Current(*manager, "Quality"), "Fine");
  EXPECT_EQ(Current(*manager, "Toner"), "Normal");
  EXPECT_EQ(Current(*manager, "Units"), "Inches");
  EXPECT_FALSE(manager->IsFeatureCustomizable("Quality"));  // changed by the reset itself
  ASSERT_EQ(manager->SetOptionString("Quality", "Draft"), S_OK);
  manager->LoadSettings(Printer(), 0, false);
  EXPECT_EQ(Current(*manager, "Quality"), "Draft");
  // An occasion with another storage code reads the stores afresh: the
  // customized default comes back.
  manager->LoadSettings(Printer(), 6, false);
  EXPECT_EQ(Current(*manager, "Quality"), "Fine");
}

TEST_F(ManagerSettingsTest, CategoriesOfSampleFeatures) {
  CDeviceModelMgr manager;
  HandOver(manager);
  ASSERT_EQ(manager.Initialize(true), S_OK);
  struct Case {
    const char* feature;
    int32_t category;
  };
  for (const Case& c : {Case{"Units", 1}, Case{"JobOwnerName", 2}, Case{"UseLoginName", 3},
                        Case{"ConfirmAtPrint", 4}, Case{"HeaderFooterText", 5}, Case{"PDLKind", 6},
                        Case{"PaperSize_Tray1", 7}, Case{"BidiCommunication", 8},
                        // the private devmode's category is never produced
                        Case{"DocPropFileName", 9},
                        // a feature the PostScript core keeps
                        Case{"OutputColor", 9}, Case{"NoSuchFeature", 9}}) {
    int32_t category = -1;
    EXPECT_EQ(manager.GetFeatureCategory(&category, c.feature), c.category <= 8) << c.feature;
    EXPECT_EQ(category, c.category) << c.feature;
  }
}

TEST_F(ManagerSettingsTest, CategoryRules) {
  auto description = Describe(
      "*Feature: PDLKind\n{\n *OEMDataType: TEMPORARY\n *InputType: PickOne\n *DefaultOption: PS\n"
      " *Option: PS\n {\n }\n *Option: PCL\n {\n }\n *Option: XYZ\n {\n }\n}\n"
      "*Feature: Ext\n{\n *OEMDataType: EXTERNAL\n *InputType: String\n *DataType: STR(8)\n}\n"
      "*Feature: ExtOther\n{\n *OEMDataType: EXTERNAL\n *Featuretype: OTHER\n *InputType: String\n"
      " *DataType: STR(8)\n}\n"
      "*Feature: ExtPd\n{\n *OEMDataType: EXTERNAL_PRINTERDATA\n *InputType: String\n *DataType: STR(8)\n}\n"
      "*Feature: GpdMapped\n{\n *OEMDataType: PRINTERDATA\n *GPDKeywordMap: Something\n *InputType: PickOne\n"
      " *DataType: BYTE\n *DefaultOption: A\n *Option: A\n {\n }\n}\n"
      "*Feature: Odd\n{\n *OEMDataType: ELSEWHERE\n *InputType: String\n *DataType: STR(8)\n}\n");
  auto manager = Make(description.get());
  auto category = [&](const char* feature, bool* answer = nullptr) {
    int32_t value = -1;
    const bool ok = manager->GetFeatureCategory(&value, feature);
    if (answer) *answer = ok;
    return value;
  };
  EXPECT_EQ(category("Ext"), 2);
  EXPECT_EQ(category("ExtOther"), 9);
  EXPECT_EQ(category("ExtPd"), 7);
  EXPECT_EQ(category("Odd"), 9);
  // With "PS" only a PPD keyword map counts.
  EXPECT_EQ(category("GpdMapped"), 1);
  ASSERT_EQ(manager->SetOptionString("PDLKind", "PCL"), S_OK);
  bool answer = true;
  EXPECT_EQ(category("GpdMapped", &answer), 9);
  EXPECT_FALSE(answer);
  EXPECT_EQ(category("Ext"), 2);
  // An unknown description language answers false for every feature.
  ASSERT_EQ(manager->SetOptionString("PDLKind", "XYZ"), S_OK);
  EXPECT_EQ(category("Ext", &answer), 9);
  EXPECT_FALSE(answer);
}

}  // namespace
}  // namespace mgrtest
