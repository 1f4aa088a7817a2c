// The edit boxes: text boxes mirror keystrokes and undo a text outside
// their length limits on leaving; integer boxes normalise, range-check and
// show the range message (and refuse numbers past 32 bits); the kill-focus
// gate leaves an invalid text alone while Cancel is pressed or the page is
// left; hidden and disabled boxes commit nothing on validation; the
// character-checked boxes bring the last accepted text back.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/commctrl.h"
#include "tests/ui/display/controls/controls_fixture.h"
#include "ui/display/controls/edits/editbox.h"
#include "ui/display/controls/edits/editbox_summary.h"
#include "ui/display/controls/edits/editbox_value.h"
#include "ui/display/controls/edits/editboxmbcs.h"
#include "ui/display/controls/edits/editboxsbcs.h"
#include "ui/display/ctrcreator.h"
#include "ui/display/dspmessages.h"

namespace {

// Runs the edit boxes against real child windows of a test host, with the settings described by
// the layout text below. Each test binds a box to one of the windows SetUp creates, activates it
// so that the stored value appears, changes the window text and then hands the box a notification
// or calls its validation directly. The outcome is read in separate places: the window text, the
// stored option, the refresh posted to the host and the recorded message boxes. Posted refreshes
// and recorded boxes pile up until a test takes them, so the order of those reads matters.
const char kEditLayout[] = R"(*Feature: RESDLL
{
  *Option: Res
  {
    *Name: R.DLL
  }
}
*Feature: Memo
{
  *Name: "&Memo"
  *OEMDataType: TEMPORARY
  *DataType: STR(8)
  *InputType: Text
  *MinLength: 2
  *MaxLength: 8
  *DefaultOption: "ab"
}
*Feature: Code
{
  *Name: "Code"
  *OEMDataType: TEMPORARY
  *DataType: STR(8)
  *InputType: Text
  *MinLength: 1
  *MaxLength: 8
  *MinMaxSb: "30,39"
  *DefaultOption: "12"
}
*Feature: Count
{
  *Name: "Cop&ies"
  *OEMDataType: TEMPORARY
  *DataType: LONG
  *InputType: Integer
  *MinValue: 1
  *MaxValue: 999
  *DefaultOption: 5
}
*Feature: IsDeltaPosActive
{
  *OEMDataType: TEMPORARY
  *DataType: STR(8)
  *InputType: Text
  *DefaultOption: "True"
}
*Feature: pfsst_DeviceType
{
  *OEMDataType: TEMPORARY
  *DataType: STR(8)
  *InputType: Text
  *DefaultOption: "SF"
}
*Feature: IsDefultCancelBtnDown
{
  *OEMDataType: TEMPORARY
  *DataType: STR(8)
  *InputType: Text
  *DefaultOption: "False"
}
*Feature: Tone
{
  *Name: "Tone"
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Light
  *Option: Light
  {
    *Name: "Light"
  }
  *Option: Dark
  {
    *Name: "Dark"
  }
}
*Menu: MN_T001_Summary
{
  *MenuItem: MI_T001_Tone
  {
    *Feature: Tone
  }
}
*Tab: TAB_T001_A
{
  *EditBox: EDT_T001_Summary
  {
    *Feature: Memo
    *Resource: RESDLL.Res.3004
  }
  *EditBox: EDT_T001_Memo
  {
    *Feature: Memo
    *Resource: RESDLL.Res.3001
  }
  *EditBox: EDT_T001_Count
  {
    *Feature: Count
    *Resource: RESDLL.Res.3002
    *RelatedCtrlID: EDT_T001_Memo
  }
  *EditBox: EDT_T001_Code
  {
    *Feature: Code
    *Resource: RESDLL.Res.3003
  }
}
)";

// Owns the windows, message strings and reading helpers that the tests share. SetUp must load the
// layout before any box is bound, because names such as EDT_T001_Memo are looked up in it.
class EditBoxTest : public ctrltest::ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    Load(kEditLayout);
    facade_.strings = {{3, u":"}};
    // The strings come in pairs, a caption followed by its text. In the text %1 takes the
    // feature's name without the ampersand and %2 and %3 its limits, so "%1 [%2-%3]" becomes
    // "Copies [1-999]" for Count.
    facade_.resourceStrings = {{4030, u"Range"},  {4031, u"%1 [%2-%3]"}, {4024, u"Chars"},
                              {4025, u"%1"},     {4016, u"Length"},     {4017, u"%1 %2-%3"},
                              {4125, u"Name"},   {4126, u"%1 %2-%3"}};
    // The ids repeat the numbers at the end of the Resource entries in the layout; a box whose
    // number has no window here would have nothing to read or write.
    for (int id : {3001, 3002, 3003, 3004}) Edit(id);
    // Drops records left from before, so that the counts in a test cover its own messages only.
    qvplat::test::ClearMessageBoxes();
  }
  void TearDown() override {
    qvplat::test::ClearMessageBoxes();
    ControlsTest::TearDown();
  }
  HWND Edit(int id) {
    return CreateWindowExW(0, u"Edit", u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 10, 120, 20, host_,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  }
  // Binds a box and activates its page, which puts the stored value into the window. The result is
  // null when binding fails, so every caller asserts on it before use.
  template <class Box, class... Args>
  std::unique_ptr<Box> Shown(const std::string& name, Args&&... args) {
    auto box = Bound<Box>(name, std::forward<Args>(args)...);
    if (box == nullptr) return nullptr;
    Qvpf::CMsgInfo activate = Message();
    box->OnPageActivate(activate);
    return box;
  }
  // The user types `text` into the box (the window's own EN_UPDATE is
  // handed to the box, as the display would).
  void Type(Qvpf::CEditBox& box, const std::u16string& text) {
    // Selecting the whole text makes the first character replace it; without this the typed text
    // would be mixed with the old one.
    SendMessageW(box.GetControlWindow(), EM_SETSEL, 0, -1);
    for (char16_t c : text) SendMessageW(box.GetControlWindow(), WM_CHAR, c, 0);
    Notify(box, EN_UPDATE);
  }
  // Builds the WM_COMMAND record with the item id in the low word and the notification code in the
  // high word, and calls the box directly. The return value is therefore the box's own answer, not
  // the host window's.
  LRESULT Notify(Qvpf::CEditBox& box, WORD code) {
    Qvpf::CMsgInfo message =
        Message(WM_COMMAND, MAKEWPARAM(box.GetItemId(), code), reinterpret_cast<LPARAM>(box.GetControlWindow()));
    return box.OnCommand(message);
  }
  std::u16string WindowText(Qvpf::CEditBox& box) { return box.GetText(); }
  std::u16string Stored(const char* feature) {
    std::u16string text;
    facade_.GetOptionWide(feature, text);
    return text;
  }
  // Starts from 0, which lies outside Count's range of 1 to 999, so a failed read cannot pass for
  // an accepted number.
  int32_t StoredInt(const char* feature) {
    int32_t value = 0;
    facade_.GetOptionInt(feature, value);
    return value;
  }
  // Removes the message it finds, so one posted refresh satisfies one call. A refresh that is not
  // taken stays queued and would answer a later check.
  bool RefreshPosted() {
    MSG msg{};
    return PeekMessageW(&msg, host_, Qvpf::WM_DSP_REFRESH, Qvpf::WM_DSP_REFRESH, PM_REMOVE) != FALSE;
  }
  // Copies the records before clearing them; each call thus returns just the boxes shown since the
  // previous one.
  std::vector<qvplat::test::MessageBoxRecord> TakeBoxes() {
    auto boxes = qvplat::test::RecordedMessageBoxes();
    qvplat::test::ClearMessageBoxes();
    return boxes;
  }
};

TEST_F(EditBoxTest, TextBoxMirrorsTypingAndUndoesALengthOutsideItsLimits) {
  auto box = Shown<Qvpf::CEditBox>("EDT_T001_Memo");
  ASSERT_NE(box, nullptr);
  s_commandControl = box.get();
  EXPECT_EQ(WindowText(*box), u"ab");
  EXPECT_EQ(SendMessageW(box->GetControlWindow(), EM_GETLIMITTEXT, 0, 0), 8);
  // Subclassed at the first refresh, once.
  EXPECT_NE(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(box->GetControlWindow(), GWLP_WNDPROC)), nullptr);
  // The window's user data holds the address of its box, which must therefore be removed again
  // when the box goes away.
  EXPECT_EQ(GetWindowLongPtrW(box->GetControlWindow(), GWLP_USERDATA), reinterpret_cast<LONG_PTR>(box.get()));

  // Five characters lie within Memo's limits of 2 and 8, so leaving the box stores them.
  Type(*box, u"hello");
  EXPECT_EQ(box->GetDspInfo()->GetText(), u"hello");
  EXPECT_EQ(Notify(*box, EN_KILLFOCUS), 1);
  EXPECT_EQ(Stored("Memo"), u"hello");
  EXPECT_TRUE(RefreshPosted());

  // One character is below the minimum: the edit is undone, nothing shown.
  Type(*box, u"x");
  Notify(*box, EN_KILLFOCUS);
  EXPECT_EQ(WindowText(*box), u"hello");
  EXPECT_EQ(box->GetDspInfo()->GetText(), u"hello");
  EXPECT_EQ(Stored("Memo"), u"hello");
  EXPECT_TRUE(TakeBoxes().empty());
  // The layout starts this option at "True", so reading "False" shows that leaving the box has
  // written it.
  EXPECT_EQ(Stored("IsDeltaPosActive"), u"False");

  // The handle is kept because the window belongs to the host and outlives the box, whose accessor
  // is gone after the reset.
  const HWND window = box->GetControlWindow();
  // A raw pointer to the box; it has to be cleared before the box is destroyed.
  s_commandControl = nullptr;
  box.reset();
  EXPECT_EQ(GetWindowLongPtrW(window, GWLP_USERDATA), 0);
}

TEST_F(EditBoxTest, IntegerBoxNormalisesAndRefusesBadNumbersWithTheRangeMessage) {
  auto box = Shown<Qvpf::CEditBox_Value>("EDT_T001_Count", 1);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(WindowText(*box), u"5");
  // The typing limit is the number of digits in the maximum: 999 gives 3.
  EXPECT_EQ(SendMessageW(box->GetControlWindow(), EM_GETLIMITTEXT, 0, 0), 3);

  struct Case {
    std::u16string text;
    bool invalid;
    std::u16string normal;
  };
  // IsInvalidText rewrites its argument, so the string going in is also the normalised result.
  // Leading zeros go, turning "007" into "7", and "-0" is reduced to a bare sign and refused. An
  // empty third field means that the resulting text is not compared.
  for (const Case& c : {Case{u"007", false, u"7"}, Case{u"999", false, u"999"}, Case{u"1000", true, u""},
                        Case{u"0", true, u""}, Case{u"-0", true, u"-"}, Case{u"-", true, u""}, Case{u"", true, u""},
                        Case{u"1a", true, u""}, Case{u"+5", true, u""},
                        // More digits than 32 bits hold: refused, not wrapped
                        // (4294967301 would wrap to 5).
                        Case{u"4294967301", true, u""}, Case{u"99999999999999999999", true, u""}}) {
    std::u16string text = c.text;
    EXPECT_EQ(box->IsInvalidText(text), c.invalid) << std::string(c.text.begin(), c.text.end());
    if (!c.normal.empty()) {
      EXPECT_EQ(text, c.normal);
    }
  }

  Type(*box, u"007");
  Notify(*box, EN_KILLFOCUS);
  EXPECT_EQ(StoredInt("Count"), 7);
  EXPECT_EQ(WindowText(*box), u"7");
  EXPECT_TRUE(RefreshPosted());

  // One above the maximum: the message names the range, the stored number
  // comes back.
  SetWindowTextW(box->GetControlWindow(), u"1000");
  // SetWindowTextW is not held to the typing limit, which is how four digits got into a box that
  // takes three from the keyboard.
  Notify(*box, EN_KILLFOCUS);
  auto boxes = TakeBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].request.text, u"Copies [1-999]");
  EXPECT_EQ(WindowText(*box), u"7");
  EXPECT_EQ(StoredInt("Count"), 7);
  EXPECT_EQ(Stored("IsDeltaPosActive"), u"False");
}

TEST_F(EditBoxTest, TheGateLeavesAnInvalidNumberAloneWhileCancelIsPressedOrThePageIsLeft) {
  auto box = Shown<Qvpf::CEditBox_Value>("EDT_T001_Count", 1);
  ASSERT_NE(box, nullptr);
  // The button carries the standard IDCANCEL id and is a child of the host, like the boxes.
  HWND cancel = CreateWindowExW(0, u"Button", u"Cancel", WS_CHILD | WS_VISIBLE, 0, 0, 50, 14, host_,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDCANCEL)), nullptr, nullptr);
  // Cancel held down: no message; the button is told the box's id.
  facade_.SetOptionString("IsDefultCancelBtnDown", "True");
  // The gate is tried with both the option set and the focus on the Cancel button, the state in
  // which a click on Cancel takes the focus from the box.
  SetFocus(cancel);
  SetWindowTextW(box->GetControlWindow(), u"5000");
  Notify(*box, EN_KILLFOCUS);
  EXPECT_TRUE(TakeBoxes().empty());
  // The invalid text is neither corrected nor replaced, since the user is about to abandon it.
  EXPECT_EQ(WindowText(*box), u"5000");
  MSG msg{};
  ASSERT_TRUE(PeekMessageW(&msg, cancel, Qvpf::WM_DSP_CANCELFOCUS, Qvpf::WM_DSP_CANCELFOCUS, PM_REMOVE));
  EXPECT_EQ(msg.lParam, 3002);

  // The related control is entered: refreshed, neither tested nor shown.
  facade_.SetOptionString("IsDefultCancelBtnDown", "False");
  // Window 3001 is Memo, which the layout names as Count's RelatedCtrlID. The text is still 5000,
  // so a range test here would have shown a message.
  SetFocus(GetDlgItem(host_, 3001));
  Notify(*box, EN_KILLFOCUS);
  EXPECT_TRUE(TakeBoxes().empty());
  EXPECT_TRUE(RefreshPosted());

  // The page is left: the stored number replaces the half-typed one.
  Qvpf::CMsgInfo leave = Message();
  // 5000 was never stored, so the default 5 is what comes back.
  EXPECT_EQ(box->OnPageDeactivate(leave), 1);
  EXPECT_EQ(WindowText(*box), u"5");
  SetWindowTextW(box->GetControlWindow(), u"5000");
  // With no window focused, neither Cancel nor the related control can explain the silence that
  // follows; only the page having been left can.
  SetFocus(nullptr);
  Notify(*box, EN_KILLFOCUS);
  EXPECT_TRUE(TakeBoxes().empty());

  // Back on the page the gate opens again.
  Qvpf::CMsgInfo activate = Message();
  box->OnPageActivate(activate);
  SetWindowTextW(box->GetControlWindow(), u"5000");
  Notify(*box, EN_KILLFOCUS);
  // The same text and the same notification now give one message, so the earlier silence came from
  // the gate and not from the number.
  EXPECT_EQ(TakeBoxes().size(), 1u);
  EXPECT_FALSE(box->ShouldCommit(nullptr));
}

TEST_F(EditBoxTest, ValidationCommitsTheTypedNumberAndSkipsHiddenAndDisabledBoxes) {
  auto box = Shown<Qvpf::CEditBox_Value>("EDT_T001_Count", 1);
  ASSERT_NE(box, nullptr);
  SetWindowTextW(box->GetControlWindow(), u"42");
  // Validate stores the number by itself, with no kill-focus notification before it.
  EXPECT_TRUE(box->Validate());
  EXPECT_EQ(StoredInt("Count"), 42);

  // 0 is below the minimum of 1, so validation fails, reports once and puts 42 back.
  SetWindowTextW(box->GetControlWindow(), u"0");
  EXPECT_FALSE(box->Validate());
  EXPECT_EQ(TakeBoxes().size(), 1u);
  EXPECT_EQ(WindowText(*box), u"42");
  EXPECT_FALSE(box->IsErrorShown());

  // A box the user cannot correct blocks nothing and writes nothing: no
  // unread 0 and no invalid text reaches the setting.
  for (int32_t kind : {8, 9}) {
    // The box picks up a changed kind on refresh, so OnRefresh has to run before the validation.
    // The empty text is set after it, so that the refresh cannot cover it with the stored number.
    handler_.kinds["Count"] = kind;
    Qvpf::CMsgInfo refresh = Message();
    box->OnRefresh(refresh);
    SetWindowTextW(box->GetControlWindow(), u"");
    EXPECT_TRUE(box->Validate()) << kind;
    EXPECT_EQ(StoredInt("Count"), 42) << kind;
  }
  EXPECT_TRUE(TakeBoxes().empty());
}

// A refused text gives way to the last accepted one, unless it is refused
// only for being shorter than the feature's minimum: that one stays as
// typed, through the refreshes after the message, until the person
// changes it.
TEST_F(EditBoxTest, CheckedBoxesBringTheLastAcceptedTextBack) {
  auto sbcs = Shown<Qvpf::CEditBoxSBCS>("EDT_T001_Code");
  ASSERT_NE(sbcs, nullptr);
  ASSERT_NE(sbcs->GetChecker(), nullptr);
  EXPECT_EQ(sbcs->GetLastAccepted(), u"12");
  // Takes the focus away from every window, so that neither Cancel nor a related control closes
  // the kill-focus gate.
  SetFocus(nullptr);
  SetWindowTextW(sbcs->GetControlWindow(), u"345");
  Notify(*sbcs, EN_KILLFOCUS);
  EXPECT_EQ(Stored("Code"), u"345");
  EXPECT_EQ(sbcs->GetLastAccepted(), u"345");

  // A letter is outside the device's characters for the feature.
  SetWindowTextW(sbcs->GetControlWindow(), u"34x");
  Notify(*sbcs, EN_KILLFOCUS);
  EXPECT_EQ(TakeBoxes().size(), 1u);
  EXPECT_EQ(WindowText(*sbcs), u"345");
  EXPECT_EQ(Stored("Code"), u"345");
  // No characters is one fewer than Code's minimum of 1, so this text is refused for being too
  // short and is left standing, unlike "34x" above.
  SetWindowTextW(sbcs->GetControlWindow(), u"");
  EXPECT_FALSE(sbcs->Validate());
  EXPECT_EQ(WindowText(*sbcs), u"");
  Notify(*sbcs, EN_KILLFOCUS);
  sbcs->RefreshValue();
  EXPECT_EQ(WindowText(*sbcs), u"");
  EXPECT_EQ(Stored("Code"), u"345");
  // Validation and the loss of focus reported once each; the refresh of the value added no
  // message.
  EXPECT_EQ(TakeBoxes().size(), 2u);
  // A changed text is judged afresh: "6" meets the minimum and replaces 345 in the setting.
  SetWindowTextW(sbcs->GetControlWindow(), u"6");
  Notify(*sbcs, EN_KILLFOCUS);
  EXPECT_EQ(Stored("Code"), u"6");

  auto mbcs = Shown<Qvpf::CEditBoxMBCS>("EDT_T001_Memo");
  ASSERT_NE(mbcs, nullptr);
  // Twelve characters exceed the maximum of 8. Too long is not treated like too short: the last
  // accepted text returns.
  SetWindowTextW(mbcs->GetControlWindow(), u"far too long");
  EXPECT_FALSE(mbcs->Validate());
  EXPECT_EQ(WindowText(*mbcs), u"ab");
  // Truncation works in place and shows nothing: ten characters become eight, and the single box
  // counted below is the one from Validate.
  std::u16string text = u"abcdefghij";
  mbcs->TruncateToLimit(text);
  EXPECT_EQ(text, u"abcdefgh");
  EXPECT_EQ(TakeBoxes().size(), 1u);
}

// The document-name and user-ID boxes' message by the device type.
class NameBox : public Qvpf::CEditBoxMBCS {
 public:
  using CEditBoxMBCS::CEditBoxMBCS;
  // Sends the range message through the choice that depends on the device, so the test can trigger
  // it without entering a bad text.
  void ShowRangeError() override { ShowNameOrLengthMessage(); }
};

TEST_F(EditBoxTest, NameBoxesNameTheFeatureUnlessTheDeviceIsMultifunction) {
  auto box = Shown<NameBox>("EDT_T001_Memo");
  ASSERT_NE(box, nullptr);
  box->ShowRangeError();
  // The device type is read for each message, so the same box changes its caption without being
  // bound again.
  facade_.SetOptionString("pfsst_DeviceType", "MF");
  box->ShowRangeError();
  const auto boxes = TakeBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].request.caption, u"Name");
  EXPECT_EQ(boxes[0].request.text, u"Memo 2-8");
  EXPECT_EQ(boxes[1].request.caption, u"Length");
}

TEST_F(EditBoxTest, ReadsStopAtTheBufferAndTheFactoryChoosesByInputType) {
  auto box = Shown<Qvpf::CEditBox>("EDT_T001_Memo");
  ASSERT_NE(box, nullptr);
  // Longer than the read buffer, which keeps one place for the terminating null; a read returns at
  // most the capacity less one.
  const std::u16string longText(5000, u'7');
  SetWindowTextW(box->GetControlWindow(), longText.c_str());
  EXPECT_EQ(box->GetText().size(), Qvpf::kEditTextCapacity - 1);

  // Memo's InputType is Text and Count's is Integer, and that alone decides the class here. The
  // creator returns raw pointers, which the caller owns.
  Qvpf::CCtrCreator creator(&owner_, &facade_);
  std::unique_ptr<Qvpf::CCtrlBase> text(creator.CreateControl("EDT_T001_Memo", host_, "TAB_T001_A", nullptr));
  std::unique_ptr<Qvpf::CCtrlBase> number(creator.CreateControl("EDT_T001_Count", host_, "TAB_T001_A", nullptr));
  // Compares the exact dynamic type, because the integer box is itself a CEditBox and a cast would
  // accept it for either.
  EXPECT_EQ(prntest::DynamicType(text), typeid(Qvpf::CEditBox));
  EXPECT_EQ(prntest::DynamicType(number), typeid(Qvpf::CEditBox_Value));
}

// A summary box with a menu of its own.
class ToneSummary : public Qvpf::CEditBox_Summary {
 public:
  using CEditBox_Summary::CEditBox_Summary;
  // Names the layout's menu whose one item leads to the Tone feature; the base class asks for it
  // when it opens the menu.
  std::string GetMenuName() override { return "MN_T001_Summary"; }
};

TEST_F(EditBoxTest, SummaryBoxPassesTheFocusOnAndOpensItsMenu) {
  auto box = Shown<ToneSummary>("EDT_T001_Summary");
  ASSERT_NE(box, nullptr);
  HWND window = box->GetControlWindow();
  // The answer 1 means that the box consumed the message, which keeps the edit window's standard
  // context menu from opening.
  EXPECT_EQ(SendMessageW(window, WM_RBUTTONDOWN, 0, 0), 1);
  EXPECT_EQ(SendMessageW(window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window), 0), 1);

  SetFocus(window);
  // The answer must be queued first, because the menu opens and is answered while EN_SETFOCUS is
  // being handled.
  qvplat::test::ScriptInput({"menu:Dark"});
  EXPECT_EQ(Notify(*box, EN_SETFOCUS), 1);
  EXPECT_NE(GetFocus(), window);
  std::string tone;
  facade_.GetOptionString("Tone", tone);
  EXPECT_EQ(tone, "Dark");
  EXPECT_TRUE(RefreshPosted());
  // An empty menu name opens nothing and is reported as false. The qualified call goes straight to
  // the base class's version.
  EXPECT_FALSE(box->Qvpf::CEditBox_Summary::OpenMenu(""));

  // Drawn as an open field.
  HDC dc = GetDC(window);
  // Windows sends WM_CTLCOLORSTATIC for edit windows that are read-only or disabled, which would
  // otherwise get the grey dialog background. The brush returned is a system one and must not be
  // deleted.
  Qvpf::CMsgInfo color = Message(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(window));
  EXPECT_EQ(box->OnCtlColorStatic(color), reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW)));
  ReleaseDC(window, dc);
}

// Multi-line edit windows break lines at a return and line feed pair. Consecutive line feeds are
// converted one by one, so blank lines survive, and so does a break at the very end.
TEST(EditLineBreaks, EveryLineFeedGetsItsReturn) {
  EXPECT_EQ(Qvpf::ToEditLineBreaks(u"a\nb\n\nc"), u"a\r\nb\r\n\r\nc");
  EXPECT_EQ(Qvpf::ToEditLineBreaks(u"end\n"), u"end\r\n");
  EXPECT_EQ(Qvpf::ToEditLineBreaks(u""), u"");
}

}  // namespace
