// The favorites working copy: selection, entries held in memory beside the
// stored ones, the value of a feature for the selected entry and deletion.
#include <gtest/gtest.h>

#include "tests/ui/favorites/favorites_test_support.h"
#include "ui/favorites/favoritedatacache.h"

namespace {

using favtest::FavoritesTest;

// These tests drive a favorites cache built over the fixture's facade. SetUp stores one user
// favorite, "Mine", which lands at index 3 behind the three built-in entries. Each test then
// builds its own cache, so any option that decides the initial selection has to be set before the
// cache is constructed. Entries from FileEntry exist in the cache's list only and may share a name
// with a stored favorite, which is how the tests tell list and store apart.
class WorkingCopyTest : public FavoritesTest {
 protected:
  void SetUp() override {
    FavoritesTest::SetUp();
    Qvpf::CUICmd_Favorite store(&facade_);
    // "Mine" is saved while this is 4Up and the setting then returns to None, so a later read of
    // 4Up can only come from the stored favorite.
    Set("MultipleUp", "4Up");
    SaveUser(store, u"Mine", u"mine");
    Set("MultipleUp", "None");
  }
  std::unique_ptr<Qvpf::FavoriteEntry> FileEntry(const std::u16string& name,
                                                 std::map<std::string, std::u16string> values) {
    auto entry = std::make_unique<Qvpf::FavoriteEntry>();
    entry->loadedName = entry->currentName = name;
    entry->values = std::move(values);
    // This flag marks the entry as held in memory, so deleting it must leave a stored favorite of
    // the same name alone.
    entry->fromFile = true;
    return entry;
  }
};

TEST_F(WorkingCopyTest, SelectsTheShownFavoriteWhileItIsUnchanged) {
  facade_.SetOptionWide("FavoriteCurrentSelName", u"Mine");
  // The remembered name counts only while the settings are unchanged: "False" selects index 3,
  // "True" falls back to index 0, whose comment is empty.
  for (const auto& [changed, selected] : {std::pair{"False", 3}, std::pair{"True", 0}}) {
    Set("IsFavoriteChanged", changed);
    Qvpf::CFavoriteDataCache cache(&facade_);
    EXPECT_EQ(cache.GetSelectedIndex(), selected) << changed;
    EXPECT_EQ(cache.GetSelected()->comment, selected == 3 ? u"mine" : u"");
  }
}

TEST_F(WorkingCopyTest, AppendSelectsOnANameClash) {
  Qvpf::CFavoriteDataCache cache(&facade_);
  cache.Append(FileEntry(u"New", {}));
  EXPECT_EQ(cache.GetSelectedIndex(), 0);
  // "New" took index 4 without moving the selection; this second "Mine" becomes index 5 and is
  // selected because its name is already in the list.
  cache.Append(FileEntry(u"Mine", {}));
  EXPECT_EQ(cache.GetSelectedIndex(), 5);
  EXPECT_TRUE(cache.Contains(u"New"));
  EXPECT_EQ(cache.IndexOf(u"Mine"), 3);
  // An unknown name also gives 0, the index of the first entry, so only Contains can tell the two
  // apart.
  EXPECT_EQ(cache.IndexOf(u"Nobody"), 0);
  std::vector<std::u16string> names;
  cache.CollectNames(names);
  EXPECT_EQ(names.size(), 6u);
}

TEST_F(WorkingCopyTest, ValuesOfStoredAndFileEntries) {
  Qvpf::CFavoriteDataCache cache(&facade_);
  // The clash puts this entry at index 4, beside the stored "Mine" at 3.
  cache.Append(FileEntry(u"Mine", {{"MultipleUp", u"6Up"}, {"Copies", u"0x10"}}));
  Set("MailNotify", "On");
  struct Case {
    int32_t selected;
    const char* feature;
    std::u16string value;
    bool isDefault;
  } cases[] = {
      {3, "MultipleUp", u"4Up", false},   // stored
      {3, "Orientation", u"Portrait", true},
      {4, "MultipleUp", u"6Up", false},   // the file's, though the name is a stored one
      {4, "Orientation", u"Portrait", true},
      {1, "MultipleUp", u"2Up", false},   // a built-in's own
      {1, "MailNotify", u"On", false},    // external: the current setting
  };
  for (const Case& c : cases) {
    cache.SetSelectedIndex(c.selected);
    std::u16string value;
    // Starting from the opposite of the expected flag makes the check fail if GetValue leaves it
    // unwritten.
    bool isDefault = !c.isDefault;
    EXPECT_TRUE(cache.GetValue(c.feature, value, isDefault)) << c.feature;
    EXPECT_EQ(value, c.value) << c.selected << " " << c.feature;
    EXPECT_EQ(isDefault, c.isDefault) << c.selected << " " << c.feature;
  }
  cache.SetSelectedIndex(4);
  int32_t number = 0;
  bool isDefault = true;
  EXPECT_TRUE(cache.GetValueInt("Copies", number, isDefault));
  // The text "0x10" is read as hexadecimal, giving 16.
  EXPECT_EQ(number, 16);
  std::map<std::string, std::u16string> values;
  EXPECT_TRUE(cache.CollectValues(values));
  // Only the two values the file gave are collected; defaults such as Orientation are not added.
  EXPECT_EQ(values.size(), 2u);
  cache.SetSelectedIndex(3);
  values.clear();
  EXPECT_TRUE(cache.CollectValues(values));
  EXPECT_EQ(values["MultipleUp"], u"4Up");
  // The list ends at index 4, so 9 names no entry and the read must fail.
  cache.SetSelectedIndex(9);
  std::u16string value;
  EXPECT_FALSE(cache.GetValue("MultipleUp", value, isDefault));
}

TEST_F(WorkingCopyTest, DeletingAFileEntryLeavesTheStore) {
  Qvpf::CFavoriteDataCache cache(&facade_);
  cache.Append(FileEntry(u"Mine", {}));
  ASSERT_EQ(cache.GetSelectedIndex(), 4);
  EXPECT_TRUE(cache.DeleteCurrent());
  // The first entry of the name leaves the list; the store keeps "Mine".
  EXPECT_EQ(cache.Entries().size(), 4u);
  EXPECT_TRUE(cache.Store().IsStored(u"Mine"));
}

TEST_F(WorkingCopyTest, DeletingTheShownFavoriteShowsTheDefaultOne) {
  facade_.SetOptionWide("FavoriteCurrentSelName", u"Mine");
  Set("IsFavoriteChanged", "False");
  Qvpf::CFavoriteDataCache cache(&facade_);
  ASSERT_EQ(cache.GetSelectedIndex(), 3);
  EXPECT_TRUE(cache.DeleteCurrent());
  EXPECT_FALSE(cache.Store().IsStored(u"Mine"));
  std::u16string shown;
  facade_.GetOptionWide("FavoriteCurrentSelName", shown);
  EXPECT_EQ(shown, kStandard);
  EXPECT_EQ(cache.GetSelectedIndex(), 0);
  // A built-in is never deleted.
  cache.SetSelectedIndex(2);
  // The call reports success even for a built-in, so the unchanged count of three entries is what
  // shows that nothing was removed.
  EXPECT_TRUE(cache.DeleteCurrent());
  EXPECT_EQ(cache.Entries().size(), 3u);
}

}  // namespace
