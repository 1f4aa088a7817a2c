// The hot keys of subclassed edit windows: the character-to-key table, F1
// with a valid and an invalid value, Alt+D held and released, Alt+H, and
// Alt+<accelerator> of another control validating the focused box first
// (the table read after the display was asked to refresh it); the
// Delete-action variant keeping an invalid box focused on Alt+D.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/ui/display/controls/controls_fixture.h"
#include "ui/display/controls/edits/hotkeyevent.h"
#include "ui/display/controls/edits/hotkeyevent_deleteaction.h"
#include "ui/display/dspmessages.h"

namespace {

const char kHotKeyLayout[] = R"(*Feature: RESDLL
{
  *Option: Res
  {
    *Name: R.DLL
  }
}
*Feature: HotKeyTable
{
  *OEMDataType: TEMPORARY
  *DataType: STR(64)
  *InputType: String
  *DefaultOption: ""
}
*Feature: IsHelpHotKeyDown
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: False
  *Option: True
  *Option: False
}
*Feature: IsDefultCancelBtnDown
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: False
  *Option: True
  *Option: False
}
*Tab: TAB_T001_A
{
  *EditBox: EDT_T001_Name
  {
    *Resource: RESDLL.Res.1001
    *HelpTopic: name.htm
  }
}
)";

// A box whose value is valid or not as the test says.
class Box : public Qvpf::CCtrlBase {
 public:
  using CCtrlBase::CCtrlBase;
  bool ValidateOnApply() override { return valid; }
  bool valid = true;
};

// What the display writes into "HotKeyTable" when it is asked to.
std::string g_displayKeys;
Qvpf::IDataMgr* g_facade = nullptr;
WNDPROC g_hostProc = nullptr;

LRESULT DisplayProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == Qvpf::WM_DSP_HOTKEYS) {
    g_facade->SetOptionString("HotKeyTable", g_displayKeys);
    return 0;
  }
  return CallWindowProcW(g_hostProc, window, message, wParam, lParam);
}

class HotKeyEventTest : public ctrltest::ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    Load(kHotKeyLayout);
    Item(1001);
    other_ = Item(1002);
    g_facade = &facade_;
    g_hostProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(host_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DisplayProc)));
    box_ = std::make_unique<Box>(&owner_, &facade_, host_, "EDT_T001_Name", 0);
  }
  void TearDown() override {
    box_.reset();
    g_facade = nullptr;
    ControlsTest::TearDown();
  }
  template <class Event = Qvpf::CHotKeyEvent>
  LRESULT Press(UINT message, WPARAM key) {
    Qvpf::CMsgInfo record = Message(message, key, 0);
    Event event(record, &facade_, box_.get(), box_->GetControlWindow(), host_);
    return event.Handle();
  }
  std::string Key(const char* name) {
    std::string value;
    EXPECT_EQ(facade_.GetOptionString(name, value), S_OK);
    return value;
  }

  std::unique_ptr<Box> box_;
  HWND other_ = nullptr;
};

TEST(HotKeyTable, DigitsAndLettersOfEitherCaseButDAndH) {
  int entries = 0;
  for (int c = 0; c < 256; ++c)
    if (Qvpf::HotKeyVirtualKey(static_cast<char>(c)) != 0) ++entries;
  EXPECT_EQ(entries, 58);
  EXPECT_EQ(Qvpf::HotKeyVirtualKey('1'), '1');
  EXPECT_EQ(Qvpf::HotKeyVirtualKey('0'), '0');
  EXPECT_EQ(Qvpf::HotKeyVirtualKey('k'), 'K');
  EXPECT_EQ(Qvpf::HotKeyVirtualKey('K'), 'K');
  EXPECT_EQ(Qvpf::HotKeyVirtualKey('z'), 'Z');
  for (char c : {'d', 'D', 'h', 'H', '&', ' ', '\0'}) EXPECT_EQ(Qvpf::HotKeyVirtualKey(c), 0) << c;
}

TEST_F(HotKeyEventTest, AltAcceleratorValidatesTheFocusedBoxFirst) {
  const struct {
    const char* table;
    WPARAM key;
    bool valid;
    bool keepsFocus;  // the box takes the focus back
  } cases[] = {
      {"1", '1', false, true}, {"a1", '1', false, true}, {"k", 'K', false, true}, {"X", 'X', false, true},
      {"z", 'Z', false, true}, {"k", 'K', true, false},  {"k", 'J', false, false},
      // The display's own characters that are no keys match nothing.
      {"&d", 'D' + 1, false, false},
  };
  for (const auto& c : cases) {
    g_displayKeys = c.table;
    ASSERT_EQ(facade_.SetOptionString("HotKeyTable", "stale"), S_OK);
    box_->valid = c.valid;
    SetFocus(other_);
    EXPECT_EQ(Press(WM_SYSKEYDOWN, c.key), 1) << c.table;
    EXPECT_EQ(Key("HotKeyTable"), c.table);
    EXPECT_EQ(GetFocus() == box_->GetControlWindow(), c.keepsFocus) << c.table << " " << c.key;
  }
  // Alt with a key that is neither digit nor letter, and other messages,
  // go on to the edit window.
  EXPECT_EQ(Press(WM_SYSKEYDOWN, VK_F4), 0);
  EXPECT_EQ(Press(WM_SYSKEYUP, 'K'), 0);
  EXPECT_EQ(Press(WM_KEYDOWN, 'K'), 0);
  EXPECT_EQ(Press(WM_CHAR, 'k'), 0);
}

TEST_F(HotKeyEventTest, AltDMarksTheDefaultsKeyWhileHeldAndAltHTheHelpKey) {
  EXPECT_EQ(Press(WM_SYSKEYDOWN, 'D'), 1);
  EXPECT_EQ(Key("IsDefultCancelBtnDown"), "True");
  EXPECT_EQ(Press(WM_SYSKEYUP, 'D'), 1);
  EXPECT_EQ(Key("IsDefultCancelBtnDown"), "False");

  box_->valid = true;
  EXPECT_EQ(Press(WM_SYSKEYDOWN, 'H'), 1);
  EXPECT_EQ(Key("IsHelpHotKeyDown"), "False");
  box_->valid = false;
  EXPECT_EQ(Press(WM_SYSKEYDOWN, 'H'), 1);
  EXPECT_EQ(Key("IsHelpHotKeyDown"), "True");
}

TEST_F(HotKeyEventTest, F1HandsAValidBoxItsHelp) {
  // The box's help sees the key down, resets it and focuses the box.
  SetFocus(other_);
  EXPECT_EQ(Press(WM_KEYDOWN, VK_F1), 1);
  EXPECT_EQ(Key("IsHelpHotKeyDown"), "False");
  EXPECT_EQ(GetFocus(), box_->GetControlWindow());
  // An invalid box gets no help; the key stays down for the help request
  // that follows.
  SetFocus(other_);
  box_->valid = false;
  EXPECT_EQ(Press(WM_KEYDOWN, VK_F1), 1);
  EXPECT_EQ(Key("IsHelpHotKeyDown"), "True");
  EXPECT_EQ(GetFocus(), other_);
}

TEST_F(HotKeyEventTest, DeleteActionKeepsAnInvalidBoxFocusedOnAltD) {
  box_->valid = false;
  SetFocus(other_);
  EXPECT_EQ(Press<Qvpf::CHotKeyEvent_DeleteAction>(WM_SYSKEYDOWN, 'D'), 1);
  EXPECT_EQ(GetFocus(), box_->GetControlWindow());
  EXPECT_EQ(Key("IsDefultCancelBtnDown"), "False");
  // A valid box: Alt+D as everywhere else.
  box_->valid = true;
  EXPECT_EQ(Press<Qvpf::CHotKeyEvent_DeleteAction>(WM_SYSKEYDOWN, 'D'), 1);
  EXPECT_EQ(Key("IsDefultCancelBtnDown"), "True");
  EXPECT_EQ(Press<Qvpf::CHotKeyEvent_DeleteAction>(WM_SYSKEYUP, 'D'), 1);
  EXPECT_EQ(Key("IsDefultCancelBtnDown"), "False");
}

}  // namespace
