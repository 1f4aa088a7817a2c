// The custom paper forms: the keys of a stored and a new form, saving
// (whole sheet, shared or per user, the questions before an overwrite, the
// margins check, a store that refuses), deleting, the limits of adding,
// the dimmed share and delete controls, the name rule, and the displays'
// texts, list and preview arithmetic.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/constraint/cstrecords.h"
#include "framework/util/strutil.h"
#include "platform/commctrl.h"
#include "platform/winuser.h"
#include "tests/ui/dialogs/customform/fakeforms.h"
#include "tests/ui/display/controls/controls_fixture.h"
#include "ui/dialogs/customform/bitmapctrl_customformpreview.h"
#include "ui/dialogs/customform/buttons_customformclose.h"
#include "ui/dialogs/customform/csthandlers_customform.h"
#include "ui/dialogs/customform/customformkeys.h"
#include "ui/dialogs/customform/editbox_customformname.h"
#include "ui/dialogs/customform/listview_formlist.h"
#include "ui/dialogs/customform/spineditbox_decimal_customform.h"
#include "ui/dialogs/customform/statictexts_customform.h"
#include "ui/display/ctrcreator.h"

namespace {

using customformtest::FakeForms;
using Qvpf::FormRecord;

// Lengths are in tenths of a millimetre: the default sheet is 2100 by 2970, and widths run from
// 1000 to 3300. The options of Units stand in the order of the unit numbers 0, 1 and 2 that the
// text functions take. The Resource numbers are the ids of the windows that single cases create.
// ListView "None" means that no stored form is selected.
constexpr char kFormsDescription[] = R"kwl(
*Feature: RESDLL
{
  *Option: Res
  {
    *Name: R.DLL
  }
}
*Feature: CustomFormName
{
  *Name: "Form Name"
  *OEMDataType: TEMPORARY
  *DataType: STR(64)
  *InputType: Text
  *MinLength: 1
  *MaxLength: 31
  *MinMaxSb: "20,7E"
  *DefaultOption: "x"
}
*Feature: CustomFormWidth
{
  *Name: "Width"
  *OEMDataType: TEMPORARY
  *DataType: LONG
  *InputType: Integer
  *MinValue: 1000
  *MaxValue: 3300
  *DefaultOption: 2100
}
*Feature: CustomFormLength
{
  *Name: "Length"
  *OEMDataType: TEMPORARY
  *DataType: LONG
  *InputType: Integer
  *MinValue: 1480
  *MaxValue: 4870
  *DefaultOption: 2970
}
*Feature: ShareCustomForm
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: On
  *Option: On
  *Option: Off
}
*Feature: AddCustomForm
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Off
  *Option: On
  *Option: Off
}
*Feature: CustomFormListView
{
  *OEMDataType: TEMPORARY
  *DataType: STR(16)
  *InputType: Text
  *DefaultOption: "None"
}
*Feature: CustomFormSizeInfo
{
  *OEMDataType: TEMPORARY
  *DataType: STR(64)
  *InputType: Text
  *DefaultOption: ""
}
*Feature: SaveCustomForm
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Disable
  *Option: Enable
  *Option: Disable
}
*Feature: PDLKind
{
  *OEMDataType: TEMPORARY
  *DataType: STR(8)
  *InputType: Text
  *DefaultOption: "PCL"
}
*Feature: Margins_Left
{
  *OEMDataType: TEMPORARY
  *DataType: LONG
  *InputType: Integer
  *MinValue: 0
  *MaxValue: 2999
  *DefaultOption: 0
}
*Feature: Margins_Right
{
  *OEMDataType: TEMPORARY
  *DataType: LONG
  *InputType: Integer
  *MinValue: 0
  *MaxValue: 2999
  *DefaultOption: 0
}
*Feature: Units
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Millimeter
  *Option: Millimeter
  *Option: Inches
  *Option: Point
}
*Feature: OK
{
  *Name: "OK"
  *OEMDataType: NODATA
}
*Feature: Cancel
{
  *Name: "Cancel"
  *OEMDataType: NODATA
}
*Tab: TAB_T001_A
{
  *PushButton: BTN_D052_OK
  {
    *Feature: OK
    *Resource: RESDLL.Res.1
  }
  *PushButton: BTN_D052_Cancel
  {
    *Feature: Cancel
    *Resource: RESDLL.Res.2
  }
  *ListBox: LST_D052_CustomFormListView
  {
    *Feature: CustomFormListView
    *Resource: RESDLL.Res.20484
  }
  *StaticText: TXT_D052_CustomFormInfo
  {
    *Feature: CustomFormWidth
    *Resource: RESDLL.Res.20485
  }
  *SpinEditBox: SPN_D052_CustomFormWidth
  {
    *Feature: CustomFormWidth
    *Resource: RESDLL.Res.20464
    *SubResource: RESDLL.Res.20465
  }
  *EditBox: EDT_D052_CustomFormName
  {
    *Feature: CustomFormName
    *Resource: RESDLL.Res.20491
  }
}
)kwl";

// Joins the described keys, reached through facade_, with a fake form store. Saving, deleting and
// the rule handlers take both, so a case sets the keys, acts, and then looks at the keys, the
// store and the recorded message boxes.
class CustomFormTest : public ctrltest::ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    Load(kFormsDescription);
    // Texts that the displays build on: the name of a new form, the range line with its six
    // inserts, the decimal pattern and the unit names. The range and size texts expected below are
    // made from these.
    facade_.resourceStrings = {{20504, u"New form"}, {20505, u"W %1-%2 %3, L %4-%5 %6"},
                               {50128, u"%1.%2"},   {13093, u"mm"},
                               {20506, u"in"},       {35235, u"pt"}};
    // The recorded boxes are kept outside the fixture, so they are emptied before and after each
    // case; otherwise the count of one case would run into the next.
    qvplat::test::ClearMessageBoxes();
  }
  void TearDown() override {
    qvplat::test::ClearMessageBoxes();
    ControlsTest::TearDown();
  }
  // Both overloads write through the facade. A literal such as "On" can only choose the string
  // one, as a pointer does not convert to an integer.
  void Set(const std::string& feature, int32_t value) { ASSERT_EQ(facade_.SetOptionInt(feature, value), S_OK); }
  void Set(const std::string& feature, const std::string& value) {
    ASSERT_EQ(facade_.SetOptionString(feature, value), S_OK);
  }
  void SetName(const std::u16string& name) { ASSERT_EQ(facade_.SetOptionWide("CustomFormName", name), S_OK); }
  std::string Option(const std::string& feature) {
    std::string value;
    facade_.GetOptionString(feature, value);
    return value;
  }
  // Starts at -1, which lies outside the ranges of the integer keys here, so a read that fails
  // without writing a value cannot pass for a stored size.
  int32_t Int(const std::string& feature) {
    int32_t value = -1;
    facade_.GetOptionInt(feature, value);
    return value;
  }
  std::u16string Name() {
    std::u16string name;
    facade_.GetOptionWide("CustomFormName", name);
    return name;
  }
  // Saves as a document sheet would, with host_ as the window that questions belong to.
  bool Save() { return Qvpf::SaveCustomForm(&facade_, &forms_, host_, Qvpf::kUiKindDocument); }
  // Counts the boxes recorded since the last clearing, not those of the latest call.
  static size_t Boxes() { return qvplat::test::RecordedMessageBoxes().size(); }

  // Stands in for the form database: cases fill its list, limits and access directly, and read
  // back how many overwrites it took.
  FakeForms forms_;
};

// A save turns the keys into a record, sizes times 100: 2100 becomes 210000. The sharing key is
// left at its default On, which gives the common type. After success the list key names the stored
// form, and the two keys set here go back to Disable and Off.
TEST_F(CustomFormTest, SaveStoresTheWholeSheetSharedAndShowsTheStoredForm) {
  SetName(u"Poster");
  Set("AddCustomForm", "On");
  Set("SaveCustomForm", "Enable");
  ASSERT_TRUE(Save());
  ASSERT_EQ(forms_.forms.size(), 1u);
  const FormRecord& stored = forms_.forms[0];
  EXPECT_EQ(stored.formType, Qvpf::kFormTypeCommon);
  EXPECT_EQ(stored.width, 210000);
  EXPECT_EQ(stored.height, 297000);
  const RECTL area = stored.ImageableRect();
  // The four edges are put into vectors so that one comparison covers them and a failure prints
  // them all.
  EXPECT_EQ(std::vector<LONG>({area.left, area.top, area.right, area.bottom}),
            std::vector<LONG>({0, 0, 210000, 297000}));
  EXPECT_EQ(Option("CustomFormListView"), stored.optionName);
  EXPECT_EQ(Option("SaveCustomForm"), "Disable");
  EXPECT_EQ(Option("AddCustomForm"), "Off");
  EXPECT_EQ(Boxes(), 0u);
}

// 2970 and 2100 each lie within the range of both keys, so the swap can be stored. The call still
// returns false after its one message, and a second save is needed to store the turned form.
TEST_F(CustomFormTest, WidthAboveLengthIsSwappedAndNothingIsStored) {
  Set("CustomFormWidth", 2970);
  Set("CustomFormLength", 2100);
  EXPECT_FALSE(Save());
  EXPECT_TRUE(forms_.forms.empty());
  EXPECT_EQ(Boxes(), 1u);
  EXPECT_EQ(Int("CustomFormWidth"), 2100);
  EXPECT_EQ(Int("CustomFormLength"), 2970);
}

TEST_F(CustomFormTest, AnExistingNameIsReplacedOnlyAfterTheQuestion) {
  forms_.forms = {FakeForms::Form(u"MINE", Qvpf::kFormTypeCommon, "QVC_1"),
                  FakeForms::Form(u"Local", Qvpf::kFormTypeLocal, "QVL_2")};
  // A per-user form under a shared form's name: the per-user forms alone
  // are asked, so it is simply added.
  SetName(u"MINE");
  // Off makes this a per-user save, and "Local" is the only per-user form so far. The store grows
  // from two forms to three without a question.
  Set("ShareCustomForm", "Off");
  ASSERT_TRUE(Save());
  EXPECT_EQ(Boxes(), 0u);
  EXPECT_EQ(forms_.forms.size(), 3u);
  // Shared names match without regard to case; No keeps the stored form.
  SetName(u"mine");
  Set("ShareCustomForm", "On");
  // Answers must be queued before the save, as the question comes up inside the call.
  qvplat::test::ScriptMessageBoxAnswers(std::vector<int>{IDNO});
  EXPECT_FALSE(Save());
  EXPECT_EQ(Boxes(), 1u);
  EXPECT_EQ(forms_.updates, 0);
  SetName(u"Local");
  Set("ShareCustomForm", "Off");
  // Yes overwrites the stored form instead of adding one: the update count rises to 1, and the
  // list key gets QVL_2, the option name the form already had.
  qvplat::test::ScriptMessageBoxAnswers(std::vector<int>{IDYES});
  EXPECT_TRUE(Save());
  EXPECT_EQ(forms_.updates, 1);
  EXPECT_EQ(Option("CustomFormListView"), "QVL_2");
}

// Two refusals at different points. A built-in form is turned down before any question is asked,
// while the margins are checked only after the overwrite has been confirmed, so that path shows
// two boxes. In both the update count stays 0.
TEST_F(CustomFormTest, ABuiltInFormIsRefusedAndAFormTooSmallForItsMarginsIsKept) {
  FormRecord builtIn = FakeForms::Form(u"Letter", Qvpf::kFormTypeCommon, "QVC_1");
  builtIn.flags = FORM_BUILTIN;
  forms_.forms = {builtIn, FakeForms::Form(u"Mine", Qvpf::kFormTypeLocal, "QVL_2")};
  SetName(u"Letter");
  EXPECT_FALSE(Save());
  EXPECT_EQ(Boxes(), 1u);  // message 98, no question
  EXPECT_EQ(forms_.updates, 0);
  // Starts the count again, so the two boxes expected further down belong to the overwrite alone.
  qvplat::test::ClearMessageBoxes();

  // No entry is bound to "Mine": the general margins of 110.0 mm across
  // leave no room on an overwrite 100.0 mm wide.
  Set("Margins_Left", 600);
  Set("Margins_Right", 500);
  SetName(u"Mine");
  Set("ShareCustomForm", "Off");
  Set("CustomFormWidth", 1000);
  Set("CustomFormLength", 1500);
  // 600 and 500 make 1100, more than the width of 1000, so the conflict is reported for the width
  // item. Asking the check directly shows that the failed save below stops for this reason.
  EXPECT_EQ(Qvpf::FindMarginsConflict(&facade_, Qvpf::BuildCustomFormRecord(&facade_)), Qvpf::kFormWidthItem);
  // The answers are used in order: Yes for the overwrite, then OK for the message about the
  // margins.
  qvplat::test::ScriptMessageBoxAnswers(std::vector<int>{IDYES, IDOK});
  EXPECT_FALSE(Save());
  EXPECT_EQ(Boxes(), 2u);  // the question, then message 51
  EXPECT_EQ(forms_.updates, 0);
  // The printer language "PS" skips the margins check.
  Set("PDLKind", "PS");
  // Sizes and margins are still the conflicting ones. Only one answer is queued, because the
  // margins message no longer follows the question.
  qvplat::test::ScriptMessageBoxAnswers(std::vector<int>{IDYES});
  EXPECT_TRUE(Save());
  EXPECT_EQ(forms_.updates, 1);
}

// The counterpart of the successful save: none of the three keys that a save rewrites may change.
// They must therefore be written only after the store has accepted the form.
TEST_F(CustomFormTest, AStoreThatRefusesLeavesTheKeysAndShowsNothing) {
  forms_.refuse = true;
  SetName(u"Poster");
  Set("AddCustomForm", "On");
  Set("SaveCustomForm", "Enable");
  EXPECT_FALSE(Save());
  EXPECT_EQ(Boxes(), 0u);
  EXPECT_EQ(Option("AddCustomForm"), "On");
  EXPECT_EQ(Option("SaveCustomForm"), "Enable");
  EXPECT_EQ(Option("CustomFormListView"), "None");
}

// Follows one form through the keys. Showing it divides the record's sizes by 100, so 100000 by
// 148000 becomes 1000 by 1480, and its per-user type turns sharing Off. Showing a stored form also
// ends adding, which is why AddCustomForm falls back to Off.
TEST_F(CustomFormTest, ShowingDeletingAndStartingAForm) {
  const FormRecord form = FakeForms::Form(u"Card", Qvpf::kFormTypeLocal, "QVL_7", 100000, 148000);
  forms_.forms = {form};
  Set("AddCustomForm", "On");
  Qvpf::SetCustomFormKeys(&facade_, form);
  EXPECT_EQ(Name(), u"Card");
  EXPECT_EQ(Int("CustomFormWidth"), 1000);
  EXPECT_EQ(Int("CustomFormLength"), 1480);
  EXPECT_EQ(Option("ShareCustomForm"), "Off");
  EXPECT_EQ(Option("CustomFormListView"), "QVL_7");
  EXPECT_EQ(Option("AddCustomForm"), "Off");

  // The form to delete is found through the list key set above. Afterwards the keys describe a new
  // form: the name from string 20504, the default sizes, sharing On and no selection.
  ASSERT_TRUE(Qvpf::DeleteSelectedForm(&facade_, &forms_));
  EXPECT_TRUE(forms_.forms.empty());
  EXPECT_EQ(Name(), u"New form");
  EXPECT_EQ(Int("CustomFormWidth"), 2100);
  EXPECT_EQ(Int("CustomFormLength"), 2970);
  EXPECT_EQ(Option("ShareCustomForm"), "On");
  EXPECT_EQ(Option("CustomFormListView"), "None");
  // The list key is "None" by now, so there is nothing to delete and the call reports false.
  EXPECT_FALSE(Qvpf::DeleteSelectedForm(&facade_, &forms_));
}

// Sharing On counts against the shared limit, Off against the per-user one. A full shared list
// still allows adding by switching sharing Off, provided the per-user list has room: 10 of 10
// shared with 3 of 10 per user asks, while 10 of 10 in both is not allowed. With access 1 the
// switch is made silently, although only 2 of 10 shared forms exist.
TEST_F(CustomFormTest, AddingStaysWithinTheLimitsOfSharedAndPerUserForms) {
  // One situation and the answer it must give: the counts with their limits, the sharing key and
  // the store's access, then the expected kind, message and whether a solution turns sharing Off.
  struct Case {
    int shared, maxShared, local, maxLocal;
    const char* sharing;
    int32_t access;
    int32_t kind;
    const char* message;
    bool switchesSharingOff;
  } cases[] = {
      {10, 10, 3, 10, "On", 3, Qvpf::kCstSelection, "WARNING_99", true},
      {10, 10, 10, 10, "On", 3, Qvpf::kCstNotAllow, "WARNING_100", false},
      {2, 10, 10, 10, "Off", 3, Qvpf::kCstNotAllow, "WARNING_100", false},
      {2, 10, 3, 10, "On", 1, Qvpf::kCstSilentChange, "", true},
      {2, 10, 3, 10, "On", 3, 0, "", false},
  };
  for (const Case& c : cases) {
    forms_.forms.clear();
    // The letters keep the names apart, from "Sa" up to "Sj" for ten forms. The option names may
    // repeat, because this rule is checked by the number of forms of each type.
    for (int i = 0; i < c.shared; ++i)
      forms_.forms.push_back(FakeForms::Form(u"S" + std::u16string(1, char16_t(u'a' + i)), Qvpf::kFormTypeCommon, "C"));
    for (int i = 0; i < c.local; ++i)
      forms_.forms.push_back(FakeForms::Form(u"L" + std::u16string(1, char16_t(u'a' + i)), Qvpf::kFormTypeLocal, "L"));
    forms_.maxCommon = c.maxShared;
    forms_.maxLocal = c.maxLocal;
    forms_.access = c.access;
    Set("ShareCustomForm", c.sharing);
    // Adding is stored as Off, and the On under judgement is passed to the rule. Each round thus
    // asks about the same change.
    Set("AddCustomForm", "Off");
    Qvpf::CCstHandler_AddCustomForm rule(&facade_, &forms_);
    Qvpf::CWhyCstInfo why;
    ASSERT_TRUE(rule.EvaluateOptionEx(nullptr, 0, "AddCustomForm", "On", why, true));
    EXPECT_EQ(why.GetKind(), c.kind) << c.shared << "/" << c.local << " " << c.sharing;
    EXPECT_EQ(why.GetMessageName(), c.message) << c.shared << "/" << c.local;
    bool off = false;
    // Gathers over the whole list, so the switch may stand at any place among the solutions.
    for (const auto& solution : why.GetSolutions()) off |= solution.feature == "ShareCustomForm" && solution.option == "Off";
    EXPECT_EQ(off, c.switchesSharingOff) << c.shared << "/" << c.local;
  }
  // Clearing the box adds nothing, whatever the limits.
  Set("AddCustomForm", "On");
  Qvpf::CCstHandler_AddCustomForm rule(&facade_, &forms_);
  Qvpf::CWhyCstInfo why;
  // Off is the proposed option this time, and the rule must leave it without a message.
  ASSERT_TRUE(rule.EvaluateOptionEx(nullptr, 0, "AddCustomForm", "Off", why, true));
  EXPECT_EQ(why.GetMessageName(), "");
}

// Access 1 dims sharing as a whole, but deleting depends on the selected form: the shared one
// cannot be deleted, the per-user one can. Both handlers are built once and asked again after the
// keys or the access change, so they must look these up at each question and not keep them.
TEST_F(CustomFormTest, ShareAndDeleteAreDimmedWhereTheDatabaseCannotBeWritten) {
  forms_.forms = {FakeForms::Form(u"Shared", Qvpf::kFormTypeCommon, "QVC_1"),
                  FakeForms::Form(u"Mine", Qvpf::kFormTypeLocal, "QVL_2")};
  forms_.access = 1;
  Qvpf::CCstHandler_ShareCustomForm share(&facade_, &forms_);
  Qvpf::CCstHandler_DeleteCustomForm remove(&facade_, &forms_);
  EXPECT_EQ(share.GetFeatureConstraintKind("ShareCustomForm"), Qvpf::kCstDimout);
  Set("CustomFormListView", "QVC_1");
  EXPECT_EQ(remove.GetFeatureConstraintKind("DeleteCustomForm"), Qvpf::kCstDimout);
  Set("CustomFormListView", "QVL_2");
  EXPECT_EQ(remove.GetFeatureConstraintKind("DeleteCustomForm"), 0);
  forms_.access = 3;
  EXPECT_EQ(share.GetFeatureConstraintKind("ShareCustomForm"), 0);
}

// Only the first character is held against the name: a blank or a backslash further in is
// accepted, as "My Form" and "A\B" show.
TEST(CustomFormNames, EmptyNamesAndLeadingBlanksOrBackslashesAreRefused) {
  for (const auto& [name, ok] : {std::pair<std::u16string, bool>{u"", false}, {u" Form", false}, {u"\\Form", false},
                                 {u"My Form", true}, {u"A\\B", true}})
    EXPECT_EQ(Qvpf::IsAcceptableFormName(name), ok) << Qvpf::WideToUtf8(name);
}

// The inserts are numbered from 1, and a doubled percent sign becomes a single one. Six values are
// given, so %7, %0 and %99 name none of them, and %1!d! asks for a format of its own. Such a text
// comes back whole, with even its valid %1 left unfilled.
TEST(CustomFormTexts, InsertsAreFilledOnlyWhenTheTextNamesNoMore) {
  const std::vector<std::u16string> six = {u"1", u"2", u"mm", u"4", u"5", u"mm"};
  EXPECT_EQ(Qvpf::FillInserts(u"%1-%2 %3 / %4-%5 %6 (100%%)", six), u"1-2 mm / 4-5 mm (100%)");
  for (const std::u16string text : {u"%1 %7", u"%0", u"%1!d! wide", u"%99"})
    EXPECT_EQ(Qvpf::FillInserts(text, six), text) << Qvpf::WideToUtf8(text);
}

TEST(CustomFormTexts, LengthsInEachUnit) {
  // The pattern's dot gives way to the separator, here a comma. In millimetres -5 has a whole part
  // of 0, so the sign has to be carried separately to give -0,5. In inches 1005 is 100.5 mm or
  // 3.957 in, shown as 3,96, while 19 is 0.0748 in and so 0,07.
  const struct {
    int32_t tenths;
    int32_t unit;
    std::u16string shown;
  } cases[] = {
      {2970, 0, u"297,0"}, {-5, 0, u"-0,5"},                      // millimetres: exact, the sign kept
      {2159, 1, u"8,50"},  {1005, 1, u"3,96"}, {20, 1, u"0,08"},  // inches: hundredths rounded half up
      {19, 1, u"0,07"},    {-20, 1, u"-0,08"},
      {2970, 2, u"842"},   {16, 2, u"4"},  // points: the framework's conversion (4.5 pt gives 4)
  };
  for (const auto& c : cases)
    EXPECT_EQ(Qvpf::FormatFormLength(c.tenths, c.unit, u"%1.%2", u","), c.shown) << c.tenths << " unit " << c.unit;
  // A pattern with an insert of its own format is shown as it stands.
  EXPECT_EQ(Qvpf::FormatFormLength(2970, 0, u"%1.%3", u"."), u"%1.%3");
}

TEST_F(CustomFormTest, RangeTextFollowsTheUnit) {
  Qvpf::CStaticText_FormInfo info(&owner_, &facade_, host_, "TXT_D052_CustomFormInfo", "DLG_D052_CustomForm", 0);
  // The range is loaded once, and the text is then built from it for any unit number, here 0 for
  // millimetres and 2 for points.
  ASSERT_TRUE(info.LoadRange());
  EXPECT_EQ(info.BuildText(0), u"W 100.0-330.0 mm, L 148.0-487.0 mm");
  // 1000 tenths are 283.46 points and 1480 are 419.53; they show as 283 and 419, so the fraction
  // is dropped here too.
  EXPECT_EQ(info.BuildText(2), u"W 283-935 pt, L 419-1380 pt");
}

// The size is what stands in the last pair of brackets, so "Card (a) (100 mm)" gives "100 mm". A
// text without brackets is returned whole, and an opening bracket with nothing after it gives an
// empty text.
TEST(CustomFormDisplays, SizePartAndShowableRecords) {
  EXPECT_EQ(Qvpf::FormSizeText(u"Card (100 x 148 mm)"), u"100 x 148 mm");
  EXPECT_EQ(Qvpf::FormSizeText(u"Card (a) (100 mm)"), u"100 mm");
  EXPECT_EQ(Qvpf::FormSizeText(u"Card"), u"Card");
  EXPECT_EQ(Qvpf::FormSizeText(u"Card ("), u"");
  FormRecord form = FakeForms::Form(u"Card", Qvpf::kFormTypeLocal, "QVL_1");
  EXPECT_TRUE(Qvpf::IsShowableForm(form));
  // 32 characters, one more than the longest name the description allows.
  form.formName = std::u16string(32, u'x');
  EXPECT_FALSE(Qvpf::IsShowableForm(form));
  // The good name goes back first, so that the missing height alone makes the record unfit to
  // show.
  form.formName = u"Card";
  form.height = 0;
  EXPECT_FALSE(Qvpf::IsShowableForm(form));
}

// The reference is the length that the preview is scaled against. A form within the limits uses
// the larger of the two maxima, 4870, so that different forms are drawn to one scale. A form with
// a side of 0 gets 0.
TEST(CustomFormDisplays, PreviewReferenceIsSafeWithoutLimits) {
  EXPECT_DOUBLE_EQ(Qvpf::PreviewReference(2100, 2970, 3300, 4870), 4870);
  // Larger than the largest sheet: the reference grows by tenths.
  EXPECT_GT(Qvpf::PreviewReference(4000, 5000, 3300, 4870), 5000);
  // No maximum: the form's own size, grown once, so it fits.
  EXPECT_NEAR(Qvpf::PreviewReference(2100, 2970, 0, -5), 2970 * 1.1, 1e-6);
  EXPECT_EQ(Qvpf::PreviewReference(0, 2970, 3300, 4870), 0);
  // Growing by tenths from 1 would take more than 7000 steps to reach 1e300, so only a positive
  // result is asked for and not one that holds the form.
  EXPECT_GT(Qvpf::PreviewReference(1e300, 1e300, 1, 1), 0);  // bounded growth
}

// Proportions are kept: 330 by 487 in a square of 100 is bound by its height, which leaves about
// 68 for the width. A side of 0, in the form or in the client area, is refused before anything
// could be divided by it.
TEST(CustomFormDisplays, FittingStaysInsideTheClientArea) {
  SIZE size{};
  ASSERT_TRUE(Qvpf::FitPreviewSize(100, 100, 330, 487, size));
  EXPECT_LE(size.cx, 100);
  EXPECT_LE(size.cy, 100);
  EXPECT_LT(size.cx, size.cy);
  EXPECT_FALSE(Qvpf::FitPreviewSize(100, 100, 0, 487, size));
  EXPECT_FALSE(Qvpf::FitPreviewSize(0, 0, 330, 487, size));
}

// Leaving a size edit with a size outside the range: the range error while
// the stored size is inside it; message 86 and the nearer bound once the
// range has changed under the stored size; a text that is no number undone.
TEST_F(CustomFormTest, LeavingASizeEditOutsideAChangedRangePutsTheNearerBound) {
  // These give the out-of-range message a caption and text of its own, by which the checks below
  // tell it from the ordinary range error.
  facade_.resourceStrings[4097] = u"Size Out of Range";
  facade_.resourceStrings[4098] = u"%1 is outside the range:";
  facade_.resourceStrings[4106] = u"%1: %2";
  // The edit and its up-down control carry the numbers of the Resource and SubResource lines of
  // the width's spin box.
  HWND edit = CreateWindowExW(0, u"Edit", u"", WS_CHILD | WS_VISIBLE, 10, 10, 60, 20, host_,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(20464)), nullptr, nullptr);
  CreateWindowExW(0, UPDOWN_CLASSW, u"", WS_CHILD | WS_VISIBLE, 70, 10, 15, 20, host_,
                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(20465)), nullptr, nullptr);
  Set("CustomFormWidth", 2100);
  Set("SaveCustomForm", "Disable");
  Qvpf::CSpinEditBox_Decimal_CustomForm width(&owner_, &facade_, host_, "SPN_D052_CustomFormWidth");
  ASSERT_TRUE(width.Initialize(nullptr));
  Qvpf::CMsgInfo message = Message();
  width.OnPageActivate(message);
  ASSERT_EQ(width.GetText(), u"210.0");
  Qvpf::CMsgInfo leave = Message(WM_COMMAND, MAKEWPARAM(20464, EN_KILLFOCUS), reinterpret_cast<LPARAM>(edit));
  // Clears the boxes first, so each count covers one leaving of the edit. The message is handed to
  // the control directly, after the text has been put in.
  auto leaveWith = [&](const char16_t* text) {
    qvplat::test::ClearMessageBoxes();
    SetFocus(edit);
    SetWindowTextW(edit, text);
    width.OnCommand(leave);
  };

  leaveWith(u"400.0");  // above 330.0, the stored 210.0 inside
  ASSERT_EQ(Boxes(), 1u);
  EXPECT_NE(qvplat::test::RecordedMessageBoxes().front().request.caption, u"Size Out of Range");
  EXPECT_EQ(Int("CustomFormWidth"), 2100);
  EXPECT_EQ(Option("SaveCustomForm"), "Disable");

  // The largest width is now 200.0 mm: the stored 210.0 lies above it.
  facade_.attributes[{"CustomFormWidth", "*MaxValue:"}] = {"2000"};
  leaveWith(u"400.0");
  ASSERT_EQ(Boxes(), 1u);
  const auto box = qvplat::test::RecordedMessageBoxes().front().request;
  EXPECT_EQ(box.caption, u"Size Out of Range");
  // The pattern of string 4106 joins the refused text and the bound that replaces it.
  EXPECT_NE(box.text.find(u"400.0: 200.0"), std::u16string::npos) << Qvpf::WideToUtf8(box.text);
  EXPECT_EQ(width.GetText(), u"200.0");
  EXPECT_EQ(Int("CustomFormWidth"), 2000);
  // Putting in the bound changes the stored width from 2100 to 2000, and this counts as an edit:
  // saving becomes possible, unlike after the first error.
  EXPECT_EQ(Option("SaveCustomForm"), "Enable");

  // Not a number: undone, the range error, nothing stored.
  leaveWith(u"2x");
  ASSERT_EQ(Boxes(), 1u);
  EXPECT_NE(qvplat::test::RecordedMessageBoxes().front().request.caption, u"Size Out of Range");
  EXPECT_EQ(Int("CustomFormWidth"), 2000);
}

// A refused name is told by the rule it broke: none given, a leading
// blank, a character the name cannot hold, and only then its length.
TEST_F(CustomFormTest, ARefusedNameIsToldByTheRuleItBroke) {
  // Each rule has a caption of its own here, so the caption of the one box tells which rule
  // answered.
  facade_.resourceStrings[4016] = u"Invalid Name";
  facade_.resourceStrings[4024] = u"Invalid Characters";
  facade_.resourceStrings[4095] = u"Name Too Long";
  facade_.resourceStrings[4168] = u"Name Required";
  facade_.resourceStrings[4175] = u"%1 contains a character that is not allowed.";
  HWND edit = CreateWindowExW(0, u"Edit", u"", WS_CHILD | WS_VISIBLE, 10, 10, 60, 20, host_,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(20491)), nullptr, nullptr);
  Qvpf::CEditBox_CustomFormName name(&owner_, &facade_, host_, "EDT_D052_CustomFormName");
  ASSERT_TRUE(name.Initialize(nullptr));
  Qvpf::CMsgInfo message = Message();
  name.OnPageActivate(message);
  struct Case {
    std::u16string text;
    std::u16string caption;
  };
  // The order of the rules shows in the first two: blanks alone count as no name, although they
  // also begin with a blank. The last has 32 permitted characters, one over the limit of 31, so
  // that only its length is wrong.
  const Case cases[] = {{u"   ", u"Name Required"},
                        {u" Trial", u"Invalid Name"},
                        {u"Trial \u00e9t\u00e9", u"Invalid Characters"},
                        {std::u16string(32, u'a'), u"Name Too Long"}};
  for (const Case& c : cases) {
    qvplat::test::ClearMessageBoxes();
    SetWindowTextW(edit, c.text.c_str());
    EXPECT_FALSE(name.Validate()) << Qvpf::WideToUtf8(c.text);
    ASSERT_EQ(Boxes(), 1u) << Qvpf::WideToUtf8(c.text);
    const auto box = qvplat::test::RecordedMessageBoxes().front().request;
    EXPECT_EQ(box.caption, c.caption) << Qvpf::WideToUtf8(c.text);
    // The insert is filled with the feature's Name from the description, "Form Name", and not with
    // the text that was typed.
    if (c.caption == u"Invalid Characters") {
      EXPECT_EQ(box.text, u"Form Name contains a character that is not allowed.");
    }
  }
}

// The fill count shows whether a refresh rebuilt the rows. Activating the page fills once, a
// refresh with the same forms must leave the count at 1, and only a changed store raises it to 2.
TEST_F(CustomFormTest, ListIsRefilledOnlyWhenTheFormsChange) {
  HWND list = CreateWindowExW(0, WC_LISTVIEWW, u"", WS_CHILD | WS_VISIBLE, 10, 10, 200, 100, host_,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(20484)), nullptr, nullptr);
  ASSERT_NE(list, nullptr);
  forms_.forms = {FakeForms::Form(u"Shared", Qvpf::kFormTypeCommon, "QVC_1"),
                  FakeForms::Form(u"Mine", Qvpf::kFormTypeLocal, "QVL_2"),
                  FakeForms::Form(u"", Qvpf::kFormTypeLocal, "QVL_3")};
  Qvpf::CListView_FormList view(&owner_, &facade_, host_, "LST_D052_CustomFormListView", 0);
  // The list gets the fake store before it is initialised, so that its first fill already reads
  // these forms.
  view.SetRegistry(&forms_);
  ASSERT_TRUE(view.Initialize(nullptr));
  Qvpf::CMsgInfo message = Message();
  view.OnPageActivate(message);
  EXPECT_EQ(view.FillCount(), 1);
  EXPECT_EQ(view.ShownForms().size(), 2u);  // the nameless record is left out
  EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 2);
  // The rows were made before the columns: their names still show.
  WCHAR text[64] = {};
  // The row goes in the message's wParam, here 0. The structure has to bring the column and the
  // buffer with its length, since the text is written into it.
  LVITEMW cell{};
  cell.iSubItem = 1;
  cell.pszText = text;
  cell.cchTextMax = 64;
  SendMessageW(list, LVM_GETITEMTEXTW, 0, reinterpret_cast<LPARAM>(&cell));
  EXPECT_EQ(std::u16string(text), u"Shared");
  view.OnRefresh(message);
  EXPECT_EQ(view.FillCount(), 1);
  // Removes the nameless record and "Mine". The first was not shown anyway, so it is the loss of
  // the second that changes the visible rows.
  forms_.forms.pop_back();
  forms_.forms.pop_back();
  view.OnRefresh(message);
  EXPECT_EQ(view.FillCount(), 2);
  EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 1);
  // The window was created without WS_TABSTOP, so the list itself adds the style while it has
  // rows. It takes it away again when the last form is gone, and the Tab key then passes over the
  // empty list.
  EXPECT_NE(GetWindowLongPtrW(list, GWL_STYLE) & WS_TABSTOP, 0);
  forms_.forms.clear();
  view.OnRefresh(message);
  EXPECT_EQ(GetWindowLongPtrW(list, GWL_STYLE) & WS_TABSTOP, 0);
}

// OK and Cancel by the sheet kind: a device sheet hides OK (also without
// permission, where closing buttons otherwise stay) and titles Cancel with
// string 4008, or the usual title when that string cannot be read.
TEST_F(CustomFormTest, OkAndCancelFollowTheSheetKind) {
  // The ids 1 and 2 are the Resource numbers of the two buttons. The windows serve all five
  // rounds, so a title or state left by one round is what the next one finds.
  Item(1, u"OK");
  Item(2, u"Cancel");
  // The sheet kind, the permission and whether string 4008 can be read, then whether OK is shown
  // and how Cancel is titled.
  struct Case {
    int32_t kind;
    bool permission;
    bool closeString;
    bool okShown;
    std::u16string cancel;
  };
  for (const Case& c : {Case{Qvpf::kUiKindDocument, true, true, true, u"Cancel"},
                        Case{Qvpf::kUiKindDocument, false, true, true, u"Cancel"},
                        Case{Qvpf::kUiKindDevice, true, true, false, u"Close"},
                        Case{Qvpf::kUiKindDevice, false, true, false, u"Close"},
                        Case{Qvpf::kUiKindDevice, true, false, false, u"Cancel"}}) {
    SCOPED_TRACE(testing::Message() << c.kind << " " << c.permission << " " << c.closeString);
    owner_.SetKind(c.kind);
    owner_.SetMayChangeSettings(c.permission);
    // Taken out first, because an earlier round may have put it in; the last round depends on its
    // absence.
    facade_.resourceStrings.erase(4008);
    if (c.closeString) facade_.resourceStrings[4008] = u"Close";
    // The controls come from the creator by name, as opposed to being built directly. The casts
    // below prove that these two names lead to the special button classes, without which the sheet
    // kind would have no effect.
    Qvpf::CCtrCreator creator(&owner_, &facade_);
    std::unique_ptr<Qvpf::CCtrlBase> ok(creator.CreateControl("BTN_D052_OK", host_, "DLG_D052_CustomForm", nullptr));
    std::unique_ptr<Qvpf::CCtrlBase> cancel(
        creator.CreateControl("BTN_D052_Cancel", host_, "DLG_D052_CustomForm", nullptr));
    ASSERT_NE(dynamic_cast<Qvpf::CButton_CustomFormOK*>(ok.get()), nullptr);
    ASSERT_NE(dynamic_cast<Qvpf::CButton_CustomFormCancel*>(cancel.get()), nullptr);
    EXPECT_EQ(ok->GetTitleStringId(), 0);
    for (auto* button : {ok.get(), cancel.get()}) {
      ASSERT_TRUE(button->Initialize(nullptr));
      Qvpf::CMsgInfo message = Message();
      button->OnPageActivate(message);
    }
    // The OK window and the state that the control reports have to agree, so a button hidden only
    // on the screen would fail.
    EXPECT_EQ(Visible(1), c.okShown);
    EXPECT_EQ(Enabled(1), c.okShown);
    EXPECT_EQ(ok->GetState(), c.okShown ? Qvpf::kDspNormal : Qvpf::kDspHidden);
    EXPECT_TRUE(Visible(2));
    EXPECT_TRUE(Enabled(2));
    // The round before the last leaves "Close" on the window, so the final "Cancel" shows that the
    // usual title is written again and not just left alone.
    EXPECT_EQ(TextOf(2), c.cancel);
    EXPECT_EQ(TextOf(1), u"OK");
  }
}

}  // namespace
