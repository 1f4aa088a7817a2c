// The paper of the trays as menu items: one item per tray that reported its
// paper (the bypass tray takes a number, equal papers show once), size,
// colour and type texts, the checked current tray, disabled and hidden
// papers, the custom size set before the paper features, nothing while
// bidirectional communication is off, and no item from a malformed or
// over-long report.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/commctrl.h"
#include "tests/ui/display/controls/controls_fixture.h"
#include "ui/display/controls/menus/menuitems_paperindevice.h"
#include "ui/display/ctrcreator.h"

namespace {

using Qvpf::CMenuItems_PaperInDevice;

// Tray number -> size, colour, type reports.
struct TrayReport {
  int tray;
  const char* size;
  const char* color;
  const char* type;
};
const TrayReport kTrayReports[] = {
    {1, "*Size:210000,297000", "White", "Plain"},
    {3, "A4", "Blue", "Custom1"},   // Tray2 (the bypass tray took number 2)
    {4, "A4", "Blue", "Custom1"},   // Tray3: the same paper again
    {5, "Letter", "*Undefined", "Plain"},
    {6, "A4", "White", "Plain"},    // Tray5: the current paper
};

std::string TrayMenuKeys() {
  std::string text;
  for (const TrayReport& r : kTrayReports) {
    const std::pair<const char*, const char*> keys[] = {
        {"PaperSize_Tray", r.size}, {"PaperColor_Tray", r.color}, {"PaperType_Tray", r.type}};
    for (const auto& [prefix, value] : keys)
      text += std::string("*Feature: ") + prefix + std::to_string(r.tray) +
              "\n{\n  *OEMDataType: TEMPORARY\n  *DataType: STR(64)\n  *InputType: String\n  *MaxLength: 32\n"
              "  *DefaultOption: \"" + value + "\"\n}\n";
  }
  return text;
}

const char kTrayMenuLayout[] = R"KWL(*Feature: RESDLL
{
  *Option: Res
  {
    *Name: R.DLL
  }
}
*Feature: pfsst_FeatureSet
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: QV
  *Option: QV
}
*Feature: GetTrayInfomation
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: On
  *Option: On
  *Option: Off
}
*Feature: InputBin
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Auto
  *Option: Auto
  *Option: Tray1
  *Option: Bypass
  *Option: Tray2
  *Option: Tray3
  *Option: Tray4
  *Option: Tray5
}
*Feature: PaperSize
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: A4
  *Option: A4
  {
    *Name: "A4 (210 x 297 mm)"
  }
  *Option: Letter
  {
    *Name: "Letter"
  }
  *Option: SpecifySize
  {
    *Name: "Custom Size"
  }
}
*Feature: PaperType
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Plain
  *Option: Plain
  {
    *Name: "Plain Paper [64-90]"
  }
  *Option: Custom1
  {
    *Name: "Custom 1"
  }
}
*Feature: PaperColor
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: White
  *Option: White
  {
    *Name: "White"
  }
  *Option: Blue
  {
    *Name: "Blue"
  }
}
*Feature: Custom1_CustomName
{
  *OEMDataType: TEMPORARY
  *DataType: STR(32)
  *InputType: String
  *DefaultOption: "Heavy Card"
}
*Feature: CustomPageWidth
{
  *OEMDataType: TEMPORARY
  *InputType: Integer
  *MinValue: 0
  *MaxValue: 100000
  *DefaultOption: 0
}
*Feature: CustomPageLength
{
  *OEMDataType: TEMPORARY
  *InputType: Integer
  *MinValue: 0
  *MaxValue: 100000
  *DefaultOption: 0
}
*Feature: Units
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Millimeter
  *Option: Millimeter
  *Option: Inches
}
*Menu: MN_T016_Trays
{
  *MenuItem: MI_PaperInDevice
  {
    *Feature: InputBin
  }
}
)KWL";

class TrayMenuTest : public ctrltest::ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    Load(std::string(kTrayMenuLayout) + TrayMenuKeys());
    facade_.strings = {{35091, u"()"}, {35092, u"[]"}};
    facade_.attributes[{"Units", "DefaultOption"}] = {"Millimeter"};
    facade_.optionNames[{"PaperSize", "A4"}] = u"A4 (210 x 297 mm)";
    facade_.optionNames[{"PaperSize", "Letter"}] = u"Letter";
  }
  std::unique_ptr<CMenuItems_PaperInDevice> Trays() {
    Qvpf::CCtrCreator creator(&owner_, &facade_);
    std::unique_ptr<Qvpf::CMenuEntry> entry(creator.CreateMenu(host_, Qvpf::kLayoutMenuItem, "MI_PaperInDevice", 1));
    auto* trays = dynamic_cast<CMenuItems_PaperInDevice*>(entry.get());
    if (trays == nullptr) return nullptr;
    entry.release();
    return std::unique_ptr<CMenuItems_PaperInDevice>(trays);
  }
  static std::vector<std::u16string> Texts(const CMenuItems_PaperInDevice& trays) {
    std::vector<std::u16string> texts;
    for (const MENUITEMINFOW& item : trays.GetItems()) texts.push_back(item.dwTypeData);
    return texts;
  }
};

TEST_F(TrayMenuTest, OneItemPerReportedPaperInTrayOrder) {
  auto trays = Trays();
  ASSERT_NE(trays, nullptr);
  // The custom size in millimetres; the size's and the type's bracketed
  // parts dropped; a custom type by its own name; tray 5's undefined
  // colour and tray 3's repeat left out.
  EXPECT_EQ(Texts(*trays), (std::vector<std::u16string>{u"210x297mm, White, Plain Paper", u"A4, Blue, Heavy Card",
                                                         u"A4, White, Plain Paper"}));
  const auto& first = trays->GetTrays().front();
  EXPECT_EQ(first.sizeOption, "SpecifySize");
  EXPECT_EQ(first.customWidth, 210000);
  EXPECT_EQ(first.customLength, 297000);
  EXPECT_EQ(trays->GetItems()[0].fState & MFS_CHECKED, 0u);
  EXPECT_EQ(trays->GetItems()[2].fState & MFS_CHECKED, static_cast<UINT>(MFS_CHECKED)) << "the current paper";
  // In inches: whole inches and one truncated tenth.
  facade_.attributes[{"Units", "DefaultOption"}] = {"Inches"};
  EXPECT_EQ(Texts(*Trays()).front(), u"8.2x11.6\", White, Plain Paper");
}

TEST_F(TrayMenuTest, ChoosingATrayChangesSizeTypeAndColourAfterACustomSize) {
  auto trays = Trays();
  const WORD first = trays->GetFirstCommandId();
  EXPECT_TRUE(trays->HandleCommand(first + 1));
  // A custom size sets its dimensions (hundredths of a millimetre) first.
  EXPECT_TRUE(trays->HandleCommand(first));
  EXPECT_EQ(Option(*manager_, "CustomPageWidth"), "2100");
  EXPECT_EQ(Option(*manager_, "CustomPageLength"), "2970");
  std::vector<std::string> changes;
  for (const auto& entry : handler_.actionLog) changes.push_back(entry.feature + "=" + entry.option);
  EXPECT_EQ(changes, (std::vector<std::string>{"PaperSize=A4", "PaperType=Custom1", "PaperColor=Blue",
                                               "PaperSize=SpecifySize", "PaperType=Plain", "PaperColor=White"}));
  // The first change refused ends the sequence.
  handler_.actionLog.clear();
  handler_.actionApplies = false;
  EXPECT_FALSE(trays->HandleCommand(first + 2));
  EXPECT_EQ(handler_.actionLog.size(), 1u);
  // Ids outside the entry choose nothing.
  EXPECT_FALSE(trays->HandleCommand(trays->GetNextCommandId()));
  EXPECT_FALSE(trays->HandleCommand(0));
}

TEST_F(TrayMenuTest, ConstrainedPapersAreDisabledOrLeftOut) {
  handler_.optionKinds["PaperType"] = {{"Custom1", Qvpf::kCstHide}};
  handler_.optionKinds["PaperSize"] = {{"A4", 8}};
  auto trays = Trays();
  ASSERT_EQ(trays->GetItems().size(), 2u);
  EXPECT_EQ(trays->GetItems()[0].fState & MFS_GRAYED, 0u);
  EXPECT_EQ(trays->GetItems()[1].fState & MFS_GRAYED, static_cast<UINT>(MFS_GRAYED));
  EXPECT_EQ(std::u16string(trays->GetItems()[1].dwTypeData), u"A4, White, Plain Paper");
}

TEST_F(TrayMenuTest, NoItemsWithoutBidirectionalCommunication) {
  ASSERT_EQ(manager_->SetOptionString("GetTrayInfomation", "Off"), S_OK);
  auto trays = Trays();
  ASSERT_NE(trays, nullptr);
  EXPECT_TRUE(trays->GetItems().empty());
  EXPECT_EQ(trays->GetNextCommandId(), trays->GetFirstCommandId());
}

TEST_F(TrayMenuTest, MalformedOrOverlongReportsMakeNoItem) {
  // The reports come from the device: each of these sizes of tray 1 loses
  // its item, and nothing else changes.
  for (const char* bad : {"*Size:210000", "*Size:,297000", "*Size:210000,", "*Size:21x000,297000",
                          "*Size:99999999999,297000", "*Size:3000000000,297000", "*Size:210000,297000,1",
                          "*Size:2100000000,2970000000"}) {
    ASSERT_EQ(manager_->SetOptionString("PaperSize_Tray1", bad), S_OK) << bad;
    auto trays = Trays();
    EXPECT_EQ(trays->GetItems().size(), 2u) << bad;
    EXPECT_EQ(Texts(*trays).front(), u"A4, Blue, Heavy Card") << bad;
  }
  // Longer than the key's "*MaxLength:" (32): no item either.
  ASSERT_EQ(manager_->SetOptionString("PaperColor_Tray6", "WhiteWhiteWhiteWhiteWhiteWhiteWhite"), S_OK);
  ASSERT_EQ(manager_->SetOptionString("PaperSize_Tray1", "A4"), S_OK);
  EXPECT_EQ(Texts(*Trays()).back(), u"A4, Blue, Heavy Card");
}

TEST(PaperMenuTexts, BracketPartAndCustomName) {
  ctrltest::StringDataMgr strings;
  strings.strings = {{35091, u"()"}};
  EXPECT_EQ(Qvpf::StripBracketPart(&strings, u"A4 (210 x 297 mm)", 35091), u"A4");
  EXPECT_EQ(Qvpf::StripBracketPart(&strings, u"A4 )x(", 35091), u"A4 )x(") << "brackets in the wrong order";
  EXPECT_EQ(Qvpf::StripBracketPart(&strings, u"(a) B (c)", 35091), u"(a) B");
}

}  // namespace
