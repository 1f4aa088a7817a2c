// The tree-view tab over a small description: the items its tree gives
// (headings, combo, number and push items, nodes of other kinds and of
// unknown features left out, sub-node extensions, a locked node's
// children), the refresh (constraint kinds, selection, option states,
// changes marked only when something changed), a read-only sheet, the
// user's changes, and items from outside input that must not make the page
// read past their parameters.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/constraint/cstrecords.h"
#include "tests/ui/display/display_fixture.h"
#include "ui/display/dsptreetab.h"

namespace {

const char kTreeLayout[] = R"(*CustomizedDriver: True
*Feature: RESDLL
{
  *Option: LayoutRes
  {
    *Name: QVC4510R.DLL
  }
}
*Feature: CurrentDisplay
{
  *OEMDataType: TEMPORARY
  *DataType: STR(64)
  *InputType: String
  *DefaultOption: ""
}
*Feature: Duplex
{
  *Name: "&Duplex"
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Off
  *Option: Off
  {
    *Name: "Off"
  }
  *Option: Long
  {
    *Name: "Long Edge"
  }
  *Option: Short
  {
    *Name: "Short Edge"
  }
}
*Feature: Copies
{
  *Name: "Copies"
  *OEMDataType: TEMPORARY
  *InputType: Integer
  *MinValue: 999
  *MaxValue: 1
  *DefaultOption: 1
}
*Feature: Rotate
{
  *Name: "Rotate"
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: False
  *Option: True
  {
    *Name: "Yes"
  }
  *Option: False
  {
    *Name: "No"
  }
}
*Feature: Locked
{
  *Name: "Locked"
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *CustomizeFlag: NotChange
  *DefaultOption: A
  *Option: A
  {
    *Name: "A"
  }
}
*Feature: OpenThing
{
  *Name: "Thing"
  *OEMDataType: NODATA
  *Action: OpenDialog
  {
    *Target: DLG_T099_Thing
  }
}
*Feature: Help
{
  *Name: "Help"
  *OEMDataType: NODATA
  *Action: Help
}
*Feature: Reset
{
  *Name: "Reset"
  *OEMDataType: NODATA
  *Action: Default
}
*Tab: TAB_T099_Tree
{
  *HelpTopic: tree.htm
  *Tree: TV_T099_Tree
  {
    *Node: ND_T099_Heading
    {
      *Node: ND_T099_Duplex
      {
        *Feature: Duplex
        *SubNode: SN_T099_Rotate
        {
          *Feature: Rotate
        }
      }
      *Node: ND_T099_Copies
      {
        *Feature: Copies
      }
      *Node: ND_T099_Unknown
      {
        *Feature: NoSuchFeature
        *Node: ND_T099_UnderUnknown
        {
          *Feature: Duplex
        }
      }
      *Node: ND_T099_Locked
      {
        *Feature: Locked
        *SubNode: SN_T099_Thing
        {
          *Feature: OpenThing
        }
      }
    }
    *Node: ND_T099_Buttons
    {
      *Node: ND_T099_Thing
      {
        *Feature: OpenThing
      }
      *Node: ND_T099_Help
      {
        *Feature: Help
      }
      *Node: ND_T099_Reset
      {
        *Feature: Reset
      }
    }
    *PushButton: BTN_T099_NotANode
    {
      *Feature: Help
    }
  }
}
*Menu: MN_AdvancedContextMenu
{
  *MenuItem: MI_T099_Help
  {
    *Feature: Help
  }
}
)";

class TestTreeTab : public Qvpf::CDspTreeTab {
 public:
  TestTreeTab(Qvpf::CSystemUIInfo* owner, Qvpf::IDataMgr* dataMgr, bool permission)
      : CDspTreeTab(owner, dataMgr, "TAB_T099_Tree", permission) {
    InitializePage();
  }
  void SubclassPage(HWND) override {}
  using CDspTreeTab::AddItem;
};

class TreeTabTest : public dsptest::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    Load(kTreeLayout);
  }
  void Make(bool permission = true) {
    owner_.SetMayChangeSettings(permission);
    tab_ = std::make_unique<TestTreeTab>(&owner_, &facade_, permission);
  }
  // The item of a name.
  OPTITEM* Item(const std::u16string& name) {
    for (OPTITEM& item : tab_->GetItems()) {
      if (item.pName != nullptr && name == item.pName) return &item;
    }
    return nullptr;
  }
  std::vector<std::u16string> Names() {
    std::vector<std::u16string> names;
    for (const OPTITEM& item : tab_->GetItems()) names.emplace_back(item.pName != nullptr ? item.pName : u"?");
    return names;
  }
  LONG Call(WORD reason, OPTITEM* item, LONG oldSel = 0) {
    CPSUICBPARAM p{};
    p.cbSize = sizeof p;
    p.Reason = reason;
    p.hDlg = host_;
    p.pCurItem = item;
    p.OldSel = oldSel;
    p.UserData = reinterpret_cast<ULONG_PTR>(tab_.get());
    return Qvpf::CDspTreeTab::CallbackProc(&p);
  }
  std::string Option(const std::string& feature) {
    std::string value;
    facade_.GetOptionString(feature, value);
    return value;
  }

  std::unique_ptr<TestTreeTab> tab_;
};

TEST_F(TreeTabTest, TheTreeGivesHeadingsFeatureItemsAndExtensionsAndLeavesOutWhatItCannotShow) {
  Make();
  // The push button directly under the tree is not a node; the node of an
  // unknown feature goes with its subtree; the locked node's sub-node has an
  // action, so the node gets no extension and its children (of any kind)
  // are shown: the sub-node becomes an item of its own.
  EXPECT_EQ(Names(), (std::vector<std::u16string>{u"", u"Duplex", u"Copies", u"Locked", u"Thing", u"", u"Thing",
                                                  u"Help", u"Reset"}));
  const std::vector<OPTITEM>& items = tab_->GetItems();
  // The heading: its icon as Sel, no type, one level above its children.
  EXPECT_EQ(items[0].Sel, Qvpf::CDspTreeTab::kHeadingIcon);
  EXPECT_EQ(items[0].pOptType, nullptr);
  EXPECT_EQ(items[1].Level, items[0].Level + 1);
  EXPECT_EQ(items[4].Level, items[3].Level + 1);
  for (const OPTITEM& item : items) EXPECT_TRUE(item.Flags & OPTIF_CALLBACK);

  // A combo item: one parameter per option, the options' names; the
  // accelerator gone from its name; a check-box extension for the sub-node
  // without an action, named after its feature.
  OPTITEM* duplex = Item(u"Duplex");
  ASSERT_NE(duplex->pOptType, nullptr);
  EXPECT_EQ(duplex->pOptType->Type, TVOT_COMBOBOX);
  ASSERT_EQ(duplex->pOptType->Count, 3);
  EXPECT_EQ(std::u16string(duplex->pOptType->pOptParam[1].pData), u"Long Edge");
  ASSERT_NE(duplex->pExtChkBox, nullptr);
  EXPECT_FALSE(duplex->Flags & OPTIF_EXT_IS_EXTPUSH);
  EXPECT_EQ(std::u16string(duplex->pExtChkBox->pTitle), u"Rotate");

  // A number item: the range turned round when its ends come the wrong way
  // round.
  OPTITEM* copies = Item(u"Copies");
  ASSERT_NE(copies->pOptType, nullptr);
  EXPECT_EQ(copies->pOptType->Type, TVOT_UDARROW);
  ASSERT_EQ(copies->pOptType->Count, 2);
  EXPECT_EQ(copies->pOptType->pOptParam[1].IconID, 1u);
  EXPECT_EQ(copies->pOptType->pOptParam[1].lParam, 999);
  EXPECT_EQ(copies->Sel, 1);

  // A push item calls the tab back.
  OPTITEM* reset = Item(u"Reset");
  ASSERT_NE(reset->pOptType, nullptr);
  EXPECT_EQ(reset->pOptType->Type, TVOT_PUSHBUTTON);
  EXPECT_EQ(reset->pOptType->pOptParam[0].Style, PUSHBUTTON_TYPE_CALLBACK);
}

TEST_F(TreeTabTest, RefreshSetsStatesAndSelectionsAndMarksOnlyWhatChanged) {
  Make();
  OPTITEM* duplex = Item(u"Duplex");
  OPTITEM* copies = Item(u"Copies");
  for (OPTITEM& item : tab_->GetItems()) item.Flags &= ~static_cast<DWORD>(OPTIF_CHANGED);

  handler_.kinds["Duplex"] = Qvpf::kCstDimout;
  handler_.kinds["Copies"] = Qvpf::kCstHide;
  facade_.SetOptionString("Duplex", "Short");
  facade_.SetOptionString("Rotate", "True");
  EXPECT_TRUE(tab_->RefreshItems());
  EXPECT_TRUE(duplex->Flags & OPTIF_DISABLED);
  EXPECT_TRUE(duplex->Flags & OPTIF_ECB_CHECKED);
  EXPECT_EQ(duplex->Sel, 2);
  EXPECT_TRUE(copies->Flags & OPTIF_HIDE);
  EXPECT_TRUE(copies->Flags & OPTIF_CHANGED);

  // Nothing new: no item is marked again (the page would draw each marked
  // line again), the list and extension items included.
  for (OPTITEM& item : tab_->GetItems()) item.Flags &= ~static_cast<DWORD>(OPTIF_CHANGED);
  EXPECT_FALSE(tab_->RefreshItems());
  for (const OPTITEM& item : tab_->GetItems()) EXPECT_FALSE(item.Flags & OPTIF_CHANGED) << "item " << (&item - tab_->GetItems().data());

  // An option whose state the page shows otherwise is set again, and its
  // item marked.
  duplex->pOptType->pOptParam[1].Flags = OPTPF_DISABLED;
  EXPECT_TRUE(tab_->RefreshItems());
  EXPECT_EQ(duplex->pOptType->pOptParam[1].Flags & 0x0F, 0);
  EXPECT_TRUE(duplex->Flags & OPTIF_CHANGED);

  // Kind 0 shows and enables again.
  handler_.kinds.clear();
  tab_->RefreshItems();
  EXPECT_FALSE(duplex->Flags & (OPTIF_DISABLED | OPTIF_HIDE));
  EXPECT_FALSE(copies->Flags & (OPTIF_DISABLED | OPTIF_HIDE));

  // The option states: the fake handler reports option "X" as refused;
  // options it does not report carry the plain icon and no state.
  for (WORD i = 0; i < duplex->pOptType->Count; ++i) {
    EXPECT_EQ(duplex->pOptType->pOptParam[i].IconID, Qvpf::CDspTreeTab::kOptionIcon);
    EXPECT_EQ(duplex->pOptType->pOptParam[i].Flags & 0x0F, 0);
  }

  // The selection is the item's own parameter of the current option
  // ("Short"): a list that changed since the item was built (here, in
  // another order) never selects another option's parameter, and an option
  // the item lacks leaves the selection as it is.
  Qvpf::TreeItemData* record = Qvpf::CDspTreeTab::DataOf(*duplex);
  record->options = {"Short", "Off", "Long"};
  tab_->RefreshItems();
  EXPECT_EQ(duplex->Sel, 0);
  record->options = {"Off", "Long"};
  tab_->RefreshItems();
  EXPECT_EQ(duplex->Sel, 0);
}

TEST_F(TreeTabTest, AReadOnlySheetLeavesOnlyHelpAndDialogButtonsUsableAndApplyDoesNothing) {
  Make(false);
  EXPECT_TRUE(Item(u"Duplex")->Flags & OPTIF_DISABLED);
  EXPECT_TRUE(Item(u"Copies")->Flags & OPTIF_DISABLED);
  EXPECT_TRUE(Item(u"Reset")->Flags & OPTIF_DISABLED);
  EXPECT_FALSE(Item(u"Help")->Flags & OPTIF_DISABLED);
  EXPECT_FALSE(tab_->GetItems()[6].Flags & OPTIF_DISABLED);  // Thing opens a dialog
  EXPECT_EQ(Call(CPSUICB_REASON_APPLYNOW, Item(u"Duplex")), CPSUICB_ACTION_NONE);
}

TEST_F(TreeTabTest, TheUsersChoicesBecomeOptions) {
  Make();
  OPTITEM* duplex = Item(u"Duplex");
  duplex->Sel = 1;
  EXPECT_EQ(Call(CPSUICB_REASON_SEL_CHANGED, duplex, 0), CPSUICB_ACTION_OPTIF_CHANGED);
  EXPECT_EQ(Option("Duplex"), "Long");
  OPTITEM* copies = Item(u"Copies");
  copies->Sel = 12;
  Call(CPSUICB_REASON_SEL_CHANGED, copies, 1);
  int32_t number = 0;
  facade_.GetOptionInt("Copies", number);
  EXPECT_EQ(number, 12);
  // The box checked on options "True"/"False" writes "True", unchecked
  // "False".
  duplex->Flags |= OPTIF_ECB_CHECKED;
  EXPECT_EQ(Call(CPSUICB_REASON_ECB_CHANGED, duplex), CPSUICB_ACTION_OPTIF_CHANGED);
  EXPECT_EQ(Option("Rotate"), "True");
  duplex->Flags &= ~static_cast<DWORD>(OPTIF_ECB_CHECKED);
  Call(CPSUICB_REASON_ECB_CHANGED, duplex);
  EXPECT_EQ(Option("Rotate"), "False");
  // Defaults puts the items' features back.
  EXPECT_EQ(Call(CPSUICB_REASON_PUSHBUTTON, Item(u"Reset")), CPSUICB_ACTION_NONE);
  facade_.SetOptionString("Rotate", "True");
  EXPECT_TRUE(tab_->ResetToDefaults());
  EXPECT_EQ(Option("Duplex"), "Off");
  EXPECT_EQ(Option("Rotate"), "False");
  EXPECT_EQ(duplex->Sel, 0);
}

TEST_F(TreeTabTest, ItemsFromOutsideInputNeverTakeTheTabPastWhatThePageAccepts) {
  Make();
  // An option list that shrank since the item was built: the current
  // option's index is past the item's parameters and is not taken, and a
  // selection past the record's options changes nothing.
  OPTITEM* duplex = Item(u"Duplex");
  duplex->pOptType->Count = 2;
  facade_.SetOptionString("Duplex", "Short");
  tab_->RefreshItems();
  EXPECT_NE(duplex->Sel, 2);
  duplex->Sel = 7;
  Call(CPSUICB_REASON_SEL_CHANGED, duplex);
  EXPECT_EQ(Option("Duplex"), "Short");
  // More items than the page takes: the rest are left out and counted.
  const size_t had = tab_->GetItems().size();
  for (size_t i = had; i < Qvpf::CDspTreeTab::kMostItems + 3; ++i) {
    Qvpf::TreeItemStore store;
    store.name = u"extra";
    tab_->AddItem(OPTITEM{}, std::move(store));
  }
  EXPECT_EQ(tab_->GetItems().size(), Qvpf::CDspTreeTab::kMostItems);
  EXPECT_EQ(tab_->ItemsLeftOut(), 3u);
}

}  // namespace
