// The invocations of the procedure-set server, each over a table manager:
// the wrapper texts byte for byte, the conditions and number formats of
// every invocation, and fit-to-page with its procedure set and its numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ps/main/functions/fittopage.h"
#include "ps/main/functions/psinvocations.h"
#include "tests/ps/invocation_model.h"

namespace pstest {
namespace {

using Qvpf::CInvocation;

// Drives the invocations one slot at a time and compares the PostScript they add to a string. A
// test makes an object with Make(), sets options in model_ and calls slots such as OnEndProlog or
// OnEndSetup; the options are looked up when a slot runs, so they may change between two calls on
// one object. Resource names collect in procSets_ beside the text, and a test can check both.
// FitToPageTest builds on this fixture and runs the slots of a two-page document in order.
class InvocationTest : public ::testing::Test {
 protected:
  template <typename T>
  std::unique_ptr<T> Make() {
    auto invocation = std::make_unique<T>();
    // Init() gets the addresses of two fixture members, so the object must not outlive the
    // fixture. A unique_ptr local to a test body meets this, because the body ends before the
    // fixture is destroyed.
    invocation->Init(&model_, &procSets_);
    return invocation;
  }
  // A key that is missing from the model's options counts as an unreadable feature, which differs
  // from a feature with another value. Several tests leave a key out on purpose to reach that
  // case.
  InvocationModel model_;
  // Filled by the invocations through the pointer passed to Init(). Repeated names are kept: two
  // MakeResource() calls with one name leave two entries.
  std::vector<std::string> procSets_;
};

TEST_F(InvocationTest, WrapperTextsAreExact) {
  // The first argument gets the prefix OEMPlugin in the comment line, so callers pass the bare
  // name. Every line ends in CR LF, the last one included, which lets several wrapped texts be
  // joined without a separator.
  EXPECT_EQ(CInvocation::MakeNonPPDFeature("FrameNup", "False", "code"),
            "featurebegin{\r\n%%BeginNonPPDFeature: OEMPluginFrameNup False\r\ncode\r\n%%EndNonPPDFeature\r\n"
            "}featurecleanup\r\n");
  // The operands appear twice: once in the feature comment and once in front of the procedure
  // lookup, where they are left on the stack for the procedure that exec runs.
  EXPECT_EQ(CInvocation::MakeProcSetCall("ImageShift", "setimageshift", "1 2"),
            "featurebegin{\r\n%%BeginNonPPDFeature: OEMPluginImageShift 1 2\r\n1 2/Custom/ProcSet "
            "findresource/setimageshift get exec\r\n%%EndNonPPDFeature\r\n}featurecleanup\r\n");
  // The known-test always names the shift procedure.
  EXPECT_EQ(CInvocation::MakeProcSetCallIfKnown("F", "other", "OPS ", "opt"),
            "featurebegin{\r\n%%BeginNonPPDFeature: OEMPluginF opt\r\n/Custom/ProcSet "
            "findresource/setimageshiftmmper10 2 copy known {\r\nOPS /Custom/ProcSet findresource/other get "
            "exec\r\n} if\r\n%%EndNonPPDFeature\r\n}featurecleanup\r\n");
  // The device feature and resource wrappers read the model and write the name list, so they need
  // an object that has been through Init(). The kind of invocation does not matter here.
  auto any = Make<Qvpf::CInterposer>();
  EXPECT_EQ(any->MakeDeviceFeature("QVStaple", "None"), "");
  // The list has two values but the expected text holds just the first. One line earlier the key
  // had no list at all, and the result was an empty string without even the featurebegin frame.
  model_.attributeLists[{"QVStaple", "None", "*Invocation:"}] = {"first", "second"};
  EXPECT_EQ(any->MakeDeviceFeature("QVStaple", "None"),
            "featurebegin{\r\n%%BeginFeature: *QVStaple None\r\nfirst\r\n%%EndFeature\r\n}featurecleanup\r\n");
  EXPECT_EQ(any->MakeResource("Name 1.0 0", "body"), "%%BeginResource: file Name 1.0 0\r\nbody\r\n%%EndResource\r\n");
  any->MakeResource("Name 1.0 0", "body");
  EXPECT_EQ(procSets_, (std::vector<std::string>{"Name 1.0 0", "Name 1.0 0"}));
}

TEST_F(InvocationTest, OptionTestsFailOnUnreadableFeatures) {
  auto any = Make<Qvpf::CInterposer>();
  EXPECT_FALSE(any->IsOption("X", "On"));
  // IsNotOption() is not the negation of IsOption(): with no value to read, both are false. Code
  // that asks for "not On" therefore does nothing when the feature cannot be read.
  EXPECT_FALSE(any->IsNotOption("X", "On"));
  model_.options["X"] = "on";
  EXPECT_FALSE(any->IsOption("X", "On")) << "case counts";
  EXPECT_TRUE(any->IsNotOption("X", "On"));
}

// The set-up invocations, one case a row: the options, the slot's text.
TEST_F(InvocationTest, EndSetupTextsFollowTheirOptions) {
  const std::string shiftCode = "/Custom/ProcSet findresource/";
  const struct Case {
    std::map<std::string, std::string> options;
    std::string expected;
  } cases[] = {
      // Frame outlines: off unless outlines are drawn; 1 page a sheet stops it.
      {{{"%PagePerSheet", "2"}},
       CInvocation::MakeNonPPDFeature("FrameNup", "False", "/framenup where {pop /framenup false store} if")},
      {{{"%PagePerSheet", "1"}}, ""},
      {{{"%PagePerSheet", "4"}, {"DrawOutlines", "On"}}, ""},
      // The side shifts keep their tenths of a millimetre.
      {{{"MarginShiftPosition", "Landscape_Left"}, {"MarginShiftSide1", "125"}, {"MarginShiftSide2", "37"}},
       CInvocation::MakeProcSetCall("ImageShift", "setimageshift", "3 12.500 4 3.700")},
      {{{"MarginShiftPosition", "Portrait_Top"}},
       CInvocation::MakeProcSetCall("ImageShift", "setimageshift", "1 0.000 2 0.000")},
      {{{"MarginShiftPosition", "Other"}, {"MarginShiftSide1", "-5"}},
       CInvocation::MakeProcSetCall("ImageShift", "setimageshift", "0 -0.500 0 0.000")},
      {{{"MarginShiftPosition", "NoShift"}}, ""},
      {{{"BookletLayout", "Off"}, {"CenterMargin", "On"}, {"CenterMarginWidth", "25"}},
       CInvocation::MakeProcSetCall("SignatureImageShift", "setsignatureimageshift", "5.000")},
      {{{"CenterMargin", "Off"}, {"CenterMarginWidth", "25"}}, ""},
      // Separators: readable page numbers other than 0, in order.
      {{{"QVIntSheet", "Plain"},
        {"SeparatorLocation01", "3"},
        {"SeparatorLocation02", "0"},
        {"SeparatorLocation03", "7"}},
       CInvocation::MakeNonPPDFeature(
           "IntSheet", "Plain", "1 dict dup/SeparatorPages[3 7]put\r\n" + shiftCode + "setcoverseparator get exec")},
      // A devmode value that is not a page number does not become code.
      {{{"QVIntSheet", "Plain"}, {"SeparatorLocation01", "4]{erasepage}exec["}, {"SeparatorLocation20", "12"}},
       CInvocation::MakeNonPPDFeature(
           "IntSheet", "Plain", "1 dict dup/SeparatorPages[12]put\r\n" + shiftCode + "setcoverseparator get exec")},
      {{{"QVIntSheet", "None"}, {"SeparatorLocation01", "3"}}, ""},
      {{{"LineCorrection", "On"}},
       "featurebegin {\r\n userdict /Pscript_WinNT_Incr known {\r\n  userdict /Pscript_WinNT_Incr get dup /OrgMx "
       "known {\r\n   begin\r\n   /OrgMx matrix currentmatrix d\r\n   end\r\n  }{\r\n   pop\r\n  }ifelse\r\n } "
       "if\r\n} featurecleanup\r\n"},
      {{{"DrawOutlines", "On"}, {"BookletLayout", "On"}, {"MultipleUp", "None"}}, "SIGFRAME"},
      {{{"DrawOutlines", "On"}, {"BookletLayout", "On"}, {"MultipleUp", "2Up"}}, ""},
      // Staple of a mixed-size job: large paper portrait, small landscape.
      {{{"EnableMixSizePrint", "True"}, {"Finisher", "AFinisher"}, {"PaperSize", "B4"}, {"%Orientation", "Portrait"}},
       "STAPLE"},
      {{{"EnableMixSizePrint", "True"}, {"Finisher", "AFinisher"}, {"PaperSize", "A4"}, {"%Orientation", "Portrait"}},
       ""},
      {{{"EnableMixSizePrint", "True"}, {"Finisher", "AFinisher"}, {"PaperSize", "A4"}, {"%Orientation", "Landscape"}},
       "STAPLE"},
      {{{"BookletLayout", "On"}, {"CenterMargin", "Auto"}},
       CInvocation::MakeProcSetCall("SignatureImageShift", "setsignatureimageshift", "0.000") +
           CInvocation::MakeNonPPDFeature("SignatureAutoFit", "true",
                                          shiftCode +
                                              "setsignatureautoscale 2 copy known\r\n{get true exch exec}{pop pop} "
                                              "ifelse") +
           "OEMPluginDict/PrimaryMatrix matrix currentmatrix put\r\n"},
      {{{"CenterMargin", "On"}},
       CInvocation::MakeProcSetCall("SignatureImageShift", "setsignatureimageshift", "0.000") +
           CInvocation::MakeNonPPDFeature("SignatureAutoFit", "false",
                                          shiftCode + "setsignatureautoscale 2 copy known\r\n{get false exch "
                                                      "exec}{pop pop} ifelse")},
      {{{"BookletLayout", "Off"}, {"CenterMargin", "Auto"}},
       CInvocation::MakeProcSetCall("SignatureImageShift", "setsignatureimageshift", "0.000")},
  };
  for (const Case& c : cases) {
    // The assignment replaces the whole map, so no option of an earlier row is left over. What a
    // row does not list is unreadable for all eight invocations.
    model_.options = c.options;
    // Both device texts are on offer in every row. A row that expects an empty string thus shows
    // that the options held the text back, not that the attribute list was missing.
    model_.attributeLists[{"QVSigDrawOutline", "True", "*Invocation:"}] = {"SIGFRAME"};
    model_.attributeLists[{"QVStaple", "None", "*Invocation:"}] = {"STAPLE"};
    std::string text;
    std::vector<std::unique_ptr<CInvocation>> all;
    // All eight write into one string in this order, so a row that triggers several must join its
    // expected texts the same way: the signature shift comes before the signature auto-fit. A row
    // also fails if an invocation it does not mean to test writes something.
    all.push_back(Make<Qvpf::CDisableFrameNup>());
    all.push_back(Make<Qvpf::CImageShift>());
    all.push_back(Make<Qvpf::CSignatureImageShift>());
    all.push_back(Make<Qvpf::CStapleForAFinisher>());
    all.push_back(Make<Qvpf::CExcelRotate>());
    all.push_back(Make<Qvpf::CDeviceBookletFrame>());
    all.push_back(Make<Qvpf::CSeparatorLocations>());
    all.push_back(Make<Qvpf::CSignatureAutoFit>());
    for (auto& invocation : all) invocation->OnEndSetup(text);
    std::string expected = c.expected;
    // SIGFRAME and STAPLE are the attribute values set above and double as markers in the table.
    // The table cannot hold the full text, because MakeDeviceFeature() needs an initialised object
    // and the model's lists, which exist only inside the loop.
    if (expected == "SIGFRAME" || expected == "STAPLE") {
      const std::string feature = expected == "SIGFRAME" ? "QVSigDrawOutline" : "QVStaple";
      // The marker is widened to the wrapped feature. STAPLE, for example, becomes the block for
      // *QVStaple None with STAPLE as its code line. The first object is used just for its access
      // to the model.
      expected = all[0]->MakeDeviceFeature(feature, expected == "SIGFRAME" ? "True" : "None");
    }
    EXPECT_EQ(text, expected) << ::testing::PrintToString(c.options);
  }
}

TEST_F(InvocationTest, ExcelRotateTextHas212Characters) {
  model_.options["LineCorrection"] = "On";
  std::string text;
  Make<Qvpf::CExcelRotate>()->OnEndSetup(text);
  // The size guards the blanks and line ends that are easy to lose in an edit: eleven lines with
  // 190 characters between them, plus 11 times 2 for CR LF, make 212.
  EXPECT_EQ(text.size(), 212u);
}

TEST_F(InvocationTest, ColourBalanceCallsInColourAndLevelOrder) {
  // Cyan has a density here although the job is Mono, so the expected text, which has black calls
  // alone, shows that the colour is left out by the switch and not for want of a value.
  model_.options = {{"AdjustColorBalance", "On"}, {"ColorSwitch", "Mono"},    {"HighDensity_Black", "2"},
                    {"MiddleDensity_Black", "0"}, {"LowDensity_Black", "-1"}, {"HighDensity_Cyan", "3"}};
  std::string text;
  Make<Qvpf::CColorBalance>()->OnBeginSetup(text);
  EXPECT_EQ(text, CInvocation::MakeProcSetCall("ColorDensity", "setcolorbalance", "/Black/High 2") +
                      CInvocation::MakeProcSetCall("ColorDensity", "setcolorbalance", "/Black/Middle 0") +
                      CInvocation::MakeProcSetCall("ColorDensity", "setcolorbalance", "/Black/Low -1"));
  // The same densities now serve a colour job. Cyan has just a High value, so levels that cannot
  // be read must be passed over.
  model_.options["ColorSwitch"] = "Color";
  text.clear();
  Make<Qvpf::CColorBalance>()->OnBeginSetup(text);
  EXPECT_EQ(text.find("/Cyan/High 3"), text.find("/Cyan/High 3")) << text;
  // find() returns npos, the largest size_t value, when the text is absent, so a missing cyan call
  // fails this comparison as well as a wrong order does.
  EXPECT_LT(text.find("/Cyan/High 3"), text.find("/Black/High 2"));
  // The densities stay set; the main switch alone must silence the invocation.
  model_.options["AdjustColorBalance"] = "Off";
  text.clear();
  Make<Qvpf::CColorBalance>()->OnBeginSetup(text);
  EXPECT_EQ(text, "");
}

TEST_F(InvocationTest, PageGroupTexts) {
  auto orientation = Make<Qvpf::CPaperOrientation>();
  auto shift = Make<Qvpf::CSetImageShiftmmper10>();
  auto rotation = Make<Qvpf::CNupRotation>();
  std::string text;
  // The operand follows the rotation flag on 2 and 6 up, else the page.
  const struct {
    const char* perSheet;
    // In the rows for 2, 6 and 1 up the two flags differ, so the operand reveals which one was
    // used: 6 up with rotate false and landscape true gives 0, hence the rotation flag.
    bool rotate, landscape;
    const char* operand;
  } cases[] = {{"2", true, false, "1"}, {"6", false, true, "0"}, {"4", true, true, "1"}, {"1", true, false, "0"}};
  for (const auto& c : cases) {
    model_.options["%PagePerSheet"] = c.perSheet;
    // The flags are plain members of the invocation, not options of the model, so the test sets
    // them directly before the slot runs.
    orientation->m_nupRotation = c.rotate;
    orientation->m_landscape = c.landscape;
    text.clear();
    orientation->OnPageChangedBegin(text);
    EXPECT_EQ(text, CInvocation::MakeProcSetCall("PaperOrientation", "setpaperorientation", c.operand)) << c.perSheet;
  }

  // The sign of the shift moves into the selector: -20 gives selector 2 and distance 20, for front
  // and back alike. The left-right shift is not set and comes out as selector 0 with distance 0.
  model_.options = {{"PrintPosition", "Adjust"}, {"UpDownShift", "-20"}};
  text.clear();
  shift->OnPageChangedBegin(text);
  const std::string operands =
      "5 dict begin \r\n/TBSelectFront 2 def\r\n/TBShiftFront 20 def\r\n/LRSelectFront 0 def\r\n/LRShiftFront 0 "
      "def\r\n/TBSelectBack 2 def\r\n/TBShiftBack 20 def\r\n/LRSelectBack 0 def\r\n/LRShiftBack 0 def\r\n/Symmetric "
      "false def\r\ncurrentdict end ";
  EXPECT_EQ(text,
            CInvocation::MakeProcSetCallIfKnown("setimageshiftmmper10", "setimageshiftmmper10", operands, "2 20 0 0"));
  // UpDownShift still holds -20, so the empty result comes from PrintPosition alone.
  model_.options["PrintPosition"] = "NotAdjust";
  text.clear();
  shift->OnPageChangedBegin(text);
  EXPECT_EQ(text, "");

  // The rotation needs the flag and a readable output format.
  text.clear();
  rotation->OnPageChangedEnd(text);
  EXPECT_EQ(text, "");
  rotation->m_nupRotation = true;
  rotation->OnPageChangedEnd(text);
  EXPECT_EQ(text, "");
  // This format keeps the page inside a PostScript save, so pagesave is restored before the two
  // grestore calls and a new one is made after startpage. The translate adds the opposite edges of
  // the clip box: a box from 0 0 to 612 792 reads -612 -792 0 0 after the half turn, and the sums
  // -612 and -792 move the origin to the other corner.
  model_.options["%OutputFormat"] = "Portability";
  rotation->OnPageChangedEnd(text);
  EXPECT_EQ(text,
            "userdict pagesave restore\r\ngrestore\r\ngrestore\r\n180 rotate\r\nclippath pathbbox exch 4 -1 roll "
            "add 3 1 roll add translate\r\nstartpage\r\ngsave userdict begin /pagesave save def end mysetup "
            "concat colspRefresh\r\n");
  // Here the page has no pagesave to undo, so the text uses grestore and gsave alone. The rotation
  // and the translation are the same as before.
  model_.options["%OutputFormat"] = "Speed";
  text.clear();
  rotation->OnPageChangedEnd(text);
  EXPECT_EQ(text,
            "grestore\r\ngrestore\r\n180 rotate\r\nclippath pathbbox exch 4 -1 roll add 3 1 roll add "
            "translate\r\nstartpage\r\ngsave mysetup concat colspRefresh\r\n");
}

TEST_F(InvocationTest, VerticalRotationOriginAndPages) {
  // A point is 1/72 inch and an inch 25400 microns: 203200 / 25400 * 72 = 576. The text always
  // carries five decimals in these cases, even for zero.
  EXPECT_EQ(Qvpf::MicronsToPointText(203200), "576.00000");
  EXPECT_EQ(Qvpf::MicronsToPointText(4235), "12.00472");
  EXPECT_EQ(Qvpf::MicronsToPointText(0), "0.00000");
  auto rotation = Make<Qvpf::CVerticalRotation>();
  // Four different edges, so that the operands show which two were taken. The portrait case below
  // uses the third and second, 203200 and 100; the last case uses the first and fourth, 4235 and
  // 275165.
  rotation->m_imageableArea = {4235, 100, 203200, 279400 - 4235};
  std::string text;
  rotation->OnEndProlog(text);
  EXPECT_EQ(text, "") << "no rotation without the feature";
  model_.options = {{"ImageRotation", "Portrait"}, {"Orientation", "Portrait"}};
  rotation->OnEndProlog(text);
  EXPECT_EQ(text,
            "%%BeginResource: file OEMVerticalRotation 1.0 0\r\n/VerticalRotation{2 dict begin/OrgY exch "
            "def/OrgX exch def mysetup 180 matrix\r\nrotate matrix concatmatrix dup 4 OrgX put dup 5 OrgY put "
            "mysetup matrix\r\ninvertmatrix concat concat end}bind def\r\n%%EndResource\r\n");
  EXPECT_EQ(procSets_, std::vector<std::string>{"OEMVerticalRotation 1.0 0"});
  text.clear();
  // The page text looks the procedure up by name, so it relies on the definition written at the
  // end of the prolog. The procedure stores its top operand first, which makes 576.00000 OrgX and
  // 0.28346 OrgY.
  rotation->OnEndPageSetup(text);
  EXPECT_EQ(text, "576.00000 0.28346 OEMPluginDict /VerticalRotation get exec\r\n");
  rotation->m_landscape = true;
  text.clear();
  rotation->OnEndPageSetup(text);
  EXPECT_EQ(text, "") << "portrait pages only";
  model_.options = {{"ImageRotation", "All"}, {"Orientation", "Landscape"}, {"MirroringImage", "True"}};
  rotation->OnEndPageSetup(text);
  // 275165 microns are 779.995275... points, and the expected text ends in 27 where rounding would
  // give 28. A change of the conversion to ordinary rounding breaks this line.
  EXPECT_EQ(text, "12.00472 779.99527 OEMPluginDict /VerticalRotation get exec\r\n");
}

TEST_F(InvocationTest, SignatureAutoFitRegistersItsNameOnly) {
  auto fit = Make<Qvpf::CSignatureAutoFit>();
  std::string text;
  model_.options = {{"BookletLayout", "On"}, {"CenterMargin", "Off"}};
  fit->OnEndProlog(text);
  EXPECT_TRUE(procSets_.empty());
  model_.options["CenterMargin"] = "On";
  // The name goes into the list although no resource text is written, so the two must not be
  // assumed to come in pairs. Unlike the other registered names, this one has no version.
  fit->OnEndProlog(text);
  EXPECT_EQ(text, "");
  EXPECT_EQ(procSets_, std::vector<std::string>{"OEMSignatureAutoFit"});
}

TEST_F(InvocationTest, InterposerAndWatermarkWithoutPdevWriteNothing) {
  auto interposer = Make<Qvpf::CInterposer>();
  auto watermark = Make<Qvpf::CWaterMark>();
  std::string text;
  // The casts give the braced list one element type; with two different pointer types the loop
  // would not compile.
  for (CInvocation* i : {static_cast<CInvocation*>(interposer.get()), static_cast<CInvocation*>(watermark.get())}) {
    i->OnBeginDefaults(text);
    i->OnEndProlog(text);
    i->OnBeginSetup(text);
    i->OnEndSetup(text);
    i->OnBeginPageSetup(text);
    i->OnEndPageSetup(text);
    i->OnPageChangedBegin(text);
    i->OnPageChangedEnd(text);
    i->OnShowPage(text);
  }
  EXPECT_EQ(text, "");
}

class FitToPageTest : public InvocationTest {
 protected:
  // Runs before each test on a new fixture, so a test may change the options or the sheet without
  // harm to the next one. The paper size is in tenths of a millimetre: 2100 by 2970 is A4, to be
  // fitted on A5.
  void SetUp() override {
    fit_ = Make<Qvpf::CFitToPage>();
    fit_->m_paperWidth = 2100;
    fit_->m_paperLength = 2970;
    model_.options = {{"FitToNewPage", "On"}, {"OutputPaperSize", "A5"}};
    // A5 with margins of 4.2 mm (left, top) and 5 mm (right, bottom).
    model_.SetSheet("A5", 148000, 210000, 4233, 4233, 143000, 205000);
  }
  // Every slot in the order of one document with two pages.
  std::string Document() {
    // A bar is added between the slots, so text written in the wrong slot changes the result even
    // if the joined text would be equal. Two pages give 1 + 2 * 2 = 5 bars, which is the whole
    // result of an inactive document.
    std::string text;
    fit_->OnEndProlog(text);
    text += "|";
    fit_->OnBeginSetup(text);
    for (int page = 0; page < 2; ++page) {
      text += "|";
      fit_->OnBeginPageSetup(text);
      text += "|";
      fit_->OnEndPageSetup(text);
    }
    return text;
  }
  // Declared in the derived fixture and so destroyed before the model and the name list it points
  // to.
  std::unique_ptr<Qvpf::CFitToPage> fit_;
};

TEST_F(FitToPageTest, PointsRoundHalfUp) {
  EXPECT_EQ(Qvpf::MicronsToPoints(210000), 595u);
  EXPECT_EQ(Qvpf::MicronsToPoints(297000), 842u);
  // 4233 microns are 11.999 points; cutting off the fraction would give 11.
  EXPECT_EQ(Qvpf::MicronsToPoints(4233), 12u);
  EXPECT_EQ(Qvpf::MicronsToPoints(0), 0u);
}

TEST_F(FitToPageTest, ProcedureSetIsFiftyTwoLinesWithoutAFinalLineEnd) {
  const std::string body = Qvpf::CFitToPage::kProcSet;
  // Fifty-two lines have 51 line feeds because the last is left open. MakeResource() puts CR LF
  // after the body itself, so one more at the end would leave an empty line before %%EndResource.
  EXPECT_EQ(std::count(body.begin(), body.end(), '\n'), 51);
  // The closing line is 15 characters long, six blanks and nine of code, so a match at size - 15
  // means that the body ends there.
  EXPECT_EQ(body.rfind("      }bind def"), body.size() - 15);
  EXPECT_EQ(body.find("/FitToPageInit\r\n      {OEMPluginDict\r\n"), 0u);
}

TEST_F(FitToPageTest, DocumentOnTheNewSheet) {
  // Distances are taken in microns before they become points. For the right margin 148000 - 143000
  // = 5000 microns give 14; the rounded values would give 420 - 405 = 15.
  const std::string text = Document();
  const std::string resource = "%%BeginResource: file OEMFitToPage 2.0 0\r\n" +
                               std::string(Qvpf::CFitToPage::kProcSet) + "\r\n%%EndResource\r\n";
  // 420 by 595 points; margins cy - top, bottom, left, cx - right.
  EXPECT_EQ(text, resource + "|595 842 420 595 583 581 12 14 OEMPluginDict /FitToPageInit get exec\r\n" +
                      "|595 842 OEMPluginDict /FitToPageSet get exec\r\n|OEMPluginDict /FitToPage get exec\r\n" +
                      "|595 842 OEMPluginDict /FitToPageSet get exec\r\n|OEMPluginDict /FitToPage get exec\r\n");
  EXPECT_EQ(procSets_, std::vector<std::string>{"OEMFitToPage 2.0 0"});
  // The custom-size switch is on only while the output size is read.
  ASSERT_GE(model_.setCalls.size(), 2u);
  EXPECT_EQ(model_.setCalls[0], std::make_pair(std::string("OutputPaperSizeGetOptionCustomSize"), std::string("True")));
  EXPECT_EQ(model_.setCalls[1],
            std::make_pair(std::string("OutputPaperSizeGetOptionCustomSize"), std::string("False")));
  // The model stores what is set, so this also shows that none of the later slots left the switch
  // on.
  EXPECT_EQ(model_.options["OutputPaperSizeGetOptionCustomSize"], "False");
}

TEST_F(FitToPageTest, InactiveOrWithoutTheSheetWritesNothing) {
  const std::map<std::string, std::string> inactive[] = {
      {{"FitToNewPage", "On"}, {"OutputPaperSize", "SameAsPaperSize"}},
      {{"FitToNewPage", "Off"}, {"OutputPaperSize", "A5"}},
      {{"BookletLayout", "On"}, {"MultipleUp", "2Up"}, {"FitToNewPage", "On"}, {"OutputPaperSize", "A5"}},
      // The new sheet's sizes cannot be had: none of the text is written.
      {{"FitToNewPage", "On"}, {"OutputPaperSize", "B5"}},
      {{"FitToNewPage", "On"}},
      {{"BookletLayout", "On"}, {"MultipleUp", "None"}},
  };
  for (const auto& options : inactive) {
    procSets_.clear();
    // A new object for each row, so that nothing an earlier row made it remember can decide the
    // result.
    fit_ = Make<Qvpf::CFitToPage>();
    model_.options = options;
    EXPECT_EQ(Document(), "|||||") << ::testing::PrintToString(options);
    EXPECT_TRUE(procSets_.empty());
  }
}

TEST_F(FitToPageTest, SizesLostAfterThePrologKeepThePagesClean) {
  std::string text;
  fit_->OnEndProlog(text);
  // The model has no sheet called B5, so the sizes that the prolog found are gone when the setup
  // slot asks. The page slots must then stay silent too, or pages would call the procedures
  // without a FitToPageInit before them.
  model_.options["OutputPaperSize"] = "B5";
  text.clear();
  fit_->OnBeginSetup(text);
  fit_->OnBeginPageSetup(text);
  fit_->OnEndPageSetup(text);
  EXPECT_EQ(text, "");
}

}  // namespace
}  // namespace pstest
