// The public-DEVMODE rules over a manager answering from maps: which
// features each rule reads and sets, the sequences by core, and the paper
// code look-up.
#include "framework/rules/publicdevmode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "framework/storage/storagetypes.h"
#include "framework/util/strutil.h"
#include "platform/wingdi.h"
#include "tests/framework/rules/rules_fixture.h"

namespace {

using namespace Qvpf;

// Integers through the option texts; "PaperDimension" pairs from a map.
class PublicRulesManager : public rulestest::MapManager {
 public:
  std::map<std::string, std::pair<int32_t, int32_t>> dimensions;  // option -> (width, length)

  // Integer features must hold numeric text in these tests; a feature that is not in the map fails
  // with E_FAIL before the conversion.
  HRESULT GetOptionInt(const std::string& feature, int32_t& value) override {
    std::string text;
    if (GetOptionString(feature, text) != S_OK) return E_FAIL;
    value = ReadLeadingIntegerForTest(text);
    return S_OK;
  }
  // Stored as text, so a value set by a rule can be read back by both the integer and the string
  // getter.
  HRESULT SetOptionInt(const std::string& feature, int32_t value) override {
    return SetOptionString(feature, std::to_string(value));
  }
  // Answers for "PaperDimension" of "PaperSize" and fails for other attributes; FormID texts are
  // kept in optionAttributes instead. The returned pointer leads into this object, and the next
  // successful call overwrites what it points to.
  HRESULT GetOptionAttribute(const char* feature, const char* option, const char* attribute, DWORD* type,
                             const BYTE** data, DWORD* size) override {
    auto it = dimensions.find(option);
    if (std::string(feature) != "PaperSize" || std::string(attribute) != "PaperDimension" || it == dimensions.end())
      return E_FAIL;
    pair_[0] = it->second.first;
    pair_[1] = it->second.second;
    *type = kADT_SIZE;
    *data = reinterpret_cast<const BYTE*>(pair_);
    *size = sizeof(pair_);
    return S_OK;
  }
  // Gives 0 when the feature cannot be read, so a missing "DMFields" looks the same as one with no
  // bits set.
  int32_t Int(const std::string& feature) {
    int32_t value = 0;
    GetOptionInt(feature, value);
    return value;
  }

 private:
  // std::stol throws on text without a leading number, which makes the test fail instead of
  // yielding a made-up value.
  static int32_t ReadLeadingIntegerForTest(const std::string& text) { return static_cast<int32_t>(std::stol(text)); }
  // A member and not a local, because the caller reads the pair after the call has returned.
  int32_t pair_[2] = {0, 0};
};

class PublicDevmodeRulesTest : public ::testing::Test {
 protected:
  // The core kind outlives the fixture object. Without this reset, the Unidrv kind set by one test
  // would still hold in the test that expects no core.
  void TearDown() override { SetCoreDriverKind(kCoreNone); }
  PublicRulesManager manager_;
  // Points to manager_, so it is declared after it and destroyed before it.
  CModifyDevmode context_{&manager_, nullptr};
};

// A context without a manager makes the two value accessors return E_FAIL and the rules return
// false, instead of using the null pointer.
TEST(PublicDevmodeRulesNoAccess, EveryRuleFailsWithoutWriting) {
  CModifyDevmode none(nullptr, nullptr);
  std::string option;
  EXPECT_EQ(GetFeatureValueDual(none, "Collate", option), E_FAIL);
  EXPECT_EQ(SetFeatureIntDual(none, "DMFields", 1), E_FAIL);
  EXPECT_FALSE(NormalizeTrueTypeOption(none, "TTOption"));
  EXPECT_FALSE(NormalizeDefaultSource(none, "InputBin"));
  EXPECT_FALSE(NormalizeIcmSettings(none));
  EXPECT_FALSE(NormalizeColorSettings(none));
  EXPECT_FALSE(NormalizeApplicationZoom(none));
  EXPECT_FALSE(NormalizeCollateSettings(none, nullptr));
  EXPECT_FALSE(NormalizePaperFields(none));
  EXPECT_FALSE(NormalizePaperFromDmPaperSize(none));
  EXPECT_FALSE(MapFormIdToPaper(none, 9, option));
}

// The named feature is the one rewritten, and its partner is left as it is. For "TrueTypeFont", a
// "Bitmap" partner turns "UsePrinterFont" into "UseTrueTypeFont". For "TTOption", the font choice
// decides: "UseTrueTypeFont" gives "Bitmap" and "UsePrinterFont" gives "SubDev". The first row is
// already consistent and stays unchanged.
TEST_F(PublicDevmodeRulesTest, TrueTypePairFollowsItsPartner) {
  struct Case {
    const char* name;
    const char* ttOption;
    const char* trueTypeFont;
    const char* wantTTOption;
    const char* wantTrueTypeFont;
  };
  const Case cases[] = {
      {"TrueTypeFont", "SubDev", "UsePrinterFont", "SubDev", "UsePrinterFont"},
      {"TrueTypeFont", "Bitmap", "UsePrinterFont", "Bitmap", "UseTrueTypeFont"},
      {"TrueTypeFont", "SubDev", "UseTrueTypeFont", "SubDev", "UseTrueTypeFontReplacePrinterFont"},
      {"TTOption", "SubDev", "UseTrueTypeFont", "Bitmap", "UseTrueTypeFont"},
      {"TTOption", "Bitmap", "UsePrinterFont", "SubDev", "UsePrinterFont"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.ttOption + " " + c.trueTypeFont);
    manager_.options = {{"TTOption", c.ttOption}, {"TrueTypeFont", c.trueTypeFont}};
    EXPECT_TRUE(NormalizeTrueTypeOption(context_, c.name));
    EXPECT_EQ(manager_.options["TTOption"], c.wantTTOption);
    EXPECT_EQ(manager_.options["TrueTypeFont"], c.wantTrueTypeFont);
  }
  // A name outside the pair is refused.
  EXPECT_FALSE(NormalizeTrueTypeOption(context_, "Collate"));
}

// Normalising "InputBin" would normally look to its partner, but "FormSource" is not copied and
// "Tray1" stays. The second call goes the other way and replaces "FormSource" by that "Tray1", so
// it depends on the first having left the bin alone.
TEST_F(PublicDevmodeRulesTest, FormSourceNeverReachesTheInputBin) {
  manager_.options = {{"PaperTraySelectionMethod", "Application"}, {"InputBin", "Tray1"}, {"DefaultSource", "FormSource"}};
  EXPECT_TRUE(NormalizeDefaultSource(context_, "InputBin"));
  EXPECT_EQ(manager_.options["InputBin"], "Tray1");
  EXPECT_TRUE(NormalizeDefaultSource(context_, "DefaultSource"));
  EXPECT_EQ(manager_.options["DefaultSource"], "Tray1");
}

// One commit runs several rules together: limited colour gives grey output and mono mode, the zoom
// that is not applied goes from 150 back to 100, and "UseTrueTypeFont" pulls "TTOption" to
// "Bitmap" as in the pair table above.
TEST_F(PublicDevmodeRulesTest, UnidrvCommitUnderLimitedColourForcesGrey) {
  SetCoreDriverKind(kCoreUnidrv);
  manager_.options = {{"TTOption", "SubDev"},         {"TrueTypeFont", "UseTrueTypeFont"},
                      {"PaperTraySelectionMethod", "Driver"},
                      {"ICMMethod", "System"},        {"DMFields", "0"},
                      {"OutputColor", "Color"},       {"LimitColorMode", "On"},
                      {"ApplicationSpecifyDmColor", "Off"}, {"HalftonePrint", "Off"},
                      {"ColorMode", "Color"},         {"ApplyZoomToApplication", "Off"},
                      {"AppZoomValue", "150"},        {"PaperSize", "A4"},
                      {"ChangePaperInfoHandling", "On"}};
  EXPECT_TRUE(NormalizeCommittedSettings(context_));
  EXPECT_EQ(manager_.options["OutputColor"], "Gray");
  EXPECT_EQ(manager_.options["ColorMode"], "Mono");
  EXPECT_EQ(manager_.options["ICMMethod"], "None");
  EXPECT_EQ(manager_.options["TTOption"], "Bitmap");
  EXPECT_EQ(manager_.options["AppZoomValue"], "100");
  // The fields start at 0 and are compared whole, so a further bit set by the commit would fail
  // here too.
  EXPECT_EQ(manager_.Int("DMFields"), static_cast<int32_t>(DM_ICMMETHOD | DM_PAPERLENGTH | DM_PAPERWIDTH));
}

// The zoom options are the same as in the Unidrv case, yet 150 is not touched. Comparing the full
// list of writes also shows that the paper is written once, with the value it already had.
TEST_F(PublicDevmodeRulesTest, WithoutACoreCommitOnlyRewritesThePaper) {
  manager_.options = {{"PaperSize", "A4"}, {"ApplyZoomToApplication", "Off"}, {"AppZoomValue", "150"}};
  EXPECT_TRUE(NormalizeCommittedSettings(context_));
  EXPECT_EQ(manager_.sets, (std::vector<std::pair<std::string, std::string>>{{"PaperSize", "A4"}}));
}

// "Mono" alone is not enough: the colour mode counts when DM_COLOR is set in the fields, and with
// the bit clear the output stays "Color".
TEST_F(PublicDevmodeRulesTest, ApplicationMonochromeTurnsTheOutputGrey) {
  for (bool colorField : {true, false}) {
    SCOPED_TRACE(colorField ? "DM_COLOR set" : "DM_COLOR clear");
    manager_.options = {{"ApplicationSpecifyDmColor", "On"}, {"LimitColorMode", "Off"}, {"OutputColor", "Color"},
                        {"ColorMode", "Mono"}, {"DMFields", std::to_string(colorField ? DM_COLOR : 0)}};
    EXPECT_TRUE(SyncColorSettings(context_));
    EXPECT_EQ(manager_.options["OutputColor"], colorField ? "Gray" : "Color");
  }
}

TEST_F(PublicDevmodeRulesTest, CollationIsDroppedWithoutStorage) {
  struct Case {
    const char* name;
    bool hardDiskReadable;
    const char* hardDisk;
    DWORD expectFields;
  };
  // The collate bit is dropped when metafile spooling, RAM disk and hard disk all read "False". A
  // hard disk that cannot be read counts as present, so the bit stays.
  const Case cases[] = {{"no storage", true, "False", 0}, {"hard disk", true, "True", DM_COLLATE},
                        {"hard disk unreadable", false, "", DM_COLLATE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Replacing the whole map also removes the "HardDisk" entry of the row before, which the
    // unreadable row needs.
    manager_.options = {{"Collate", "On"}, {"MetafileSpool", "False"}, {"RamDisk", "False"},
                        {"DMFields", std::to_string(DM_COLLATE)}};
    if (c.hardDiskReadable) manager_.options["HardDisk"] = c.hardDisk;
    EXPECT_TRUE(NormalizeCollateSettings(context_, nullptr));
    EXPECT_EQ(manager_.Int("DMFields"), static_cast<int32_t>(c.expectFields));
  }
}

// Dimensions are in thousandths of a millimetre and are cut down to the tenths used by the public
// fields. 297099 / 100 gives 2970 and matches, while 296999 / 100 gives 2969 and does not.
// "A4Short" is thus passed over and "A4" wins over "A4Copy", whose length is exact but which comes
// later in the group.
TEST_F(PublicDevmodeRulesTest, PaperCodeFindsTheFirstOptionOfEqualDimensions) {
  manager_.options = {{"PaperLength", "2970"}, {"PaperWidth", "2100"}};
  manager_.groups[23] = {"A4Short", "A4", "A4Copy", "Huge"};
  for (const char* option : {"A4Short", "A4", "A4Copy"})
    manager_.optionAttributes[{"PaperSize", option, "FormID"}] = {"9"};
  manager_.optionAttributes[{"PaperSize", "Huge", "FormID"}] = {"99999999999"};
  manager_.dimensions = {{"A4Short", {210000, 296999}}, {"A4", {210000, 297099}}, {"A4Copy", {210000, 297000}},
                         {"Huge", {210000, 297000}}};
  std::string option;
  ASSERT_TRUE(MapFormIdToPaper(context_, 9, option));
  EXPECT_EQ(option, "A4");
  // A FormID beyond 32 bits counts as 0.
  ASSERT_TRUE(MapFormIdToPaper(context_, 0, option));
  EXPECT_EQ(option, "Huge");
  // No option carries form 11, so equal dimensions alone do not make a match.
  EXPECT_FALSE(MapFormIdToPaper(context_, 11, option));
}

// The largest 32-bit value is kept and one more gives 0 instead of wrapping round. Signs, spaces,
// trailing letters, empty text and null also give 0, so a caller cannot tell a bad FormID from a
// real 0.
TEST(PublicDevmodeFormId, DigitsOnlyWithin32Bits) {
  struct Case {
    const char* text;
    DWORD value;
  };
  const Case cases[] = {{"9", 9},    {"4294967295", 4294967295u}, {"4294967296", 0}, {"99999999999", 0},
                        {"-9", 0},   {"9a", 0},                   {"", 0},           {" 9", 0}};
  for (const Case& c : cases) EXPECT_EQ(ParseFormIdValue(c.text), c.value) << c.text;
  EXPECT_EQ(ParseFormIdValue(nullptr), 0u);
}

}  // namespace
