// The paper and tray menus: one separator between the standard sizes and
// the forms after them (hidden sizes skipped) and the positions of the ids
// after it, the custom size's text from its format and its dialog in place
// of a choice, the trays' reported paper, and the check marks of the
// dialogs' items.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/ui/tabs/paperoutput/paperoutput_fixture.h"
#include "ui/display/ctrcreator.h"
#include "ui/tabs/paperoutput/menuaction_paperdialogs.h"
#include "ui/tabs/paperoutput/menuitems_inputbin.h"
#include "ui/tabs/paperoutput/menuitems_papersize.h"

namespace {

using Qvpf::CMenuEntry;
using Qvpf::CMenuItems_InputBin;
using Qvpf::CMenuItems_PaperSize;

class PaperMenuTest : public potest::PaperOutputTest {
 protected:
  std::unique_ptr<CMenuEntry> Entry(const std::string& name) {
    Qvpf::CCtrCreator creator(&owner_, &data_);
    return std::unique_ptr<CMenuEntry>(creator.CreateMenu(host_, Qvpf::kLayoutMenuItem, name, 100));
  }
  static std::vector<std::u16string> Texts(const CMenuEntry& entry) {
    std::vector<std::u16string> texts;
    for (const MENUITEMINFOW& item : entry.GetItems())
      texts.push_back(item.fType == MFT_SEPARATOR ? u"-" : std::u16string(item.dwTypeData));
    return texts;
  }
};

TEST_F(PaperMenuTest, OneSeparatorAfterTheLastStandardSizeBeforeTheForms) {
  data_.formTypes = {{"A4", 0}, {"A3", 0}, {"Letter", 2}, {"Postcard", 0}, {"SpecifySize", 1}};
  auto entry = Entry("MI_PaperSize");
  auto* sizes = dynamic_cast<CMenuItems_PaperSize*>(entry.get());
  ASSERT_NE(sizes, nullptr);
  const std::vector<std::u16string> texts = Texts(*sizes);
  ASSERT_EQ(texts.size(), 6u);
  EXPECT_EQ(texts[2], u"-");
  EXPECT_EQ(sizes->GetSeparatorCommandId(), 102);
  // The ids after the separator stand for the third size on.
  EXPECT_EQ(sizes->IndexOfCommand(101), 1u);
  EXPECT_EQ(sizes->IndexOfCommand(103), 2u);
  EXPECT_EQ(sizes->IndexOfCommand(105), 4u);
  // The custom size fills its format with the dimensions in millimetres;
  // a conversion it does not supply stays as it stands.
  EXPECT_EQ(texts[5], u"Custom 210 x 297 mm %d");

  // A hidden size is skipped when the next size is looked for.
  handler_.optionKinds["MenuPaperSize"] = {{"A3", 9}};
  data_.formTypes = {{"A4", 0}, {"A3", 0}, {"Letter", 1}, {"Postcard", 0}, {"SpecifySize", 0}};
  entry = Entry("MI_PaperSize");
  EXPECT_EQ(Texts(*entry), (std::vector<std::u16string>{u"A4 (210 x 297 mm)", u"-", u"Letter", u"Postcard",
                                                        u"Custom 210 x 297 mm %d"}));
  // Without the transition there is no separator.
  handler_.optionKinds.clear();
  data_.formTypes = {{"A4", 0}, {"A3", 0}};
  EXPECT_EQ(Texts(*Entry("MI_PaperSize")).size(), 5u);
}

TEST_F(PaperMenuTest, ChoosingASizeChangesItTheCustomSizeOpensItsDialog) {
  data_.formTypes = {{"A4", 0}, {"A3", 0}, {"Letter", 2}};
  auto entry = Entry("MI_PaperSize");
  ASSERT_NE(entry, nullptr);
  // The separator's own id chooses nothing.
  EXPECT_TRUE(entry->HandleCommand(102));
  EXPECT_TRUE(entry->HandleCommand(103));
  std::string size;
  ASSERT_EQ(manager_->GetOptionString("MenuPaperSize", size), S_OK);
  EXPECT_EQ(size, "Letter");
  EXPECT_TRUE(entry->HandleCommand(105));
  ASSERT_EQ(manager_->GetOptionString("MenuPaperSize", size), S_OK);
  EXPECT_EQ(size, "Letter");
  EXPECT_FALSE(entry->HandleCommand(99));
}

TEST_F(PaperMenuTest, TraysShowTheirReportedPaper) {
  Bidi(false);  // the menu shows the reports whatever the communication
  auto entry = Entry("MI_InputBin");
  ASSERT_NE(dynamic_cast<CMenuItems_InputBin*>(entry.get()), nullptr);
  EXPECT_EQ(Texts(*entry), (std::vector<std::u16string>{u"Auto Select",
                                                        u"Tray 1 - A4, Long Edge Feed, Tab Stock 2, Blue",
                                                        u"Bypass Tray",
                                                        u"Tray 2 - 210x297mm, Short Edge Feed, Card [A]",
                                                        u"Tray 3"}));
  // A front-and-back feeding device names the directions the other way.
  Set("pfsst_FeedDirection", "FB");
  EXPECT_EQ(Texts(*Entry("MI_InputBin"))[1], u"Tray 1 - A4, Short Edge Feed, Tab Stock 2, Blue");
}

TEST_F(PaperMenuTest, DialogItemsAreCheckedWhileTheirFunctionIsInUse) {
  struct Case {
    const char* item;
    const char* feature;
    const char* option;
    bool checked;
  };
  const Case cases[] = {
      {"MI_MixedSizeSettings", "EnableMixSizePrint", "False", false},
      {"MI_MixedSizeSettings", "EnableMixSizePrint", "True", true},
      {"MI_SeparatorsCovers", "AddFrontCover", "Off", false},
      {"MI_SeparatorsCovers", "AddFrontCover", "On", true},
      {"MI_TransparencySeparators", "SeparatorOptions", "None", false},
      {"MI_TransparencySeparators", "SeparatorOptions", "Blank", true},
      {"MI_TransparencySeparators", "SeparatorOptions", "Printed", true},
  };
  for (const Case& c : cases) {
    Set(c.feature, c.option);
    auto entry = Entry(c.item);
    ASSERT_NE(entry, nullptr) << c.item;
    ASSERT_EQ(entry->GetItems().size(), 1u) << c.item;
    EXPECT_EQ((entry->GetItems()[0].fState & MFS_CHECKED) != 0, c.checked) << c.item << " " << c.option;
  }
}

}  // namespace
