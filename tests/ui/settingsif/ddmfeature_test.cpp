// The identifiers a description declares and the generic adapter that
// serves them, over small descriptions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/ui/settingsif/settingsif_fixture.h"
#include "ui/settingsif/ddmadapter_simplemap.h"
#include "ui/settingsif/ddmfeature.h"

namespace ddmtest {
namespace {

// A temporary pick-one feature whose options carry the numbers given.
std::string PickOne(const std::string& name, const std::string& ddmMap,
                    const std::vector<std::pair<std::string, std::string>>& options, const std::string& extra = "",
                    const std::string& dataType = "BYTE", const std::string& input = "PickOne") {
  std::string text = "*Feature: " + name + "\n{\n *OEMDataType: PRINTERDATA\n *DdmMap: " + ddmMap + "\n" + extra;
  if (!dataType.empty()) text += " *DataType: " + dataType + "\n";
  if (!input.empty()) text += " *InputType: " + input + "\n";
  text += " *DefaultOption: " + options.front().first + "\n";
  for (const auto& [option, number] : options) {
    text += " *Option: " + option + "\n {\n";
    if (!number.empty()) text += "  *DdmMap: " + number + "\n";
    text += " }\n";
  }
  return text + "}\n";
}

std::string Valued(const std::string& name, const std::string& ddmMap, const std::string& input,
                   const std::string& dataType, const std::string& value, const std::string& extra = "") {
  std::string text = "*Feature: " + name + "\n{\n *OEMDataType: PRINTERDATA\n *DdmMap: " + ddmMap + "\n";
  if (!input.empty()) text += " *InputType: " + input + "\n";
  if (!dataType.empty()) text += " *DataType: " + dataType + "\n";
  if (!input.empty()) text += " *InputType: " + input + "\n";
  return text + extra + " *DefaultOption: " + value + "\n}\n";
}

// The identifiers of the generic adapter, registered first.
std::vector<uint16_t> Ids(Qvpf::CDeviceModelMgrDdm& manager) {
  std::vector<uint16_t> ids;
  manager.Adapters().front()->GetFeatureIds(ids);
  return ids;
}

// The first feature of an identifier wins; an unknown "*InputType:" drops
// the entry; the generic adapter lists its identifiers in ascending order.
TEST_F(DdmTextTest, MapTakesTheFirstFeatureOfAnIdentifier) {
  auto manager = Make(PdlKind("PCL") + PickOne("First", "300", {{"A", "1"}, {"B", "2"}}) +
                      PickOne("Second", "300", {{"C", "1"}, {"D", "2"}}) +
                      Valued("Odd", "301", "String", "", "x") + PickOne("Low", "0x12", {{"E", "7"}}, "", "", ""));
  EXPECT_EQ(Ids(*manager), (std::vector<uint16_t>{18, 300}));
  const char* feature = nullptr;
  Qvpf::DdmDataType type = Qvpf::kDdmText;
  int32_t size = 0;
  ASSERT_TRUE(manager->DdmFeature()->GetDataInfo(300, &feature, &type, &size));
  EXPECT_STREQ(feature, "First");
  EXPECT_EQ(type, Qvpf::kDdmPickOne);
  EXPECT_EQ(size, 1);
  // Neither "*InputType:" nor "*DataType:": a pick-one number of 4 bytes.
  type = Qvpf::kDdmText;
  ASSERT_TRUE(manager->DdmFeature()->GetDataInfo(18, &feature, &type, &size));
  EXPECT_EQ(type, Qvpf::kDdmPickOne);
  EXPECT_EQ(size, 4);
  ASSERT_EQ(manager->SetDdmInt(PublicDevmode(), sizeof(DEVMODEW), 300, 2), S_OK);
  EXPECT_EQ(Option(*manager, "First"), "B");
  EXPECT_EQ(Option(*manager, "Second"), "C");
}

// 0x2012 and 8210 are one identifier, left out on PostScript models only.
TEST_F(DdmTextTest, PostScriptLeavesOutItsExcludedIdentifier) {
  for (const char* pdl : {"PS", "PCL"}) {
    auto manager = Make(PdlKind(pdl) + PickOne("Hex", "0x2012", {{"A", "1"}}) + PickOne("Dec", "8210", {{"B", "1"}}) +
                        PickOne("Other", "8211", {{"C", "1"}}));
    const char* feature = nullptr;
    const bool served = manager->DdmFeature()->GetDataInfo(8210, &feature, nullptr, nullptr);
    if (std::strcmp(pdl, "PS") == 0) {
      EXPECT_FALSE(served);
      EXPECT_EQ(Ids(*manager), (std::vector<uint16_t>{8211}));
    } else {
      ASSERT_TRUE(served);
      EXPECT_STREQ(feature, "Hex");
      EXPECT_EQ(Ids(*manager), (std::vector<uint16_t>{8210, 8211}));
    }
  }
}

// Pick-one values are the options' numbers: an option without one cannot
// be read or chosen, and is left out of the list of values.
TEST_F(DdmTextTest, PickOneNumbersComeFromTheOptions) {
  auto manager =
      Make(PdlKind("PCL") + PickOne("Tone", "40", {{"Light", "3"}, {"Plain", ""}, {"Dark", "0x10"}, {"Same", "3"}}));
  DEVMODEW* devmode = PublicDevmode();
  int32_t value = -1;
  ASSERT_EQ(manager->GetDdmInt(devmode, sizeof(DEVMODEW), 40, &value), S_OK);
  EXPECT_EQ(value, 3);
  ASSERT_EQ(manager->SetDdmInt(devmode, sizeof(DEVMODEW), 40, 16), S_OK);
  EXPECT_EQ(Option(*manager, "Tone"), "Dark");
  // The first option of a number.
  ASSERT_EQ(manager->SetDdmInt(devmode, sizeof(DEVMODEW), 40, 3), S_OK);
  EXPECT_EQ(Option(*manager, "Tone"), "Light");
  EXPECT_EQ(manager->SetDdmInt(devmode, sizeof(DEVMODEW), 40, 99), E_FAIL);
  ASSERT_EQ(manager->SetOptionString("Tone", "Plain"), S_OK);
  EXPECT_EQ(manager->GetDdmInt(devmode, sizeof(DEVMODEW), 40, &value), E_FAIL);
  std::vector<int32_t> values{42};
  ASSERT_TRUE(manager->EnumDdmValues(40, values));
  EXPECT_EQ(values, (std::vector<int32_t>{3, 16, 3}));
  int32_t kind = -1;
  EXPECT_EQ(manager->GetDdmValueSize(40, &kind), 4);
  EXPECT_EQ(kind, Qvpf::kDdmValueInt);
}

// An integer setting is its option text read as a number; one stored wider
// than 4 bytes cannot be read as one.
TEST_F(DdmTextTest, IntegerSettingsAreTheirOptionText) {
  auto manager = Make(PdlKind("PCL") + Valued("Count", "50", "Integer", "DWORD", "150",
                                              " *MinValue: 1\n *MaxValue: 999\n") +
                      Valued("Wide", "51", "Integer", "DOUBLE", "150") + Valued("Open", "52", "Integer", "LONG", "7"));
  DEVMODEW* devmode = PublicDevmode();
  int32_t value = 0;
  ASSERT_EQ(manager->GetDdmInt(devmode, sizeof(DEVMODEW), 50, &value), S_OK);
  EXPECT_EQ(value, 150);
  EXPECT_EQ(manager->GetDdmInt(devmode, sizeof(DEVMODEW), 51, &value), E_FAIL);
  ASSERT_EQ(manager->SetDdmInt(devmode, sizeof(DEVMODEW), 50, 25), S_OK);
  EXPECT_EQ(Option(*manager, "Count"), "25");
  ASSERT_EQ(manager->SetDdmInt(devmode, sizeof(DEVMODEW), 52, -25), S_OK);
  EXPECT_EQ(Option(*manager, "Open"), "-25");
  ASSERT_EQ(manager->GetDdmInt(devmode, sizeof(DEVMODEW), 52, &value), S_OK);
  EXPECT_EQ(value, -25);
  std::vector<int32_t> values;
  ASSERT_TRUE(manager->EnumDdmValues(50, values));
  EXPECT_EQ(values, (std::vector<int32_t>{1, 999}));
  // Without both limits there is no range to list.
  EXPECT_FALSE(manager->EnumDdmValues(52, values));
  EXPECT_TRUE(values.empty());
}

TEST_F(DdmTextTest, LeadingDecimalNumber) {
  struct Case {
    const char* text;
    int32_t value;
  };
  const Case cases[] = {{"150", 150},          {"-7mm", -7},          {"+12", 12},       {"abc", 0},
                        {"", 0},               {" 5", 0},             {"2147483647", INT32_MAX},
                        {"99999999999", INT32_MAX}, {"-99999999999", INT32_MIN}};
  for (const Case& c : cases) EXPECT_EQ(Qvpf::LeadingDecimalNumber(c.text), c.value) << c.text;
}

// Text settings: the capacity is the declared byte size halved; a reader
// with less room learns the capacity, a writer may not declare more.
TEST_F(DdmTextTest, TextSettingsKeepToTheirCapacity) {
  auto manager = Make(PdlKind("PCL") + Valued("Label", "60", "Text", "STR(32)", "Hello"));
  DEVMODEW* devmode = PublicDevmode();
  int32_t kind = -1;
  EXPECT_EQ(manager->GetDdmValueSize(60, &kind), 32);
  EXPECT_EQ(kind, Qvpf::kDdmValueText);

  char buffer[40];
  std::memset(buffer, 'x', sizeof buffer);
  DWORD length = 10;
  EXPECT_EQ(manager->GetDdmTextA(devmode, sizeof(DEVMODEW), 60, buffer, &length), E_FAIL);
  EXPECT_EQ(length, 32u);
  EXPECT_EQ(buffer[0], 'x');
  ASSERT_EQ(manager->GetDdmTextA(devmode, sizeof(DEVMODEW), 60, buffer, &length), S_OK);
  EXPECT_STREQ(buffer, "Hello");
  EXPECT_EQ(length, 32u);

  const std::string longest(31, 'a');
  EXPECT_EQ(manager->SetDdmTextA(devmode, sizeof(DEVMODEW), 60, longest.c_str(), 33), E_FAIL);
  ASSERT_EQ(manager->SetDdmTextA(devmode, sizeof(DEVMODEW), 60, longest.c_str(), 32), S_OK);
  EXPECT_EQ(Option(*manager, "Label"), longest);
  // A field without its terminator ends where its declared size does.
  const char field[4] = {'D', 'r', 'a', 'f'};
  ASSERT_EQ(manager->SetDdmTextA(devmode, sizeof(DEVMODEW), 60, field, 3), S_OK);
  EXPECT_EQ(Option(*manager, "Label"), "Dra");

  // Equal texts share one cache entry; the pointer outlives the read.
  const char16_t* first = nullptr;
  const char16_t* second = nullptr;
  ASSERT_EQ(manager->GetDdmTextW(devmode, sizeof(DEVMODEW), 60, &first), S_OK);
  ASSERT_EQ(manager->SetDdmTextA(devmode, sizeof(DEVMODEW), 60, "Other", 32), S_OK);
  ASSERT_EQ(manager->SetDdmTextA(devmode, sizeof(DEVMODEW), 60, "Dra", 32), S_OK);
  ASSERT_EQ(manager->GetDdmTextW(devmode, sizeof(DEVMODEW), 60, &second), S_OK);
  EXPECT_EQ(first, second);
  EXPECT_EQ(std::u16string(first), u"Dra");

  // A text reader cannot reach an integer setting, nor an integer one text.
  auto numbers = Make(PdlKind("PCL") + Valued("Count", "61", "Integer", "DWORD", "5"));
  length = 32;
  EXPECT_EQ(numbers->GetDdmTextA(devmode, sizeof(DEVMODEW), 61, buffer, &length), E_FAIL);
  EXPECT_EQ(numbers->SetDdmTextA(devmode, sizeof(DEVMODEW), 61, "7", 2), E_FAIL);
  int32_t value = 0;
  EXPECT_EQ(manager->GetDdmInt(devmode, sizeof(DEVMODEW), 60, &value), E_FAIL);
}

// The font conversions: numeric fields copied, the face name converted, a
// face name that leaves no room for its terminator refused.
TEST(DdmLogfontTest, ConversionsKeepEveryFieldAndRefuseLongFaceNames) {
  LOGFONTA ansi{};
  ansi.lfHeight = -20;
  ansi.lfWidth = 3;
  ansi.lfEscapement = 450;
  ansi.lfOrientation = 900;
  ansi.lfWeight = 700;
  ansi.lfItalic = 1;
  ansi.lfUnderline = 1;
  ansi.lfStrikeOut = 1;
  ansi.lfCharSet = 2;
  ansi.lfOutPrecision = 3;
  ansi.lfClipPrecision = 4;
  ansi.lfQuality = 5;
  ansi.lfPitchAndFamily = 6;
  std::strcpy(ansi.lfFaceName, "Serif Text");
  LOGFONTW wide{};
  ASSERT_TRUE(Qvpf::LogfontAToW(ansi, &wide));
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(wide.lfFaceName)), u"Serif Text");
  LOGFONTA back{};
  std::memset(&back, 0x7F, sizeof back);
  ASSERT_TRUE(Qvpf::LogfontWToA(wide, &back));
  EXPECT_EQ(std::memcmp(&back, &ansi, sizeof ansi), 0);

  std::memset(ansi.lfFaceName, 'F', sizeof ansi.lfFaceName);
  LOGFONTW untouched = wide;
  EXPECT_FALSE(Qvpf::LogfontAToW(ansi, &wide));
  EXPECT_EQ(std::memcmp(&wide, &untouched, sizeof wide), 0);
  for (auto& unit : wide.lfFaceName) unit = u'F';
  EXPECT_FALSE(Qvpf::LogfontWToA(wide, &back));
}

}  // namespace
}  // namespace ddmtest
