// The booklet dialogs' rules over a small description: the repairs of a
// subset past the fold-and-staple limit, the units controls' enabling, the
// centre margin in inches and the dialog's open flag.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/constraint/cstrecords.h"
#include "tests/ui/display/controls/controls_fixture.h"
#include "ui/dialogs/booklet/bookletrulecontrols.h"
#include "ui/dialogs/booklet/csthandler_booklet.h"
#include "ui/dialogs/booklet/dlgbookletcreation.h"
#include "ui/dialogs/booklet/editbox_sheetspersubsets.h"
#include "ui/dialogs/booklet/spineditbox_centermarginwidth.h"

namespace {

// The defaults already meet every condition of the limit but one: a Booklet layout, FoldAndStaple
// and 60 sheets against Max_50, with only Divide left Off. A case therefore goes past the limit by
// storing or proposing CustomSubsets alone. The Resource numbers 1601 to 1605 must stay equal to
// the window ids made in SetUp.
const char kBookletLayout[] = R"(*Feature: RESDLL
{
  *Option: Res
  {
    *Name: R.DLL
  }
}
*Feature: PDLKind
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: PS
  *Option: PS
  *Option: QDN
}
*Feature: Units
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Millimeter
  *Option: Millimeter
  *Option: Inches
}
*Feature: PageLayout
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Booklet
  *Option: Standard
  *Option: Booklet
}
*Feature: Divide
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Off
  *Option: Off
  *Option: CustomSubsets
}
*Feature: BookletFinishing
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: FoldAndStaple
  *Option: Off
  *Option: Fold
  *Option: FoldAndStaple
}
*Feature: FoldingType
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: BiFold
  *Option: Off
  *Option: BiFold
}
*Feature: MaxBookletNumber
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Max_50
  *Option: Max_15
  *Option: Max_50
}
*Feature: CenterMargin
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: On
  *Option: Off
  *Option: On
}
*Feature: SheetsPerSubsets
{
  *OEMDataType: TEMPORARY
  *InputType: Integer
  *MinValue: 1
  *MaxValue: 100
  *DefaultOption: 60
}
*Feature: CenterMarginWidth
{
  *OEMDataType: TEMPORARY
  *InputType: Integer
  *MinValue: 0
  *MaxValue: 500
  *DefaultOption: 140
}
*Feature: IsOpenBookletCreationDialog
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: False
  *Option: False
  *Option: True
}
*Dialog: DLG_D016_BookletCreation
{
  *RadioButtons: RBN_D016_Units
  {
    *Feature: Units
    *RadioButton: RBN_D016_Millimeter
    {
      *Resource: RESDLL.Res.1601
    }
    *RadioButton: RBN_D016_Inches
    {
      *Resource: RESDLL.Res.1602
    }
  }
  *StaticText: TXT_D016_CenterMarginsUnit
  {
    *Feature: Units
    *Resource: RESDLL.Res.1603
  }
  *EditBox: EDT_D016_SheetsPerSubsets
  {
    *Feature: SheetsPerSubsets
    *Resource: RESDLL.Res.1604
  }
  *SpinEditBox: SPN_D016_CenterMarginWidth
  {
    *Feature: CenterMarginWidth
    *Resource: RESDLL.Res.1605
  }
}
)";

// Loads the booklet description and gives each of its controls a child window, so one fixture
// serves both the rule handlers, which need no window, and the boxes, which do.
class BookletTest : public ctrltest::ControlsTest {
 protected:
  // The base set-up runs first, because the lines after it load into its members and use host_ as
  // the parent of each window made here.
  void SetUp() override {
    ControlsTest::SetUp();
    Load(kBookletLayout);
    // Both loops take the ids from the description's Resource lines; a number changed in one place
    // must be changed in the other.
    for (int id : {1601, 1602})
      CreateWindowExW(0, u"Button", u"", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, 10, 10, 50, 10, host_,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    Item(1603);
    for (int id : {1604, 1605})
      CreateWindowExW(0, u"Edit", u"", WS_CHILD | WS_VISIBLE, 10, 10, 60, 12, host_,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  }
  // Writes straight to the manager, not through the rule handlers that the cases build, so a
  // combination past the limit can be stored without a repair. A failed ASSERT leaves only this
  // helper, and the case runs on.
  void Set(const char* feature, const char* option) {
    ASSERT_EQ(manager_->SetOptionString(feature, option), S_OK) << feature;
  }
  // The result of the read is not looked at. The value starts empty, and the comparison in the
  // calling case has to show a wrong one.
  std::string Option(const char* feature) {
    std::string value;
    facade_.GetOptionString(feature, value);
    return value;
  }
  void Refresh(Qvpf::CCtrlBase& control) {
    Qvpf::CMsgInfo message = Message();
    control.OnRefresh(message);
  }
  // Types `text` into the box and leaves it.
  void Type(Qvpf::CEditBox& box, const char16_t* text) {
    // The text goes in before the message, since the box handles its content when it is left. The
    // kill-focus message is built by hand and passed on directly, so the case does not depend on
    // the focus really moving.
    SetWindowTextW(box.GetControlWindow(), text);
    Qvpf::CMsgInfo message = Message(WM_COMMAND, MAKEWPARAM(box.GetItemId(), EN_KILLFOCUS));
    box.OnKillFocus(message);
  }
  static bool HasSolution(const Qvpf::CFinalSolutionsInfo& set, const char* feature, const char* option) {
    return set.ContainsSolution(feature, option);
  }
};

// CustomSubsets is only proposed here: it is an argument, while the stored Divide stays Off. The
// handler must thus judge the option it is asked about together with the other stored settings.
// With 60 sheets against 50 it answers a silent change, and the resolved set carries the 50.
TEST_F(BookletTest, CustomSubsetsPastTheLimitLowerTheSubsetSilentlyOrAskOnQdn) {
  Qvpf::CCstHandler_Divide divide(&handler_, &facade_);
  Qvpf::CWhyCstInfo why;
  ASSERT_TRUE(divide.EvaluateOption(nullptr, 0, "Divide", "CustomSubsets", why));
  EXPECT_EQ(why.GetKind(), Qvpf::kCstSilentChange);
  EXPECT_TRUE(why.GetCauses().empty());
  Qvpf::CFinalSolutionsInfo set;
  ASSERT_TRUE(divide.ResolveChange(nullptr, 0, "Divide", "CustomSubsets", set));
  EXPECT_TRUE(HasSolution(set, "SheetsPerSubsets", "50"));

  Set("PDLKind", "QDN");
  // Emptied so that the kind and causes of the PostScript round cannot pass for those of the QDN
  // round.
  why.Clear();
  ASSERT_TRUE(divide.EvaluateOption(nullptr, 0, "Divide", "CustomSubsets", why));
  EXPECT_EQ(why.GetKind(), Qvpf::kCstSelectionChange);
  // The whole vector is compared, so the order of the causes counts as well as their content. The
  // Divide entry names the proposed CustomSubsets, not the stored Off.
  const std::vector<Qvpf::ConstraintSolution> causes = {{"SheetsPerSubsets", "60", 0},
                                                        {"PageLayout", "Booklet", 0},
                                                        {"Divide", "CustomSubsets", 0},
                                                        {"BookletFinishing", "FoldAndStaple", 0}};
  EXPECT_EQ(why.GetCauses(), causes);

  // Equal to the limit, another option, another layout or finishing, a
  // failing wrapped evaluation: the wrapped answer stands.
  handler_.actionKind = Qvpf::kCstNormal;
  // Each call gets a new record, so the kind returned comes from this evaluation alone. The
  // wrapped handler now answers kCstNormal, which makes any answer of the limit rule stand out.
  const auto wrapped = [&](const char* option) {
    Qvpf::CWhyCstInfo plain;
    EXPECT_TRUE(divide.EvaluateOption(nullptr, 0, "Divide", option, plain));
    return plain.GetKind();
  };
  EXPECT_EQ(wrapped("Off"), Qvpf::kCstNormal);
  // 50 against a limit of 50 is still allowed, as the comparison is strict.
  ASSERT_EQ(manager_->SetOptionInt("SheetsPerSubsets", 50), S_OK);
  EXPECT_EQ(wrapped("CustomSubsets"), Qvpf::kCstNormal);
  // The number goes back to 60 before the finishing changes, so the finishing alone explains the
  // normal answer. The layout is tried in the same way, one setting at a time.
  ASSERT_EQ(manager_->SetOptionInt("SheetsPerSubsets", 60), S_OK);
  Set("BookletFinishing", "Fold");
  EXPECT_EQ(wrapped("CustomSubsets"), Qvpf::kCstNormal);
  Set("BookletFinishing", "FoldAndStaple");
  Set("PageLayout", "Standard");
  EXPECT_EQ(wrapped("CustomSubsets"), Qvpf::kCstNormal);
  Qvpf::CFinalSolutionsInfo none;
  // Resolving still succeeds when the limit does not apply; it only leaves the 50 out of the set.
  ASSERT_TRUE(divide.ResolveChange(nullptr, 0, "Divide", "CustomSubsets", none));
  EXPECT_FALSE(HasSolution(none, "SheetsPerSubsets", "50"));
  // With the layout back, the settings are past the limit again. The refusal of the wrapped
  // handler must come through as false, and no repair may be added to the set of a change that was
  // refused.
  Set("PageLayout", "Booklet");
  handler_.resolveAnswer = false;
  Qvpf::CFinalSolutionsInfo refused;
  EXPECT_FALSE(divide.ResolveChange(nullptr, 0, "Divide", "CustomSubsets", refused));
  EXPECT_FALSE(HasSolution(refused, "SheetsPerSubsets", "50"));
}

// Here the subsets are stored and the finishing is what is proposed, the reverse of the Divide
// case. The stored finishing is Off, so the limit is broken only if the handler counts the
// proposed FoldAndStaple. On QDN it adds neither a silent change nor the 50.
TEST_F(BookletTest, FoldAndStaplePastTheLimitIsRepairedOnPostScriptOnly) {
  Set("Divide", "CustomSubsets");
  Set("BookletFinishing", "Off");
  Qvpf::CCstHandler_BookletFinishing finishing(&handler_, &facade_);
  for (const char* pdl : {"PS", "QDN"}) {
    Set("PDLKind", pdl);
    // One flag sets both expectations: the kind that is reported and whether the set holds the 50.
    // The two calls must agree for each printer language.
    const bool repaired = std::string(pdl) == "PS";
    Qvpf::CWhyCstInfo why;
    ASSERT_TRUE(finishing.EvaluateOption(nullptr, 0, "BookletFinishing", "FoldAndStaple", why));
    EXPECT_EQ(why.GetKind(), repaired ? Qvpf::kCstSilentChange : Qvpf::kCstNormal) << pdl;
    EXPECT_TRUE(why.GetCauses().empty());
    Qvpf::CFinalSolutionsInfo set;
    // Succeeds in both rounds, so only the content of the set tells a repair from none.
    ASSERT_TRUE(finishing.ResolveChange(nullptr, 0, "BookletFinishing", "FoldAndStaple", set));
    EXPECT_EQ(HasSolution(set, "SheetsPerSubsets", "50"), repaired) << pdl;
  }
}

// Typing gives the number precedence: 60 is kept, and the finishing and folding give way to it.
// The Divide and BookletFinishing handlers work the other way round and lower the number to 50.
TEST_F(BookletTest, ATypedNumberPastTheLimitTurnsFinishingAndFoldingOff) {
  Set("Divide", "CustomSubsets");
  auto box = Bound<Qvpf::CEditBox_SheetsPerSubsets>("EDT_D016_SheetsPerSubsets", 1);
  ASSERT_NE(box, nullptr);
  Refresh(*box);
  // Exactly the limit, so the finishing and folding keep their defaults. This also shows that the
  // Off values after 60 come from the number and not from leaving the box.
  Type(*box, u"50");
  EXPECT_EQ(Option("SheetsPerSubsets"), "50");
  EXPECT_EQ(Option("BookletFinishing"), "FoldAndStaple");
  EXPECT_EQ(Option("FoldingType"), "BiFold");
  Type(*box, u"60");
  EXPECT_EQ(Option("SheetsPerSubsets"), "60");
  EXPECT_EQ(Option("BookletFinishing"), "Off");
  EXPECT_EQ(Option("FoldingType"), "Off");
}

TEST_F(BookletTest, TheUnitsFollowTheLayoutAndTheUnitTextTheCentreMargin) {
  auto units = Bound<Qvpf::CRadioButtons_BookletCreationUnits>("RBN_D016_Units", 3);
  auto text = Bound<Qvpf::CStaticText_BookletCreationUnits>("TXT_D016_CenterMarginsUnit",
                                                            std::string("DLG_D016_BookletCreation"), 0);
  ASSERT_TRUE(units && text);
  // Asks through the control's own display information and constraint source, so the rule that the
  // control puts in front of the handler takes part in the answer.
  const auto kind = [](Qvpf::CCtrlBase& control) {
    return control.GetDspInfo()->GetConstraintSource()->GetFeatureConstraintKind("Units");
  };
  EXPECT_EQ(kind(*units), 0);
  EXPECT_EQ(kind(*text), 0);
  Set("PageLayout", "Standard");
  Set("CenterMargin", "Off");
  EXPECT_EQ(kind(*units), 8);
  EXPECT_EQ(kind(*text), 8);
  Set("PageLayout", "Booklet");
  Set("CenterMargin", "On");
  // With the layout and centre margin back in place, the controls add nothing of their own, and
  // the 9 set in the wrapped handler reaches the caller unchanged.
  handler_.kinds["Units"] = 9;
  EXPECT_EQ(kind(*units), 9);
  EXPECT_EQ(kind(*text), 9);
}

TEST_F(BookletTest, TheCentreMarginInInchesRoundsInsideTheRangeAndCutsAtItsEnds) {
  // The stored number is divided by 2.54 and brought to a multiple of ten. 140 gives 55.1, which
  // rounds to 60 inside the range but is cut to 50 when the flag is false. 250 gives 98.4 and so
  // 100. Negative numbers round by the same distance, -140 to -60.
  const struct {
    int32_t stored;
    bool inside;
    int32_t shown;
  } toShown[] = {{250, true, 100}, {140, true, 60}, {140, false, 50}, {0, true, 0}, {-140, true, -60}};
  for (const auto& c : toShown)
    EXPECT_EQ(Qvpf::CenterMarginStoredToInches(c.stored, c.inside), c.shown) << c.stored;
  // The way back multiplies by 2.54 and rounds to the nearest ten: 60 gives 152.4 and so 150, 50
  // gives 127 and so 130. The two ways are not exact inverses, as 140 is shown as 60 and comes
  // back as 150.
  const struct {
    int32_t shown;
    int32_t stored;
  } toStored[] = {{100, 250}, {60, 150}, {50, 130}, {0, 0}, {-60, -150}};
  for (const auto& c : toStored) EXPECT_EQ(Qvpf::CenterMarginInchesToStored(c.shown), c.stored) << c.shown;

  // The box asks its adapter's range: 140 is inside 0 to 500, 500 its end.
  auto box = Bound<Qvpf::CSpinEditBox_CenterMarginWidth>("SPN_D016_CenterMarginWidth", uint16_t{0}, 10, true);
  ASSERT_NE(box, nullptr);
  Refresh(*box);
  EXPECT_EQ(box->ToDisplay(140), 140);  // millimetres: as stored
  // The same box now answers in inches without being bound or refreshed again, so the unit is
  // looked up at each conversion.
  Set("Units", "Inches");
  EXPECT_EQ(box->ToDisplay(140), 60);
  EXPECT_EQ(box->ToDisplay(500), 190);  // 196.85 cut to 190
  EXPECT_EQ(box->FromDisplay(60), 150);
}

// The flag follows the life of the object: its initialisation sets True, its destruction sets
// False. No close message is sent in between.
TEST_F(BookletTest, TheDialogHoldsItsFlagUntilItIsDeleted) {
  // The pointer owns the dialog through its base class, so the reset below has to reach the
  // destructor of the derived class for the flag to be cleared.
  auto dialog = std::unique_ptr<Qvpf::CDspBase>(
      Qvpf::CDlgBookletCreation::Create(&owner_, &facade_, true, "DLG_D016_BookletCreation"));
  ASSERT_NE(dialog, nullptr);
  Qvpf::CMsgInfo init = Message(WM_INITDIALOG);
  // Called directly, with no real dialog window behind it; the cast is needed because the pointer
  // holds the base type.
  static_cast<Qvpf::CDlgBookletCreation*>(dialog.get())->OnInitDialog(init);
  EXPECT_EQ(Option("IsOpenBookletCreationDialog"), "True");
  dialog.reset();
  EXPECT_EQ(Option("IsOpenBookletCreationDialog"), "False");
}

}  // namespace
