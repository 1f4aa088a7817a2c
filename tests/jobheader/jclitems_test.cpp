// The header items: names, identity, comments, language switch,
// accounting, banner, mail request and fax lines, with texts from outside
// kept from breaking out of their PJL lines.
#include <string>
#include <vector>

#include "jobheader/jclitems.h"
#include "platform/wstring.h"
#include "platform/testhooks.h"
#include "tests/jobheader/jobheader_fixture.h"

namespace jobheadertest {
namespace {

// Feeds job data, such as names, accounts, addresses and fax lines, into the job information and
// checks the PJL line each item makes of it. The job type, the capabilities and the limits in the
// manager decide whether a line appears at all; an empty result means the item stays out of the
// header. Texts from outside keep their length, but quotes and line breaks turn into blanks, so a
// value can't close its string or start a PJL line of its own. Job type and options last until
// they are changed, so later steps of a test build on earlier ones.
class JclItemsTest : public JobHeaderTest {
 protected:
  void SetUp() override {
    JobHeaderTest::SetUp();
    // A limit is also a permission here: JOBNAME, ACNA and CNAM write nothing for the document or
    // host name when their MaxLength entry is missing, as the tests show by erasing it.
    manager_.MaxLength("JOBNAME", 64);
    manager_.MaxLength("ACNA", 64);
    manager_.MaxLength("CNAM", 32);
  }
};

TEST_F(JclItemsTest, UserNameOnlyForHeldJobsWithAnIdentifier) {
  EXPECT_EQ(Emit<Qvpf::CJclItem_USERNAME>(), "");
  // A held job type alone gives no line. The identifier has to be there too, which is why the same
  // call is repeated once it is set.
  JobType("SecurePrint");
  EXPECT_EQ(Emit<Qvpf::CJclItem_USERNAME>(), "");
  // The quote, the CR and the LF each become one blank, so three blanks follow ann and the rest
  // stays inside the quoted value as plain text.
  info_->SetStringA(Qvpf::kSecureUserId, "ann\"\r\n@PJL SET X=1");
  EXPECT_EQ(Emit<Qvpf::CJclItem_USERNAME>(), "@PJL SET USERNAME=\"ann   @PJL SET X=1\"\r\n");
  info_->SetStringA(Qvpf::kSecureUserId, "ann");
  // The compact dialect carries the identifier under another key, ACID, and without quotes.
  EXPECT_EQ(Emit<Qvpf::CJclItem_USERNAME>(Qvpf::kJclDialectCompact, Qvpf::kPdlPcl), "@ACID=ann\n");
  // The identifier is still stored, so the empty result comes from the job type alone.
  JobType("DelayedPrint");
  EXPECT_EQ(Emit<Qvpf::CJclItem_USERNAME>(), "");
}

TEST_F(JclItemsTest, JobNameFromTheDocumentByDeviceTypeAndLimit) {
  // Six characters over the limit of 64, so a cut name can be told from a whole one. A document
  // name that is too long is shortened, not refused.
  const std::string longName(70, 'n');
  info_->SetStringA(Qvpf::kDocumentName, longName);
  const std::string cut = "@PJL SET JOBNAME=\"" + std::string(64, 'n') + "\"\r\n";
  struct Case {
    std::string jobType, deviceType;
    bool overBlank;
    std::string expected;
  };
  // A delayed print is named on an MFP but not on a printer, and loses its name again when the
  // over-blank capability is present. A secure print is named even with no device type, while
  // normal and fax jobs never are in these rows.
  const std::vector<Case> cases = {
      {"NormalPrint", "MFP", false, ""},  {"Fax", "MFP", false, ""},       {"DelayedPrint", "Printer", false, ""},
      {"DelayedPrint", "MFP", false, cut}, {"DelayedPrint", "MFP", true, ""}, {"SecurePrint", "", false, cut},
  };
  for (const Case& c : cases) {
    JobType(c.jobType);
    manager_.options["pfsst_DeviceType"] = c.deviceType;
    // The capability is taken away before each row, or the fifth row would hand it on to the
    // secure print in the sixth.
    manager_.globals.erase("*CapSupport_AUTODOC_OVER_BLANK:");
    if (c.overBlank) manager_.Cap("CapSupport_AUTODOC_OVER_BLANK");
    EXPECT_EQ(Emit<Qvpf::CJclItem_JOBNAME>(), c.expected) << c.jobType << " " << c.deviceType << " " << c.overBlank;
  }
  info_->SetStringA(Qvpf::kDocumentName, "Re\"port\n");
  EXPECT_EQ(Emit<Qvpf::CJclItem_JOBNAME>(), "@PJL SET JOBNAME=\"Re port \"\r\n");
  // The job name goes out as ACNA in the compact dialect, again without quotes, but the line feed
  // in it is still blanked.
  EXPECT_EQ(Emit<Qvpf::CJclItem_JOBNAME>(Qvpf::kJclDialectCompact, Qvpf::kPdlPcl), "@ACNA=Re port \n");
  manager_.attributeLists.erase({"PJLInfo", "JOBNAME", "*MaxLength:"});
  EXPECT_EQ(Emit<Qvpf::CJclItem_JOBNAME>(), "");
}

TEST_F(JclItemsTest, TypedJobNameIsCheckedByCharactersNotByLength) {
  JobType("DelayedPrint");
  manager_.options["RetrieveDocType"] = "Manual";
  // The entries are hexadecimal character codes: 2A is the asterisk, and 20,7E spans the printable
  // ASCII characters. The name a*b lies inside the range but holds the forbidden character, so the
  // whole line is dropped and the character is not replaced.
  manager_.attributeLists[{"PJLInfo", "JOBNAME", "*InhibitCharsSb:"}] = {"2A"};
  manager_.attributeLists[{"PJLInfo", "JOBNAME", "*MinMaxSb:"}] = {"20,7E"};
  manager_.options["RetrieveDocName"] = "a*b";
  EXPECT_EQ(Emit<Qvpf::CJclItem_JOBNAME>(), "");
  // Eighty characters pass uncut although the limit of 64 is set: the limit applies to the
  // document's name and not to a typed one.
  manager_.options["RetrieveDocName"] = std::string(80, 't');
  EXPECT_EQ(Emit<Qvpf::CJclItem_JOBNAME>(), "@PJL SET JOBNAME=\"" + std::string(80, 't') + "\"\r\n");
}

TEST_F(JclItemsTest, DocumentAttributeTakesThePopupAnswerFirst) {
  info_->SetStringA(Qvpf::kDocumentName, "Report");
  EXPECT_EQ(Emit<Qvpf::CJclItem_ACNA>(), "@PJL SET JOBATTR=\"@ACNA=Report\"\r\n");
  manager_.attributeLists.erase({"PJLInfo", "ACNA", "*MaxLength:"});
  EXPECT_EQ(Emit<Qvpf::CJclItem_ACNA>(), "");
  // ACNA's limit is gone by now, so this line can only come from the typed text, which is used
  // without it once the popup flags hold 0x40. Its quotes are blanked like those of a document
  // name.
  info_->SetStringA(33, "Typed \"doc\"");
  info_->SetShort(Qvpf::kPopupFlags, 0x40);
  EXPECT_EQ(Emit<Qvpf::CJclItem_ACNA>(), "@PJL SET JOBATTR=\"@ACNA=Typed  doc \"\r\n");
  // A form job gets no document attribute, even with the typed answer still in place.
  JobType("Form");
  EXPECT_EQ(Emit<Qvpf::CJclItem_ACNA>(), "");
}

TEST_F(JclItemsTest, NumberInSequenceNeedsANewEnoughRom) {
  // Each ROM option gets its own *Value entry, 2 and 1. NumberInSequence stays at 3 throughout, so
  // the lost line in the second half is due to the change of ROM version.
  manager_.attributeLists[{"ROMVersion", "Castelmo2c", "*Value:"}] = {"2"};
  manager_.attributeLists[{"ROMVersion", "Castelmo1", "*Value:"}] = {"1"};
  manager_.options["NumberInSequence"] = "3";
  manager_.options["ROMVersion"] = "Castelmo2c";
  EXPECT_EQ(Emit<Qvpf::CJclItem_MDOC>(), "@PJL SET JOBATTR=\"@MDOC=3\"\r\n");
  manager_.options["ROMVersion"] = "Castelmo1";
  EXPECT_EQ(Emit<Qvpf::CJclItem_MDOC>(), "");
}

TEST_F(JclItemsTest, LanguageSwitchAndStringCodeLine) {
  EXPECT_EQ(Emit<Qvpf::CJclItem_EnterLanguage>(), "@PJL ENTER LANGUAGE=POSTSCRIPT\r\n");
  EXPECT_EQ(Emit<Qvpf::CJclItem_EnterLanguage>(Qvpf::kJclDialectPjl, Qvpf::kPdlPcl), "@PJL ENTER LANGUAGE=PCLXL\n");
  // The compact dialect has its own form and its own spelling, PostScript in place of POSTSCRIPT.
  // The line end still follows the PDL kind, CR LF here and LF for KTVN.
  EXPECT_EQ(Emit<Qvpf::CJclItem_EnterLanguage>(Qvpf::kJclDialectCompact, Qvpf::kPdlPostScript), "@PL>PostScript\r\n");
  EXPECT_EQ(Emit<Qvpf::CJclItem_EnterLanguage>(Qvpf::kJclDialectCompact, Qvpf::kPdlKtvn), "@PL>KTVN\n");
  // A PDL kind without a language name writes no switch, but the line end stays, so the result is
  // a bare LF and not an empty string.
  EXPECT_EQ(Emit<Qvpf::CJclItem_EnterLanguage>(Qvpf::kJclDialectPjl, 7), "\n");
  EXPECT_EQ(Emit<Qvpf::CJclItem_STRINGCODESET>(), "");
  manager_.Cap("CapSupport_UTF8");
  EXPECT_EQ(Emit<Qvpf::CJclItem_STRINGCODESET>(), "@PJL SET STRINGCODESET=UTF8\r\n");
}

TEST_F(JclItemsTest, DateTimeAndDocumentNameComments) {
  // Single-digit parts are chosen to show the padding: month 3 and day 5 give 03/05/2024, month
  // first, and 9:07:03 gives 09:07:03. The clock has to be fixed before the item is emitted.
  SYSTEMTIME at = {};
  at.wYear = 2024;
  at.wMonth = 3;
  at.wDay = 5;
  at.wHour = 9;
  at.wMinute = 7;
  at.wSecond = 3;
  qvplat::test::UseTestClock(at);
  EXPECT_EQ(Emit<Qvpf::CJclItem_DateTimeComment>(), "@PJL COMMENT DATE=03/05/2024\r\n@PJL COMMENT TIME=09:07:03\r\n");
  EXPECT_EQ(Emit<Qvpf::CJclItem_DateTimeComment>(Qvpf::kJclDialectPjlAttributes, Qvpf::kPdlQdn), "");

  // The comment has no quotes around the name, so only the line break could end it early; it turns
  // into two blanks. The byte E9 passes through unchanged here.
  info_->SetStringA(Qvpf::kDocumentName, "Caf\xe9\r\n@PJL");
  EXPECT_EQ(Emit<Qvpf::CJclItem_DocNameComment>(), "@PJL COMMENT DNAME=Caf\xe9  @PJL\r\n");
  // With the UTF-8 capability the same name is converted on its way out, and the single byte E9
  // becomes the pair C3 A9.
  manager_.Cap("CapSupport_UTF8");
  EXPECT_EQ(Emit<Qvpf::CJclItem_DocNameComment>(Qvpf::kJclDialectPjlAttributes, Qvpf::kPdlPcl), "@PJL COMMENT DNAME=Caf\xc3\xa9  @PJL\n");
  EXPECT_EQ(Emit<Qvpf::CJclItem_DocNameComment>(Qvpf::kJclDialectPjlAttributes, Qvpf::kPdlQdn), "");
  info_->SetStringA(Qvpf::kDocumentName, "");
  EXPECT_EQ(Emit<Qvpf::CJclItem_DocNameComment>(), "");
}

TEST_F(JclItemsTest, ClientIdentifierFromTheDocumentMonitorElseTheJobId) {
  manager_.Cap("CapSupport_PAGEWATCH");
  manager_.options["UseDocumentMonitor"] = "On";
  // The monitor is on but has left no identifier, and there is no JobID to fall back on, so no
  // line is written.
  EXPECT_EQ(Emit<Qvpf::CJclItem_JOBCLIENTID>(), "");
  manager_.options["JobID"] = "J-9";
  EXPECT_EQ(Emit<Qvpf::CJclItem_JOBCLIENTID>(), "@PJL SET JOBATTR=\"@JCID=J-9\"\r\n");
  // An identifier from the monitor wins over J-9. The plain PJL dialect has no job attributes, so
  // it goes out as a JOBINFO line.
  info_->SetStringA(Qvpf::kJobClientId, "PG.17");
  EXPECT_EQ(Emit<Qvpf::CJclItem_JOBCLIENTID>(Qvpf::kJclDialectPjl), "@PJL JOBINFO JOBCLIENTID=PG.17\r\n");
  // PG.17 is still stored, but with the monitor off it is ignored and JobID is used again.
  manager_.options["UseDocumentMonitor"] = "Off";
  EXPECT_EQ(Emit<Qvpf::CJclItem_JOBCLIENTID>(), "@PJL SET JOBATTR=\"@JCID=J-9\"\r\n");
}

TEST_F(JclItemsTest, HostNameFallsBackToUnknownHost) {
  manager_.attributeLists[{"PJLInfo", "CNAM", "*MinMaxSb:"}] = {"21,7E"};
  // A host name that can't be used is replaced as a whole, not cut or blanked. 33 characters are
  // one over the limit of 32, and MY DESK fails because its blank, code 20, lies below the range
  // that starts at 21.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"DESK7", "DESK7"}, {"", "UnknownHost"}, {std::string(33, 'h'), "UnknownHost"}, {"MY DESK", "UnknownHost"}};
  for (const auto& [host, written] : cases) {
    info_->SetStringA(Qvpf::kHostName, host);
    EXPECT_EQ(Emit<Qvpf::CJclItem_CNAM>(), "@PJL SET JOBATTR=\"@CNAM=" + written + "\"\r\n") << host;
  }
  // Without a length limit there is no line, not even one with UnknownHost.
  manager_.attributeLists.erase({"PJLInfo", "CNAM", "*MaxLength:"});
  EXPECT_EQ(Emit<Qvpf::CJclItem_CNAM>(), "");
}

TEST_F(JclItemsTest, UserNameAttribute) {
  EXPECT_EQ(Emit<Qvpf::CJclItem_LUNA>(), "@PJL SET JOBATTR=\"@LUNA=ann\"\r\n");
  // A name that is present but can't be used is replaced by UnknownUser, so the attribute is still
  // written.
  info_->SetStringA(Qvpf::kUserName, "\x81\x40\x81\x40");
  EXPECT_EQ(Emit<Qvpf::CJclItem_LUNA>(), "@PJL SET JOBATTR=\"@LUNA=UnknownUser\"\r\n");
  info_->SetStringA(Qvpf::kUserName, "");
  EXPECT_EQ(Emit<Qvpf::CJclItem_LUNA>(), "");
  info_->SetStringA(32, "");
  info_->SetShort(Qvpf::kPopupFlags, 0x20);
  EXPECT_EQ(Emit<Qvpf::CJclItem_LUNA>(), "@PJL SET JOBATTR=\"@LUNA=\"\r\n");
}

TEST_F(JclItemsTest, BillingAccountNeedsTheSchemeAndAnIdentifier) {
  // The scheme and both capabilities are in place before the first check, which leaves the missing
  // account record as the one reason for the empty result.
  manager_.options = {{"AccountingSystem", "QVAccount"}, {"AccountIDSelection", "BillingID"}};
  manager_.Cap("CapSupport_ZRN");
  manager_.Cap("CapSupport_ZRN_CHARGE");
  EXPECT_EQ(Emit<Qvpf::CJclItem_ACID>(), "");
  // The record is zeroed first because copy adds no terminator; the zeros behind the copied
  // characters end both texts. The texts must stay shorter than their fields for this to hold.
  Qvpf::JobAccountRecord record = {};
  WString id = WSTR("B-7"), password = WSTR("cGFzcw==");
  id.copy(record.billingId, id.size());
  password.copy(record.billingPassword, password.size());
  info_->SetBytes(Qvpf::kAccountRecord, &record, sizeof(record));
  EXPECT_EQ(Emit<Qvpf::CJclItem_ACID>(), "@PJL SET JOBATTR=\"@ACID=B-7\"\r\n@PJL SET JOBATTR=\"@ACEP=cGFzcw==\"\r\n");
  // The record stays stored for the last two checks, so each of them fails for one reason: first
  // the fax job type, then an accounting system other than QVAccount.
  JobType("Fax");
  EXPECT_EQ(Emit<Qvpf::CJclItem_ACID>(), "");
  JobType("NormalPrint");
  manager_.options["AccountingSystem"] = "UseTool";
  EXPECT_EQ(Emit<Qvpf::CJclItem_ACID>(), "");
}

TEST_F(JclItemsTest, BannerSheetByJobType) {
  manager_.Cap("CapSupport_BANNERPRINT");
  // Each row gives the job type, the BannerSheet option and the value. A secure print forces OFF
  // although Printer is chosen, which a normal print turns into DEVICE. An unknown option and a
  // fax job write no line.
  const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
      {"SecurePrint", "Printer", "OFF"}, {"NormalPrint", "Printer", "DEVICE"}, {"SamplePrint", "StartPage", "START"},
      {"NormalPrint", "None", "OFF"},    {"NormalPrint", "Other", ""},         {"Fax", "Printer", ""}};
  for (const auto& [type, option, value] : cases) {
    JobType(type);
    manager_.options["BannerSheet"] = option;
    EXPECT_EQ(Emit<Qvpf::CJclItem_BANR>(), value.empty() ? "" : "@PJL SET JOBATTR=\"@BANR=" + value + "\"\r\n") << type;
  }
}

TEST_F(JclItemsTest, MailRequestAndHelperAttributeAreKeptInTheirLines) {
  EXPECT_EQ(Emit<Qvpf::CJclItem_JCRQ>(), "");
  // The text after the line feed looks like a PJL command of its own. Blanking the quote and the
  // line feed keeps it inside the JCRQ value.
  info_->SetStringA(Qvpf::kMailAddress, "a@b.c\"\n@PJL EOJ");
  EXPECT_EQ(Emit<Qvpf::CJclItem_JCRQ>(), "@PJL SET JOBATTR=\"@JCRQ=a@b.c  @PJL EOJ\"\r\n");
  // The stored address already carries its attribute name, so the item only wraps it in the
  // JOBATTR line and adds no name.
  info_->SetStringA(Qvpf::kHelperHostAddress, "@HADR=10.1.2.3");
  EXPECT_EQ(Emit<Qvpf::CJclItem_ExtraJobAttr>(), "@PJL SET JOBATTR=\"@HADR=10.1.2.3\"\r\n");
}

TEST_F(JclItemsTest, FaxAttributesAndOnlyPlainFaxLines) {
  // One resolution option yields two lines, RESOLUTION=600 and FARE=ULTRAFINE. The quotes in the
  // sender name become blanks.
  manager_.options = {{"FaxResolution", "Superfine600dpi"}, {"FaxCoverPage", "Attach"},
                      {"Sender", "EnterSenderName"},      {"SenderName", "Ann \"A\""}};
  // Only the first two pieces come through, both with CR LF whichever line end they had. The third
  // does not start as PJL, the fourth holds an escape character, and the last has no line end, so
  // 789 is left out.
  info_->SetStringA(Qvpf::kFaxLines,
                    "@PJL SET JOBATTR=\"@FXNO=123\"\n@PJL SET JOBATTR=\"@FXNO=456\"\r\nnot pjl\n"
                    "@PJL SET \x1b X\n@PJL SET JOBATTR=\"@FXNO=789\"");
  EXPECT_EQ(Emit<Qvpf::CJclItem_Fax>(), "");
  JobType("Fax");
  EXPECT_EQ(Emit<Qvpf::CJclItem_Fax>(),
            "@PJL SET RESOLUTION=600\r\n@PJL SET JOBATTR=\"@FARE=ULTRAFINE\"\r\n"
            "@PJL SET JOBATTR=\"@FCSS=ON\"\r\n@PJL SET JOBATTR=\"@FCSH=DRIVER\"\r\n"
            "@PJL SET JOBATTR=\"@FCHN=Ann  A \"\r\n"
            "@PJL SET JOBATTR=\"@FXNO=123\"\r\n@PJL SET JOBATTR=\"@FXNO=456\"\r\n");
}

}  // namespace
}  // namespace jobheadertest
