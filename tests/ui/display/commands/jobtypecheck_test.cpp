// The job type's completeness check over the sample printer: the first gap
// of each job type, its message and the dialog opened at the field to fill
// in; the minimum passcode length; the job-type combo box's refusal of a
// single-copy sample print.
#include <gtest/gtest.h>

#include "tests/ui/dialogs/jobtype/jobtype_fixture.h"
#include "ui/display/commands/jobtypecheck.h"

namespace {

using jobtypetest::JobTypeDialogTest;

TEST(MinPasscodeDigits, OnlyTheOptionsOneToTwelveSetAMinimum) {
  const std::pair<const char*, int> cases[] = {{"1", 1}, {"4", 4}, {"12", 12}, {"0", 0},  {"13", 0},  {"99", 0},
                                               {"04", 0}, {"4x", 0}, {"-4", 0}, {"", 0}, {"four", 0}, {" 4", 0}};
  for (const auto& [option, digits] : cases) EXPECT_EQ(Qvpf::MinPasscodeDigitsOf(option), digits) << option;
}

TEST_F(JobTypeDialogTest, TheFirstGapOfEachJobTypeOpensItsDialogAtTheField) {
  struct Case {
    const char* jobType;
    std::vector<std::pair<const char*, const char*>> settings;
    bool complete;
    const char* caption;  // of the one message shown; none when complete
    int focusItem;        // the dialog item with the focus when it opened
  };
  const Case cases[] = {
      // Only the user ID's gap is reported, though the passcode is short too.
      {"SecurePrint", {{"SecurePrintUserID", ""}, {"SecurePrintPasscode", ""}, {"MinDigitPasscode", "4"}}, false,
       "Setting Not Available", 1511},
      {"SecurePrint", {{"SecurePrintUserID", "alice"}, {"SecurePrintPasscode", "123"}, {"MinDigitPasscode", "4"}},
       false, "Invalid Passcode", 1512},
      {"SecurePrint", {{"SecurePrintUserID", "alice"}, {"SecurePrintPasscode", ""}, {"MinDigitPasscode", "0"}}, true,
       "", 0},
      {"SamplePrint", {{"SecurePrintUserID", ""}}, false, "Setting Not Available", 8201},
      {"SamplePrint", {{"SecurePrintUserID", "bob"}, {"SecurePrintPasscode", ""}, {"MinDigitPasscode", "4"}}, true, "",
       0},
      {"PrivateMailBox", {{"SecurePrintUserID", "bob"}, {"SecurePrintPasscode", "1"}, {"MinDigitPasscode", "4"}},
       false, "Invalid Passcode", 8233},
      {"PrivateMailBox", {{"SecurePrintUserID", ""}}, false, "Setting Not Available", 8231},
      {"PublicMailBox", {{"SecurePrintUserID", ""}}, false, "Setting Not Available", 8241},
      {"PublicMailBox", {{"SecurePrintUserID", "bob"}, {"SecurePrintPasscode", ""}, {"MinDigitPasscode", "4"}}, true,
       "", 0},
      {"SaveToMailBox", {{"MailboxNumber", "0"}}, false, "Required Setting", 8211},
      {"SaveToMailBox", {{"MailboxNumber", "5"}, {"RetrieveDocType", "Manual"}, {"RetrieveDocName", ""}}, false,
       "Required Setting", 8215},
      {"SaveToMailBox", {{"MailboxNumber", "5"}, {"RetrieveDocType", "Document"}, {"RetrieveDocName", ""}}, true, "",
       0},
      {"Form", {{"FormName", ""}}, false, "Name Required", 8221},
      {"Form", {{"FormName", "Letterhead"}}, true, "", 0},
      {"NormalPrint", {{"SecurePrintUserID", ""}}, true, "", 0},
  };
  for (const Case& c : cases) {
    Set("JobType", c.jobType);
    for (const auto& [feature, value] : c.settings) Set(feature, value);
    int focus = 0;
    int opened = 0;
    HWND parent = nullptr;
    const bool complete = Drive({}, [&](HWND modal) {
      ++opened;
      focus = GetDlgCtrlID(GetFocus());
      (void)modal;
    }, [&] { return Qvpf::CheckJobTypeSettings(&facade_, &owner_, &parent); });
    const std::vector<std::string> captions = Captions();
    EXPECT_EQ(complete, c.complete) << c.jobType;
    if (c.complete) {
      EXPECT_TRUE(captions.empty()) << c.jobType;
      EXPECT_EQ(opened, 0) << c.jobType;
      continue;
    }
    ASSERT_EQ(captions.size(), 1u) << c.jobType;
    EXPECT_EQ(captions[0], c.caption) << c.jobType;
    EXPECT_EQ(focus, c.focusItem) << c.jobType;
  }
}

// A minimum that the check would read as none ("13" for a passcode of at
// most 12 characters) is refused where the sheet sets it, and the minimum
// before it still holds.
TEST_F(JobTypeDialogTest, AMinimumBeyondThePasscodeIsRefusedAndTheOldOneHolds) {
  Set("JobType", "SecurePrint");
  Set("SecurePrintUserID", "alice");
  Set("SecurePrintPasscode", "123");
  Set("MinDigitPasscode", "4");
  for (const char* refused : {"13", "99", "04"}) EXPECT_NE(facade_.SetOptionString("MinDigitPasscode", refused), S_OK);
  EXPECT_EQ(Option("MinDigitPasscode"), "4");
  EXPECT_EQ(Qvpf::GetMinPasscodeDigits(&facade_), 4);
  Set("MinDigitPasscode", "12");
  EXPECT_EQ(Qvpf::GetMinPasscodeDigits(&facade_), 12);
}

TEST_F(JobTypeDialogTest, ACancelledReopenedDialogKeepsTheSettings) {
  Set("JobType", "SecurePrint");
  Set("SecurePrintUserID", "");
  HWND parent = nullptr;
  EXPECT_FALSE(Drive({"type:1511=carol"}, nullptr, [&] { return Qvpf::CheckJobTypeSettings(&facade_, &owner_, &parent); }));
  // Escape after typing: the settings saved before the dialog come back; a
  // plain (non-"QDN") model keeps the job type.
  EXPECT_EQ(Option("SecurePrintUserID"), "");
  EXPECT_EQ(Option("JobType"), "SecurePrint");
  EXPECT_FALSE(Qvpf::CheckJobTypeSettings(&facade_, &owner_, &parent));
}

}  // namespace
