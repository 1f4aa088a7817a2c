// The printer's status, link and web controls: the printer page only for a
// host name, an IPv4 or a bracketed IPv6 address, and only when the device
// answered; the maker's site from its string, even an empty one; the link
// picture's poll (none while bidirectional communication is off), the
// refresh it asks for with its item id, and its visibility by the link.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/winshell.h"
#include "tests/ui/display/controls/controls_fixture.h"
#include "ui/adc/adcinfocontrol.h"
#include "ui/display/dspmessages.h"
#include "ui/tabs/status/actionbitmap_bidilink.h"
#include "ui/tabs/status/actionbitmap_corporation.h"
#include "ui/tabs/status/button_executewebsite.h"
#include "ui/tabs/status/button_printerstatus.h"
#include "ui/tabs/status/printerpage.h"

namespace {

const char kStatusLayout[] = R"(*Feature: RESDLL
{
  *Option: Res
  {
    *Name: QVC4510R.DLL
  }
}
*Feature: BiDirectionalCommunication
{
  *Name: "Bidirectional Communication"
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: On
  *Option: On
  *Option: Off
}
*Feature: InvokeBidi
{
  *Name: "Printer Status"
  *OEMDataType: NODATA
}
*Feature: OpenPrinterPage
{
  *Name: "Printer Page"
  *OEMDataType: NODATA
}
*Feature: CorporateLogo
{
  *Name: "Logo"
  *OEMDataType: NODATA
}
*Tab: TAB_T003_PaperOutput
{
  *ClickBitmap: BMP_T003_BidiLink
  {
    *Resource: RESDLL.Res.3004
    *Feature: InvokeBidi
  }
  *PushButton: BTN_T003_InvokeEWS
  {
    *Resource: RESDLL.Res.3008
    *Feature: OpenPrinterPage
  }
  *ClickBitmap: BMP_T003_Corporation
  {
    *Resource: RESDLL.Res.3005
    *Feature: CorporateLogo
  }
  *PushButton: BTN_D029_ExecuteWebSite
  {
    *Resource: RESDLL.Res.3009
    *Feature: CorporateLogo
  }
}
)";

class StatusControlsTest : public ctrltest::ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    Load(kStatusLayout);
    qvplat::test::ClearShellExecuteCalls();
  }
  std::vector<std::u16string> OpenedFiles() {
    std::vector<std::u16string> files;
    for (const auto& call : qvplat::test::ShellExecuteCalls()) {
      EXPECT_EQ(call.verb, u"open");
      files.push_back(call.file);
    }
    return files;
  }
  Qvpf::CMsgInfo Click() { return Message(WM_COMMAND, MAKEWPARAM(3008, BN_CLICKED), 0); }
};

TEST(PrinterPageTest, OnlyHostNamesAndNumericAddressesBecomeAPage) {
  struct Case {
    const char* address;
    const char16_t* page;
  };
  const Case cases[] = {
      {"printer-7.example.com", u"http://printer-7.example.com/"},
      {"192.168.0.20", u"http://192.168.0.20/"},
      {"[fe80::1:20]", u"http://[fe80::1:20]/"},
      {"[::ffff:192.168.0.20]", u"http://[::ffff:192.168.0.20]/"},
      // An unbracketed IPv6 address would make the port of a page address.
      {"fe80::1", u""},
      {"", u""},
      {"host/../admin", u""},
      {"host?x=1", u""},
      {"user@host", u""},
      {"host name", u""},
      {"-host", u""},
      {"[]", u""},
      {"[fe80::g]", u""},
      {"[fe80::1", u""},
      {"host\"&calc", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(Qvpf::PrinterPageAddress(c.address), c.page) << c.address;
  EXPECT_EQ(Qvpf::PrinterPageAddress(std::string(256, 'a')), u"");
  EXPECT_FALSE(Qvpf::PrinterPageAddress(std::string(255, 'a')).empty());
}

// A device configuration that answers with a fixed result and address.
class AnsweringConfiguration : public Qvpf::CADCInfomationControl {
 public:
  AnsweringConfiguration(Qvpf::IDataMgr* dataMgr, DWORD result, std::string address)
      : CADCInfomationControl(nullptr, dataMgr), result_(result), address_(std::move(address)) {}
  DWORD Run(WORD mode, std::string& address) override {
    EXPECT_EQ(mode, 2);
    address = address_;
    return result_;
  }

 private:
  DWORD result_;
  std::string address_;
};

class AnsweredStatusButton : public Qvpf::CButton_PrinterStatus {
 public:
  using CButton_PrinterStatus::CButton_PrinterStatus;
  DWORD result = 0;
  std::string address;
  int made = 0;

 protected:
  std::unique_ptr<Qvpf::CADCInfomationControl> MakeDeviceConfiguration() override {
    ++made;
    return std::make_unique<AnsweringConfiguration>(GetDataMgr(), result, address);
  }
};

TEST_F(StatusControlsTest, TheStatusButtonOpensThePrinterPageOnlyForAnAddressTheDeviceGave) {
  Item(3008, u"Printer Status");
  AnsweredStatusButton button(&owner_, &facade_, host_, "BTN_T003_InvokeEWS", "TAB_T003_PaperOutput");
  ASSERT_TRUE(button.Initialize(nullptr));
  button.address = "192.168.0.20";
  auto click = Click();
  button.OnCommand(click);
  EXPECT_EQ(OpenedFiles(), std::vector<std::u16string>{u"http://192.168.0.20/"});
  // The device could not be reached; an address that is none.
  qvplat::test::ClearShellExecuteCalls();
  button.result = 8;
  auto second = Click();
  button.OnCommand(second);
  button.result = 0;
  button.address = "printer/\"; rm";
  auto third = Click();
  button.OnCommand(third);
  EXPECT_TRUE(OpenedFiles().empty());
  // A focus notification of the button is no click.
  auto focus = Message(WM_COMMAND, MAKEWPARAM(3008, BN_SETFOCUS), 0);
  button.OnCommand(focus);
  EXPECT_EQ(button.made, 3);
}

TEST_F(StatusControlsTest, TheLogoAndTheWebSiteButtonOpenTheMakersSiteEvenWhenItIsEmpty) {
  Item(3005);
  Item(3009, u"Web Site");
  facade_.strings[8311] = u"https://support.example.com/qv4510/";
  auto logo = Bound<Qvpf::CActionBitmap_Corporation>("BMP_T003_Corporation");
  ASSERT_NE(logo, nullptr);
  auto site = Bound<Qvpf::CButton_ExecuteWebSite>("BTN_D029_ExecuteWebSite", "DLG_D029_About");
  ASSERT_NE(site, nullptr);
  auto message = Message(WM_LBUTTONDOWN);
  EXPECT_EQ(logo->OnClicked(message), 1);
  auto click = Message(WM_COMMAND, MAKEWPARAM(3009, BN_CLICKED), 0);
  EXPECT_EQ(site->OnCommand(click), 1);
  facade_.strings.erase(8311);
  EXPECT_EQ(site->OnCommand(click), 1);
  EXPECT_EQ(OpenedFiles(), (std::vector<std::u16string>{u"https://support.example.com/qv4510/",
                                                        u"https://support.example.com/qv4510/", u""}));
  // Without permission the web-site button keeps its state.
  EXPECT_EQ(site->ApplyPermissionState(Qvpf::kDspNormal), Qvpf::kDspNormal);
}

// The link value from a test's table in place of the registry.
class TableLink : public Qvpf::CActionBitmap_BidiLink {
 public:
  using CActionBitmap_BidiLink::CActionBitmap_BidiLink;
  bool readable = false;
  DWORD stored = 0;

 protected:
  bool ReadLinkValue(DWORD& value) override {
    value = stored;
    return readable;
  }
};

TEST_F(StatusControlsTest, TheLinkPicturePollsWhileBidiIsOnAndShowsOnlyForLinkOne) {
  HWND item = Item(3004);
  {
    facade_.SetOptionString("BiDirectionalCommunication", "Off");
    auto link = Bound<TableLink>("BMP_T003_BidiLink");
    ASSERT_NE(link, nullptr);
    EXPECT_FALSE(link->IsPolling());
    auto refresh = Message(Qvpf::WM_DSP_REFRESH);
    EXPECT_EQ(link->OnRefresh(refresh), 1);
    EXPECT_FALSE(Visible(3004));
    EXPECT_FALSE(KillTimer(item, Qvpf::CActionBitmap_BidiLink::kPollTimer));
  }
  facade_.SetOptionString("BiDirectionalCommunication", "On");
  auto link = Bound<TableLink>("BMP_T003_BidiLink");
  ASSERT_NE(link, nullptr);
  EXPECT_TRUE(link->IsPolling());
  auto refresh = Message(Qvpf::WM_DSP_REFRESH);
  link->OnRefresh(refresh);  // subclasses the item
  struct Case {
    bool readable;
    DWORD stored;
    bool shown;
  };
  const Case cases[] = {{true, 1, true}, {true, 2, false}, {false, 1, false}, {true, 1, true}, {true, 0, false}};
  for (const Case& c : cases) {
    link->readable = c.readable;
    link->stored = c.stored;
    SendMessageW(item, WM_TIMER, Qvpf::CActionBitmap_BidiLink::kPollTimer, 0);
    // The tick asks the display for a refresh that names the picture.
    MSG posted{};
    ASSERT_TRUE(PeekMessageW(&posted, host_, Qvpf::WM_DSP_REFRESH, Qvpf::WM_DSP_REFRESH, PM_REMOVE));
    EXPECT_EQ(posted.wParam, 3004u);
    EXPECT_FALSE(PeekMessageW(&posted, host_, Qvpf::WM_DSP_REFRESH, Qvpf::WM_DSP_REFRESH, PM_REMOVE));
    link->OnRefresh(refresh);
    EXPECT_EQ(Visible(3004), c.shown) << c.stored;
    EXPECT_EQ(Enabled(3004), c.shown) << c.stored;
  }
  // The poll runs until the picture ends, even when the switch goes off.
  facade_.SetOptionString("BiDirectionalCommunication", "Off");
  EXPECT_TRUE(link->Initialize(nullptr));
  EXPECT_TRUE(link->IsPolling());
  link.reset();
  EXPECT_FALSE(KillTimer(item, Qvpf::CActionBitmap_BidiLink::kPollTimer));
}

}  // namespace
