// Held and stored jobs: secure, sample and delayed print, and the mailboxes.
#include <chrono>
#include <cstdio>
#include <string>

#include "framework/util/storedpassword.h"
#include "jobheader/jclitems.h"
#include "jobheader/jobinfo.h"

namespace Qvpf {
namespace {

// The print time of a delayed job, "YYYY:MM:DD:HH:MM": today at the
// chosen time, or tomorrow when that time has passed. False when the
// setting cannot be read or names no time of day.
bool DelayedPrintTime(const CJclItem& item, std::string& text) {
  int32_t value = 0;
  if (!item.ReadInt("DelayedPrintTime", value)) return false;
  // The setting packs the time into 16 bits, with the hour in the high byte and the minute in the
  // low byte. 0x0E1E gives hour 14 and minute 30.
  const int hour = (value >> 8) & 0xFF;
  const int minute = value & 0xFF;
  // The masks drop higher bits, so the whole value is tested as well. Without that, 0x10E1E would
  // pass as 14:30.
  if (value < 0 || value > 0xFFFF || hour > 23 || minute > 59) return false;
  SYSTEMTIME now = {};
  GetLocalTime(&now);
  if (now.wYear == 0 || now.wMonth < 1 || now.wMonth > 12 || now.wDay < 1) return false;
  std::chrono::sys_days day = std::chrono::year_month_day{std::chrono::year{now.wYear}, std::chrono::month{now.wMonth},
                                                          std::chrono::day{now.wDay}};
  // The comparison is in whole minutes and strict. At 14:30 a chosen 14:30 stays today and 14:29
  // moves to tomorrow. Adding to a sys_days value carries over month and year ends, so 31 December
  // becomes 1 January.
  if (hour * 60 + minute < now.wHour * 60 + now.wMinute) day += std::chrono::days{1};
  const std::chrono::year_month_day date{day};
  char buffer[32];
  std::snprintf(buffer, sizeof(buffer), "%4d:%02u:%02u:%02d:%02d", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), hour, minute);
  text = buffer;
  return true;
}

// The capability changes only the name of the key. The passcode is encoded and put in quotes in
// both cases.
void WriteHeldKey(const CJclItem& item, std::string& out, const std::string& passcode) {
  item.WriteSet(out, item.IsCapSupported("CapSupport_ENCRYPTPIN") ? "HOLDENCRYPTKEY" : "HOLDKEY",
                "\"" + EncodeStoredPassword(passcode) + "\"");
}

}  // namespace

// The job type selects one group of lines, and a type without a case writes nothing.
void CJclItem_Hold::Make(std::string& out) {
  const std::string passcode = JobInfo()->GetStringA(kSecurePasscode);
  const bool encryptedPin = IsCapSupported("CapSupport_ENCRYPTPIN");
  switch (GetJobType()) {
    case kJobSecure:
      if (Dialect() == kJclDialectCompact) {
        WriteJobAttr(out, "ACPR", "CONFIDENTIAL");
        // The passcode leaves the system only in its stored form.
        if (!passcode.empty()) WriteJobAttr(out, encryptedPin ? "EPWD" : "ACPW", EncodeStoredPassword(passcode));
        return;
      }
      WritePjlSet(out, "HOLD", "STORE", false);
      // HOLD=STORE is already written here, so a secure job without a passcode is still stored,
      // but gets no type and no key.
      if (passcode.empty()) return;
      WritePjlSet(out, "HOLDTYPE", "SECURE", false);
      WriteHeldKey(*this, out, passcode);
      return;
    case kJobSample:
      if (Dialect() == kJclDialectCompact)
        WriteJobAttr(out, "ACPR", "PROOF");
      else
        WritePjlSet(out, "HOLD", "PROOF", false);
      return;
    case kJobDelayed: {
      std::string time;
      if (DelayedPrintTime(*this, time)) WriteJobAttr(out, "PRTM", time);
      return;
    }
    case kJobSaveToMailBox: {
      WritePjlSet(out, "HOLD", "BOXSTORE", false);
      const std::string password = OptionOrEmpty("MailboxPassword");
      // HOLDTYPE and the key go out as a pair or not at all. The box number below does not depend
      // on them.
      if (!password.empty() && encryptedPin) {
        WritePjlSet(out, "HOLDTYPE", "PRIVATE", false);
        WritePjlSet(out, "BOXENCRYPTKEY", "\"" + EncodeStoredPassword(password) + "\"", false);
      }
      const std::string number = SanitizePjlText(OptionOrEmpty("MailboxNumber"));
      if (!number.empty()) WritePjlSet(out, "BOXNUMBER", number, false);
      return;
    }
    case kJobPrivateMailBox:
      WritePjlSet(out, "HOLD", "STORE", false);
      WritePjlSet(out, "HOLDTYPE", "PRIVATE", false);
      // Unlike a secure job, a private mailbox job keeps its HOLDTYPE when the passcode is empty,
      // and only the key line is left out.
      if (!passcode.empty()) WriteHeldKey(*this, out, passcode);
      return;
    case kJobPublicMailBox:
      WritePjlSet(out, "HOLD", "STORE", false);
      WritePjlSet(out, "HOLDTYPE", "PUBLIC", false);
      return;
    default:
      return;
  }
}

}  // namespace Qvpf
