// The features whose "DefaultOption" is computed: from the accounting
// component, the model's data folder, the model's font strings, the
// declared block size, the pre-configuration, the user's locale and the
// colour settings; the customization rules still come first.
#include <cstring>

#include "framework/feature/derived/accountingsystem.h"
#include "framework/feature/derived/formfolder.h"
#include "framework/feature/derived/logfont.h"
#include "framework/feature/derived/previewincolor.h"
#include "framework/feature/derived/regionaldefaults.h"
#include "framework/feature/derived/specialpagesummary.h"
#include "framework/util/qvfile.h"
#include "framework/util/strutil.h"
#include "platform/testhooks.h"
#include "tests/framework/feature/derived/derived_test_support.h"
#include "tests/framework/feature/feature_test_support.h"

namespace derivedtest {
namespace {

using Qvpf::CFeature_AccountingSystem;
using Qvpf::CFeature_FormFolder;
using Qvpf::CFeature_LogFont;
using Qvpf::CFeature_PreviewInColor;
using Qvpf::CFeature_RegionalPaperSetting;
using Qvpf::CFeature_SpecialPageSummary;
using Qvpf::CFeature_SwitchPaperSize;
using Qvpf::CFeature_TrueTypeFont;
using Qvpf::CFeature_Units;

// Checks defaults that a feature works out when it is asked instead of taking them from the
// description. A typical test sets the locale or the configuration file, starts a manager over a
// small description, makes the feature over the manager's models and compares the answer's text,
// size and type. The locale and the configuration file are shared state outside the feature, so
// they must be in place before the feature is asked, and some features keep the first default they
// compute. The answer's type starts at 0xEEEE, which shows whether the feature wrote a type.
void SetCountry(DWORD country, DWORD measure = 1) {
  qvplat::test::LocaleSettings locale;
  locale.country = country;
  locale.measure = measure;
  qvplat::test::SetLocale(locale);
}

// Replaces the sample printer's configuration file by `lines` in its
// driver's section.
void WriteConfiguration(HANDLE printer, const std::string& lines) {
  const WString cfg = Qvpf::FindDependentFile(printer, WSTR(".cfg"));
  // A fatal assertion returns from this helper alone; the calling test goes on with the old
  // configuration and is reported as failed.
  ASSERT_FALSE(cfg.empty());
  // The section header is added here, so callers pass bare "key=value" lines, each closed by a
  // line break.
  const std::string text = "[QV_Color_MFP_C4510_PS]\r\n" + lines;
  Qvpf::CQvFile file;
  ASSERT_TRUE(file.Open(cfg.c_str(), Qvpf::CQvFile::kModeWrite));
  ASSERT_EQ(file.Write(text.data(), static_cast<DWORD>(text.size())), text.size());
}

// ---------------------------------------------------------------------------
// AccountingSystem

// The accounting component as an in-process class of this process.
class FakeComponent : public IClassFactory {
 public:
  // Answers for the class factory and for the accounting interface with the same object. The
  // result is cleared before the match, so an unknown interface leaves null, and a reference is
  // counted on success alone.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    *ppv = nullptr;
    if (riid == IID_IClassFactory) *ppv = static_cast<IClassFactory*>(this);
    else if (riid == IID_IUnknown || riid == Qvpf::kAccountingComponentInterface)
      *ppv = static_cast<IUnknown*>(this);
    if (*ppv == nullptr) return E_NOINTERFACE;
    ++refs;
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  // Reaching zero deletes nothing, because the object lives on the test's stack; the count is
  // there to be checked.
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }
  // Hands out the factory itself as the new instance and counts the request, so a test can tell
  // how often the component was really created.
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    ++created;
    return QueryInterface(riid, ppv);
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

  // Starts at 1 for the test's own reference; a final value of 1 means that whatever was taken has
  // been given back.
  ULONG refs = 1;
  int created = 0;
};

// The declared default is "QVAccount" and the feature set is "QV", so an answer of "Standard" has
// to be computed.
constexpr char kAccounting[] =
    "*Feature: AccountingSystem\n{\n *OEMDataType: TEMPORARY\n *DataType: STR(16)\n *DefaultOption: QVAccount\n"
    " *Option: Standard\n {\n }\n *Option: QVAccount\n {\n }\n}\n"
    "*Feature: pfsst_FeatureSet\n{\n *OEMDataType: TEMPORARY\n *DataType: STR(8)\n *DefaultOption: QV\n"
    " *Option: QV\n {\n }\n *Option: Other\n {\n }\n}\n";

TEST_F(DerivedFeatureTest, AccountingSystemNeedsTheComponent) {
  Start(kAccounting);
  auto accounting = Make<CFeature_AccountingSystem>("AccountingSystem");
  // No component is registered yet, which overrides the declared "QVAccount".
  Answer a = AskAttribute(*accounting, "DefaultOption");
  ASSERT_EQ(a.hr, S_OK);
  EXPECT_EQ(a.Text(), "Standard");
  // Eight letters and the terminating null.
  EXPECT_EQ(a.size, 9u);
  EXPECT_EQ(a.type, Qvpf::kAttributeAscii);  // as the description's answer left it
  EXPECT_EQ(AskAttribute(*accounting, "*FactoryDefault:").Text(), "Standard");

  FakeComponent component;
  ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
  DWORD cookie = 0;
  // The multiple-use registration stays valid after a creation, which the test needs because the
  // component is created twice below.
  ASSERT_EQ(CoRegisterClassObject(Qvpf::kAccountingComponentClass, static_cast<IClassFactory*>(&component),
                                  CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie),
            S_OK);
  // The thread is in the other apartment model already: the component is
  // still found, and the thread's initialisation stays.
  EXPECT_TRUE(Qvpf::IsAccountingComponentInstalled());
  EXPECT_EQ(AskAttribute(*accounting, "DefaultOption").Text(), "QVAccount");
  // One creation by the direct check and one by the attribute question: the feature looks for the
  // component anew, which is also why its earlier "Standard" could change.
  EXPECT_EQ(component.created, 2);
  // Any other feature set means the standard system.
  ASSERT_EQ(manager_->SetOptionString("pfsst_FeatureSet", "Other"), S_OK);
  EXPECT_EQ(AskAttribute(*accounting, "DefaultOption").Text(), "Standard");
  // Other attributes are the description's.
  EXPECT_EQ(AskAttribute(*accounting, "*DataType:").Text(), "STR(16)");
  // Revoking makes COM drop its reference to the factory, so this must come before the count is
  // checked and before the stack object goes away.
  EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
  CoUninitialize();
  EXPECT_EQ(component.refs, 1u);
  EXPECT_FALSE(Qvpf::IsAccountingComponentInstalled());
}

TEST_F(DerivedFeatureTest, AccountingSystemWithoutFeatureSetKeepsTheDescriptionDefault) {
  // The component is not registered here either, yet "QVAccount" stays: without a
  // "pfsst_FeatureSet" feature its absence does not change the default.
  Start("*Feature: AccountingSystem\n{\n *OEMDataType: TEMPORARY\n *DataType: STR(16)\n"
        " *DefaultOption: QVAccount\n *Option: Standard\n {\n }\n *Option: QVAccount\n {\n }\n}\n");
  auto accounting = Make<CFeature_AccountingSystem>("AccountingSystem");
  EXPECT_EQ(AskAttribute(*accounting, "DefaultOption").Text(), "QVAccount");
}

// ---------------------------------------------------------------------------
// FormFolder

TEST_F(DerivedFeatureTest, FormFolderIsTheModelsFormsDataFolder) {
  Start(nullptr);
  // Made directly with an empty node, since the folder is computed without a description entry of
  // its own.
  CFeature_FormFolder folder(&manager_->Models(), "FormFolder", manager_.get(), Qvpf::NodeHandle{}, 0);
  WCHAR documents[MAX_PATH] = {};
  ASSERT_TRUE(SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_COMMON_DOCUMENTS, nullptr, 0, documents)));
  // The model's data folder (string 20836, when the sample has it), then
  // the forms folder, string 26105 ("Forms").
  WString dataFolder;
  Qvpf::CResourceHandler strings(Desc()->GetBaseDirectory());
  // On failure the name is emptied, and the expected path then leaves out that level together with
  // its backslash: the documents folder is followed directly by "\Forms".
  if (!strings.LoadDefaultString(Desc(), 20836, dataFolder)) dataFolder.clear();
  const std::string expected =
      Qvpf::WideToUtf8(documents) + (dataFolder.empty() ? "" : "\\" + Qvpf::WideToUtf8(dataFolder)) + "\\Forms";
  Answer a = AskAttribute(folder, "DefaultOption");
  ASSERT_EQ(a.hr, S_OK);
  EXPECT_EQ(a.Text(), expected);
  EXPECT_EQ(a.size, expected.size() + 1);
  // Still the caller's own value: this feature answers without writing a type.
  EXPECT_EQ(a.type, 0xEEEEu);
  // Kept: the same text is answered again.
  EXPECT_EQ(AskAttribute(folder, "DefaultOption").data, a.data);
}

// ---------------------------------------------------------------------------
// wmLogfont

constexpr char kLogFont[] =
    "*DefaultStringDLL: StringRes\n"
    "*Feature: RESDLL\n{\n *Option: StringRes\n {\n  *Name: QVC4510R.DLL\n }\n}\n"
    "*Feature: wmLogfont\n{\n *OEMDataType: TEMPORARY\n *DataType: STR(200)\n *DefaultOption: \"\"\n}\n";

// Builds the font the feature should answer. The zero initialisation matters twice: the tests
// compare all 92 bytes, and the copied face name gets its terminating null from it, so a face may
// have at most 31 characters.
LOGFONTW ExpectedDefault(const WString& face) {
  LOGFONTW font{};
  font.lfHeight = 72;
  font.lfWeight = 400;
  font.lfQuality = 2;
  std::copy(face.begin(), face.end(), font.lfFaceName);
  return font;
}

// Two digits a byte, so the 92 bytes of a font become 184 characters.
std::string Hex(const LOGFONTW& font) {
  return Qvpf::BytesToHex(reinterpret_cast<const BYTE*>(&font), sizeof(font));
}

TEST_F(DerivedFeatureTest, LogFontDefaultFromTheModelsStrings) {
  Start(kLogFont);
  auto font = Make<CFeature_LogFont>("wmLogfont");
  const LOGFONTW expected = ExpectedDefault(WSTR("DejaVu Sans"));
  Answer a = AskAttribute(*font, "DefaultOption");
  ASSERT_EQ(a.hr, S_OK);
  // Five 4-byte numbers, eight single bytes and 32 two-byte characters: 20 + 8 + 64 = 92.
  ASSERT_EQ(a.size, 92u);
  EXPECT_EQ(std::memcmp(a.data, &expected, 92), 0);
  EXPECT_EQ(a.type, 0xEEEEu);

  // An empty stored text reads as the default's hex form.
  const std::string hex = Hex(expected);
  ASSERT_EQ(hex.size(), 184u);
  EXPECT_EQ(OptionOf(*font), hex);
  const char* option = nullptr;
  // The devmode form has to replace the empty stored text in the same way as the plain query.
  ASSERT_EQ(font->GetOptionFromDevmode(PublicDevmode(), sizeof(DEVMODEW), &option), S_OK);
  EXPECT_EQ(std::string(option), hex);
}

TEST_F(DerivedFeatureTest, LogFontEmptyValuesBecomeTheDefault) {
  Start(kLogFont);
  auto font = Make<CFeature_LogFont>("wmLogfont");
  const LOGFONTW expected = ExpectedDefault(WSTR("DejaVu Sans"));
  const std::string hex = Hex(expected);
  DWORD result = 0;
  // Another font is kept as it is; an empty option over it stores the
  // default.
  LOGFONTW other = ExpectedDefault(WSTR("Other"));
  // Differs from the default in height as well as in face, so the two cannot be confused in the
  // store.
  other.lfHeight = 40;
  ASSERT_EQ(font->SetOption(Hex(other).c_str(), &result), S_OK);
  EXPECT_EQ(OptionOf(*font), Hex(other));
  // The store holds another font at this point, so the default is written out as hex. Over an
  // empty store the same call would leave the text empty.
  ASSERT_EQ(font->SetOption("", &result), S_OK);
  EXPECT_EQ(Stored("wmLogfont"), hex);
  // Puts the other font back, so that the next write has something to replace.
  ASSERT_EQ(font->SetOption(Hex(other).c_str(), &result), S_OK);

  // Values: zero bytes store the default; a stored font is read back.
  const std::vector<BYTE> zeros(92, 0);
  // A font of nothing but zero bytes counts as an empty value, like the empty text above.
  ASSERT_EQ(font->SetValue(zeros.data(), 92), S_OK);
  EXPECT_EQ(Stored("wmLogfont"), hex);
  ASSERT_EQ(font->SetValue(reinterpret_cast<const BYTE*>(&other), 92), S_OK);
  LOGFONTW read{};
  DWORD size = sizeof(read);
  ASSERT_EQ(font->GetValue(reinterpret_cast<BYTE*>(&read), &size), S_OK);
  EXPECT_EQ(size, 92u);
  EXPECT_EQ(std::memcmp(&read, &other, 92), 0);

  // The devmode form passes only its first pair, with the default.
  const PRINT_FEATURE_OPTION pairs[2] = {{"wmLogfont", ""}, {"Other", "x"}};
  DWORD written = 0;
  // The store holds the other font again, so the hex found afterwards comes from the empty option
  // of the first pair. The second pair names a feature this description does not have, and the
  // call still succeeds.
  ASSERT_EQ(font->SetOptionsInDevmode(PublicDevmode(), sizeof(DEVMODEW), FALSE, pairs, 2, &written, &result), S_OK);
  EXPECT_EQ(Stored("wmLogfont"), hex);
}

// An empty store reads as the default; writing back what was read (the
// empty text, the default's hex, zero bytes or the default's bytes) leaves
// it empty, so that a sheet closed unchanged stores nothing new.
TEST_F(DerivedFeatureTest, LogFontWritingWhatItReadsKeepsTheStore) {
  Start(kLogFont);
  auto font = Make<CFeature_LogFont>("wmLogfont");
  const LOGFONTW expected = ExpectedDefault(WSTR("DejaVu Sans"));
  const std::string hex = Hex(expected);
  const std::vector<BYTE> zeros(92, 0);
  // A row fills either the option or the value, and the null member decides which setter is
  // called. The pointers refer to the locals above, which outlive the loop.
  const struct {
    const char* option;
    const BYTE* value;
  } cases[] = {{"", nullptr}, {hex.c_str(), nullptr}, {nullptr, zeros.data()},
               {nullptr, reinterpret_cast<const BYTE*>(&expected)}};
  for (const auto& c : cases) {
    // Emptied for each row, so that what one write stored cannot influence the next.
    Store("wmLogfont", "");
    // A start value other than 0 shows that the call really wrote its result.
    DWORD result = 7;
    if (c.option != nullptr) {
      ASSERT_EQ(font->SetOption(c.option, &result), S_OK);
      EXPECT_EQ(result, 0u);
    } else {
      ASSERT_EQ(font->SetValue(c.value, 92), S_OK);
    }
    EXPECT_EQ(Stored("wmLogfont"), "") << (c.option != nullptr ? c.option : "value");
    // The default is still what a reader sees, although the store stays empty.
    EXPECT_EQ(OptionOf(*font), hex);
  }
}

TEST_F(DerivedFeatureTest, LogFontValueReadChecksTheCallersBuffer) {
  Start(kLogFont);
  auto font = Make<CFeature_LogFont>("wmLogfont");
  Store("wmLogfont", "");
  // A stored empty value is the default's 92 bytes: a short buffer gets the
  // size it needs and nothing is written into it.
  std::vector<BYTE> small(10, 0xAB);
  DWORD size = static_cast<DWORD>(small.size());
  // The size is in and out: it goes in as the capacity, 10, and comes back as the 92 bytes needed.
  EXPECT_EQ(font->GetValue(small.data(), &size), E_OUTOFMEMORY);
  EXPECT_EQ(size, 92u);
  EXPECT_EQ(small, std::vector<BYTE>(10, 0xAB));
  std::vector<BYTE> big(200, 0xAB);
  size = static_cast<DWORD>(big.size());
  ASSERT_EQ(font->GetValue(big.data(), &size), S_OK);
  EXPECT_EQ(size, 92u);
  const LOGFONTW expected = ExpectedDefault(WSTR("DejaVu Sans"));
  EXPECT_EQ(std::memcmp(big.data(), &expected, 92), 0);
  // The first byte behind the font is untouched: the write stops at 92 although the caller offered
  // 200.
  EXPECT_EQ(big[92], 0xAB);

  // A stored text that is not hex is refused as the store refuses it.
  Store("wmLogfont", "zz");
  size = static_cast<DWORD>(big.size());
  // The default stands in for an empty text, not for an unreadable one.
  EXPECT_EQ(font->GetValue(big.data(), &size), E_FAIL);
}

TEST_F(DerivedFeatureTest, LogFontWithoutStringsStillHasADefault) {
  Start("*Feature: wmLogfont\n{\n *OEMDataType: TEMPORARY\n *DataType: STR(200)\n *DefaultOption: \"\"\n}\n");
  auto font = Make<CFeature_LogFont>("wmLogfont");
  // Without string resources just the face name is missing; height, weight and quality keep their
  // default values.
  const LOGFONTW expected = ExpectedDefault(WSTR(""));
  EXPECT_EQ(std::memcmp(&font->DefaultLogFont(), &expected, 92), 0);
  EXPECT_EQ(std::string(font->DefaultHexText()), Hex(expected));
}

// ---------------------------------------------------------------------------
// SpecialPagesSummary

TEST_F(DerivedFeatureTest, SpecialPageSummaryBlockSizeFromTheDataType) {
  Start("*Feature: S100\n{\n *DataType: BYTE(100)\n}\n"
        "*Feature: SBare\n{\n *DataType: BYTE\n}\n"
        "*Feature: SNone\n{\n *Name: \"x\"\n}\n"
        "*Feature: SText\n{\n *DataType: BYTE(abc)\n}\n"
        "*Feature: SZero\n{\n *DataType: BYTE(0)\n}\n"
        "*Feature: SHuge\n{\n *DataType: BYTE(4000000000)\n}\n"
        "*Feature: SSpaced\n{\n *DataType: BYTE( 64 )\n}\n");
  // A usable number in the brackets is the block size, with blanks around it ignored. A missing
  // type, no brackets, text, zero and an oversized number all give 8283; 4000000000 is refused
  // although it would fit a DWORD.
  const std::pair<const char*, DWORD> cases[] = {{"S100", 100},  {"SBare", 8283}, {"SNone", 8283}, {"SText", 8283},
                                                 {"SZero", 8283}, {"SHuge", 8283}, {"SSpaced", 64}};
  for (const auto& [name, size] : cases) {
    auto summary = Make<CFeature_SpecialPageSummary>(name);
    Answer a = AskAttribute(*summary, "DefaultOption");
    ASSERT_EQ(a.hr, S_OK) << name;
    EXPECT_EQ(a.size, size) << name;
    EXPECT_EQ(a.type, 0xEEEEu) << name;
    // The default block is all zeros over its full computed length, not just at its start.
    const std::vector<BYTE> zeros(size, 0);
    EXPECT_EQ(std::memcmp(a.data, zeros.data(), size), 0) << name;
  }
}

// ---------------------------------------------------------------------------
// TTOption / TrueTypeFont

constexpr char kFonts[] =
    "*Feature: PDLKind\n{\n *OEMDataType: TEMPORARY\n *DataType: STR(8)\n *DefaultOption: PCL\n"
    " *Option: PCL\n {\n }\n *Option: PS\n {\n }\n}\n"
    "*Feature: TTOption\n{\n *DefaultOption: Native\n *Option: Bitmap\n {\n }\n *Option: SubDev\n {\n }\n"
    " *Option: Native\n {\n }\n}\n"
    "*Feature: TrueTypeFont\n{\n *DefaultOption: UsePrinterFont\n *Option: UseTrueTypeFont\n {\n }\n"
    " *Option: UseTrueTypeFontReplacePrinterFont\n {\n }\n *Option: UsePrinterFont\n {\n }\n}\n";

TEST_F(DerivedFeatureTest, TrueTypeFontDefaultByCountryWhileThePdlIsPcl) {
  Start(kFonts);
  // The same country check gives each feature its own option name. None of the expected texts is
  // the declared default, "Native" or "UsePrinterFont", so a pass means the value was computed.
  const struct {
    DWORD country;
    const char* ttOption;
    const char* trueTypeFont;
  } cases[] = {{7, "Bitmap", "UseTrueTypeFont"},
               {30, "Bitmap", "UseTrueTypeFont"},
               {359, "Bitmap", "UseTrueTypeFont"},
               {1, "SubDev", "UseTrueTypeFontReplacePrinterFont"},
               {49, "SubDev", "UseTrueTypeFontReplacePrinterFont"}};
  for (const auto& c : cases) {
    SetCountry(c.country);
    // New objects for each country, because a feature keeps the default it computed first.
    auto ttOption = Make<CFeature_TrueTypeFont>("TTOption");
    auto trueType = Make<CFeature_TrueTypeFont>("TrueTypeFont");
    Answer a = AskAttribute(*ttOption, "DefaultOption");
    EXPECT_EQ(a.Text(), c.ttOption) << c.country;
    EXPECT_EQ(a.type, Qvpf::kAttributeAscii);
    EXPECT_EQ(a.size, std::strlen(c.ttOption) + 1);
    EXPECT_EQ(AskAttribute(*trueType, "DefaultOption").Text(), c.trueTypeFont) << c.country;
  }

  // Computed once; the PDL is asked on every question.
  SetCountry(7);
  auto ttOption = Make<CFeature_TrueTypeFont>("TTOption");
  EXPECT_EQ(AskAttribute(*ttOption, "DefaultOption").Text(), "Bitmap");
  SetCountry(1);
  // A new object would say "SubDev" for country 1; this one keeps "Bitmap" from country 7.
  EXPECT_EQ(AskAttribute(*ttOption, "DefaultOption").Text(), "Bitmap");
  ASSERT_EQ(manager_->SetOptionString("PDLKind", "PS"), S_OK);
  // While the PDL is not PCL the declared default applies. The computed one is set aside rather
  // than lost and returns with PCL below.
  EXPECT_EQ(AskAttribute(*ttOption, "DefaultOption").Text(), "Native");
  ASSERT_EQ(manager_->SetOptionString("PDLKind", "PCL"), S_OK);
  EXPECT_EQ(AskAttribute(*ttOption, "DefaultOption").Text(), "Bitmap");
}

TEST_F(DerivedFeatureTest, TrueTypeFontPreConfigurationComesFirst) {
  SetCountry(7);
  // Country 7 alone would give "Bitmap"; the configured 2 selects "UsePrinterFont" instead.
  WriteConfiguration(Printer(), "Font_subst.default=2\r\n");
  Start(kFonts);
  EXPECT_EQ(AskAttribute(*Make<CFeature_TrueTypeFont>("TTOption"), "DefaultOption").Text(), "UsePrinterFont");
  // The whole file is replaced, so the ".default" line is gone. A newly made feature sees the new
  // content without restarting the manager.
  WriteConfiguration(Printer(), "Font_subst.enforced=1\r\n");
  EXPECT_EQ(AskAttribute(*Make<CFeature_TrueTypeFont>("TrueTypeFont"), "DefaultOption").Text(), "UseTrueTypeFont");
}

// ---------------------------------------------------------------------------
// Units

TEST_F(DerivedFeatureTest, UnitsFollowTheMeasurementSystem) {
  Start("*Feature: Units\n{\n *DefaultOption: Inches\n *Option: Millimeter\n {\n }\n *Option: Inches\n {\n }\n}\n");
  // Measure 0 is the metric system and 1 the U.S. one. The declared default is "Inches", so
  // "Millimeter" must come from the locale.
  SetCountry(49, 0);
  auto units = Make<CFeature_Units>("Units");
  Answer a = AskAttribute(*units, "DefaultOption");
  EXPECT_EQ(a.Text(), "Millimeter");
  // Ten letters and the terminating null.
  EXPECT_EQ(a.size, 11u);
  EXPECT_EQ(a.type, Qvpf::kAttributeAscii);
  EXPECT_EQ(AskAttribute(*units, "*FactoryDefault:").Text(), "Millimeter");
  SetCountry(1, 1);
  EXPECT_EQ(AskAttribute(*Make<CFeature_Units>("Units"), "DefaultOption").Text(), "Inches");
}

TEST_F(DerivedFeatureTest, UnitsCustomizedDefaultTakesPrecedence) {
  // A non-empty product id marks the driver as customized, and the feature's flag names the
  // default as the customized part.
  Start("*PDCTID: \"P1\"\n"
        "*Feature: Units\n{\n *CustomizeFlag: DefaultOption\n *CustomizedDefault: Inches\n *DefaultOption: Inches\n"
        " *Option: Millimeter\n {\n }\n *Option: Inches\n {\n }\n}\n");
  SetCountry(49, 0);
  auto units = Make<CFeature_Units>("Units");
  EXPECT_EQ(AskAttribute(*units, "DefaultOption").Text(), "Inches");
  // The factory default passes over the customization and still follows the metric locale.
  EXPECT_EQ(AskAttribute(*units, "*FactoryDefault:").Text(), "Millimeter");
}

// ---------------------------------------------------------------------------
// RegionalPaperSetting / SwitchPaperSize

constexpr char kRegional[] =
    "*Feature: RegionalPaperSetting\n{\n *DefaultOption: Mm\n *Option: Legal13\n {\n }\n *Option: Kai\n {\n }\n}\n"
    "*Feature: SwitchPaperSize\n{\n *DefaultOption: Taiwan\n *Option: Taiwan\n {\n }\n *Option: VKR\n {\n }\n}\n";

TEST_F(DerivedFeatureTest, RegionalPaperDefaultsByCountry) {
  Start(kRegional);
  // The computed name is not checked against the declared options: country 1 answers "Inch", which
  // this small description does not list. For the switch feature, 86 is the one country here that
  // moves it away from "Taiwan".
  const struct {
    DWORD country;
    const char* regional;
    const char* switched;
  } cases[] = {{86, "Kai", "VKR"}, {1, "Inch", "Taiwan"}, {81, "Mm", "Taiwan"}, {999, "Legal13", "Taiwan"}};
  for (const auto& c : cases) {
    SetCountry(c.country);
    auto regional = Make<CFeature_RegionalPaperSetting>("RegionalPaperSetting");
    Answer a = AskAttribute(*regional, "DefaultOption");
    EXPECT_EQ(a.Text(), c.regional) << c.country;
    EXPECT_EQ(a.type, Qvpf::kAttributeAscii);
    EXPECT_EQ(AskAttribute(*Make<CFeature_SwitchPaperSize>("SwitchPaperSize"), "DefaultOption").Text(), c.switched)
        << c.country;
  }
}

TEST_F(DerivedFeatureTest, RegionalPaperPreConfigurationComesFirst) {
  SetCountry(999);
  // Country 999 alone would give "Legal13" and "Taiwan"; the two configured numbers turn these
  // into "Kai" and "VKR".
  WriteConfiguration(Printer(), "Paper_Setting.default=2\r\nPaper_Switch_8K16K.enforced=1\r\n");
  Start(kRegional);
  EXPECT_EQ(AskAttribute(*Make<CFeature_RegionalPaperSetting>("RegionalPaperSetting"), "DefaultOption").Text(), "Kai");
  EXPECT_EQ(AskAttribute(*Make<CFeature_SwitchPaperSize>("SwitchPaperSize"), "DefaultOption").Text(), "VKR");
}

// The sample's own features: the computed defaults are among its options.
TEST_F(DerivedFeatureTest, SampleRegionalPaperFeatures) {
  Start(nullptr);
  // Set after the manager has started, which works because the country is not fixed during its
  // initialisation.
  SetCountry(86);
  auto regional = Make<CFeature_RegionalPaperSetting>("RegionalPaperSetting");
  auto switched = Make<CFeature_SwitchPaperSize>("SwitchPaperSize");
  EXPECT_EQ(AskAttribute(*regional, "DefaultOption").Text(), "Kai");
  EXPECT_EQ(AskAttribute(*switched, "DefaultOption").Text(), "VKR");
  EXPECT_EQ(manager_->GetOptionIndex("RegionalPaperSetting", "Kai"), 2);
  EXPECT_EQ(manager_->GetOptionIndex("SwitchPaperSize", "VKR"), 1);
  // Every other attribute is the description's.
  EXPECT_EQ(AskAttribute(*regional, "*Featuretype:").Text(), "PRINTER_PROPERTY");
}

// ---------------------------------------------------------------------------
// wmPreviewInColor

TEST(PreviewInColorTest, MonochromeOutputPreviewsInGray) {
  // Either setting alone is enough for "Off": "Mono" in the first, or "Gray" in the second even
  // while the first says "Color". With neither option present the preview stays in colour.
  const struct {
    std::map<std::string, std::string> options;
    const char* expected;
  } cases[] = {{{}, "On"},
               {{{"ColorSwitch", "Mono"}}, "Off"},
               {{{"ColorSwitch", "Color"}, {"OutputColor", "Auto"}}, "On"},
               {{{"ColorSwitch", "Color"}, {"OutputColor", "Gray"}}, "Off"},
               {{{"OutputColor", "Gray"}}, "Off"}};
  for (const auto& c : cases) {
    featuretest::FakeManager manager;
    manager.currentOptions = c.options;
    // The fake manager's current options are enough for this feature, so it gets no models and an
    // empty node.
    CFeature_PreviewInColor preview(nullptr, "wmPreviewInColor", &manager, Qvpf::NodeHandle{}, 0);
    Answer a = AskAttribute(preview, "DefaultOption");
    ASSERT_EQ(a.hr, S_OK);
    EXPECT_EQ(a.Text(), c.expected);
    // The size includes the terminating null: 3 for "On", 4 for "Off".
    EXPECT_EQ(a.size, std::strlen(c.expected) + 1);
    EXPECT_EQ(a.type, Qvpf::kAttributeAscii);
  }
}

}  // namespace
}  // namespace derivedtest
