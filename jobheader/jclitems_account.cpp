// The account items (owner, owner password, account and billing
// identifiers) with the account tests, the banner sheet, the job-completion
// mail request and the fax attributes.
#include <initializer_list>
#include <string_view>
#include <utility>

#include "framework/util/storedpassword.h"
#include "framework/util/strutil.h"
#include "jobheader/checkstringcode.h"
#include "jobheader/jclitems.h"
#include "jobheader/jobinfo.h"
#include "platform/wstring.h"

namespace Qvpf {
namespace {

// A field of the account record up to its terminator (the record may come
// from another process, so the field's end bounds it).
WString AccountFieldText(const WCHAR* field, size_t units) {
  // The bound is tested before the unit is read, so a field filled to its end without a terminator
  // gives all of its units and nothing beyond them.
  size_t length = 0;
  while (length < units && field[length] != WCH('\0')) ++length;
  return WString(field, length);
}

// A pop-up answer of at most 64 characters, when the block releases it.
bool ShortPopupAnswer(const CJobInfo* jobInfo, int index, WString& answer) {
  // The buffer takes 64 characters and a terminator; the 130-byte limit below is the same 65 units
  // at two bytes each. A larger entry is refused before any text is fetched.
  WCHAR buffer[65] = {};
  if (jobInfo->GetEntrySize(index) > 130 || !jobInfo->GetPopupTextW(index, buffer, 65)) return false;
  // `answer` is set only on success, so a caller must test the result before using it.
  answer = SanitizePjlText(WString(buffer));
  return true;
}

// A pop-up answer of the owner items: the entry holds at most 130 bytes and
// the answer exists.
bool OwnerPopupAnswer(const CJobInfo* jobInfo, int index, WString& answer) {
  // The buffer has one unit more than the 130 passed to the call, so the last unit stays zero and
  // the text is terminated even when all 130 are filled.
  WCHAR buffer[131] = {};
  if (jobInfo->GetEntrySize(index) > 130 || !jobInfo->GetPopupTextW(index, buffer, 130)) return false;
  answer = SanitizePjlText(WString(buffer));
  return true;
}

JobAccountRecord ReadAccountRecord(const CJobInfo* jobInfo) {
  // The record starts zeroed: when the job has no account record, the flags read as 0 and the text
  // fields as empty, and the callers need no test of their own.
  JobAccountRecord record = {};
  if (jobInfo->IsSet(kAccountRecord)) jobInfo->GetAccountRecord(record);
  return record;
}

// "_User" or "_Admin" by "AccountMode"; empty for any other mode. The
// administrator's option is "Administrator"; "Admin" is taken as well.
std::string AccountModeSuffix(const CJclItem& item) {
  // The suffix completes feature names, so "User" makes "SpecifyJobOwnerName" into
  // "SpecifyJobOwnerName_User". With an empty suffix the owner item writes an empty value and the
  // password item writes nothing.
  std::string mode;
  if (!item.ReadOption("AccountMode", mode)) return std::string();
  if (mode == "User") return "_User";
  if (mode == "Administrator" || mode == "Admin") return "_Admin";
  return std::string();
}

bool IsPlainFaxLine(std::string_view line) {
  // The space belongs to the prefix, so a bare "@PJL" is refused. A line shorter than five
  // characters simply compares unequal.
  if (line.substr(0, 5) != "@PJL ") return false;
  for (char c : line) {
    // Without the unsigned cast, bytes from 0x80 up would be negative where char is signed and
    // fall under the control-character test. ESC, which starts the universal exit, is refused here
    // together with tabs and inner carriage returns.
    const auto unit = static_cast<unsigned char>(c);
    if (unit < 0x20 || unit == 0x7F) return false;
  }
  return true;
}

}  // namespace

bool IsAccountingSystemOn(const CJclItem& item) {
  std::string option;
  return item.ReadOption("AccountingSystem", option) && option != "None";
}

bool IsBillingIdSelected(const CJclItem& item) {
  // "UseTool" rules the billing identifier out whatever the selection says; the selection itself
  // must be readable.
  if (item.OptionOrEmpty("AccountingSystem") == "UseTool") return false;
  std::string selection;
  return item.ReadOption("AccountIDSelection", selection) && (selection == "BillingID" || selection == "UseAll");
}

bool IsAccountPopupOn(const CJclItem& item) {
  // The record is not initialised here, so the order of the tests matters: the flags are looked at
  // only after the record was read successfully.
  JobAccountRecord record;
  return item.JobInfo()->IsSet(kAccountRecord) && item.JobInfo()->GetAccountRecord(record) &&
         (record.flags & kAccountPopup) != 0;
}

void CJclItem_ACID::Make(std::string& out) {
  if (!IsAccountingSystemOn(*this) || !IsCapSupported("CapSupport_ZRN") || !IsBillingIdSelected(*this)) return;
  const JclJobType type = GetJobType();
  if (type == kJobFax || type == kJobForm || !IsCapSupported("CapSupport_ZRN_CHARGE")) return;

  JobAccountRecord record = {};
  if (JobInfo()->IsSet(kAccountRecord)) JobInfo()->GetAccountRecord(record);
  const bool popup = IsAccountPopupOn(*this);
  // The pop-up flag switches both fields together, so an identifier from the pop-up is never
  // paired with the password of the plain fields.
  const WString billingId =
      SanitizePjlText(AccountFieldText(popup ? record.popupBillingId : record.billingId, 33));
  const WString billingPassword =
      SanitizePjlText(AccountFieldText(popup ? record.popupBillingPassword : record.billingPassword, 17));

  WString answer;
  // The job's own pop-up answer goes before the record, and is written as it comes; only the
  // record's identifier has to be non-empty.
  if (ShortPopupAnswer(JobInfo(), 29, answer))
    WriteJobAttrW(out, "ACID", answer);
  else if (!billingId.empty())
    WriteJobAttrW(out, "ACID", billingId);

  // The password is chosen separately from the identifier. Its fallback depends on the identifier,
  // not on the password: a record with identifier "1200" and no password writes ACID "1200" and an
  // empty ACEP.
  if (ShortPopupAnswer(JobInfo(), 30, answer))
    WriteJobAttrW(out, "ACEP", answer);
  else if (!billingId.empty())
    WriteJobAttrW(out, "ACEP", billingPassword);
}

void CJclItem_BANR::Make(std::string& out) {
  std::string option;
  if (!IsCapSupported("CapSupport_BANNERPRINT") || !ReadOption("BannerSheet", option)) return;
  // Secure, delayed and mailbox jobs get "OFF" whatever the option says, though the option must
  // still be readable to get here. Normal and sample jobs follow the option, and an option not
  // listed writes nothing.
  switch (GetJobType()) {
    case kJobSecure:
    case kJobDelayed:
    case kJobSaveToMailBox:
    case kJobPrivateMailBox:
    case kJobPublicMailBox:
      WriteJobAttr(out, "BANR", "OFF");
      return;
    case kJobNormal:
    case kJobSample:
      if (option == "Printer") WriteJobAttr(out, "BANR", "DEVICE");
      if (option == "StartPage") WriteJobAttr(out, "BANR", "START");
      if (option == "None") WriteJobAttr(out, "BANR", "OFF");
      return;
    default:
      return;
  }
}

void CJclItem_JCRQ::Make(std::string& out) {
  const std::string address = SanitizePjlText(JobInfo()->GetStringA(kMailAddress));
  // The test follows the sanitizing, so an address that is left empty by it gives no line.
  if (!address.empty()) WriteJobAttr(out, "JCRQ", address);
}

void CJclItem_Fax::Make(std::string& out) {
  if (GetJobType() != kJobFax) return;
  using FaxChoices = std::initializer_list<std::pair<const char*, const char*>>;
  // One feature's options and the attribute value each writes.
  const auto writeChoice = [&](const char* feature, const char* code, FaxChoices choices) {
    std::string option;
    if (!ReadOption(feature, option)) return;
    for (const auto& [name, value] : choices)
      if (option == name) WriteJobAttr(out, code, value);
  };
  std::string resolution;
  if (ReadOption("FaxResolution", resolution)) {
    // Each row holds the option, the RESOLUTION value and the FARE value. "Standard" and "Fine"
    // both set 200 and differ only in FARE, so the two lines belong together.
    static const char* const kFaxResolutions[][3] = {{"Standard", "200", "NORMAL"},
                                                     {"Fine", "200", "FINE"},
                                                     {"Superfine400dpi", "400", "SUPERFINE"},
                                                     {"Superfine600dpi", "600", "ULTRAFINE"}};
    for (const auto& row : kFaxResolutions) {
      if (resolution != row[0]) continue;
      WritePjlSet(out, "RESOLUTION", row[1], false);
      WriteJobAttr(out, "FARE", row[2]);
    }
  }
  writeChoice("FaxPrintReport", "TRRE", {{"Always", "ON"}, {"OnError", "ONERROR"}, {"NoReport", "OFF"}});
  writeChoice("FaxSendMarker", "TXHE", {{"On", "ON"}, {"Off", "OFF"}});
  writeChoice("FaxCoverPage", "FCSS", {{"None", "OFF"}, {"Attach", "ON"}, {"UsePrinterSettings", "DEVICE"}});
  // The sender lines are left out only for the option "None"; the name line additionally needs
  // "EnterSenderName" and a readable name.
  if (OptionOrEmpty("FaxCoverPage") != "None") {
    std::string sender;
    if (ReadOption("Sender", sender)) {
      if (sender == "EnterSenderName") {
        WriteJobAttr(out, "FCSH", "DRIVER");
        std::string name;
        if (ReadOption("SenderName", name)) WriteJobAttr(out, "FCHN", SanitizePjlText(name));
      } else if (sender == "UsePrinterSettings") {
        WriteJobAttr(out, "FCSH", "DEVICE");
      }
    }
  }

  // The helper's lines: each line ended by a line feed (a CR before it is
  // part of the line end) goes out raw when it is a plain PJL line.
  const std::string lines = JobInfo()->GetStringA(kFaxLines);
  size_t start = 0;
  // The start moves past the line feed before the next search uses it. Text after the last line
  // feed is not sent: "@PJL A\r\n@PJL B" sends only "@PJL A".
  for (size_t end = lines.find('\n'); end != std::string::npos; start = end + 1, end = lines.find('\n', start)) {
    std::string_view line(lines.data() + start, end - start);
    // The carriage return has to go before the test below, which would refuse the line for it.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (IsPlainFaxLine(line)) WriteRawLine(out, std::string(line));
  }
}

void CJclItem_JOAU::Make(std::string& out) {
  if (!IsAccountingSystemOn(*this)) return;
  WString answer;
  // A pop-up answer ends the item at once, before the capability, the length limit and the
  // string-code check are looked at.
  if (OwnerPopupAnswer(JobInfo(), 27, answer)) {
    WriteJobAttrW(out, "JOAU", answer);
    return;
  }
  if (!IsCapSupported("CapSupport_ZRN")) {
    const std::string suffix = AccountModeSuffix(*this);
    // The value is "@user1\pc7" for the login name user1 on host pc7, or "@" and the entered name.
    // With no usable mode or choice it stays empty, and the line is still written.
    std::string value;
    if (!suffix.empty()) {
      const std::string specify = OptionOrEmpty("SpecifyJobOwnerName" + suffix);
      if (specify == "LoginName")
        value = "@" + JobInfo()->GetStringA(kUserName) + "\\" + JobInfo()->GetStringA(kHostName);
      else if (specify == "EnterName")
        value = "@" + OptionOrEmpty("JobOwnerName" + suffix);
    }
    WriteJobAttr(out, "JOAU", SanitizePjlText(value));
    return;
  }

  const JobAccountRecord record = ReadAccountRecord(JobInfo());
  bool fromUserName = false;
  WString owner;
  // The sources in order: the pop-up name, the record's name when either flag marks it as given,
  // and last the job's user name. The last is remembered because it follows different rules below.
  if (IsAccountPopupOn(*this)) {
    owner = AccountFieldText(record.popupOwnerName, 33);
  } else if ((record.flags & kAccountFromTool) != 0 || (record.flags & kAccountEnterName) != 0) {
    owner = AccountFieldText(record.ownerName, 33);
  } else {
    owner = MultiByteToWide(JobInfo()->GetStringA(kUserName), CP_ACP);
    fromUserName = true;
  }
  owner = SanitizePjlText(owner);
  uint16_t maximum = 0;
  if (!ReadOptionNumber("PJLInfo", "JOAU", "*MaxLength:", maximum)) return;
  // The limit comes from the device description and has to be set before CheckText uses it;
  // without a readable limit nothing is written.
  SetMaxLength(kLimitJobOwner, maximum);
  int reason = 0;
  const bool passed = CheckText(kLimitJobOwner, owner, reason);
  const bool billing = OptionIs("AccountIDSelection", "BillingID");
  if (fromUserName) {
    // A user name that fails the check, or is already "UnknownUser", writes no line at all, even
    // with a billing identifier selected.
    if (!passed || owner == WSTR("UnknownUser")) return;
    if (billing)
      WriteJobAttr(out, "JOAU", "UnknownUser");
    else
      WriteJobAttrW(out, "JOAU", owner);
    return;
  }
  // A name from the record or pop-up fields ends in a line either way: itself when it passes the
  // length and string-code checks and no billing identifier is selected, else "UnknownUser".
  if (passed && !billing && CCheckStringCode(DeviceModel(), "PJLInfo", "JOAU").CheckString(owner, false))
    WriteJobAttrW(out, "JOAU", owner);
  else
    WriteJobAttr(out, "JOAU", "UnknownUser");
}

void CJclItem_JOEP::Make(std::string& out) {
  if (!IsAccountingSystemOn(*this)) return;
  WString answer;
  if (OwnerPopupAnswer(JobInfo(), 28, answer)) {
    WriteJobAttrW(out, "JOEP", answer);
    return;
  }
  if (IsCapSupported("CapSupport_ZRN")) {
    if (OptionIs("AccountIDSelection", "BillingID")) {
      // A selected billing identifier takes the owner's place, so the attribute is written with an
      // empty value rather than left out.
      WriteJobAttr(out, "JOEP", "");
      return;
    }
    const JobAccountRecord record = ReadAccountRecord(JobInfo());
    const bool popup = IsAccountPopupOn(*this);
    WriteJobAttrW(out, "JOEP",
                  SanitizePjlText(AccountFieldText(popup ? record.popupOwnerPassword : record.ownerPassword, 17)));
    return;
  }
  // Without "CapSupport_ZRN" the password comes from the option of the current account mode, and a
  // missing mode or password writes nothing.
  const std::string suffix = AccountModeSuffix(*this);
  if (suffix.empty()) return;
  const std::string password = OptionOrEmpty("JobOwnerNamePassword" + suffix);
  if (password.empty()) return;
  // The owner password asks for its own capability, spelled as the
  // description spells it; the held jobs' encrypted PIN asks for
  // "CapSupport_ENCRYPTPIN".
  WriteJobAttr(out, IsCapSupported("CapSupport_ENCRIPTPIN") ? "JOEP" : "JOAP", EncodeStoredPassword(password));
}

void CJclItem_DAID::Make(std::string& out) {
  // Unlike the billing item, this one shuts out form jobs only, so a fax job can carry the
  // identifier.
  if (GetJobType() == kJobForm || !IsAccountingSystemOn(*this) || !IsCapSupported("CapSupport_ZRN")) return;
  WString answer;
  if (OwnerPopupAnswer(JobInfo(), 31, answer)) {
    WriteJobAttrW(out, "DAID", answer);
    return;
  }
  if (OptionIs("AccountIDSelection", "BillingID")) {
    WriteJobAttr(out, "DAID", "");
    return;
  }
  // With neither a pop-up answer nor an account record, the zeroed record gives an empty value and
  // the line is still written.
  const JobAccountRecord record = ReadAccountRecord(JobInfo());
  const bool popup = IsAccountPopupOn(*this);
  WriteJobAttrW(out, "DAID", SanitizePjlText(AccountFieldText(popup ? record.popupAccountId : record.accountId, 33)));
}

}  // namespace Qvpf
