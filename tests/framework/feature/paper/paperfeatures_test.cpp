// The further paper-size features over a small description with the
// PostScript core: "OutputPaperSize" (options, default, the kept form
// checksum and per-user form size, the inherited value), "wmPreviewPaperSize",
// the margins entries' codes, the custom-size limits, and the factory.
#include <memory>

#include "framework/description/descriptionutil.h"
#include "framework/feature/paper/customsize.h"
#include "framework/feature/paper/marginspapersize.h"
#include "framework/feature/paper/outputpapersize.h"
#include "framework/feature/paper/paperfactory.h"
#include "framework/feature/paper/papersize_ps.h"
#include "framework/feature/paper/papersize_uni.h"
#include "framework/feature/paper/previewpapersize.h"
#include "platform/wstring.h"
#include "tests/framework/feature/paper/paper_test_support.h"

namespace papertest {
namespace {

using Strings = std::vector<std::string>;

// Builds the text of one feature block. The order is fixed: the four standard keywords, then extra
// as it stands, then the options, which get no blocks of their own. Since extra is pasted in
// unchanged, it has to bring its own line ends, as " *MinValue: 900\n" does.
std::string Feature(const char* name, const char* type, const char* input, const char* def,
                    std::initializer_list<const char*> options = {}, const char* extra = "") {
  std::string text = std::string("*Feature: ") + name + "\n{\n *OEMDataType: OEMDM_MUST\n *DataType: " + type +
                     "\n *InputType: " + input + "\n *DefaultOption: " + def + "\n" + extra;
  for (const char* option : options) text += std::string(" *Option: ") + option + "\n";
  return text + "}\n";
}

// Only the version differs between callers. The custom-limits test passes older and unreadable
// versions to see where the limits then come from; everything else in the description stays the
// same for each test.
std::string FeaturesDescription(const char* specVersion = "3.2") {
  std::string text = std::string("*KWLSpecVersion: ") + specVersion + "\n*MaxCommonForm: 64\n*MaxLocalForm: 32\n";
  // The papers differ on purpose. A4 has its code in hexadecimal while the others are decimal, and
  // A5 has none at all, which is what the margins tests use to get a refusal. "SpecifySize" is an
  // option here but is left out of the output, preview and margins lists expected below.
  text +=
      "*Feature: PaperSize\n{\n *OEMDataType: OEMDM_MUST\n *DataType: SHORT\n *InputType: PickOne\n"
      " *PPDKeywordMap: PageSize\n *DefaultOption: A4\n"
      " *Option: Letter\n {\n  *Name: \"Letter\"\n  *PPDKeywordMap: Letter\n  *DdmMap: 1\n }\n"
      " *Option: Legal\n {\n  *Name: \"Legal\"\n  *PPDKeywordMap: Legal\n  *DdmMap: 5\n }\n"
      " *Option: A4\n {\n  *Name: \"A4\"\n  *PPDKeywordMap: A4\n  *DdmMap: 0x9\n }\n"
      " *Option: A3\n {\n  *Name: \"A3\"\n  *PPDKeywordMap: A3\n  *DdmMap: 8\n }\n"
      " *Option: A5\n {\n  *Name: \"A5\"\n  *PPDKeywordMap: A5\n }\n"
      " *Option: SpecifySize\n {\n  *Name: \"Custom Size\"\n  *PPDKeywordMap: CustomPageSize\n  *DdmMap: 256\n }\n}\n";
  // These limits are in tenths of a millimetre, while form sizes are in thousandths, so 3048 here
  // admits a form up to 304800 wide.
  text += Feature("CustomPageWidth", "LONG", "Integer", "2100", {}, " *MinValue: 900\n *MaxValue: 3048\n");
  text += Feature("CustomPageLength", "LONG", "Integer", "2970", {}, " *MinValue: 1390\n *MaxValue: 12000\n");
  // Option names of the paper features are kept as texts: user forms are
  // no options of the description.
  text += Feature("OutputPaperSize", "STR(16)", "String", "SameAsPaperSize", {}, " *InheritFrom: PreviousOutput\n");
  // "INITIAL" marks that there is nothing to inherit. "OutputPaperSize" names this feature in
  // "*InheritFrom:", and any other value found here is taken over and then reset.
  text += Feature("PreviousOutput", "STR(16)", "String", "INITIAL");
  text += Feature("OutputFilter", "BYTE", "PickOne", "Off", {"Off", "On"});
  // The minimum is negative because the 16-bit checksum is kept as a signed number: 0xFFFF would
  // be stored as -1. The default 0 stands for no checksum kept.
  text += Feature("SelectedOutputFormCRC", "LONG", "Integer", "0", {}, " *MinValue: -32768\n *MaxValue: 65535\n");
  text += Feature("SelectedLocalFormWidth", "LONG", "Integer", "0", {}, " *MinValue: 0\n *MaxValue: 9999999\n");
  text += Feature("SelectedLocalFormLength", "LONG", "Integer", "0", {}, " *MinValue: 0\n *MaxValue: 9999999\n");
  text += Feature("OutputPaperSizeGetOptionCustomSize", "BYTE", "PickOne", "False", {"False", "True"});
  text += Feature("wmPreviewPaperSize", "STR(16)", "String", "A4");
  for (const char* entry : {"MarginsEntry1_PaperSize", "MarginsEntry2_PaperSize"})
    text += Feature(entry, "STR(8)", "String", "0");
  text += Feature("pfsst_DisplayUserSize", "BYTE", "PickOne", "On", {"Off", "On"});
  text += Feature("DisplayOversizedPaper", "BYTE", "PickOne", "On", {"Off", "On"});
  text += Feature("SelectedFormName", "STR(64)", "String", "\"\"");
  text += Feature("SelectedFormType", "STR(8)", "String", "\"\"");
  // Each macro shapes one list below. A3 is cut from the output list, Legal from the preview list,
  // and the first margins entry is held to Letter and A4. The second margins entry has no macro,
  // so the tests can compare a restricted entry with an unrestricted one.
  text +=
      "*ConstraintMacro: CM_OutputPaperSize\n{\n *Switch: OutputFilter\n {\n  *Case: On\n  {\n"
      "   *Return: LIST(Letter,A4)\n  }\n }\n *Return: LIST(SameAsPaperSize,Letter,Legal,A4,A3,A5)\n}\n"
      "*ConstraintMacro: CM_PaperSize_Fixed_CannotOutput\n{\n *Return: LIST(A3)\n}\n"
      "*ConstraintMacro: CM_PaperSize_LONGX\n{\n *Return: LIST(Legal)\n}\n"
      "*ConstraintMacro: CM_MarginsEntry1_PaperSize\n{\n *Return: LIST(Letter,A4)\n}\n";
  return text;
}

// Recomputes a form name's checksum independently of the features, so expected values need no
// literals. Each character goes in as two bytes, low byte first: "A" gives 0x41, 0x00. Another
// byte order would give another checksum for the same name.
WORD ChecksumOf(const WString& text, bool withTerminator) {
  std::vector<BYTE> bytes;
  for (WCHAR c : text) {
    bytes.push_back(static_cast<BYTE>(c & 0xFF));
    bytes.push_back(static_cast<BYTE>(c >> 8));
  }
  // One zero character, thus two zero bytes. The margins codes include it in the sum and the
  // output checksum does not, so the same name gives different input for the two.
  if (withTerminator) bytes.insert(bytes.end(), {0, 0});
  return Qvpf::Crc16Checksum(bytes.data(), bytes.size());
}

class PaperFeaturesTest : public PaperFeatureTest {
 protected:
  // Common starting point: one spooler form and one per-user form inside the custom-size limits,
  // one per-user form outside them, and "PaperSize" added before the features that draw on it. The
  // description text is held in a member, so the pointer given to Start stays valid until text_ is
  // assigned again.
  void StartFeatures(const char* specVersion = "3.2") {
    text_ = FeaturesDescription(specVersion);
    Start(text_.c_str());
    AddSpoolerForm(WSTR("Photo 10x15"), 100000, 150000);  // QVC_119
    AddLocalForm(WSTR("My A4"), 210000, 297000);          // QVL_1
    AddLocalForm(WSTR("Huge"), 400000, 400000);           // QVL_2, beyond the limits
    // "Huge" above is 400000 wide against a limit of 304800, so no list offers it. It still uses
    // up the number QVL_2, which is why a per-user form added later by a test becomes QVL_3.
    paper_ = Add<Qvpf::CFeature_PaperSize_PS>("PaperSize");
    Store("pfsst_DisplayUserSize", "On");
  }
  // Reads the plug-in model directly, without the feature object, so a test can tell the stored
  // text from what the feature makes of it: a margins entry stores "9" but reads back as "A4". A
  // failed read gives a marker text that no expected value equals.
  std::string Stored(const char* feature) {
    const char* option = nullptr;
    if (manager_->Models().GetModel(Qvpf::kModelPlugIn)->GetOption(feature, &option) != S_OK || option == nullptr)
      return "<fails>";
    return option;
  }
  // Writes to the plug-in model without passing through the feature, which allows values that the
  // feature itself would refuse or translate. A failed assertion here leaves only this helper; the
  // calling test runs on.
  void StoreRaw(const char* feature, const char* option) {
    const PRINT_FEATURE_OPTION pair{feature, option};
    DWORD result = 0;
    ASSERT_EQ(manager_->Models().GetModel(Qvpf::kModelPlugIn)->SetOption(&pair, &result), S_OK);
  }

  std::string text_;
  // Null until StartFeatures has run, so a test has to call that first.
  Qvpf::CFeature_PaperSize_PS* paper_ = nullptr;
};

// ---------------------------------------------------------------------------
// OutputPaperSize

TEST_F(PaperFeaturesTest, OutputOptionsAndDefault) {
  StartFeatures();
  auto* output = Add<Qvpf::CFeature_OutputPaperSize>("OutputPaperSize");
  // A3 cannot be output even while oversized papers are shown; the user
  // forms follow within the custom-size limits.
  EXPECT_EQ(List(*output), (Strings{"SameAsPaperSize", "Letter", "Legal", "A4", "A5", "QVC_119", "QVL_1"}));
  const Answer def = AskFeature(*output, "DefaultOption");
  EXPECT_EQ(def.Text(), "SameAsPaperSize");
  // Sizes of narrow texts count the terminator: 15 characters and one zero.
  EXPECT_EQ(def.size, 16u);

  // "@CM_OutputPaperSize" filters the first part, "SameAsPaperSize"
  // included, and then no longer offers it as the default.
  Store("OutputFilter", "On");
  // Legal and A5 are gone with "SameAsPaperSize", but both user forms remain: the macro only acts
  // on the papers of the description.
  EXPECT_EQ(List(*output), (Strings{"Letter", "A4", "QVC_119", "QVL_1"}));
  // With "SameAsPaperSize" filtered out, the default depends on the country: A4 as the test
  // starts, Letter once the country is 1.
  EXPECT_EQ(AskFeature(*output, "DefaultOption").Text(), "A4");
  SetCountry(1);
  EXPECT_EQ(AskFeature(*output, "DefaultOption").Text(), "Letter");
}

// The output list fetches the forms once per list, through the user-form
// listing of "PaperSize"; the Fixed papers' listing keeps those forms.
TEST_F(PaperFeaturesTest, EachOutputListTakesTheFormsAsTheyAreNow) {
  StartFeatures();
  auto* output = Add<Qvpf::CFeature_OutputPaperSize>("OutputPaperSize");
  EXPECT_EQ(List(*output), (Strings{"SameAsPaperSize", "Letter", "Legal", "A4", "A5", "QVC_119", "QVL_1"}));
  AddLocalForm(WSTR("Later"), 200000, 300000);
  // "Later" already exists, but the keep flag makes this listing reuse the forms fetched by the
  // last output list. Only after the next output list does the same question, asked again below,
  // include QVL_3.
  EXPECT_EQ(List(*paper_, Qvpf::kPaperListLocal | Qvpf::kPaperListKeepUserForms), (Strings{"QVL_1"}));
  EXPECT_EQ(List(*output),
            (Strings{"SameAsPaperSize", "Letter", "Legal", "A4", "A5", "QVC_119", "QVL_1", "QVL_3"}));
  EXPECT_EQ(List(*paper_, Qvpf::kPaperListLocal | Qvpf::kPaperListKeepUserForms), (Strings{"QVL_1", "QVL_3"}));
}

TEST_F(PaperFeaturesTest, OutputAttributesComeFromPaperSize) {
  StartFeatures();
  auto* output = Add<Qvpf::CFeature_OutputPaperSize>("OutputPaperSize");
  EXPECT_EQ(Ask(*output, "SameAsPaperSize", "DisplayName").Text(), "Same as Paper Size");
  const Answer formName = Ask(*output, "SameAsPaperSize", "FormName");
  // A single backslash serves as the form name of "SameAsPaperSize". It is also the text whose
  // checksum is kept when that option is chosen.
  EXPECT_EQ(formName.Text(), "\\");
  EXPECT_EQ(formName.type, Qvpf::kAttributeUnicode);
  // Other attributes of "SameAsPaperSize" are those of the current paper.
  ASSERT_EQ(Set(*paper_, "QVL_1"), S_OK);
  // 256 is the form number of the per-user form just chosen for "PaperSize", which shows that the
  // question was passed on to the current paper.
  EXPECT_EQ(Ask(*output, "SameAsPaperSize", "FormID").Numbers(1), std::vector<int32_t>{256});
  // User forms show their names with dimensions even under emulation.
  manager_->emulation = true;
  // The comparison uses "DisplayNameBase" because under emulation the "DisplayName" of "PaperSize"
  // itself drops the dimensions from a spooler form's name.
  EXPECT_EQ(Ask(*output, "QVC_119", "DisplayName").Text(), Ask(*paper_, "QVC_119", "DisplayNameBase").Text());
  EXPECT_EQ(Ask(*output, "A4", "PaperDimension").Numbers(2), (std::vector<int32_t>{210000, 297000}));
}

TEST_F(PaperFeaturesTest, ChoosingAnOutputFormKeepsItsChecksumAndSize) {
  StartFeatures();
  auto* output = Add<Qvpf::CFeature_OutputPaperSize>("OutputPaperSize");
  ASSERT_EQ(Set(*output, "SameAsPaperSize"), S_OK);
  // The cast to a signed 16-bit number matches how the checksum is stored. Without it, a checksum
  // of 0x8000 or more would be compared as a positive number with a negative text.
  EXPECT_EQ(Current("SelectedOutputFormCRC"), std::to_string(static_cast<int16_t>(ChecksumOf(WSTR("\\"), false))));

  ASSERT_EQ(Set(*output, "QVL_1"), S_OK);
  EXPECT_EQ(Stored("OutputPaperSize"), "QVL_1");
  EXPECT_EQ(Current("SelectedOutputFormCRC"), std::to_string(static_cast<int16_t>(ChecksumOf(WSTR("My A4"), false))));
  // The size is kept beside the option because a reader without the user interface answers with
  // the custom size instead of the form, as the second half of this test shows.
  EXPECT_EQ(Current("SelectedLocalFormWidth"), "210000");
  EXPECT_EQ(Current("SelectedLocalFormLength"), "297000");
  EXPECT_EQ(OptionOf(*output), "QVL_1");

  // A reader without the user interface (the renderer) gets the custom size
  // with the kept dimensions, unless told to keep the form.
  ASSERT_EQ(manager_->Initialize(false), S_OK);
  EXPECT_EQ(OptionOf(*output), "SpecifySize");
  EXPECT_EQ(Ask(*output, "SpecifySize", "PaperDimension").Numbers(2), (std::vector<int32_t>{210000, 297000}));
  Store("OutputPaperSizeGetOptionCustomSize", "True");
  // The stored option was QVL_1 all along; only the answer given to the reader changed.
  EXPECT_EQ(OptionOf(*output), "QVL_1");
}

TEST_F(PaperFeaturesTest, ChangedOutputFormFallsBackToTheFactoryDefault) {
  StartFeatures();
  auto* output = Add<Qvpf::CFeature_OutputPaperSize>("OutputPaperSize");
  ASSERT_EQ(Set(*output, "QVC_119"), S_OK);
  EXPECT_EQ(OptionOf(*output), "QVC_119");
  // The form behind the option is another one now.
  Store("SelectedOutputFormCRC", "4711");
  EXPECT_EQ(OptionOf(*output), "SameAsPaperSize");
  // The fallback also replaced the stored checksum, so 4711 is gone and the kept value fits the
  // new option again. This has to be checked after the option was read, since that read brings the
  // change about.
  EXPECT_EQ(Current("SelectedOutputFormCRC"), std::to_string(static_cast<int16_t>(ChecksumOf(WSTR("\\"), false))));
  // No checksum kept: nothing to compare.
  StoreRaw("OutputPaperSize", "QVC_119");
  // Choosing the form through the feature would have kept a checksum with it. The option was
  // therefore written straight into the model, and 0 clears the checksum left by the fallback.
  Store("SelectedOutputFormCRC", "0");
  EXPECT_EQ(OptionOf(*output), "QVC_119");
}

TEST_F(PaperFeaturesTest, OutputTakesOverTheInheritedValueOnce) {
  StartFeatures();
  auto* output = Add<Qvpf::CFeature_OutputPaperSize>("OutputPaperSize");
  Store("PreviousOutput", "A4");
  EXPECT_EQ(OptionOf(*output), "A4");
  // Taking the value over resets its source. If "A4" stayed here, it would be taken over again on
  // the next read and displace the Letter chosen below.
  EXPECT_EQ(Current("PreviousOutput"), "INITIAL");
  ASSERT_EQ(Set(*output, "Letter"), S_OK);
  EXPECT_EQ(OptionOf(*output), "Letter");
}

TEST_F(PaperFeaturesTest, WritingAnotherDevmodeKeepsTheCurrentOutputChecksum) {
  StartFeatures();
  auto* output = Add<Qvpf::CFeature_OutputPaperSize>("OutputPaperSize");
  ASSERT_EQ(Set(*output, "A4"), S_OK);
  // The checksum of "A4", taken before the foreign devmode is written so that a change to the
  // current settings would show.
  const std::string before = Current("SelectedOutputFormCRC");
  std::vector<BYTE> foreign = ForeignDevmode();
  const PRINT_FEATURE_OPTION pair{"OutputPaperSize", "QVL_1"};
  DWORD written = 0, result = 0;
  ASSERT_EQ(output->SetOptionsInDevmode(reinterpret_cast<DEVMODEW*>(foreign.data()),
                                        static_cast<DWORD>(foreign.size()), FALSE, &pair, 1, &written, &result),
            S_OK);
  EXPECT_EQ(OptionInDevmode("OutputPaperSize", foreign), "QVL_1");
  // The foreign devmode gets the complete set for its own form: option, checksum and size. If any
  // part went to the current settings instead, the form would no longer match its checksum on one
  // side or the other.
  EXPECT_EQ(OptionInDevmode("SelectedOutputFormCRC", foreign),
            std::to_string(static_cast<int16_t>(ChecksumOf(WSTR("My A4"), false))));
  EXPECT_EQ(OptionInDevmode("SelectedLocalFormWidth", foreign), "210000");
  EXPECT_EQ(Current("SelectedOutputFormCRC"), before);
  // Still 0, because neither choosing A4 nor writing the other devmode put a per-user form's size
  // into the current settings.
  EXPECT_EQ(Current("SelectedLocalFormWidth"), "0");
}

// ---------------------------------------------------------------------------
// wmPreviewPaperSize

TEST_F(PaperFeaturesTest, PreviewOffersNeitherLongPapersNorTheCustomSize) {
  StartFeatures();
  auto* preview = Add<Qvpf::CFeature_wmPreviewPaperSize>("wmPreviewPaperSize");
  // Legal is missing because "CM_PaperSize_LONGX" lists it. A3 is offered here although the output
  // list never has it, since oversized papers are being shown.
  EXPECT_EQ(List(*preview), (Strings{"Letter", "A4", "A3", "A5", "QVC_119", "QVL_1"}));
  manager_->emulation = true;
  EXPECT_EQ(Ask(*preview, "QVC_119", "DisplayName").Text(), Ask(*paper_, "QVC_119", "DisplayNameBase").Text());
  EXPECT_EQ(AskFeature(*preview, "DefaultOption").Text(), "A4");
}

// ---------------------------------------------------------------------------
// Margins entries

TEST_F(PaperFeaturesTest, MarginsOptionsAndDefaults) {
  StartFeatures();
  auto* first = Add<Qvpf::CFeature_MarginsPaperSize>("MarginsEntry1_PaperSize");
  auto* second = Add<Qvpf::CFeature_MarginsPaperSize>("MarginsEntry2_PaperSize");
  // The first entry is limited by its own macro. Neither entry offers QVL_1, although that form is
  // within the limits: of the user forms, only the spooler's appear.
  EXPECT_EQ(List(*first), (Strings{"NotDefined", "Letter", "A4", "QVC_119"}));
  // A5 has no "*DdmMap:" code to keep it by, so no entry offers it.
  EXPECT_EQ(List(*second), (Strings{"NotDefined", "Letter", "Legal", "A4", "A3", "QVC_119"}));
  // Both entries have the same "*DefaultOption: 0" in the description, yet the first answers with
  // a paper and the second with "NotDefined".
  EXPECT_EQ(AskFeature(*first, "DefaultOption").Text(), "A4");
  const Answer notDefined = AskFeature(*second, "DefaultOption");
  EXPECT_EQ(notDefined.Text(), "NotDefined");
  EXPECT_EQ(notDefined.size, 11u);
  EXPECT_EQ(Ask(*second, "NotDefined", "DisplayName").Text(), "Not Defined");
  EXPECT_EQ(Ask(*second, "A4", "PaperDimension").Numbers(2), (std::vector<int32_t>{210000, 297000}));
}

TEST_F(PaperFeaturesTest, MarginsValuesAreStoredAsCodes) {
  StartFeatures();
  auto* entry = Add<Qvpf::CFeature_MarginsPaperSize>("MarginsEntry2_PaperSize");
  const WORD rawFormCode = ChecksumOf(WSTR("Photo 10x15 "), true);  // the name before "(", one zero unit
  // Form codes start at 20000, which keeps them apart from the small "*DdmMap:" numbers. A
  // checksum of 4711 would become 24711, while 30000 would stay as it is. The largest shifted
  // value is 39999, so the sum cannot overflow a WORD.
  const WORD formCode = rawFormCode < 20000 ? static_cast<WORD>(rawFormCode + 20000) : rawFormCode;
  struct Case {
    const char* option;
    std::string stored;
    const char* readBack;
  };
  const Case cases[] = {
      {"A4", "9", "A4"},  // "*DdmMap:" 0x9
      {"Legal", "5", "Legal"},
      {"NotDefined", "0", "NotDefined"},
      {"QVC_119", std::to_string(formCode), "QVC_119"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Set(*entry, c.option), S_OK) << c.option;
    // Both directions are checked for each case: the model holds the number, and the feature turns
    // that number back into the option name.
    EXPECT_EQ(Stored("MarginsEntry2_PaperSize"), c.stored) << c.option;
    EXPECT_EQ(OptionOf(*entry), c.readBack) << c.option;
  }
  EXPECT_GE(formCode, 20000);
  // A paper without a code, and a name that is no paper, are refused with
  // their reason and leave the stored paper as it was.
  ASSERT_EQ(Set(*entry, "Legal"), S_OK);
  for (const char* refused : {"A5", "Tabloid"}) {
    EXPECT_NE(Set(*entry, refused), S_OK) << refused;
    // Legal was stored just before, so "5" proves that the refused write changed nothing, not even
    // to "0" for "NotDefined".
    EXPECT_EQ(Stored("MarginsEntry2_PaperSize"), "5") << refused;
    const PRINT_FEATURE_OPTION pair{"MarginsEntry2_PaperSize", refused};
    DWORD written = 0, result = 0;
    // The same refusal by the second way of writing. With a null devmode the value would land in
    // the plug-in model, so the stored code is checked once more afterwards.
    EXPECT_NE(entry->SetOptionsInDevmode(nullptr, 0, FALSE, &pair, 1, &written, &result), S_OK) << refused;
    EXPECT_EQ(Stored("MarginsEntry2_PaperSize"), "5") << refused;
  }
  EXPECT_EQ(entry->OptionRefusal("A5"), "A5 has no paper code, so a margins entry cannot keep it");
  EXPECT_EQ(entry->OptionRefusal("Tabloid"), "MarginsEntry2_PaperSize has no paper Tabloid");
  // An empty text means that the option is accepted.
  EXPECT_EQ(entry->OptionRefusal("Legal"), "");
  // Codes that name no paper any more, and texts that are no code.
  for (const char* stored : {"7", "abc", "25000", ""}) {
    // The four values fail in different ways: 7 is the code of no paper here, "abc" is no number,
    // 25000 lies in the range of form codes but matches no form, and the last is empty. They are
    // written raw because the feature would not store them.
    StoreRaw("MarginsEntry2_PaperSize", stored);
    EXPECT_EQ(OptionOf(*entry), "NotDefined") << stored;
  }
  // Into a devmode the code goes to the description model.
  const PRINT_FEATURE_OPTION pair{"MarginsEntry2_PaperSize", "Letter"};
  DWORD written = 0, result = 0;
  ASSERT_EQ(entry->SetOptionsInDevmode(nullptr, 0, FALSE, &pair, 1, &written, &result), S_OK);
  EXPECT_EQ(Stored("MarginsEntry2_PaperSize"), "1");
}

// ---------------------------------------------------------------------------
// Custom-size limits

TEST_F(PaperFeaturesTest, CustomLimitsFromTheDescriptionOrTheCore) {
  // The core's limits are in thousandths of a millimetre, minimum before maximum, and differ from
  // those of the description, so each answer shows its source: 431800 is reported as "4318", while
  // the description would give "3048".
  paperCore_.params[0] = {1, 100000, 431800};
  paperCore_.params[1] = {2, 148000, 1000000};
  struct Case {
    const char* version;
    bool unidrv;
    const char* feature;
    const char* maximum;
    const char* minimum;
  };
  // With the PostScript core the description decides at versions 1.2 and 3.2, and the core at 1.1.
  // With Unidrv the description decides even at 1.1, as the last row shows.
  const Case cases[] = {
      {"3.2", false, "CustomPageWidth", "3048", "900"},
      {"1.2", false, "CustomPageLength", "12000", "1390"},
      {"1.1", false, "CustomPageWidth", "4318", "1000"},
      {"1.1", false, "CustomPageLength", "10000", "1480"},
      {"none", false, "CustomPageWidth", "4318", "1000"},  // no readable version: the core
      {"1.1", true, "CustomPageWidth", "3048", "900"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.version) + " " + c.feature);
    // The text is replaced before each start, so each case runs on a description of its own
    // version and not on the one before.
    text_ = FeaturesDescription(c.version);
    if (c.unidrv)
      StartUnidrv(text_.c_str());
    else
      Start(text_.c_str());
    auto* limits = Add<Qvpf::CFeature_CustomSize>(c.feature, 0);
    const Answer maximum = AskFeature(*limits, "*MaxValue:");
    EXPECT_EQ(maximum.Text(), c.maximum);
    EXPECT_EQ(maximum.size, std::strlen(c.maximum) + 1);
    EXPECT_EQ(AskFeature(*limits, "*MinValue:").Text(), c.minimum);
  }
}

TEST_F(PaperFeaturesTest, CustomLimitsAreTheLimitsOfTheUserForms) {
  StartFeatures();
  Add<Qvpf::CFeature_CustomSize>("CustomPageWidth", 0);
  Add<Qvpf::CFeature_CustomSize>("CustomPageLength", 0);
  int32_t maxWidth = 0, minWidth = 0, maxLength = 0, minLength = 0;
  // The limits come back in the unit of the form sizes, a hundred times the description's numbers:
  // 3048 becomes 304800 and 1390 becomes 139000.
  ASSERT_TRUE(Qvpf::GetCustomSizeLimits(manager_.get(), maxWidth, minWidth, maxLength, minLength));
  EXPECT_EQ(std::vector<int32_t>({maxWidth, minWidth, maxLength, minLength}),
            std::vector<int32_t>({304800, 90000, 1200000, 139000}));
  // A per-user form exactly at the limits is offered.
  AddLocalForm(WSTR("Edge"), 304800, 1200000);
  // Flag 8 lists the per-user forms alone, whatever the other sources offer. "Edge" is QVL_3, and
  // its presence shows that the upper limits are inclusive.
  const Strings local = List(*paper_, 8);
  EXPECT_EQ(local, (Strings{"QVL_1", "QVL_3"}));
}

TEST_F(PaperFeaturesTest, KeptCustomLimitsFollowTheDescription) {
  StartFeatures();
  Qvpf::CKeptCustomSizeLimits kept;
  Add<Qvpf::CFeature_CustomSize>("CustomPageWidth", 0);
  Add<Qvpf::CFeature_CustomSize>("CustomPageLength", 0);
  Qvpf::CDeviceDescription_PlugIn* description = Desc();
  struct Case {
    const char* state;
    Qvpf::CDeviceDescription_PlugIn* description;
  };
  // Each answer is the one a fresh read gives.
  for (const Case& c : {Case{"first asked", description}, Case{"asked again", description},
                        Case{"no description", nullptr}, Case{"the description back", description}}) {
    SCOPED_TRACE(c.state);
    // The order of the states matters. The second may be answered from what was kept, but the
    // third must not repeat those limits once the description is gone, and the fourth must recover
    // when the same pointer comes back.
    manager_->SetDeviceDescription(c.description);
    int32_t read[4] = {};
    // The direct read is the reference in each round, so the test also holds for a state in which
    // no limits can be read.
    const bool readable = Qvpf::GetCustomSizeLimits(manager_.get(), read[0], read[1], read[2], read[3]);
    int32_t answer[4] = {};
    ASSERT_EQ(kept.Get(manager_.get(), answer[0], answer[1], answer[2], answer[3]), readable);
    // When the limits cannot be read, only the failure itself is compared, not the numbers left in
    // the arrays.
    if (readable) {
      EXPECT_EQ(std::vector<int32_t>(answer, answer + 4), std::vector<int32_t>(read, read + 4));
    }
  }
}

// ---------------------------------------------------------------------------
// Factory

TEST_F(PaperFeaturesTest, FactoryMakesTheClassOfEachName) {
  StartFeatures();
  struct Case {
    const char* name;
    bool unidrv;
    // A plain function pointer is enough, because the lambdas below capture nothing.
    bool (*is)(Qvpf::CFeature*);
    BYTE needOptionUpdate;
  };
  auto ps = [](Qvpf::CFeature* f) { return dynamic_cast<Qvpf::CFeature_PaperSize_PS*>(f) != nullptr; };
  auto uni = [](Qvpf::CFeature* f) { return dynamic_cast<Qvpf::CFeature_PaperSize_Uni*>(f) != nullptr; };
  auto output = [](Qvpf::CFeature* f) { return dynamic_cast<Qvpf::CFeature_OutputPaperSize*>(f) != nullptr; };
  auto custom = [](Qvpf::CFeature* f) { return dynamic_cast<Qvpf::CFeature_CustomSize*>(f) != nullptr; };
  auto preview = [](Qvpf::CFeature* f) { return dynamic_cast<Qvpf::CFeature_wmPreviewPaperSize*>(f) != nullptr; };
  auto margins = [](Qvpf::CFeature* f) { return dynamic_cast<Qvpf::CFeature_MarginsPaperSize*>(f) != nullptr; };
  // Compares the exact type, since a dynamic_cast would also accept a class derived from the
  // common one and so hide a wrong choice by the factory.
  auto common = [](Qvpf::CFeature* f) { return typeid(*f) == typeid(Qvpf::CFeature_PaperSize_Common); };
  // "PaperSize" appears twice because its class depends on the core. The custom-size features are
  // the only ones here that expect 0 for the option update.
  const Case cases[] = {
      {"PaperSize", false, ps, 1},           {"PaperSize", true, uni, 1},
      {"OutputPaperSize", false, output, 1}, {"CustomPageWidth", false, custom, 0},
      {"CustomPageLength", true, custom, 0}, {"BookletOutputPaperSize", false, common, 1},
      {"SPPaperSize", false, common, 1},     {"SPPaperSize2nd", false, common, 1},
      {"wmPreviewPaperSize", false, preview, 1}, {"MarginsEntry1_PaperSize", false, margins, 1},
      {"MarginsEntry6_PaperSize", true, margins, 1},
  };
  const Qvpf::NodeHandle node;
  for (const Case& c : cases) {
    auto feature = Qvpf::CreatePaperDescriptionFeature(manager_.get(), &manager_->Models(), c.name, node, c.unidrv);
    // Has to stop the test on null, because the checks that follow use the object, and typeid on a
    // null pointer's target throws.
    ASSERT_NE(feature, nullptr) << c.name;
    EXPECT_TRUE(c.is(feature.get())) << c.name;
    EXPECT_EQ(feature->NeedOptionUpdate(), c.needOptionUpdate) << c.name;
    EXPECT_STREQ(feature->GetName(), c.name);
  }
  // Names must match exactly: margins entry 7 lies beyond the last one tested above, and
  // "papersize" differs from a known name only in case. The answer is null, not a general feature.
  for (const char* other : {"MarginsEntry7_PaperSize", "InputBin", "papersize", ""})
    EXPECT_EQ(Qvpf::CreatePaperDescriptionFeature(manager_.get(), &manager_->Models(), other, node, false), nullptr)
        << other;
  EXPECT_EQ(Qvpf::CreatePaperDescriptionFeature(manager_.get(), &manager_->Models(), nullptr, node, false), nullptr);
}

}  // namespace
}  // namespace papertest
