// The special pages of a favorite in the content tree, over the PostScript
// sample (the model with special pages): a favorite that holds covers, an
// insert and an exception shows one changed line per special page under
// each special-pages group, read into the tree's own list while the
// document's list and settings stay as they were; a stored value that the
// reader refuses shows the group without children.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/ui/favorites/favorites_test_support.h"
#include "ui/display/msginfo.h"
#include "ui/favorites/favoritedatacache.h"
#include "ui/favorites/tree/treeview_favorite.h"
#include "ui/spmodel/spregistry.h"

namespace {

using Qvpf::CNodeItem_Favorite_SpecialPages;

constexpr char kSummary[] = "SpecialPagesSummary";

Qvpf::CSP_ListViewDisplayInfo& List(int32_t id) {
  return *Qvpf::GetSpecialPagesDisplayInfo(Qvpf::GetSpecialPagesRegistry(), &id);
}

class FavoriteTreeSpecialPagesTest : public favtest::FavoritesTest {
 protected:
  void TearDown() override {
    List(0).Clear();
    List(1).Clear();
    FavoritesTest::TearDown();
  }

  // The special pages the add dialogs would make: front and back covers, an
  // insert after page 3 and an exception over pages 5 to 6, in list 0 and
  // stored in the settings.
  void StoreSpecialPages() {
    // Loaded first, as the Special Pages tab does: that reads the codes the
    // value is written with.
    ASSERT_TRUE(List(0).LoadFromSettings(&facade_));
    Set("CoverOptions", "Both");
    ASSERT_EQ(List(0).ApplyCoverOptions(&facade_), 0);
    Set("InsertPages", "3");
    ASSERT_EQ(List(0).AddInsert(&facade_), Qvpf::kSPPlaced);
    Set("ExceptionPages", "5-6");
    ASSERT_EQ(List(0).AddException(&facade_), Qvpf::kSPPlaced);
    ASSERT_EQ(List(0).GetElements().size(), 4u);
    DWORD size = 0;
    const BYTE* value = List(0).Serialize(&size);
    ASSERT_EQ(facade_.SetValue(kSummary, value, size), S_OK);
  }
  std::vector<BYTE> StoredValue() {
    DWORD size = 0;
    facade_.GetValue(kSummary, nullptr, &size);
    std::vector<BYTE> value(size);
    if (size > 0 && facade_.GetValue(kSummary, value.data(), &size) != S_OK) value.clear();
    return value;
  }
  void ClearStoredValue() {
    const std::vector<BYTE> zeros(Qvpf::kSpecialPagesValueSize, 0);
    ASSERT_EQ(facade_.SetValue(kSummary, zeros.data(), static_cast<DWORD>(zeros.size())), S_OK);
  }

  // Builds the tree for the favorite and hands every special-pages group to
  // `look`; the number of groups.
  size_t ForEachGroup(const std::u16string& favorite, const std::function<void(CNodeItem_Favorite_SpecialPages&)>& look) {
    Qvpf::CFavoriteDataCache cache(&facade_);
    cache.SetSelectedIndex(cache.IndexOf(favorite));
    // This model has no favorites edit dialog; a tree control of its layout
    // stands in for the dialog's (the name only gives the control's own
    // resources, the build starts from the document tabs).
    Qvpf::CTreeView_Favorite tree(nullptr, &facade_, nullptr, "TV_T007_Advanced", &cache);
    Qvpf::CMsgInfo message(0, 0, 0, nullptr);
    tree.OnRefresh(message);
    EXPECT_EQ(tree.Rebuilds(), 1u);
    size_t groups = 0;
    std::function<void(Qvpf::CNodeItem&)> walk = [&](Qvpf::CNodeItem& node) {
      for (auto& child : node.GetChildren()) {
        auto* pages = dynamic_cast<CNodeItem_Favorite_SpecialPages*>(child.get());
        if (pages != nullptr && pages->IsGroup()) {
          ++groups;
          look(*pages);
        } else {
          walk(*child);
        }
      }
    };
    walk(tree);
    return groups;
  }
};

TEST_F(FavoriteTreeSpecialPagesTest, EachSpecialPageIsAChangedLineOfItsGroup) {
  StoreSpecialPages();
  // The summary list's kind, pages and paper, in list order.
  const std::vector<std::u16string> expected = {
      u"Cover : Front Cover : Blank; A4, White, Plain Paper", u"Insert : 3 : Sheets: 1; A4, White, Plain Paper",
      u"Exception : 5-6 : A4, White, Plain Paper", u"Cover : Back Cover : Blank; A4, White, Plain Paper"};
  Qvpf::CUICmd_Favorite store(&facade_);
  SaveUser(store, u"With special pages");
  // The sheet's own settings no longer hold them, and the document's list is
  // not what the tree reads.
  ClearStoredValue();
  const std::vector<BYTE> before = StoredValue();
  List(0).Clear();

  const size_t groups = ForEachGroup(u"With special pages", [&](CNodeItem_Favorite_SpecialPages& group) {
    std::vector<std::u16string> shown;
    for (auto& child : group.GetChildren()) {
      shown.push_back(child->GetText());
      auto* line = dynamic_cast<CNodeItem_Favorite_SpecialPages*>(child.get());
      ASSERT_NE(line, nullptr);
      EXPECT_FALSE(line->IsGroup());
      EXPECT_TRUE(line->IsChanged());
    }
    EXPECT_EQ(shown, expected);
    // Marked, so its branch is expanded.
    EXPECT_TRUE(group.IsChanged());
  });
  // The Special Pages tab, and the special pages dialog of the Tray/Output
  // tab's button.
  EXPECT_EQ(groups, 2u);
  EXPECT_EQ(List(1).GetElements().size(), 4u);
  EXPECT_TRUE(List(0).GetElements().empty());
  EXPECT_EQ(StoredValue(), before);
}

TEST_F(FavoriteTreeSpecialPagesTest, ARefusedOrEmptyValueLeavesTheGroupWithoutChildren) {
  // The count, then one record.
  auto value = [](std::vector<BYTE> record) {
    std::vector<BYTE> bytes = {1, 0, 0, 0};
    bytes.insert(bytes.end(), record.begin(), record.end());
    return Qvpf::Utf8ToWide(Qvpf::BytesToHex(bytes.data(), bytes.size()));
  };
  struct Case {
    const char* what;
    std::u16string stored;
  };
  const Case cases[] = {
      {"an unknown kind", value({9, 14, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
      {"a length byte below the kind's size", value({3, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
      {"a value longer than the feature holds", value(std::vector<BYTE>(Qvpf::kSpecialPagesValueSize + 100, 0xFF))},
      {"no special pages", u""},
  };
  Qvpf::CUICmd_Favorite store(&facade_);
  // The tree's list still holds another favorite's pages.
  StoreSpecialPages();
  ASSERT_TRUE(List(1).Deserialize(&facade_, StoredValue()));
  ASSERT_FALSE(List(1).GetElements().empty());
  ClearStoredValue();
  for (const Case& c : cases) {
    SaveUser(store, u"Refused");
    if (!c.stored.empty()) {
      ASSERT_TRUE(store.WriteValue(u"Refused", kSummary, c.stored)) << c.what;
    }
    const size_t groups = ForEachGroup(u"Refused", [&](CNodeItem_Favorite_SpecialPages& group) {
      EXPECT_TRUE(group.GetChildren().empty()) << c.what;
      EXPECT_FALSE(group.GetText().empty()) << c.what;
    });
    EXPECT_EQ(groups, 2u) << c.what;
    EXPECT_TRUE(List(1).GetElements().empty()) << c.what;
  }
}

}  // namespace
