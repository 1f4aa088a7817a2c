// The ICC profile page: the header check and its codes, the message of a
// failed check, the radio group's and combo boxes' rules, the combo box's
// picked-file item, the page's check on activation, the browse loop and
// the Defaults buttons.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/commctrl.h"
#include "platform/commdlg.h"
#include "framework/util/strutil.h"
#include "platform/win32.h"
#include "tests/ui/display/controls/controls_fixture.h"
#include "ui/display/ctrcreator.h"
#include "ui/display/dspcreator.h"
#include "ui/display/filedlg/filedlgsupport.h"
#include "ui/catalogue/displayclasses.h"
#include "ui/tabs/profile/button_browseprofile.h"
#include "ui/tabs/profile/button_defaultcolor.h"
#include "ui/tabs/profile/button_defaultprofile.h"
#include "ui/tabs/profile/combobox_profile.h"
#include "ui/tabs/profile/dlgprofilesettings.h"
#include "ui/tabs/profile/profilecheck.h"
#include "ui/tabs/profile/radiobuttons_profilesettings.h"

namespace {

using Qvpf::CCommCheckICCProFile;

// The monitor path allows 40 characters; the input-image path's maximum is
// not a number.
const char kProfileLayout[] = R"(*Feature: RESDLL
{
  *Option: Res
  {
    *Name: R.DLL
  }
}
*Feature: ProFileSettings
{
  *Name: "Color Profiles"
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Off
  *Option: Off
  {
    *Name: "Off"
  }
  *Option: ICCFile
  {
    *Name: "Use Profile Files"
  }
}
*Feature: ProfileMonitor
{
  *Name: "Monitor Profile"
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: sRGB
  *Option: None
  {
    *Name: "None"
  }
  *Option: sRGB
  {
    *Name: "Standard RGB"
  }
  *Option: FileName
}
*Feature: ProfileInputImage
{
  *Name: "Input Image Profile"
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: sRGB
  *Option: Monitor
  {
    *Name: "Same as Monitor"
  }
  *Option: sRGB
  {
    *Name: "Standard RGB"
  }
  *Option: FileName
}
*Feature: MonitorICCSetting
{
  *OEMDataType: TEMPORARY
  *DataType: STR(129)
  *InputType: Text
  *MaxLength: 40
  *DefaultOption: ""
}
*Feature: InputImageICCSetting
{
  *OEMDataType: TEMPORARY
  *DataType: STR(300)
  *InputType: Text
  *MaxLength: many
  *DefaultOption: ""
}
*Feature: ProFileBrowseTitle
{
  *Name: "Open a Color Profile"
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Title
  *Option: Title
}
*Feature: BrowseProfile
{
  *Name: "Browse"
  *OEMDataType: NODATA
}
*Feature: Defaults
{
  *Name: "Defaults"
  *OEMDataType: NODATA
  *Action: Default
}
*PropPage: CTAB_C002_ProFileSettings
{
  *RadioButtons: RBN_C002_ProFileSettings
  {
    *Feature: ProFileSettings
    *RadioButton: RBN_C002_Off
    {
      *Resource: RESDLL.Res.4001
    }
    *RadioButton: RBN_C002_Files
    {
      *Resource: RESDLL.Res.4002
    }
  }
  *ComboBox: CMB_C002_PRO_MONITOR
  {
    *Resource: RESDLL.Res.4003
    *Feature: ProfileMonitor
  }
  *PushButton: BTN_C002_Pro_BrowseMonitor
  {
    *Resource: RESDLL.Res.4004
    *Feature: BrowseProfile
  }
  *ComboBox: CMB_C002_PRO_INPUTIMAGE
  {
    *Resource: RESDLL.Res.4005
    *Feature: ProfileInputImage
  }
  *PushButton: BTN_C002_InputImage
  {
    *Resource: RESDLL.Res.4006
    *Feature: BrowseProfile
  }
  *PushButton: BTN_C002_Defaults
  {
    *Resource: RESDLL.Res.4007
    *Feature: Defaults
  }
}
*Tab: TAB_T011_Color
{
  *PushButton: BTN_T011_Defaults
  {
    *Resource: RESDLL.Res.4008
    *Feature: Defaults
  }
}
)";

// A profile header: class, colour space, connection space and signature
// at their offsets, `size` bytes in all.
std::string Header(const char* cls = "mntr", const char* space = "RGB ", const char* connection = "XYZ ",
                   const char* signature = "acsp", size_t size = 132) {
  // The buffer has at least 40 bytes because the signature ends at 36 + 4; a smaller size is
  // reached by cutting afterwards, so the copies never run past the end.
  std::string bytes(std::max<size_t>(size, 40), '\0');
  // Four bytes are copied without looking for a terminator, so each code needs four characters;
  // that is why "RGB " and "XYZ " carry a trailing blank.
  std::memcpy(&bytes[12], cls, 4);
  std::memcpy(&bytes[16], space, 4);
  std::memcpy(&bytes[20], connection, 4);
  std::memcpy(&bytes[36], signature, 4);
  // Cuts or keeps the wanted length: 132 leaves a whole header, 131 is the same header one byte
  // short.
  bytes.resize(size);
  return bytes;
}

// Puts real profile files and real child windows around facade_, which holds the options. Tests
// store paths and choices with Pick(), make controls by their layout names with Made(), and read
// the outcome back through Current(), Path(), Items() and Messages().
class ProfileTest : public ctrltest::ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    // S_OK is demanded, not just success: S_FALSE would mean COM was already initialized on this
    // thread, left over from something else. TearDown gives the matching CoUninitialize.
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    Load(kProfileLayout);
    // The %s in the two filter names takes the pattern that goes with it, so 20375 and 20377
    // together give "Color profiles (*.icm;*.icc)".
    facade_.strings = {{3, u":"},
                       {20375, u"Color profiles (%s)"},
                       {20376, u"All files (%s)"},
                       {20377, u"*.icm;*.icc"},
                       {20378, u"*.*"}};
    // These come in pairs of caption and text, and %1 takes the file's name without its folder.
    facade_.resourceStrings = {{4087, u"Cannot Open"}, {4088, u"Cannot open %1."},
                               {4091, u"Too Long"},    {4092, u"The path of %1 is too long."},
                               {4093, u"Not Usable"},  {4094, u"%1 is not usable."}};
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Profiles", nullptr));
    // The two standing files: good.icm passes the check, while printer.icm is well formed but has
    // a class that is refused.
    Write(u"C:\\Profiles\\good.icm", Header());
    Write(u"C:\\Profiles\\printer.icm", Header("prtr"));
    // The ids must equal the resource numbers in the layout, since that is how a control finds its
    // window.
    for (int id : {4001, 4002})
      CreateWindowExW(0, u"Button", u"", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, 10, 10, 80, 12, host_,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    for (int id : {4003, 4005})
      CreateWindowExW(0, u"ComboBox", u"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_HASSTRINGS, 10, 30, 150, 200,
                      host_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    // Button 4008 belongs to the Color tab in the layout but sits on the same host window, so one
    // fixture serves both displays.
    for (int id : {4004, 4006, 4007, 4008})
      CreateWindowExW(0, u"Button", u"", WS_CHILD | WS_VISIBLE, 10, 60, 80, 12, host_,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    // The record of message boxes is shared between tests, so it is emptied for Messages() to
    // start from nothing.
    qvplat::test::ClearMessageBoxes();
  }
  void TearDown() override {
    CoUninitialize();
    // Every file dialog object a test caused to be made must have been released by now; a leaked
    // reference fails the test that caused it.
    EXPECT_EQ(qvplat::test::LiveFileDialogObjects(), 0u);
    // The page test registers the display classes globally, so they are removed here to keep later
    // tests independent.
    Qvpf::CDspCreator::ClearRegistrations();
    ControlsTest::TearDown();
  }

  static void Write(const char16_t* path, const std::string& bytes) {
    // CREATE_ALWAYS replaces an earlier file of the same name. The share mode is 0, so nothing
    // else can open the file until the handle is closed.
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    // A fatal assertion leaves only this helper; the calling test goes on and would fail later at
    // its own checks.
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    CloseHandle(file);
  }
  int32_t Check(const char* feature, const std::u16string& path) {
    // The feature is passed because its MaxLength in the layout sets the longest path allowed; the
    // same path can be refused for one profile and accepted for the other.
    CCommCheckICCProFile check(&facade_, feature, path);
    const bool accepted = check.Check();
    // Tested on every call, so the yes-or-no answer and the code can never disagree unnoticed.
    EXPECT_EQ(accepted, Qvpf::IsProfileAccepted(check.GetResult()));
    return check.GetResult();
  }
  // The picked files and choices of both profiles.
  void Pick(const char16_t* monitor, const char* monitorChoice, const char16_t* input, const char* inputChoice) {
    // Path and choice are stored separately, which lets a test keep a path while a built-in choice
    // such as sRGB is selected.
    SetPath("MonitorICCSetting", monitor);
    facade_.SetOptionString("ProfileMonitor", monitorChoice);
    SetPath("InputImageICCSetting", input);
    facade_.SetOptionString("ProfileInputImage", inputChoice);
  }
  // An empty path is set as an empty option: the wide form takes none.
  void SetPath(const char* feature, const std::u16string& path) {
    ASSERT_EQ(path.empty() ? facade_.SetOptionString(feature, "") : facade_.SetOptionWide(feature, path), S_OK);
  }
  std::u16string Path(const char* feature) {
    std::u16string path;
    // The result is not looked at: a read that fails leaves the path empty, so an empty return
    // means either no path or no readable option.
    facade_.GetOptionWide(feature, path);
    return path;
  }
  std::string Current(const char* feature) { return Option(*manager_, feature); }
  // The captions and texts of the message boxes shown so far.
  static std::vector<std::u16string> Messages() {
    // Each box becomes "caption: text", so one comparison covers both texts, their number and
    // their order.
    std::vector<std::u16string> out;
    for (const auto& box : qvplat::test::RecordedMessageBoxes())
      out.push_back(box.request.caption + u": " + box.request.text);
    return out;
  }
  template <class Control>
  std::unique_ptr<Control> Made(const std::string& name, const char* display = "CTAB_C002_ProFileSettings") {
    // The control is made by its layout name through the creator, so the test also covers which
    // class that name leads to.
    Qvpf::CCtrCreator creator(&owner_, &facade_);
    std::unique_ptr<Qvpf::CCtrlBase> control(creator.CreateControl(name, host_, display, nullptr));
    auto* typed = dynamic_cast<Control*>(control.get());
    // Null is returned both for another class than expected and for a failed Initialize(). The
    // base pointer still owns the control here, so it is deleted on the way out.
    if (typed == nullptr || !typed->Initialize(nullptr)) return nullptr;
    // Ownership passes to the typed pointer only after both checks succeeded; from here the base
    // pointer must not delete the control.
    control.release();
    Qvpf::CMsgInfo message = Message();
    // The first refresh brings the window in line with the stored options, so tests can read lists
    // and selections at once.
    typed->OnRefresh(message);
    return std::unique_ptr<Control>(typed);
  }
  std::vector<std::u16string> Items(int id) {
    std::vector<std::u16string> items;
    HWND combo = GetDlgItem(host_, id);
    const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      // CB_GETLBTEXT is not told the buffer's size, so every item a test puts in a list must stay
      // below 128 characters.
      WCHAR text[128] = {};
      SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      items.emplace_back(text);
    }
    return items;
  }
  // The index counts from 0, and CB_ERR (-1) means nothing is selected.
  LRESULT Selected(int id) { return SendMessageW(GetDlgItem(host_, id), CB_GETCURSEL, 0, 0); }
};

TEST_F(ProfileTest, TheHeaderCheckGivesTheCodesInItsOrder) {
  // A folder with a profile's extension exists but cannot be opened as a file, so it must give the
  // same code as a missing one.
  ASSERT_TRUE(CreateDirectoryW(u"C:\\Profiles\\folder.icm", nullptr));
  struct Case {
    const char* name;
    std::string bytes;  // empty: no file is written
    int32_t code;
  };
  // The rows follow the order of the tests: length, signature, class and color space, connection
  // space. A row with two faults gets the code of the earlier test, as "cmyk-unsigned" shows.
  const Case cases[] = {
      {"acsp", Header(), Qvpf::kProfileAcceptedAcsp},
      {"nicc", Header("mntr", "RGB ", "XYZ ", "nicc"), Qvpf::kProfileAcceptedNicc},
      {"scanner-lab", Header("scnr", "RGB ", "Lab "), Qvpf::kProfileAcceptedAcsp},
      // Only the header is read, whatever follows it.
      {"long", Header() + std::string(100000, 'x'), Qvpf::kProfileAcceptedAcsp},
      {"short", Header("mntr", "RGB ", "XYZ ", "acsp", 131), Qvpf::kProfileTooShort},
      {"empty", std::string(), Qvpf::kProfileTooShort},
      {"signature", Header("mntr", "RGB ", "XYZ ", "abcd"), Qvpf::kProfileBadSignature},
      // The signature is tested first: a CMYK printer profile without it is -5.
      {"cmyk-unsigned", Header("prtr", "CMYK", "XYZ ", "abcd"), Qvpf::kProfileBadSignature},
      {"output", Header("prtr"), Qvpf::kProfileBadClassOrSpace},
      {"cmyk", Header("mntr", "CMYK", "XYZ "), Qvpf::kProfileBadClassOrSpace},
      {"connection", Header("mntr", "RGB ", "Luv "), Qvpf::kProfileBadConnectionSpace},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::u16string path = u"C:\\Profiles\\" + Qvpf::Utf8ToWide(c.name) + u".icm";
    // The "empty" row is written too, as a file of zero bytes. It can therefore be opened, and
    // gives kProfileTooShort instead of kProfileCannotOpen.
    Write(path.c_str(), c.bytes);
    EXPECT_EQ(Check("MonitorICCSetting", path), c.code);
  }
  EXPECT_EQ(Check("MonitorICCSetting", u"C:\\Profiles\\missing.icm"), Qvpf::kProfileCannotOpen);
  EXPECT_EQ(Check("MonitorICCSetting", u"C:\\Profiles\\folder.icm"), Qvpf::kProfileCannotOpen);
  // The monitor path allows 40 characters: 41 is refused before the file
  // is looked at (an existing profile of that length is not opened).
  const std::u16string forty = u"C:\\Profiles\\" + std::u16string(24, u'a') + u".icm";
  // Guards the sum behind the name: 12 characters of folder, 24 letters and 4 of extension make
  // exactly 40, the longest path still allowed.
  ASSERT_EQ(forty.size(), 40u);
  Write(forty.c_str(), Header());
  EXPECT_EQ(Check("MonitorICCSetting", forty), Qvpf::kProfileAcceptedAcsp);
  const std::u16string fortyOne = u"C:\\Profiles\\" + std::u16string(25, u'a') + u".icm";
  Write(fortyOne.c_str(), Header());
  EXPECT_EQ(Check("MonitorICCSetting", fortyOne), Qvpf::kProfileBadPath);
  // An empty path shares its code with one that is too long, and no file is tried.
  EXPECT_EQ(Check("MonitorICCSetting", u""), Qvpf::kProfileBadPath);
  // A maximum that is not a number is the platform's path limit, not 0.
  EXPECT_EQ(Check("InputImageICCSetting", fortyOne), Qvpf::kProfileAcceptedAcsp);
  // Three characters of drive and 257 letters make 260, which is MAX_PATH; a path of that length
  // is already refused.
  EXPECT_EQ(Check("InputImageICCSetting", u"C:\\" + std::u16string(257, u'a')), Qvpf::kProfileBadPath);
}

TEST_F(ProfileTest, TheMessageNamesTheFileAndTakesTheTextsOfItsCode) {
  // The file does not have to exist, since the message depends only on the code and the path
  // handed in.
  Qvpf::ShowProfileError(&facade_, host_, u"C:\\Profiles\\gone.icm", Qvpf::kProfileCannotOpen);
  Qvpf::ShowProfileError(&facade_, host_, u"C:\\Profiles\\long.icm", Qvpf::kProfileBadPath);
  // Codes other than a failed open and a bad path share the "Not Usable" texts, as this call and
  // the last one show.
  Qvpf::ShowProfileError(&facade_, host_, u"C:\\Profiles\\cmyk.icm", Qvpf::kProfileTooShort);
  // A path without a backslash is still reported, with the whole path.
  Qvpf::ShowProfileError(&facade_, host_, u"bare.icm", Qvpf::kProfileBadConnectionSpace);
  EXPECT_EQ(Messages(), (std::vector<std::u16string>{u"Cannot Open: Cannot open gone.icm.",
                                                      u"Too Long: The path of long.icm is too long.",
                                                      u"Not Usable: cmyk.icm is not usable.",
                                                      u"Not Usable: bare.icm is not usable."}));
  const auto boxes = qvplat::test::RecordedMessageBoxes();
  // Stops the test before boxes[0] is read from an empty list.
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes[0].request.style, static_cast<UINT>(MB_ICONWARNING | MB_OK));
  // The page's window must own the box, so that the page is disabled while the warning is open.
  EXPECT_EQ(boxes[0].request.owner, host_);
}

TEST_F(ProfileTest, TurningFilesOnWithABadPickedFileResetsThatProfileAlone) {
  // The scripted outcome of choosing ICCFile holds nothing but the switch itself, so any change to
  // the profiles seen below is the group's own work.
  handler_.finalSets[{"ProFileSettings", "ICCFile"}] = {{"ProFileSettings", "ICCFile"}};
  Pick(u"C:\\Profiles\\printer.icm", "FileName", u"C:\\Profiles\\good.icm", "FileName");
  auto group = Made<Qvpf::CRadioButtons_ProFileSettings>("RBN_C002_ProFileSettings");
  ASSERT_NE(group, nullptr);
  // OnCommand() is called directly, without a real click, so the checked state that an automatic
  // radio button would give itself is set by hand first.
  CheckRadioButton(host_, 4001, 4002, 4002);
  Qvpf::CMsgInfo click = Message(WM_COMMAND, MAKEWPARAM(4002, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(host_, 4002)));
  group->OnCommand(click);
  EXPECT_EQ(Current("ProFileSettings"), "ICCFile");
  // The refused monitor file loses both its path and its choice, which returns to the feature's
  // DefaultOption.
  EXPECT_EQ(Current("ProfileMonitor"), "sRGB");
  EXPECT_EQ(Path("MonitorICCSetting"), u"");
  // The input image's file passed, so it keeps its choice and path although the other was reset in
  // the same click.
  EXPECT_EQ(Current("ProfileInputImage"), "FileName");
  EXPECT_EQ(Path("InputImageICCSetting"), u"C:\\Profiles\\good.icm");
  EXPECT_EQ(Messages(), std::vector<std::u16string>{u"Not Usable: printer.icm is not usable."});

  // With both files good nothing but the switch changes.
  qvplat::test::ClearMessageBoxes();
  // The first click left the switch on; it is turned off in the options so that the second click
  // is a change again.
  facade_.SetOptionString("ProFileSettings", "Off");
  Pick(u"C:\\Profiles\\good.icm", "FileName", u"C:\\Profiles\\good.icm", "FileName");
  Qvpf::CMsgInfo refresh = Message();
  // The option was changed without the group knowing, so a refresh lets it catch up before the
  // button is checked and clicked once more.
  group->OnRefresh(refresh);
  CheckRadioButton(host_, 4001, 4002, 4002);
  group->OnCommand(click);
  EXPECT_EQ(Current("ProFileSettings"), "ICCFile");
  EXPECT_EQ(Current("ProfileMonitor"), "FileName");
  EXPECT_TRUE(Messages().empty());
}

TEST_F(ProfileTest, TheComboShowsThePickedFileAsItsLastItemAndRechecksItWhenChosen) {
  // Choosing the file sets only that choice here, so a return to sRGB later on must come from the
  // failed check.
  handler_.finalSets[{"ProfileMonitor", "FileName"}] = {{"ProfileMonitor", "FileName"}};
  Pick(u"C:\\Profiles\\good.icm", "FileName", u"", "sRGB");
  // Both combo boxes are of one class; the control's name decides which choice and which path it
  // works with.
  auto monitor = Made<Qvpf::CComboBox_ProFile>("CMB_C002_PRO_MONITOR");
  auto input = Made<Qvpf::CComboBox_ProFile>("CMB_C002_PRO_INPUTIMAGE");
  ASSERT_NE(monitor, nullptr);
  ASSERT_NE(input, nullptr);
  // The FileName option has no name of its own in the layout, so the item shows the picked file,
  // without its folder, at index 2.
  EXPECT_EQ(Items(4003), (std::vector<std::u16string>{u"None", u"Standard RGB", u"good.icm"}));
  EXPECT_EQ(Selected(4003), 2);
  std::u16string text;
  monitor->GetFeatureText(text);
  EXPECT_EQ(text, u"good.icm");
  // No path: no item stands for the file.
  EXPECT_EQ(Items(4005), (std::vector<std::u16string>{u"Same as Monitor", u"Standard RGB"}));
  // sRGB is the second of the two built-in options, hence index 1.
  EXPECT_EQ(Selected(4005), 1);

  // Another file picked behind the list's back: the next refresh shows it.
  Write(u"C:\\Profiles\\other.icm", Header());
  facade_.SetOptionWide("MonitorICCSetting", u"C:\\Profiles\\other.icm");
  Qvpf::CMsgInfo refresh = Message();
  monitor->OnRefresh(refresh);
  EXPECT_EQ(Items(4003).back(), u"other.icm");

  // The file deleted, then chosen again from the list: the check fails, the
  // path is forgotten and the choice goes back to the default.
  facade_.SetOptionString("ProfileMonitor", "sRGB");
  monitor->OnRefresh(refresh);
  ASSERT_TRUE(DeleteFileW(u"C:\\Profiles\\other.icm"));
  // CB_SETCURSEL sends no notification to the parent, so the CBN_SELENDOK that a user's pick would
  // cause is built and delivered by hand.
  SendMessageW(GetDlgItem(host_, 4003), CB_SETCURSEL, 2, 0);
  Qvpf::CMsgInfo choose = Message(WM_COMMAND, MAKEWPARAM(4003, CBN_SELENDOK), reinterpret_cast<LPARAM>(GetDlgItem(host_, 4003)));
  monitor->OnCommand(choose);
  // The stored choice was already sRGB before the pick, so the emptied path and the message are
  // what show that the check ran.
  EXPECT_EQ(Current("ProfileMonitor"), "sRGB");
  EXPECT_EQ(Path("MonitorICCSetting"), u"");
  EXPECT_EQ(Messages(), std::vector<std::u16string>{u"Cannot Open: Cannot open other.icm."});
}

TEST_F(ProfileTest, ThePageRechecksPickedFilesOnlyWhileFilesAreOn) {
  // The page object is used without being opened as a window, because RecheckProfiles() is called
  // directly.
  Qvpf::CDlgProFileSettings page(&owner_, &facade_, "CTAB_C002_ProFileSettings", true);
  struct Case {
    const char* settings;
    const char16_t* monitor;
    const char16_t* input;
    const char* monitorAfter;
    const char* inputAfter;
    size_t messages;
  };
  // After a failed recheck the page falls back to None for the monitor and to Monitor for the
  // input image, not to the sRGB default that the radio group and combo box use. The last row
  // holds two bad files, yet with the switch off they keep their choices.
  const Case cases[] = {
      {"ICCFile", u"C:\\Profiles\\printer.icm", u"C:\\Profiles\\missing.icm", "None", "Monitor", 2},
      {"ICCFile", u"C:\\Profiles\\good.icm", u"C:\\Profiles\\missing.icm", "FileName", "Monitor", 1},
      {"ICCFile", u"C:\\Profiles\\good.icm", u"C:\\Profiles\\good.icm", "FileName", "FileName", 0},
      {"Off", u"C:\\Profiles\\printer.icm", u"C:\\Profiles\\missing.icm", "FileName", "FileName", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.settings) + " " + std::to_string(c.messages));
    qvplat::test::ClearMessageBoxes();
    facade_.SetOptionString("ProFileSettings", c.settings);
    // Both profiles are set again for each row, as the row before may have emptied their paths.
    Pick(c.monitor, "FileName", c.input, "FileName");
    page.RecheckProfiles();
    EXPECT_EQ(Current("ProfileMonitor"), c.monitorAfter);
    EXPECT_EQ(Current("ProfileInputImage"), c.inputAfter);
    // The path must be empty exactly when the choice fell back: a kept file keeps its path, and a
    // refused one leaves none behind.
    EXPECT_EQ(Path("MonitorICCSetting").empty(), std::string(c.monitorAfter) != "FileName");
    EXPECT_EQ(Messages().size(), c.messages);
  }
  // A path of a built-in choice is not the picked file: it is not tested.
  qvplat::test::ClearMessageBoxes();
  facade_.SetOptionString("ProFileSettings", "ICCFile");
  // This covers the input image too: FileName is chosen there but no path is stored, and the page
  // passes over it without a message, although checking an empty path directly gives
  // kProfileBadPath.
  Pick(u"C:\\Profiles\\printer.icm", "sRGB", u"", "FileName");
  page.RecheckProfiles();
  EXPECT_EQ(Current("ProfileMonitor"), "sRGB");
  EXPECT_TRUE(Messages().empty());

  // The page is what the display factory makes for its name.
  prnui::RegisterDisplayClasses();
  // The factory finds the page through the registrations made just above, so they have to come
  // first. The returned page belongs to the caller.
  std::unique_ptr<Qvpf::CDspBase> made(
      Qvpf::CDspCreator::CreatePropPage(&owner_, &facade_, true, "CTAB_C002_ProFileSettings"));
  EXPECT_NE(dynamic_cast<Qvpf::CDlgProFileSettings*>(made.get()), nullptr);
}

TEST_F(ProfileTest, BrowsingReopensAfterABadFileAndStoresAGoodOne) {
  WCHAR system[MAX_PATH] = {};
  GetSystemDirectoryW(system, MAX_PATH);
  // Built from the system folder the platform reports and created before the button is asked, so
  // the expected path does not assume where the system is installed.
  const std::u16string colour = std::u16string(system) + u"\\Spool\\Drivers\\Color";
  ASSERT_TRUE(Qvpf::CreateFolderPath(colour));
  EXPECT_EQ(Qvpf::CButton_BrowseProFile::ColourFolder(), colour);
  auto button = Made<Qvpf::CButton_BrowseProFile>("BTN_C002_Pro_BrowseMonitor");
  ASSERT_NE(button, nullptr);

  // Cancelled: nothing changes.
  qvplat::test::ScriptInput({"file:"});
  EXPECT_FALSE(button->Browse());
  EXPECT_EQ(Current("ProfileMonitor"), "sRGB");
  EXPECT_EQ(Path("MonitorICCSetting"), u"");

  // Drops the cancelled dialog from the record, so the count of two below covers the next click
  // only.
  qvplat::test::ClearFileDialogs();
  // The answers are used in order: printer.icm is refused and opens the dialog again, then
  // good.icm ends the loop.
  qvplat::test::ScriptInput({"file:C:\\Profiles\\printer.icm", "file:C:\\Profiles\\good.icm"});
  Qvpf::CMsgInfo click = Message(WM_COMMAND, MAKEWPARAM(4004, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(host_, 4004)));
  EXPECT_EQ(button->OnCommand(click), 1);
  // The posted refresh lets the page's other controls, such as the combo box listing the file,
  // pick up the new path.
  EXPECT_TRUE(click.refreshPosted);
  EXPECT_EQ(Current("ProfileMonitor"), "FileName");
  EXPECT_EQ(Path("MonitorICCSetting"), u"C:\\Profiles\\good.icm");
  // The refused file is reported once, and the good one that follows adds no message.
  EXPECT_EQ(Messages(), std::vector<std::u16string>{u"Not Usable: printer.icm is not usable."});
  const auto dialogs = qvplat::test::FileDialogs();
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_FALSE(dialogs[0].save);
  EXPECT_EQ(dialogs[0].flags, 0x1804u);
  EXPECT_EQ(dialogs[0].title, u"Open a Color Profile");
  EXPECT_EQ(dialogs[0].folder, colour);
  using Filter = std::pair<std::u16string, std::u16string>;
  // Each filter pairs the display text, with the pattern filled in for %s, with the bare pattern
  // the dialog filters by.
  EXPECT_EQ(dialogs[0].filters, (std::vector<Filter>{{u"Color profiles (*.icm;*.icc)", u"*.icm;*.icc"},
                                                     {u"All files (*.*)", u"*.*"}}));

  // The input image's button fills the input image's profile.
  auto inputButton = Made<Qvpf::CButton_BrowseProFile>("BTN_C002_InputImage");
  // As with the combo boxes, one class serves both buttons, and the name BTN_C002_InputImage leads
  // it to the other pair of options.
  ASSERT_NE(inputButton, nullptr);
  qvplat::test::ScriptInput({"file:C:\\Profiles\\good.icm"});
  EXPECT_TRUE(inputButton->Browse());
  EXPECT_EQ(Current("ProfileInputImage"), "FileName");
  EXPECT_EQ(Path("InputImageICCSetting"), u"C:\\Profiles\\good.icm");
}

TEST_F(ProfileTest, TheDefaultsButtonsForgetBothFilesBeforeTheDefaults) {
  // The same expectations run for the page's own button and for the Color tab's, which is made
  // under a different display.
  for (const char* name : {"BTN_C002_Defaults", "BTN_T011_Defaults"}) {
    SCOPED_TRACE(name);
    const bool page = std::string(name) == "BTN_C002_Defaults";
    // Set again on each pass, because the first button has already emptied both paths.
    Pick(u"C:\\Profiles\\good.icm", "FileName", u"C:\\Profiles\\good.icm", "FileName");
    // Both are held as CButton_DefaultProFile, so the Color tab's button has to be that class or
    // one derived from it.
    std::unique_ptr<Qvpf::CButton_DefaultProFile> button =
        Made<Qvpf::CButton_DefaultProFile>(name, page ? "CTAB_C002_ProFileSettings" : "TAB_T011_Color");
    ASSERT_NE(button, nullptr);
    // Exactly one of the two must be a CButton_DefaultColor: the comparison holds for the page's
    // button when the cast gives null, and for the Color tab's when it does not.
    EXPECT_EQ(page, dynamic_cast<Qvpf::CButton_DefaultColor*>(button.get()) == nullptr);
    button->RunDefaults();
    EXPECT_EQ(Path("MonitorICCSetting"), u"");
    EXPECT_EQ(Path("InputImageICCSetting"), u"");
    // The page's Defaults also put its choices back.
    if (page) {
      // Checked for the page alone: its layout lists the profile combo boxes, while the Color tab
      // lists nothing but its Defaults button.
      EXPECT_EQ(Current("ProfileMonitor"), "sRGB");
    }
  }
}

}  // namespace
