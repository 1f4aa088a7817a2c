// The edit dialog's commit over the PostScript sample's store: entries are
// paired with stored favorites by the identity they were loaded with, and
// renames, comments and appends never move one favorite's data onto
// another.
#include <gtest/gtest.h>

#include "tests/ui/favorites/favorites_test_support.h"
#include "ui/favorites/edit/favoritecommit.h"
#include "ui/favorites/favoritedatacache.h"

namespace {

using favtest::FavoritesTest;

// Edits a favorites cache the way the dialog does, commits it and reads the store back. The setup
// stores A with 4Up and B with 2Up, each with its own comment, so a value that lands on the wrong
// favorite is visible at once. Saving takes the current settings, which is why each Set comes
// before its SaveUser; the last Set returns to None so that a later 4Up or 2Up can only come from
// the store. An entry carries two names: the one it was loaded with, which ties it to the store,
// and the current one, which the user edits.
class FavoriteCommitTest : public FavoritesTest {
 protected:
  void SetUp() override {
    FavoritesTest::SetUp();
    Qvpf::CUICmd_Favorite store(&facade_);
    Set("MultipleUp", "4Up");
    SaveUser(store, u"A", u"comment a");
    Set("MultipleUp", "2Up");
    SaveUser(store, u"B", u"comment b");
    Set("MultipleUp", "None");
  }
  // The lookup goes by the current name, so a renamed entry is found under its new name. The name
  // must be in the cache, because the index is used as it comes.
  Qvpf::FavoriteEntry& Entry(Qvpf::CFavoriteDataCache& cache, const std::u16string& name) {
    return *cache.Entries()[static_cast<size_t>(cache.IndexOf(name))];
  }
  std::vector<std::u16string> Names() { return Qvpf::CUICmd_Favorite(&facade_).ReadNames(); }
  std::vector<std::u16string> UserNames() {
    std::vector<std::u16string> names = Names();
    // The first three names are not the ones saved by the setup; the user's favorites follow them.
    // The list must hold at least three names.
    names.erase(names.begin(), names.begin() + 3);
    return names;
  }
};

TEST_F(FavoriteCommitTest, SwappedNamesSwapNamesCommentsAndPlaces) {
  {
    Qvpf::CFavoriteDataCache cache(&facade_);
    Qvpf::FavoriteEntry& a = Entry(cache, u"A");
    // Both entries are looked up before either is renamed: once A is called B, a search for B
    // would have two candidates.
    Qvpf::FavoriteEntry& b = Entry(cache, u"B");
    a.currentName = u"B";
    b.currentName = u"A";
    Qvpf::CommitFavorites(cache);
  }
  // The list showed the old A first, now named B.
  EXPECT_EQ(UserNames(), (std::vector<std::u16string>{u"B", u"A"}));
  EXPECT_EQ(Read(u"B", u"MultipleUp"), u"4Up");
  EXPECT_EQ(Read(u"B", u"Comment"), u"comment a");
  EXPECT_EQ(Read(u"A", u"MultipleUp"), u"2Up");
  EXPECT_EQ(Read(u"A", u"Comment"), u"comment b");
}

TEST_F(FavoriteCommitTest, ImportedEntryAboveTheStoredOneOfItsNameIsAppended) {
  {
    Qvpf::CFavoriteDataCache cache(&facade_);
    auto imported = std::make_unique<Qvpf::FavoriteEntry>();
    // The loaded name equals that of a stored favorite on purpose. The name alone would pair this
    // entry with the stored A; the mark for a file entry keeps them apart.
    imported->loadedName = imported->currentName = u"A";
    imported->values["MultipleUp"] = u"6Up";
    imported->comment = u"from a file";
    imported->fromFile = true;
    cache.Append(std::move(imported));
    // The user renames it and moves it above the stored A.
    const auto last = static_cast<int32_t>(cache.Entries().size()) - 1;
    cache.Entries()[static_cast<size_t>(last)]->currentName = u"C";
    // The list ends A, B, C at this point. The first swap makes it A, C, B and the second C, A, B,
    // which is the order the store must show after the commit.
    cache.Swap(last, last - 1);
    cache.Swap(last - 1, last - 2);
    Qvpf::CommitFavorites(cache);
  }
  EXPECT_EQ(UserNames(), (std::vector<std::u16string>{u"C", u"A", u"B"}));
  EXPECT_EQ(Read(u"A", u"MultipleUp"), u"4Up");
  EXPECT_EQ(Read(u"A", u"Comment"), u"comment a");
  EXPECT_EQ(Read(u"C", u"MultipleUp"), u"6Up");
  EXPECT_EQ(Read(u"C", u"Comment"), u"from a file");
}

TEST_F(FavoriteCommitTest, RefusedRenameKeepsTheFavoriteAndNoCommentMovesOntoAnother) {
  Qvpf::CFavoriteDataCache cache(&facade_);
  // Another process stores "X" while the dialog is open.
  Qvpf::CUICmd_Favorite other(&facade_);
  // SaveUser stores the current settings, so X gets 6Up, a value neither A nor B has.
  Set("MultipleUp", "6Up");
  SaveUser(other, u"X", u"comment x");
  Set("MultipleUp", "None");
  // The cache was loaded before X was stored and does not know the name; the clash appears only
  // when the commit meets the store.
  Entry(cache, u"A").currentName = u"X";
  Entry(cache, u"A").comment = u"edited";
  Qvpf::CommitFavorites(cache);
  EXPECT_EQ(Read(u"A", u"MultipleUp"), u"4Up");
  EXPECT_EQ(Read(u"X", u"MultipleUp"), u"6Up");
  EXPECT_EQ(Read(u"X", u"Comment"), u"comment x");
  // A refused rename must not leave a name behind that begins with "~rename".
  for (const std::u16string& name : Names()) EXPECT_EQ(name.rfind(u"~rename", 0), std::u16string::npos);
}

TEST_F(FavoriteCommitTest, RenamedEntryAnswersAndDeletesTheFavoriteItWasLoadedAs) {
  Qvpf::CFavoriteDataCache cache(&facade_);
  Qvpf::FavoriteEntry& a = Entry(cache, u"A");
  Qvpf::FavoriteEntry& b = Entry(cache, u"B");
  a.currentName = u"B";
  b.currentName = u"A";
  cache.SetSelectedIndex(cache.IndexOf(u"A"));  // the old B
  std::u16string value;
  bool isDefault = true;
  // Nothing has been committed, yet the entry now called A answers 2Up, the value stored under B:
  // reading goes by the loaded name.
  ASSERT_TRUE(cache.GetValue("MultipleUp", value, isDefault));
  EXPECT_EQ(value, u"2Up");
  // The deletion reaches the store without a commit and again follows the loaded name, so the
  // stored B goes and the stored A keeps its 4Up.
  ASSERT_TRUE(cache.DeleteCurrent());
  EXPECT_EQ(Read(u"B", u"MultipleUp"), u"<none>");
  EXPECT_EQ(Read(u"A", u"MultipleUp"), u"4Up");
}

TEST(FavoriteFileNames, ProposedNameAndExtension) {
  // Characters such as the colon, quotes and slashes are dropped without a replacement, and the
  // outer spaces go while inner ones stay. A name of nothing but spaces is returned as it is.
  const std::pair<std::u16string, std::u16string> names[] = {
      {u"  My: <best>, \"one\"? ", u"My best one"}, {u"a\\b/c*d|e;f", u"abcdef"}, {u"   ", u"   "}};
  for (const auto& [name, file] : names) EXPECT_EQ(Qvpf::MakeFavoriteFileName(name), file);
  EXPECT_EQ(Qvpf::WithFavoriteFileExtension(u"mine"), u"mine.kvt");
  EXPECT_EQ(Qvpf::WithFavoriteFileExtension(u"mine.kvt"), u"mine.kvt");
  // A name with the extension in the middle is left alone as well, so it does not become
  // "a.kvt.bak.kvt".
  EXPECT_EQ(Qvpf::WithFavoriteFileExtension(u"a.kvt.bak"), u"a.kvt.bak");
}

}  // namespace
