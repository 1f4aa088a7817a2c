// The entry boxes: the mailbox number's digits and range, the e-mail and
// web address boxes with their OK buttons, the form browse button's
// choice of folder and name within their limits, and the form-name and
// form-overlay boxes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/commctrl.h"
#include "platform/commdlg.h"
#include "platform/win32.h"
#include "tests/ui/display/controls/controls_fixture.h"
#include "ui/display/ctrcreator.h"
#include "ui/display/dspmessages.h"
#include "ui/tabs/entry/button_browseform.h"
#include "ui/tabs/entry/button_emailaddressok.h"
#include "ui/tabs/entry/button_urlok.h"
#include "ui/tabs/entry/editbox_emailaddress.h"
#include "ui/tabs/entry/editbox_formfolder.h"
#include "ui/tabs/entry/editbox_formname.h"
#include "ui/tabs/entry/editbox_formoverlayname.h"
#include "ui/tabs/entry/editbox_mailboxnumber.h"
#include "ui/tabs/entry/editbox_url.h"

namespace {

// The limits drive the tests: 20 characters for the folder, 12 for the form name and 8 for the
// overlay name. The mailbox number's default 0 lies below its minimum of 10 and stands for an
// empty box. Both form dialogs share the features FormFolder and Browse.
const char kEntryLayout[] = R"(*Feature: RESDLL
{
  *Option: Res
  {
    *Name: R.DLL
  }
}
*Feature: MailboxNumber
{
  *Name: "Mailbox"
  *OEMDataType: TEMPORARY
  *InputType: Integer
  *MinValue: 10
  *MaxValue: 250
  *DefaultOption: 0
}
*Feature: EMailAddress
{
  *Name: "E-mail Address"
  *OEMDataType: TEMPORARY
  *DataType: STR(65)
  *InputType: Text
  *MaxLength: 64
  *DefaultOption: ""
}
*Feature: EMailAddressOk
{
  *Name: "OK"
  *OEMDataType: NODATA
}
*Feature: SpecifyURL
{
  *Name: "Address"
  *OEMDataType: TEMPORARY
  *DataType: STR(256)
  *InputType: Text
  *MaxLength: 255
  *DefaultOption: ""
}
*Feature: SpecifyURLOk
{
  *Name: "OK"
  *OEMDataType: NODATA
}
*Feature: FormFolder
{
  *OEMDataType: TEMPORARY
  *DataType: STR(64)
  *InputType: Text
  *MaxLength: 20
  *DefaultOption: ""
}
*Feature: FormName
{
  *Name: "Form Name"
  *OEMDataType: TEMPORARY
  *DataType: STR(16)
  *InputType: Text
  *MaxLength: 12
  *DefaultOption: ""
}
*Feature: FormOverlayName
{
  *Name: "&Overlay Name"
  *OEMDataType: TEMPORARY
  *DataType: STR(16)
  *InputType: Text
  *MaxLength: 8
  *DefaultOption: ""
}
*Feature: FormBrowseFilter
{
  *Name: "*.prn"
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Prn
  *Option: Prn
}
*Feature: FormBrowseTitle
{
  *Name: "Select a Form File"
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Title
  *Option: Title
}
*Feature: Browse
{
  *Name: "Browse"
  *OEMDataType: NODATA
}
*Dialog: DLG_D005_SaveToMailbox
{
  *EditBox: EDT_D005_MailboxNumber
  {
    *Resource: RESDLL.Res.501
    *Feature: MailboxNumber
  }
}
*Dialog: DLG_D027_EMailJobConfirmation
{
  *EditBox: EDT_D027_EMailAddress
  {
    *Resource: RESDLL.Res.2701
    *Feature: EMailAddress
  }
  *PushButton: BTN_D027_OK
  {
    *Resource: RESDLL.Res.1
    *Feature: EMailAddressOk
  }
}
*Dialog: DLG_D075_EnterURL
{
  *EditBox: EDT_D075_SpecifyURL
  {
    *Resource: RESDLL.Res.7501
    *Feature: SpecifyURL
  }
  *PushButton: BTN_D075_OK
  {
    *Resource: RESDLL.Res.1
    *Feature: SpecifyURLOk
  }
}
*Dialog: DLG_D047_CreateBackgroundForm
{
  *PushButton: BTN_D047_Browse
  {
    *Resource: RESDLL.Res.4701
    *Feature: Browse
  }
  *EditBox: EDT_D047_FormName
  {
    *Resource: RESDLL.Res.4702
    *Feature: FormName
  }
  *EditBox: EDT_D047_Folder
  {
    *Resource: RESDLL.Res.4703
    *Feature: FormFolder
  }
}
*Dialog: DLG_D053_FormOverlay
{
  *PushButton: BTN_D053_Browse
  {
    *Resource: RESDLL.Res.5301
    *Feature: Browse
  }
  *EditBox: EDT_D053_FormOverlayName
  {
    *Resource: RESDLL.Res.5302
    *Feature: FormOverlayName
  }
  *EditBox: EDT_D053_Folder
  {
    *Resource: RESDLL.Res.5303
    *Feature: FormFolder
  }
}
)";

// Supplies the items, message texts and sample files for the boxes and buttons, and helpers that
// play the user's part: Made builds a control ready for use, Type and Leave send it the
// notifications of an edit box, and Messages collects what was reported.
class EntryTest : public ctrltest::ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    // The file dialog is a COM object, so COM has to be ready on this thread. A thread that had it
    // already would give S_FALSE and fail here, which keeps this call in step with the
    // CoUninitialize in TearDown.
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    Load(kEntryLayout);
    facade_.strings = {{3, u":"}, {20413, u"Form files (%s)"}};
    // The numbered places are filled when a message is built. Text 4126 with a name and the limits
    // 0 and 8, for example, gives "Overlay Name: 0 to 8.", under text 4125 as the caption.
    facade_.resourceStrings = {{4069, u"Folder Too Long"}, {4070, u"Folder %1-%2 (%3), name %4."},
                               {4125, u"Name"},            {4126, u"%1: %2 to %3."}};
    // The windows may lie on top of each other, since the tests look at their text, focus and
    // enabled state, not at their place.
    for (int id : {501, 2701, 7501, 4702, 5302, 4703, 5303})
      CreateWindowExW(0, u"Edit", u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 10, 120, 14, host_,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    // Item 1 serves as the OK button of both address dialogs, and 3604 is where the e-mail box
    // sends the focus.
    for (int id : {1, 3604, 4701, 5301})
      CreateWindowExW(0, u"Button", u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 40, 80, 14, host_,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    // CreateDirectoryW fails for a folder that is already there, so each test has to start without
    // these two.
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Forms", nullptr));
    ASSERT_TRUE(CreateDirectoryW(u"C:\\A very long folder name", nullptr));
    // The names are chosen by length: the long folder has 26 characters against a limit of 20, and
    // "toolongname" has 11 against the overlay's 8. One name has two full stops and one has no
    // extension.
    for (const char16_t* path : {u"C:\\Forms\\letter.head.prn", u"C:\\Forms\\plain", u"C:\\Forms\\toolongname.prn",
                                 u"C:\\A very long folder name\\memo.prn"}) {
      HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
      ASSERT_NE(file, INVALID_HANDLE_VALUE);
      CloseHandle(file);
    }
    qvplat::test::ClearMessageBoxes();
  }
  void TearDown() override {
    CoUninitialize();
    // A file dialog that a button did not release would be counted here, in whichever test left it
    // behind.
    EXPECT_EQ(qvplat::test::LiveFileDialogObjects(), 0u);
    ControlsTest::TearDown();
  }

  // Builds a control through the factory, so the name has to lead to the wanted class or to one
  // derived from it. Gives null when the class is wrong or Initialize fails; otherwise the control
  // has had its first refresh.
  template <class Control>
  std::unique_ptr<Control> Made(const std::string& name) {
    Qvpf::CCtrCreator creator(&owner_, &facade_);
    // The dialog named here is not in the layout, so the control is found by its own name alone.
    std::unique_ptr<Qvpf::CCtrlBase> control(creator.CreateControl(name, host_, "DLG_D099_Any", nullptr));
    auto* typed = dynamic_cast<Control*>(control.get());
    if (typed == nullptr || !typed->Initialize(nullptr)) return nullptr;
    // Ownership moves to the typed pointer just after the last check that can fail. Until then the
    // first pointer deletes the control on the early return.
    control.release();
    Qvpf::CMsgInfo message = Message();
    typed->OnRefresh(message);
    return std::unique_ptr<Control>(typed);
  }
  // The user's text in box `id`, then the box's EN_UPDATE.
  void Type(Qvpf::CEditBox& box, int id, const char16_t* text) {
    SetDlgItemTextW(host_, id, text);
    // The low word of wParam holds the item and the high word the notification, as Windows sends
    // them. The message goes straight to the box, without passing through the dialog.
    Qvpf::CMsgInfo update = Message(WM_COMMAND, MAKEWPARAM(id, EN_UPDATE), reinterpret_cast<LPARAM>(GetDlgItem(host_, id)));
    box.OnCommand(update);
  }
  LRESULT Leave(Qvpf::CEditBox& box, int id, bool* refreshed = nullptr) {
    Qvpf::CMsgInfo leave = Message(WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS), reinterpret_cast<LPARAM>(GetDlgItem(host_, id)));
    const LRESULT result = box.OnCommand(leave);
    // A box asks for a refresh of the other controls through this flag of the message, so it can
    // be read just after OnCommand has run.
    if (refreshed != nullptr) *refreshed = leave.refreshPosted;
    return result;
  }
  std::u16string Wide(const char* feature) {
    std::u16string text;
    facade_.GetOptionWide(feature, text);
    return text;
  }
  static std::vector<std::u16string> Messages() {
    std::vector<std::u16string> out;
    for (const auto& box : qvplat::test::RecordedMessageBoxes())
      out.push_back(box.request.caption + u": " + box.request.text);
    return out;
  }
};

TEST_F(EntryTest, TheMailboxBoxTakesDigitsWithinItsRangeAndShowsZeroAsEmpty) {
  auto box = Made<Qvpf::CEditBox_MailBoxNumber>("EDT_D005_MailboxNumber");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(TextOf(501), u"");  // the stored 0
  // The steps build on each other: a refused text is replaced by the last one accepted. 2505 is
  // above 250 and falls back to 250, and so do the letter and the minus sign after it. 7 and the
  // empty text are taken, although both are outside the range.
  struct Step {
    const char16_t* typed;
    const char16_t* shown;
  };
  // Each text is what the box holds after a keystroke; a number below the
  // minimum of 10 may still grow into a valid one.
  for (const Step& step : {Step{u"2", u"2"}, Step{u"25", u"25"}, Step{u"250", u"250"}, Step{u"2505", u"250"},
                           Step{u"25a", u"250"}, Step{u"-", u"250"}, Step{u"7", u"7"}, Step{u"", u""}}) {
    Type(*box, 501, step.typed);
    EXPECT_EQ(TextOf(501), step.shown) << Qvpf::WideToUtf8(step.typed);
  }
  std::u16string text = u"12x";
  EXPECT_TRUE(box->IsInvalidText(text));
  text = u"";
  EXPECT_FALSE(box->IsInvalidText(text));
  // An empty box stands for 0.
  Type(*box, 501, u"42");
  // Typing alone is not relied on for the stored value; it is read after the box has lost the
  // focus.
  Leave(*box, 501);
  EXPECT_EQ(Option(*manager_, "MailboxNumber"), "42");
  Type(*box, 501, u"");
  Leave(*box, 501);
  // The empty text is stored as 0 and shown as empty again, so the value makes the round trip
  // although 0 is below the minimum. No range message may appear on the way.
  EXPECT_EQ(Option(*manager_, "MailboxNumber"), "0");
  EXPECT_EQ(TextOf(501), u"");
  EXPECT_TRUE(Messages().empty());
}

TEST_F(EntryTest, OkIsEnabledExactlyWhileTheAddressIsNotEmpty) {
  struct Case {
    const char* box;
    int id;
    const char* ok;
    const char* feature;
  };
  for (const Case& c : {Case{"EDT_D027_EMailAddress", 2701, "BTN_D027_OK", "EMailAddress"},
                        Case{"EDT_D075_SpecifyURL", 7501, "BTN_D075_OK", "SpecifyURL"}}) {
    SCOPED_TRACE(c.box);
    // The address is emptied first, so the button's first refresh has to find it disabled.
    facade_.SetOptionString(c.feature, "");
    Qvpf::CCtrCreator creator(&owner_, &facade_);
    std::unique_ptr<Qvpf::CCtrlBase> control(creator.CreateControl(c.box, host_, "DLG_D099_Any", nullptr));
    auto* box = dynamic_cast<Qvpf::CEditBox_EntryWithOk*>(control.get());
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->Initialize(nullptr));
    std::unique_ptr<Qvpf::CCtrlBase> ok(creator.CreateControl(c.ok, host_, "DLG_D099_Any", nullptr));
    ASSERT_NE(dynamic_cast<Qvpf::CButton_EntryOk*>(ok.get()), nullptr);
    ASSERT_TRUE(ok->Initialize(nullptr));
    Qvpf::CMsgInfo refresh = Message();
    ok->OnRefresh(refresh);
    EXPECT_FALSE(Enabled(1));  // the handler: no address yet
    // The box switches item 1 itself on each update. The button is not refreshed in between, and
    // the address has not been stored by leaving the box.
    Type(*box, c.id, u"x");
    EXPECT_TRUE(Enabled(1));
    Type(*box, c.id, u"");
    EXPECT_FALSE(Enabled(1));
    // With an address stored, the button's own refresh enables it too.
    facade_.SetOptionWide(c.feature, u"a");
    // The box on screen is still empty at this point, so the button's refresh has to go by the
    // stored address and not by the box's text.
    ok->OnRefresh(refresh);
    EXPECT_TRUE(Enabled(1));
  }
  // The control is asked for by the common base class, then cast to the class of its own. The
  // temporary pointer holds it until the comparison is done.
  EXPECT_NE(dynamic_cast<Qvpf::CButton_EmailAddressOk*>(Made<Qvpf::CButton_EntryOk>("BTN_D027_OK").get()), nullptr);
  EXPECT_NE(dynamic_cast<Qvpf::CButton_URLOk*>(Made<Qvpf::CButton_EntryOk>("BTN_D075_OK").get()), nullptr);
  EXPECT_NE(Made<Qvpf::CEditBox_URL>("EDT_D075_SpecifyURL"), nullptr);
}

TEST_F(EntryTest, TheEmailBoxHandsTheFocusToItem3604WhenApplied) {
  auto box = Made<Qvpf::CEditBox_EmailAddress>("EDT_D027_EMailAddress");
  ASSERT_NE(box, nullptr);
  SetFocus(GetDlgItem(host_, 2701));
  EXPECT_FALSE(box->IsCancelButtonFocused());
  // The address is empty here, and the answer is still true: applying moves the focus but does not
  // refuse the text.
  EXPECT_TRUE(box->ValidateOnApply());
  EXPECT_EQ(GetFocus(), GetDlgItem(host_, Qvpf::kEmailApplyFocusItem));
  EXPECT_TRUE(box->IsCancelButtonFocused());
}

TEST_F(EntryTest, BrowsingAFormStoresItsFolderAndItsNameWithoutTheExtension) {
  auto button = Made<Qvpf::CButton_BrowseForm>("BTN_D047_Browse");
  ASSERT_NE(button, nullptr);
  facade_.SetOptionWide("FormFolder", u"C:\\Forms");
  // Cancelled: nothing changes.
  qvplat::test::ScriptInput({"file:"});
  EXPECT_FALSE(button->Browse());
  EXPECT_EQ(Wide("FormName"), u"");
  EXPECT_EQ(Wide("FormFolder"), u"C:\\Forms");

  // Everything from the last full stop is cut; a folder too long for
  // "FormFolder" brings the folder message and the dialog again.
  qvplat::test::ClearFileDialogs();
  // The first path's folder is 26 characters long and is refused; the second one, "C:\Forms\", has
  // 9. One click therefore uses up both entries, since the dialog comes back by itself after the
  // message.
  qvplat::test::ScriptInput({"file:C:\\A very long folder name\\memo.prn", "file:C:\\Forms\\letter.head.prn"});
  Qvpf::CMsgInfo click = Message(WM_COMMAND, MAKEWPARAM(4701, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(host_, 4701)));
  EXPECT_EQ(button->OnCommand(click), 1);
  EXPECT_TRUE(click.refreshPosted);
  // The folder is stored with its closing backslash, although it was set without one before.
  EXPECT_EQ(Wide("FormFolder"), u"C:\\Forms\\");
  // Just the last extension goes, so the inner full stop stays. The 11 characters that are left
  // fit the limit of 12.
  EXPECT_EQ(Wide("FormName"), u"letter.head");
  EXPECT_EQ(Messages().size(), 1u);
  // The recorded entry starts with the caption, and "Folder Too Long" has 15 characters.
  EXPECT_EQ(Messages().front().substr(0, 15), u"Folder Too Long");
  const auto dialogs = qvplat::test::FileDialogs();
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_EQ(dialogs[0].title, u"Select a Form File");
  // The first dialog opens in the folder stored before the click.
  EXPECT_EQ(dialogs[0].folder, u"C:\\Forms");
  using Filter = std::pair<std::u16string, std::u16string>;
  // The filter's text is made from string 20413, with the name of FormBrowseFilter in place of %s;
  // the same name is the pattern.
  EXPECT_EQ(dialogs[0].filters, (std::vector<Filter>{{u"Form files (*.prn)", u"*.prn"}}));
  EXPECT_EQ(dialogs[0].flags, 0x800u);

  // The overlay button fills the overlay name; a name without an extension
  // is kept whole, and one too long for its feature is refused.
  auto overlay = Made<Qvpf::CButton_BrowseForm>("BTN_D053_Browse");
  ASSERT_NE(overlay, nullptr);
  // Both records are emptied so that the counts and the first dialog below belong to the overlay
  // button alone.
  qvplat::test::ClearFileDialogs();
  qvplat::test::ClearMessageBoxes();
  // The extension is cut before the length is checked: "toolongname" still has 11 characters
  // against 8, so a message and a second dialog follow.
  qvplat::test::ScriptInput({"file:C:\\Forms\\toolongname.prn", "file:C:\\Forms\\plain"});
  EXPECT_TRUE(overlay->Browse());
  EXPECT_EQ(Wide("FormOverlayName"), u"plain");
  EXPECT_EQ(Messages().size(), 1u);
  // The overlay button's flags are those of the form button, 0x800, with 0x1000 added.
  EXPECT_EQ(qvplat::test::FileDialogs().at(0).flags, 0x1800u);
}

TEST_F(EntryTest, FormNameBoxesAcceptAnEmptyNameAndWriteTheOverlayOnLeaving) {
  auto name = Made<Qvpf::CEditBox_FormName>("EDT_D047_FormName");
  ASSERT_NE(name, nullptr);
  EXPECT_TRUE(name->IsInRange(u""));
  EXPECT_TRUE(name->IsInRange(u"memo"));
  // The text has 19 characters and the form name takes 12.
  EXPECT_FALSE(name->IsInRange(u"a name far too long"));

  auto overlay = Made<Qvpf::CEditBox_FormOverlayName>("EDT_D053_FormOverlayName");
  ASSERT_NE(overlay, nullptr);
  // Whatever takes the focus, the text is written.
  SetFocus(GetDlgItem(host_, 1));
  SetDlgItemTextW(host_, 5302, u"stamp");
  bool refreshed = false;
  EXPECT_EQ(Leave(*overlay, 5302, &refreshed), 1);
  EXPECT_TRUE(refreshed);
  EXPECT_EQ(Wide("FormOverlayName"), u"stamp");
  // The same text is left a second time. It equals the stored one, so no refresh is asked for,
  // which spares the other controls a needless pass.
  Leave(*overlay, 5302, &refreshed);
  EXPECT_FALSE(refreshed);  // nothing changed
  overlay->ShowRangeError();
  // The name in the message has lost its ampersand. The lower limit is 0, in line with an empty
  // name being accepted.
  EXPECT_EQ(Messages(), std::vector<std::u16string>{u"Name: Overlay Name: 0 to 8."});
}

// The folder boxes of both form dialogs are multi-byte text boxes of their
// own class over the folder.
TEST_F(EntryTest, FolderBoxesOfBothFormDialogsShowTheFolder) {
  // The folder has to be stored before the boxes are made, since Made refreshes them once and that
  // refresh fills in the text.
  ASSERT_EQ(facade_.SetOptionWide("FormFolder", u"C:\\Forms"), S_OK);
  for (const auto& [box, id] : {std::pair{"EDT_D047_Folder", 4703}, std::pair{"EDT_D053_Folder", 5303}}) {
    auto folder = Made<Qvpf::CEditBox_FormFolder>(box);
    ASSERT_NE(folder, nullptr) << box;
    EXPECT_EQ(TextOf(id), u"C:\\Forms") << box;
  }
}

}  // namespace
