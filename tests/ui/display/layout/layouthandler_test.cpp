// The layout handler over the description's layout section: the sample's
// hierarchies, tabs and controls, and the rules on small layouts (row
// order, levels, switch blocks, resource references, duplicate names,
// unknown names, layouts that nest or repeat without end).
#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/framework/manager/manager_fixture.h"
#include "ui/display/layout/layouthandler.h"

namespace {

using Qvpf::CLayoutHandler;
using Names = std::list<std::string>;

class LayoutHandlerTest : public mgrtest::ManagerTest {
 protected:
  // The layout of `text`; its switch blocks read a manager over the same
  // description.
  CLayoutHandler& Load(const std::string& text) {
    description_ = Describe(text);
    HandOver(manager_, description_.get());
    EXPECT_EQ(manager_.Initialize(true), S_OK);
    layout_.Initialize(description_.get(), &manager_);
    return layout_;
  }
  std::string What(const std::function<void()>& call) {
    try {
      call();
    } catch (const std::invalid_argument& e) {
      return e.what();
    }
    return "no exception";
  }

  std::unique_ptr<Qvpf::CDeviceDescription_PlugIn_bin> description_;
  Qvpf::CDeviceModelMgr manager_;
  CLayoutHandler layout_;
};

TEST_F(LayoutHandlerTest, SampleLayout) {
  CLayoutHandler layout;
  Qvpf::CDeviceModelMgr manager;
  HandOver(manager);
  ASSERT_EQ(manager.Initialize(true), S_OK);
  ASSERT_TRUE(layout.Initialize(Description(), &manager));

  Names names;
  EXPECT_TRUE(layout.EnumTabs("DOCPROP", names));
  EXPECT_EQ(names, (Names{"TAB_T013_Basic", "TAB_T006_LayoutWatermark", "TAB_T016_TrayOutput", "TAB_T003_PaperOutput",
                          "TAB_T015_Finishing", "TAB_T010_SpecialPages", "TAB_T005_Graphics", "TAB_T009_Color",
                          "TAB_T014_WatermarkForm", "TAB_T007_Advanced", "TAB_T012_Fax"}));
  names.clear();
  EXPECT_TRUE(layout.EnumTopLevels("DOCPROP", names));
  EXPECT_EQ(names, (Names{"CTAB_C002_ProFileSettings", "CTAB_C004_EdgeErase", "DLG_D001_Accounting",
                          "DLG_D002_SecurePrint", "DLG_D003_SamplePrint", "DLG_D004_EdgeErase", "DLG_D005_SaveToMailbox", "DLG_D006_DelayedPrint",
                          "DLG_D018_SaveSetting", "DLG_D019_LoadSetting", "DLG_D021_ColorProfiles",
                          "DLG_D024_PrintPosition", "DLG_D029_About", "DLG_D030_EnterUserDetails",
                          "DLG_D043_SpecifyPage", "DLG_D044_SpecifyCollate", "DLG_D047_CreateBackgroundForm",
                          "DLG_D092_PrivateMailBox", "DLG_D093_PublicMailBox", "TAB_T003_PaperOutput",
                          "TAB_T005_Graphics", "TAB_T006_LayoutWatermark", "TAB_T007_Advanced", "TAB_T009_Color",
                          "TAB_T010_SpecialPages", "TAB_T012_Fax", "TAB_T013_Basic", "TAB_T014_WatermarkForm",
                          "TAB_T015_Finishing",
                          "TAB_T016_TrayOutput"}));
  names.clear();
  EXPECT_TRUE(layout.EnumHierarchy("Root", names, false));
  EXPECT_EQ(names, (Names{"TAB_T013_Basic", "DLG_D002_SecurePrint", "DLG_D003_SamplePrint", "DLG_D005_SaveToMailbox", "DLG_D006_DelayedPrint",
                          "DLG_D047_CreateBackgroundForm", "DLG_D092_PrivateMailBox", "DLG_D093_PublicMailBox",
                          "DLG_D001_Accounting", "DLG_D030_EnterUserDetails", "DLG_D004_EdgeErase",
                          "CTAB_C004_EdgeErase", "TAB_T006_LayoutWatermark",
                          "DLG_D024_PrintPosition", "TAB_T016_TrayOutput", "TAB_T003_PaperOutput",
                          "DLG_D018_SaveSetting", "DLG_D019_LoadSetting", "TAB_T015_Finishing",
                          "TAB_T010_SpecialPages", "TAB_T005_Graphics", "TAB_T009_Color", "DLG_D021_ColorProfiles",
                          "CTAB_C002_ProFileSettings", "TAB_T014_WatermarkForm", "TAB_T007_Advanced", "DLG_D029_About",
                          "DLG_D043_SpecifyPage", "DLG_D044_SpecifyCollate", "TAB_T012_Fax", "TAB_T001_Configuration",
                          "TAB_T008_AdvancedConfiguration"}));
  names.clear();
  EXPECT_TRUE(layout.EnumHierarchy("TAB_T013_Basic", names, true));
  EXPECT_EQ(names, (Names{"CTAB_C004_EdgeErase", "DLG_D001_Accounting", "DLG_D002_SecurePrint",
                          "DLG_D003_SamplePrint", "DLG_D004_EdgeErase", "DLG_D005_SaveToMailbox", "DLG_D006_DelayedPrint",
                          "DLG_D030_EnterUserDetails", "DLG_D047_CreateBackgroundForm",
                          "DLG_D092_PrivateMailBox", "DLG_D093_PublicMailBox"}));

  // Controls grouped by kind: the radio-button group first, then the
  // static texts, combo boxes, the push button, the spin edit box.
  names.clear();
  EXPECT_TRUE(layout.EnumLayout("TAB_T013_Basic", names, false));
  EXPECT_EQ(names.front(), "RBN_T013_Orientation");
  EXPECT_EQ(names.back(), "SPN_T013_Copies");
  names.clear();
  EXPECT_TRUE(layout.EnumLayout("TAB_T013_Basic", names, true));
  EXPECT_EQ(names.front(), "CMB_T013_PaperSize");
  EXPECT_EQ(names.back(), "TXT_T013_Unknown");
  EXPECT_EQ(names.size(), 22u);

  // The later definition of TAB_T001_Configuration (in the variant file)
  // replaced the earlier one.
  std::string feature;
  EXPECT_TRUE(layout.GetFeature("CMB_T001_HCF", feature));
  EXPECT_EQ(feature, "HCFTray");
  EXPECT_EQ(layout.GetLayoutTypeID("CMB_T013_PaperSize"), 9);
  EXPECT_EQ(layout.GetLayoutTypeID("MN_ContextMenu"), 24);
  EXPECT_EQ(layout.GetLayoutLevel("TAB_T013_Basic"), 1);
  EXPECT_EQ(layout.GetLayoutLevel("MI_Help"), 2);
  EXPECT_EQ(layout.GetLayoutAttrID("*Title:", "DLG_D002_SecurePrint"), "Secure Print");
  EXPECT_EQ(layout.GetLayoutAttrID("*HelpTopic:", "DLG_D002_SecurePrint"), "secureprint.htm");
  EXPECT_EQ(layout.GetLayoutAttrID("*HelpTopic:", "MI_Help"), "");

  std::u16string dll;
  UINT id = 99;
  EXPECT_TRUE(layout.GetResource("DLG_D002_SecurePrint", "Resource", dll, id));
  EXPECT_EQ(id, 1500u);
  EXPECT_EQ(dll, u"QVC4510R.DLL");
  std::list<std::u16string> dlls;
  EXPECT_TRUE(layout.GetResourceDll(dlls));
  EXPECT_EQ(dlls, (std::list<std::u16string>{u"QVC4510R.DLL"}));
  std::u16string module;
  EXPECT_TRUE(layout.QueryResourceOption("Layout", module));
  EXPECT_EQ(module, u"QVC4510R.DLL");
  EXPECT_FALSE(layout.QueryResourceOption("Other", module));
}

TEST_F(LayoutHandlerTest, UnknownNamesAndAttributesThrow) {
  auto& layout = Load("*Tab: TAB_T001_A\n{\n *CheckBox: CHK_T001_B\n {\n  *Feature: X\n }\n}\n");
  Names names;
  std::string feature;
  std::vector<std::string> features;
  std::u16string dll;
  UINT id = 0;
  const std::string unknown = "CLayoutHandler::GetInterpreter()";
  EXPECT_EQ(What([&] { layout.EnumLayout("Nope", names, false); }), unknown);
  EXPECT_EQ(What([&] { layout.GetFeature("Nope", feature); }), unknown);
  EXPECT_EQ(What([&] { layout.GetFeatureList("Nope", features); }), unknown);
  EXPECT_EQ(What([&] { layout.GetLayoutAttrID("*Title:", "Nope"); }), unknown);
  EXPECT_EQ(What([&] { layout.GetLayoutLevel("Nope"); }), unknown);
  EXPECT_EQ(What([&] { layout.GetLayoutTypeID("Nope"); }), "CLayoutHandler::GetLayoutTypeID()");
  // The node is chosen before the attribute name is looked at.
  EXPECT_EQ(What([&] { layout.GetResource("Nope", "Help", dll, id); }), unknown);
  EXPECT_EQ(What([&] { layout.GetResource("CHK_T001_B", "Help", dll, id); }), "CKWLInterpreter::GetResource");
  EXPECT_EQ(What([&] { layout.EnumTopLevels("docprop", names); }), "CRootInterpreter::EnumTopLevels");
  EXPECT_EQ(What([&] { layout.EnumTabs("Root", names); }), "CRootInterpreter::EnumTabs");
  // A hierarchy the description lacks is no error.
  EXPECT_FALSE(layout.EnumTabs("DEVPROP", names));
  EXPECT_TRUE(names.empty());
  std::list<std::u16string> dlls;
  EXPECT_FALSE(layout.GetResourceDll(dlls));
}

// Controls found under displays and containers at any depth, with their
// levels; a name defined twice keeps the definition found first (displays,
// then containers, then single controls).
TEST_F(LayoutHandlerTest, NodesLevelsAndRowOrder) {
  auto& layout = Load(
      "*Tab: TAB_T001_A\n{\n"
      " *EditBox: EDT_T001_E\n {\n  *Feature: E\n }\n"
      " *RadioButtons: RBN_T001_R\n {\n  *RadioButton: RB_T001_1\n  {\n   *Feature: R1\n  }\n }\n"
      " *StaticText: TXT_T001_S\n {\n  *Feature: S\n }\n"
      " *CheckBox: TWICE\n {\n  *Feature: FromControl\n }\n"
      "}\n"
      "*Dialog: TWICE\n{\n *Feature: FromDialog\n}\n");
  Names names;
  EXPECT_TRUE(layout.EnumLayout("TAB_T001_A", names, false));
  EXPECT_EQ(names, (Names{"RBN_T001_R", "TXT_T001_S", "EDT_T001_E", "TWICE"}));
  names.clear();
  EXPECT_TRUE(layout.EnumLayout("TAB_T001_A", names, true));
  EXPECT_EQ(names, (Names{"EDT_T001_E", "RBN_T001_R", "TXT_T001_S", "TWICE"}));
  EXPECT_EQ(layout.GetLayoutLevel("EDT_T001_E"), 2);
  EXPECT_EQ(layout.GetLayoutLevel("RB_T001_1"), 3);
  EXPECT_EQ(layout.GetLayoutTypeID("RB_T001_1"), 17);
  std::string feature;
  EXPECT_TRUE(layout.GetFeature("TWICE", feature));
  EXPECT_EQ(feature, "FromDialog");
  EXPECT_EQ(layout.GetLayoutTypeID("TWICE"), 2);
}

TEST_F(LayoutHandlerTest, SwitchBlocksFollowTheCurrentOption) {
  auto& layout = Load(
      "*Feature: Orientation\n{\n *OEMDataType: TEMPORARY\n *InputType: PickOne\n *DefaultOption: Portrait\n"
      " *Option: Portrait\n {\n }\n *Option: Landscape\n {\n }\n *Option: Other\n {\n }\n}\n"
      "*Tab: TAB_T001_A\n{\n"
      " *ComboBox: CMB_T001_X\n {\n  *Switch: Orientation\n  {\n"
      "   *Case: Portrait\n   {\n    *Feature: PortraitPaper\n    *HelpTopic: P\n   }\n"
      "   *Case: Landscape\n   {\n    *Feature: LandscapePaper\n   }\n"
      "   *Default: any\n   {\n    *Feature: AnyPaper\n   }\n  }\n }\n"
      " *ComboBox: CMB_T001_Y\n {\n  *Switch: Missing\n  {\n   *Default: any\n   {\n    *Feature: Never\n   }\n  }\n"
      " }\n"
      // A case without a value of its own is asked through its own switch
      // blocks; one that binds nothing passes the question to the next
      // switch block.
      " *ComboBox: CMB_T001_Z\n {\n  *Switch: Orientation\n  {\n"
      "   *Case: Landscape\n   {\n    *Switch: Side\n    {\n     *Case: Back\n     {\n      *Feature: BackPaper\n"
      "     }\n    }\n   }\n   *Case: Portrait\n   {\n   }\n  }\n"
      "  *Switch: Side\n  {\n   *Default: any\n   {\n    *Feature: SidePaper\n   }\n  }\n }\n"
      "}\n"
      "*Feature: Side\n{\n *OEMDataType: TEMPORARY\n *InputType: PickOne\n *DefaultOption: Front\n"
      " *Option: Front\n {\n }\n *Option: Back\n {\n }\n}\n");
  // Each question follows the options of the moment, asked before and
  // after they change.
  const struct {
    const char* orientation;
    const char* side;
    const char* feature;
  } nested[] = {{"Portrait", "Front", "SidePaper"}, {"Landscape", "Front", "SidePaper"},
                {"Landscape", "Back", "BackPaper"}, {"Other", "Back", "SidePaper"},
                {"Landscape", "Back", "BackPaper"}};
  for (const auto& c : nested) {
    ASSERT_EQ(manager_.SetOptionString("Orientation", c.orientation), S_OK);
    ASSERT_EQ(manager_.SetOptionString("Side", c.side), S_OK);
    std::string bound;
    EXPECT_TRUE(layout.GetFeature("CMB_T001_Z", bound)) << c.orientation << c.side;
    EXPECT_EQ(bound, c.feature) << c.orientation << c.side;
  }
  ASSERT_EQ(manager_.SetOptionString("Orientation", "Portrait"), S_OK);
  std::string feature;
  EXPECT_TRUE(layout.GetFeature("CMB_T001_X", feature));
  EXPECT_EQ(feature, "PortraitPaper");
  EXPECT_EQ(layout.GetLayoutAttrID("*HelpTopic:", "CMB_T001_X"), "P");
  ASSERT_EQ(manager_.SetOptionString("Orientation", "Landscape"), S_OK);
  EXPECT_TRUE(layout.GetFeature("CMB_T001_X", feature));
  EXPECT_EQ(feature, "LandscapePaper");
  EXPECT_EQ(layout.GetLayoutAttrID("*HelpTopic:", "CMB_T001_X"), "");
  ASSERT_EQ(manager_.SetOptionString("Orientation", "Other"), S_OK);
  EXPECT_TRUE(layout.GetFeature("CMB_T001_X", feature));
  EXPECT_EQ(feature, "AnyPaper");
  // A switch on a feature that cannot be read matches not even its default.
  feature.clear();
  EXPECT_FALSE(layout.GetFeature("CMB_T001_Y", feature));
  std::vector<std::string> features;
  EXPECT_TRUE(layout.GetFeatureList("CMB_T001_X", features));
  EXPECT_EQ(features, (std::vector<std::string>{"AnyPaper", "LandscapePaper", "PortraitPaper"}));
}

TEST_F(LayoutHandlerTest, ResourceReferences) {
  auto& layout = Load(
      "*Feature: RESDLL\n{\n *Option: StringRes\n {\n  *Name: STR.DLL\n }\n *Option: NoName\n {\n }\n}\n"
      "*Tab: TAB_T001_A\n{\n}\n");
  Qvpf::CKWLInterpreter& interpreter = *layout.GetRootInterpreter();
  struct Case {
    const char* value;
    bool ok;
    UINT id;
    const char16_t* dll;
  };
  for (const Case& c : {Case{"RESDLL.StringRes.1001", true, 1001, u"STR.DLL"},
                        Case{"RESDLL.StringRes.", true, 0, u"STR.DLL"},
                        Case{"RESDLL.StringRes.12a", false, 0, u"STR.DLL"}, Case{"RESDLL.Other.5", false, 0, u""},
                        Case{"plain text", false, 0, u""}, Case{"x RESDLL.NoName.7", true, 7, u""},
                        Case{"RESDLL.StringRes.4294967296", false, 0, u"STR.DLL"},
                        Case{"RESDLL.StringRes.4294967295", true, 4294967295u, u"STR.DLL"}}) {
    std::u16string dll;
    UINT id = 0;
    EXPECT_EQ(interpreter.ResolveResourceDll(c.value, dll, id), c.ok) << c.value;
    if (c.ok) {
      EXPECT_EQ(id, c.id) << c.value;
    }
    EXPECT_EQ(dll, c.dll) << c.value;
  }
}

// A hierarchy that nests a display inside itself: the walk does not enter
// a display again below itself, so it ends.
TEST_F(LayoutHandlerTest, SelfNestedHierarchyEnds) {
  auto& layout = Load(
      "*LayoutHierarchy: DOCPROP\n{\n *Tab: A\n {\n  *Dialog: B\n  {\n   *Tab: A\n  }\n }\n}\n"
      "*Tab: A\n{\n}\n*Dialog: B\n{\n}\n");
  Names names;
  EXPECT_TRUE(layout.EnumHierarchy("Root", names, false));
  EXPECT_EQ(names, (Names{"A", "B", "A"}));
  names.clear();
  EXPECT_TRUE(layout.EnumHierarchy("Root", names, true));
  EXPECT_EQ(names, (Names{"A", "B"}));
  names.clear();
  EXPECT_TRUE(layout.EnumTopLevels("DOCPROP", names));
  EXPECT_EQ(names, (Names{"A", "B"}));
}

// GetResource answers false with the id 0 for a reference that does not
// resolve, never a wrapped number.
TEST_F(LayoutHandlerTest, UnresolvedResourceGivesIdZero) {
  auto& layout = Load(
      "*Feature: RESDLL\n{\n *Option: Res\n {\n  *Name: R.DLL\n }\n}\n"
      "*Tab: TAB_T001_A\n{\n *Resource: RESDLL.Res.4294967297\n *Title: RESDLL.Res.12a\n"
      " *rcNameID: RESDLL.Missing.3\n *SubResource: RESDLL.Res.77\n}\n");
  std::u16string dll;
  for (const char* attribute : {"Resource", "Title", "Name", "FavoriteName"}) {
    UINT id = 99;
    EXPECT_FALSE(layout.GetResource("TAB_T001_A", attribute, dll, id)) << attribute;
    EXPECT_EQ(id, 0u) << attribute;
  }
  UINT id = 0;
  EXPECT_TRUE(layout.GetResource("TAB_T001_A", "SubResource", dll, id));
  EXPECT_EQ(id, 77u);
  EXPECT_EQ(dll, u"R.DLL");
}

// A node's resources and own feature are kept once read: asked again they
// give the caller's texts what the first answer gave (a reference without a
// DLL name or one that does not resolve leaves the name as it was), and a
// layout read again answers from its own description.
TEST_F(LayoutHandlerTest, ResourcesAskedAgainAnswerAsBeforeAndANewLayoutItsOwn) {
  const std::string text =
      "*Feature: RESDLL\n{\n *Option: Res\n {\n  *Name: R.DLL\n }\n *Option: NoName\n {\n }\n}\n"
      "*Tab: TAB_T001_A\n{\n *Resource: RESDLL.Res.5\n *Title: RESDLL.NoName.6\n *rcNameID: RESDLL.Missing.3\n"
      " *ComboBox: CMB_T001_X\n {\n  *Feature: First\n }\n}\n";
  const struct {
    const char* attribute;
    bool found;
    UINT id;
    const char16_t* dll;
  } cases[] = {{"Resource", true, 5, u"R.DLL"},
               {"Title", true, 6, u"kept"},
               {"Name", false, 0, u"kept"},
               {"SubResource", false, 0, u"kept"}};
  auto& layout = Load(text);
  for (int round = 0; round < 2; ++round) {
    std::string feature;
    EXPECT_TRUE(layout.GetFeature("CMB_T001_X", feature));
    EXPECT_EQ(feature, "First");
    for (const auto& c : cases) {
      std::u16string dll = u"kept";
      UINT id = 99;
      EXPECT_EQ(layout.GetResource("TAB_T001_A", c.attribute, dll, id), c.found) << c.attribute << round;
      EXPECT_EQ(id, c.id) << c.attribute << round;
      EXPECT_EQ(dll, c.dll) << c.attribute << round;
    }
  }
  std::string other = text;
  other.replace(other.find("RESDLL.Res.5"), 12, "RESDLL.Res.9");
  other.replace(other.find("First"), 5, "Other");
  Load(other);
  std::u16string dll;
  UINT id = 0;
  EXPECT_TRUE(layout.GetResource("TAB_T001_A", "Resource", dll, id));
  EXPECT_EQ(id, 9u);
  std::string feature;
  EXPECT_TRUE(layout.GetFeature("CMB_T001_X", feature));
  EXPECT_EQ(feature, "Other");
}

// A display defined twice: the controls found under the later definition
// keep a live parent (their level counts it), though the name reaches the
// first definition only.
TEST_F(LayoutHandlerTest, ControlsUnderAShadowedDisplay) {
  auto& layout = Load(
      "*Tab: SAME\n{\n *CheckBox: CHK_A\n {\n  *Feature: A\n }\n}\n"
      "*Dialog: SAME\n{\n *RadioButtons: RBN_B\n {\n  *RadioButton: RB_B1\n  {\n   *Feature: B\n  }\n }\n}\n");
  EXPECT_EQ(layout.GetLayoutTypeID("SAME"), 1);
  EXPECT_EQ(layout.GetLayoutLevel("RB_B1"), 3);
  EXPECT_EQ(layout.GetLayoutLevel("RBN_B"), 2);
  Names names;
  EXPECT_TRUE(layout.EnumLayout("SAME", names, false));
  EXPECT_EQ(names, (Names{"CHK_A"}));
}

// Layout text is outside input: entries repeated at every level (found by
// value, so the first one again and again) are walked once, and a
// hierarchy nested to the compiler's depth is followed whole, so that a
// small description cannot make the handler's work or memory explode.
TEST_F(LayoutHandlerTest, RepeatedAndDeepNestingStaysBounded) {
  std::string text = "*Tab: TAB_R\n{\n";
  for (int i = 0; i < 15; ++i) text += " *Menu: MN_R\n {\n  *Switch: Orientation\n  {\n   *Default: x\n   {\n";
  for (int i = 0; i < 15; ++i) text += "   }\n  }\n }\n *Menu: MN_R\n {\n }\n";
  text += "}\n*LayoutHierarchy: DOCPROP\n{\n";
  for (int i = 0; i < 50; ++i) text += "*Tab: T" + std::to_string(i) + "\n{\n*Tab: T" + std::to_string(i) + "\n{\n}\n";
  for (int i = 0; i < 50; ++i) text += "}\n";
  text += "}\n";
  auto& layout = Load(text);
  EXPECT_EQ(layout.GetLayoutLevel("MN_R"), 2);
  std::vector<std::string> features;
  EXPECT_TRUE(layout.GetFeatureList("MN_R", features));
  EXPECT_TRUE(features.empty());
  std::string feature;
  EXPECT_FALSE(layout.GetFeature("MN_R", feature));
  Names names;
  EXPECT_TRUE(layout.EnumHierarchy("Root", names, true));
  EXPECT_EQ(names.size(), 50u);
  names.clear();
  EXPECT_TRUE(layout.EnumTopLevels("DOCPROP", names));
  EXPECT_EQ(names.size(), 50u);
}

}  // namespace
