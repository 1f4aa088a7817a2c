// The common dialogs as windows of their own, as a person at a display meets
// them: each a modal dialog owned by its caller's top-level window, driven
// by the input driver's actions on its controls, returning what was chosen
// there, with the platform's checks before it closes.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32.h"
#include "tests/support/platform_fixture.h"

namespace {

constexpr int kFileList = 0x460;
constexpr int kStyleList = 0x471;
constexpr int kSizeList = 0x472;
constexpr int kSizeEdit = 0x482;
constexpr int kRed = 706;
constexpr int kFirstBasic = 0x3A0;
constexpr int kAddCustom = 712;

class ChooserWindowTest : public prntest::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    qvplat::test::ShowCommonDialogsInWindows([] { return true; });
    owner_ = prntest::MakeOwnerWindow();
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Forms", nullptr));
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Forms\\Old", nullptr));
    for (const char16_t* name : {u"C:\\Forms\\a.icc", u"C:\\Forms\\b.txt", u"C:\\Forms\\Old\\c.icc"}) {
      HANDLE file = CreateFileW(name, GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
      ASSERT_NE(file, INVALID_HANDLE_VALUE);
      CloseHandle(file);
    }
  }

  // Runs `actions` in the dialog that opens; before each, `look` sees it.
  void Drive(std::vector<std::string> actions, std::function<void(HWND)> look = nullptr) {
    // The driver copies its callback for each call: the place in the list
    // lives outside it.
    auto next = std::make_shared<size_t>(0);
    qvplat::test::SetInputCallback([actions, look, next](HWND modal) -> std::optional<std::string> {
      if (look) look(modal);
      if (*next >= actions.size()) return std::nullopt;
      return actions[(*next)++];
    });
  }

  OPENFILENAMEW Classic(DWORD flags) {
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner_;
    ofn.lpstrFile = file_;
    ofn.nMaxFile = 260;
    ofn.lpstrFilter = u"ICC profiles\0*.icc;*.icm\0All files\0*.*\0";
    ofn.lpstrInitialDir = u"C:\\Forms";
    ofn.Flags = flags;
    return ofn;
  }

  static std::vector<std::u16string> ListItems(HWND list) {
    std::vector<std::u16string> items;
    const auto count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      WCHAR text[260] = {};
      SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      items.emplace_back(text);
    }
    return items;
  }

  HWND owner_ = nullptr;
  WCHAR file_[260] = {};
};

TEST_F(ChooserWindowTest, TheFileDialogListsTheFolderByTypeEntersFoldersAndReturnsTheFileChosen) {
  std::vector<std::vector<std::u16string>> seen;
  HWND ownerSeen = nullptr;
  Drive({"dblclick:1120=[Old]", "select:1136=All files", "dblclick:1120=c.icc"}, [&](HWND modal) {
    ownerSeen = GetWindow(modal, GW_OWNER);
    if (HWND list = GetDlgItem(modal, kFileList)) seen.push_back(ListItems(list));
  });
  OPENFILENAMEW ofn = Classic(OFN_FILEMUSTEXIST);
  ASSERT_TRUE(GetOpenFileNameW(&ofn));
  EXPECT_EQ(std::u16string(file_), u"C:\\Forms\\Old\\c.icc");
  EXPECT_EQ(ownerSeen, owner_);
  ASSERT_GE(seen.size(), 2u);
  // Folders first, then the files of the chosen type only.
  EXPECT_EQ(seen[0], (std::vector<std::u16string>{u"[..]", u"[Old]", u"a.icc"}));
  EXPECT_EQ(seen[1], (std::vector<std::u16string>{u"[..]", u"c.icc"}));
  const auto records = qvplat::test::FileDialogs();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_TRUE(records[0].chosen);
  EXPECT_EQ(records[0].path, u"C:\\Forms\\Old\\c.icc");
  // The owner is usable again once the dialog has gone.
  EXPECT_TRUE(IsWindowEnabled(owner_));
}

TEST_F(ChooserWindowTest, AMissingFileIsRefusedWithAMessageAndAnExistingOneAsksBeforeItIsReplaced) {
  qvplat::test::ScriptMessageBoxAnswers(std::vector<int>{IDOK});
  Drive({"type:1152=missing.icc", "click:1", "key:escape"});
  OPENFILENAMEW ofn = Classic(OFN_FILEMUSTEXIST);
  EXPECT_FALSE(GetOpenFileNameW(&ofn));
  auto boxes = qvplat::test::RecordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].request.text.find(u"missing.icc\nFile not found."), std::u16string::npos);

  // A save dialog over a file that exists asks; No keeps it open, Yes takes it.
  qvplat::test::ScriptMessageBoxAnswers(std::vector<int>{IDNO, IDYES});
  Drive({"type:1152=a.icc", "click:1", "click:1"});
  ofn = Classic(OFN_OVERWRITEPROMPT);
  ASSERT_TRUE(GetSaveFileNameW(&ofn));
  EXPECT_EQ(std::u16string(file_), u"C:\\Forms\\a.icc");
  boxes = qvplat::test::RecordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_NE(boxes[2].request.text.find(u"a.icc already exists."), std::u16string::npos);
}

TEST_F(ChooserWindowTest, TheColourChooserTakesASwatchOrTheTypedPartsAndKeepsAddedCustomColours) {
  COLORREF custom[16] = {};
  CHOOSECOLORW cc{};
  cc.lStructSize = sizeof cc;
  cc.hwndOwner = owner_;
  cc.lpCustColors = custom;
  cc.Flags = CC_RGBINIT;
  cc.rgbResult = RGB(1, 2, 3);
  std::u16string title;
  // The ninth basic colour is pure red.
  Drive({"click:" + std::to_string(kFirstBasic + 8), "click:" + std::to_string(kAddCustom), "click:1"},
        [&](HWND modal) {
          WCHAR text[64] = {};
          GetWindowTextW(modal, text, 64);
          title = text;
        });
  ASSERT_TRUE(ChooseColorW(&cc));
  EXPECT_EQ(title, u"Color");
  EXPECT_EQ(cc.rgbResult, RGB(255, 0, 0));
  EXPECT_EQ(custom[0], RGB(255, 0, 0));

  // The red part typed over the one shown; Escape cancels and keeps all.
  Drive({"click:" + std::to_string(kFirstBasic + 40), "type:" + std::to_string(kRed) + "=200", "click:1"});
  cc.rgbResult = 0;
  ASSERT_TRUE(ChooseColorW(&cc));
  EXPECT_EQ(cc.rgbResult, RGB(200, 0, 0));
  // By keys alone: the arrows move the choice in the grid, Enter is OK.
  Drive({"key:right", "key:down", "key:enter"});
  ASSERT_TRUE(ChooseColorW(&cc));
  EXPECT_EQ(cc.rgbResult, RGB(255, 255, 0));
  cc.rgbResult = RGB(200, 0, 0);
  Drive({"key:escape"});
  EXPECT_FALSE(ChooseColorW(&cc));
  EXPECT_EQ(cc.rgbResult, RGB(200, 0, 0));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
}

TEST_F(ChooserWindowTest, TheFontChooserTakesFaceStyleAndSizeAndRefusesASizeOutOfRange) {
  LOGFONTW font{};
  font.lfHeight = -16;
  std::memcpy(font.lfFaceName, u"Arial", 12);
  CHOOSEFONTW cf{};
  cf.lStructSize = sizeof cf;
  cf.hwndOwner = owner_;
  cf.lpLogFont = &font;
  cf.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_LIMITSIZE;
  cf.nSizeMin = 8;
  cf.nSizeMax = 48;
  std::u16string sizeShown;
  Drive({"select:" + std::to_string(kStyleList) + "=Bold Italic", "select:" + std::to_string(kSizeList) + "=24",
         "click:1"},
        [&](HWND modal) {
          WCHAR text[16] = {};
          GetDlgItemTextW(modal, kSizeEdit, text, 16);
          if (sizeShown.empty()) sizeShown = text;
        });
  ASSERT_TRUE(ChooseFontW(&cf));
  EXPECT_EQ(sizeShown, u"12");  // the initial 16 pixels at 96 dpi
  EXPECT_EQ(std::u16string(font.lfFaceName), u"Arial");
  EXPECT_EQ(font.lfHeight, -32);
  EXPECT_EQ(font.lfWeight, FW_BOLD);
  EXPECT_EQ(font.lfItalic, 1);
  EXPECT_EQ(cf.iPointSize, 240);

  // "924" (typed before the "24" shown) lies beyond the range: the chooser says so and stays open.
  qvplat::test::ScriptMessageBoxAnswers(std::vector<int>{IDOK});
  Drive({"type:" + std::to_string(kSizeEdit) + "=9", "click:1", "key:escape"});
  EXPECT_FALSE(ChooseFontW(&cf));
  EXPECT_EQ(cf.iPointSize, 240);
  const auto boxes = qvplat::test::RecordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].request.text, u"Size must be between 8 and 48 points.");
}

}  // namespace
