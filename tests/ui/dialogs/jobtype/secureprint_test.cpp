// The secure, sample and mailbox dialogs over the sample printer: the user
// ID cut at its byte limit while typing, the passcode greyed and emptied
// without a user ID, the passcode's minimum on OK, and the dialogs'
// classes.
#include <gtest/gtest.h>

#include "platform/testhooks.h"
#include "platform/winstring.h"
#include "tests/ui/dialogs/jobtype/jobtype_fixture.h"
#include "ui/dialogs/jobtype/dlgprivatemailbox.h"
#include "ui/dialogs/jobtype/dlgsecureprint.h"
#include "ui/display/commands/jobtypecheck.h"

namespace {

using jobtypetest::JobTypeDialogTest;

constexpr int kUserIdItem = 1511;
constexpr int kPasscodeItem = 1512;
constexpr int kPasscodeTitleItem = 1514;

TEST_F(JobTypeDialogTest, TheFactoryMakesTheJobTypeDialogsOfTheirClasses) {
  struct Case {
    const char* name;
    bool (*is)(Qvpf::CDspBase*);
  };
  const Case cases[] = {
      {"DLG_D002_SecurePrint", [](Qvpf::CDspBase* d) { return typeid(*d) == typeid(Qvpf::CDlgSecurePrint); }},
      {"DLG_D003_SamplePrint", [](Qvpf::CDspBase* d) { return typeid(*d) == typeid(Qvpf::CDlgSamplePrint); }},
      {"DLG_D092_PrivateMailBox", [](Qvpf::CDspBase* d) { return typeid(*d) == typeid(Qvpf::CDlgPrivateMailbox); }},
      {"DLG_D093_PublicMailBox", [](Qvpf::CDspBase* d) { return typeid(*d) == typeid(Qvpf::CDlgPublicMailbox); }},
      {"DLG_D005_SaveToMailbox", [](Qvpf::CDspBase* d) { return typeid(*d) == typeid(Qvpf::CDspDlg); }},
  };
  for (const Case& c : cases) {
    const std::unique_ptr<Qvpf::CDspBase> made(Qvpf::CDspCreator::CreateDialog(&owner_, &facade_, true, c.name));
    ASSERT_NE(made, nullptr) << c.name;
    EXPECT_TRUE(c.is(made.get())) << c.name;
  }
}

TEST_F(JobTypeDialogTest, ClearingTheUserIdEmptiesAndGreysThePasscode) {
  Set("JobType", "SecurePrint");
  Set("SecurePrintUserID", "");
  Set("SecurePrintPasscode", "9999");
  std::vector<std::pair<bool, bool>> enabled;  // passcode box, its title
  std::vector<std::string> passcodes;
  Drive({"type:1511=a", "key:back"}, [&](HWND modal) {
    enabled.emplace_back(IsWindowEnabled(GetDlgItem(modal, kPasscodeItem)) != FALSE,
                         IsWindowEnabled(GetDlgItem(modal, kPasscodeTitleItem)) != FALSE);
    passcodes.push_back(Option("SecurePrintPasscode"));
  }, [&] { return OpenDialog("DLG_D002_SecurePrint", "EDT_D002_SecurePrintUserID"); });
  ASSERT_EQ(enabled.size(), 3u);
  // Opened without a user ID: greyed. A character enables it, with the
  // passcode emptied; deleting it greys it again.
  EXPECT_EQ(enabled[0], std::make_pair(false, false));
  EXPECT_EQ(enabled[1], std::make_pair(true, true));
  EXPECT_EQ(enabled[2], std::make_pair(false, false));
  EXPECT_EQ(passcodes[2], "");

  // The sample print dialog has no passcode box; the passcode is emptied
  // all the same.
  Set("JobType", "SamplePrint");
  Set("SecurePrintUserID", "");
  Set("SecurePrintPasscode", "9999");
  std::string passcode;
  Drive({"type:8201=a", "key:back"}, [&](HWND) { passcode = Option("SecurePrintPasscode"); },
        [&] { return OpenDialog("DLG_D003_SamplePrint", "EDT_D003_SecurePrintUserID"); });
  EXPECT_EQ(passcode, "");
}

TEST_F(JobTypeDialogTest, ADoubleByteUserIdStopsAtItsByteLimit) {
  const UINT previous = GetACP();
  qvplat::test::SetAnsiCodePage(932);
  Set("JobType", "SecurePrint");
  Set("SecurePrintUserID", "");
  std::u16string shown;
  // Twenty characters of two bytes each against "*MaxLength:" 24.
  std::string typed;
  for (int i = 0; i < 20; ++i) typed += "\xE3\x81\x82";
  Drive({"type:1511=" + typed}, [&](HWND modal) {
    WCHAR text[64] = {};
    GetDlgItemTextW(modal, kUserIdItem, text, 64);
    shown = text;
  }, [&] { return OpenDialog("DLG_D002_SecurePrint", "EDT_D002_SecurePrintUserID"); });
  qvplat::test::SetAnsiCodePage(previous);
  EXPECT_EQ(shown, std::u16string(12, u'\u3042'));
}

TEST_F(JobTypeDialogTest, OkChecksThePasscodeOnlyWithAUserId) {
  Set("JobType", "SecurePrint");
  Set("MinDigitPasscode", "6");
  Set("SecurePrintUserID", "alice");
  Set("SecurePrintPasscode", "");
  // Five digits against a minimum of six: message 55, the dialog stays.
  EXPECT_EQ(Drive({"type:1512=12345", "click:1"}, nullptr,
                  [&] { return OpenDialog("DLG_D002_SecurePrint", "EDT_D002_SecurePrintPasscode"); }),
            IDCANCEL);
  EXPECT_EQ(Captions(), std::vector<std::string>{"Invalid Passcode"});
  EXPECT_EQ(Drive({"type:1512=123456", "click:1"}, nullptr,
                  [&] { return OpenDialog("DLG_D002_SecurePrint", "EDT_D002_SecurePrintPasscode"); }),
            IDOK);
  EXPECT_EQ(Option("SecurePrintPasscode"), "123456");
  EXPECT_TRUE(Captions().empty());
  // Without a user ID the greyed passcode is not checked, and on a model
  // that is not "QDN" OK closes the dialog.
  Set("SecurePrintUserID", "");
  Set("SecurePrintPasscode", "");
  EXPECT_EQ(Drive({"click:1"}, nullptr,
                  [&] { return OpenDialog("DLG_D002_SecurePrint", "EDT_D002_SecurePrintUserID"); }),
            IDOK);
  EXPECT_TRUE(Captions().empty());
}

// The template's Cancel is no button of the layout: leaving a box for it
// checks nothing. A passcode under the feature's "*MinLength:" gets one
// message naming that length (the printer's minimum digits is 0 here), and
// the OK clicked as it showed does not close the dialog.
TEST_F(JobTypeDialogTest, CancelChecksNothingAndAShortPasscodeGetsOneMessageNamingItsLimit) {
  Set("JobType", "SecurePrint");
  Set("MinDigitPasscode", "0");
  Set("SecurePrintUserID", "alice");
  Set("SecurePrintPasscode", "");
  EXPECT_EQ(Drive({"click:1512", "click:2"}, nullptr,
                  [&] { return OpenDialog("DLG_D002_SecurePrint", "EDT_D002_SecurePrintUserID"); }),
            IDCANCEL);
  EXPECT_TRUE(Captions().empty());

  EXPECT_EQ(Drive({"type:1512=12", "click:1"}, nullptr,
                  [&] { return OpenDialog("DLG_D002_SecurePrint", "EDT_D002_SecurePrintPasscode"); }),
            IDCANCEL);
  const auto boxes = qvplat::test::RecordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].request.text.find(u"at least 4 "), std::u16string::npos) << Qvpf::WideToUtf8(boxes[0].request.text);
  qvplat::test::ClearMessageBoxes();
  EXPECT_EQ(Option("SecurePrintPasscode"), "");
}

TEST_F(JobTypeDialogTest, AUserIdOfBlanksIsRefused) {
  Set("JobType", "PublicMailBox");
  Set("SecurePrintUserID", "");
  // An ideographic space is as blank as an ordinary one.
  Drive({"type:8241=\xE3\x80\x80 ", "click:1"}, nullptr,
        [&] { return OpenDialog("DLG_D093_PublicMailBox", "EDT_D093_SecurePrintUserID"); });
  EXPECT_FALSE(Captions().empty());
  EXPECT_EQ(Option("SecurePrintUserID"), "");
}

}  // namespace
