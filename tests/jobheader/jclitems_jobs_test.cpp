// The account owner, owner password and account identifier, the held and
// stored jobs, the paper type and the manual-duplex, booklet, print-as-gray
// and text-smoothing items.
#include <string>
#include <tuple>
#include <vector>

#include "framework/util/storedpassword.h"
#include "jobheader/jclitems.h"
#include "platform/wstring.h"
#include "platform/testhooks.h"
#include "tests/jobheader/jobheader_fixture.h"

namespace jobheadertest {
namespace {

// Expected line for the fixture's default Emit, which ends in CR LF. An empty value still gives a
// line, because some items here write a code with nothing after the equals sign; where no line is
// expected, the tests compare with "".
std::string PsAttr(const std::string& code, const std::string& value) {
  return "@PJL SET JOBATTR=\"@" + code + "=" + value + "\"\r\n";
}
// The PCL form of the same line, which ends in a bare line feed.
std::string PclAttr(const std::string& code, const std::string& value) {
  return "@PJL SET JOBATTR=\"@" + code + "=" + value + "\"\n";
}
std::string PclSet(const std::string& name, const std::string& value) {
  return "@PJL SET " + name + "=" + value + "\n";
}

class JobItemsTest : public JobHeaderTest {
 protected:
  void SetUp() override {
    JobHeaderTest::SetUp();
    // These two names are the source of the owner texts below: the login name gives "@ann\PC1" and
    // the account server gives "ann".
    info_->SetStringA(Qvpf::kUserName, "ann");
    info_->SetStringA(Qvpf::kHostName, "PC1");
  }
  // Stores an account record with the given owner, password and flags and a fixed account
  // identifier. The texts are copied without a length check, so they have to fit the fields of the
  // record.
  void Account(const WString& owner, const WString& password, uint32_t flags) {
    // The record starts zeroed, so the characters copied in below are followed by zeros.
    Qvpf::JobAccountRecord record = {};
    record.flags = flags;
    owner.copy(record.ownerName, owner.size());
    password.copy(record.ownerPassword, password.size());
    // The 4 is the length of AC-9; a different identifier needs its own count.
    WString(WSTR("AC-9")).copy(record.accountId, 4);
    info_->SetBytes(Qvpf::kAccountRecord, &record, sizeof(record));
  }
  // Here the dialect can be chosen and the language is fixed to PCL, so the compact form can be
  // tested with PCL line ends.
  template <typename Item>
  std::string Pcl(Qvpf::JclDialect dialect = Qvpf::kJclDialectPjlAttributes) {
    return Emit<Item>(dialect, Qvpf::kPdlPcl);
  }
  // Builds the item directly, because the page record has to be passed to the emitting call. A
  // null page stands for a job without such a record.
  template <typename Item>
  std::string WithPage(Qvpf::PdlKind pdl, const Qvpf::JclPageInfo* page) {
    Item item(&manager_, info_.get());
    return item.EmitWithPageInfo(Qvpf::kJclDialectPjlAttributes, pdl, page);
  }
};

TEST_F(JobItemsTest, NoOwnerLinesWithoutAccounting) {
  // All the sources of owner data are filled before the first check, so the empty results can rest
  // on the accounting system alone.
  manager_.Cap("CapSupport_ZRN");
  manager_.MaxLength("JOAU", 32);
  // The strings 27, 28 and 31 come back at the end of this test as JOAU, JOEP and DAID.
  info_->SetStringA(27, "owner");
  info_->SetStringA(28, "secret");
  info_->SetStringA(31, "account");
  Account(WSTR(""), WSTR(""), 0);
  info_->SetShort(Qvpf::kPopupFlags, 0x13);
  // None and a missing feature must behave alike; the empty text stands for the missing one and
  // erases the option.
  for (const char* system : {"None", ""}) {
    if (*system)
      manager_.options["AccountingSystem"] = system;
    else
      manager_.options.erase("AccountingSystem");
    EXPECT_EQ(Emit<Qvpf::CJclItem_JOAU>() + Emit<Qvpf::CJclItem_JOEP>() + Emit<Qvpf::CJclItem_DAID>(), "") << system;
  }
  // Nothing but the accounting system changes, and all three lines appear. The password goes out
  // as it was stored, without being encoded.
  manager_.options["AccountingSystem"] = "Standard";
  EXPECT_EQ(Emit<Qvpf::CJclItem_JOAU>() + Emit<Qvpf::CJclItem_JOEP>() + Emit<Qvpf::CJclItem_DAID>(),
            PsAttr("JOAU", "owner") + PsAttr("JOEP", "secret") + PsAttr("DAID", "account"));
}

TEST_F(JobItemsTest, OwnerWithoutTheAccountServerByAccountMode) {
  // User and administrator get different name sources and passwords, so a mix-up of the two
  // account modes shows in the result.
  manager_.options = {{"AccountingSystem", "Standard"},           {"SpecifyJobOwnerName_User", "LoginName"},
                      {"SpecifyJobOwnerName_Admin", "EnterName"}, {"JobOwnerName_Admin", "Boss \"1\""},
                      {"JobOwnerNamePassword_User", "pw-user"},   {"JobOwnerNamePassword_Admin", "pw-admin"}};
  // The administrator's option is "Administrator"; "Admin" counts as well.
  const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
      {"User", "@ann\\PC1", "pw-user"},
      {"Administrator", "@Boss  1 ", "pw-admin"},
      {"Admin", "@Boss  1 ", "pw-admin"},
      {"Guest", "", ""}};
  for (const auto& [mode, owner, password] : cases) {
    manager_.options["AccountMode"] = mode;
    EXPECT_EQ(Emit<Qvpf::CJclItem_JOAU>(), PsAttr("JOAU", owner)) << mode;
    EXPECT_EQ(Emit<Qvpf::CJclItem_JOEP>(), password.empty() ? "" : PsAttr("JOAP", Qvpf::EncodeStoredPassword(password)))
        << mode;
  }
  // The owner password goes as JOEP with its own capability,
  // "CapSupport_ENCRIPTPIN" as the description spells it; the held jobs'
  // "CapSupport_ENCRYPTPIN" alone leaves it JOAP.
  manager_.Cap("CapSupport_ENCRYPTPIN");
  manager_.options["AccountMode"] = "User";
  EXPECT_EQ(Emit<Qvpf::CJclItem_JOEP>(), PsAttr("JOAP", Qvpf::EncodeStoredPassword("pw-user")));
  // Just the code changes from JOAP to JOEP; the encoded value stays the same.
  manager_.Cap("CapSupport_ENCRIPTPIN");
  EXPECT_EQ(Emit<Qvpf::CJclItem_JOEP>(), PsAttr("JOEP", Qvpf::EncodeStoredPassword("pw-user")));
  // An empty password leaves the line out, unlike the account server case in the next test, where
  // JOEP is written with an empty value.
  manager_.options["JobOwnerNamePassword_User"] = "";
  EXPECT_EQ(Emit<Qvpf::CJclItem_JOEP>(), "");
}

TEST_F(JobItemsTest, OwnerFromTheAccountServer) {
  manager_.options = {{"AccountingSystem", "QVAccount"}, {"AccountIDSelection", "AccountID"}};
  manager_.Cap("CapSupport_ZRN");
  // Without a length for the owner nothing is written.
  EXPECT_EQ(Emit<Qvpf::CJclItem_JOAU>(), "");
  // The capability alone was not enough; once a length is known, the user name goes out as the
  // owner.
  manager_.MaxLength("JOAU", 32);
  EXPECT_EQ(Emit<Qvpf::CJclItem_JOAU>(), PsAttr("JOAU", "ann"));
  // Used as the real user name, this text suppresses the line. With BillingID below, the item
  // writes the same text itself although the user is ann again, and the password and account lines
  // go out empty instead of being left out.
  info_->SetStringA(Qvpf::kUserName, "UnknownUser");
  EXPECT_EQ(Emit<Qvpf::CJclItem_JOAU>(), "");
  info_->SetStringA(Qvpf::kUserName, "ann");
  manager_.options["AccountIDSelection"] = "BillingID";
  EXPECT_EQ(Emit<Qvpf::CJclItem_JOAU>(), PsAttr("JOAU", "UnknownUser"));
  EXPECT_EQ(Emit<Qvpf::CJclItem_JOEP>(), PsAttr("JOEP", ""));
  EXPECT_EQ(Emit<Qvpf::CJclItem_DAID>(), PsAttr("DAID", ""));

  // The owner typed into the record, checked against the owner's characters.
  manager_.options["AccountIDSelection"] = "AccountID";
  // With this flag the owner comes from the record and not from the user name. The record's
  // password is written as it stands, with no second encoding.
  Account(WSTR("Max"), WSTR("cHc="), Qvpf::kAccountEnterName);
  EXPECT_EQ(Emit<Qvpf::CJclItem_JOAU>(), PsAttr("JOAU", "Max"));
  EXPECT_EQ(Emit<Qvpf::CJclItem_JOEP>(), PsAttr("JOEP", "cHc="));
  EXPECT_EQ(Emit<Qvpf::CJclItem_DAID>(), PsAttr("DAID", "AC-9"));
  // The range runs from hexadecimal 61 to 7A, the letters a to z. The M of Max is 4D and falls
  // outside, so the whole name is replaced by UnknownUser instead of being shortened.
  manager_.attributeLists[{"PJLInfo", "JOAU", "*MinMaxSb:"}] = {"61,7A"};
  EXPECT_EQ(Emit<Qvpf::CJclItem_JOAU>(), PsAttr("JOAU", "UnknownUser"));
  // The record still holds AC-9, so it is the Form job type that drops the line.
  JobType("Form");
  EXPECT_EQ(Emit<Qvpf::CJclItem_DAID>(), "");
}

TEST_F(JobItemsTest, SecurePrintSendsOnlyTheStoredFormOfThePasscode) {
  JobType("SecurePrint");
  // Without a passcode the job is still held, but neither the secure type nor a key is written.
  EXPECT_EQ(Emit<Qvpf::CJclItem_Hold>(), "@PJL SET HOLD=STORE\r\n");
  info_->SetStringA(Qvpf::kSecurePasscode, "1234");
  const std::string stored = Qvpf::EncodeStoredPassword("1234");
  EXPECT_EQ(Emit<Qvpf::CJclItem_Hold>(),
            "@PJL SET HOLD=STORE\r\n@PJL SET HOLDTYPE=SECURE\r\n@PJL SET HOLDKEY=\"" + stored + "\"\r\n");
  // The expected key comes from the encoder itself, so this round trip is what ties it to the
  // passcode 1234.
  EXPECT_EQ(Qvpf::DecodeStoredPassword(stored), "1234");
  EXPECT_EQ(Emit<Qvpf::CJclItem_Hold>(Qvpf::kJclDialectCompact), "@ACPR=CONFIDENTIAL\r\n@ACPW=" + stored + "\r\n");
  // The capability renames the field that carries the passcode, ACPW to EPWD here and HOLDKEY to
  // HOLDENCRYPTKEY in the PJL form below. The encoded value does not change.
  manager_.Cap("CapSupport_ENCRYPTPIN");
  EXPECT_EQ(Emit<Qvpf::CJclItem_Hold>(Qvpf::kJclDialectCompact), "@ACPR=CONFIDENTIAL\r\n@EPWD=" + stored + "\r\n");
  EXPECT_EQ(Pcl<Qvpf::CJclItem_Hold>(),
            PclSet("HOLD", "STORE") + PclSet("HOLDTYPE", "SECURE") + PclSet("HOLDENCRYPTKEY", "\"" + stored + "\""));
}

TEST_F(JobItemsTest, HeldJobsByType) {
  info_->SetStringA(Qvpf::kSecurePasscode, "77");
  const std::string key = "\"" + Qvpf::EncodeStoredPassword("77") + "\"";
  // CR and LF in the mailbox number each become a space, giving "12" and two spaces, so the option
  // cannot break the line and start another command.
  manager_.options = {{"MailboxNumber", "12\r\n"}, {"MailboxPassword", "box"}};
  // The passcode is set for all rows, but only PrivateMailBox sends it as a key. SaveToMailBox
  // leaves its own password out as long as the capability is missing.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"SamplePrint", PclSet("HOLD", "PROOF")},
      {"SaveToMailBox", PclSet("HOLD", "BOXSTORE") + PclSet("BOXNUMBER", "12  ")},
      {"PrivateMailBox", PclSet("HOLD", "STORE") + PclSet("HOLDTYPE", "PRIVATE") + PclSet("HOLDKEY", key)},
      {"PublicMailBox", PclSet("HOLD", "STORE") + PclSet("HOLDTYPE", "PUBLIC")},
      {"NormalPrint", ""},
      {"Fax", ""}};
  for (const auto& [type, expected] : cases) {
    JobType(type);
    EXPECT_EQ(Pcl<Qvpf::CJclItem_Hold>(), expected) << type;
  }
  // Now the mailbox password goes out encoded, together with a private hold type, and both lines
  // come before BOXNUMBER. The key is made from the box password and not from the passcode 77.
  manager_.Cap("CapSupport_ENCRYPTPIN");
  JobType("SaveToMailBox");
  EXPECT_EQ(Pcl<Qvpf::CJclItem_Hold>(), PclSet("HOLD", "BOXSTORE") + PclSet("HOLDTYPE", "PRIVATE") +
                                            PclSet("BOXENCRYPTKEY", "\"" + Qvpf::EncodeStoredPassword("box") + "\"") +
                                            PclSet("BOXNUMBER", "12  "));
  JobType("SamplePrint");
  EXPECT_EQ(Pcl<Qvpf::CJclItem_Hold>(Qvpf::kJclDialectCompact), "@ACPR=PROOF\n");
}

TEST_F(JobItemsTest, DelayedPrintTimeIsTodayOrTheNextCalendarDay) {
  JobType("DelayedPrint");
  struct Case {
    int year, month, day, hour, minute;
    int setting;
    std::string expected;
  };
  // The setting is the hour times 256 plus the minute, so 7:30 is 1822. At 9:00 on 31 December
  // that time has passed and the job moves to 1 January 2025, while a setting equal to the current
  // minute stays on the same day. The February rows cover a leap year and a common year. Hour 24,
  // minute 60 and -1 write no line.
  const std::vector<Case> cases = {
      {2024, 12, 31, 9, 0, 7 * 256 + 30, "2025:01:01:07:30"},
      {2024, 12, 31, 9, 0, 9 * 256, "2024:12:31:09:00"},
      {2024, 2, 28, 23, 59, 0, "2024:02:29:00:00"},
      {2023, 2, 28, 12, 0, 11 * 256 + 59, "2023:03:01:11:59"},
      {2024, 4, 30, 22, 0, 23 * 256 + 59, "2024:04:30:23:59"},
      {2024, 4, 30, 22, 0, 24 * 256, ""},
      {2024, 4, 30, 22, 0, 10 * 256 + 60, ""},
      {2024, 4, 30, 22, 0, -1, ""},
  };
  for (const Case& c : cases) {
    SYSTEMTIME at = {};
    at.wYear = static_cast<WORD>(c.year);
    at.wMonth = static_cast<WORD>(c.month);
    at.wDay = static_cast<WORD>(c.day);
    at.wHour = static_cast<WORD>(c.hour);
    at.wMinute = static_cast<WORD>(c.minute);
    // The clock is fixed for each row, so the expected dates do not depend on the day the test
    // runs.
    qvplat::test::UseTestClock(at);
    manager_.options["DelayedPrintTime"] = std::to_string(c.setting);
    EXPECT_EQ(Emit<Qvpf::CJclItem_Hold>(), c.expected.empty() ? "" : PsAttr("PRTM", c.expected)) << c.expected;
  }
  manager_.options.erase("DelayedPrintTime");
  EXPECT_EQ(Emit<Qvpf::CJclItem_Hold>(), "");
}

TEST_F(JobItemsTest, PaperTypeOfTheJobAndOfTheBypassTray) {
  // The columns are the option, the job's APSP value and the bypass tray's MSIP value. They differ
  // for EnvelopeBackside, which only the bypass tray accepts. Matching is case-sensitive, so plain
  // gives nothing, and Custom_PaperType03 loses its leading zero and becomes USER3.
  const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
      {"None", "OFF", "OFF"},
      {"Plain", "NORMAL", "NORMAL"},
      {"Thick1", "THICK", "THICK"},
      {"Thick2Backside", "SUPERTHICKSIDE2", "SUPERTHICKSIDE2"},
      {"Coated1", "COATEDPAPER", "COATEDPAPER"},
      {"Coated1Backside", "COATEDPAPERREV", "COATEDPAPERREV"},
      {"Glossy", "EXLUSTERPAPER", "EXLUSTERPAPER"},
      {"Custom_PaperType03", "USER3", "USER3"},
      {"Thick2S1_PrePrinted", "PREPRINTEDTHICK2S1", "PREPRINTEDTHICK2S1"},
      {"Other", "OTHER", "OTHER"},
      {"EnvelopeBackside", "", "ENVELOPEREV"},
      {"plain", "", ""},
      {"Vellum", "", ""}};
  for (const auto& [option, job, bypass] : cases) {
    manager_.options["PaperType"] = option;
    manager_.options["BypassPaperType"] = option;
    EXPECT_EQ(Pcl<Qvpf::CJclItem_APSP>(), job.empty() ? "" : PclAttr("APSP", job)) << option;
    EXPECT_EQ(Pcl<Qvpf::CJclItem_MSIP>(), bypass.empty() ? "" : PclAttr("MSIP", bypass)) << option;
  }
  EXPECT_EQ(Emit<Qvpf::CJclItem_APSP>() + Emit<Qvpf::CJclItem_MSIP>(), "");
  JobType("SaveToMailBox");
  // For a mailbox job a missing paper type is written as OFF.
  manager_.options.erase("PaperType");
  EXPECT_EQ(Pcl<Qvpf::CJclItem_APSP>(), PclAttr("APSP", "OFF"));
  JobType("Form");
  EXPECT_EQ(Pcl<Qvpf::CJclItem_APSP>() + Pcl<Qvpf::CJclItem_MSIP>(), "");
}

TEST_F(JobItemsTest, ManualDuplexNeedsTheDeviceAndThePageRecord) {
  // The second number, 5, is the page where the second side starts. The first number is the one
  // that the booklet test below finds in BKTP.
  const Qvpf::JclPageInfo page{3, 5};
  manager_.options = {{"pfsst_ManualDuplex", "True"}, {"ManualDuplex", "On"}, {"JamRecovery", "False"}};
  EXPECT_EQ(WithPage<Qvpf::CJclItem_VURSIDE2START>(Qvpf::kPdlPcl, &page), PclSet("VURSIDE2START", "5"));
  EXPECT_EQ(WithPage<Qvpf::CJclItem_VURJAMRECOVERY>(Qvpf::kPdlPcl, &page), "");
  // No page record: no second-side start, rather than a guess.
  EXPECT_EQ(WithPage<Qvpf::CJclItem_VURSIDE2START>(Qvpf::kPdlPcl, nullptr), "");
  manager_.options["ManualDuplex"] = "True";
  // Jam recovery does not need the page record. With ManualDuplex at True, JamRecovery False
  // becomes AUTO and Always becomes ON, so False does not mean that the line is missing.
  EXPECT_EQ(WithPage<Qvpf::CJclItem_VURJAMRECOVERY>(Qvpf::kPdlKtvn, nullptr), PclSet("VURJAMRECOVERY", "AUTO"));
  manager_.options["JamRecovery"] = "Always";
  EXPECT_EQ(WithPage<Qvpf::CJclItem_VURJAMRECOVERY>(Qvpf::kPdlKtvn, nullptr), PclSet("VURJAMRECOVERY", "ON"));
  for (Qvpf::PdlKind pdl : {Qvpf::kPdlPostScript, Qvpf::kPdlQdn})
    EXPECT_EQ(WithPage<Qvpf::CJclItem_VURSIDE2START>(pdl, &page) + WithPage<Qvpf::CJclItem_VURJAMRECOVERY>(pdl, &page),
              "");
  // ManualDuplex is still on; the device setting alone is enough to suppress the line, even with a
  // page record.
  manager_.options["pfsst_ManualDuplex"] = "False";
  EXPECT_EQ(WithPage<Qvpf::CJclItem_VURSIDE2START>(Qvpf::kPdlPcl, &page), "");
}

TEST_F(JobItemsTest, BookletValueForMultiSheetFolding) {
  // BKTP takes the first number of the record, 4.
  const Qvpf::JclPageInfo page{4, 0};
  manager_.options = {{"FoldingType", "BiFoldAndStapleMultiple"}};
  EXPECT_EQ(WithPage<Qvpf::CJclItem_BKTP>(Qvpf::kPdlPcl, &page), PclAttr("BKTP", "4"));
  EXPECT_EQ(WithPage<Qvpf::CJclItem_BKTP>(Qvpf::kPdlPcl, nullptr), "");
  // Custom subsets suppress the value although the folding type and the page record are unchanged.
  manager_.options["Divide"] = "CustomSubsets";
  EXPECT_EQ(WithPage<Qvpf::CJclItem_BKTP>(Qvpf::kPdlPcl, &page), "");
  // The second way to get the value is a booklet with automatic subsets. The folding option has to
  // be spelled exactly as here, and setting it to Off removes the line again.
  manager_.options = {{"PageLayout", "Booklet"}, {"Divide", "AutoSubsets"}, {"FoldingType", "BiFoldMutiple"}};
  EXPECT_EQ(WithPage<Qvpf::CJclItem_BKTP>(Qvpf::kPdlQdn, &page), PclAttr("BKTP", "4"));
  manager_.options["FoldingType"] = "Off";
  EXPECT_EQ(WithPage<Qvpf::CJclItem_BKTP>(Qvpf::kPdlQdn, &page), "");
}

TEST_F(JobItemsTest, PrintAsGrayAndTextSmoothing) {
  // Auto is an option that neither item translates, so no line is expected for it, not OFF.
  const std::vector<std::tuple<std::string, std::string>> cases = {{"On", "ON"}, {"Off", "OFF"}, {"Auto", ""}};
  for (const auto& [option, value] : cases) {
    manager_.options["PrintAsGray"] = option;
    manager_.options["TextSmoothing"] = option;
    EXPECT_EQ(Pcl<Qvpf::CJclItem_PBLK>(), value.empty() ? "" : PclAttr("PBLK", value)) << option;
    EXPECT_EQ(Pcl<Qvpf::CJclItem_TGRT>(), value.empty() ? "" : PclAttr("TGRT", value)) << option;
  }
  EXPECT_EQ(Emit<Qvpf::CJclItem_PBLK>() + Emit<Qvpf::CJclItem_TGRT>(), "");
}

}  // namespace
}  // namespace jobheadertest
