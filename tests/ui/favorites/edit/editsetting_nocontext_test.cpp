// The favorites edit dialog's controls made where no working copy is handed
// in (a layout that names them in another dialog): each is built over a null
// copy and goes through binding, refreshes, its commands, the checks at OK
// and its end without touching the copy.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>

#include "platform/commctrl.h"
#include "platform/win32.h"
#include "tests/support/platform_fixture.h"
#include "tests/ui/display/controls/controls_fixture.h"
#include "ui/display/ctrcreator.h"
#include "ui/favorites/edit/editsettingcontrols.h"
#include "ui/favorites/tree/treeview_favorite.h"

namespace {

// Supplies a small layout in which the favorites controls sit in a dialog of another name, then
// builds those controls by name over child windows and walks them through their life. The resource
// numbers 48001 to 48009 must agree with the window ids in the test's table, because that is how a
// control and its window are matched. The Tone feature with its options A and B gives the colour
// and font lines a setting to show. In both tests the favorite's copy is passed as null, and the
// checks look for calm behaviour: no message box, no failed validation, no change mark.
const char kEditSettingLayout[] = R"(*Feature: RESDLL
{
  *Option: Res
  {
    *Name: R.DLL
  }
}
*Feature: FavoriteUp
{
  *Name: "Up"
  *OEMDataType: NODATA
}
*Feature: FavoriteDown
{
  *Name: "Down"
  *OEMDataType: NODATA
}
*Feature: FavoriteDelete
{
  *Name: "Delete"
  *OEMDataType: NODATA
}
*Feature: OpenFavoriteFileRead
{
  *Name: "Import"
  *OEMDataType: NODATA
}
*Feature: OpenFavoriteFileSave
{
  *Name: "Export"
  *OEMDataType: NODATA
}
*Feature: FavoriteList
{
  *Name: "Favorites"
  *OEMDataType: NODATA
}
*Feature: FavoriteNameEdit
{
  *Name: "Name"
  *OEMDataType: TEMPORARY
  *DataType: STR(64)
  *InputType: Text
  *MaxLength: 31
  *DefaultOption: ""
}
*Feature: FavoriteCommentEdit
{
  *Name: "Comment"
  *OEMDataType: TEMPORARY
  *DataType: STR(256)
  *InputType: Text
  *MaxLength: 255
  *DefaultOption: ""
}
*Feature: Tone
{
  *Name: "Tone"
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: A
  *Option: A
  *Option: B
}
*LayoutHierarchy: DOCPROP
{
  *Tab: TAB_T001_A
}
*Tab: TAB_T001_A
{
  *ComboBox: CMB_T001_Tone
  {
    *Feature: Tone
  }
}
*Dialog: DLG_D099_Other
{
  *ListBox: LST_D048_FavoriteList
  {
    *Resource: RESDLL.Res.48001
    *Feature: FavoriteList
  }
  *PushButton: BTN_D048_FavoriteUp
  {
    *Resource: RESDLL.Res.48002
    *Feature: FavoriteUp
  }
  *PushButton: BTN_D048_FavoriteDown
  {
    *Resource: RESDLL.Res.48003
    *Feature: FavoriteDown
  }
  *PushButton: BTN_D048_FavoriteDelete
  {
    *Resource: RESDLL.Res.48004
    *Feature: FavoriteDelete
  }
  *PushButton: BTN_D048_FavoriteFileRead
  {
    *Resource: RESDLL.Res.48005
    *Feature: OpenFavoriteFileRead
  }
  *PushButton: BTN_D048_FavoriteFileSave
  {
    *Resource: RESDLL.Res.48006
    *Feature: OpenFavoriteFileSave
  }
  *EditBox: EDT_D048_FavoriteNameEdit
  {
    *Resource: RESDLL.Res.48007
    *Feature: FavoriteNameEdit
  }
  *EditBox: EDT_D048_FavoriteCommentEdit
  {
    *Resource: RESDLL.Res.48008
    *Feature: FavoriteCommentEdit
  }
  *Tree: TV_D048_FavoriteTreeView
  {
    *Resource: RESDLL.Res.48009
  }
}
)";

// The record of message boxes outlives a test. It is emptied on both sides, so that the check for
// an empty record sees only this test's boxes and leaves none to the next.
class EditSettingNoContextTest : public ctrltest::ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    Load(kEditSettingLayout);
    qvplat::test::ClearMessageBoxes();
  }
  void TearDown() override {
    qvplat::test::ClearMessageBoxes();
    ControlsTest::TearDown();
  }
  // For a child window the menu argument carries the control id, which is what GetDlgItem later
  // searches for under the host window.
  HWND Window(const char16_t* windowClass, int id) {
    return CreateWindowExW(0, windowClass, u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 10, 120, 60, host_,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  }
  // Hands the control a WM_COMMAND directly, without going through a window procedure. The id is
  // the low word and the notification the high word: id 48007 (0xBB87) with EN_KILLFOCUS (0x0200)
  // gives 0x0200BB87. The id must therefore fit in 16 bits.
  LRESULT Notify(Qvpf::CCtrlBase& control, int id, WORD code) {
    Qvpf::CMsgInfo message =
        Message(WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(GetDlgItem(host_, id)));
    return control.OnCommand(message);
  }
};

TEST_F(EditSettingNoContextTest, EachControlIsBuiltOverANullCopyAndNeverTouchesIt) {
  struct Case {
    const char* name;
    // A reference is enough, since type information objects live until the program ends.
    const std::type_info& type;
    const char16_t* windowClass;
    int id;
    WORD command;  // the notification a user's action sends
  };
  const Case cases[] = {
      {"LST_D048_FavoriteList", typeid(Qvpf::CListBox_FavoriteList), u"ListBox", 48001, LBN_SELCHANGE},
      {"BTN_D048_FavoriteUp", typeid(Qvpf::CButton_FavoriteUp), u"Button", 48002, BN_CLICKED},
      {"BTN_D048_FavoriteDown", typeid(Qvpf::CButton_FavoriteDown), u"Button", 48003, BN_CLICKED},
      {"BTN_D048_FavoriteDelete", typeid(Qvpf::CButton_FavoriteDelete), u"Button", 48004, BN_CLICKED},
      {"BTN_D048_FavoriteFileRead", typeid(Qvpf::CButton_FavoriteFileRead), u"Button", 48005, BN_CLICKED},
      {"BTN_D048_FavoriteFileSave", typeid(Qvpf::CButton_OpenFavoriteFileSave), u"Button", 48006, BN_CLICKED},
      {"EDT_D048_FavoriteNameEdit", typeid(Qvpf::CEditBox_SettingName), u"Edit", 48007, EN_KILLFOCUS},
      {"EDT_D048_FavoriteCommentEdit", typeid(Qvpf::CEditBox_CommentEdit), u"Edit", 48008, EN_KILLFOCUS},
      {"TV_D048_FavoriteTreeView", typeid(Qvpf::CTreeView_Favorite), u"SysTreeView32", 48009, 0},
  };
  // All windows are made before the first control, and they stay in the host window while the
  // controls come and go one at a time.
  for (const Case& c : cases) Window(c.windowClass, c.id);
  Qvpf::CCtrCreator creator(&owner_, &facade_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The last argument is the working copy, null here. The test owns the control, which is
    // destroyed at the end of each pass, so its destructor also runs without a copy.
    std::unique_ptr<Qvpf::CCtrlBase> control(creator.CreateControl(c.name, host_, "DLG_D099_Other", nullptr));
    ASSERT_NE(control, nullptr);
    // Five of the names share the layout's PushButton keyword and two share EditBox, so the exact
    // class shows that the creator told them apart by name.
    EXPECT_EQ(prntest::DynamicType(control), c.type);
    // The tree has no favorite to show: it hides and the display drops it.
    const bool isTree = c.type == typeid(Qvpf::CTreeView_Favorite);
    ASSERT_EQ(control->Initialize(nullptr), !isTree);
    if (isTree) {
      EXPECT_FALSE(Visible(c.id));
      // The hidden tree must also be empty: no line was inserted before it gave up.
      EXPECT_EQ(SendMessageW(GetDlgItem(host_, c.id), TVM_GETCOUNT, 0, 0), 0);
    }
    Qvpf::CMsgInfo activate = Message();
    // The tree goes through the following steps too, although its Initialize answered false, so
    // these calls must also work on a control that was not set up.
    control->OnPageActivate(activate);
    if (c.command != 0) {
      SetDlgItemTextW(host_, c.id, u"typed");
      // An edit box reports a text change before it loses the focus, so the update is sent first
      // to keep the order a user's typing would give.
      if (c.command == EN_KILLFOCUS) Notify(*control, c.id, EN_UPDATE);
      Notify(*control, c.id, c.command);
    }
    Qvpf::CMsgInfo refresh = Message();
    control->OnRefresh(refresh);
    // Both checks run after the edit boxes were given a text, so it must pass even with no copy to
    // compare it with.
    EXPECT_TRUE(control->Validate());
    EXPECT_TRUE(control->ValidateOnApply());
    // Nothing to ask about, nothing to show.
    EXPECT_TRUE(qvplat::test::RecordedMessageBoxes().empty());
  }
}

// The colour and font lines compare a favorite's value with the stored
// default; with no copy there is neither, and the line shows the setting.
TEST_F(EditSettingNoContextTest, ColourAndFontLinesWithoutACopyShowNoChange) {
  // Both lines are given the same tree window and the same control name; only their classes
  // differ.
  HWND tree = Window(u"SysTreeView32", 48009);
  Qvpf::CNodeItem_Favorite_Color colour(&owner_, &facade_, host_, "CMB_T001_Tone", tree, nullptr, 1);
  Qvpf::CNodeItem_Favorite_Font font(&owner_, &facade_, host_, "CMB_T001_Tone", tree, nullptr, 1);
  // The casts give the list one element type; two different pointer types could not be deduced for
  // the loop.
  for (Qvpf::CNodeItem_Favorite* node : {static_cast<Qvpf::CNodeItem_Favorite*>(&colour),
                                         static_cast<Qvpf::CNodeItem_Favorite*>(&font)}) {
    std::u16string text;
    node->GetNodeText(text);
    // A search that may start only at position 0 is a test of the beginning: "*Tone" would be
    // found at 0, while a star further on would not count.
    EXPECT_EQ(text.rfind(u"*", 0), std::u16string::npos) << "no change marked";
    EXPECT_FALSE(node->IsChanged());
  }
}

}  // namespace
