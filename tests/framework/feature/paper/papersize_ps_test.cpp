// "PaperSize" with the PostScript core over the sample description: the
// option list from the three sources by the flag combinations, the choice
// written to and read from the DEVMODE, the custom size as two core pairs,
// the record attributes, and the locale default.
#include "framework/feature/paper/papersize_ps.h"
#include "platform/wstring.h"

#include "tests/framework/feature/paper/paper_test_support.h"

namespace papertest {
namespace {

using Qvpf::CFeature_PaperSize_PS;
using Strings = std::vector<std::string>;

class PaperSizePsTest : public PaperFeatureTest {
 protected:
  // The sample with two user forms of the spooler (one too small for the
  // custom-size limits) and two per-user forms (one too large).
  void StartWithForms(const char* extra = nullptr) {
    if (extra != nullptr) WithSample(extra);
    Start();
    AddSpoolerForm(WSTR("Photo 10x15"), 100000, 150000);  // position 119
    AddSpoolerForm(WSTR("Tiny"), 50000, 50000);           // position 120
    AddLocalForm(WSTR("My A4"), 210000, 297000);          // QVL_1
    AddLocalForm(WSTR("Huge"), 400000, 400000);           // QVL_2
    paper_ = Add<CFeature_PaperSize_PS>("PaperSize");
  }

  std::vector<BYTE> NewDevmodeWith(short paperSize, short width, short length, DWORD fields) {
    std::vector<BYTE> buffer = NewDevmode();
    auto* devmode = reinterpret_cast<DEVMODEW*>(buffer.data());
    devmode->dmFields = fields;
    devmode->dmPaperSize = paperSize;
    devmode->dmPaperWidth = width;
    devmode->dmPaperLength = length;
    return buffer;
  }

  CFeature_PaperSize_PS* paper_ = nullptr;
};

const Strings kFixed = {"Letter", "Legal", "A3", "A4", "A5", "B5"};

Strings Join(std::initializer_list<Strings> parts) {
  Strings all;
  for (const Strings& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST_F(PaperSizePsTest, FlagCombinationsSelectTheSources) {
  StartWithForms();
  // The sample's "@CM_PaperSize" offers the inch papers only for the inch
  // series.
  Store("RegionalPaperSetting", "Inch");

  struct Case {
    DWORD flags;
    const char* displayUserSize;
    Strings expected;
  };
  const Case cases[] = {
      {0, "On", Join({{"Letter", "Legal"}, {"QVC_119", "QVL_1", "SpecifySize"}})},
      {31, "On", Join({{"Letter", "Legal"}, {"QVC_119", "QVL_1", "SpecifySize"}})},
      {1, "On", {"Letter", "Legal"}},
      {33, "On", kFixed},
      {2, "On", {"SpecifySize"}},
      {4, "On", {"QVC_119"}},
      {4, "Off", {}},
      {8, "Off", {"QVL_1"}},
      {12, "On", {"QVC_119", "QVL_1"}},
      {0, "Off", {"Letter", "Legal", "QVL_1", "SpecifySize"}},
      // Without devmode emulation the other spooler forms never appear.
      {16, "On", {}},
      {63, "On", Join({kFixed, {"QVC_119", "QVL_1", "SpecifySize"}})},
  };
  for (const Case& c : cases) {
    Store("pfsst_DisplayUserSize", c.displayUserSize);
    EXPECT_EQ(List(*paper_, c.flags), c.expected) << "flags " << c.flags << ", user size " << c.displayUserSize;
  }
  Store("RegionalPaperSetting", "Mm");
  EXPECT_EQ(List(*paper_, 1), kFixed);
}

TEST_F(PaperSizePsTest, DevmodeEmulationAddsTheOtherSpoolerForms) {
  StartWithForms();
  manager_->emulation = true;
  EXPECT_EQ(List(*paper_, 16), Strings{}) << "only while user forms are shown";
  Store("pfsst_DisplayUserSize", "On");
  const Strings other = List(*paper_, 16);
  auto has = [&](const char* option) { return std::find(other.begin(), other.end(), option) != other.end(); };
  EXPECT_TRUE(has("QVC_3"));     // Tabloid: no Fixed paper of that name
  EXPECT_TRUE(has("QVC_2"));     // Letter Small
  EXPECT_FALSE(has("QVC_9"));    // A4 is offered as a Fixed paper
  EXPECT_FALSE(has("QVC_48"));   // Reserved48, 1 x 1: outside the limits
  EXPECT_FALSE(has("QVC_119"));  // a user form, not another one
  // The full list ends with them, after "SpecifySize".
  const Strings all = List(*paper_, 0);
  const auto custom = std::find(all.begin(), all.end(), "SpecifySize");
  ASSERT_NE(custom, all.end());
  EXPECT_EQ(Strings(custom + 1, all.end()), other);
}

TEST_F(PaperSizePsTest, OversizedPaperHiddenByTheCannotOutputMacro) {
  StartWithForms("*ConstraintMacro: CM_PaperSize_Fixed_CannotOutput\n{\n *Return: LIST(A3,Legal)\n}\n");
  Store("DisplayOversizedPaper", "Off");
  EXPECT_EQ(List(*paper_, 33), Strings({"Letter", "A4", "A5", "B5"}));
  Store("DisplayOversizedPaper", "On");
  EXPECT_EQ(List(*paper_, 33), kFixed);
}

TEST_F(PaperSizePsTest, WithoutTheCannotOutputMacroNoFixedPaperIsHidden) {
  // The sample has no such macro: while oversized papers are hidden none
  // can be told apart, so no Fixed paper is offered at all.
  StartWithForms();
  Store("DisplayOversizedPaper", "Off");
  Store("pfsst_DisplayUserSize", "On");
  EXPECT_EQ(List(*paper_, 33), Strings{});
  EXPECT_EQ(List(*paper_, 0), Strings({"QVC_119", "QVL_1", "SpecifySize"}));
}

TEST_F(PaperSizePsTest, FixedPapersAreMatchedByTheCoreDisplayName) {
  // A5's core name is no spooler form: it has no record, although its
  // "*dmPaperSize:" names one. "SpecifySize" is the custom record.
  paperCore_.papers["A5"].displayName = WSTR("A5 Wide");
  StartWithForms();
  List(*paper_);
  ASSERT_EQ(paper_->FixedPapers().size(), 6u);
  std::vector<std::pair<std::string, int32_t>> records;
  for (const auto& record : paper_->FixedPapers()) records.emplace_back(record.optionName, record.id);
  EXPECT_EQ(records, (std::vector<std::pair<std::string, int32_t>>{
                         {"Letter", 1}, {"Legal", 5}, {"A3", 8}, {"A4", 9}, {"B5", 13}, {"SpecifySize", 32767}}));
  EXPECT_EQ(paper_->FixedPapers().back().formType, Qvpf::kFormTypeCustom);
  EXPECT_EQ(paper_->FixedPapers()[5].formName, WSTR("Custom Page Size"));
}

TEST_F(PaperSizePsTest, ChoosingACommonFormWritesItsIndex) {
  StartWithForms();
  PublicDevmode()->dmFields = 0x1000E;
  ASSERT_EQ(Set(*paper_, "QVC_119"), S_OK);
  EXPECT_EQ(PublicDevmode()->dmPaperSize, 119);
  EXPECT_EQ(PublicDevmode()->dmFields, 0x2u);  // form name, length and width bits cleared
  EXPECT_EQ(Current("SelectedFormName"), "Photo 10x15");
  EXPECT_EQ(Current("SelectedFormType"), "Common");
  EXPECT_EQ(OptionOf(*paper_), "QVC_119");
}

TEST_F(PaperSizePsTest, ChoosingALocalFormWritesAUserSize) {
  StartWithForms();
  PublicDevmode()->dmFields = 0x10000;
  ASSERT_EQ(Set(*paper_, "QVL_1"), S_OK);
  EXPECT_EQ(PublicDevmode()->dmPaperSize, 256);
  EXPECT_EQ(PublicDevmode()->dmPaperWidth, 2100);
  EXPECT_EQ(PublicDevmode()->dmPaperLength, 2970);
  EXPECT_EQ(PublicDevmode()->dmFields, 0xEu);
  EXPECT_EQ(Current("SelectedFormName"), "My A4");
  EXPECT_EQ(Current("SelectedFormType"), "Local");
  EXPECT_TRUE(paper_->DevmodeWritten());

  // A DEVMODE of the same size reads back as the per-user form; another
  // size matches no record and the core's own answer stands.
  std::vector<BYTE> same = NewDevmodeWith(256, 2100, 2970, 0xE);
  EXPECT_EQ(OptionIn(*paper_, same), "QVL_1");
  std::vector<BYTE> other = NewDevmodeWith(256, 1000, 1500, 0xE);
  EXPECT_EQ(OptionIn(*paper_, other), "Letter");  // the core's current page size
  // Without DM_PAPERSIZE the paper number is not looked at.
  std::vector<BYTE> unset = NewDevmodeWith(9, 0, 0, 0);
  EXPECT_EQ(OptionIn(*paper_, unset), "Letter");
  std::vector<BYTE> a4 = NewDevmodeWith(9, 0, 0, 0x2);
  EXPECT_EQ(OptionIn(*paper_, a4), "A4");
}

TEST_F(PaperSizePsTest, StoredSelectionWinsOverTheBoundDevmode) {
  StartWithForms();
  Store("SelectedFormName", "My A4");
  Store("SelectedFormType", "Local");
  // The bound DEVMODE says A4 by number.
  EXPECT_EQ(OptionOf(*paper_), "QVL_1");

  // At occasions 3 and 4, before anything was written through the
  // feature, the bound DEVMODE decides.
  manager_->SetSettingsOccasion(3);
  EXPECT_EQ(OptionOf(*paper_), "A4");
  ASSERT_EQ(Set(*paper_, "QVC_119"), S_OK);
  PublicDevmode()->dmPaperSize = 9;  // the application changes the sheet
  EXPECT_EQ(OptionOf(*paper_), "QVC_119");

  // Occasion 0 (and before any load) asks the core.
  manager_->SetSettingsOccasion(0);
  EXPECT_EQ(OptionOf(*paper_), "Letter");
}

TEST_F(PaperSizePsTest, SelectionOfAFixedPaperIsFoundByItsFormName) {
  StartWithForms();
  ASSERT_EQ(Set(*paper_, "A4"), S_OK);
  EXPECT_EQ(paperCore_.Current("PageSize"), "A4");
  EXPECT_EQ(Current("SelectedFormName"), "A4");
  EXPECT_EQ(Current("SelectedFormType"), "Fixed");
  PublicDevmode()->dmPaperSize = 1;
  EXPECT_EQ(OptionOf(*paper_), "A4");
}

TEST_F(PaperSizePsTest, WritingAnotherDevmodeLeavesTheCurrentSelection) {
  StartWithForms();
  ASSERT_EQ(Set(*paper_, "QVC_119"), S_OK);
  std::vector<BYTE> foreign = ForeignDevmode();
  const PRINT_FEATURE_OPTION pair{"PaperSize", "QVL_1"};
  DWORD written = 0, result = 0;
  ASSERT_EQ(paper_->SetOptionsInDevmode(reinterpret_cast<DEVMODEW*>(foreign.data()),
                                        static_cast<DWORD>(foreign.size()), FALSE, &pair, 1, &written, &result),
            S_OK);
  EXPECT_EQ(reinterpret_cast<DEVMODEW*>(foreign.data())->dmPaperSize, 256);
  // The DEVMODE carries its own selection; the current one stays.
  EXPECT_EQ(OptionInDevmode("SelectedFormName", foreign), "My A4");
  EXPECT_EQ(OptionInDevmode("SelectedFormType", foreign), "Local");
  EXPECT_EQ(OptionIn(*paper_, foreign), "QVL_1");
  EXPECT_EQ(Current("SelectedFormName"), "Photo 10x15");
  EXPECT_EQ(Current("SelectedFormType"), "Common");
  EXPECT_EQ(PublicDevmode()->dmPaperSize, 119);
  EXPECT_EQ(OptionOf(*paper_), "QVC_119");
}

TEST_F(PaperSizePsTest, CustomSizeIsWrittenAsTwoCorePairs) {
  StartWithForms();
  struct Case {
    const char* width;
    const char* length;
    const char* text;
  };
  for (const Case& c : {Case{"2100", "2970", "595 842 0 0 ShortEdge"}, Case{"1000", "1000", "283 283 0 0 ShortEdge"}}) {
    Store("CustomPageWidth", c.width);
    Store("CustomPageLength", c.length);
    paperCore_.pairsSet.clear();
    ASSERT_EQ(Set(*paper_, "SpecifySize"), S_OK);
    EXPECT_EQ(paperCore_.pairsSet, Strings({"PageSize=CustomPageSize", std::string("%CustomPageSize=") + c.text}));
  }
  EXPECT_EQ(Current("SelectedFormType"), "Custom");
  EXPECT_EQ(Current("SelectedFormName"), "Custom Page Size");
}

TEST_F(PaperSizePsTest, UnknownOptionIsRefusedAndWritesNothing) {
  StartWithForms();
  Store("SelectedFormName", "My A4");
  PublicDevmode()->dmPaperSize = 9;
  EXPECT_EQ(Set(*paper_, "QVC_999"), E_FAIL);
  EXPECT_EQ(Set(*paper_, "Tabloid"), E_FAIL);  // no core page size, no record
  EXPECT_EQ(Current("SelectedFormName"), "My A4");
  EXPECT_EQ(PublicDevmode()->dmPaperSize, 9);
  EXPECT_FALSE(paper_->DevmodeWritten());
  for (const char* attribute : {"PaperDimension", "ImageableArea", "FormID", "FormType", "FormName", "DisplayName"})
    EXPECT_EQ(Ask(*paper_, "QVC_999", attribute).hr, E_FAIL) << attribute;
}

TEST_F(PaperSizePsTest, RecordAttributes) {
  StartWithForms();
  const Answer dimension = Ask(*paper_, "A4", "PaperDimension");
  EXPECT_EQ(dimension.type, Qvpf::kAttributeSize);
  EXPECT_EQ(dimension.size, 8u);
  EXPECT_EQ(dimension.Numbers(2), (std::vector<int32_t>{210000, 297000}));
  EXPECT_EQ(Ask(*paper_, "QVL_1", "PaperDimension").Numbers(2), (std::vector<int32_t>{210000, 297000}));

  const Answer id = Ask(*paper_, "A4", "FormID");
  EXPECT_EQ(id.type, Qvpf::kAttributeDword);
  EXPECT_EQ(id.Numbers(1), std::vector<int32_t>{9});
  EXPECT_EQ(Ask(*paper_, "QVL_1", "FormID").Numbers(1), std::vector<int32_t>{256});
  const Answer type = Ask(*paper_, "QVL_1", "FormType");
  EXPECT_EQ(type.type, Qvpf::kAttributeInt);
  EXPECT_EQ(type.Numbers(1), std::vector<int32_t>{2});

  // Wide texts are terminated and their size counts the terminator.
  const Answer name = Ask(*paper_, "QVC_119", "FormName");
  EXPECT_EQ(name.type, Qvpf::kAttributeUnicode);
  EXPECT_EQ(name.size, (11u + 1) * 2);
  EXPECT_EQ(name.Text(), "Photo 10x15");

  // Display names: the description's for Fixed papers, the name with
  // dimensions for user forms; under devmode emulation the spooler form's
  // name for Fixed and Common records.
  EXPECT_EQ(Ask(*paper_, "B5", "DisplayName").Text(), "B5 (JIS)");
  EXPECT_EQ(Ask(*paper_, "SpecifySize", "DisplayName").Text(), "Custom Size");
  const std::string withSize = Ask(*paper_, "QVC_119", "DisplayName").Text();
  EXPECT_NE(withSize.find("Photo 10x15 ("), std::string::npos) << withSize;
  manager_->emulation = true;
  EXPECT_EQ(Ask(*paper_, "QVC_119", "DisplayName").Text(), "Photo 10x15");
  EXPECT_EQ(Ask(*paper_, "QVC_119", "DisplayNameBase").Text(), withSize);
  EXPECT_EQ(Ask(*paper_, "QVL_1", "DisplayName").Text(), Ask(*paper_, "QVL_1", "DisplayNameBase").Text());
}

TEST_F(PaperSizePsTest, ImageableAreasKeepTheirSidesApart) {
  // A4 of the core: left 4000, right margin 4000, top margin 7000, bottom
  // margin 5000 (PostScript coordinates: 4000, 290000, 206000, 5000).
  paperCore_.papers["A4"].area[0] = 4000;
  paperCore_.papers["A4"].area[1] = 290000;
  paperCore_.papers["A4"].area[2] = 206000;
  paperCore_.papers["A4"].area[3] = 5000;
  // Hardware margins left 1000, top 2000, right 3000, bottom 4000.
  paperCore_.hwMargins[0] = 1000;
  paperCore_.hwMargins[1] = 2000;
  paperCore_.hwMargins[2] = 3000;
  paperCore_.hwMargins[3] = 4000;
  StartWithForms();

  // Left, lower edge, right, upper edge, both edges from the top.
  const Answer a4 = Ask(*paper_, "A4", "ImageableArea");
  EXPECT_EQ(a4.type, Qvpf::kAttributeRect);
  EXPECT_EQ(a4.size, 16u);
  EXPECT_EQ(a4.Numbers(4), (std::vector<int32_t>{4000, 292000, 206000, 7000}));
  EXPECT_EQ(Ask(*paper_, "QVL_1", "ImageableArea").Numbers(4), (std::vector<int32_t>{1000, 293000, 207000, 2000}));
  EXPECT_EQ(Ask(*paper_, "QVC_119", "ImageableArea").Numbers(4), (std::vector<int32_t>{1000, 146000, 97000, 2000}));

  // The custom size follows "CustomPageWidth" and "CustomPageLength".
  Store("CustomPageWidth", "1000");
  Store("CustomPageLength", "2000");
  EXPECT_EQ(Ask(*paper_, "SpecifySize", "PaperDimension").Numbers(2), (std::vector<int32_t>{100000, 200000}));
  EXPECT_EQ(Ask(*paper_, "SpecifySize", "ImageableArea").Numbers(4), (std::vector<int32_t>{1000, 196000, 97000, 2000}));
}

TEST_F(PaperSizePsTest, LocaleDefaultPaper) {
  StartWithForms();
  struct Case {
    DWORD country;
    const char* paper;
  };
  for (const Case& c : {Case{1, "Letter"}, Case{2, "Letter"}, Case{52, "Letter"}, Case{599, "Letter"},
                        Case{55, "A4"}, Case{593, "A4"}, Case{33, "A4"}, Case{49, "A4"}}) {
    SetCountry(c.country);
    const Answer answer = AskFeature(*paper_, "DefaultOption");
    EXPECT_EQ(answer.Text(), c.paper) << c.country;
    EXPECT_EQ(answer.type, Qvpf::kAttributeAscii);
    EXPECT_EQ(answer.size, std::strlen(c.paper) + 1);
  }
}

TEST_F(PaperSizePsTest, LengthConversions) {
  StartWithForms();
  EXPECT_EQ(paper_->LengthToPoints(210000, 1000, true), 595);
  EXPECT_EQ(paper_->LengthToPoints(297000, 1000, true), 842);
  EXPECT_EQ(paper_->LengthToPoints(-297000, 1000, true), -842);
  EXPECT_EQ(paper_->LengthToPoints(100000, 1000, false), 283);
  EXPECT_EQ(paper_->LengthToPoints(2000000000, 1, true), 0) << "a result beyond 32 bits is not wrapped";
  EXPECT_EQ(paper_->PointsToLength(595, 1000, true), 209900);
  EXPECT_EQ(paper_->PointsToLength(-72, 1000, true), -25400);
}

}  // namespace
}  // namespace papertest
