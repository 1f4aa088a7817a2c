// The slider and the time picker: range, ticks and page size from the
// feature; page clicks that stop at the ends and post nothing when nothing
// changed; a dragged value asked of the constraint engine; the time packed
// as hour and minute, and the picker's up-down child counted as its own.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/commctrl.h"
#include "tests/ui/display/controls/controls_fixture.h"
#include "ui/display/controls/edits/sliderctrl.h"
#include "ui/display/controls/edits/timectrl.h"
#include "ui/display/ctrcreator.h"
#include "ui/display/dspmessages.h"

namespace {

// Checks how a trackbar and a date-time picker exchange their values with integer settings. The
// fixture creates both windows and loads the layout; activating a control moves the stored value
// into its window, and the scroll and change handlers carry the window's value back. The scroll
// records are handed straight to the control, so the trackbar does not move by itself and a
// changed position is the control's work. Refreshes wait in the host's queue until they are taken,
// so a test that expects none must first remove the earlier one.
const char kSliderLayout[] = R"(*Feature: RESDLL
{
  *Option: Res
  {
    *Name: R.DLL
  }
}
*Feature: Zoom
{
  *Name: "Zoom"
  *OEMDataType: TEMPORARY
  *DataType: LONG
  *InputType: Integer
  *MinValue: 25
  *MaxValue: 400
  *Frequency: 25
  *DefaultOption: 100
}
*Feature: StartTime
{
  *Name: "Start"
  *OEMDataType: TEMPORARY
  *DataType: LONG
  *InputType: Integer
  *MinValue: 0
  *MaxValue: 5947
  *DefaultOption: 1797
}
*Tab: TAB_T001_A
{
  *Slider: SLD_T001_Zoom
  {
    *Feature: Zoom
    *Resource: RESDLL.Res.3201
  }
  *DateTime: DTP_T001_Start
  {
    *Feature: StartTime
    *Resource: RESDLL.Res.3202
  }
}
)";

// Holds one window per control. Their ids match the numbers at the end of the Resource entries,
// which ties each window to its control.
class SliderTimeTest : public ctrltest::ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    Load(kSliderLayout);
    Make(TRACKBAR_CLASSW, 3201);
    Make(DATETIMEPICK_CLASSW, 3202);
  }
  void Make(const char16_t* cls, int id) {
    CreateWindowExW(0, cls, u"", WS_CHILD | WS_VISIBLE, 10, 10, 120, 24, host_,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  }
  // Shows the stored value in the window. Tests call it again after changing an option directly,
  // since the thumb would otherwise keep its old position.
  void Activate(Qvpf::CCtrlBase& control) {
    Qvpf::CMsgInfo message = Message();
    control.OnPageActivate(message);
  }
  // The position part of the message stays 0, so the control has to ask the trackbar for the
  // dragged position rather than take it from the message.
  LRESULT Scroll(Qvpf::CCtrlBase& control, WORD code) {
    Qvpf::CMsgInfo message = Message(WM_HSCROLL, MAKEWPARAM(code, 0), reinterpret_cast<LPARAM>(control.GetControlWindow()));
    return control.OnHScroll(message);
  }
  LRESULT Send(Qvpf::CCtrlBase& control, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return SendMessageW(control.GetControlWindow(), message, wParam, lParam);
  }
  int32_t Stored(const char* feature) {
    int32_t value = 0;
    facade_.GetOptionInt(feature, value);
    return value;
  }
  // Takes one refresh off the queue, so a second call answers for another one.
  bool RefreshPosted() {
    MSG msg{};
    return PeekMessageW(&msg, host_, Qvpf::WM_DSP_REFRESH, Qvpf::WM_DSP_REFRESH, PM_REMOVE) != FALSE;
  }
};

TEST_F(SliderTimeTest, SliderPagesByItsFrequencyAndStopsAtTheEnds) {
  auto slider = Bound<Qvpf::CSliderCtrl>("SLD_T001_Zoom", Qvpf::kTitleSuffixString, 1);
  ASSERT_NE(slider, nullptr);
  Activate(*slider);
  EXPECT_EQ(slider->GetFrequency(), 25);
  EXPECT_EQ(Send(*slider, TBM_GETRANGEMIN), 25);
  EXPECT_EQ(Send(*slider, TBM_GETRANGEMAX), 400);
  EXPECT_EQ(Send(*slider, TBM_GETPAGESIZE), 25);
  EXPECT_EQ(Send(*slider, TBM_GETPOS), 100);

  // One page is one frequency step: 100 + 25 = 125. The new value must reach both the setting and
  // the thumb.
  EXPECT_EQ(Scroll(*slider, TB_PAGEDOWN), 1);
  EXPECT_EQ(Stored("Zoom"), 125);
  EXPECT_EQ(Send(*slider, TBM_GETPOS), 125);
  EXPECT_TRUE(RefreshPosted());

  // 390 + 25 would be 415, so the step is cut to the maximum of 400.
  facade_.SetOptionInt("Zoom", 390);
  Activate(*slider);
  Scroll(*slider, TB_PAGEDOWN);
  EXPECT_EQ(Stored("Zoom"), 400);
  // Clears the refresh of the step just made; left in the queue, it would make the check below
  // fail.
  RefreshPosted();
  // At the maximum: the value stays and no refresh is posted.
  EXPECT_EQ(Scroll(*slider, TB_PAGEDOWN), 0);
  EXPECT_EQ(Stored("Zoom"), 400);
  EXPECT_FALSE(RefreshPosted());

  // 40 - 25 would be 15, so the step is cut to the minimum of 25.
  facade_.SetOptionInt("Zoom", 40);
  Activate(*slider);
  Scroll(*slider, TB_PAGEUP);
  EXPECT_EQ(Stored("Zoom"), 25);
  // Line steps are not acted on, even though there is room to go up from 25.
  EXPECT_EQ(Scroll(*slider, TB_LINEDOWN), 0);
}

TEST_F(SliderTimeTest, DraggedValueGoesThroughTheConstraintsAndABadFrequencyIsKept) {
  auto slider = Bound<Qvpf::CSliderCtrl>("SLD_T001_Zoom", Qvpf::kTitleSuffixString, 1);
  ASSERT_NE(slider, nullptr);
  Activate(*slider);
  // Moves the thumb only; the setting changes when the scroll message is handled.
  Send(*slider, TBM_SETPOS, TRUE, 300);
  EXPECT_EQ(Scroll(*slider, TB_ENDTRACK), 1);
  EXPECT_EQ(Stored("Zoom"), 300);
  EXPECT_TRUE(RefreshPosted());
  // A value the constraints refuse stays unstored and posts nothing.
  handler_.makeAction = false;
  Send(*slider, TBM_SETPOS, TRUE, 50);
  EXPECT_EQ(Scroll(*slider, TB_THUMBTRACK), 0);
  EXPECT_EQ(Stored("Zoom"), 300);
  EXPECT_FALSE(RefreshPosted());
  handler_.makeAction = true;

  // Zero, a negative number and a word are no usable step; the frequency read before, 25, stays in
  // force.
  for (const char* frequency : {"0", "-5", "ten"}) {
    facade_.attributes[{"Zoom", "*Frequency:"}] = {frequency};
    slider->ReadFrequency();
    EXPECT_EQ(slider->GetFrequency(), 25) << frequency;
  }
  // Without the override the creator below reads the feature's attributes from the layout again.
  facade_.attributes.clear();

  Qvpf::CCtrCreator creator(&owner_, &facade_);
  std::unique_ptr<Qvpf::CCtrlBase> made(creator.CreateControl("SLD_T001_Zoom", host_, "TAB_T001_A", nullptr));
  EXPECT_EQ(prntest::DynamicType(made), typeid(Qvpf::CSliderCtrl));
  std::unique_ptr<Qvpf::CCtrlBase> time(creator.CreateControl("DTP_T001_Start", host_, "TAB_T001_A", nullptr));
  EXPECT_EQ(prntest::DynamicType(time), typeid(Qvpf::CTimeCtrl));
}

TEST_F(SliderTimeTest, TimeKeepsHourAndMinuteInOneValue) {
  auto time = Bound<Qvpf::CTimeCtrl>("DTP_T001_Start", Qvpf::kTitleSuffixString);
  ASSERT_NE(time, nullptr);
  Activate(*time);
  SYSTEMTIME shown{};
  ASSERT_EQ(Send(*time, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&shown)), GDT_VALID);
  // The hour is the value divided by 256 and the minute is the remainder: 1797 = 7 * 256 + 5,
  // hence 07:05.
  EXPECT_EQ(shown.wHour, 7);
  EXPECT_EQ(shown.wMinute, 5);
  EXPECT_TRUE(time->IsMyWindow(time->GetControlWindow()));
  // The up-down child may be missing, so its handle is tested first.
  if (time->GetUpDownWindow() != nullptr) {
    EXPECT_TRUE(time->IsMyWindow(time->GetUpDownWindow()));
  }
  // Null must be refused explicitly, because a missing up-down window is null as well and would
  // compare equal to it.
  EXPECT_FALSE(time->IsMyWindow(nullptr));

  // Reuses the time read above, so the date fields stay valid for the picker.
  shown.wHour = 23;
  shown.wMinute = 59;
  Send(*time, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&shown));
  Qvpf::CMsgInfo change = Message();
  EXPECT_EQ(time->OnDateTimeChange(change), 1);
  // 0x17 is 23 and 0x3B is 59, so the hour sits in the high byte and the minute in the low one;
  // together they make 5947, the feature's maximum.
  EXPECT_EQ(Stored("StartTime"), 0x173B);
  EXPECT_EQ(Qvpf::PackTime(23, 59), 5947);
  // A changed time is stored without asking the host for a refresh, unlike a slider step.
  EXPECT_FALSE(RefreshPosted());
}

}  // namespace
