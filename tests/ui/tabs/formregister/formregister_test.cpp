// The Watermark/Form tab's form registration: the register button's file
// dialog (its one filter, folder, title, flags and OK label), the path it
// hands to the registration, the completion message and the overlay name
// it leaves; the security-marking button, hidden whatever the description
// says; the caption rule of both buttons.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/util/osversion.h"
#include "framework/util/strutil.h"
#include "platform/commdlg.h"
#include "platform/testhooks.h"
#include "platform/win32.h"
#include "platform/winuser.h"
#include "tests/ui/display/controls/controls_fixture.h"
#include "ui/display/ctrcreator.h"
#include "ui/system/vsbhandler.h"
#include "ui/tabs/formregister/button_openregisterform.h"
#include "ui/tabs/formregister/button_openveilstampsettings.h"
#include "ui/tabs/formregister/commopenfiledlg_submitform.h"

namespace {

const char kFormLayout[] = R"(*Feature: RESDLL
{
  *Option: Res
  {
    *Name: R.DLL
  }
}
*CapSupport_ENABLE_VSB_INTERACTION: True
*Feature: FormFolder
{
  *OEMDataType: TEMPORARY
  *DataType: STR(260)
  *InputType: Text
  *DefaultOption: ""
}
*Feature: FormOverlayName
{
  *Name: "&Overlay Name"
  *OEMDataType: TEMPORARY
  *DataType: STR(32)
  *InputType: Text
  *MaxLength: 31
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
*Feature: RegisterForm
{
  *Name: "&Register Form"
  *OEMDataType: NODATA
}
*Feature: OpenVeilstampSettings
{
  *Name: "&Security Marking"
  *OEMDataType: NODATA
}
*Tab: TAB_T014_WatermarkForm
{
  *PushButton: BTN_T014_RegisterForm
  {
    *Resource: RESDLL.Res.9141
    *Feature: RegisterForm
  }
  *PushButton: BTN_T014_OpenVeilstampSettings
  {
    *Resource: RESDLL.Res.9142
    *Feature: OpenVeilstampSettings
  }
}
)";

// The register button with the spool job replaced: it records the paths
// it was given and answers as told.
class RecordingRegisterButton : public Qvpf::CButton_OpenRegisterForm {
 public:
  using CButton_OpenRegisterForm::CButton_OpenRegisterForm;
  bool RegisterForm(const std::u16string& path) override {
    paths.push_back(path);
    return registers;
  }
  std::vector<std::u16string> paths;
  bool registers = true;
};

// A handler that reports a change, for the refresh rule.
class ChangingVsbHandler : public Qvpf::CVsbHandler {
 public:
  ChangingVsbHandler() : CVsbHandler(nullptr, nullptr) {}
  bool IsInteractionEnabled() override { return true; }
  int OpenSettings(HWND) override { return 1; }
};

class FormRegisterTest : public ctrltest::ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    Load(kFormLayout);
    facade_.strings = {{4, u"..."}, {20413, u"Form files (%s)"}, {23083, u"&Register"}};
    facade_.resourceStrings = {{23084, u"Form Registration"}, {23085, u"%1 was sent."}};
    for (int id : {9141, 9142})
      CreateWindowExW(0, u"Button", u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 40, 80, 14, host_,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Forms", nullptr));
    for (const char16_t* path : {u"C:\\Forms\\letter.head.prn", u"C:\\Forms\\plain"}) {
      HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
      ASSERT_NE(file, INVALID_HANDLE_VALUE);
      CloseHandle(file);
    }
    facade_.SetOptionWide("FormFolder", u"C:\\Forms");
    facade_.SetOptionWide("FormOverlayName", u"old");
    UseVersion(10, 0);
    qvplat::test::ClearMessageBoxes();
    qvplat::test::ClearFileDialogs();
  }
  void TearDown() override {
    CoUninitialize();
    EXPECT_EQ(qvplat::test::LiveFileDialogObjects(), 0u);
    Qvpf::ForgetVistaOrLater();
    ControlsTest::TearDown();
  }
  static void UseVersion(DWORD major, DWORD minor) {
    qvplat::test::SetOsVersion(major, minor, 0);
    Qvpf::ForgetVistaOrLater();
  }
  std::unique_ptr<RecordingRegisterButton> RegisterButton() {
    auto button = std::make_unique<RecordingRegisterButton>(&owner_, &facade_, host_, "BTN_T014_RegisterForm",
                                                            "TAB_T014_WatermarkForm");
    if (!button->Initialize(nullptr)) return nullptr;
    return button;
  }
  // A click of the register button; whether it posted a refresh.
  bool Click(Qvpf::CCtrlBase& button, int id, LRESULT expected = 0) {
    Qvpf::CMsgInfo click = Message(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(host_, id)));
    EXPECT_EQ(button.OnCommand(click), expected);
    return click.refreshPosted;
  }
  std::u16string Overlay() {
    std::u16string text;
    facade_.GetOptionWide("FormOverlayName", text);
    return text;
  }
};

TEST_F(FormRegisterTest, ARegisteredFormBecomesTheOverlayNameAfterTheCompletionMessage) {
  auto button = RegisterButton();
  ASSERT_NE(button, nullptr);
  qvplat::test::ScriptInput({"file:C:\\Forms\\letter.head.prn"});
  EXPECT_TRUE(Click(*button, 9141));
  // The chosen folder and name joined by one backslash.
  EXPECT_EQ(button->paths, (std::vector<std::u16string>{u"C:\\Forms\\letter.head.prn"}));
  const auto boxes = qvplat::test::RecordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].request.caption, u"Form Registration");
  EXPECT_EQ(boxes[0].request.text, u"letter.head.prn was sent.");
  EXPECT_EQ(boxes[0].request.style, 65u);
  // Everything before the last full stop.
  EXPECT_EQ(Overlay(), u"letter.head");

  // A name without a full stop is taken whole.
  qvplat::test::ScriptInput({"file:C:\\Forms\\plain"});
  Click(*button, 9141);
  EXPECT_EQ(Overlay(), u"plain");

  const auto dialogs = qvplat::test::FileDialogs();
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_EQ(dialogs[0].title, u"Select a Form File");
  EXPECT_EQ(dialogs[0].folder, u"C:\\Forms");
  using Filter = std::pair<std::u16string, std::u16string>;
  EXPECT_EQ(dialogs[0].filters, (std::vector<Filter>{{u"Form files (*.prn)", u"*.prn"}}));
  EXPECT_EQ(dialogs[0].flags, 0x1800u);
  EXPECT_EQ(dialogs[0].okLabel, u"&Register");
}

TEST_F(FormRegisterTest, CancelAFailedJobOrCancellingTheMessageLeaveTheOverlayName) {
  auto button = RegisterButton();
  ASSERT_NE(button, nullptr);
  // Cancelled in the file dialog: no job.
  qvplat::test::ScriptInput({"file:"});
  EXPECT_FALSE(Click(*button, 9141));
  EXPECT_TRUE(button->paths.empty());
  // The job fails: no message.
  button->registers = false;
  qvplat::test::ScriptInput({"file:C:\\Forms\\plain"});
  EXPECT_FALSE(Click(*button, 9141));
  EXPECT_EQ(button->paths.size(), 1u);
  EXPECT_TRUE(qvplat::test::RecordedMessageBoxes().empty());
  // Cancel in the completion message.
  button->registers = true;
  qvplat::test::ScriptMessageBoxAnswers(std::vector<int>{IDCANCEL});
  qvplat::test::ScriptInput({"file:C:\\Forms\\plain"});
  EXPECT_FALSE(Click(*button, 9141));
  EXPECT_EQ(qvplat::test::RecordedMessageBoxes().size(), 1u);
  EXPECT_EQ(Overlay(), u"old");
}

TEST_F(FormRegisterTest, TheFilterTakesTheDescriptionsTextsAsTheyStand) {
  auto button = RegisterButton();
  ASSERT_NE(button, nullptr);
  // Only the first "%s" is replaced; the rest is shown as written.
  facade_.strings[20413] = u"Forms %s %d %s %n";
  // An empty OK label leaves the system's.
  facade_.strings[23083] = u"";
  qvplat::test::ScriptInput({"file:"});
  Click(*button, 9141);
  const auto dialogs = qvplat::test::FileDialogs();
  ASSERT_EQ(dialogs.size(), 1u);
  ASSERT_EQ(dialogs[0].filters.size(), 1u);
  EXPECT_EQ(dialogs[0].filters[0].first, u"Forms *.prn %d %s %n");
  EXPECT_EQ(dialogs[0].okLabel, u"");
}

TEST_F(FormRegisterTest, TheClassicDialogHooksItsLabelAndHoldsALongFilterWhole) {
  UseVersion(5, 1);
  Qvpf::CCommOpenFileDlg_SubmitForm dialog(host_, &facade_);
  const std::u16string name(300, u'F');
  dialog.AddFilter(name, u"*.prn");
  Qvpf::OpenFileNameBuffers buffers;
  dialog.FillOpenFileName(buffers);
  EXPECT_EQ(buffers.ofn.Flags & (OFN_EXPLORER | OFN_ENABLEHOOK), static_cast<DWORD>(OFN_EXPLORER | OFN_ENABLEHOOK));
  EXPECT_EQ(buffers.ofn.lCustData, reinterpret_cast<LPARAM>(&dialog));
  ASSERT_NE(buffers.ofn.lpfnHook, nullptr);
  // The block is the filter's own size: name, pattern, the closing NUL.
  const std::u16string block(buffers.ofn.lpstrFilter, name.size() + 1 + 5 + 1 + 1);
  EXPECT_EQ(block, name + u'\0' + u"*.prn" + u'\0' + u'\0');

  // The hook labels its parent's OK item at CDN_INITDONE and answers 0;
  // it keeps the wrapper in its dialog data as a dialog window does.
  Item(1, u"Open");
  WNDCLASSW hookClass{};
  hookClass.lpfnWndProc = DefWindowProcW;
  hookClass.cbWndExtra = 32;
  hookClass.lpszClassName = u"FormHookTest";
  RegisterClassW(&hookClass);
  HWND hook = CreateWindowExW(0, u"FormHookTest", u"", WS_CHILD, 0, 0, 1, 1, host_, nullptr, nullptr, nullptr);
  ASSERT_NE(hook, nullptr);
  EXPECT_EQ(buffers.ofn.lpfnHook(hook, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(&buffers.ofn)), 0u);
  NMHDR done{hook, 0, 0u - 601u};
  EXPECT_EQ(buffers.ofn.lpfnHook(hook, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&done)), 0u);
  EXPECT_EQ(TextOf(1), u"&Register");
  DestroyWindow(hook);

  // Shown before Vista: the classic dialog, read-only hidden.
  auto button = RegisterButton();
  ASSERT_NE(button, nullptr);
  qvplat::test::ScriptInput({"file:"});
  Click(*button, 9141);
  const auto dialogs = qvplat::test::FileDialogs();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_FALSE(dialogs[0].item);
  EXPECT_EQ(dialogs[0].flags & 0x1804u, 0x1804u);
}

TEST_F(FormRegisterTest, PathsAreJoinedWithOneSeparatorAndOverLongOnesRefused) {
  struct Case {
    const char16_t* folder;
    const char16_t* name;
    const char16_t* joined;
  };
  for (const Case& c : {Case{u"C:\\Forms\\", u"a.prn", u"C:\\Forms\\a.prn"}, Case{u"C:\\Forms", u"a.prn", u"C:\\Forms\\a.prn"},
                        Case{u"C:/Forms/", u"a.prn", u"C:/Forms/a.prn"}, Case{u"", u"a.prn", u"a.prn"}})
    EXPECT_EQ(Qvpf::JoinFormPath(c.folder, c.name), c.joined) << std::string(c.folder, c.folder + 3);
  for (const auto& [file, form] : {std::pair{u"a.b.prn", u"a.b"}, std::pair{u"plain", u"plain"}, std::pair{u".prn", u""}})
    EXPECT_EQ(Qvpf::FormNameOf(file), form);

  // A chosen file whose full path is longer than the platform takes never
  // reaches the job.
  std::u16string folder = u"C:\\Forms";
  for (int i = 0; i < 5; ++i) {
    folder += u"\\" + std::u16string(50, static_cast<char16_t>(u'a' + i));
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  }
  const std::u16string path = folder + u"\\form.prn";
  ASSERT_GT(path.size(), 259u);
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
  auto button = RegisterButton();
  ASSERT_NE(button, nullptr);
  qvplat::test::ScriptInput({"file:" + Qvpf::WideToUtf8(path)});
  EXPECT_FALSE(Click(*button, 9141));
  EXPECT_TRUE(button->paths.empty());
  EXPECT_EQ(Overlay(), u"old");
}

TEST_F(FormRegisterTest, TheSecurityMarkingButtonStaysHiddenAndRefreshesOnlyOnAChange) {
  // The factory's button asks this system's handler, which never enables
  // the interaction even though the description does.
  Qvpf::CCtrCreator creator(&owner_, &facade_);
  std::unique_ptr<Qvpf::CCtrlBase> made(
      creator.CreateControl("BTN_T014_OpenVeilstampSettings", host_, "TAB_T014_WatermarkForm", nullptr));
  auto* button = dynamic_cast<Qvpf::CButton_OpenVeilstampSettings*>(made.get());
  ASSERT_NE(button, nullptr);
  ASSERT_NE(button->Handler(), nullptr);
  ASSERT_TRUE(button->Initialize(nullptr));
  Qvpf::CMsgInfo refresh = Message();
  button->OnRefresh(refresh);
  EXPECT_FALSE(Visible(9142));
  // Its settings answer 2: the click is handled, nothing is refreshed.
  EXPECT_FALSE(Click(*button, 9142, 1));

  // A handler that enables the interaction and reports a change.
  Qvpf::CButton_OpenVeilstampSettings changing(&owner_, &facade_, host_, "BTN_T014_OpenVeilstampSettings",
                                               "TAB_T014_WatermarkForm", std::make_unique<ChangingVsbHandler>());
  ASSERT_TRUE(changing.Initialize(nullptr));
  changing.OnRefresh(refresh);
  EXPECT_TRUE(Visible(9142));
  EXPECT_TRUE(Click(changing, 9142, 1));
}

TEST_F(FormRegisterTest, ButtonsThatOpenADialogEndTheirCaptionWithStringFour) {
  Qvpf::CCtrCreator creator(&owner_, &facade_);
  std::unique_ptr<Qvpf::CCtrlBase> registerButton(
      creator.CreateControl("BTN_T014_RegisterForm", host_, "TAB_T014_WatermarkForm", nullptr));
  ASSERT_NE(dynamic_cast<Qvpf::CButton_OpenRegisterForm*>(registerButton.get()), nullptr);
  ASSERT_TRUE(registerButton->Initialize(nullptr));
  const std::u16string name = registerButton->GetFeatureDisplayName();
  EXPECT_EQ(registerButton->GetTitleText(), name + u"...");
  Qvpf::CButton_OpenVeilstampSettings marking(&owner_, &facade_, host_, "BTN_T014_OpenVeilstampSettings",
                                              "TAB_T014_WatermarkForm", nullptr);
  ASSERT_TRUE(marking.Initialize(nullptr));
  EXPECT_EQ(marking.GetTitleText(), marking.GetFeatureDisplayName() + u"...");
  // Without string 4 the name stands alone.
  facade_.strings.erase(4);
  EXPECT_EQ(registerButton->GetTitleText(), name);
}

}  // namespace
