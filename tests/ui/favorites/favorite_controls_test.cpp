// What the favorites controls of the tabs and of the save dialog work with:
// the combo's adapter over the store, the favorite the tabs show, the
// changed marker, the cut of names to a byte limit, and the save of a new
// favorite.
#include <gtest/gtest.h>

#include <set>

#include "tests/ui/favorites/favorites_test_support.h"
#include "ui/display/msginfo.h"
#include "ui/favorites/controls/combobox_selectfavoritename.h"
#include "ui/favorites/controls/dspinfo_savesettings_editcombobox.h"
#include "ui/favorites/controls/dspinfo_selectfavoritename.h"
#include "ui/favorites/controls/favoritecurrent.h"
#include "ui/favorites/dlgfavoritesavesetting.h"
#include "ui/favorites/previousfavorite.h"
#include "ui/favorites/ps/dspfavoriteinfo.h"

namespace {

using favtest::FavoritesTest;

std::vector<std::u16string> Options(Qvpf::CDspInfo& adapter) {
  std::vector<std::u16string> names;
  for (unsigned i = 0; i < adapter.GetOptionCount(); ++i) names.push_back(adapter.GetOptionDisplayName(i));
  return names;
}

TEST_F(FavoritesTest, ComboListsTheStoredFavoritesAndFollowsTheShownOne) {
  Qvpf::CUICmd_Favorite store(&facade_);
  Qvpf::CDspInfo_SelectFavoriteName adapter(&facade_, &store);
  adapter.SetFeature("FavoriteDefaultList");
  EXPECT_EQ(Options(adapter), (std::vector<std::u16string>{kStandard, kTwoUp, kPrevious}));
  // Nothing shown yet: the description's default favorite, written back.
  EXPECT_FALSE(adapter.ReadValue());
  EXPECT_EQ(Current("FavoriteCurrentSelName"), "Standard");
  ASSERT_EQ(facade_.SetOptionWide("FavoriteCurrentSelName", kPrevious), S_OK);
  EXPECT_TRUE(adapter.ReadValue());
  EXPECT_EQ(adapter.GetCurrentIndex(), 2u);
  // A saved favorite joins the list at its place; a name no longer stored
  // shows the first entry.
  SaveUser(store, u"Mine", u"my comment");
  EXPECT_TRUE(adapter.UpdateOptionStates());
  EXPECT_FALSE(adapter.UpdateOptionStates());
  EXPECT_EQ(Options(adapter).back(), u"Mine");
  ASSERT_EQ(facade_.SetOptionWide("FavoriteCurrentSelName", u"Gone"), S_OK);
  EXPECT_TRUE(adapter.ReadValue());
  EXPECT_EQ(adapter.GetCurrentIndex(), 0u);

  // The save dialog's list holds the user favorites only.
  Qvpf::CDspInfo_SaveSettings_EditComboBox names(&facade_, &store);
  names.SetFeature("FavoriteNameEdit");
  EXPECT_EQ(Options(names), std::vector<std::u16string>{u"Mine"});
}

TEST_F(FavoritesTest, ChangedMarkerFollowsTheSettings) {
  Qvpf::CUICmd_Favorite store(&facade_);
  SaveUser(store, u"Base");
  ASSERT_EQ(facade_.SetOptionWide("FavoriteCurrentSelName", u"Base"), S_OK);
  std::string differing;
  EXPECT_FALSE(Qvpf::IsFavoriteChangedFromCurrent(&facade_, store, u"Base", &differing)) << differing;
  EXPECT_FALSE(Qvpf::RefreshFavoriteChanged(&facade_, store));
  EXPECT_EQ(Current("IsFavoriteChanged"), "False");
  EXPECT_EQ(Qvpf::MarkedFavoriteName(&facade_, u"Base"), u"Base");
  const std::string copies = Current("Copies");
  Set("Copies", "3");
  EXPECT_TRUE(Qvpf::IsFavoriteChangedFromCurrent(&facade_, store, u"Base", &differing));
  EXPECT_EQ(differing, "Copies");
  EXPECT_TRUE(Qvpf::RefreshFavoriteChanged(&facade_, store));
  EXPECT_EQ(Current("IsFavoriteChanged"), "True");
  // Only the selection field's text carries the marker.
  EXPECT_EQ(Qvpf::MarkedFavoriteName(&facade_, u"Base"), u"Base (changed)");
  Set("Copies", copies);
  EXPECT_FALSE(Qvpf::RefreshFavoriteChanged(&facade_, store));
  // The keys that change by themselves never mark a favorite.
  const std::set<std::string> skipped = {"OutputBin", "Resolution", "ColorMode", "SelectedFormName", "DefaultSource"};
  int tried = 0;
  for (const std::string& key : store.GetStoredFeatureKeys()) {
    if (skipped.count(key) == 0) continue;
    std::vector<std::string> options;
    if (facade_.GetOptionNames(key, options, 0) < 0 || options.size() < 2) continue;
    Set(key, Current(key) == options[0] ? options[1] : options[0]);
    EXPECT_FALSE(Qvpf::IsFavoriteChangedFromCurrent(&facade_, store, u"Base", &differing)) << key << " " << differing;
    ++tried;
  }
  EXPECT_GT(tried, 0);
}

// A built-in favorite is changed only where a setting differs: the font,
// whose device model answers its default as LOGFONT bytes, compares in its
// text form, so that no favorite stores it at its default either. The
// tab's combo marks the shown favorite from the page's first showing.
TEST_F(FavoritesTest, ABuiltInFavoriteIsChangedOnlyWhereASettingDiffers) {
  Qvpf::CUICmd_Favorite store(&facade_);
  std::u16string font;
  ASSERT_EQ(facade_.GetOptionWide("wmLogfont", font), S_OK);
  EXPECT_EQ(store.GetDefaultValue("wmLogfont"), font);
  SaveUser(store, u"Mine");
  EXPECT_EQ(Read(u"Mine", u"wmLogfont"), u"<none>");

  // The sample's installation makes DuplexLongEdge the default of Duplex,
  // which its constraints hold at None here: compared without it.
  struct WithoutDuplex : Qvpf::CUICmd_Favorite {
    using CUICmd_Favorite::CUICmd_Favorite;
    std::vector<std::string> keys;
    const std::vector<std::string>& GetStoredFeatureKeys() override {
      keys = CUICmd_Favorite::GetStoredFeatureKeys();
      std::erase(keys, std::string("Duplex"));
      return keys;
    }
  } compared(&facade_);
  for (const std::u16string& name : {kTwoUp, kStandard}) {
    ASSERT_TRUE(store.ApplyFavorite(name, "FavoriteDefaultList", nullptr)) << Qvpf::WideToUtf8(name);
    ASSERT_EQ(facade_.SetOptionWide("FavoriteCurrentSelName", name), S_OK);
    std::string differing;
    EXPECT_FALSE(Qvpf::IsFavoriteChangedFromCurrent(&facade_, compared, name, &differing))
        << Qvpf::WideToUtf8(name) << ": " << differing;
  }

  // The PostScript sample's layout has no favorites combo: the control
  // stands, unbound, under another combo's name.
  Qvpf::CComboBox_SelectFavoriteName combo(nullptr, &facade_, nullptr, "CMB_T013_JobType");
  ASSERT_EQ(facade_.SetOptionWide("FavoriteCurrentSelName", kStandard), S_OK);
  Set("IsFavoriteChanged", "False");
  Set("Copies", "5");
  Qvpf::CMsgInfo message(0, 0, 0, nullptr);
  combo.OnPageActivate(message);
  EXPECT_EQ(Current("IsFavoriteChanged"), "True");
  EXPECT_EQ(Qvpf::MarkedFavoriteName(&facade_, kStandard), u"Standard (changed)");
}

TEST(FavoriteNameCut, WholeCharactersWithinTheLimit) {
  const struct {
    const char16_t* text;
    UINT codePage;
    DWORD limit;
    const char16_t* cut;
    bool dropped;
  } cases[] = {
      {u"Standard (changed)", 1252, 64, u"Standard (changed)", false},
      {u"Standard (changed)", 1252, 10, u"Standard (", true},
      {u"ab\u00e9", 65001, 3, u"ab", true},                // a two-byte character goes whole
      {u"a\U0001F600b", 65001, 5, u"a\U0001F600", true},   // a surrogate pair stays whole
      {u"a\U0001F600", 65001, 4, u"a", true},              // and goes whole
      {u"abc", 1252, 0, u"", true},
  };
  for (const auto& c : cases) {
    std::u16string text = c.text;
    EXPECT_EQ(Qvpf::CutToByteLimit(text, c.codePage, c.limit), c.dropped) << c.limit;
    EXPECT_EQ(text, c.cut) << c.limit;
  }
}

// A store whose value writes fail for one feature.
class FailingStore : public Qvpf::CUICmd_Favorite {
 public:
  using CUICmd_Favorite::CUICmd_Favorite;
  std::string failing;
  bool WriteValue(const std::u16string& name, const std::string& feature, const std::u16string& value) override {
    if (feature == failing) return false;
    return CUICmd_Favorite::WriteValue(name, feature, value);
  }
};

TEST_F(FavoritesTest, SavingANewFavoriteShowsItOnlyWhenWritten) {
  FailingStore store(&facade_);
  Set("Copies", "2");
  EXPECT_TRUE(Qvpf::SaveNewFavorite(&facade_, store, u"Two", u"two copies"));
  EXPECT_EQ(Read(u"Two", u"Copies"), u"2");
  EXPECT_EQ(Read(u"Two", u"Comment"), u"two copies");
  EXPECT_EQ(Read(u"Two", u"Order"), u"3");
  EXPECT_EQ(Current("FavoriteCurrentSelName"), "Two");
  // A stored name, a built-in one and an empty one are refused and change
  // nothing; the store's own key gets no values.
  for (const std::u16string& name : {std::u16string(u"Two"), kTwoUp, std::u16string()}) {
    EXPECT_FALSE(Qvpf::SaveNewFavorite(&facade_, store, name, u"other")) << Qvpf::WideToUtf8(name);
  }
  EXPECT_EQ(Read(u"Two", u"Comment"), u"two copies");
  std::u16string stray;
  EXPECT_FALSE(Qvpf::CCurrentUserRegAccess(KeyPath()).ReadString(u"Comment", stray));
  EXPECT_EQ(store.GetCount(), 4u);
  // A failed write takes the half-written favorite away again.
  store.failing = "Copies";
  EXPECT_FALSE(Qvpf::SaveNewFavorite(&facade_, store, u"Broken", u""));
  EXPECT_FALSE(store.IsStored(u"Broken"));
  EXPECT_EQ(store.GetCount(), 4u);
  EXPECT_EQ(Current("FavoriteCurrentSelName"), "Two");
}

// The PostScript dialogs' name box: the name's limits, and one place of
// the name list kept for "no stored name".
TEST_F(FavoritesTest, SettingNameLimitsOfThePostScriptDialogs) {
  Qvpf::CFavoriteUIInfo limits(&facade_, 18001);
  EXPECT_EQ(limits.GetNameItemId(), 18001);
  EXPECT_EQ(limits.GetMaxLength(), 63);
  EXPECT_EQ(limits.GetMinLength(), 1);
  EXPECT_EQ(limits.GetMaxCount(), 5u);
  EXPECT_TRUE(limits.NeedsRefill());
}

TEST_F(FavoritesTest, PreviousFavoriteIsNotKeptForPostScript) {
  Qvpf::CUICmd_Favorite store(&facade_);
  Set("Copies", "4");
  Qvpf::SavePreviousFavorite(&facade_);
  EXPECT_EQ(Read(kPrevious, u"Copies"), u"<none>");
}

}  // namespace
