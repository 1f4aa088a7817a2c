// The tray combo box: the valid trays in the device's order without the
// hidden ones, the tray index each row reads its reports by (with and
// without a bypass tray ahead), the rows' texts and the padded tip of the
// current tray.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/commctrl.h"
#include "tests/ui/display/controls/controls_fixture.h"
#include "ui/display/controls/combos/combobox_inputbinandpaperinfo.h"
#include "ui/display/controls/texts/tooltip.h"
#include "ui/display/ctrcreator.h"

namespace {

std::string TrayKeys() {
  // The reports of trays 1 to 4: size, direction, type, colour.
  const char* reports[4][4] = {{"*Size:210000,297000", "LEF", "Plain", "White"},
                               {"*Size:297000,420000", "SEF", "Thick1", ""},
                               {"", "LEF", "Plain", "Blue"},
                               {"*Size:148000,210000", "", "Thick1", "White"}};
  std::string text;
  const char* kinds[4] = {"PaperSize_Tray", "PaperDirection_Tray", "PaperType_Tray", "PaperColor_Tray"};
  for (int tray = 0; tray < 4; ++tray) {
    for (int kind = 0; kind < 4; ++kind) {
      text += std::string("*Feature: ") + kinds[kind] + std::to_string(tray + 1) +
              "\n{\n  *OEMDataType: TEMPORARY\n  *DataType: STR(64)\n  *InputType: String\n  *DefaultOption: \"" +
              reports[tray][kind] + "\"\n}\n";
    }
  }
  return text;
}

const char kTrayLayout[] = R"KWL(*Feature: RESDLL
{
  *Option: Res
  {
    *Name: R.DLL
  }
}
*Feature: InputBin
{
  *Name: "Paper Source"
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Auto
  *Option: Auto
  {
    *Name: "Auto Select"
  }
  *Option: Tray1
  {
    *Name: "Tray 1"
  }
  *Option: Bypass
  {
    *Name: "Bypass Tray"
  }
  *Option: Tray2
  {
    *Name: "Tray 2"
  }
  *Option: Tray3
  {
    *Name: "Tray 3"
  }
}
*Feature: PaperType
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Thick1
  *Option: None
  *Option: Plain
  {
    *Name: "Plain Paper"
  }
  *Option: Thick1
  {
    *Name: "Heavyweight 1 (106-163)"
  }
}
*Feature: PaperColor
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Blue
  *Option: White
  {
    *Name: "White"
  }
  *Option: Blue
  {
    *Name: "Blue"
  }
}
*Feature: Units
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Millimeter
  *Option: Millimeter
  *Option: Inches
}
*Feature: ValidTray
{
  *OEMDataType: TEMPORARY
  *DataType: STR(256)
  *InputType: String
  *DefaultOption: ""
}
*Feature: pfsst_UseComboBoxExtension
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: On
  *Option: On
  *Option: Off
}
*Tab: TAB_T016_TrayOutput
{
  *ComboBox: CMB_T016_InputBin
  {
    *Feature: InputBin
    *Resource: RESDLL.Res.3401
  }
  *ComboBox: CMB_D009_OHPPaperTray
  {
    *Feature: InputBin
    *Resource: RESDLL.Res.3402
  }
}
)KWL";

class TrayComboTest : public ctrltest::ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    Load(std::string(kTrayLayout) + TrayKeys());
    facade_.strings = {{3, u":"}, {35089, u"Long Edge"}, {35090, u"Short Edge"}, {35091, u"()"}, {35092, u"()"}};
    handler_.macros["@CM_InputBin_ADCSequence"] = {"Tray1", "Tray2", "Tray3"};
    // Reported sizes in millimetres whatever the test machine's locale.
    facade_.attributes[{"Units", "DefaultOption"}] = {"Millimeter"};
    for (int id : {3401, 3402}) {
      HWND combo =
          CreateWindowExW(0, u"ComboBox", u"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS,
                          10, 10, 100, 200, host_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
      SendMessageW(combo, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    }
  }
  std::unique_ptr<Qvpf::CComboBox_InputBinAndPaperInfo> Tray(bool autoDetails = true,
                                                             const char* name = "CMB_T016_InputBin") {
    auto combo = std::make_unique<Qvpf::CComboBox_InputBinAndPaperInfo>(&owner_, &facade_, host_, name, autoDetails);
    if (!combo->Initialize(nullptr)) return nullptr;
    Qvpf::CMsgInfo message = Message();
    combo->OnRefresh(message);
    return combo;
  }
  // The tray index of each list item (Auto, Tray1, Bypass, Tray2, Tray3 when
  // every option shows).
  std::vector<int> Indexes(Qvpf::CComboBox_InputBinAndPaperInfo& combo) {
    std::vector<int> indexes;
    const LRESULT count = SendDlgItemMessageW(host_, 3401, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) indexes.push_back(combo.GetTrayIndex(static_cast<unsigned>(i)));
    return indexes;
  }
};

TEST_F(TrayComboTest, ValidTraysAreTheDeviceOrderWithoutHiddenTrays) {
  handler_.optionKinds["InputBin"] = {{"Tray3", Qvpf::kCstHide}};
  auto combo = Tray();
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(Option(*manager_, "ValidTray"), "Tray1#Tray2#");
  EXPECT_EQ(combo->GetValidTrays(), (std::vector<std::string>{"Tray1", "Tray2"}));
  // Reading back: empty keywords are skipped, a last keyword without its
  // '#' is dropped.
  ASSERT_EQ(manager_->SetOptionString("ValidTray", "##Tray2##Tray1#Tray3"), S_OK);
  combo->ReadValidTrays();
  EXPECT_EQ(combo->GetValidTrays(), (std::vector<std::string>{"Tray2", "Tray1"}));
}

TEST_F(TrayComboTest, TrayIndexCountsABypassTrayAheadOnly) {
  // "Bypass" shown between Tray1 and Tray2: the trays after it move up.
  auto combo = Tray();
  EXPECT_EQ(Indexes(*combo), (std::vector<int>{-1, 1, -1, 3, 4}));
  // Without a shown bypass tray every tray reads its own position, as the
  // tray menu and the paper summary count it.
  handler_.optionKinds["InputBin"] = {{"Bypass", Qvpf::kCstHide}};
  auto hidden = Tray();
  EXPECT_EQ(Indexes(*hidden), (std::vector<int>{-1, 1, 2, 3}));
  const Qvpf::CTrayInfo* tray2 = hidden->FindTrayInfo("Tray2");
  ASSERT_NE(tray2, nullptr);
  EXPECT_EQ(tray2->paperSize, u"297x420mm Short Edge");
}

TEST_F(TrayComboTest, RowsShowEachTraysReportedPaper) {
  handler_.optionKinds["InputBin"] = {{"Bypass", Qvpf::kCstHide}};
  auto combo = Tray();
  struct Row {
    const char* tray;
    std::u16string size, type, colour;
  };
  const Row rows[] = {
      {"Tray1", u"210x297mm Long Edge", u"Plain Paper", u"White"},
      {"Tray2", u"297x420mm Short Edge", u"Heavyweight 1", u""},  // no colour reported
      {"Tray3", u"", u"Plain Paper", u"Blue"},                      // no size: no direction either
      {"Auto", u"", u"Heavyweight 1", u"Blue"},                     // the current paper
  };
  for (const Row& row : rows) {
    const Qvpf::CTrayInfo* info = combo->FindTrayInfo(row.tray);
    ASSERT_NE(info, nullptr) << row.tray;
    EXPECT_EQ(info->paperSize, row.size) << row.tray;
    EXPECT_EQ(info->paperType, row.type) << row.tray;
    EXPECT_EQ(info->paperColor, row.colour) << row.tray;
  }
  EXPECT_TRUE(combo->HasTrayColor(1));
  EXPECT_FALSE(combo->HasTrayColor(2));
  // Without the auto details the "Auto" row shows only its name; "None" as
  // the current type gives no type either way.
  auto plain = Tray(false, "CMB_D009_OHPPaperTray");
  const Qvpf::CTrayInfo* autoRow = plain->FindTrayInfo("Auto");
  ASSERT_NE(autoRow, nullptr);
  EXPECT_EQ(autoRow->paperType, u"");
  EXPECT_EQ(autoRow->paperColor, u"");
  ASSERT_EQ(manager_->SetOptionString("PaperType", "None"), S_OK);
  auto none = Tray();
  EXPECT_EQ(none->FindTrayInfo("Auto")->paperType, u"");
  // A tray outside the valid trays has no row.
  handler_.macros["@CM_InputBin_ADCSequence"] = {"Tray1", "Tray2"};
  auto shorter = Tray();
  EXPECT_EQ(shorter->FindTrayInfo("Tray3"), nullptr);
}

TEST_F(TrayComboTest, TipIsTheCurrentTraysPaddedRowWhenTheRowDoesNotFit) {
  handler_.optionKinds["InputBin"] = {{"Bypass", Qvpf::kCstHide}};
  ASSERT_EQ(manager_->SetOptionString("InputBin", "Tray1"), S_OK);
  auto combo = Tray();
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetComboBoxInfo(GetDlgItem(host_, 3401), &info));
  ASSERT_GT(combo->GetRowWidth(), info.rcButton.right - info.rcItem.left);
  EXPECT_TRUE(combo->IsTextCutOff());
  EXPECT_EQ(combo->GetDroppedWidth(), combo->GetRowWidth());
  std::u16string tip;
  combo->GetFeatureText(tip);
  EXPECT_EQ(tip.rfind(u"Tray 1", 0), 0u) << std::string(tip.begin(), tip.end());
  EXPECT_NE(tip.find(u"210x297mm Long Edge"), std::u16string::npos);
  EXPECT_NE(tip.find(u"Plain Paper"), std::u16string::npos);
  EXPECT_EQ(tip.back(), u' ');  // the colour column is padded too
  // The padding fills a column's width within half a blank.
  const int space = combo->MeasureText(u" ");
  const std::u16string padded = combo->PadToWidth(u"Tray 1", 100);
  EXPECT_LE(std::abs(combo->MeasureText(padded) - 100), space);
  EXPECT_EQ(combo->PadToWidth(u"Tray 1", 1), u"Tray 1");
  // The control's own tip (a child of the combo box) carries the text.
  Qvpf::CToolTip* own = combo->GetToolTip();
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->GetParent(), GetDlgItem(host_, 3401));
}

TEST_F(TrayComboTest, FactoryRowsGiveTheTrayComboBox) {
  Qvpf::CCtrCreator creator(&owner_, &facade_);
  for (const char* name : {"CMB_T016_InputBin", "CMB_D009_OHPPaperTray"}) {
    std::unique_ptr<Qvpf::CCtrlBase> control(creator.CreateControl(name, host_, "TAB_T016_TrayOutput", nullptr));
    EXPECT_NE(dynamic_cast<Qvpf::CComboBox_InputBinAndPaperInfo*>(control.get()), nullptr) << name;
  }
}

}  // namespace
