// The option-coding and forwarding adapters, reached through the settings
// manager as a session reaches them, over small descriptions.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/testhooks.h"
#include "tests/ui/settingsif/ddmadapter_fixture.h"
#include "ui/settingsif/ddmadpt_optioncoding.h"

namespace ddmtest {
namespace {

using DdmOptionCodingTest = DdmAdapterTest;

// Identifier 264 combines two features on reading, the pages per sheet and their order, but a
// write changes the order alone. A value written may therefore read back as another: with "4Up"
// current, writing 2 sets "Converse_Horz", which then reads as 5.
TEST_F(DdmOptionCodingTest, NupTypeWritesOnlyTheOrder) {
  manager_ = Make(PdlKind("PCL") + Feature("MultipleUp", {"None", "2Up", "4Up"}) +
                  Feature("ImageOrder", {"Regular_Horz", "Converse_Horz", "Regular_Vert", "Converse_Vert"}));
  struct Case {
    const char* pages;
    const char* order;
    int32_t value;
  };
  // "None" reads as 0 whatever the order is, "2Up" gives 1 or 2, and "4Up" gives 3 to 6.
  const Case reads[] = {{"None", "Converse_Horz", 0}, {"2Up", "Converse_Horz", 2}, {"2Up", "Regular_Vert", 1},
                        {"4Up", "Regular_Horz", 3},   {"4Up", "Regular_Vert", 4},  {"4Up", "Converse_Horz", 5},
                        {"4Up", "Converse_Vert", 6}};
  for (const Case& c : reads) {
    Choose("MultipleUp", c.pages);
    Choose("ImageOrder", c.order);
    EXPECT_EQ(Read(264), c.value) << c.pages << " " << c.order;
  }
  // Indexed by the value written. Several values share an order: 0, 1 and 3 all set
  // "Regular_Horz", and 2 and 5 both set "Converse_Horz".
  const char* const orders[] = {"Regular_Horz", "Regular_Horz", "Converse_Horz", "Regular_Horz",
                                "Regular_Vert", "Converse_Horz", "Converse_Vert"};
  // The page count is still "4Up" from the last read case and must stay so. Counting down ends at
  // 0, which leaves "Regular_Horz" for the check after the refused writes.
  for (int32_t value = 6; value >= 0; --value) {
    ASSERT_EQ(Set(264, value), S_OK) << value;
    EXPECT_EQ(Current("ImageOrder"), orders[value]) << value;
    EXPECT_EQ(Current("MultipleUp"), "4Up");
  }
  EXPECT_EQ(Set(264, 7), E_FAIL);
  EXPECT_EQ(Set(264, -1), E_FAIL);
  EXPECT_EQ(Current("ImageOrder"), "Regular_Horz");
  EXPECT_EQ(Values(264), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6}));
}

// PostScript reports 264 only on "OSType" "WindowsVista"; a description
// without "PDLKind" reports it on no kind at all.
TEST_F(DdmOptionCodingTest, NupTypeIsReportedByPdlKindAndSystem) {
  struct Case {
    const char* pdl;  // null: no "PDLKind"
    DWORD osMajor;
    bool reported;
  };
  // The last two cases each differ from the second in one point, the system or the missing kind,
  // and each loses the identifier.
  const Case cases[] = {{"QDN", 10, true}, {"PS", 6, true}, {"PS", 10, false}, {nullptr, 6, false}};
  for (const Case& c : cases) {
    // The version is set before the manager and the adapter are made, so that both see the system
    // of this case.
    qvplat::test::SetOsVersion(c.osMajor, 0, 1000);
    auto manager = Make((c.pdl ? PdlKind(c.pdl) : std::string()) + Feature("MultipleUp", {"None"}));
    Qvpf::CDdmAdpt_NupType nup(manager.get(), Qvpf::kDdmPickOne, 2);
    EXPECT_EQ(nup.Handles(264), c.reported) << (c.pdl ? c.pdl : "none") << " " << c.osMajor;
  }
}

// The paper codes of real paper lists are the sample models' (the host
// test); here the fitting switch and the two long papers.
TEST_F(DdmOptionCodingTest, OutputPaperSizeFollowsFitToNewPage) {
  // Written out in full because the options need numbers of their own: the output size "A4" is
  // later read as 9, the number given to the paper "A4" here.
  const std::string papers =
      "*Feature: PaperSize\n{\n *OEMDataType: PRINTERDATA\n *InputType: PickOne\n *DataType: SHORT\n"
      " *DefaultOption: Letter\n *Option: Letter\n {\n  *DdmMap: 1\n }\n *Option: A4\n {\n  *DdmMap: 9\n }\n}\n";
  const std::string features = papers + Feature("FitToNewPage", {"Off", "On"}) +
                               Feature("OutputPaperSize", {"SameAsPaperSize", "A4", "LONG_A", "LONG_B"});
  manager_ = Make(PdlKind("PCL") + features);
  Choose("OutputPaperSize", "A4");
  EXPECT_EQ(Read(262), 267);  // not fitted: the paper itself
  Choose("FitToNewPage", "On");
  EXPECT_EQ(Read(262), 9);
  // The long papers have codes of their own, 311 and 312, although the paper list above does not
  // contain them.
  ASSERT_EQ(Set(262, 311), S_OK);
  EXPECT_EQ(Current("OutputPaperSize"), "LONG_A");
  Choose("FitToNewPage", "Off");
  // Choosing an output size while fitting is off also turns fitting on. Otherwise the new size
  // would have no effect, and the next read would still give 267.
  ASSERT_EQ(Set(262, 312), S_OK);
  EXPECT_EQ(Current("FitToNewPage"), "On");
  EXPECT_EQ(Current("OutputPaperSize"), "LONG_B");
  // A code that no paper size carries writes nothing.
  ASSERT_EQ(Set(262, 4000), S_OK);
  EXPECT_EQ(Current("OutputPaperSize"), "LONG_B");
  // 267 turns fitting off and leaves the output size alone, so "LONG_B" would count again once
  // fitting is switched on.
  ASSERT_EQ(Set(262, 267), S_OK);
  EXPECT_EQ(Current("FitToNewPage"), "Off");
  EXPECT_EQ(Current("OutputPaperSize"), "LONG_B");
  std::vector<int32_t> values;
  ASSERT_TRUE(manager_->EnumDdmValues(262, values));
  // Must hold before front() is called, which is undefined on an empty vector.
  ASSERT_FALSE(values.empty());
  EXPECT_EQ(values.front(), 267);

  // The QDN models have no fitting switch: the output size alone counts.
  manager_ = Make(PdlKind("QDN") + features);
  Choose("OutputPaperSize", "A4");
  EXPECT_EQ(Read(262), 9);
  // With the switch ignored, 267 has to be stored in the output size itself, as "SameAsPaperSize".
  ASSERT_EQ(Set(262, 267), S_OK);
  EXPECT_EQ(Current("OutputPaperSize"), "SameAsPaperSize");
  EXPECT_EQ(Current("FitToNewPage"), "Off");
  EXPECT_EQ(Read(262), 267);
}

// Two identifiers share "JobType": 334 gives the kind of job and 336 tells whether it is "Form".
// While "Form" is chosen 334 reads as 0, the same as for "NormalPrint", so both are needed to know
// the job type.
TEST_F(DdmOptionCodingTest, PrintTypeCodesJobTypeAndFormOverlay) {
  manager_ = Make(PdlKind("PCL") + Feature("JobType", {"NormalPrint", "SecurePrint", "SamplePrint", "SaveToMailBox",
                                                       "DelayedPrint", "Fax", "PrivateMailBox", "Form", "Custom"}));
  Choose("JobType", "Form");
  EXPECT_EQ(Read(334), 0);
  EXPECT_EQ(Read(336), 1);
  // Writing 0 to 336 is accepted but does not leave "Form". Writing a kind to 334 does, as the
  // steps below show.
  ASSERT_EQ(Set(336, 0), S_OK);
  EXPECT_EQ(Current("JobType"), "Form");
  // The codes of 334 have a gap: 6 is refused, although 5 is listed and 7 is accepted.
  EXPECT_EQ(Set(334, 6), E_FAIL);
  EXPECT_EQ(Set(336, 2), E_FAIL);
  ASSERT_EQ(Set(334, 7), S_OK);
  EXPECT_EQ(Current("JobType"), "PrivateMailBox");
  EXPECT_EQ(Read(334), 7);
  EXPECT_EQ(Read(336), 0);
  ASSERT_EQ(Set(334, 0), S_OK);
  EXPECT_EQ(Current("JobType"), "NormalPrint");
  ASSERT_EQ(Set(336, 1), S_OK);
  EXPECT_EQ(Current("JobType"), "Form");
  // The device model refuses an option it lacks; the write still reports
  // S_OK, as the session reports no per-setting result.
  EXPECT_EQ(Set(334, 8), S_OK);
  EXPECT_EQ(Current("JobType"), "Form");
  // An option outside the table cannot be read.
  Choose("JobType", "Custom");
  EXPECT_EQ(Read(334), -999);
  EXPECT_EQ(Read(336), -999);
  // The list stops at 5, although 7 was written and read above.
  EXPECT_EQ(Values(334), (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(Values(336), (std::vector<int32_t>{0, 1}));

  manager_ = Make(PdlKind("PCL") + Feature("JobType", {"NormalPrint", "SecurePrint"}));
  // The model has just two job types, yet 0 to 4 are still listed. Of the values listed for the
  // larger model, 5 alone is gone.
  EXPECT_EQ(Values(334), (std::vector<int32_t>{0, 1, 2, 3, 4}));
}

TEST_F(DdmOptionCodingTest, PunchHoleCoilFollowsTheTabPaper) {
  const std::string punch = Feature("PunchHoleInMenu", {"None", "2Hole", "3Hole", "4Hole", "CoilPunch", "CoilPunchTab",
                                                        "Odd"});
  manager_ = Make(PdlKind("PCL") + punch + IntegerId("UseTabPaper", 1360, 1));
  struct Case {
    const char* option;
    int32_t value;
  };
  // Two pairs share a number, "None" with "2Hole" and "CoilPunch" with "CoilPunchTab", so a read
  // loses that difference. Note that 4 holes are 1 and 3 holes are 2.
  for (const Case& c : {Case{"None", 0}, Case{"2Hole", 0}, Case{"4Hole", 1}, Case{"3Hole", 2}, Case{"CoilPunch", 3},
                        Case{"CoilPunchTab", 3}, Case{"Odd", -999}}) {
    Choose("PunchHoleInMenu", c.option);
    EXPECT_EQ(Read(445), c.value) << c.option;
  }
  // "None" is not among the targets: a write of 0 chooses "2Hole".
  for (const Case& c : {Case{"2Hole", 0}, Case{"4Hole", 1}, Case{"3Hole", 2}, Case{"CoilPunchTab", 3}}) {
    ASSERT_EQ(Set(445, c.value), S_OK) << c.value;
    EXPECT_EQ(Current("PunchHoleInMenu"), c.option) << c.value;
  }
  // Identifier 1360 decides which coil option a write of 3 selects: it was 1 for the loop above,
  // giving "CoilPunchTab", and 0 gives "CoilPunch".
  ASSERT_EQ(Set(1360, 0), S_OK);
  ASSERT_EQ(Set(445, 3), S_OK);
  EXPECT_EQ(Current("PunchHoleInMenu"), "CoilPunch");
  EXPECT_EQ(Set(445, 4), E_FAIL);
  EXPECT_EQ(Set(445, -1), E_FAIL);
  // The order follows the options of the description, 2, 3 and 4 holes. The 0 shared with "None"
  // appears once, and 3 is not listed although it can be written.
  EXPECT_EQ(Values(445), (std::vector<int32_t>{0, 2, 1}));

  // Without a mapping of its own, 1360 is the coil-punch tab adapter's,
  // which reads the tab from "PunchHoleInMenu" itself.
  manager_ = Make(PdlKind("PCL") + punch);
  ASSERT_EQ(Set(445, 3), S_OK);
  EXPECT_EQ(Current("PunchHoleInMenu"), "CoilPunch");
  // Nothing but the option chosen before differs from the step above, and the same write of 3 now
  // keeps the tab variant.
  Choose("PunchHoleInMenu", "CoilPunchTab");
  ASSERT_EQ(Set(445, 3), S_OK);
  EXPECT_EQ(Current("PunchHoleInMenu"), "CoilPunchTab");
}

TEST_F(DdmOptionCodingTest, MixedSizeStapleAndPunchNeedMixedSizes) {
  // The defaults are a real staple and a real punch, so the two zeros read first can come only
  // from mixed sizes being off.
  manager_ = Make(PdlKind("PS") + Feature("EnableMixSizePrint", {"False", "True"}) +
                  Feature("StapleInMenu", {"Off", "Staple1", "Staple2", "Staple4"}, "Staple2") +
                  Feature("PunchHoleInMenu", {"None", "2Hole"}, "2Hole"));
  EXPECT_EQ(Read(342), 0);
  EXPECT_EQ(Read(343), 0);
  Choose("EnableMixSizePrint", "True");
  struct Case {
    const char* staple;
    int32_t value;
  };
  // "Staple2" and "Staple4" both read as 2, while a write of 2 selects "Staple2", so reading and
  // writing back can change the option.
  for (const Case& c : {Case{"Staple1", 1}, Case{"Off", 0}, Case{"Staple2", 2}, Case{"Staple4", 2}}) {
    Choose("StapleInMenu", c.staple);
    EXPECT_EQ(Read(342), c.value) << c.staple;
  }
  EXPECT_EQ(Read(343), 1);
  Choose("PunchHoleInMenu", "None");
  EXPECT_EQ(Read(343), 0);
  // An unknown value such as 5 is not refused but selects "Off". "Staple1" is set before both
  // writes that lead to "Off", so each has something to change.
  for (const Case& c : {Case{"Staple1", 1}, Case{"Staple2", 2}, Case{"Off", 5}, Case{"Staple1", 1}, Case{"Off", 0}}) {
    ASSERT_EQ(Set(342, c.value), S_OK);
    EXPECT_EQ(Current("StapleInMenu"), c.staple) << c.value;
  }
  // The punch is read-only.
  ASSERT_EQ(Set(343, 1), S_OK);
  EXPECT_EQ(Current("PunchHoleInMenu"), "None");
  EXPECT_EQ(Values(342), (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(Values(343), (std::vector<int32_t>{0, 1}));
}

// 282 is not mapped: a read of it would fail the whole mask.
TEST_F(DdmOptionCodingTest, AdjustObjectMaskStopsAtTheFirstAdjustment) {
  std::string ids = PdlKind("PCL") + IntegerId("PerObject", 1314, 2);
  // Every adjustment starts at 0, so a nonzero mask comes from the writes below.
  for (int id = 274; id <= 285; ++id)
    if (id != 282) ids += IntegerId("Adjust" + std::to_string(id), id, 0);
  manager_ = Make(ids);
  // With 1314 at 2, a nonzero 278 settles the answer, all three bits, before 282 is reached.
  ASSERT_EQ(Set(278, 5), S_OK);
  EXPECT_EQ(Read(273), 7);
  ASSERT_EQ(Set(278, 0), S_OK);
  EXPECT_EQ(Read(273), -999);  // 274 and 278 are 0, so 282 is read
  // With 1314 at 1 the read succeeds again, so the missing 282 is no longer asked for.
  ASSERT_EQ(Set(1314, 1), S_OK);
  ASSERT_EQ(Set(276, 3), S_OK);
  EXPECT_EQ(Read(273), 2);
  ASSERT_EQ(Set(283, 4), S_OK);
  ASSERT_EQ(Set(281, 1), S_OK);
  // 276 alone gave 2, so 283 and 281 together add the remaining 5 of the mask.
  EXPECT_EQ(Read(273), 7);
  ASSERT_EQ(Set(273, 0), S_OK);  // read-only
  EXPECT_EQ(Read(273), 7);

  manager_ = Make(PdlKind("PCL"));
  // Here not even 1314 is mapped, and the read fails as a whole.
  EXPECT_EQ(Read(273), -999);
}

TEST_F(DdmOptionCodingTest, FontSizesInTenthsAndWholePoints) {
  manager_ =
      Make(PdlKind("PCL") + TextFeature("FontSetupNotAppFontSize", "10.5", 8) + TextFeature("HFFontSize", "12pt"));
  // 385 counts tenths of a point, so "10.5" reads as 105, while 359 counts whole points and
  // ignores the unit after "12".
  EXPECT_EQ(Read(385), 105);
  ASSERT_EQ(Set(385, 95), S_OK);
  EXPECT_EQ(Current("FontSetupNotAppFontSize"), "9.5");
  EXPECT_EQ(Read(385), 95);
  EXPECT_EQ(Read(359), 12);
  ASSERT_EQ(Set(359, 14), S_OK);
  // The text is replaced as a whole, so the "pt" is gone after the write.
  EXPECT_EQ(Current("HFFontSize"), "14");

  // Without the features the font size is left as it was; the header size
  // fails.
  manager_ = Make(PdlKind("PCL"));
  // A marker value: the read of 385 returns S_OK without writing anything, so a caller must set
  // its variable beforehand.
  int32_t value = 42;
  EXPECT_EQ(Get(385, &value), S_OK);
  EXPECT_EQ(value, 42);
  EXPECT_EQ(Get(359, &value), E_FAIL);
}

// The tenths come from the decimal digits, and the text always has a ".",
// whatever the process's locale.
TEST(DdmFontSizeTextTest, TenthsAreReadAndWrittenDigitByDigit) {
  struct Read {
    const char* text;
    int32_t tenths;
  };
  // Digits after the first decimal are cut towards zero: "9.99" gives 99 and "-1.25" gives -12. A
  // leading blank and trailing letters are skipped, a text without digits gives 0, and numbers out
  // of range stop at the limits of int32_t.
  for (const Read& r : {Read{"10.5", 105}, Read{"2.3", 23}, Read{"0.7", 7}, Read{"12", 120}, Read{"9.99", 99},
                        Read{"-1.25", -12}, Read{" 8.0pt", 80}, Read{"abc", 0}, Read{".5", 5}, Read{"", 0},
                        Read{"99999999999", INT32_MAX}, Read{"-99999999999", INT32_MIN}})
    EXPECT_EQ(Qvpf::DecimalTextToTenths(r.text), r.tenths) << r.text;
  struct Write {
    int32_t tenths;
    const char* text;
  };
  // There is a digit on both sides of the point even for small numbers: 7 becomes "0.7" and 0
  // becomes "0.0".
  for (const Write& w : {Write{95, "9.5"}, Write{105, "10.5"}, Write{33, "3.3"}, Write{0, "0.0"}, Write{-15, "-1.5"},
                         Write{7, "0.7"}})
    EXPECT_EQ(Qvpf::TenthsToDecimalText(w.tenths), w.text) << w.tenths;
}

// Identifier 298 stands for the text behind 297, and 301 for the number behind 1855. Each write
// goes through the forwarding identifier and is checked at its target.
TEST_F(DdmOptionCodingTest, StampIdentifiersForwardToTheirTargets) {
  manager_ = Make(PdlKind("PCL") + TextId("StampName", 297, "Draft") + IntegerId("StampColour", 1855, 3));
  const char16_t* text = nullptr;
  // This has to be an ASSERT: after a failure the pointer could still be null, and the string
  // built from it on the next line would be undefined.
  ASSERT_EQ(manager_->GetDdmTextW(PublicDevmode(), sizeof(DEVMODEW), 298, &text), S_OK);
  EXPECT_EQ(std::u16string(text), u"Draft");
  ASSERT_EQ(manager_->SetDdmTextA(PublicDevmode(), sizeof(DEVMODEW), 298, "Final", 32), S_OK);
  EXPECT_EQ(Current("StampName"), "Final");
  EXPECT_EQ(Read(301), 3);
  ASSERT_EQ(Set(301, 5), S_OK);
  EXPECT_EQ(Read(1855), 5);

  // Unmapped targets: both fail, and the text read leaves the caller's
  // pointer alone.
  manager_ = Make(PdlKind("PCL"));
  // A known text replaces the pointer obtained from the earlier manager, so the check below can
  // show that the failed read did not touch it.
  text = u"kept";
  EXPECT_EQ(manager_->GetDdmTextW(PublicDevmode(), sizeof(DEVMODEW), 298, &text), E_FAIL);
  EXPECT_EQ(std::u16string(text), u"kept");
  EXPECT_EQ(manager_->SetDdmTextA(PublicDevmode(), sizeof(DEVMODEW), 298, "Final", 32), E_FAIL);
  EXPECT_EQ(Read(301), -999);
  EXPECT_EQ(Set(301, 5), E_FAIL);
}

}  // namespace
}  // namespace ddmtest
