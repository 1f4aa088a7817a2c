// The defaults commands over a small layout: which displays and features a
// page's defaults take (the dialogs below a tab, menus and trees walked
// into, the extra features of a display, the sheet's kind, no-data
// features, the header and footer lock, "QDN" descriptions), the two
// passes, the tab lists kept per description, reset-all with the opening
// rules of a document sheet, and the reset of the document's special pages.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/ui/display/display_fixture.h"
#include "tests/ui/specialpages/sp_fixture.h"
#include "ui/display/commands/uicmd_default.h"
#include "ui/display/commands/uicmd_defaultall.h"
#include "ui/spmodel/splistview.h"
#include "ui/spmodel/spregistry.h"

namespace {

using Qvpf::CUICmd_Default;
using Qvpf::CUICmd_DefaultAll;
using Qvpf::kSheetDeviceProperties;
using Qvpf::kSheetDocumentProperties;

// A pick-one feature of two options, the first its default.
std::string PickOne(const std::string& name, const std::string& first, const std::string& second,
                    const std::string& extra = "*OEMDataType: TEMPORARY") {
  return "*Feature: " + name + "\n{\n  " + extra + "\n  *InputType: PickOne\n  *DefaultOption: " + first +
         "\n  *Option: " + first + "\n  *Option: " + second + "\n}\n";
}

// Every feature the cases move, with its default and the other option.
const std::map<std::string, std::pair<std::string, std::string>> kMoved = {
    {"Media", {"A4", "Letter"}},       {"Duplex", {"None", "Long"}},     {"Staple", {"Off", "On"}},
    {"Punch", {"Off", "On"}},          {"More", {"No", "Yes"}},          {"Tray", {"Auto", "Tray1"}},
    {"HFFont", {"Arial", "Courier"}},  {"wmName", {"None", "Draft"}},
    {"InsertPaper", {"Plain", "Thick"}}, {"SPPaper", {"Plain", "Thick"}}, {"ExtSetting", {"Off", "On"}},
    {"InvSetting", {"Off", "On"}}};

std::string DefaultsDescription() {
  std::string text;
  for (const auto& [feature, options] : kMoved) {
    std::string extra = "*OEMDataType: TEMPORARY";
    if (feature == "Tray") extra += "\n  *Featuretype: PRINTER_PROPERTY";
    if (feature == "ExtSetting") extra = "*OEMDataType: EXTERNAL";
    if (feature == "InvSetting") extra += "\n  *InvocationFeature: True";
    text += PickOne(feature, options.first, options.second, extra);
  }
  text += PickOne("IsEnableChangeHF", "False", "True") + PickOne("PDLKind", "PS", "QDN") +
          PickOne("DecimalComma", "Dot", "Comma") + PickOne("Scratch", "Off", "On", "*OEMDataType: NODATA");
  text += R"(*Feature: Note
{
  *OEMDataType: TEMPORARY
  *DataType: STR(24)
  *InputType: String
  *DefaultOption: "Guest"
}
*Feature: Memo
{
  *OEMDataType: TEMPORARY
  *DataType: STR(24)
  *InputType: String
  *DefaultOption: ""
}
*LayoutHierarchy: DOCPROP
{
  *Tab: TAB_T013_Basic
  {
    *Dialog: DLG_D050_More
    *Dialog: DLG_D051_NotDefined
  }
  *Tab: TAB_T014_WatermarkForm
  {
    *Dialog: DLG_D036_AddInserts
  }
}
*LayoutHierarchy: DEVPROP
{
  *Tab: TAB_T001_Configuration
}
*Tab: TAB_T013_Basic
{
  *ComboBox: CMB_T013_Media
  {
    *Feature: Media
  }
  *ComboBox: CMB_T013_Duplex
  {
    *Feature: Duplex
  }
  *Menu: MN_T013_Finishing
  {
    *MenuItem: MI_T013_Staple
    {
      *Feature: Staple
    }
  }
  *Tree: TRE_T013_Tree
  {
    *Node: NOD_T013_Punch
    {
      *Feature: Punch
    }
  }
  *ComboBox: CMB_T013_MediaAgain
  {
    *Feature: Media
  }
  *ComboBox: CMB_T013_Tray
  {
    *Feature: Tray
  }
  *ComboBox: CMB_T013_Scratch
  {
    *Feature: Scratch
  }
  *EditBox: EDT_T013_Note
  {
    *Feature: Note
  }
  *ComboBox: CMB_T013_HFFont
  {
    *Feature: HFFont
  }
}
*Dialog: DLG_D050_More
{
  *ComboBox: CMB_D050_More
  {
    *Feature: More
  }
}
*Tab: TAB_T014_WatermarkForm
{
  *Title: "Watermark"
}
*Dialog: DLG_D036_AddInserts
{
  *ComboBox: CMB_D036_Paper
  {
    *Feature: InsertPaper
  }
}
*Dialog: DLG_D039_SPAdvancedPaperSelection
{
  *ComboBox: CMB_D039_Paper
  {
    *Feature: SPPaper
  }
}
*Tab: TAB_T001_Configuration
{
  *ComboBox: CMB_T001_Tray
  {
    *Feature: Tray
  }
  *ComboBox: CMB_T001_Media
  {
    *Feature: Media
  }
}
)";
  return text;
}

// Resolving a change also makes the changes of a table, as a constraint
// that moves a second feature does.
class ChainAction : public prntest::FakeAction {
 public:
  ChainAction(const std::map<std::pair<std::string, std::string>, std::vector<std::pair<std::string, std::string>>>&
                  sideEffects,
              std::vector<prntest::ActionLog>* log)
      : FakeAction(Qvpf::kCstNormal, true, log, nullptr), m_sideEffects(sideEffects) {}
  bool ResolveAndApply(const std::string& feature, const std::string& option, Qvpf::IDeviceModelMgr* manager,
                       Qvpf::ICstHandler* handler) override {
    FakeAction::ResolveAndApply(feature, option, manager, handler);
    const auto it = m_sideEffects.find({feature, option});
    if (it != m_sideEffects.end())
      for (const auto& [f, o] : it->second) manager->SetOptionString(f, o);
    return true;
  }

 private:
  const std::map<std::pair<std::string, std::string>, std::vector<std::pair<std::string, std::string>>>& m_sideEffects;
};

class ChainCstHandler : public prntest::FakeCstHandler {
 public:
  std::map<std::pair<std::string, std::string>, std::vector<std::pair<std::string, std::string>>> sideEffects;
  Qvpf::CConstraintAction* CreateAction(const std::string& feature, const std::string& option,
                                        Qvpf::CWhyCstInfo& why) override {
    calls.push_back("CreateAction:" + feature + "=" + option);
    why.SetKind(Qvpf::kCstNormal);
    return new ChainAction(sideEffects, &actionLog);
  }
};

class DefaultsTest : public dsptest::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    Load(DefaultsDescription());
    facade_.SetCstHandler(&chain_);
  }
  void TearDown() override {
    facade_.SetCstHandler(nullptr);
    DisplayTest::TearDown();
  }
  void Set(const std::string& feature, const std::string& option) {
    ASSERT_EQ(facade_.SetOptionString(feature, option), S_OK) << feature;
  }
  std::string Current(const std::string& feature) {
    std::string option;
    facade_.GetOptionString(feature, option);
    return option;
  }
  std::u16string Text(const std::string& feature) {
    std::u16string text;
    facade_.GetOptionWide(feature, text);
    return text;
  }
  void MoveAll() {
    for (const auto& [feature, options] : kMoved) Set(feature, options.second);
    ASSERT_EQ(facade_.SetOptionWide("Note", u"Visitor"), S_OK);
    ASSERT_EQ(facade_.SetOptionWide("Memo", u"Remember"), S_OK);
  }
  // The moved features that are at their defaults again.
  std::set<std::string> Reset() {
    std::set<std::string> reset;
    for (const auto& [feature, options] : kMoved)
      if (Current(feature) == options.first) reset.insert(feature);
    return reset;
  }

  ChainCstHandler chain_;
};

TEST_F(DefaultsTest, APagesDefaultsTakeItsControlsMenusTreesAndTheDialogsBelowIt) {
  CUICmd_Default command(&facade_, kSheetDocumentProperties, "TAB_T013_Basic");
  std::vector<std::string> features;
  command.PrepareFeatures(features);
  // In document order, each once; the tray of the device sheet and the
  // no-data feature stay out; the dialog the layout lacks adds nothing.
  EXPECT_EQ(features, (std::vector<std::string>{"Media", "Duplex", "Staple", "Punch", "Note", "HFFont", "More"}));

  MoveAll();
  EXPECT_EQ(command.Execute(), 1);
  EXPECT_EQ(Reset(), (std::set<std::string>{"Media", "Duplex", "Staple", "Punch", "HFFont", "More"}));
  EXPECT_EQ(Text("Note"), u"Guest");
  EXPECT_EQ(Text("Memo"), u"Remember");
  // Options already at their defaults are not changed again.
  chain_.actionLog.clear();
  EXPECT_EQ(command.Execute(), 1);
  EXPECT_TRUE(chain_.actionLog.empty());
}

TEST_F(DefaultsTest, WhatEachDisplayAndSheetResets) {
  struct Case {
    const char* display;
    int32_t sheet;
    std::vector<std::pair<std::string, std::string>> settings;
    std::set<std::string> reset;
  };
  const std::vector<Case> cases = {
      // The header and footer stay while they are locked.
      {"TAB_T013_Basic", kSheetDocumentProperties, {{"IsEnableChangeHF", "True"}},
       {"Media", "Duplex", "Staple", "Punch", "More"}},
      // A "QDN" description resets only the tab's own controls.
      {"TAB_T013_Basic", kSheetDocumentProperties, {{"PDLKind", "QDN"}}, {"Media", "Duplex", "Staple", "Punch", "HFFont"}},
      // The device sheet only its printer features.
      {"TAB_T001_Configuration", kSheetDeviceProperties, {}, {"Tray"}},
      // The extra feature of the watermark tab; the paper dialog goes only
      // with the add-inserts dialog's own defaults.
      {"TAB_T014_WatermarkForm", kSheetDocumentProperties, {}, {"wmName", "InsertPaper"}},
      {"DLG_D036_AddInserts", kSheetDocumentProperties, {}, {"InsertPaper", "SPPaper"}},
      {"DLG_D039_SPAdvancedPaperSelection", kSheetDocumentProperties, {}, {"SPPaper"}},
      // A display the layout lacks resets nothing.
      {"DLG_D051_NotDefined", kSheetDocumentProperties, {}, {}},
  };
  // Unidentified, the walk is made each time; identified, it is kept, and
  // the second round answers from the kept walks (the "QDN" key and the
  // header and footer lock included).
  for (const DWORD identity : {0u, 0x5913Cu}) {
    description_->SetIdentityHash(identity);
    for (int round = 0; round < 2; ++round) {
      for (const Case& c : cases) {
        MoveAll();
        Set("IsEnableChangeHF", "False");
        Set("PDLKind", "PS");
        for (const auto& [feature, option] : c.settings) Set(feature, option);
        CUICmd_Default(&facade_, c.sheet, c.display).Execute();
        EXPECT_EQ(Reset(), c.reset) << c.display << " identity " << identity << " round " << round;
      }
    }
  }
}

TEST_F(DefaultsTest, ASecondPassResetsWhatTheFirstMovedAndNoThirdIsMade) {
  // Resetting the media moves the duplex away from its default, resetting
  // the duplex moves the staple.
  chain_.sideEffects[{"Media", "A4"}] = {{"Duplex", "Long"}};
  chain_.sideEffects[{"Duplex", "None"}] = {{"Staple", "On"}};
  Set("Media", "Letter");
  CUICmd_Default(&facade_, kSheetDocumentProperties, "TAB_T013_Basic").Execute();
  EXPECT_EQ(Current("Media"), "A4");
  EXPECT_EQ(Current("Duplex"), "None");
  EXPECT_EQ(Current("Staple"), "On");
  ASSERT_EQ(chain_.actionLog.size(), 2u);
  EXPECT_EQ(chain_.actionLog[0].call, "ResolveAndApply");
}

TEST_F(DefaultsTest, TheTabListsAreKeptForEachDescription) {
  description_->SetIdentityHash(0x5913A);
  CUICmd_Default first(&facade_, kSheetDocumentProperties, "TAB_T013_Basic");
  const std::vector<std::string> firstTabs = {"TAB_T013_Basic", "TAB_T014_WatermarkForm", "TAB_T001_Configuration"};
  EXPECT_EQ(first.HierarchyTabs(), firstTabs);

  // A second model in the same process, whose only tab holds a dialog.
  Load(R"(*LayoutHierarchy: DOCPROP
{
  *Tab: TAB_T099_Other
  {
    *Dialog: DLG_D050_More
  }
}
*Tab: TAB_T099_Other
{
  *Title: "Other"
}
*Dialog: DLG_D050_More
{
  *ComboBox: CMB_D050_More
  {
    *Feature: More
  }
}
)" + PickOne("More", "No", "Yes"));
  description_->SetIdentityHash(0x5913B);
  CUICmd_Default second(&facade_, kSheetDocumentProperties, "TAB_T099_Other");
  EXPECT_EQ(second.HierarchyTabs(), std::vector<std::string>{"TAB_T099_Other"});
  Set("More", "Yes");
  second.Execute();
  EXPECT_EQ(Current("More"), "No");
}

TEST_F(DefaultsTest, ResetAllSetsEveryDataFeatureDirectlyAndAppliesTheOpenRulesOnADocumentSheet) {
  chain_.finalSets[{"DocProp", "OPEN"}] = {{"Duplex", "Long"}};
  // The rules' settings are written whatever the resolution answers.
  chain_.resolveAnswer = false;
  MoveAll();
  Set("DecimalComma", "Comma");
  Set("IsEnableChangeHF", "False");
  CUICmd_DefaultAll all(&facade_, kSheetDocumentProperties);
  EXPECT_EQ(all.Execute(), 1);
  // Set directly: nothing was resolved through the constraints.
  EXPECT_TRUE(chain_.actionLog.empty());
  EXPECT_EQ(Reset(), (std::set<std::string>{"Media", "Staple", "Punch", "More", "HFFont", "wmName", "InsertPaper",
                                            "SPPaper"}));
  EXPECT_EQ(Current("Duplex"), "Long");
  EXPECT_EQ(Current("DecimalComma"), "Comma");
  EXPECT_EQ(Text("Note"), u"Guest");
  EXPECT_EQ(Text("Memo"), u"");

  // A device sheet resets its printer features and resolves no rules.
  chain_.resolved.clear();
  MoveAll();
  CUICmd_DefaultAll(&facade_, kSheetDeviceProperties).Execute();
  EXPECT_EQ(Reset(), std::set<std::string>{"Tray"});
  EXPECT_TRUE(chain_.resolved.empty());

  // With the header and footer locked, they keep their settings.
  MoveAll();
  Set("IsEnableChangeHF", "True");
  CUICmd_DefaultAll(&facade_, kSheetDocumentProperties).Execute();
  EXPECT_EQ(Current("HFFont"), "Courier");
  EXPECT_EQ(Current("IsEnableChangeHF"), "True");
}

// The stored special-pages value as the list writes it.
class StoringDataMgr : public sptest::SpecialPagesDataMgr {
 public:
  std::vector<BYTE> stored;
  int stores = 0;
  HRESULT SetValue(const std::string& feature, const BYTE* data, DWORD size) override {
    if (feature != "SpecialPagesSummary") return E_FAIL;
    ++stores;
    stored.assign(data, data + size);
    return S_OK;
  }
};

TEST(DefaultsSpecialPagesTest, TheResetEmptiesTheDocumentsListAndStoresItOnlyWhenItHadPages) {
  StoringDataMgr data;
  {
    Qvpf::CSP_ListViewDisplayInfo source;
    source.BuildCodeMaps(&data);
    auto& elements = const_cast<Qvpf::CSP_ListViewDisplayInfo::Elements&>(source.GetElements());
    elements.push_back(sptest::Insert(2));
    elements.push_back(sptest::Exception(4, 4));
    DWORD size = 0;
    const BYTE* value = source.Serialize(&size);
    data.summary.assign(value, value + size);
  }
  const int32_t documentList = 0;
  Qvpf::CSP_ListViewDisplayInfo* list = Qvpf::GetSpecialPagesDisplayInfo(Qvpf::GetSpecialPagesRegistry(), &documentList);
  list->Clear();
  CUICmd_DefaultAll reset(&data, kSheetDocumentProperties);
  // The list is read from the settings first, then emptied for undo.
  reset.ResetFeatures({"SpecialPagesSummary"}, true);
  EXPECT_FALSE(list->HasElements());
  EXPECT_EQ(list->GetUndoElements().size(), 2u);
  EXPECT_EQ(list->GetMode(), Qvpf::kSPModeAllDeleted);
  ASSERT_EQ(data.stores, 1);
  ASSERT_EQ(data.stored.size(), Qvpf::kSpecialPagesValueSize);
  EXPECT_EQ(data.stored[0], 0);
  // An empty list records no change and stores nothing.
  const int32_t none = Qvpf::kSPModeNone;
  list->SetMode(&none);
  reset.ResetFeatures({"SpecialPagesSummary"}, false);
  EXPECT_EQ(data.stores, 1);
  EXPECT_EQ(list->GetMode(), Qvpf::kSPModeNone);
  list->Clear();
}

}  // namespace
