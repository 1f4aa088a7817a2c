// Trees of layout nodes: a node shows its feature's display name or its
// "Name" string (empty without either), an unavailable feature drops its
// node and a group without surviving nodes drops too; the items go into
// the tree-view control at each activation. A tree whose every node drops
// out, or whose nodes nest deeper than the layout handler follows, is
// hidden and refused; a layout that names a node inside itself, or shares
// one node name among many parents, builds each name once.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/commctrl.h"
#include "tests/ui/display/controls/controls_fixture.h"
#include "ui/display/controls/lists/treeview.h"
#include "ui/display/layout/layouttypetable.h"

namespace {

const char kTreeFeatures[] = R"(*Feature: RESDLL
{
  *Option: Res
  {
    *Name: R.DLL
  }
}
*Feature: Shade
{
  *Name: "&Shade"
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Dark
  *Option: Light
  *Option: Dark
}
*Feature: Toner
{
  *Name: "Toner Save"
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Off
  *Option: On
  *Option: Off
}
)";

const char kTrees[] = R"(*Tab: TAB_T001_A
{
  *Tree: TRE_T001_Settings
  {
    *Resource: RESDLL.Res.4001
    *Node: NOD_T001_Quality
    {
      *rcNameID: RESDLL.Res.5000
      *Node: NOD_T001_Shade
      {
        *Feature: Shade
      }
      *Node: NOD_T001_Missing
      {
        *Feature: NoSuchFeature
      }
    }
    *Node: NOD_T001_EmptyGroup
    {
      *rcNameID: RESDLL.Res.5001
      *Node: NOD_T001_Missing2
      {
        *Feature: NoSuchFeature
      }
    }
    *Node: NOD_T001_Nameless
    {
      *Node: NOD_T001_Toner
      {
        *Feature: Toner
      }
    }
  }
  *Tree: TRE_T001_Empty
  {
    *Resource: RESDLL.Res.4002
    *Node: NOD_T001_Gone
    {
      *Feature: NoSuchFeature
    }
    *Node: NOD_T001_Bare
    {
    }
  }
}
)";

// A top-level tree of `levels` levels: level i is node NOD_Ni holding
// NOD_Ai, which holds level i + 1, and NOD_Ci, which names level i + 1
// again (empty there); the last level is bound to Shade. By name alone
// every level holds the next one twice.
std::string SharedTree(int levels) {
  std::string text = "*Tree: TRE_T003_Shared\n{\n  *Resource: RESDLL.Res.4003\n";
  for (int i = 1; i < levels; ++i) text += "*Node: NOD_N" + std::to_string(i) + "\n{\n*Node: NOD_A" + std::to_string(i) + "\n{\n";
  text += "*Node: NOD_N" + std::to_string(levels) + "\n{\n*Feature: Shade\n}\n";
  for (int i = levels - 1; i >= 1; --i)
    text += "}\n*Node: NOD_C" + std::to_string(i) + "\n{\n*Node: NOD_N" + std::to_string(i + 1) + "\n{\n}\n}\n}\n";
  return text + "}\n";
}

class TreeViewTest : public ctrltest::ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    facade_.resourceStrings = {{5000, u"&Quality"}, {5001, u"Empty"}};
    for (int id : {4001, 4002, 4003}) {
      HWND tree = CreateWindowExW(0, WC_TREEVIEWW, u"", WS_CHILD | WS_VISIBLE | TVS_HASLINES, 10, 10, 150, 120, host_,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
      ASSERT_NE(tree, nullptr);
    }
  }
  void Start(const std::string& layout) { Load(std::string(kTreeFeatures) + layout); }
  // The items of the tree-view control in pre-order, each indented by its
  // depth with dots.
  std::vector<std::u16string> Items(int id) {
    std::vector<std::u16string> items;
    HWND tree = GetDlgItem(host_, id);
    auto walk = [&](auto& self, HTREEITEM item, const std::u16string& indent) -> void {
      for (; item != nullptr;
           item = reinterpret_cast<HTREEITEM>(
               SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)))) {
        char16_t text[64] = {};
        TVITEMW record{};
        record.mask = TVIF_TEXT;
        record.hItem = item;
        record.pszText = text;
        record.cchTextMax = 64;
        SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&record));
        items.push_back(indent + text);
        self(self,
             reinterpret_cast<HTREEITEM>(
                 SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item))),
             indent + u".");
      }
    };
    walk(walk, reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)), u"");
    return items;
  }
  static size_t Count(Qvpf::CNodeItem& node) {
    size_t n = node.GetChildren().size();
    for (auto& child : node.GetChildren()) n += Count(*child);
    return n;
  }
};

TEST_F(TreeViewTest, NodesShowTheirTextsAndOnlySurvivingNodesAreInserted) {
  Start(kTrees);
  auto tree = Bound<Qvpf::CTreeView>("TRE_T001_Settings", 3);
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->GetTreeWindow(), GetDlgItem(host_, 4001));
  ASSERT_EQ(tree->GetChildren().size(), 2u);
  EXPECT_EQ(tree->GetChildren().front()->GetTreeWindow(), GetDlgItem(host_, 4001));
  EXPECT_EQ(tree->GetChildren().front()->GetTreeItem(), nullptr);  // not yet inserted
  Qvpf::CMsgInfo activate = Message();
  EXPECT_EQ(tree->OnPageActivate(activate), 1);
  // Accelerators stripped; the group without a surviving node is gone; a
  // group without feature or name shows an empty text.
  EXPECT_EQ(Items(4001), (std::vector<std::u16string>{u"Quality", u".Shade", u"", u".Toner Save"}));
  EXPECT_NE(tree->GetChildren().front()->GetTreeItem(), nullptr);
  EXPECT_TRUE(Visible(4001));
  // This base never rebuilds on a refresh.
  Qvpf::CMsgInfo refresh = Message();
  EXPECT_EQ(tree->OnRefresh(refresh), 0);
  EXPECT_EQ(Items(4001).size(), 4u);
}

TEST_F(TreeViewTest, TreeWithoutSurvivingNodesIsHiddenAndRefused) {
  Start(kTrees);
  EXPECT_EQ(Bound<Qvpf::CTreeView>("TRE_T001_Empty", 3), nullptr);
  EXPECT_FALSE(Visible(4002));
}

TEST_F(TreeViewTest, TreeNestedDeeperThanTheLayoutIsFollowedIsHiddenAndRefused) {
  Start(kTrees);
  // A node at the layout handler's depth limit with entries below it:
  // those are not followed (their names are no nodes), so the tree is
  // refused rather than shown cut short. Without entries below, the same
  // depth is fine.
  facade_.levels["NOD_T001_Quality"] = Qvpf::kMaxLayoutDepth;
  EXPECT_EQ(Bound<Qvpf::CTreeView>("TRE_T001_Settings", 3), nullptr);
  EXPECT_FALSE(Visible(4001));
  facade_.levels = {{"NOD_T001_Shade", Qvpf::kMaxLayoutDepth}};
  auto tree = Bound<Qvpf::CTreeView>("TRE_T001_Settings", 3);
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->GetChildren().size(), 2u);
}

TEST_F(TreeViewTest, NodeNamesRepeatedInOneTreeAreBuiltOnce) {
  // Thirty levels, each naming the next twice: by name alone 2^30 nodes.
  Start(SharedTree(30));
  auto shared = Bound<Qvpf::CTreeView>("TRE_T003_Shared", 3);
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(Count(*shared), 59u);
  // A node that names itself inside itself.
  Start(
      "*Tree: TRE_T004_Loop\n{\n  *Resource: RESDLL.Res.4003\n  *Node: NOD_Loop\n  {\n    *Feature: Shade\n"
      "    *Node: NOD_Group\n    {\n      *Node: NOD_Loop\n      {\n      }\n    }\n  }\n}\n");
  auto loop = Bound<Qvpf::CTreeView>("TRE_T004_Loop", 3);
  ASSERT_NE(loop, nullptr);
  EXPECT_EQ(Count(*loop), 1u);
}

}  // namespace
