// A stored favorite applied to the current settings, and the header and
// footer check of a favorite's values while they are locked for the user.
#include <gtest/gtest.h>

#include "framework/constraint/cstrecords.h"
#include "tests/ui/favorites/favorites_test_support.h"
#include "ui/favorites/favoriteentry.h"
#include "ui/favorites/favoritefromfile.h"
#include "ui/favorites/favoritefromreg.h"

namespace {

using favtest::FavoritesTest;

TEST_F(FavoritesTest, ApplyingSetsTheStoredValues) {
  Qvpf::CUICmd_Favorite store(&facade_);
  Set("MultipleUp", "4Up");
  Set("Copies", "3");
  SaveUser(store, u"Mine");
  Set("MultipleUp", "None");
  Set("Copies", "1");
  qvplat::test::ScriptMessageBoxAnswers(std::vector<int>{IDOK});
  EXPECT_TRUE(store.ApplyFavorite(u"Mine", "FavoriteDefaultList", nullptr));
  EXPECT_EQ(Current("MultipleUp"), "4Up");
  EXPECT_EQ(Current("Copies"), "3");
  // A built-in favorite: its own values, every other feature its default.
  EXPECT_TRUE(store.ApplyFavorite(kTwoUp, "FavoriteDefaultList", nullptr));
  EXPECT_EQ(Current("MultipleUp"), "2Up");
  EXPECT_EQ(Current("Copies"), "1");
  EXPECT_FALSE(store.ApplyFavorite(u"Nobody", "FavoriteDefaultList", nullptr));
}

TEST_F(FavoritesTest, FromRegReadsThroughOneStore) {
  Qvpf::CUICmd_Favorite store(&facade_);
  ASSERT_TRUE(store.AppendFavorite(u"Mine"));
  ASSERT_TRUE(store.WriteValue(u"Mine", "MultipleUp", u"4Up"));
  Qvpf::CFavoriteFromReg favorite(u"Mine", &facade_);
  std::u16string value;
  EXPECT_TRUE(favorite.GetValue("MultipleUp", value));
  EXPECT_EQ(value, u"4Up");
  EXPECT_FALSE(favorite.GetValue("Copies", value));
  EXPECT_EQ(value, u"");
  favorite.DeleteValue("MultipleUp");
  EXPECT_FALSE(favorite.GetValue("MultipleUp", value));
}

// The sample's header and footer settings are not features of this model:
// their current values read as empty.
TEST_F(FavoritesTest, LockedHeaderFooterValuesKeepTheCurrentOnes) {
  Qvpf::CUICmd_Favorite store(&facade_);
  Qvpf::FavoriteEntry entry;
  entry.values = {{"HFDateToPrint", u"On"},
                  {"HFDatePosition", u"LeftTop"},
                  {"HFTimeToPrint", u""},
                  {"HFTimePosition", u"RightTop"},
                  {"HFUserIDToPrint", u""},
                  {"HFFontSize", u""}};
  Qvpf::CFavoriteFromFile favorite(&entry);
  struct Case {
    const char* locked;
    std::vector<Qvpf::ConstraintSolution> solutions;
    std::vector<std::string> removals;
  } cases[] = {
      {"False", {}, {}},
      {"True",
       {{"HFDatePosition", "", 0}, {"HFTimePosition", "", 0}},
       {"HFDateToPrint", "HFDatePosition", "HFTimeToPrint", "HFTimePosition"}},
  };
  for (const Case& c : cases) {
    Set("IsEnableChangeHF", c.locked);
    Qvpf::CFinalSolutionsInfo solutions;
    std::vector<std::string> removals;
    bool changed = false;
    store.CheckHeaderFooterValues(favorite, solutions, removals, changed);
    EXPECT_EQ(solutions.GetSolutions(), c.solutions) << c.locked;
    EXPECT_EQ(removals, c.removals) << c.locked;
    EXPECT_EQ(changed, !c.removals.empty()) << c.locked;
  }
  // Locked, the 17 features stay out of the apply.
  std::vector<std::string> keys = {"Copies", "HFFont", "HFDateToPrint"};
  store.RemoveHeaderFooterFeatures(keys);
  EXPECT_EQ(keys, std::vector<std::string>{"Copies"});
}

}  // namespace
