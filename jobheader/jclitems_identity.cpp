// The language switch, the string-code line, the date/time and
// document-name comments and the identity items (client identifier, host
// and user names, the helper's host-address attribute).
#include <algorithm>
#include <string_view>

#include "framework/manager/idevicemodelmgr.h"
#include "framework/util/strutil.h"
#include "jobheader/checkstringcode.h"
#include "jobheader/jclitems.h"
#include "jobheader/jobinfo.h"
#include "platform/wstring.h"

namespace Qvpf {

// Both tables are indexed directly by Pdl(), so their rows must keep the order of the PDL
// constants, with PostScript at 0 and KTVN at 3. A new PDL needs a row in each table and a wider
// range test.
void CJclItem_EnterLanguage::Make(std::string& out) {
  static const char* const kCompact[] = {"@PL>PostScript", "@PL>PCLXL", "@PL>QDN", "@PL>KTVN"};
  static const char* const kPjl[] = {"@PJL ENTER LANGUAGE=POSTSCRIPT", "@PJL ENTER LANGUAGE=PCLXL",
                                     "@PJL ENTER LANGUAGE=QDN", "@PJL ENTER LANGUAGE=KTVN"};
  std::string text;
  // This range test keeps the index inside the four rows. For another PDL or dialect the text
  // stays empty when it reaches WriteRawLine.
  if (Pdl() >= kPdlPostScript && Pdl() <= kPdlKtvn) {
    if (Dialect() == kJclDialectCompact) text = kCompact[Pdl()];
    if (Dialect() == kJclDialectPjl || Dialect() == kJclDialectPjlAttributes) text = kPjl[Pdl()];
  }
  WriteRawLine(out, text);
}

void CJclItem_STRINGCODESET::Make(std::string& out) {
  if (IsCapSupported("CapSupport_UTF8")) WritePjlSet(out, "STRINGCODESET", "UTF8", false);
}

namespace {

// Writes `value` in decimal at `at`, with leading zeros to at least `width`
// digits (a 16-bit value: at most five digits); gives the end.
char* PutPaddedNumber(char* at, unsigned value, size_t width) {
  char digits[8];
  size_t count = 0;
  // The digits are collected from the lowest up and copied out in reverse below. The loop runs at
  // least once, so 0 still gives a digit.
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  // `width` counts down to the number of digits. For 7 with width 2 one zero is written before the
  // 7, giving "07", while 2025 with width 4 gets none.
  for (; count < width; --width) *at++ = '0';
  while (count > 0) *at++ = digits[--count];
  return at;
}

// `text` at `at`; gives the end.
char* PutText(char* at, std::string_view text) { return std::copy(text.begin(), text.end(), at); }

}  // namespace

void CJclItem_DateTimeComment::Make(std::string& out) {
  if (Pdl() == kPdlQdn) return;
  SYSTEMTIME now = {};
  GetLocalTime(&now);
  // The prefix takes 18 characters, and three 16-bit numbers with two separators take at most 17,
  // so 64 is enough. No terminator is written, and `end` alone marks the length.
  char line[64];
  char* end = PutText(line, "@PJL COMMENT DATE=");
  end = PutPaddedNumber(end, now.wMonth, 2);
  *end++ = '/';
  end = PutPaddedNumber(end, now.wDay, 2);
  *end++ = '/';
  end = PutPaddedNumber(end, now.wYear, 4);
  WriteRawLine(out, std::string_view(line, static_cast<size_t>(end - line)));
  // The same buffer is filled again from its start, so the date line has to be written out before
  // this point.
  end = PutText(line, "@PJL COMMENT TIME=");
  end = PutPaddedNumber(end, now.wHour, 2);
  *end++ = ':';
  end = PutPaddedNumber(end, now.wMinute, 2);
  *end++ = ':';
  end = PutPaddedNumber(end, now.wSecond, 2);
  WriteRawLine(out, std::string_view(line, static_cast<size_t>(end - line)));
}

void CJclItem_DocNameComment::Make(std::string& out) {
  if (Pdl() == kPdlQdn) return;
  WCHAR buffer[261] = {};
  WString name;
  if (JobInfo()->GetEntryType(kDocumentName) == kJobInfoString && JobInfo()->GetStringW(kDocumentName, buffer, 261))
    name = SanitizePjlText(WString(buffer));
  uint16_t maximum = 0;
  // The description must give a maximum that SetMaxLength accepts, or no comment is written. The
  // limit has to be set before CheckText is called with the same limit below.
  if (!ReadOptionNumber("PJLInfo", "ACNA", "*MaxLength:", maximum) ||
      !SetMaxLength(kLimitDocumentComment, maximum))
    return;
  int reason = 0;
  if (!CheckText(kLimitDocumentComment, name, reason)) return;
  WriteRawLine(out, "@PJL COMMENT DNAME=" + (IsCapSupported("CapSupport_UTF8") ? WideToUtf8(name) : WideToAnsi(name)));
}

// The document monitor's id has priority. The job id is used only when the first method returns
// false, so at most one client id is written.
void CJclItem_JOBCLIENTID::Make(std::string& out) {
  if (!MakeFromPageguard(out)) MakeFromJobId(out);
}

bool CJclItem_JOBCLIENTID::MakeFromPageguard(std::string& out) {
  std::string monitor;
  if (!IsCapSupported("CapSupport_PAGEWATCH") || !ReadOption("UseDocumentMonitor", monitor) || monitor == "Off")
    return false;
  const std::string id = SanitizePjlText(JobInfo()->GetStringA(kJobClientId));
  // An id that is empty after sanitizing returns false, which lets the caller go on to the job id.
  return !id.empty() && WriteClientId(out, id);
}

bool CJclItem_JOBCLIENTID::MakeFromJobId(std::string& out) {
  std::string id;
  if (!ReadOption("JobID", id) || id.empty()) return false;
  return WriteClientId(out, SanitizePjlText(id));
}

// The result is true in both dialect branches, so callers can return it directly as "an id was
// written".
bool CJclItem_JOBCLIENTID::WriteClientId(std::string& out, const std::string& id) {
  if (Dialect() == kJclDialectPjl)
    WriteRawLine(out, "@PJL JOBINFO JOBCLIENTID=" + id);
  else
    WriteJobAttr(out, "JCID", id);
  return true;
}

void CJclItem_ExtraJobAttr::Make(std::string& out) {
  WriteJobAttrText(out, SanitizePjlText(JobInfo()->GetStringA(kHelperHostAddress)));
}

void CJclItem_CNAM::Make(std::string& out) {
  const std::string host = SanitizePjlText(JobInfo()->GetStringA(kHostName));
  uint16_t maximum = 0;
  if (!ReadOptionNumber("PJLInfo", "CNAM", "*MaxLength:", maximum) || !SetMaxLength(kLimitHostName, maximum)) return;
  const JclStringLimit* limit = FindLimit(kLimitHostName);
  // The limit check gets a copy, and the value written at the end is `host` itself.
  std::string checked = host;
  int reason = 0;
  // The name must pass two tests, first the limits and then the description's string code check.
  // Failing either one writes "UnknownHost" in place of the name, so the attribute is still
  // present.
  if (!CheckStringLimits(checked, limit->flags, limit->minimum, limit->maximum, reason)) {
    WriteJobAttr(out, "CNAM", "UnknownHost");
    return;
  }
  CCheckStringCode check(DeviceModel(), "PJLInfo", "CNAM");
  WriteJobAttr(out, "CNAM", check.CheckBytes(host.c_str()) ? host : "UnknownHost");
}

void CJclItem_LUNA::Make(std::string& out) {
  if (GetJobType() == kJobForm) return;
  WCHAR answer[261] = {};
  // The size limit of 522 matches the buffer, 261 units of two bytes. A larger entry, or one
  // without popup text, falls through to the user name.
  if (JobInfo()->GetEntrySize(32) <= 522 && JobInfo()->GetPopupTextW(32, answer, 261)) {
    WriteJobAttrW(out, "LUNA", SanitizePjlText(WString(answer)));
    return;
  }
  const std::string user = SanitizePjlText(JobInfo()->GetStringA(kUserName));
  if (user.empty()) return;
  // An empty name has already left without an attribute. A name that is present but blank is
  // replaced by "UnknownUser".
  WriteJobAttr(out, "LUNA", IsBlankString(user, 0) ? "UnknownUser" : user);
}

}  // namespace Qvpf
