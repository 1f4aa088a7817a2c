// The watermark editor and the watermark choice over the installed sample
// printer: a new watermark from the editor's defaults stored on OK, the
// checks of OK in their order, the normalisation by type, the choosers and
// the positions, Cancel; the watermark menu, its actions and the summary;
// the check of the current watermark when a tab becomes active, and the
// preview's settings.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/description/resourcehandler.h"
#include "framework/storage/userregistry.h"
#include "framework/util/strutil.h"
#include "tests/ui/display/controls/controls_fixture.h"
#include "tests/ui/specialpages/sp_dialog_fixture.h"
#include "ui/catalogue/displayclasses.h"
#include "ui/display/commands/uicmd_opendlg.h"
#include "ui/display/ctrcreator.h"
#include "ui/display/dspcreator.h"
#include "ui/display/layout/layouthandler.h"
#include "ui/display/layout/layouttypetable.h"
#include "ui/watermark/choice/menuaction_delwm.h"
#include "ui/watermark/choice/menuaction_newwm.h"
#include "ui/watermark/watermarkcheck.h"
#include "ui/watermark/watermarklist.h"
#include "ui/watermark/wmsettings.h"

namespace {

using Qvpf::CWaterMarkList;

class WatermarkEditorTest : public sptest::SpecialPagesDialogTest {
 protected:
  void SetUp() override {
    SpecialPagesDialogTest::SetUp();
    if (IsSkipped()) return;
    ClearUserWatermarks();
    // The item-based file dialog of the bitmap button is a COM class.
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
  }
  void TearDown() override {
    CoUninitialize();
    SpecialPagesDialogTest::TearDown();
  }

  CWaterMarkList* List() { return CWaterMarkList::GetInstance(&facade_); }
  void ClearUserWatermarks() {
    std::vector<std::u16string> names;
    ASSERT_EQ(List()->GetNames(names), S_OK);
    for (const std::u16string& name : names)
      if (List()->IsUserDefined(name)) List()->DeleteWatermark(&facade_, name);
  }
  std::vector<std::u16string> Names() {
    std::vector<std::u16string> names;
    EXPECT_EQ(List()->GetNames(names), S_OK);
    return names;
  }
  std::u16string Wide(const std::string& feature) {
    std::u16string text;
    if (FAILED(facade_.GetOptionWide(feature, text))) text.clear();
    return text;
  }
  int32_t Int(const std::string& feature) {
    int32_t value = -12345;
    facade_.GetOptionInt(feature, value);
    return value;
  }
  LOGFONTW Font() {
    LOGFONTW font{};
    DWORD size = sizeof font;
    EXPECT_EQ(facade_.GetValue("wmLogfont", reinterpret_cast<BYTE*>(&font), &size), S_OK);
    return font;
  }
  void SetWide(const std::string& feature, const std::u16string& value) {
    ASSERT_EQ(Qvpf::WriteWideSetting(&facade_, feature, value), S_OK) << feature;
  }
  // The captions of the message boxes shown since the last call.
  std::vector<std::u16string> Boxes() {
    std::vector<std::u16string> captions;
    for (const auto& box : qvplat::test::RecordedMessageBoxes()) captions.push_back(box.request.caption);
    qvplat::test::ClearMessageBoxes();
    return captions;
  }
  static std::u16string ItemText(HWND dialog, int id) {
    WCHAR text[128] = {};
    GetDlgItemTextW(dialog, id, text, 128);
    return text;
  }

  // The editor as the menu's New (or Edit) opens it, serving `actions` one
  // by one; `look` sees the innermost window before each.
  INT_PTR Edit(bool isNew, std::vector<std::string> actions, const std::function<void(HWND)>& look = nullptr) {
    facade_.SetOptionString("IsNewWatermark", isNew ? "True" : "False");
    size_t next = 0;
    qvplat::test::SetInputCallback([&](HWND modal) -> std::optional<std::string> {
      if (look) look(modal);
      if (next >= actions.size()) return std::nullopt;
      return actions[next++];
    });
    const INT_PTR result = Qvpf::OpenLayoutDialog(&owner_, &facade_, "DLG_D026_EditWatermark", nullptr, nullptr);
    qvplat::test::SetInputCallback(nullptr);
    return result;
  }
  std::unique_ptr<Qvpf::CMenuEntry> Entry(const std::string& name) {
    Qvpf::CCtrCreator creator(&owner_, &facade_);
    return std::unique_ptr<Qvpf::CMenuEntry>(creator.CreateMenu(nullptr, Qvpf::kLayoutMenuItem, name, 100));
  }
  static std::vector<std::u16string> Texts(const Qvpf::CMenuEntry& entry) {
    std::vector<std::u16string> texts;
    for (const MENUITEMINFOW& item : entry.GetItems()) texts.push_back(item.dwTypeData);
    return texts;
  }

  Qvpf::CLayoutHandler layout_;
  std::unique_ptr<Qvpf::CResourceHandler> resources_;
  ctrltest::TestUIInfo owner_{Qvpf::kUiKindDocument};
};

TEST_F(WatermarkEditorTest, ANewWatermarkStartsFromTheDefaultsAndIsStoredOnOk) {
  SetWide("wmName", u"Draft");
  ASSERT_EQ(List()->LoadWatermark(&facade_, u"Draft"), S_OK);
  std::u16string shownName;
  std::u16string shownText;
  const INT_PTR result = Edit(true, {"click:1"}, [&](HWND modal) {
    if (shownName.empty()) {
      shownName = ItemText(modal, 41002);
      shownText = ItemText(modal, 41003);
    }
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(shownName, u"New Watermark");
  EXPECT_EQ(shownText, u"Sample");
  EXPECT_EQ(Wide("wmName"), u"New Watermark");
  EXPECT_EQ(Wide("wmOldName"), u"Draft");
  EXPECT_TRUE(List()->IsUserDefined(u"New Watermark"));
  // Stored from the editor's defaults (the predefined font of "Draft" not
  // among them), as a text watermark.
  EXPECT_EQ(Int("wmScale"), 100);
  std::string option;
  facade_.GetOptionString("IsOpenWatermarkDialog", option);
  EXPECT_EQ(option, "False");
  facade_.GetOptionString("wmPreviewPaperSize", option);
  std::string paper;
  facade_.GetOptionString("PaperSize", paper);
  EXPECT_EQ(option, paper);
}

TEST_F(WatermarkEditorTest, OkRefusesAPredefinedNameABitmapWithoutFileAndAFullListAndCancelRestores) {
  // Editing a predefined watermark under its own name: the dialog stays
  // open; Cancel then puts every setting back, and the editor still counts
  // as open.
  ASSERT_EQ(List()->LoadWatermark(&facade_, u"Confidential"), S_OK);
  EXPECT_EQ(Edit(false, {"select:41004=Time Stamp", "click:1", "click:2"}), IDCANCEL);
  EXPECT_EQ(Boxes(), std::vector<std::u16string>{u"Watermark Name"});
  EXPECT_EQ(Wide("wmName"), u"Confidential");
  std::string option;
  facade_.GetOptionString("wmType", option);
  EXPECT_EQ(option, "Text");
  facade_.GetOptionString("IsOpenWatermarkDialog", option);
  EXPECT_EQ(option, "True");

  // A bitmap watermark without its file.
  EXPECT_EQ(Edit(true, {"select:41004=Bitmap", "click:1", "click:2"}), IDCANCEL);
  EXPECT_EQ(Boxes(), std::vector<std::u16string>{u"Bitmap Watermark"});

  // Four user watermarks fill the list: New refuses at once, OK too.
  for (const char16_t* name : {u"U1", u"U2", u"U3", u"U4"}) ASSERT_EQ(List()->SaveWatermark(&facade_, name), S_OK);
  auto entry = Entry("MI_NewWatermark");
  ASSERT_NE(entry, nullptr);
  facade_.SetOptionString("IsNewWatermark", "False");
  EXPECT_TRUE(entry->HandleCommand(100));
  EXPECT_EQ(Boxes(), std::vector<std::u16string>{u"Limit Reached"});
  facade_.GetOptionString("IsNewWatermark", option);
  EXPECT_EQ(option, "False");
  EXPECT_EQ(Edit(true, {"click:1", "click:2"}), IDCANCEL);
  EXPECT_EQ(Boxes(), std::vector<std::u16string>{u"Limit Reached"});
  // Editing a stored one under its own name overwrites it without a
  // question, even with the list full; a new name is refused.
  ASSERT_EQ(List()->LoadWatermark(&facade_, u"U2"), S_OK);
  SetWide("wmText", u"Changed");
  EXPECT_EQ(Edit(false, {"click:1"}), IDOK);
  EXPECT_TRUE(Boxes().empty());
  ASSERT_EQ(List()->LoadWatermark(&facade_, u"U2"), S_OK);
  EXPECT_EQ(Wide("wmText"), u"Changed");
  SetWide("wmName", u"U5");
  EXPECT_EQ(Edit(false, {"click:1", "click:2"}), IDCANCEL);
  EXPECT_EQ(Boxes(), std::vector<std::u16string>{u"Limit Reached"});
}

TEST_F(WatermarkEditorTest, TheNameBoxRefusesBlanksAndTheOverwriteQuestionKeepsTheDialogOpen) {
  ASSERT_EQ(List()->SaveWatermark(&facade_, u"Mine"), S_OK);
  ASSERT_EQ(List()->LoadWatermark(&facade_, u""), S_OK);
  // Three blanks are no name, whatever the minimum length: the message
  // says so rather than that the name is too long.
  SetWide("wmName", u"   ");
  EXPECT_EQ(Edit(false, {"click:1", "key:Escape"}), IDCANCEL);
  const std::vector<std::u16string> boxes = Boxes();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.front(), u"Name Required");
  EXPECT_FALSE(List()->IsUserDefined(u"   "));
  // A name that another user watermark has asks first: Cancel keeps the
  // dialog open, OK stores over it.
  SetWide("wmName", u"");
  qvplat::test::ScriptMessageBoxAnswers({IDCANCEL, IDOK});
  EXPECT_EQ(Edit(false, {"type:41002=Mine", "click:1", "click:1"}), IDOK);
  EXPECT_EQ(Boxes(), (std::vector<std::u16string>{u"Confirm Replace", u"Confirm Replace"}));
  EXPECT_EQ(Wide("wmName"), u"Mine");
}

TEST_F(WatermarkEditorTest, ChoosersWriteTheirSettingsAndAnotherPositionClearsTheOffsets) {
  ASSERT_EQ(List()->LoadWatermark(&facade_, u""), S_OK);
  LOGFONTW font = Font();
  font.lfHeight = 36;
  ASSERT_EQ(facade_.SetValue("wmLogfont", reinterpret_cast<const BYTE*>(&font), sizeof font), S_OK);
  ASSERT_EQ(facade_.SetOptionInt("wmColor", 0x123456), S_OK);
  ASSERT_EQ(facade_.SetOptionInt("wmHorizontal", 50), S_OK);
  qvplat::test::ClearFileDialogs();
  EXPECT_EQ(Edit(false, {"type:41002=Stamp", "click:41012", "font:24,DejaVu Sans,bold", "click:41013",
                         "color:0x0000ff", "click:41020", "click:1"}),
            IDOK);
  const auto fonts = qvplat::test::FontDialogs();
  ASSERT_EQ(fonts.size(), 1u);
  EXPECT_EQ(fonts[0].height, -MulDiv(36, 96, 72));
  EXPECT_EQ(fonts[0].flags, 0x42043u);
  EXPECT_EQ(fonts[0].sizeMin, 8);
  EXPECT_EQ(fonts[0].sizeMax, 200);
  EXPECT_EQ(Font().lfHeight, 24);
  EXPECT_EQ(Font().lfWeight, FW_BOLD);
  const auto colours = qvplat::test::ColorDialogs();
  ASSERT_EQ(colours.size(), 1u);
  EXPECT_EQ(colours[0].initial, 0x123456u);
  EXPECT_EQ(colours[0].custom[0], 0x123456u);
  EXPECT_EQ(colours[0].custom[1], 0xFFFFFFu);
  EXPECT_EQ(Int("wmColor"), 255);
  std::string position;
  facade_.GetOptionString("wmPosition", position);
  EXPECT_EQ(position, "LeftTop");
  EXPECT_EQ(Int("wmHorizontal"), 0);
  EXPECT_TRUE(List()->IsUserDefined(u"Stamp"));

  // The position already checked keeps the offsets.
  ASSERT_EQ(facade_.SetOptionInt("wmVertical", 70), S_OK);
  EXPECT_EQ(Edit(false, {"click:41020", "click:1"}), IDOK);
  EXPECT_EQ(Int("wmVertical"), 70);
}

TEST_F(WatermarkEditorTest, ABitmapWatermarkKeepsItsFileAndLosesTheTextSettings) {
  ASSERT_TRUE(CreateDirectoryW(u"C:\\Pictures", nullptr));
  HANDLE file = CreateFileW(u"C:\\Pictures\\logo.bmp", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
  ASSERT_EQ(facade_.SetOptionString("WatermarkOptions", "Transparency"), S_OK);
  qvplat::test::ClearFileDialogs();
  EXPECT_EQ(Edit(true, {"select:41004=Bitmap", "click:41011", "file:C:\\Pictures\\logo.bmp", "click:1"}), IDOK);
  const auto files = qvplat::test::FileDialogs();
  ASSERT_EQ(files.size(), 1u);
  ASSERT_EQ(files[0].filters.size(), 1u);
  EXPECT_EQ(files[0].filters[0].second, u"*.bmp");
  EXPECT_EQ(Wide("wmBitmap"), u"C:\\Pictures\\logo.bmp");
  EXPECT_EQ(Int("wmAngle"), 0);
  EXPECT_EQ(Int("wmColor"), 0);
  std::string options;
  facade_.GetOptionString("WatermarkOptions", options);
  std::string pdl;
  facade_.GetOptionString("PDLKind", pdl);
  EXPECT_EQ(pdl, "PS");
  EXPECT_EQ(options, "Background");
  EXPECT_TRUE(List()->IsUserDefined(u"New Watermark"));
}

TEST_F(WatermarkEditorTest, TheMenuListsTheWatermarksLoadsTheChoiceAndDisablesDeletingAPredefinedOne) {
  ASSERT_EQ(List()->SaveWatermark(&facade_, u"Mine"), S_OK);
  ASSERT_EQ(List()->LoadWatermark(&facade_, u""), S_OK);
  auto items = Entry("MI_Watermark");
  ASSERT_NE(items, nullptr);
  EXPECT_EQ(Texts(*items), (std::vector<std::u16string>{u"None", u"Confidential", u"Draft", u"Date Stamp", u"Mine"}));
  EXPECT_NE(items->GetItems()[0].fState & MFS_CHECKED, 0u);
  EXPECT_TRUE(items->HandleCommand(101));
  EXPECT_EQ(Wide("wmName"), u"Confidential");
  EXPECT_EQ(Wide("wmText"), u"CONFIDENTIAL");
  auto del = Entry("MI_DeleteWatermark");
  ASSERT_NE(del, nullptr);
  EXPECT_NE(del->GetItems()[0].fState & MFS_DISABLED, 0u);
  EXPECT_EQ(Texts(*Entry("MI_NewWatermark")), std::vector<std::u16string>{u"New..."});

  // The first item loads no watermark.
  items = Entry("MI_Watermark");
  EXPECT_TRUE(items->HandleCommand(100));
  EXPECT_EQ(Wide("wmName"), u"");
  // Deleting the user watermark after OK removes it; Cancel keeps it.
  ASSERT_EQ(List()->LoadWatermark(&facade_, u"Mine"), S_OK);
  del = Entry("MI_DeleteWatermark");
  EXPECT_EQ(del->GetItems()[0].fState & MFS_DISABLED, 0u);
  qvplat::test::ScriptMessageBoxAnswers({IDCANCEL, IDOK});
  EXPECT_TRUE(del->HandleCommand(100));
  EXPECT_TRUE(List()->IsUserDefined(u"Mine"));
  EXPECT_TRUE(del->HandleCommand(100));
  EXPECT_FALSE(List()->IsUserDefined(u"Mine"));
  EXPECT_EQ(Boxes(), (std::vector<std::u16string>{u"Confirm Delete", u"Confirm Delete"}));
  // With no watermark the deletion is refused and changes nothing.
  qvplat::test::ScriptMessageBoxAnswers(std::vector<int>{IDOK});
  EXPECT_FALSE(del->HandleCommand(100));
}

TEST_F(WatermarkEditorTest, TheTabsCheckAddsAForeignWatermarkOrDropsItAndSettlesAChangedOne) {
  SetWide("wmName", u"Foreign");
  Qvpf::CheckCurrentWatermark(&facade_, nullptr);
  EXPECT_EQ(Boxes(), std::vector<std::u16string>{u"Watermark Added"});
  EXPECT_TRUE(List()->IsUserDefined(u"Foreign"));

  // A changed user watermark: OK stores the change, Cancel reloads.
  SetWide("wmText", u"Edited");
  qvplat::test::ScriptMessageBoxAnswers(std::vector<int>{IDOK});
  Qvpf::CheckCurrentWatermark(&facade_, nullptr);
  EXPECT_EQ(Boxes(), std::vector<std::u16string>{u"Watermark Changed"});
  EXPECT_FALSE(List()->IsModified(&facade_));
  SetWide("wmText", u"Edited again");
  qvplat::test::ScriptMessageBoxAnswers(std::vector<int>{IDCANCEL});
  Qvpf::CheckCurrentWatermark(&facade_, nullptr);
  EXPECT_EQ(Wide("wmText"), u"Edited");

  // With the list full, a foreign name falls back to no watermark; so does
  // one the store cannot key, though the list has room.
  for (const char16_t* name : {u"U2", u"U3", u"U4"}) ASSERT_EQ(List()->SaveWatermark(&facade_, name), S_OK);
  Boxes();
  SetWide("wmName", u"Another");
  Qvpf::CheckCurrentWatermark(&facade_, nullptr);
  EXPECT_EQ(Boxes(), std::vector<std::u16string>{u"Watermark Not Added"});
  EXPECT_EQ(Wide("wmName"), u"");
  EXPECT_FALSE(List()->IsUserDefined(u"Another"));
  ASSERT_EQ(List()->DeleteWatermark(&facade_, u"U4"), S_OK);
  const std::u16string unkeyable(64, u'x');
  if (SUCCEEDED(facade_.SetOptionWide("wmName", unkeyable)) && Wide("wmName") == unkeyable) {
    Boxes();
    Qvpf::CheckCurrentWatermark(&facade_, nullptr);
    EXPECT_EQ(Boxes(), std::vector<std::u16string>{u"Watermark Not Added"});
    EXPECT_EQ(Wide("wmName"), u"");
  }
}

TEST_F(WatermarkEditorTest, ThePreviewTakesTheDocumentsPaperAndOrientation) {
  ASSERT_EQ(facade_.SetOptionString("Orientation", "Landscape"), S_OK);
  std::string paper;
  ASSERT_EQ(facade_.GetOptionString("PaperSize", paper), S_OK);
  Qvpf::InitWatermarkPreviewSettings(&facade_);
  std::string value;
  facade_.GetOptionString("wmPreviewOrientation", value);
  EXPECT_EQ(value, "Landscape");
  facade_.GetOptionString("wmPreviewPaperSize", value);
  EXPECT_EQ(value, paper);
  facade_.GetOptionString("wmPreviewInColor", value);
  EXPECT_EQ(value, "On");
}

}  // namespace
