// The menus of the layout: separators only between entries that added
// items, command ids that never overlap, option items with the current
// option checked (the others disabled without permission), sub-menus,
// action items with the opening mark, the help context menu of a control
// with a help topic, and the first item padded to a button's width.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/commctrl.h"
#include "platform/htmlhelp.h"
#include "tests/ui/display/controls/controls_fixture.h"
#include "ui/display/controls/combos/combobox.h"
#include "ui/display/controls/menus/contextmenu.h"
#include "ui/display/controls/menus/menu.h"
#include "ui/display/ctrcreator.h"

namespace {

using Qvpf::CMenu;

const char kMenuLayout[] = R"(*Feature: RESDLL
{
  *Option: Res
  {
    *Name: R.DLL
  }
}
*Feature: Paper
{
  *Name: "&Paper"
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: A4
  *Option: A4
  {
    *Name: "&A4"
  }
  *Option: Letter
  {
    *Name: "Letter"
  }
  *Option: Legal
  {
    *Name: "Legal"
  }
}
*Feature: Tone
{
  *Name: "&Tone"
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Light
  *Option: Light
  {
    *Name: "Light"
  }
  *Option: Mid
  {
    *Name: "Mid"
  }
  *Option: Dark
  {
    *Name: "Dark"
  }
}
*Feature: Secret
{
  *Name: "Secret"
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: On
  *Option: On
  *Option: Off
}
*Feature: Opener
{
  *Name: "Setup"
  *OEMDataType: NODATA
  *Action: OpenDialog
  {
    *Target: DLG_T001_Nope
  }
}
*Feature: OpenVersions
{
  *Name: "Versions"
  *OEMDataType: NODATA
  *Action: OpenDialog
  {
    *Target: DLG_T001_Nope
  }
}
*Feature: ContextHelp
{
  *Name: "What's This?"
  *OEMDataType: NODATA
}
*Tab: TAB_T001_A
{
  *ComboBox: CMB_T001_Paper
  {
    *Feature: Paper
    *Resource: RESDLL.Res.101
    *HelpTopic: paper.htm
  }
  *ComboBox: CMB_T001_NoTopic
  {
    *Feature: Paper
    *Resource: RESDLL.Res.102
  }
}
*Menu: MN_T001_Menu
{
  *MenuSeparator: MS_T001_1
  *MenuItem: MI_T001_Paper
  {
    *Feature: Paper
  }
  *MenuSeparator: MS_T001_2
  *MenuSeparator: MS_T001_3
  *MenuItem: MI_T001_Secret
  {
    *Feature: Secret
  }
  *MenuSeparator: MS_T001_4
  *Menu: MN_T001_Tone
  {
    *Feature: Tone
    *MenuItem: MI_T001_Tone
    {
      *Feature: Tone
    }
  }
  *MenuItem: MI_T001_Opener
  {
    *Feature: Opener
  }
  *MenuSeparator: MS_T001_5
}
*Menu: MN_ContextMenu
{
  *MenuSeparator: MS_C_1
  *MenuItem: MI_C_Help
  {
    *Feature: ContextHelp
  }
  *MenuItem: MI_C_Versions
  {
    *Feature: OpenVersions
  }
  *MenuItem: MI_C_Missing
  {
    *Feature: NoSuchFeature
  }
  *MenuSeparator: MS_C_2
  *MenuSeparator: MS_C_3
  *MenuItem: MI_C_Opener
  {
    *Feature: Opener
  }
}
)";

// A shown menu's items: "TEXT" with '*' when checked and '~' when disabled,
// '-' for a separator, a sub-menu's items in brackets.
std::string Shown(const std::vector<qvplat::test::MenuRecordItem>& items) {
  std::string out;
  for (const auto& item : items) {
    if (!out.empty()) out += ", ";
    if (item.type & MFT_SEPARATOR) {
      out += "-";
      continue;
    }
    out += std::string(item.state & MFS_CHECKED ? "*" : "") + (item.state & MFS_DISABLED ? "~" : "") + "\"" +
           std::string(item.text.begin(), item.text.end()) + "\"";
    if (item.popup) out += " [" + Shown(item.sub) + "]";
  }
  return out;
}

void CollectIds(const std::vector<qvplat::test::MenuRecordItem>& items, std::vector<UINT>& ids) {
  for (const auto& item : items) {
    ids.push_back(item.id);
    CollectIds(item.sub, ids);
  }
}

class MenuTest : public ctrltest::ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    Load(kMenuLayout);
    facade_.strings = {{3, u":"}, {4, u"..."}};
    handler_.kinds["Secret"] = Qvpf::kCstHide;
    handler_.optionKinds["Tone"] = {{"Mid", Qvpf::kCstHide}};
  }
  std::unique_ptr<CMenu> Menu(const char* name = "MN_T001_Menu") {
    Qvpf::CCtrCreator creator(&owner_, &facade_);
    std::unique_ptr<Qvpf::CMenuEntry> entry(creator.CreateMenu(host_, Qvpf::kLayoutMenu, name, 1));
    if (dynamic_cast<CMenu*>(entry.get()) == nullptr) return nullptr;
    return std::unique_ptr<CMenu>(static_cast<CMenu*>(entry.release()));
  }
  // Tracks the menu with one scripted action (none: dismissed).
  bool Track(CMenu& menu, std::vector<std::string> script, POINT at = {20, 30}) {
    qvplat::test::ScriptInput(script);
    return menu.TrackAt(at);
  }
  qvplat::test::MenuRecord Last() {
    const auto menus = qvplat::test::RecordedMenus();
    return menus.empty() ? qvplat::test::MenuRecord{} : menus.back();
  }
};

TEST_F(MenuTest, SeparatorsOnlyBetweenItemsAndIdsNeverOverlap) {
  auto menu = Menu();
  ASSERT_NE(menu, nullptr);
  EXPECT_FALSE(Track(*menu, {}));
  const auto record = Last();
  // No leading separator, one of the pair, none after the hidden item that
  // added nothing; the trailing one stays. The sub-menu is its feature's
  // name; its hidden option is left out; the action opens something.
  EXPECT_EQ(Shown(record.entries), "*\"&A4\", \"Letter\", \"Legal\", -, \"Tone\" [*\"Light\", \"Dark\"], \"Setup...\", -");
  std::vector<UINT> ids;
  CollectIds(record.entries, ids);
  EXPECT_EQ(std::set<UINT>(ids.begin(), ids.end()).size(), ids.size());
  EXPECT_EQ(std::count(ids.begin(), ids.end(), 0u), 0);
  // Commands outside every entry's range, and the menu's own item, handle
  // nothing.
  EXPECT_FALSE(menu->HandleCommand(menu->GetFirstCommandId()));
  EXPECT_FALSE(menu->HandleCommand(menu->GetNextCommandId()));
  EXPECT_FALSE(menu->HandleCommand(0xFFFF));
}

TEST_F(MenuTest, ChoosingAnOptionChangesItsFeature) {
  auto menu = Menu();
  EXPECT_TRUE(Track(*menu, {"menu:letter"})) << "by text, without regard to case";
  EXPECT_EQ(Option(*manager_, "Paper"), "Letter");
  EXPECT_EQ(Last().chosenText, u"Letter");
  // The visible position maps past the hidden option.
  auto again = Menu();
  EXPECT_TRUE(Track(*again, {"menu:Dark"}));
  EXPECT_EQ(Option(*manager_, "Tone"), "Dark");
}

TEST_F(MenuTest, WithoutPermissionOnlyTheCurrentOptionShowsAndNothingCanBeChosen) {
  owner_.SetMayChangeSettings(false);
  auto menu = Menu();
  EXPECT_FALSE(Track(*menu, {"menu:Legal"}));
  EXPECT_EQ(Shown(Last().entries).rfind("*\"&A4\", ~\"Letter\", ~\"Legal\"", 0), 0u) << Shown(Last().entries);
  EXPECT_EQ(Option(*manager_, "Paper"), "A4");
  EXPECT_FALSE(qvplat::test::InputFailures().empty()) << "a disabled item cannot be chosen";
}

TEST_F(MenuTest, ContextMenuOfAControlWithAHelpTopic) {
  owner_.helpFile = u"C:\\drv\\help.chm";
  Item(101);
  Item(102);
  auto paper = Bound<Qvpf::CComboBox>("CMB_T001_Paper");
  ASSERT_NE(paper, nullptr);
  qvplat::test::ClearHtmlHelpCalls();
  qvplat::test::ScriptInput({"menu:What's This?"});
  // The point's words are signed (a screen left of the primary one).
  Qvpf::CMsgInfo message = Message(WM_CONTEXTMENU, 0, MAKELPARAM(static_cast<WORD>(-5), 40));
  EXPECT_EQ(paper->OnContextMenu(message), 1);
  const auto record = Last();
  EXPECT_EQ(record.at.x, -5);
  EXPECT_EQ(record.at.y, 40);
  // The top separator stays; the version item has no opening mark; an item
  // of a feature the model lacks adds nothing.
  EXPECT_EQ(Shown(record.entries), "-, \"What's This?\", \"Versions\", -, \"Setup...\"");
  const auto calls = qvplat::test::HtmlHelpCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].file, u"C:\\drv\\help.chm::paper.htm");
  EXPECT_EQ(calls[0].command, static_cast<UINT>(HH_DISPLAY_TOPIC));
  // Dismissed: handled nothing. A control without a topic shows no menu.
  EXPECT_EQ(paper->OnContextMenu(message), 0);
  const size_t shown = qvplat::test::RecordedMenus().size();
  auto plain = Bound<Qvpf::CComboBox>("CMB_T001_NoTopic");
  EXPECT_EQ(plain->OnContextMenu(message), 0);
  EXPECT_EQ(qvplat::test::RecordedMenus().size(), shown);
}

TEST_F(MenuTest, ContextMenuThatTheLayoutLacksShowsNothing) {
  Load(std::string(kMenuLayout).substr(0, std::string(kMenuLayout).find("*Menu: MN_ContextMenu")));
  Item(101);
  auto paper = Bound<Qvpf::CComboBox>("CMB_T001_Paper");
  ASSERT_NE(paper, nullptr);
  Qvpf::CMsgInfo message = Message(WM_CONTEXTMENU, 0, MAKELPARAM(10, 10));
  EXPECT_EQ(paper->OnContextMenu(message), 0);
  EXPECT_TRUE(qvplat::test::RecordedMenus().empty());
}

TEST_F(MenuTest, TopLevelMenuBelowAButtonPadsItsFirstItemToTheButtonsWidth) {
  HWND wide = CreateWindowExW(0, u"Button", u"", WS_CHILD | WS_VISIBLE, 10, 200, 300, 20, host_, nullptr, nullptr, nullptr);
  HWND narrow = CreateWindowExW(0, u"Button", u"", WS_CHILD | WS_VISIBLE, 10, 230, 20, 20, host_, nullptr, nullptr, nullptr);
  auto menu = Menu();
  qvplat::test::ScriptInput({});
  menu->TrackBelow(wide);
  auto record = Last();
  RECT rect{};
  GetWindowRect(wide, &rect);
  EXPECT_EQ(record.at.x, rect.left);
  EXPECT_EQ(record.at.y, rect.bottom);
  const std::u16string padded = record.entries.at(0).text;
  ASSERT_GT(padded.size(), 3u);
  EXPECT_EQ(padded.substr(0, 3), u"&A4");
  EXPECT_EQ(padded.find_first_not_of(u' ', 3), std::u16string::npos);
  // At most the width less five check marks, within one blank, in the
  // menu font.
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
  HDC dc = GetDC(host_);
  HFONT font = CreateFontIndirectW(&metrics.lfMenuFont);
  HGDIOBJ old = SelectObject(dc, font);
  RECT text{}, blank{};
  DrawTextW(dc, padded.c_str(), -1, &text, DT_CALCRECT);
  DrawTextW(dc, u" ", -1, &blank, DT_CALCRECT);
  SelectObject(dc, old);
  DeleteObject(font);
  ReleaseDC(host_, dc);
  const int available = 300 - 5 * GetSystemMetrics(SM_CXMENUCHECK);
  EXPECT_LE(text.right, available);
  EXPECT_GT(text.right, available - blank.right);
  // A button narrower than the item pads nothing.
  auto other = Menu();
  other->TrackBelow(narrow);
  EXPECT_EQ(Last().entries.at(0).text, u"&A4");
}

}  // namespace
