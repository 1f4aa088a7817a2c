// The sample printer's four settings with identifiers, read and written on
// a session's devmode through the settings manager.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "framework/feature/optionmacro.h"
#include "platform/winsys.h"
#include "tests/ui/settingsif/settingsif_fixture.h"
#include "ui/display/dspcreator.h"
#include "ui/entry/module.h"
#include "ui/settingsif/ddmfeature.h"

namespace ddmtest {
namespace {

std::string DevmodeOption(Qvpf::CDeviceModelMgrDdm& manager, DEVMODEW* devmode, DWORD size, const char* feature) {
  const char* option = nullptr;
  if (manager.GetOptionFromDevmode(devmode, size, feature, &option) != S_OK || option == nullptr) return "<fails>";
  return option;
}

TEST_F(DdmSampleTest, ListsTheFourMappedSettingsWithTheirKinds) {
  std::vector<uint16_t> ids;
  manager_->GetDdmIds(ids);
  // The generic adapter's come first, in ascending order.
  ASSERT_GE(ids.size(), 4u);
  EXPECT_EQ(std::vector<uint16_t>(ids.begin(), ids.begin() + 4), (std::vector<uint16_t>{8, 11, 297, 1857}));
  EXPECT_EQ(manager_->DdmFeature()->PdlKind(), "PS");
  struct Expected {
    WORD id;
    int32_t kind;
    int32_t size;
  };
  for (const Expected& e : {Expected{8, Qvpf::kDdmValueInt, 4}, Expected{11, Qvpf::kDdmValueInt, 4},
                            Expected{297, Qvpf::kDdmValueText, 65}, Expected{1857, Qvpf::kDdmValueLogfont, 60}}) {
    int32_t kind = -1;
    EXPECT_EQ(manager_->GetDdmValueSize(e.id, &kind), e.size) << e.id;
    EXPECT_EQ(kind, e.kind) << e.id;
  }
}

// Paper sizes travel as their form numbers.
TEST_F(DdmSampleTest, PaperSizeByFormNumber) {
  int32_t value = 0;
  ASSERT_EQ(manager_->SetOptionInDevmode(Devmode(), DevmodeSize(), "PaperSize", "A4"), S_OK);
  ASSERT_EQ(manager_->GetDdmInt(Devmode(), DevmodeSize(), 8, &value), S_OK);
  EXPECT_EQ(value, 9);
  ASSERT_EQ(manager_->SetDdmInt(Devmode(), DevmodeSize(), 8, 1), S_OK);
  EXPECT_EQ(DevmodeOption(*manager_, Devmode(), DevmodeSize(), "PaperSize"), "Letter");
  EXPECT_EQ(Devmode()->dmPaperSize, 1);
  ASSERT_EQ(manager_->GetDdmInt(Devmode(), DevmodeSize(), 8, &value), S_OK);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(manager_->SetDdmInt(Devmode(), DevmodeSize(), 8, 31999), E_FAIL);
  std::vector<int32_t> values;
  ASSERT_TRUE(manager_->EnumDdmValues(8, values));
  EXPECT_NE(std::find(values.begin(), values.end(), 1), values.end());
  EXPECT_NE(std::find(values.begin(), values.end(), 9), values.end());
}

// While the plug-in's module is attached the sample's "@CM_PaperSize"
// filter evaluates: on a U.S. machine ("Inch") the metric sizes go. Once
// the module has detached, a printer set up afterwards in the same process
// gets every size again.
TEST_F(DdmSampleTest, PaperSizesAfterThePluginModuleDetached) {
  const Qvpf::OptionMacroEvaluator before = Qvpf::GetOptionMacroEvaluator();
  std::vector<int32_t> values;
  ASSERT_TRUE(prnui::ProcessEntry(nullptr, DLL_PROCESS_ATTACH));
  Qvpf::CDspCreator::ClearRegistrations();  // the module's display classes, which later tests do not expect
  EXPECT_TRUE(manager_->EnumDdmValues(8, values));
  EXPECT_EQ(values, (std::vector<int32_t>{1, 5, 6, 7, 3, 32767}));
  ASSERT_TRUE(prnui::ProcessEntry(nullptr, DLL_PROCESS_DETACH));
  EXPECT_EQ(Qvpf::GetOptionMacroEvaluator(), before);
  ASSERT_TRUE(manager_->EnumDdmValues(8, values));
  EXPECT_NE(std::find(values.begin(), values.end(), 9), values.end());
  EXPECT_NE(std::find(values.begin(), values.end(), 8), values.end());
}

TEST_F(DdmSampleTest, CopiesAsAnInteger) {
  ASSERT_EQ(manager_->SetDdmInt(Devmode(), DevmodeSize(), 11, 5), S_OK);
  EXPECT_EQ(Devmode()->dmCopies, 5);
  int32_t value = 0;
  ASSERT_EQ(manager_->GetDdmInt(Devmode(), DevmodeSize(), 11, &value), S_OK);
  EXPECT_EQ(value, 5);
  std::vector<int32_t> values;
  ASSERT_TRUE(manager_->EnumDdmValues(11, values));
  EXPECT_EQ(values, (std::vector<int32_t>{1, 999}));
}

TEST_F(DdmSampleTest, WatermarkTextAsText) {
  ASSERT_EQ(manager_->SetDdmTextA(Devmode(), DevmodeSize(), 297, "Draft copy", 65), S_OK);
  EXPECT_EQ(DevmodeOption(*manager_, Devmode(), DevmodeSize(), "wmText"), "Draft copy");
  char text[65];
  std::memset(text, 0, sizeof text);
  DWORD length = sizeof text;
  ASSERT_EQ(manager_->GetDdmTextA(Devmode(), DevmodeSize(), 297, text, &length), S_OK);
  EXPECT_STREQ(text, "Draft copy");
  const char16_t* wide = nullptr;
  ASSERT_EQ(manager_->GetDdmTextW(Devmode(), DevmodeSize(), 297, &wide), S_OK);
  EXPECT_EQ(std::u16string(wide), u"Draft copy");
}

// The font passes as one LOGFONTW although its description declares the
// twice as long stored form ("STR(184)"); under the sanitizers a longer
// copy would read past the record.
TEST_F(DdmSampleTest, WatermarkFontAsOneRecord) {
  LOGFONTA font{};
  font.lfHeight = 48;
  font.lfWeight = 700;
  font.lfItalic = 1;
  font.lfCharSet = 1;
  std::strcpy(font.lfFaceName, "DejaVu Sans");
  ASSERT_EQ(manager_->SetDdmLogfontA(1857, font), S_OK);
  LOGFONTW wide{};
  DWORD size = sizeof wide;
  ASSERT_EQ(manager_->GetValue("wmLogfont", reinterpret_cast<BYTE*>(&wide), &size), S_OK);
  EXPECT_EQ(size, sizeof(LOGFONTW));
  EXPECT_EQ(wide.lfHeight, 48);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(wide.lfFaceName)), u"DejaVu Sans");

  LOGFONTA back{};
  ASSERT_EQ(manager_->GetDdmLogfontA(1857, &back), S_OK);
  EXPECT_EQ(std::memcmp(&back, &font, sizeof font), 0);

  // A face name without room for its terminator changes nothing.
  std::memset(font.lfFaceName, 'A', sizeof font.lfFaceName);
  font.lfHeight = 10;
  EXPECT_EQ(manager_->SetDdmLogfontA(1857, font), E_FAIL);
  ASSERT_EQ(manager_->GetDdmLogfontW(1857, &wide), S_OK);
  EXPECT_EQ(wide.lfHeight, 48);
}

}  // namespace
}  // namespace ddmtest

namespace ddmtest {
namespace {

// The PostScript output size on the sample: the plain sizes carry their
// codes on their own options, and the code written reads back through the
// paper size of the same name.
TEST_F(DdmSampleTest, OutputSizeByTheSizesOwnCodes) {
  // An output size like the paper size reads as the paper size itself.
  ASSERT_EQ(manager_->SetOptionInDevmode(Devmode(), DevmodeSize(), "PaperSize", "A4"), S_OK);
  ASSERT_EQ(manager_->SetOptionInDevmode(Devmode(), DevmodeSize(), "BookletFitToNewPage", "Off"), S_OK);
  int32_t value = 0;
  ASSERT_EQ(manager_->GetDdmInt(Devmode(), DevmodeSize(), 262, &value), S_OK);
  EXPECT_EQ(value, 267);
  ASSERT_EQ(manager_->SetDdmInt(Devmode(), DevmodeSize(), 262, 1), S_OK);
  EXPECT_EQ(DevmodeOption(*manager_, Devmode(), DevmodeSize(), "FitToNewPage"), "On");
  EXPECT_EQ(DevmodeOption(*manager_, Devmode(), DevmodeSize(), "OutputPaperSize"), "Letter");
  ASSERT_EQ(manager_->GetDdmInt(Devmode(), DevmodeSize(), 262, &value), S_OK);
  EXPECT_EQ(value, 1);
  // A code no size carries changes nothing.
  ASSERT_EQ(manager_->SetDdmInt(Devmode(), DevmodeSize(), 262, 31999), S_OK);
  EXPECT_EQ(DevmodeOption(*manager_, Devmode(), DevmodeSize(), "OutputPaperSize"), "Letter");
  std::vector<int32_t> values;
  ASSERT_TRUE(manager_->EnumDdmValues(262, values));
  EXPECT_NE(std::find(values.begin(), values.end(), 1), values.end());
  EXPECT_EQ(std::find(values.begin(), values.end(), 267), values.end());
  ASSERT_EQ(manager_->SetDdmInt(Devmode(), DevmodeSize(), 262, 267), S_OK);
  EXPECT_EQ(DevmodeOption(*manager_, Devmode(), DevmodeSize(), "FitToNewPage"), "Off");
  ASSERT_EQ(manager_->GetDdmInt(Devmode(), DevmodeSize(), 262, &value), S_OK);
  EXPECT_EQ(value, 267);
}

}  // namespace
}  // namespace ddmtest
