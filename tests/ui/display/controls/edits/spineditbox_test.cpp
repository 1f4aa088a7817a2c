// The decimal text forms and the spin boxes: parsing and formatting with
// scale, decimals and separator (two separators, too many decimals and
// numbers past 32 bits refused); the decimal box in millimetres, inches and
// points with its rounding and its title range (texts used only as
// templates); spin steps within the range from the typed or the stored
// value; commas dropped while typing; the up-down following the box.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/util/strutil.h"
#include "platform/commctrl.h"
#include "tests/ui/display/controls/controls_fixture.h"
#include "ui/display/controls/edits/spineditbox.h"
#include "ui/display/controls/edits/spineditbox_decimal.h"
#include "ui/display/ctrcreator.h"
#include "ui/display/dspmessages.h"
#include "ui/display/textformat.h"

namespace {

using Qvpf::CEditBox_Decimal;

TEST(DecimalText, ParseTakesOneSeparatorAndTheShownDecimals) {
  struct Case {
    std::u16string text;
    int32_t scale;
    uint16_t decimals;
    std::u16string separator;
    bool ok;
    int32_t value;
  };
  for (const Case& c : {
           Case{u"12.5", 10, 1, u".", true, 125}, Case{u"12", 10, 1, u".", true, 120},
           Case{u"-.5", 10, 1, u".", true, -5}, Case{u"1.00", 100, 2, u".", true, 100},
           Case{u"12,5", 10, 1, u",", true, 125}, Case{u"0.4", 100, 2, u".", true, 40},
           Case{u"12.55", 10, 1, u".", false, 0}, Case{u".5", 10, 1, u".", false, 0},
           Case{u"1.2.3", 10, 3, u".", false, 0}, Case{u"12.5", 10, 1, u",", false, 0},
           Case{u"-", 10, 1, u".", false, 0}, Case{u"", 10, 1, u".", false, 0},
           Case{u"1e3", 10, 1, u".", false, 0},
           // Past 32 bits, whole or scaled: refused, never wrapped.
           Case{u"4294967296", 1, 0, u".", false, 0}, Case{u"300000000", 10, 1, u".", false, 0},
           Case{u"214748364.7", 10, 1, u".", true, 2147483647}, Case{u"214748364.8", 10, 1, u".", false, 0},
       }) {
    int32_t value = 0;
    EXPECT_EQ(CEditBox_Decimal::ParseDecimal(c.text, value, c.scale, c.decimals, c.separator, false), c.ok)
        << std::string(c.text.begin(), c.text.end());
    if (c.ok) {
      EXPECT_EQ(value, c.value) << std::string(c.text.begin(), c.text.end());
    }
  }
  // More decimals when allowed: cut to the digits of the scale.
  int32_t value = 0;
  EXPECT_TRUE(CEditBox_Decimal::ParseDecimal(u"12.57", value, 10, 1, u".", true));
  EXPECT_EQ(value, 125);
}

TEST(DecimalText, FormatPutsTheSignAndTheSeparator) {
  EXPECT_EQ(CEditBox_Decimal::FormatDecimal(125, 10, 1, u".", false), u"12.5");
  EXPECT_EQ(CEditBox_Decimal::FormatDecimal(120, 10, 1, u",", false), u"12,0");
  EXPECT_EQ(CEditBox_Decimal::FormatDecimal(120, 10, 1, u",", true), u"12");
  EXPECT_EQ(CEditBox_Decimal::FormatDecimal(-5, 10, 1, u".", false), u"-0.5");
  EXPECT_EQ(CEditBox_Decimal::FormatDecimal(49, 100, 2, u".", false), u"0.49");
  EXPECT_EQ(CEditBox_Decimal::FormatDecimal(1234, 1000, 3, u".", false), u"1.234");
  EXPECT_EQ(CEditBox_Decimal::FormatDecimal(-135, 10, 0, u".", false), u"-13");
  EXPECT_EQ(CEditBox_Decimal::FormatDecimal(INT32_MIN, 10, 1, u".", false), u"-214748364.8");
}

TEST(DecimalText, TemplatesTakeOnlyTheirStringArguments) {
  EXPECT_EQ(Qvpf::FormatStringArgs(u"(%s - %s %s)", {u"1", u"2", u"mm"}, 128), u"(1 - 2 mm)");
  // Other conversions, and a placeholder past the arguments, stay as text.
  EXPECT_EQ(Qvpf::FormatStringArgs(u"%d %n %s %s 100%%", {u"a"}, 128), u"%d %n a %s 100%");
  EXPECT_EQ(Qvpf::FormatStringArgs(u"%s", {std::u16string(300, u'x')}, 128).size(), 127u);
  EXPECT_EQ(Qvpf::FormatStringArgs(u"end%", {}, 128), u"end%");
  // A pair that the limit would split is left out whole; one that ends at
  // the limit stays.
  EXPECT_EQ(Qvpf::FormatStringArgs(u"abc\U0001F600d", {}, 5), u"abc");
  EXPECT_EQ(Qvpf::FormatStringArgs(u"ab%s", {u"\U0001F600"}, 5), u"ab\U0001F600");
}

const char kSpinLayout[] = R"kwl(*Feature: RESDLL
{
  *Option: Res
  {
    *Name: R.DLL
  }
}
*Feature: Shift
{
  *Name: "Shift %s"
  *OEMDataType: TEMPORARY
  *DataType: LONG
  *InputType: Integer
  *MinValue: -500
  *MaxValue: 500
  *DefaultOption: 125
}
*Feature: Count
{
  *Name: "Copies"
  *OEMDataType: TEMPORARY
  *DataType: LONG
  *InputType: Integer
  *MinValue: 1
  *MaxValue: 999
  *DefaultOption: 1
}
*Feature: Units
{
  *Name: "Units"
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Millimeter
  *Option: Millimeter
  *Option: Inches
  *Option: Point
}
*Feature: DecimalComma
{
  *OEMDataType: TEMPORARY
  *DataType: STR(4)
  *InputType: Text
  *DefaultOption: "."
}
*Feature: IsDeltaPosActive
{
  *OEMDataType: TEMPORARY
  *DataType: STR(8)
  *InputType: Text
  *DefaultOption: "True"
}
*Feature: Units_Millimeter
{
  *Name: "mm"
  *OEMDataType: TEMPORARY
  *InputType: Text
}
*Feature: Units_Inches
{
  *Name: "inch"
  *OEMDataType: TEMPORARY
  *InputType: Text
}
*Feature: InputRange
{
  *Name: "(%s to %s %s)"
  *OEMDataType: TEMPORARY
  *InputType: Text
}
*Tab: TAB_T001_A
{
  *SpinEditBox: SPN_T001_Shift
  {
    *Feature: Shift
    *Resource: RESDLL.Res.3101
    *SubResource: RESDLL.Res.3102
    *Title: RESDLL.Res.3103
  }
  *SpinEditBox: SPN_T001_Count
  {
    *Feature: Count
    *Resource: RESDLL.Res.3111
    *SubResource: RESDLL.Res.3112
  }
}
)kwl";

class SpinBoxTest : public ctrltest::ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    Load(kSpinLayout);
    facade_.resourceStrings = {{4030, u"Range"}, {4031, u"%1[%2-%3]"}};
    for (int id : {3101, 3111}) Window(u"Edit", id);
    for (int id : {3102, 3112}) Window(UPDOWN_CLASSW, id);
    Item(3103);
    qvplat::test::ClearMessageBoxes();
  }
  void TearDown() override {
    qvplat::test::ClearMessageBoxes();
    ControlsTest::TearDown();
  }
  HWND Window(const char16_t* cls, int id) {
    return CreateWindowExW(0, cls, u"", WS_CHILD | WS_VISIBLE, 10, 10, 60, 20, host_,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  }
  template <class Box, class... Args>
  std::unique_ptr<Box> Shown(const std::string& name, Args&&... args) {
    auto box = Bound<Box>(name, std::forward<Args>(args)...);
    if (box != nullptr) Refresh(*box);
    return box;
  }
  void Refresh(Qvpf::CCtrlBase& box) {
    Qvpf::CMsgInfo message = Message();
    box.OnPageActivate(message);
  }
  std::unique_ptr<Qvpf::CSpinEditBox_Decimal> Decimal(uint16_t decimals, int32_t factor, bool unitAware = true) {
    return Shown<Qvpf::CSpinEditBox_Decimal>("SPN_T001_Shift", decimals, factor, unitAware);
  }
  LRESULT Step(Qvpf::CCtrlBase& box, int delta, int upDown) {
    NMUPDOWN step{};
    step.hdr.hwndFrom = GetDlgItem(host_, upDown);
    step.hdr.idFrom = static_cast<UINT_PTR>(upDown);
    step.hdr.code = UDN_DELTAPOS;
    step.iDelta = delta;
    Qvpf::CMsgInfo message = Message(WM_NOTIFY, static_cast<WPARAM>(upDown), reinterpret_cast<LPARAM>(&step));
    const LRESULT result = box.OnDeltaPos(message);
    lastPos_ = step.iPos;
    return result;
  }
  std::u16string Shown(Qvpf::CEditBox& box) { return box.GetText(); }
  int32_t Stored(const char* feature) {
    int32_t value = 0;
    facade_.GetOptionInt(feature, value);
    return value;
  }
  void Leave(Qvpf::CEditBox& box) {
    Qvpf::CMsgInfo message =
        Message(WM_COMMAND, MAKEWPARAM(box.GetItemId(), EN_KILLFOCUS), reinterpret_cast<LPARAM>(box.GetControlWindow()));
    box.OnCommand(message);
  }
  int lastPos_ = 0;
};

TEST_F(SpinBoxTest, DecimalBoxFollowsTheUnitsWithItsRounding) {
  auto box = Decimal(1, 10);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(Shown(*box), u"12.5");
  SetWindowTextW(box->GetControlWindow(), u"-.5");
  Leave(*box);
  EXPECT_EQ(Stored("Shift"), -5);
  SetWindowTextW(box->GetControlWindow(), u"12.55");
  Leave(*box);
  EXPECT_EQ(Stored("Shift"), -5);
  EXPECT_EQ(qvplat::test::RecordedMessageBoxes().size(), 1u);
  EXPECT_EQ(qvplat::test::RecordedMessageBoxes()[0].request.text, u"Shift [-50.0-50.0]");

  facade_.SetOptionInt("Shift", 125);
  facade_.SetOptionString("Units", "Inches");
  Refresh(*box);
  EXPECT_EQ(Shown(*box), u"0.49");
  SetWindowTextW(box->GetControlWindow(), u"1.00");
  Leave(*box);
  EXPECT_EQ(Stored("Shift"), 254);

  facade_.SetOptionString("Units", "Point");
  Refresh(*box);
  EXPECT_EQ(Shown(*box), u"72");

  // Whole millimetres: the hidden digit rounds, unless that leaves the
  // range.
  facade_.SetOptionString("Units", "Millimeter");
  facade_.SetOptionInt("Shift", 125);
  box = Decimal(0, 10);
  EXPECT_EQ(Shown(*box), u"13");
  facade_.attributes[{"Shift", "*MaxValue:"}] = {"128"};
  box = Decimal(0, 10);
  EXPECT_EQ(Shown(*box), u"12");
}

TEST_F(SpinBoxTest, DecimalTitleShowsTheRangeAndSeparatorFollowsTheSetting) {
  facade_.strings = {{3, u":"}};
  facade_.SetOptionWide("DecimalComma", u",");
  auto box = Decimal(1, 10);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(TextOf(3103), u"Shift (-50,0 to 50,0 mm):");
  EXPECT_EQ(Shown(*box), u"12,5");
  std::u16string text = u"12.5";
  EXPECT_TRUE(box->IsInvalidText(text));
  text = u"12,5";
  EXPECT_FALSE(box->IsInvalidText(text));
  EXPECT_EQ(box->GetDisplayValue(), 125);

}

TEST_F(SpinBoxTest, DecimalStepsMoveByTheLastShownDecimalWithinTheRange) {
  facade_.SetOptionInt("Shift", 495);
  auto box = Decimal(1, 10);
  ASSERT_NE(box, nullptr);
  int low = 0;
  int high = 0;
  SendMessageW(GetDlgItem(host_, 3102), UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low), reinterpret_cast<LPARAM>(&high));
  EXPECT_EQ(low, -500);
  EXPECT_EQ(high, 500);
  EXPECT_EQ(Step(*box, 1, 3102), 1);
  EXPECT_EQ(Stored("Shift"), 496);
  // Each step's posted refresh shows the new value before the next one.
  for (int i = 0; i < 10; ++i) {
    Refresh(*box);
    Step(*box, 1, 3102);
  }
  EXPECT_EQ(Stored("Shift"), 500);

  // An invalid typed text: the step starts from the last valid value.
  Refresh(*box);
  SetWindowTextW(box->GetControlWindow(), u"x");
  Step(*box, -1, 3102);
  EXPECT_EQ(Stored("Shift"), 499);

  // Inches: one hundredth of an inch a step.
  facade_.SetOptionString("Units", "Inches");
  facade_.SetOptionInt("Shift", 0);
  Refresh(*box);
  Step(*box, 1, 3102);
  EXPECT_EQ(Stored("Shift"), 3);  // 0.01 inch is 0.254 mm
  EXPECT_TRUE(box->IsMyId(3102));
  EXPECT_TRUE(box->IsMyWindow(GetDlgItem(host_, 3102)));
}

// In inches a value shows rounded: OK or leaving the box writes nothing
// that nobody changed, and a typed or stepped end of the shown range is
// stored inside the feature's range (0.79 in. is 20.07 mm, past 20.0).
TEST_F(SpinBoxTest, DecimalBoxKeepsAnUntouchedValueAndStaysInRangeInEveryUnit) {
  facade_.SetOptionString("Units", "Inches");
  facade_.SetOptionInt("Shift", 125);
  auto box = Decimal(1, 10);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(Shown(*box), u"0.49");
  Leave(*box);
  EXPECT_TRUE(box->Validate());
  EXPECT_EQ(Stored("Shift"), 125);

  facade_.attributes[{"Shift", "*MaxValue:"}] = {"200"};
  facade_.attributes[{"Shift", "*MinValue:"}] = {"-200"};
  box = Decimal(1, 10);
  SetWindowTextW(box->GetControlWindow(), u"0.79");
  EXPECT_TRUE(box->Validate());
  EXPECT_EQ(Stored("Shift"), 200);
  SetWindowTextW(box->GetControlWindow(), u"-0.79");
  Leave(*box);
  EXPECT_EQ(Stored("Shift"), -200);
  Refresh(*box);
  Step(*box, -5, 3102);
  EXPECT_EQ(Stored("Shift"), -200);
  facade_.SetOptionString("Units", "Point");
  Refresh(*box);
  Step(*box, 500, 3102);
  EXPECT_EQ(Stored("Shift"), 200);
}

// A value typed in inches or points comes back as the nearest stored value
// (0.5 in. is 12.7 mm exactly, 1 pt is 0.35 mm, 3 pt 1.06 mm), and a shown
// value left as it is keeps the stored one it was rounded from.
TEST_F(SpinBoxTest, ATypedValueComesBackAsTheNearestStoredOne) {
  facade_.SetOptionInt("Shift", 45);
  facade_.SetOptionString("Units", "Inches");
  auto box = Decimal(1, 10);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(Shown(*box), u"0.18");
  Leave(*box);
  EXPECT_EQ(Stored("Shift"), 45);
  struct Case {
    const char* units;
    std::u16string typed;
    int32_t stored;
    std::u16string shown;
  };
  const Case cases[] = {{"Inches", u"0.5", 127, u"0.50"}, {"Inches", u"0.18", 46, u"0.18"},
                        {"Point", u"1", 4, u"1"},         {"Point", u"3", 11, u"3"},
                        {"Point", u"13", 46, u"13"}};
  for (const Case& c : cases) {
    facade_.SetOptionString("Units", c.units);
    Refresh(*box);
    SetWindowTextW(box->GetControlWindow(), c.typed.c_str());
    Leave(*box);
    EXPECT_EQ(Stored("Shift"), c.stored) << c.units << " " << Qvpf::WideToUtf8(c.typed);
    Refresh(*box);
    EXPECT_EQ(Shown(*box), c.shown) << c.units;
  }
}

TEST_F(SpinBoxTest, IntegerSpinStepsFromTheTypedNumberAndDropsCommas) {
  auto box = Shown<Qvpf::CSpinEditBox>("SPN_T001_Count");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->GetSpinId(), 3112);
  SetWindowTextW(box->GetControlWindow(), u"41");
  EXPECT_EQ(Step(*box, 1, 3112), 1);
  EXPECT_EQ(lastPos_, 41);
  EXPECT_EQ(Stored("Count"), 42);
  SetWindowTextW(box->GetControlWindow(), u"5000");
  Step(*box, 1, 3112);
  EXPECT_EQ(Stored("Count"), 43);  // from the stored 42
  SetWindowTextW(box->GetControlWindow(), u"999");
  Step(*box, 1, 3112);
  EXPECT_EQ(Stored("Count"), 999);

  HWND edit = box->GetControlWindow();
  auto type = [&](const std::u16string& text) {
    for (char16_t c : text) {
      SendMessageW(edit, WM_CHAR, c, 0);
      Qvpf::CMsgInfo update = Message(WM_COMMAND, MAKEWPARAM(3111, EN_UPDATE), reinterpret_cast<LPARAM>(edit));
      box->OnCommand(update);
    }
  };
  SetWindowTextW(edit, u"");
  SendMessageW(edit, EM_LIMITTEXT, 0, 0);  // the user's paste is not bound by the limit
  type(u"1,0");
  EXPECT_EQ(Shown(*box), u"10");
  type(u"00");
  EXPECT_EQ(Shown(*box), u"100");  // a fourth digit is beyond the longest range text
}

TEST_F(SpinBoxTest, UpDownFollowsTheBoxAndTheFactoryBuildsTheCatalogue) {
  handler_.kinds["Count"] = 9;
  auto box = Shown<Qvpf::CSpinEditBox>("SPN_T001_Count");
  ASSERT_NE(box, nullptr);
  EXPECT_FALSE(Visible(3111));
  EXPECT_FALSE(Visible(3112));
  handler_.kinds.clear();
  Refresh(*box);
  EXPECT_TRUE(Visible(3112));
  // A hidden box does not block the page.
  handler_.kinds["Shift"] = 8;
  auto disabled = Decimal(1, 10);
  SetWindowTextW(disabled->GetControlWindow(), u"nonsense");
  EXPECT_TRUE(disabled->Validate());
  EXPECT_EQ(Stored("Shift"), 125);

  Qvpf::CCtrCreator creator(&owner_, &facade_);
  std::unique_ptr<Qvpf::CCtrlBase> spin(creator.CreateControl("SPN_T001_Count", host_, "TAB_T001_A", nullptr));
  EXPECT_EQ(prntest::DynamicType(spin), typeid(Qvpf::CSpinEditBox));
  for (const char* name : {"SPN_D024_LeftRightShift", "SPN_D024_UpDownShift", "SPN_D026_wmHorizontal",
                           "SPN_D026_wmVertical"})
    EXPECT_TRUE(Qvpf::CCtrCreator::Catalogue().Knows(name)) << name;
}

}  // namespace
