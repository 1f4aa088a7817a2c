/*
 * Checks the free functions that answer questions about settings, the environment, the command
 * line and the registry. Most tests fill the maps of a MapManager step by step, so an expectation
 * depends on the lines above it, and a MapDataMgr over the same manager supplies constraint
 * answers where they matter. Several outputs start with a marker text such as "kept" to show that
 * a failed call leaves them alone. The last tests use a real CDeviceModelMgr over the sample
 * printer, which gets its description through HandOver before Initialize and is queried after
 * that.
 */
#include "framework/rules/settingsqueries.h"

#include <gtest/gtest.h>

#include "framework/rules/finishingrules.h"
#include "platform/testhooks.h"
#include "tests/framework/manager/manager_fixture.h"
#include "tests/framework/rules/rules_fixture.h"
#include "tests/support/platform_fixture.h"

namespace {

using rulestest::MapDataMgr;
using rulestest::MapManager;

// The test framework builds a new fixture for each test, so `m` starts with empty maps.
class SettingsQueriesTest : public prntest::PlatformTest {
 protected:
  MapManager m;
};

TEST_F(SettingsQueriesTest, FeatureSetCodePage) {
  // Pins the ANSI code page, since the fallback cases below expect exactly this number.
  qvplat::test::SetAnsiCodePage(1252);
  EXPECT_EQ(Qvpf::GetFeatureSetCodePage(&m), 1252u);  // no feature set
  m.options["pfsst_FeatureSet"] = "QV";
  EXPECT_EQ(Qvpf::GetFeatureSetCodePage(&m), 1252u);  // option without "*CodePage:"
  // Here the attribute read succeeds but yields no values, which must fall back just like a failed
  // read.
  m.optionAttributes[{"pfsst_FeatureSet", "QV", "*CodePage:"}] = {};
  EXPECT_EQ(Qvpf::GetFeatureSetCodePage(&m), 1252u);
  m.optionAttributes[{"pfsst_FeatureSet", "QV", "*CodePage:"}] = {"x932"};
  EXPECT_EQ(Qvpf::GetFeatureSetCodePage(&m), 1252u);
  // The first value decides and its leading digits are enough: "932 Japanese" gives 932, and the
  // "1252" after it is not used. "x932" above starts with a letter and so gives no number.
  m.optionAttributes[{"pfsst_FeatureSet", "QV", "*CodePage:"}] = {"932 Japanese", "1252"};
  EXPECT_EQ(Qvpf::GetFeatureSetCodePage(&m), 932u);
  EXPECT_EQ(Qvpf::GetFeatureSetCodePage(nullptr), 1252u);
}

TEST_F(SettingsQueriesTest, ApplyFeatureOptionPairs) {
  struct Case {
    std::string block;
    // Kept apart from the block's real length so that a case can cut the block short.
    DWORD size;  // bytes handed over
    std::vector<std::pair<std::string, std::string>> sets;
  };
  // The explicit length keeps the embedded zeros; without it the string would end after "Duplex".
  // The count is 7 + 3 + 7 + 4 = 21 bytes.
  const std::string two("Duplex\0On\0Staple\0Off\0", 21);
  // A block is a run of name, zero, option, zero, and an empty name ends it. In the 22-byte case
  // the extra zero at offset 10 stops the walk before "Staple", and a leading zero stops it at
  // once. An empty option still makes a pair. Size 17 cuts `two` right after the second name and
  // size 7 right after the first, so that name has no option and is dropped.
  const Case cases[] = {
      {std::string("Duplex\0On\0", 10), 0, {}},
      {std::string("Duplex\0On\0\0Staple\0Off\0", 22), 22, {{"Duplex", "On"}}},
      {two, 21, {{"Duplex", "On"}, {"Staple", "Off"}}},
      {std::string("\0Duplex\0On\0", 11), 11, {}},
      {std::string("Duplex\0\0", 8), 8, {{"Duplex", ""}}},
      {two, 17, {{"Duplex", "On"}}},  // the second option runs past the block
      {two, 7, {}},                   // no option text inside the block
  };
  for (const Case& c : cases) {
    // A new manager per case, as `sets` would otherwise carry over the pairs of the case before.
    MapManager manager;
    Qvpf::ApplyFeatureOptionPairs(&manager, c.size, reinterpret_cast<const BYTE*>(c.block.data()));
    EXPECT_EQ(manager.sets, c.sets) << c.size;
  }
}

TEST_F(SettingsQueriesTest, ApplyGoesOnAfterAFailedPair) {
  m.refusedSets = {"Duplex"};
  const std::string block("Duplex\0On\0Staple\0Off\0", 21);
  Qvpf::ApplyFeatureOptionPairs(&m, 21, reinterpret_cast<const BYTE*>(block.data()));
  // The fake does not record the refused "Duplex", so a single entry proves that the walk went on
  // to the next pair.
  ASSERT_EQ(m.sets.size(), 1u);
  EXPECT_EQ(m.sets[0].first, "Staple");
}

TEST_F(SettingsQueriesTest, UserTempDirectoryPrefersTmpThenTemp) {
  ASSERT_TRUE(SetEnvironmentVariableW(WSTR("TMP"), WSTR("C:\\tmpdir")));
  ASSERT_TRUE(SetEnvironmentVariableW(WSTR("TEMP"), WSTR("C:\\tempdir")));
  WString path;
  ASSERT_TRUE(Qvpf::GetUserTempDirectory(path));
  // The result ends in a backslash although the variable does not, so callers can append a file
  // name directly.
  EXPECT_EQ(path, WSTR("C:\\tmpdir\\"));
  // A null value deletes the variable, which moves the lookup on to TEMP.
  ASSERT_TRUE(SetEnvironmentVariableW(WSTR("TMP"), nullptr));
  ASSERT_TRUE(Qvpf::GetUserTempDirectory(path));
  EXPECT_EQ(path, WSTR("C:\\tempdir\\"));
  ASSERT_TRUE(SetEnvironmentVariableW(WSTR("TEMP"), nullptr));
  EXPECT_FALSE(Qvpf::GetUserTempDirectory(path));  // the Windows folder is no fallback
}

TEST_F(SettingsQueriesTest, UserTempDirectoryTooLongIsSkipped) {
  // "C:\" and 300 letters make 303 characters, more than the 260 of MAX_PATH. Such a value is
  // passed over, neither cut nor treated as the end of the search.
  ASSERT_TRUE(SetEnvironmentVariableW(WSTR("TMP"), (WSTR("C:\\") + WString(300, WCH('a'))).c_str()));
  ASSERT_TRUE(SetEnvironmentVariableW(WSTR("TEMP"), WSTR("C:\\tempdir")));
  WString path;
  ASSERT_TRUE(Qvpf::GetUserTempDirectory(path));
  EXPECT_EQ(path, WSTR("C:\\tempdir\\"));
}

TEST_F(SettingsQueriesTest, DataTypeByteSizeTable) {
  // The size is the element size times the count in brackets, and a type without brackets counts
  // as one element. STR counts two-byte units, so STR(33) gives 66. A missing closing bracket is
  // tolerated, but an empty or non-numeric count, an unknown type or lower case gives 0.
  // STR(4294967295) also gives 0, because twice that count does not fit a DWORD.
  const std::pair<const char*, DWORD> cases[] = {
      {"DWORD", 4},  {"STR(33)", 66}, {"BYTE(16)", 16}, {"FLOAT(2)", 8}, {"QWORD", 0},    {"BOOL", 1},
      {"WORD", 2},   {"CHAR(3)", 3},  {"SHORT", 2},     {"LONG(2)", 8},  {"DOUBLE(3)", 24}, {"STR()", 0},
      {"STR(x)", 0}, {"STR(5", 10},   {"dword", 0},     {"", 0},         {"STR(4294967295)", 0},
  };
  for (const auto& [text, size] : cases) EXPECT_EQ(Qvpf::GetDataTypeByteSize(text), size) << text;
  // "BYTE(1)" has 7 characters, so 56 blanks make 63, the longest text accepted here; one more
  // blank turns the answer into 0.
  EXPECT_EQ(Qvpf::GetDataTypeByteSize("BYTE(1)" + std::string(56, ' ')), 1u);  // 63 characters
  EXPECT_EQ(Qvpf::GetDataTypeByteSize("BYTE(1)" + std::string(57, ' ')), 0u);
}

TEST_F(SettingsQueriesTest, SimpleQueries) {
  EXPECT_FALSE(Qvpf::HasWatermarkName(&m));
  // An empty name counts as no watermark, the same as a failed read.
  m.wideOptions["wmName"] = WSTR("");
  EXPECT_FALSE(Qvpf::HasWatermarkName(&m));
  m.wideOptions["wmName"] = WSTR("Draft");
  EXPECT_TRUE(Qvpf::HasWatermarkName(&m));

  m.options["HFUserNameToPrint"] = "Off";
  EXPECT_FALSE(Qvpf::IsHeaderFooterEnabled(&m));
  // One item switched on is enough, although HFUserNameToPrint is still "Off".
  m.options["HFTimeToPrint"] = "On";
  EXPECT_TRUE(Qvpf::IsHeaderFooterEnabled(&m));

  m.globals["*CapSupport_A:"] = "True";
  // The value must be exactly "True"; other letter case counts as false, and so does the missing
  // keyword checked below.
  m.globals["*CapSupport_B:"] = "true";
  EXPECT_TRUE(Qvpf::IsGlobalAttributeTrue(&m, "*CapSupport_A:"));
  EXPECT_FALSE(Qvpf::IsGlobalAttributeTrue(&m, "*CapSupport_B:"));
  EXPECT_FALSE(Qvpf::IsGlobalAttributeTrue(&m, "*CapSupport_C:"));

  EXPECT_FALSE(Qvpf::IsWarningDisplayEnabled(&m));
  m.options["WarningDisplaying"] = "Show";
  EXPECT_TRUE(Qvpf::IsWarningDisplayEnabled(&m));

  MapDataMgr data(&m);
  m.options["Duplex"] = "On";
  EXPECT_TRUE(Qvpf::MatchesCurrentOption(&data, "Duplex", "On"));
  EXPECT_FALSE(Qvpf::MatchesCurrentOption(&data, "Duplex", "on"));
  // A failed read must not pass for an empty option, so even "" does not match here.
  EXPECT_FALSE(Qvpf::MatchesCurrentOption(&data, "Missing", ""));
}

TEST_F(SettingsQueriesTest, BidiFeatureName) {
  // The feature set's name selects the result and is compared by exact case, so "kd" fails where
  // "KD" succeeds. A null set means the option is left out of the map and its read fails.
  const std::pair<const char*, const char*> cases[] = {
      {"QV", "GetTrayInfomation"}, {"YRT", "GetTrayInfomation"}, {"KD", "BiDirectionalCommunication"},
      {"kd", nullptr},             {"", nullptr},                {nullptr, nullptr},
  };
  for (const auto& [set, name] : cases) {
    MapManager manager;
    if (set) manager.options["pfsst_FeatureSet"] = set;
    MapDataMgr data(&manager);
    std::string out = "unchanged";
    EXPECT_EQ(Qvpf::GetBidiFeatureName(&data, out), name ? S_OK : E_FAIL) << (set ? set : "<fails>");
    EXPECT_EQ(out, name ? name : "unchanged");
  }
}

TEST_F(SettingsQueriesTest, ImageNameOfCommandLine) {
  // Blanks in front of the program are skipped here, while GetProcessImageName is expected to give
  // an empty name for such a line. Blanks inside quotes belong to the path. A path ending in a
  // backslash succeeds with an empty name.
  const std::pair<const WCHAR*, const WCHAR*> cases[] = {
      {WSTR("\"C:\\Windows\\splwow64.exe\" 8192"), WSTR("splwow64.exe")},
      {WSTR("SPLWOW64"), WSTR("SPLWOW64")},
      {WSTR("  C:\\app\\prog.exe -x"), WSTR("prog.exe")},
      {WSTR("\"C:\\Program Files\\app\\run.exe\""), WSTR("run.exe")},
      {WSTR("C:\\dir\\"), WSTR("")},
  };
  for (const auto& [line, name] : cases) {
    WString out;
    EXPECT_TRUE(Qvpf::ImageNameFromCommandLine(line, out));
    EXPECT_EQ(out, name);
  }
  WString out = WSTR("kept");
  // With no program text at all, whether blanks or an empty pair of quotes, the call fails and
  // `out` keeps its text.
  EXPECT_FALSE(Qvpf::ImageNameFromCommandLine(WSTR("   "), out));
  EXPECT_FALSE(Qvpf::ImageNameFromCommandLine(WSTR("\"\" x"), out));
  EXPECT_EQ(out, WSTR("kept"));

  // The name matches with or without ".exe" and in any letter case, but a partial extension such
  // as ".ex" does not.
  EXPECT_TRUE(Qvpf::IsSplwow64ImageName(WSTR("splwow64.exe")));
  EXPECT_TRUE(Qvpf::IsSplwow64ImageName(WSTR("SPLWOW64")));
  EXPECT_TRUE(Qvpf::IsSplwow64ImageName(WSTR("SplWow64.EXE")));
  EXPECT_FALSE(Qvpf::IsSplwow64ImageName(WSTR("splwow64.ex")));
  EXPECT_FALSE(Qvpf::IsSplwow64ImageName(WSTR("splwow32.exe")));
}

class WinlogonTest : public SettingsQueriesTest {
 protected:
  // Takes raw bytes so that a test controls the exact length and the terminator. A failed ASSERT
  // leaves this helper but not the calling test.
  void Store(const std::vector<BYTE>& bytes, DWORD type = REG_SZ) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, WSTR("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon"), 0,
                              nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, WSTR("DefaultUserName"), 0, type, bytes.data(), static_cast<DWORD>(bytes.size())),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }
  // Writes the low byte first, as the registry holds UTF-16 text: 'o' (0x006F) becomes 6F 00. The
  // terminator adds two more bytes.
  static std::vector<BYTE> Bytes(const WString& text, bool terminator) {
    std::vector<BYTE> bytes;
    for (WCHAR c : text) {
      bytes.push_back(static_cast<BYTE>(c & 0xFF));
      bytes.push_back(static_cast<BYTE>(c >> 8));
    }
    if (terminator) bytes.insert(bytes.end(), {0, 0});
    return bytes;
  }
};

TEST_F(WinlogonTest, ReadsTheDefaultUser) {
  WString name = WSTR("kept");
  EXPECT_FALSE(Qvpf::GetWinlogonDefaultUserName(name));
  Store(Bytes(WSTR("operator"), true));
  ASSERT_TRUE(Qvpf::GetWinlogonDefaultUserName(name));
  EXPECT_EQ(name, WSTR("operator"));
  Store(Bytes(WSTR("admin"), false));  // stored without a terminator
  ASSERT_TRUE(Qvpf::GetWinlogonDefaultUserName(name));
  EXPECT_EQ(name, WSTR("admin"));
}

TEST_F(WinlogonTest, RefusesEmptyAndOversizedValues) {
  WString name = WSTR("kept");
  Store({});
  EXPECT_FALSE(Qvpf::GetWinlogonDefaultUserName(name));
  // The limit counts bytes, terminator included: 128 characters of 2 bytes fill 256, and a
  // terminator makes 258, which is refused rather than cut.
  Store(Bytes(WString(128, WCH('x')), false));  // 256 bytes: accepted
  EXPECT_TRUE(Qvpf::GetWinlogonDefaultUserName(name));
  EXPECT_EQ(name.size(), 128u);
  // The accepted read replaced the marker, so it is set again before the refusal is checked.
  name = WSTR("kept");
  Store(Bytes(WString(128, WCH('x')), true));  // 258 bytes
  EXPECT_FALSE(Qvpf::GetWinlogonDefaultUserName(name));
  EXPECT_EQ(name, WSTR("kept"));
}

class CustomizationTest : public SettingsQueriesTest {
 protected:
  void SetUp() override {
    SettingsQueriesTest::SetUp();
    m.globals["*CustomizedDriver:"] = "True";
    m.options = {{"Duplex", "Off"}, {"Staple", "Off"}, {"Color", "Mono"}};
  }
  // Sets the flag and the locked default together. The default is independent of the current
  // option in `m.options`, which tests change separately.
  void Lock(const std::string& feature, const std::string& option) {
    m.featureAttributes[{feature, "*CustomizeFlag:"}] = {"NotChange"};
    m.featureAttributes[{feature, "DefaultOption"}] = {option};
  }
  bool Allowed(const std::string& feature, const std::string& option) {
    return Qvpf::IsChangeAllowedByCustomization(&data_, feature, option);
  }
  // Points at the base fixture's `m`, which is built before this member and destroyed after it.
  MapDataMgr data_{&m};
};

TEST_F(CustomizationTest, NotCustomizedAllowsEverything) {
  // The lock stays in place, so this shows that it has no effect without the driver-wide keyword.
  m.globals.erase("*CustomizedDriver:");
  Lock("Duplex", "Off");
  EXPECT_TRUE(Allowed("Duplex", "On"));
}

TEST_F(CustomizationTest, LockedFeatureKeepsItsDefault) {
  Lock("Duplex", "Off");
  EXPECT_FALSE(Allowed("Duplex", "On"));
  EXPECT_TRUE(Allowed("Duplex", "Off"));  // the current option
  // Moves the current option away from the default. "Off" is then a real change, allowed because
  // it restores the locked default.
  m.options["Duplex"] = "On";
  EXPECT_TRUE(Allowed("Duplex", "Off"));  // back to the locked default
  EXPECT_TRUE(Allowed("Staple", "On"));
}

TEST_F(CustomizationTest, ConstraintsAgainstALockedDefault) {
  Lock("Color", "Mono");
  // A constraint naming the locked feature at its default means the change would conflict with a
  // value that has to stay.
  data_.causes = {{"Color", "Mono"}};
  for (int32_t kind : {Qvpf::kCstNotAllow, Qvpf::kCstDimout, Qvpf::kCstHide}) {
    data_.whyKind = kind;
    EXPECT_FALSE(Allowed("Staple", "On")) << kind;
  }
  // The cause still names the locked default, but this kind does not block the change.
  data_.whyKind = 1;
  EXPECT_TRUE(Allowed("Staple", "On"));
  // The kind blocks again, but "Full" is not the locked default of "Color", so the cause does not
  // count.
  data_.causes = {{"Color", "Full"}};
  data_.whyKind = Qvpf::kCstNotAllow;
  EXPECT_TRUE(Allowed("Staple", "On"));
}

TEST_F(CustomizationTest, ResolutionMustNotTouchALockedDefault) {
  Lock("Color", "Mono");
  // No causes are set, so the constraint check passes and the solutions decide. "Duplex" is not
  // locked and may change along.
  data_.solutions = {{"Duplex", "On"}};
  EXPECT_TRUE(Allowed("Staple", "On"));
  // Naming the locked feature is enough for a refusal, even though the solution gives "Color" the
  // option it already has.
  data_.solutions = {{"Duplex", "On"}, {"Color", "Mono"}};
  EXPECT_FALSE(Allowed("Staple", "On"));
}

TEST_F(SettingsQueriesTest, SpecialDdmModels) {
  for (uint16_t id : {0x7B0, 0x7C0, 0x7D0, 0x800, 0x810, 0x820, 0x830, 0x840, 0x850, 0x860}) {
    EXPECT_TRUE(Qvpf::IsSpecialDdmModel(static_cast<uint16_t>(id))) << id;
  }
  // 0x7B3 is refused because the match is exact; GetModelId clears the low digit first, as
  // ModelIdOfTheDescription shows.
  for (uint16_t id : {0x7E0, 0x7F0, 0x870, 0x0, 0x7B3}) {
    EXPECT_FALSE(Qvpf::IsSpecialDdmModel(static_cast<uint16_t>(id))) << id;
  }
}

TEST_F(SettingsQueriesTest, TruncateToByteLimit) {
  const WString japanese = WSTR("\u3042\u3044\u3046");  // two bytes each in 932
  struct Case {
    WString text;
    UINT codePage;
    DWORD limit;
    WString expected;
    bool dropped;
  };
  // The limit counts bytes in the given code page, not characters. Three characters of two bytes
  // in 932 need 6, so a limit of 5 keeps two. In UTF-8 (65001) the accented letter takes 2 bytes
  // and "t" takes 1, so a limit of 4 keeps 3 bytes. The surrogate pair needs 4 after the 1 of "a",
  // so it goes at 4 and stays at 5.
  const Case cases[] = {
      {japanese, 932, 5, WSTR("\u3042\u3044"), true},
      {japanese, 932, 6, japanese, false},
      {japanese, 932, 1, WSTR(""), true},
      {WSTR(""), 932, 0, WSTR(""), false},
      {WSTR("abc"), 1252, 2, WSTR("ab"), true},
      {WSTR("abc"), 1252, 0, WSTR(""), true},
      {WSTR("\u00e9t\u00e9"), 65001, 4, WSTR("\u00e9t"), true},
      {WSTR("abc"), 12345, 10, WSTR(""), true},  // cannot be converted at all
      // A double-byte character that does not fit whole goes whole, and so
      // does a surrogate pair: no lone half is left.
      {WSTR("a\u3042b"), 932, 2, WSTR("a"), true},
      {WSTR("a\U0001F600b"), 65001, 4, WSTR("a"), true},
      {WSTR("a\U0001F600b"), 65001, 5, WSTR("a\U0001F600"), true},
  };
  for (const Case& c : cases) {
    // The function shortens its argument in place, so each case works on a copy.
    WString text = c.text;
    EXPECT_EQ(Qvpf::TruncateWideToByteLimit(text, c.codePage, c.limit), c.dropped) << c.codePage << " " << c.limit;
    EXPECT_EQ(text, c.expected);
  }
}

// Over the sample printer and small descriptions.
class SampleRulesTest : public mgrtest::ManagerTest {};

TEST_F(SampleRulesTest, ModelIdOfTheDescription) {
  EXPECT_EQ(Qvpf::GetModelId(nullptr), 0);
  // The sample names its model by text, which is no number.
  EXPECT_EQ(Qvpf::GetModelId(Description()), 0);
  // The top-level id counts, not the one inside the feature, and its lowest hex digit is cleared:
  // 0x7B3 becomes 0x7B0.
  auto special = Describe("*ModelID: 0x7B3\n*Feature: F\n{\n  *ModelID: 0x900\n}\n");
  EXPECT_EQ(Qvpf::GetModelId(special.get()), 0x7B0);
  EXPECT_TRUE(Qvpf::IsSpecialDdmModel(Qvpf::GetModelId(special.get())));
  // Decimal text works too: 2100 is 0x834, which becomes 0x830.
  auto decimal = Describe("*ModelID: 2100\n");
  EXPECT_EQ(Qvpf::GetModelId(decimal.get()), 0x830);
  auto missing = Describe("*Feature: F\n{\n  *ModelID: 0x7B0\n}\n");
  EXPECT_EQ(Qvpf::GetModelId(missing.get()), 0);
}

TEST_F(SampleRulesTest, PaperCodesOverTheSample) {
  Qvpf::CDeviceModelMgr manager;
  HandOver(manager);
  ASSERT_EQ(manager.Initialize(true), S_OK);
  EXPECT_EQ(Qvpf::GetDdmMapValue(&manager, "Letter"), "1");
  EXPECT_EQ(Qvpf::FindPaperSizeByDdmMap(&manager, "1"), "Letter");
  // "NotDefined" and "0" are the fallbacks: an unknown size name gives code "0", and an unknown
  // code gives "NotDefined".
  EXPECT_EQ(Qvpf::GetDdmMapValue(&manager, "NotDefined"), "0");
  EXPECT_EQ(Qvpf::FindPaperSizeByDdmMap(&manager, "abc"), "NotDefined");
}

TEST_F(SampleRulesTest, SettingsOverTheSample) {
  qvplat::test::SetAnsiCodePage(1252);
  Qvpf::CDeviceModelMgr manager;
  HandOver(manager);
  ASSERT_EQ(manager.Initialize(true), S_OK);
  Qvpf::CDataMgr data;
  data.SetDeviceModelMgr(&manager);

  std::string name;
  EXPECT_EQ(Qvpf::GetBidiFeatureName(&data, name), S_OK);  // the sample's set is "QV"
  EXPECT_EQ(name, "GetTrayInfomation");
  EXPECT_EQ(Qvpf::GetFeatureSetCodePage(&manager), 1252u);  // "QV" has no "*CodePage:"
  EXPECT_TRUE(Qvpf::MatchesCurrentOption(&data, "pfsst_FeatureSet", "QV"));

  // The mapping depends on the current tray composition: with this option 3 becomes 5 and 5
  // becomes 7, while "2Tray" below leaves 3 unchanged.
  ASSERT_EQ(manager.SetOptionString("TrayComposition", "4TrayHC"), S_OK);
  EXPECT_EQ(Qvpf::MapTrayNumber(&data, 3), 5u);
  EXPECT_EQ(Qvpf::MapTrayNumber(&data, 5), 7u);
  ASSERT_EQ(manager.SetOptionString("TrayComposition", "2Tray"), S_OK);
  EXPECT_EQ(Qvpf::MapTrayNumber(&data, 3), 3u);
}

}  // namespace
