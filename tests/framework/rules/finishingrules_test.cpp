/*
 * Checks the finishing rules (tray numbers, booklet sheets, staple, punch and fold codes, paper
 * codes, mailbox output) against a manager that answers from maps. A key left out of a map makes
 * that read fail, which is how the tables tell an unreadable option from an empty one. Table tests
 * build a new manager for each row, so no option carries over from one row to the next; the
 * step-by-step tests change the fixture's manager m, so their order of statements matters. Paper
 * code tests add size groups and code attributes, and mailbox tests also look at the list of
 * accepted writes.
 */
#include "framework/rules/finishingrules.h"

#include <gtest/gtest.h>

#include "platform/testhooks.h"
#include "tests/framework/rules/rules_fixture.h"
#include "tests/support/platform_fixture.h"

namespace {

using rulestest::MapDataMgr;
using rulestest::MapManager;

class FinishingRulesTest : public prntest::PlatformTest {
 protected:
  // The other locale fields keep the defaults of LocaleSettings, so a test that depends on the
  // country must call this before the rule runs.
  void SetCountry(DWORD country) {
    qvplat::test::LocaleSettings locale;
    locale.country = country;
    qvplat::test::SetLocale(locale);
  }
  MapManager m;
};

// An unreadable composition hands the index back unchanged (7 gives 7), while a readable empty one
// does not (9 gives 10). With "4TrayHC" the numbers jump from 2 to 5 between index 2 and 3; with
// "4Tray" they run on to 4 and skip 5. Index 0 gives 1 for both compositions.
TEST_F(FinishingRulesTest, MapTrayNumberTable) {
  struct Case {
    const char* composition;  // null: the read fails
    DWORD index;
    DWORD tray;
  };
  const Case cases[] = {
      {nullptr, 0, 0},   {nullptr, 7, 7},   {"4TrayHC", 0, 1}, {"4TrayHC", 1, 1}, {"4TrayHC", 2, 2},
      {"4TrayHC", 3, 5}, {"4TrayHC", 4, 6}, {"4TrayHC", 5, 7}, {"4TrayHC", 6, 8}, {"4Tray", 0, 1},
      {"4Tray", 2, 2},   {"4Tray", 3, 3},   {"4Tray", 4, 4},   {"4Tray", 5, 6},   {"", 9, 10},
  };
  for (const Case& c : cases) {
    MapManager manager;
    // The test is for null, not for empty text: the "" row must be stored, or it would turn into a
    // failed read and expect the wrong number.
    if (c.composition) manager.options["TrayComposition"] = c.composition;
    MapDataMgr data(&manager);
    EXPECT_EQ(Qvpf::MapTrayNumber(&data, c.index), c.tray)
        << (c.composition ? c.composition : "<fails>") << " " << c.index;
  }
}

TEST_F(FinishingRulesTest, HighCapacityTraysStayApart) {
  m.options["TrayComposition"] = "4TrayHC";
  MapDataMgr data(&m);
  EXPECT_NE(Qvpf::MapTrayNumber(&data, 4), Qvpf::MapTrayNumber(&data, 5));
}

// A null manager, an unreadable option and the lower-case "false" count as an A3 device. The exact
// text "False" is what switches it off, so the comparison must stay case-sensitive.
TEST_F(FinishingRulesTest, A3DeviceOnlyWhenNotFalse) {
  EXPECT_TRUE(Qvpf::IsA3Device(nullptr));
  EXPECT_TRUE(Qvpf::IsA3Device(&m));
  m.options["pfsst_A3Device"] = "false";
  EXPECT_TRUE(Qvpf::IsA3Device(&m));
  m.options["pfsst_A3Device"] = "False";
  EXPECT_FALSE(Qvpf::IsA3Device(&m));
}

// An A3 device takes a sheet with the output size twice as large, such as A4 with A3, and refuses
// the reverse order and equal sizes. Without A3 the answer flips: equal sizes pass and A4 with A3
// is refused. Size names are compared with case, so "a4" with "A4" fails.
TEST_F(FinishingRulesTest, BookletPairsDependOnDevice) {
  EXPECT_TRUE(Qvpf::IsSupportedBookletPair(&m, "A4", "A3"));
  EXPECT_TRUE(Qvpf::IsSupportedBookletPair(&m, "Statement", "Letter"));
  EXPECT_FALSE(Qvpf::IsSupportedBookletPair(&m, "A4", "A4"));
  EXPECT_FALSE(Qvpf::IsSupportedBookletPair(&m, "A3", "A4"));
  m.options["pfsst_A3Device"] = "False";
  EXPECT_TRUE(Qvpf::IsSupportedBookletPair(&m, "A4", "A4"));
  EXPECT_TRUE(Qvpf::IsSupportedBookletPair(&m, "Letter", "Letter"));
  EXPECT_FALSE(Qvpf::IsSupportedBookletPair(&m, "A4", "A3"));
  EXPECT_FALSE(Qvpf::IsSupportedBookletPair(&m, "a4", "A4"));
}

// With fitting "On", A4 stays A4 for an A3 output but becomes B4 for a B4 output. With "Off",
// Executive falls back to a size chosen by country and device: A3 or Tabloid on an A3 device, A4
// or Letter without one. B5 is kept on an A3 device and becomes A4 otherwise.
TEST_F(FinishingRulesTest, SelectBookletPaperSizeTable) {
  struct Case {
    const char* a3;   // "pfsst_A3Device"; null: not readable
    const char* fit;  // "BookletFitToNewPage"; null: not readable
    DWORD country;
    const char* paper;
    const char* output;
    const char* expected;
  };
  const Case cases[] = {
      {nullptr, "On", 49, "A4", "A3", "A4"},
      {nullptr, "On", 49, "A4", "B4", "B4"},
      {nullptr, nullptr, 49, "A5", "B4", "B4"},  // unreadable counts as not "Off"
      {nullptr, "Off", 49, "Executive", "A3", "A3"},
      {nullptr, "Off", 1, "Executive", "A3", "Tabloid"},
      {"False", "Off", 49, "Executive", "A3", "A4"},
      {"False", "Off", 1, "Executive", "A3", "Letter"},
      {nullptr, "Off", 49, "B5", "A3", "B5"},
      {"False", "Off", 49, "B5", "A3", "A4"},
      {nullptr, "On", 49, "A4", "PaperFromTrayA3", "A4"},
      {nullptr, "On", 49, "Executive", "PaperFromTray", "A3"},
  };
  for (const Case& c : cases) {
    MapManager manager;
    if (c.a3) manager.options["pfsst_A3Device"] = c.a3;
    if (c.fit) manager.options["BookletFitToNewPage"] = c.fit;
    SetCountry(c.country);
    // The marker text shows up in the comparison if the rule returns true without writing a size.
    std::string size = "<unset>";
    EXPECT_TRUE(Qvpf::SelectBookletPaperSize(&manager, c.paper, c.output, size));
    EXPECT_EQ(size, c.expected) << c.paper << " -> " << c.output << " country " << c.country;
  }
}

// The steps build on each other through m.globals. A signature capability of "False" for the
// output size replaces the paper by A4 under this country; "True" or an unreadable capability lets
// the paper stand.
TEST_F(FinishingRulesTest, BookletSheetSizeFollowsSignatureCapabilities) {
  SetCountry(49);
  m.options["BookletFitToNewPage"] = "On";
  std::string size;
  m.globals["*CapSupport_PSSignatureSizeTabloid:"] = "False";
  ASSERT_TRUE(Qvpf::GetBookletSheetSize(&m, "Letter", "Tabloid", size));
  EXPECT_EQ(size, "A4");
  ASSERT_TRUE(Qvpf::GetBookletSheetSize(&m, "Tabloid", "Tabloid", size));
  EXPECT_EQ(size, "A4");
  ASSERT_TRUE(Qvpf::GetBookletSheetSize(&m, "Statement", "Letter", size));
  EXPECT_EQ(size, "Statement");  // the Letter capability is readable only when set
  m.globals["*CapSupport_PSSignatureSizeLetter:"] = "False";
  ASSERT_TRUE(Qvpf::GetBookletSheetSize(&m, "Statement", "Letter", size));
  EXPECT_EQ(size, "A4");
  // The Letter capability is still "False" here, yet Letter paper is kept for a Tabloid output:
  // the capability looked up is that of the output size, not of the paper.
  m.globals["*CapSupport_PSSignatureSizeTabloid:"] = "True";
  ASSERT_TRUE(Qvpf::GetBookletSheetSize(&m, "Letter", "Tabloid", size));
  EXPECT_EQ(size, "Letter");
  ASSERT_TRUE(Qvpf::GetBookletSheetSize(&m, "A4", "A3", size));
  EXPECT_EQ(size, "A4");
}

// "2Up" and an unreadable "MultipleUp" turn the sheet, while "None", "4Up", "9Up" and "16Up" leave
// it. Orientation text other than the exact "Portrait" counts as landscape, unreadable text
// included. With both options unreadable, landscape is therefore turned and the result is
// "Portrait".
TEST_F(FinishingRulesTest, EffectiveOrientationTable) {
  struct Case {
    const char* orientation;
    const char* nUp;
    const char* expected;
  };
  const Case cases[] = {
      {"Portrait", "2Up", "Landscape"},  {"Portrait", "4Up", "Portrait"},   {"Portrait", "None", "Portrait"},
      {"Landscape", "2Up", "Portrait"},  {"Landscape", "16Up", "Landscape"}, {nullptr, "9Up", "Landscape"},
      {"Portrait", nullptr, "Landscape"}, {nullptr, nullptr, "Portrait"},      {"portrait", "None", "Landscape"},
  };
  for (const Case& c : cases) {
    MapManager manager;
    if (c.orientation) manager.options["Orientation"] = c.orientation;
    if (c.nUp) manager.options["MultipleUp"] = c.nUp;
    EXPECT_EQ(Qvpf::GetEffectiveOrientation(&manager), c.expected)
        << (c.orientation ? c.orientation : "<fails>") << " " << (c.nUp ? c.nUp : "<fails>");
  }
}

// "BiFoldAndStapleMultiple" gives 11 whether mixed sizes are on or off. Otherwise mixed sizes give
// 9 for "Staple1" and 10 for "Staple2", whatever the position text and orientation. With mixed
// sizes "False" the position text decides: the part after P_ applies to portrait and the part
// after L_ to landscape, so "P_BL_L_TL" gives 8 and 2. Position text that is not recognised has
// its own pair, such as 6 and 8 for one staple. An empty staple text is handled like "Staple4",
// not like "Off".
TEST_F(FinishingRulesTest, StaplePositionTable) {
  struct Case {
    const char* mix;
    const char* staple;  // null: unreadable
    const char* folding;
    const char* one;
    const char* two;
    int32_t portrait;
    int32_t landscape;
  };
  const Case cases[] = {
      {"False", nullptr, "Off", "P_TL_L_TL", "P_L_L_T", 0, 0},
      {"False", "Staple1", "BiFoldAndStapleMultiple", "P_BL_L_TL", "", 11, 11},
      {"True", "Off", "BiFoldAndStapleMultiple", "", "", 11, 11},
      {"True", "Off", "Off", "", "", 0, 0},
      {"True", "Staple1", "Off", "P_BL_L_TL", "", 9, 9},
      {"True", "Staple2", "Off", "", "P_L_L_T", 10, 10},
      {nullptr, "Staple1", "Off", "", "", 9, 9},  // unreadable mix counts as not "False"
      {"False", "Off", "Off", "", "", 0, 0},
      {"False", "Staple1", "Off", "P_TL_L_TL", "", 2, 2},
      {"False", "Staple1", "Off", "P_TL_L_TR", "", 2, 4},
      {"False", "Staple1", "Off", "P_BL_L_TL", "", 8, 2},
      {"False", "Staple1", "Off", "P_TR_L_BR", "", 4, 6},
      {"False", "Staple1", "Off", "other", "", 6, 8},
      {"False", "Staple2", "Off", "", "P_L_L_T", 1, 3},
      {"False", "Staple2", "Off", "", "P_T_L_R", 3, 5},
      {"False", "Staple2", "Off", "", "P_B_L_L", 7, 1},
      {"False", "Staple2", "Off", "", "", 5, 7},
      {"False", "Staple4", "Off", "", "P_L_L_T", 12, 13},
      {"False", "Staple4", "Off", "", "P_T_L_R", 13, 14},
      {"False", "Staple4", "Off", "", "P_B_L_L", 15, 12},
      {"False", "", "Off", "", "x", 14, 15},
  };
  for (const Case& c : cases) {
    for (bool portrait : {true, false}) {
      MapManager manager;
      if (c.mix) manager.options["EnableMixSizePrint"] = c.mix;
      if (c.staple) manager.options["StapleInMenu"] = c.staple;
      manager.options["FoldingType"] = c.folding;
      manager.options["1Staple"] = c.one;
      manager.options["2Staple"] = c.two;
      manager.options["Orientation"] = portrait ? "Portrait" : "Landscape";
      // "None" keeps the sheet as the orientation says. Leaving the option out would count as
      // unreadable and turn the sheet, which swaps the two expected columns.
      manager.options["MultipleUp"] = "None";
      EXPECT_EQ(Qvpf::GetMixSizeStaplePosition(&manager), portrait ? c.portrait : c.landscape)
          << (c.staple ? c.staple : "<fails>") << " " << c.one << c.two << (portrait ? " portrait" : " landscape");
    }
  }
}

// "P_BL_L_TL" on a portrait sheet would give 8. "2Up" turns the sheet to landscape, so the part
// after L_ applies and the code is 2.
TEST_F(FinishingRulesTest, StapleUsesTheTurnedSheet) {
  m.options = {{"EnableMixSizePrint", "False"}, {"StapleInMenu", "Staple1"}, {"1Staple", "P_BL_L_TL"},
               {"Orientation", "Portrait"},     {"MultipleUp", "2Up"}};
  EXPECT_EQ(Qvpf::GetMixSizeStaplePosition(&m), 2);
}

// The hole position is read from the "2Staple" text, with left, top, right and bottom as 1 to 4:
// "P_B_L_L" gives 4 and 1, and empty text gives 3 and 4. An unreadable mix option counts as off
// here, whereas the staple rule counts it as on. With mixed sizes "True", "2Holes" gives 5 in both
// orientations.
TEST_F(FinishingRulesTest, PunchPositionTable) {
  struct Case {
    const char* mix;
    const char* punch;
    const char* two;
    int32_t portrait;
    int32_t landscape;
  };
  const Case cases[] = {
      {"True", nullptr, "P_L_L_T", 0, 0}, {"True", "2Holes", "", 5, 5},     {"True", "None", "", 0, 0},
      {"False", "None", "", 0, 0},        {nullptr, "2Holes", "P_L_L_T", 1, 2}, {"False", "2Holes", "P_T_L_R", 2, 3},
      {"False", "2Holes", "P_B_L_L", 4, 1}, {"False", "3Holes", "", 3, 4},
  };
  for (const Case& c : cases) {
    for (bool portrait : {true, false}) {
      MapManager manager;
      if (c.mix) manager.options["EnableMixSizePrint"] = c.mix;
      if (c.punch) manager.options["PunchHoleInMenu"] = c.punch;
      manager.options["2Staple"] = c.two;
      manager.options["Orientation"] = portrait ? "Portrait" : "Landscape";
      manager.options["MultipleUp"] = "None";
      EXPECT_EQ(Qvpf::GetMixSizePunchPosition(&manager), portrait ? c.portrait : c.landscape)
          << (c.punch ? c.punch : "<fails>") << " " << c.two;
    }
  }
}

// Z folding comes first: "On" gives 1 with folding "Off", and 6 with mixed sizes and
// "BiFoldMutiple". The match is on that exact spelling; "BiFoldMultiple" gives 0, so the literals
// must not be tidied up. Inside and outside variants share a code, and an unreadable type gives 0.
TEST_F(FinishingRulesTest, FoldingTypeTable) {
  struct Case {
    const char* zFold;
    const char* mix;
    const char* folding;
    int32_t code;
  };
  const Case cases[] = {
      {"On", "False", "Off", 1},
      {"On", "True", "BiFoldMutiple", 6},
      {"Off", "True", "Off", 0},
      {nullptr, nullptr, "BiFoldSingleInside", 4},
      {"Off", "False", "BiFoldSingleOutside", 4},
      {"Off", "False", "BiFoldMutiple", 5},
      {"Off", "False", "BiFoldMultiple", 0},
      {"Off", "False", "BiFoldAndStapleMultiple", 5},
      {"Off", "False", "CTriFoldSingleInside", 3},
      {"Off", "False", "CTriFoldSingleOutside", 3},
      {"Off", "False", "ZTriFoldSingleInside", 2},
      {"Off", "False", "ZTriFoldSingleOutside", 2},
      {"Off", "False", nullptr, 0},
  };
  for (const Case& c : cases) {
    MapManager manager;
    if (c.zFold) manager.options["ZFoldHalfSheet"] = c.zFold;
    if (c.mix) manager.options["EnableMixSizePrint"] = c.mix;
    if (c.folding) manager.options["FoldingType"] = c.folding;
    EXPECT_EQ(Qvpf::GetMixSizeFoldingType(&manager), c.code) << (c.folding ? c.folding : "<fails>");
  }
}

// Sets up the three paper groups and the code attributes that the look-ups in both directions work
// on.
class PaperCodeTest : public FinishingRulesTest {
 protected:
  void SetUp() override {
    FinishingRulesTest::SetUp();
    // Order within the user form and spooler groups matters, because the position becomes the
    // code: the third form "Mine3" is 10000 + 2. Fixed sizes use their own attribute instead, and
    // "NoCode" is given none on purpose.
    m.groups[Qvpf::kPaperGroupFixed] = {"A4", "Letter", "Postcard", "NoCode", "BadCode", "Legal"};
    m.groups[Qvpf::kPaperGroupUserForms] = {"Mine1", "Mine2", "Mine3"};
    m.groups[Qvpf::kPaperGroupSpooler] = {"Common1", "Common2"};
    Code("A4", "9");
    Code("Letter", "0x1");
    Code("Postcard", "0X2B");
    Code("BadCode", "12abc");
    Code("Legal", "4294967295");
    Code("Mine2", "77");  // a form's own code is not used
    // "Free" has a code but belongs to no group, so its code can be read while a search for 300
    // finds nothing.
    Code("Free", "300");
  }
  // The attribute name includes the colon; without it the rule would not find the value.
  void Code(const std::string& option, const std::string& value) {
    m.optionAttributes[{"PaperSize", option, "*DdmMap:"}] = {value};
  }
};

// Codes may be decimal or hexadecimal with either prefix: "0X2B" is 2 * 16 + 11 = 43. A missing or
// malformed code gives 256, and 4294967295 is printed as a signed number, "-1".
TEST_F(PaperCodeTest, DdmMapValueTable) {
  const std::pair<const char*, const char*> cases[] = {
      {"NotDefined", "0"}, {"A4", "9"},         {"Letter", "1"},      {"Postcard", "43"},  {"NoCode", "256"},
      {"BadCode", "256"},  {"Legal", "-1"},     {"Common2", "20001"}, {"Mine1", "10000"},  {"Mine3", "10002"},
      {"Free", "300"},     {"Unknown", "256"},
  };
  for (const auto& [option, code] : cases) EXPECT_EQ(Qvpf::GetDdmMapValue(&m, option), code) << option;
  EXPECT_EQ(Qvpf::GetDdmMapValue(nullptr, "A4"), "0");
}

// "A4" and "Common1" keep their codes without the user forms. "Mine1" then gives "0", the answer
// for a failed read, and not the 256 of an unknown option. Without the fixed group "A4" fails too,
// although its attribute is still stored.
TEST_F(PaperCodeTest, DdmMapValueFailsWithAnUnreadableGroup) {
  m.groups.erase(Qvpf::kPaperGroupUserForms);
  EXPECT_EQ(Qvpf::GetDdmMapValue(&m, "A4"), "9");
  EXPECT_EQ(Qvpf::GetDdmMapValue(&m, "Common1"), "20000");
  EXPECT_EQ(Qvpf::GetDdmMapValue(&m, "Mine1"), "0");
  m.groups.erase(Qvpf::kPaperGroupFixed);
  EXPECT_EQ(Qvpf::GetDdmMapValue(&m, "A4"), "0");
}

// Codes must be plain digits within 32 bits: "+9" finds nothing although "9" is A4. Position codes
// end with their group, so 10003 is one past the three user forms.
TEST_F(PaperCodeTest, FindPaperSizeByDdmMapTable) {
  const std::pair<const char*, const char*> cases[] = {
      {"10002", "Mine3"},     {"20001", "Common2"},  {"9", "A4"},          {"1", "Letter"},
      {"43", "Postcard"},     {"abc", "NotDefined"}, {"0", "NotDefined"},  {"", "NotDefined"},
      {"-9", "NotDefined"},   {"+9", "NotDefined"},  {"12", "NotDefined"}, {"300", "NotDefined"},
      {"10003", "NotDefined"}, {"20002", "NotDefined"}, {"4294967295", "Legal"}, {"4294967296", "NotDefined"},
  };
  for (const auto& [code, option] : cases) EXPECT_EQ(Qvpf::FindPaperSizeByDdmMap(&m, code), option) << code;
}

// "Legal" is left out because its code comes back as "-1", and the search does not take signs.
// "NoCode" and "BadCode" share 256 and could not be told apart.
TEST_F(PaperCodeTest, CodesRoundTrip) {
  for (const char* option : {"A4", "Letter", "Postcard", "Mine1", "Mine3", "Common1", "Common2"}) {
    EXPECT_EQ(Qvpf::FindPaperSizeByDdmMap(&m, Qvpf::GetDdmMapValue(&m, option)), option);
  }
}

// Code 10005 means position 5, past the three user forms, so the fixed sizes are searched for that
// number. If the user group cannot be read, the search ends without that second try.
TEST_F(PaperCodeTest, FindFallsBackToFixedSizesOnlyForShortGroups) {
  Code("A4", "10005");
  EXPECT_EQ(Qvpf::FindPaperSizeByDdmMap(&m, "10005"), "A4");  // beyond the user forms
  m.groups.erase(Qvpf::kPaperGroupUserForms);
  EXPECT_EQ(Qvpf::FindPaperSizeByDdmMap(&m, "10005"), "NotDefined");  // unreadable group
}

class MailboxTest : public FinishingRulesTest {
 protected:
  // This is a state from which a move is allowed, so each test changes just what it is about.
  void SetUp() override {
    FinishingRulesTest::SetUp();
    m.options = {{"SpecifyMailboxBin", "System"}, {"OutputMethod", "Normal"}, {"OutputBin", "TopTray"}};
  }
};

// The number carries over to both options, but the bin is called "MainBin3" where the method is
// "MailBin3".
TEST_F(MailboxTest, MovesOutputToTheMailbox) {
  ASSERT_TRUE(Qvpf::SetMailboxOutputBin(&m, "MailBin3"));
  EXPECT_EQ(m.options["OutputMethod"], "MailBin3");
  EXPECT_EQ(m.options["OutputBin"], "MainBin3");
}

// "SpecifyMailboxBin" must read "System" and the target must be a mailbox name. "SideTray" blocks
// a move from "Normal" but not one from another mailbox. The two accepted rows show that the other
// rows fail for their own reason.
TEST_F(MailboxTest, RefusalsChangeNothing) {
  struct Case {
    const char* specify;
    const char* method;
    const char* bin;
    const char* mailbox;
    bool result;
  };
  const Case cases[] = {
      {"System", "MailBin3", "MainBin3", "MailBin3", false},  // already there
      {"User", "Normal", "TopTray", "MailBin3", false},
      {nullptr, "Normal", "TopTray", "MailBin3", false},
      {"System", "Normal", "TopTray", "Tray3", false},
      {"System", "Normal", "SideTray", "MailBin3", false},
      {"System", "Normal", "CenterTray", "MailBin1", true},
      {"System", "MailBin1", "SideTray", "MailBin2", true},
  };
  for (const Case& c : cases) {
    MapManager manager;
    if (c.specify) manager.options["SpecifyMailboxBin"] = c.specify;
    manager.options["OutputMethod"] = c.method;
    manager.options["OutputBin"] = c.bin;
    EXPECT_EQ(Qvpf::SetMailboxOutputBin(&manager, c.mailbox), c.result) << c.method << " " << c.mailbox;
    // A move is two writes, method and bin; a refusal must come before the first of them.
    EXPECT_EQ(manager.sets.size(), c.result ? 2u : 0u);
  }
}

// The method is written before the bin. If the method is refused, no write is recorded; if the bin
// is refused, the method already written stays at "MailBin2" and is not put back.
TEST_F(MailboxTest, FailedSetsReportFalse) {
  m.refusedSets = {"OutputMethod"};
  EXPECT_FALSE(Qvpf::SetMailboxOutputBin(&m, "MailBin2"));
  EXPECT_TRUE(m.sets.empty());
  m.refusedSets = {"OutputBin"};
  EXPECT_FALSE(Qvpf::SetMailboxOutputBin(&m, "MailBin2"));
  EXPECT_EQ(m.options["OutputMethod"], "MailBin2");
}

}  // namespace
