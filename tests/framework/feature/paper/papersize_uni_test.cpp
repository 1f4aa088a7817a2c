// "PaperSize" with the Unidrv core: spooler forms by "*dmPaperSize:" (checked
// against the form array) or "*rcRegisterNameID:", geometry from the GPD
// keywords in master units, the custom size as a user-defined paper, and
// the margin settings over the imageable area.
#include "framework/feature/paper/papersize_uni.h"
#include "platform/wstring.h"

#include "framework/feature/paper/marginspapersize.h"
#include "tests/framework/feature/paper/paper_test_support.h"

namespace papertest {
namespace {

using Qvpf::CFeature_MarginsPaperSize;
using Qvpf::CFeature_PaperSize_Uni;
using Strings = std::vector<std::string>;

std::string Integer(const char* name, const char* value) {
  return std::string("*Feature: ") + name +
         "\n{\n *OEMDataType: OEMDM_MUST\n *DataType: LONG\n *InputType: Integer\n *MinValue: 0\n *MaxValue: 99999\n"
         " *DefaultOption: " + value + "\n}\n";
}
std::string Switch(const char* name, const char* first, const char* second) {
  return std::string("*Feature: ") + name + "\n{\n *OEMDataType: OEMDM_MUST\n *DataType: BYTE\n *InputType: PickOne\n" +
         " *DefaultOption: " + first + "\n *Option: " + first + "\n *Option: " + second + "\n}\n";
}
std::string Text(const char* name, const char* size) {
  return std::string("*Feature: ") + name + "\n{\n *OEMDataType: OEMDM_MUST\n *DataType: STR(" + size +
         ")\n *InputType: String\n *DefaultOption: \"\"\n}\n";
}

// The paper options in master units (`masterUnits` is the whole global
// entry, empty for none), and the settings the feature reads.
std::string UniDescription(const std::string& masterUnits) {
  std::string text = masterUnits.empty() ? std::string() : masterUnits + "\n";
  text += "*MaxCommonForm: 64\n*MaxLocalForm: 32\n";
  text +=
      "*Feature: PaperSize\n{\n *OEMDataType: OEMDM_MUST\n *DataType: SHORT\n *InputType: PickOne\n"
      " *DefaultOption: A4\n"
      " *Option: Letter\n {\n  *Name: \"Letter\"\n  *dmPaperSize: 1\n  *DdmMap: 1\n }\n"
      " *Option: A4\n {\n  *Name: \"A4\"\n  *dmPaperSize: 9\n  *DdmMap: 9\n  *PageDimensions: PAIR(4960, 7016)\n"
      "  *PrintableOrigin: PAIR(120, 100)\n  *PrintableArea: PAIR(4720, 6716)\n }\n"
      " *Option: Card\n {\n  *Name: \"Card\"\n  *rcRegisterNameID: \"Photo 10x15\"\n  *DdmMap: 20\n }\n"
      " *Option: Huge\n {\n  *dmPaperSize: 8\n  *PageDimensions: PAIR(2000000000, 2000000000)\n }\n"
      " *Option: Below\n {\n  *dmPaperSize: -3\n }\n"
      " *Option: Beyond\n {\n  *dmPaperSize: 500\n }\n"
      " *Option: Nowhere\n {\n  *Name: \"Nowhere\"\n }\n"
      " *Option: SpecifySize\n {\n  *Name: \"Custom\"\n  *CustPrintableOriginX: 0\n  *CustPrintableOriginY: 5000\n"
      "  *MaxPrintableWidth: 80000\n }\n}\n";
  text += Integer("CustomPageWidth", "1000");
  text += Integer("CustomPageLength", "1500");
  text += Text("SelectedFormName", "64") + Text("SelectedFormType", "8");
  text += Switch("pfsst_DisplayUserSize", "On", "Off") + Switch("DisplayOversizedPaper", "On", "Off");
  text += Switch("Margins", "Standard", "None") + Switch("SpecifyMargins", "Off", "On") +
          Switch("SpecifyMarginsPaperSize", "Off", "On");
  for (const char* prefix : {"Margins", "MarginsEntry1", "MarginsEntry2"})
    for (const char* side : {"_Left", "_Right", "_Top", "_Bottom"}) text += Integer((std::string(prefix) + side).c_str(), "0");
  for (const char* entry : {"MarginsEntry1_PaperSize", "MarginsEntry2_PaperSize", "MarginsEntry3_PaperSize"})
    text += Text(entry, "8");
  return text;
}

class PaperSizeUniTest : public PaperFeatureTest {
 protected:
  void StartUni(const std::string& masterUnits = "*MasterUnits: PAIR(600, 600)") {
    description_text_ = UniDescription(masterUnits);
    StartUnidrv(description_text_.c_str());
    AddSpoolerForm(WSTR("Photo 10x15"), 100000, 150000);  // position 119
    paper_ = Add<CFeature_PaperSize_Uni>("PaperSize");
  }
  std::vector<std::pair<std::string, int32_t>> Records() {
    List(*paper_);
    std::vector<std::pair<std::string, int32_t>> records;
    for (const auto& record : paper_->FixedPapers()) records.emplace_back(record.optionName, record.id);
    return records;
  }
  std::vector<int32_t> Area(const char* option) { return Ask(*paper_, option, "ImageableArea").Numbers(4); }
  std::vector<int32_t> Dimension(const char* option) { return Ask(*paper_, option, "PaperDimension").Numbers(2); }

  std::string description_text_;
  CFeature_PaperSize_Uni* paper_ = nullptr;
};

TEST_F(PaperSizeUniTest, SpoolerFormsByNumberOrRegisteredName) {
  StartUni();
  // "*dmPaperSize:" 9 is the ninth spooler form without a name comparison;
  // numbers outside the form array (negative ones included) and options
  // with neither entry have no record.
  EXPECT_EQ(Records(), (std::vector<std::pair<std::string, int32_t>>{
                           {"Letter", 1}, {"A4", 9}, {"Card", 119}, {"Huge", 8}, {"SpecifySize", 256}}));
  EXPECT_EQ(paper_->FixedPapers()[2].formName, WSTR("Photo 10x15"));
  EXPECT_EQ(List(*paper_, 33), (Strings{"Letter", "A4", "Card", "Huge"}));
}

TEST_F(PaperSizeUniTest, MasterUnitsConversion) {
  struct Case {
    const char* entry;
    std::vector<int32_t> a4;
  };
  const Case cases[] = {
      {"*MasterUnits: PAIR(600, 600)", {209973, 297010}},
      {"", {104986, 148505}},                              // 1200 without the entry
      {"*MasterUnits: PAIR(0, 0)", {104986, 148505}},      // no usable units: 1200
      {"*MasterUnits: PAIR(72, 72)", {1749777, 2475088}},  // below 100: converted exactly
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    StartUni(c.entry);
    EXPECT_EQ(Dimension("A4"), c.a4);
    // A size beyond 32 bits is no size: the spooler form's stands.
    EXPECT_EQ(Dimension("Huge"), (std::vector<int32_t>{297000, 420000}));
    Qvpf::ReleaseFormRegistry();
    DeleteFormW(Printer(), const_cast<LPWSTR>(WSTR("Photo 10x15")));
  }
}

TEST_F(PaperSizeUniTest, FixedImageableAreaFromTheGpdKeywords) {
  StartUni();
  // Origin (5080, 4233), printable 199813 x 284310: the lower edge 288543
  // from the top, the upper edge 4233.
  EXPECT_EQ(Area("A4"), (std::vector<int32_t>{5080, 288543, 204893, 4233}));
  // Without the keywords the spooler form's area stays.
  EXPECT_EQ(Area("Letter"), (std::vector<int32_t>{0, 279400, 215900, 0}));
}

TEST_F(PaperSizeUniTest, MarginSettingsOverrideTheArea) {
  StartUni();
  auto* entry1 = Add<CFeature_MarginsPaperSize>("MarginsEntry1_PaperSize");
  auto* entry2 = Add<CFeature_MarginsPaperSize>("MarginsEntry2_PaperSize");
  Add<CFeature_MarginsPaperSize>("MarginsEntry3_PaperSize");
  ASSERT_EQ(Set(*entry1, "Letter"), S_OK);
  ASSERT_EQ(Set(*entry2, "A4"), S_OK);
  ASSERT_EQ(manager_->SetOptionString("MarginsEntry3_PaperSize", "Card"), S_OK);
  for (const auto& [feature, value] : std::vector<std::pair<const char*, const char*>>{
           {"Margins_Left", "50"}, {"Margins_Right", "60"}, {"Margins_Top", "70"}, {"Margins_Bottom", "80"},
           {"MarginsEntry2_Left", "10"}, {"MarginsEntry2_Right", "20"}, {"MarginsEntry2_Top", "30"},
           {"MarginsEntry2_Bottom", "40"}})
    Store(feature, value);

  Store("Margins", "None");
  EXPECT_EQ(Area("A4"), (std::vector<int32_t>{0, 297010, 209973, 0}));

  // Specified margins: the top margin is the upper edge, the bottom margin
  // lies above the lower edge of the sheet.
  Store("SpecifyMargins", "On");
  EXPECT_EQ(Area("A4"), (std::vector<int32_t>{5000, 297010 - 8000, 209973 - 6000, 7000}));
  Store("SpecifyMarginsPaperSize", "On");
  EXPECT_EQ(Area("A4"), (std::vector<int32_t>{1000, 297010 - 4000, 209973 - 2000, 3000}));
  // Letter's entry holds zeros; an entry whose margins cannot be read
  // changes nothing (Card keeps the whole sheet after "Margins" "None").
  EXPECT_EQ(Area("Letter"), (std::vector<int32_t>{0, 279400, 215900, 0}));
  EXPECT_EQ(Area("Card"), (std::vector<int32_t>{0, 150000, 100000, 0}));
  // Back to standard margins: the answers do not keep an earlier rule.
  Store("SpecifyMargins", "Off");
  Store("Margins", "Standard");
  EXPECT_EQ(Area("A4"), (std::vector<int32_t>{5080, 288543, 204893, 4233}));
}

TEST_F(PaperSizeUniTest, CustomSizeIsAUserDefinedPaper) {
  StartUni();
  PublicDevmode()->dmFields = 0x10002;
  Store("CustomPageWidth", "1000");
  Store("CustomPageLength", "1500");
  ASSERT_EQ(Set(*paper_, "SpecifySize"), S_OK);
  EXPECT_EQ(PublicDevmode()->dmPaperSize, 256);
  EXPECT_EQ(PublicDevmode()->dmPaperWidth, 1000);
  EXPECT_EQ(PublicDevmode()->dmPaperLength, 1500);
  EXPECT_EQ(PublicDevmode()->dmFields, 0xEu);
  EXPECT_EQ(OptionOf(*paper_), "SpecifySize");

  // A size the DEVMODE's 16-bit fields cannot hold is refused, nothing cut.
  Store("CustomPageWidth", "40000");
  EXPECT_EQ(Set(*paper_, "SpecifySize"), E_FAIL);
  EXPECT_EQ(PublicDevmode()->dmPaperWidth, 1000);
}

TEST_F(PaperSizeUniTest, UserSizeDevmodeReadsAsLocalFormOrCustomSize) {
  StartUni();
  AddLocalForm(WSTR("My A4"), 210000, 297000);
  std::vector<BYTE> local = NewDevmode();
  auto* dm = reinterpret_cast<DEVMODEW*>(local.data());
  dm->dmFields = 0xE;
  dm->dmPaperSize = 256;
  dm->dmPaperWidth = 2100;
  dm->dmPaperLength = 2970;
  EXPECT_EQ(OptionIn(*paper_, local), "QVL_1");
  dm->dmPaperWidth = 1000;
  EXPECT_EQ(OptionIn(*paper_, local), "SpecifySize");
  // Before any settings are loaded the description feature's stored option
  // answers, with the same rule for a user-defined paper.
  const PRINT_FEATURE_OPTION stored{"PaperSize", "A4"};
  DWORD result = 0;
  ASSERT_EQ(manager_->Models().GetModel(Qvpf::kModelPlugIn)->SetOption(&stored, &result), S_OK);
  manager_->SetSettingsOccasion(Qvpf::kOccasionNone);
  EXPECT_EQ(OptionOf(*paper_), "A4");
  PublicDevmode()->dmPaperSize = 256;
  EXPECT_EQ(OptionOf(*paper_), "SpecifySize");
}

TEST_F(PaperSizeUniTest, CustomImageableAreaCentresThePrintableWidth) {
  StartUni("*MasterUnits: PAIR(25400, 25400)");  // one unit is a thousandth of a millimetre
  AddLocalForm(WSTR("My A4"), 210000, 297000);
  Store("CustomPageWidth", "1000");
  Store("CustomPageLength", "1500");
  EXPECT_EQ(Dimension("SpecifySize"), (std::vector<int32_t>{100000, 150000}));
  EXPECT_EQ(Area("SpecifySize"), (std::vector<int32_t>{10000, 145000, 90000, 5000}));
  Store("CustomPageWidth", "800");
  EXPECT_EQ(Area("SpecifySize"), (std::vector<int32_t>{0, 145000, 80000, 5000}));
  EXPECT_EQ(Area("QVL_1"), (std::vector<int32_t>{65000, 292000, 145000, 5000}));
}

}  // namespace
}  // namespace papertest
