// The control factory: the generic class of each layout type built so far,
// the types that give nothing, catalogue names before their layout type,
// exact comparison, a chain whose rows decline, the edit-box and
// clickable-picture choices, and hidden menu items.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "tests/support/platform_fixture.h"
#include "tests/ui/display/controls/controls_fixture.h"
#include "ui/display/controls/buttons/button.h"
#include "ui/display/controls/buttons/checkbox.h"
#include "ui/display/controls/buttons/radiobuttons.h"
#include "ui/display/controls/combos/combobox.h"
#include "ui/display/controls/combos/editcombobox.h"
#include "ui/display/controls/lists/listbox.h"
#include "ui/display/controls/lists/treeview.h"
#include "ui/display/controls/menus/menu.h"
#include "ui/display/controls/menus/menuaction.h"
#include "ui/display/controls/menus/menuitems.h"
#include "ui/display/controls/pictures/actionbitmap.h"
#include "ui/display/controls/pictures/selectoptionbitmap.h"
#include "ui/display/controls/texts/staticcontrol.h"
#include "ui/display/controls/texts/statictext.h"
#include "ui/display/controls/texts/statictext_info.h"
#include "ui/display/controls/texts/statictext_units.h"
#include "ui/display/controls/texts/statictextdescription.h"
#include "ui/display/controls/texts/statictexttitle.h"
#include "ui/display/ctrcreator.h"

namespace {

using Qvpf::CCtrCreator;
using Qvpf::CCtrlBase;

// Names and features here are picked so that one property decides each outcome. Tone is a PickOne
// with options A and B, while Memo is a String with none, which separates the two ClickBitmap
// entries. The two margin-shift names differ only in case and share the type *StaticTextTitle, so
// any difference between their controls must come from the catalogue. Changing a type, a feature
// or an option here can change which class a test gets.
const char kCreatorLayout[] = R"(*Feature: RESDLL
{
  *Option: Res
  {
    *Name: R.DLL
  }
}
*Feature: Tone
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: A
  *Option: A
  *Option: B
}
*Feature: Memo
{
  *OEMDataType: TEMPORARY
  *InputType: String
  *DefaultOption: ""
}
*Tab: TAB_T001_A
{
  *PushButton: BTN_T001_Push
  {
    *Feature: Memo
  }
  *StaticText: TXT_T001_Plain
  {
    *Feature: Tone
  }
  *StaticTextWithGroup: GRP_T001_Group
  {
    *Feature: Tone
  }
  *StaticTextTitle: TXT_T001_Title
  {
    *Feature: Tone
  }
  *StaticTextDescription: TXT_T001_Desc
  {
    *Feature: Tone
  }
  *StaticControl: STC_T001_Frame
  {
    *Feature: Tone
  }
  *StaticTextTitle: TXT_D028_MarginShiftSide1_Units
  {
    *Feature: Tone
  }
  *StaticTextTitle: txt_d028_marginshiftside1_units
  {
    *Feature: Tone
  }
  *StaticText: TXT_T001_AccountingInfo
  {
    *Feature: Tone
  }
  *ComboBox: CMB_T001_Combo
  {
    *Feature: Tone
  }
  *RadioButtons: RBN_T001_Group
  {
    *RadioButton: RB_T001_One
    {
      *Feature: Tone
    }
  }
  *EditBox: EDT_T001_Memo
  {
    *Feature: Memo
  }
  *ClickBitmap: BMP_T001_Pick
  {
    *Feature: Tone
  }
  *ClickBitmap: BMP_T001_Plain
  {
    *Feature: Memo
  }
  *CheckBox: CHK_T001_Check
  {
    *Feature: Tone
  }
  *ListBox: LST_T001_List
  {
    *Feature: Tone
  }
  *EditComboBox: CMB_T001_EditCombo
  {
    *Feature: Tone
  }
}
*Menu: MN_T001_Menu
{
  *MenuItem: MI_T001_Tone
  {
    *Feature: Tone
  }
}
*Tree: TRE_T001_Tree
{
  *Node: NOD_T001_Node
  {
    *SubNode: SUB_T001_Sub
    {
      *Feature: Tone
    }
  }
}
)";

// The layout is loaded again for each test. Tests then steer the creator through
// facade_.attributes, which overrides what the layout says about a feature, and handler_.kinds,
// which sets the feature's state.
class CtrCreatorTest : public ctrltest::ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    Load(kCreatorLayout);
  }
  // Returns the control as the creator leaves it, with no Initialize call. The caller owns the raw
  // pointer CreateControl gives, so it is wrapped at once; null stays an empty pointer. The
  // creator is a local, so the control outlives it. A non-null context matters only to chain rows
  // that look at it.
  std::unique_ptr<CCtrlBase> Create(const std::string& name, void* context = nullptr) {
    CCtrCreator creator(&owner_, &facade_);
    return std::unique_ptr<CCtrlBase>(creator.CreateControl(name, host_, "TAB_T001_A", context));
  }
};

TEST_F(CtrCreatorTest, GenericClassOfTheLayoutType) {
  struct Case {
    const char* name;
    // A type_info cannot be copied, so the case holds a reference; the object it names lives as
    // long as the program.
    const std::type_info& type;
    // The title string id the control must carry: with 0 the control base shows the display name
    // without a suffix.
    int32_t titleString;
  };
  for (const Case& c : {Case{"TXT_T001_Plain", typeid(Qvpf::CStaticText), 0},
                        Case{"GRP_T001_Group", typeid(Qvpf::CStaticTextWithGroup), 0},
                        Case{"TXT_T001_Title", typeid(Qvpf::CStaticTextTitle), 3},
                        Case{"TXT_T001_Desc", typeid(Qvpf::CStaticTextDescription), 0},
                        Case{"STC_T001_Frame", typeid(Qvpf::CStaticControl), 3},
                        Case{"CMB_T001_Combo", typeid(Qvpf::CComboBox), 3},
                        Case{"RBN_T001_Group", typeid(Qvpf::CRadioButtons), 3},
                        Case{"CHK_T001_Check", typeid(Qvpf::CCheckBox), 0},
                        Case{"LST_T001_List", typeid(Qvpf::CListBox), 3},
                        Case{"CMB_T001_EditCombo", typeid(Qvpf::CEditComboBox), 3},
                        Case{"TRE_T001_Tree", typeid(Qvpf::CTreeView), 3}}) {
    auto control = Create(c.name);
    // An assertion rather than an expectation, because the lines below dereference the control; a
    // null one ends the whole test, leaving the later rows unchecked.
    ASSERT_NE(control, nullptr) << c.name;
    // Compares the exact class. A dynamic_cast would also accept a class derived from the expected
    // one and hide a wrong choice.
    EXPECT_EQ(prntest::DynamicType(control), c.type) << c.name;
    EXPECT_EQ(control->GetTitleStringId(), c.titleString) << c.name;
    EXPECT_EQ(control->GetName(), c.name);
    EXPECT_EQ(control->GetDialogWindow(), host_);
    EXPECT_FALSE(control->HasDspInfo());  // the display binds it
    // Applies only to controls that are a CStaticText; the others skip it. The display name is the
    // third argument Create hands to CreateControl.
    if (auto* text = dynamic_cast<Qvpf::CStaticText*>(control.get())) {
      EXPECT_EQ(text->GetDisplayName(), "TAB_T001_A");
    }
  }
  // A single radio button, tree nodes and menus give nothing; so do the
  // kinds whose classes are not built.
  for (const char* name : {"RB_T001_One", "NOD_T001_Node", "SUB_T001_Sub", "MN_T001_Menu", "MI_T001_Tone",
                           "TAB_T001_A"})
    EXPECT_EQ(Create(name), nullptr) << name;
  // A name the layout lacks, however long, gives nothing either, and so
  // does a catalogue name the layout does not declare.
  for (const std::string& name : {std::string("TXT_T001_Nope"), std::string(5000, 'N'), std::string("BTN_D024_Defaults")})
    EXPECT_EQ(Create(name), nullptr) << name.substr(0, 20);
}

TEST_F(CtrCreatorTest, CatalogueNameWinsOverItsLayoutTypeExactlyAsWritten) {
  auto units = Create("TXT_D028_MarginShiftSide1_Units");
  ASSERT_NE(units, nullptr);
  EXPECT_EQ(prntest::DynamicType(units), typeid(Qvpf::CStaticText_Units));
  // A second sign that the catalogue row was used: the generic title class gets 3 in the table
  // above, this one 0.
  EXPECT_EQ(units->GetTitleStringId(), 0);
  auto info = Create("TXT_T001_AccountingInfo");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(prntest::DynamicType(info), typeid(Qvpf::CStaticText_Info));
  // In lower case it is no catalogue name: the generic title of its type.
  auto lower = Create("txt_d028_marginshiftside1_units");
  ASSERT_NE(lower, nullptr);
  EXPECT_EQ(prntest::DynamicType(lower), typeid(Qvpf::CStaticTextTitle));
  EXPECT_TRUE(CCtrCreator::Catalogue().IsInGroupOrder());
}

// A chain of three rows for one name: the first declines without a
// creator context, the second builds, the third is never asked.
int g_asked = 0;
// Declines only while the context is null; with one it builds a title. The count goes up before
// the decision, so g_asked tells how many row functions ran, not how many built something.
CCtrlBase* Declines(const Qvpf::CtrlArgs& a) {
  ++g_asked;
  if (a.context == nullptr) return nullptr;
  return new Qvpf::CStaticTextTitle(a.owner, a.dataMgr, a.dialog, a.name, a.displayName, 3);
}
CCtrlBase* Builds(const Qvpf::CtrlArgs& a) {
  ++g_asked;
  return new Qvpf::CStaticText_Info(a.owner, a.dataMgr, a.dialog, a.name, a.displayName, 0);
}
// For TXT_T001_Plain with a null context, row 1 declines, row 2 is passed over by name without a
// call, row 3 builds and row 4 is not reached, so g_asked ends at 2. The span made from this array
// does not own it; static storage keeps the rows valid for the chain.
const Qvpf::CtrlChainRow kRows[] = {
    {1, "TXT_T001_Plain", &Declines}, {2, "TXT_T001_Desc", &Declines}, {3, "TXT_T001_Plain", &Builds},
    {4, "TXT_T001_Plain", &Declines}};

TEST_F(CtrCreatorTest, DecliningRowsLetTheChainGoOn) {
  const Qvpf::CCtrlChain chain{std::span<const Qvpf::CtrlChainRow>(kRows)};
  EXPECT_TRUE(chain.IsInGroupOrder());
  EXPECT_TRUE(chain.Knows("TXT_T001_Plain"));
  EXPECT_FALSE(chain.Knows("txt_t001_plain"));
  CCtrCreator creator(&owner_, &facade_, chain);
  // The counter is a global, so it is cleared here to stay right when the tests are repeated in
  // one process.
  g_asked = 0;
  std::unique_ptr<CCtrlBase> made(creator.CreateControl("TXT_T001_Plain", host_, "TAB_T001_A", nullptr));
  EXPECT_EQ(prntest::DynamicType(made), typeid(Qvpf::CStaticText_Info));
  EXPECT_EQ(g_asked, 2);
  // Only the address is used, as a non-null context; the value is not read. Row 1 now builds,
  // which gives the title class instead of row 3's.
  int context = 0;
  made.reset(creator.CreateControl("TXT_T001_Plain", host_, "TAB_T001_A", &context));
  EXPECT_EQ(prntest::DynamicType(made), typeid(Qvpf::CStaticTextTitle));
  // A name whose only row declines gets its generic class.
  made.reset(creator.CreateControl("TXT_T001_Desc", host_, "TAB_T001_A", nullptr));
  EXPECT_EQ(prntest::DynamicType(made), typeid(Qvpf::CStaticTextDescription));
  // The group numbers run 2, 1, so the order check must fail. The row functions are not called.
  const Qvpf::CtrlChainRow unordered[] = {{2, "A", &Builds}, {1, "B", &Builds}};
  EXPECT_FALSE(Qvpf::CCtrlChain(std::span<const Qvpf::CtrlChainRow>(unordered)).IsInGroupOrder());
}

TEST_F(CtrCreatorTest, EditBoxAndClickPictureChoices) {
  CCtrCreator creator(&owner_, &facade_);
  struct EditCase {
    std::vector<std::string> inputType;
    // Tells an attribute that is present but empty from one that is absent; the last two cases
    // differ only in this.
    bool present;
    Qvpf::EditBoxKind kind;
  };
  for (const EditCase& c : {EditCase{{"Text"}, true, Qvpf::EditBoxKind::Text},
                            EditCase{{"Integer"}, true, Qvpf::EditBoxKind::Integer},
                            EditCase{{"PickOne"}, true, Qvpf::EditBoxKind::None},
                            EditCase{{}, true, Qvpf::EditBoxKind::None},
                            EditCase{{}, false, Qvpf::EditBoxKind::None}}) {
    // Without this the last case would still see the empty list of the case before it, and as both
    // expect None the mix-up would go unnoticed.
    facade_.attributes.clear();
    // Without an entry here the description's "String" stands.
    if (c.present) facade_.attributes[{"Memo", "*InputType:"}] = c.inputType;
    EXPECT_EQ(creator.ChooseEditBox("EDT_T001_Memo"), c.kind);
  }
  // The edit boxes' classes come with the edit boxes: none is made yet.
  EXPECT_EQ(Create("EDT_T001_Memo"), nullptr);

  // Two "*Action:" values: an action picture; three and no options: a
  // plain clickable picture; options and no action: an option picture.
  facade_.attributes.clear();
  // The creator above and the one inside Create share facade_, so this entry steers both the
  // choice and the class made.
  facade_.attributes[{"Memo", "*Action:"}] = {"OpenDialog", "DLG_X"};
  EXPECT_EQ(creator.ChooseClickBitmap("BMP_T001_Plain"), Qvpf::ClickBitmapKind::Action);
  EXPECT_NE(dynamic_cast<Qvpf::CActionBitmap*>(Create("BMP_T001_Plain").get()), nullptr);
  // The first two values are unchanged, so it is the number of values that rules out the action
  // picture. Memo has no options, which leaves the plain kind.
  facade_.attributes[{"Memo", "*Action:"}] = {"OpenDialog", "DLG_X", "more"};
  EXPECT_EQ(creator.ChooseClickBitmap("BMP_T001_Plain"), Qvpf::ClickBitmapKind::Click);
  // Kept in a variable so that the three casts look at one object. The first cast would also
  // succeed for a derived class; the two after it rule those out.
  auto plain = Create("BMP_T001_Plain");
  EXPECT_NE(dynamic_cast<Qvpf::CClickBitmap*>(plain.get()), nullptr);
  EXPECT_EQ(dynamic_cast<Qvpf::CSelectOptionBitmap*>(plain.get()), nullptr);
  EXPECT_EQ(dynamic_cast<Qvpf::CActionBitmap*>(plain.get()), nullptr);
  // The three-value action is still set, but under Memo; this picture is bound to Tone, whose
  // options A and B decide.
  EXPECT_EQ(creator.ChooseClickBitmap("BMP_T001_Pick"), Qvpf::ClickBitmapKind::SelectOption);
  EXPECT_NE(dynamic_cast<Qvpf::CSelectOptionBitmap*>(Create("BMP_T001_Pick").get()), nullptr);
}

TEST_F(CtrCreatorTest, MenuEntriesByTypeNeverForHiddenItemsOrNamesOfAnotherKind) {
  CCtrCreator creator(&owner_, &facade_);
  // Hides the item's feature. The same call succeeds once the kind is 0, so the null comes from
  // the state and not from the name or type.
  handler_.kinds["Tone"] = 9;
  EXPECT_EQ(creator.CreateMenu(host_, Qvpf::kLayoutMenuItem, "MI_T001_Tone", 1), nullptr);
  handler_.kinds["Tone"] = 0;
  std::unique_ptr<Qvpf::CMenuEntry> item(creator.CreateMenu(host_, Qvpf::kLayoutMenuItem, "MI_T001_Tone", 1));
  EXPECT_NE(dynamic_cast<Qvpf::CMenuItems*>(item.get()), nullptr);
  // Two action values turn the same item into a CMenuAction, as they do for pictures. The entry
  // stays set for the rest of the test.
  facade_.attributes[{"Tone", "*Action:"}] = {"OpenDialog", "DLG_X"};
  item.reset(creator.CreateMenu(host_, Qvpf::kLayoutMenuItem, "MI_T001_Tone", 1));
  EXPECT_NE(dynamic_cast<Qvpf::CMenuAction*>(item.get()), nullptr);
  std::unique_ptr<Qvpf::CMenuEntry> menu(creator.CreateMenu(host_, Qvpf::kLayoutMenu, "MN_T001_Menu", 1));
  // Must stop the test on failure, since the next line dereferences the same cast. The one child
  // expected is MI_T001_Tone, the only item the layout puts in this menu.
  ASSERT_NE(dynamic_cast<Qvpf::CMenu*>(menu.get()), nullptr);
  EXPECT_EQ(dynamic_cast<Qvpf::CMenu*>(menu.get())->GetChildren().size(), 1u) << "built with its children";
  // A name of another kind, or one the layout lacks (menu names come from
  // "*Action:" values), gives nothing rather than an exception.
  EXPECT_EQ(creator.CreateMenu(host_, Qvpf::kLayoutStaticText, "TXT_T001_Plain", 1), nullptr);
  EXPECT_EQ(creator.CreateMenu(host_, Qvpf::kLayoutMenu, "TXT_T001_Plain", 1), nullptr);
  EXPECT_EQ(creator.CreateMenu(host_, Qvpf::kLayoutMenu, "MN_T001_Nope", 1), nullptr);
  // A push button is a button.
  EXPECT_EQ(prntest::DynamicType(Create("BTN_T001_Push")), typeid(Qvpf::CButton));
}

}  // namespace
