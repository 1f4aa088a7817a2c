// Check boxes and list boxes: the box checked exactly for the on option
// (also with True/False keywords and without either), a click choosing on
// or off behind a hidden option, the box as its own title; the list's rows
// as the visible options, a choice behind a hidden option, no choice
// without a selection, the warning icon of an option that is not allowed
// drawn in its own row, the item height.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/commctrl.h"
#include "tests/ui/display/controls/controls_fixture.h"
#include "ui/display/controls/buttons/checkbox.h"
#include "ui/display/controls/lists/listbox.h"

namespace {

const char kChoiceLayout[] = R"(*Feature: RESDLL
{
  *Option: Res
  {
    *Name: R.DLL
  }
}
*Feature: Collate
{
  *Name: "&Collate"
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: On
  *Option: Auto
  {
    *Name: "Auto"
  }
  *Option: Off
  {
    *Name: "Off"
  }
  *Option: On
  {
    *Name: "On"
  }
}
*Feature: Toner
{
  *Name: "Toner Save"
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: False
  *Option: True
  *Option: False
}
*Feature: Shade
{
  *Name: "Shade"
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Dark
  *Option: Light
  *Option: Dark
}
*Tab: TAB_T001_A
{
  *CheckBox: CHK_T001_Collate
  {
    *Resource: RESDLL.Res.1001
    *Feature: Collate
  }
  *CheckBox: CHK_T001_Toner
  {
    *Resource: RESDLL.Res.1002
    *Feature: Toner
  }
  *CheckBox: CHK_T001_Shade
  {
    *Resource: RESDLL.Res.1003
    *Feature: Shade
  }
  *ListBox: LST_T001_Collate
  {
    *Resource: RESDLL.Res.2001
    *Title: RESDLL.Res.2000
    *Feature: Collate
  }
}
)";

class ChoiceControlsTest : public ctrltest::ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    Load(kChoiceLayout);
    facade_.strings = {{3, u":"}};
    for (int id : {1001, 1002, 1003}) {
      ASSERT_NE(CreateWindowExW(0, u"Button", u"", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 10, 10, 80, 12, host_,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr),
                nullptr);
    }
    Item(2000, u"title");
    list_ = CreateWindowExW(0, u"ListBox", u"", WS_CHILD | WS_VISIBLE | LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS,
                            10, 40, 150, 80, host_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(2001)), nullptr,
                            nullptr);
    ASSERT_NE(list_, nullptr);
    SendMessageW(list_, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
  }
  void Refresh(Qvpf::CCtrlBase& control) {
    Qvpf::CMsgInfo message = Message();
    control.OnRefresh(message);
  }
  bool Checked(int id) { return IsDlgButtonChecked(host_, id) == BST_CHECKED; }
  // The user sets the box and the command reaches it.
  LRESULT Click(Qvpf::CCheckBox& box, int id, bool check) {
    CheckDlgButton(host_, id, check ? BST_CHECKED : BST_UNCHECKED);
    Qvpf::CMsgInfo message =
        Message(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(host_, id)));
    return box.OnCommand(message);
  }
  std::vector<std::u16string> Rows() {
    std::vector<std::u16string> rows;
    const LRESULT count = SendMessageW(list_, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      char16_t text[64] = {};
      SendMessageW(list_, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      rows.emplace_back(text);
    }
    return rows;
  }
  LRESULT Select(Qvpf::CListBox& list, int row) {
    SendMessageW(list_, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
    Qvpf::CMsgInfo message = Message(WM_COMMAND, MAKEWPARAM(2001, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list_));
    return list.OnCommand(message);
  }

  HWND list_ = nullptr;
};

TEST_F(ChoiceControlsTest, CheckBoxIsCheckedForTheOnOptionAndClicksChooseOnOrOff) {
  auto collate = Bound<Qvpf::CCheckBox>("CHK_T001_Collate", 0);
  ASSERT_NE(collate, nullptr);
  Qvpf::CMsgInfo activate = Message();
  collate->OnPageActivate(activate);
  EXPECT_TRUE(Checked(1001));
  // The box is its own title, without a suffix.
  EXPECT_EQ(collate->GetTitleItemId(), 1001);
  EXPECT_EQ(TextOf(1001), u"&Collate");
  ASSERT_EQ(manager_->SetOptionString("Collate", "Auto"), S_OK);
  Refresh(*collate);
  EXPECT_FALSE(Checked(1001));

  // "Auto" hidden ahead of the two: the click still chooses Off and On.
  handler_.optionKinds["Collate"] = {{"Auto", Qvpf::kCstHide}};
  Refresh(*collate);
  EXPECT_EQ(Click(*collate, 1001, true), 1);
  EXPECT_EQ(Option(*manager_, "Collate"), "On");
  EXPECT_EQ(Click(*collate, 1001, false), 1);
  EXPECT_EQ(Option(*manager_, "Collate"), "Off");

  // True and False stand for on and off.
  auto toner = Bound<Qvpf::CCheckBox>("CHK_T001_Toner", 0);
  Refresh(*toner);
  EXPECT_FALSE(Checked(1002));
  Click(*toner, 1002, true);
  EXPECT_EQ(Option(*manager_, "Toner"), "True");
  Refresh(*toner);
  EXPECT_TRUE(Checked(1002));

  // Neither: the first option stands for both.
  auto shade = Bound<Qvpf::CCheckBox>("CHK_T001_Shade", 0);
  EXPECT_EQ(shade->FindOnOffOption(true), 0u);
  EXPECT_EQ(shade->FindOnOffOption(false), 0u);
  Refresh(*shade);
  EXPECT_FALSE(Checked(1003));
  Click(*shade, 1003, true);
  EXPECT_EQ(Option(*manager_, "Shade"), "Light");
  Refresh(*shade);
  EXPECT_TRUE(Checked(1003));
}

TEST_F(ChoiceControlsTest, ListBoxRowsAreTheVisibleOptionsAndASelectionChoosesOne) {
  handler_.optionKinds["Collate"] = {{"Auto", Qvpf::kCstHide}};
  auto list = Bound<Qvpf::CListBox>("LST_T001_Collate");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetTitleStringId(), 3);
  Qvpf::CMsgInfo activate = Message();
  list->OnPageActivate(activate);
  EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"Off", u"On"}));
  EXPECT_EQ(TextOf(2000), u"&Collate:");
  EXPECT_EQ(SendMessageW(list_, LB_GETCURSEL, 0, 0), 1);
  // The owner-drawn rows are as high as the font, less three pixels.
  HDC dc = GetDC(list_);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  const LRESULT height = MulDiv(metrics.tmHeight - 3, GetDeviceCaps(dc, LOGPIXELSY), 96);
  ReleaseDC(list_, dc);
  EXPECT_EQ(SendMessageW(list_, LB_GETITEMHEIGHT, 0, 0), height);

  EXPECT_EQ(Select(*list, 0), 1);
  EXPECT_EQ(Option(*manager_, "Collate"), "Off");
  // No selection names no option.
  const size_t changes = handler_.actionLog.size();
  EXPECT_EQ(Select(*list, -1), 1);
  EXPECT_EQ(handler_.actionLog.size(), changes);
  EXPECT_EQ(Option(*manager_, "Collate"), "Off");
  // Other notifications are not the list's.
  Qvpf::CMsgInfo other = Message(WM_COMMAND, MAKEWPARAM(2001, LBN_DBLCLK), reinterpret_cast<LPARAM>(list_));
  EXPECT_EQ(list->OnCommand(other), 0);
}

TEST_F(ChoiceControlsTest, ListBoxDrawsTheWarningIconInTheRowOfAnOptionNotAllowed) {
  handler_.optionKinds["Collate"] = {{"Auto", Qvpf::kCstHide}, {"On", Qvpf::kCstNotAllow}};
  auto list = Bound<Qvpf::CListBox>("LST_T001_Collate");
  Refresh(*list);
  // The text starts one pixel right of the icon column.
  const int column = GetSystemMetrics(SM_CXSMICON) + 1;
  EXPECT_FALSE(IconDrawn(DrawnItem(*list, ODT_LISTBOX, 2001, list_, 0, 0), column));
  const std::vector<COLORREF> on = DrawnItem(*list, ODT_LISTBOX, 2001, list_, 1, 0);
  EXPECT_TRUE(IconDrawn(on, column));
  bool text = false;
  for (int y = 0; y < 20; ++y)
    for (int x = column; x < 200; ++x) text = text || At(on, x, y) != RGB(255, 255, 255);
  EXPECT_TRUE(text);
}

}  // namespace
