/*
 * Checks how the lines of a driver's .cfg file turn into display states, default options and
 * enforced options, and how those three maps turn into generated description text. Read puts the
 * configuration text into a file and builds a CPreConfigInfo from it; the tests then look at the
 * maps, the query methods, the list of refused options and the written description. The expected
 * values pin down which section is chosen, how names and values are translated, and which lines
 * drop out. Tests that write a description delete it themselves.
 */
#include "framework/description/preconfig.h"
#include "platform/wstring.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/framework/description/description_test_util.h"

namespace {

using desctest::DescriptionTest;
using Qvpf::CPreConfigInfo;

// Holds a blank, a hyphen and a slash. Each becomes an underscore in the section name, so the
// matching section is [QV_Color_MFP_C4510_PS].
const WCHAR kPreConfigDriver[] = WSTR("QV Color MFP-C4510/PS");

class PreConfigTest : public DescriptionTest {
 protected:
  CPreConfigInfo Read(const std::string& cfg, const WString& driver = kPreConfigDriver) {
    return CPreConfigInfo(nullptr, Write("model.cfg", cfg), driver);
  }
};

// A data manager that answers every feature with one option.
struct FakeDataMgr {
  std::map<std::string, std::string> current;
  // A feature absent from current gives E_FAIL and leaves option untouched. The OutputColor query
  // below depends on that failure.
  HRESULT GetOptionString(const std::string& feature, std::string& option) {
    auto it = current.find(feature);
    if (it == current.end()) return E_FAIL;
    option = it->second;
    return S_OK;
  }
};

// SECURE_PRINT=on enforces JobType SecurePrint and HardDisk True, and dims both out.
// MONOCOLOR_PRINT=yes has no effect, since yes does not switch a shortcut on.
// colormode.ENFORCED=GRAY shows that case does not matter, and Other_Driver's color must not reach
// the result. Values are translated as well: 512 becomes 512MB, FinisherA becomes AFinisher, and
// Punch_Hole's none becomes 2_4_Holes. The lines from Unknown.default on leave nothing in the
// generated text.
const char kPreConfigFixture[] =
    "[Other_Driver]\n"
    "ColorMode.enforced=color\n"
    "[QV_Color_MFP_C4510_PS]\n"
    "JobType.enforced=normal_print\n"
    "SECURE_PRINT=on\n"
    "MONOCOLOR_PRINT=yes\n"
    "colormode.ENFORCED=GRAY\n"
    "Duplex.display=show\n"
    "Option_MemorySelect.default=512\n"
    "Punch_Hole.default=none\n"
    "Duplex.default=none_duplex\n"
    "Option_Finisher.default=FinisherA\n"
    "Unknown.default=1\n"
    "Banner.enforced=9\n"
    "Fonttype.bogus=1\n"
    "Option_Duplex.display=blink\n"
    "NoDot=1\n"
    "Bad=line.x\n";

// The generated lines for the fixture, written out by hand.
const char kFixtureText[] =
    "*ForcedConstraintsArray: PreConfig_Duplex_display_SHOW\n"
    "{\n"
    "*Constraint: LIST(Duplex, SHOW, NONE)\n"
    "}\n"
    "*ForcedConstraintsArray: PreConfig_HardDisk_display_DIMOUT\n"
    "{\n"
    "*Constraint: LIST(HardDisk, DIMOUT, NONE)\n"
    "}\n"
    "*ForcedConstraintsArray: PreConfig_JobType_display_DIMOUT\n"
    "{\n"
    "*Constraint: LIST(JobType, DIMOUT, NONE)\n"
    "}\n"
    "*Feature: Duplex\n"
    "{\n"
    "*DefaultOption: None\n"
    "}\n"
    "*Feature: Finisher\n"
    "{\n"
    "*DefaultOption: AFinisher\n"
    "}\n"
    "*Feature: HolePunchingSettings\n"
    "{\n"
    "*DefaultOption: 2_4_Holes\n"
    "}\n"
    "*Feature: InstalledMemory\n"
    "{\n"
    "*DefaultOption: 512MB\n"
    "}\n"
    "*Feature: HardDisk\n"
    "{\n"
    "*DefaultOption: True\n"
    "}\n"
    "*ForcedConstraintsArray: PreConfig_HardDisk_enforced_True\n"
    "{\n"
    "*Constraint: LIST(HardDisk.!True, SILENTCHANGE, HardDisk.True)\n"
    "*Constraint: LIST(AllProp:OPEN, SILENTCHANGE, HardDisk.True)\n"
    "*Constraint: LIST(Printing:START, SILENTCHANGE, HardDisk.True)\n"
    "}\n"
    "*ConstraintsArray: PreConfig_HardDisk_dimout_True\n"
    "{\n"
    "*Constraint: LIST(HardDisk.!True, DIMOUT, NONE)\n"
    "}\n"
    "*Feature: JobType\n"
    "{\n"
    "*DefaultOption: SecurePrint\n"
    "}\n"
    "*ForcedConstraintsArray: PreConfig_JobType_enforced_SecurePrint\n"
    "{\n"
    "*Constraint: LIST(JobType.!SecurePrint, SILENTCHANGE, JobType.SecurePrint)\n"
    "*Constraint: LIST(AllProp:OPEN, SILENTCHANGE, JobType.SecurePrint)\n"
    "*Constraint: LIST(Printing:START, SILENTCHANGE, JobType.SecurePrint)\n"
    "}\n"
    "*ConstraintsArray: PreConfig_JobType_dimout_SecurePrint\n"
    "{\n"
    "*Constraint: LIST(JobType.!SecurePrint, DIMOUT, NONE)\n"
    "}\n"
    "*Feature: OutputColor\n"
    "{\n"
    "*DefaultOption: Gray\n"
    "}\n"
    "*ForcedConstraintsArray: PreConfig_OutputColor_enforced_Gray\n"
    "{\n"
    "*Constraint: LIST(OutputColor.!Gray, SILENTCHANGE, OutputColor.Gray)\n"
    "*Constraint: LIST(AllProp:OPEN, SILENTCHANGE, OutputColor.Gray)\n"
    "*Constraint: LIST(Printing:START, SILENTCHANGE, OutputColor.Gray)\n"
    "}\n"
    "*ConstraintsArray: PreConfig_OutputColor_dimout_Gray\n"
    "{\n"
    "*Constraint: LIST(OutputColor.!Gray, DIMOUT, NONE)\n"
    "}\n";

// The text is compared whole, so order and blanks count: display arrays first, then plain
// defaults, then the enforced options, with features in name order inside each group. An enforced
// option yields three blocks: a new default, a forced array that changes other choices back, and
// an array that dims the other options out.
TEST_F(PreConfigTest, GeneratesTheFixtureText) {
  CPreConfigInfo info = Read(kPreConfigFixture);
  EXPECT_EQ(info.BuildGeneratedText(), kFixtureText);
  // Unknown names and unlisted values are dropped without a message; only options that would break
  // the text are listed as refused.
  EXPECT_TRUE(info.Refused().empty());

  WString path;
  ASSERT_TRUE(info.WriteGeneratedDescription(path));
  EXPECT_EQ(path.rfind(WSTR("C:\\"), 0), 0u);
  EXPECT_NE(path.find(WSTR("KWL")), WString::npos);
  // The file must hold the same bytes as the text in memory, with no byte order mark and no
  // changed line ends.
  EXPECT_EQ(desctest::ReadBytes(path), kFixtureText);

  // Parsed, the lists lose their blanks, as the constraint engine reads them.
  auto tree = std::make_unique<Qvpf::CKwlTree>(path);
  std::string dump = desctest::Dump(tree->GetRoot());
  EXPECT_NE(dump.find("*ForcedConstraintsArray:=PreConfig_Duplex_display_SHOW{*Constraint:=LIST(Duplex,SHOW,NONE)}"),
            std::string::npos)
      << dump;
  DeleteFileW(path.c_str());
}

TEST_F(PreConfigTest, Queries) {
  CPreConfigInfo info = Read(kPreConfigFixture);
  std::string option;
  EXPECT_TRUE(info.GetEnforcedOption("JobType", option));
  EXPECT_EQ(option, "SecurePrint");  // the shortcut wins over the explicit line
  EXPECT_TRUE(info.GetEnforcedOption("OutputColor", option));
  EXPECT_EQ(option, "Gray");
  // Duplex has a default line but no enforced one. The two kinds are looked up separately, so one
  // does not stand in for the other.
  EXPECT_FALSE(info.GetEnforcedOption("Duplex", option));
  EXPECT_TRUE(info.GetDefaultOption("Duplex", option));
  EXPECT_EQ(option, "None");
  EXPECT_FALSE(info.GetDefaultOption("CoverType", option));
  EXPECT_TRUE(info.IsDisplayed("Duplex"));
  EXPECT_FALSE(info.IsDisplayed("JobType"));      // DIMOUT
  EXPECT_FALSE(info.IsDisplayed("OutputColor"));  // no display state

  FakeDataMgr dataMgr{{{"Duplex", "None"}, {"JobType", "SecurePrint"}}};
  EXPECT_TRUE(info.IsDefaultCurrent("Duplex", "None", &dataMgr));
  // An option must be both the pre-configured one and the current one. Here DuplexLongEdge is
  // neither; after the change of dataMgr below, None is still the configured default but no longer
  // current, so that query fails too.
  EXPECT_FALSE(info.IsDefaultCurrent("Duplex", "DuplexLongEdge", &dataMgr));
  EXPECT_TRUE(info.IsEnforcedCurrent("JobType", "SecurePrint", &dataMgr));
  EXPECT_FALSE(info.IsEnforcedCurrent("OutputColor", "Gray", &dataMgr));  // no current option
  dataMgr.current["Duplex"] = "DuplexLongEdge";
  EXPECT_FALSE(info.IsDefaultCurrent("Duplex", "None", &dataMgr));
}

// Each case compares all three maps, so an entry that turns up in the wrong map fails as well. The
// driver's section replaces [DEFAULT] rather than adding to it: in the first case Duplex.default=1
// is ignored. A driver section without lines falls back to [DEFAULT]. The value none is read as 2,
// which for Duplex means DuplexShortEdge, whereas none_duplex in the fixture above gives None.
TEST_F(PreConfigTest, SectionsAndShortcuts) {
  struct Case {
    const char* name;
    std::string cfg;
    WString driver;
    std::map<std::string, std::string> display, defaults, enforced;
  };
  const Case cases[] = {
      {"section named after the driver",
       "[QV_Color_MFP_C4510_PS]\nColorMode.enforced=gray\n[DEFAULT]\nDuplex.default=1\n",
       kPreConfigDriver,
       {},
       {},
       {{"OutputColor", "Gray"}}},
      {"DEFAULT without the driver's section",
       "[DEFAULT]\nDuplex.default=duplex_long\n",
       kPreConfigDriver,
       {},
       {{"Duplex", "DuplexLongEdge"}},
       {}},
      {"DEFAULT when the driver's section is empty",
       "[QV_Color_MFP_C4510_PS]\n[DEFAULT]\nDuplex.default=2\n",
       kPreConfigDriver,
       {},
       {{"Duplex", "DuplexShortEdge"}},
       {}},
      {"shortcut with 1",
       "[DEFAULT]\nduplex_print_long=1\n",
       kPreConfigDriver,
       {{"Duplex", "DIMOUT"}, {"DuplexOption", "DIMOUT"}},
       {},
       {{"Duplex", "DuplexLongEdge"}, {"DuplexOption", "True"}}},
      {"shortcut with another value", "[DEFAULT]\nSECURE_PRINT=yes\nBANNER_PRINT=0\n", kPreConfigDriver, {}, {}, {}},
      {"none aliases to 2 for every name",
       "[DEFAULT]\nDuplex.enforced=none\nOption_HiCapacityTray.default=none\n",
       kPreConfigDriver,
       {},
       {{"HCFTray", "HCF2"}},
       {{"Duplex", "DuplexShortEdge"}}},
      {"display lines only",
       "[DEFAULT]\nBanner.display=hide\nFont_subst.display=DIMOUT\n",
       kPreConfigDriver,
       {{"CoverType", "HIDE"}, {"TrueTypeFont", "DIMOUT"}},
       {},
       {}},
      {"value not listed for the row",
       "[DEFAULT]\nColorMode.enforced=purple\nDuplex.enforced=3\n",
       kPreConfigDriver,
       {},
       {},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CPreConfigInfo info = Read(c.cfg, c.driver);
    EXPECT_EQ(info.DisplayMap(), c.display);
    EXPECT_EQ(info.DefaultMap(), c.defaults);
    EXPECT_EQ(info.EnforcedMap(), c.enforced);
  }
  EXPECT_EQ(CPreConfigInfo::SectionName(WSTR("A b-c/d")), "A_b_c_d");
}

// With no entry in any map, WriteGeneratedDescription returns false and leaves path alone, whether
// the file is empty, absent, unnamed or holds only unrelated lines. Callers must go by the return
// value, as path may still hold an older value.
TEST_F(PreConfigTest, NothingToWrite) {
  WString path = WSTR("unchanged");
  CPreConfigInfo empty = Read("");
  EXPECT_FALSE(empty.WriteGeneratedDescription(path));
  CPreConfigInfo missing(nullptr, WSTR("C:\\desc\\none.cfg"), kPreConfigDriver);
  EXPECT_FALSE(missing.WriteGeneratedDescription(path));
  CPreConfigInfo noPath(nullptr, WString(), kPreConfigDriver);
  EXPECT_FALSE(noPath.WriteGeneratedDescription(path));
  CPreConfigInfo unrelated = Read("[DEFAULT]\nLog=1\n");
  EXPECT_FALSE(unrelated.WriteGeneratedDescription(path));
  EXPECT_EQ(path, WSTR("unchanged"));
}

// A free-text option that would break the generated description is refused
// with a message; the other lines still apply.
TEST_F(PreConfigTest, RefusesOptionsThatBreakTheText) {
  // Memory sizes are not checked against a fixed list: the value gets MB appended and lands inside
  // LIST(...) and block names. Each string here holds a brace, comma, parenthesis, blank, quote,
  // // or *% that would upset that syntax.
  const char* values[] = {"5}12", "5{", "5,1", "5)", "(5", "5//x", "5*%x", "5 12", "\"5"};
  for (const char* value : values) {
    SCOPED_TRACE(value);
    CPreConfigInfo info =
        Read(std::string("[DEFAULT]\nOption_MemorySelect.enforced=") + value + "\nDuplex.default=1\n");
    EXPECT_TRUE(info.EnforcedMap().empty());
    // Refusing one option must not cost the rest of the section: the Duplex line after it still
    // applies.
    EXPECT_EQ(info.DefaultMap(), (std::map<std::string, std::string>{{"Duplex", "DuplexLongEdge"}}));
    ASSERT_EQ(info.Refused().size(), 1u);
    // The message names the translated feature, InstalledMemory, not the Option_MemorySelect of
    // the configuration line.
    EXPECT_NE(info.Refused()[0].find("InstalledMemory"), std::string::npos) << info.Refused()[0];
    // The text that is generated parses.
    WString path;
    ASSERT_TRUE(info.WriteGeneratedDescription(path));
    EXPECT_NO_THROW(Qvpf::CKwlTree tree(path));
    DeleteFileW(path.c_str());
  }
  // The counterpart: a plain number on the same line is accepted and becomes 1024MB.
  CPreConfigInfo fine = Read("[DEFAULT]\nOption_MemorySelect.enforced=1024\n");
  EXPECT_EQ(fine.EnforcedMap(), (std::map<std::string, std::string>{{"InstalledMemory", "1024MB"}}));
  EXPECT_TRUE(fine.Refused().empty());
}

}  // namespace
