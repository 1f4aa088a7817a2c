/*
 * Formats the lines of a job header and gives its items their shared means of reading settings. An
 * emitting call stores the dialect, PDL kind and line end in the item and then runs the virtual
 * Make, which appends lines through the Write methods. Those remember where their line starts,
 * append the text, convert it to UTF-8 if the printer takes that, and end the line. Reads go
 * through the strings in scratch_, which the items of a header may share, so an answer left there
 * lasts only until the next read that uses the same string.
 */
#include "jobheader/jclitem.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "framework/manager/idevicemodelmgr.h"
#include "framework/util/strutil.h"
#include "jobheader/jobinfo.h"

namespace Qvpf {
namespace {

// The template every item copies: host name, job owner, document name as
// an attribute, job name, document name as a comment.
constexpr JclStringLimit kJclStringLimitTemplate[] = {
    {kLimitHostName, 0x8000F, 0, 32},      {kLimitJobOwner, 0xC000F, 0, 32},
    {kLimitDocumentAttr, 0xE000F, 0, 64},  {kLimitJobName, 0xE000F, 0, 64},
    {kLimitDocumentComment, 0xE000F, 0, 260}, {0, 0, 0, 0},
};
// The count includes the closing row with id 0, at which FindLimit stops.
constexpr size_t kJclStringLimitCount = sizeof(kJclStringLimitTemplate) / sizeof(kJclStringLimitTemplate[0]);

// Every line of the header asks for this capability: its keyword is made
// once.
const std::string& Utf8CapKeyword() {
  static const std::string keyword = "*CapSupport_UTF8:";
  return keyword;
}

// A formatted line holds at most this many bytes before its line end.
constexpr size_t kJclLineMax = 1023;

// These are the lead-byte ranges of Shift-JIS, fixed here whatever the current code page is.
bool IsJclLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// ASCII reads the same in UTF-8 and in every ANSI code page: such texts
// need no conversion.
bool IsAsciiJclText(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

bool IsAsciiJclText(const WString& text) {
  for (WCHAR c : text)
    if (c >= 0x80) return false;
  return true;
}

template <typename Text>
Text SanitizeAnyPjlText(Text text) {
  for (auto& c : text) {
    // The unit is compared unsigned: as a negative char, a byte such as 0xE3 would fall below 0x20
    // and turn into a blank.
    const auto unit = static_cast<uint32_t>(static_cast<std::make_unsigned_t<typename Text::value_type>>(c));
    if (unit < 0x20 || unit == 0x7F || unit == '"') c = ' ';
  }
  return text;
}

}  // namespace

// Each replaced character becomes exactly one blank, so the length stays the same. A double quote
// has to go because it would end a quoted PJL value early.
std::string SanitizePjlText(std::string text) { return SanitizeAnyPjlText(std::move(text)); }
WString SanitizePjlText(WString text) { return SanitizeAnyPjlText(std::move(text)); }

bool IsBlankString(const std::string& text, uint32_t flags) {
  if (text.empty()) return false;
  const bool singleByte = (flags & kLimitSingleByte) != 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (!singleByte && IsJclLeadByte(c)) {
      // A lead byte with no trail byte after it is not a blank.
      if (i + 1 >= text.size()) return false;
      if (c != 0x81 || static_cast<unsigned char>(text[i + 1]) != 0x40) return false;
      ++i;
    } else if (c != 0x20) {
      return false;
    }
  }
  return true;
}

// The order matters: a cut comes before the length, blank and minimum tests, so these see the
// shortened text. An empty text also leaves reason 0, so only the result tells success from
// refusal.
bool CheckStringLimits(std::string& text, uint32_t flags, uint16_t minimum, uint16_t maximum, int& reason) {
  reason = kLimitReasonEmpty;
  if (text.empty()) return false;
  if (flags & kLimitLengthOnly) {
    if (text.size() <= maximum) return true;
    reason = kLimitReasonLong;
    return false;
  }
  // The template's 0xE000F rows carry this bit, so document and job names are shortened; the host
  // name and job owner rows lack it, and a text over 32 bytes is refused there.
  if (flags & kLimitCut) {
    if (text.size() > maximum) text.resize(maximum);
    // Walks the pairs from the start to see whether the cut split one. With maximum 32, 31 ASCII
    // bytes and a double-byte character are cut to 32 bytes, and the stray lead byte is dropped,
    // leaving 31.
    if ((flags & kLimitWholeDoubleByte) && maximum >= 1) {
      bool open = false;
      for (char c : text) open = open ? false : IsJclLeadByte(static_cast<unsigned char>(c));
      if (open) text.pop_back();
    }
    // The cut itself can empty the text, for example when a double-byte character meets a maximum
    // of 1.
    if (text.empty()) return false;
  }
  // Here a maximum of 0 means no upper limit.
  if (maximum > 0 && text.size() > maximum) {
    reason = kLimitReasonLong;
    return false;
  }
  if ((flags & 0xFFFF) != 0 && (flags & kLimitRejectBlank) && IsBlankString(text, flags)) {
    reason = kLimitReasonBlank;
    return false;
  }
  if (minimum >= 1 && text.size() < minimum) {
    reason = kLimitReasonShort;
    return false;
  }
  return true;
}

CJclItem::CJclItem(IDeviceModelMgr* deviceModel, CJobInfo* jobInfo)
    : deviceModel_(deviceModel), jobInfo_(jobInfo) {
  static_assert(sizeof(limits_) / sizeof(limits_[0]) == kJclStringLimitCount, "one limit of each template row");
  // Each item has its own copy, so SetMaxLength changes the limit for that item alone.
  std::copy(std::begin(kJclStringLimitTemplate), std::end(kJclStringLimitTemplate), limits_);
}

CJclItem::~CJclItem() = default;

void CJclItem::Make(std::string&) {}

// Uses the PDL kind and line end already in the item; a new item starts with PostScript and CR LF.
std::string CJclItem::Emit(JclDialect dialect) {
  dialect_ = dialect;
  std::string out;
  Make(out);
  return out;
}

std::string CJclItem::EmitWithLineEnd(JclDialect dialect, PdlKind pdlKind) {
  pdlKind_ = pdlKind;
  lineEnd_ = pdlKind == kPdlPostScript ? "\r\n" : "\n";
  return Emit(dialect);
}

// Only the pointer is kept, and it stays in the item after the call, so the page info must outlive
// any later use by Make.
std::string CJclItem::EmitWithPageInfo(JclDialect dialect, PdlKind pdlKind, const JclPageInfo* pageInfo) {
  pageInfo_ = pageInfo;
  return EmitWithLineEnd(dialect, pdlKind);
}

// Everything Make may consult is set before it runs. Text already in `out` stays in front.
void CJclItem::AppendTo(std::string& out, JclDialect dialect, PdlKind pdlKind, const JclPageInfo* pageInfo) {
  pageInfo_ = pageInfo;
  pdlKind_ = pdlKind;
  lineEnd_ = pdlKind == kPdlPostScript ? "\r\n" : "\n";
  dialect_ = dialect;
  Make(out);
}

bool CJclItem::IsCapSupported(std::string_view name) const {
  if (deviceModel_ == nullptr) return false;
  // Key and answer use different shared strings, so the answer cannot overwrite the key. The name
  // "CapX" becomes "*CapX:".
  std::string& key = scratch_->key;
  key.assign(1, '*').append(name).append(1, ':');
  std::string& value = scratch_->text;
  return deviceModel_->GetGlobalAttributeString(key, value) == S_OK && value == "True";
}

JclJobType CJclItem::GetJobType() const {
  static const std::pair<const char*, JclJobType> kJobTypeNames[] = {
      {"SecurePrint", kJobSecure}, {"SamplePrint", kJobSample},       {"DelayedPrint", kJobDelayed},
      {"Fax", kJobFax},            {"SaveToMailBox", kJobSaveToMailBox}, {"Form", kJobForm},
      {"PrivateMailBox", kJobPrivateMailBox}, {"PublicMailBox", kJobPublicMailBox},
  };
  // Without job information, or with a name not in the table, the job counts as normal. Names must
  // match exactly, including case.
  if (jobInfo_ == nullptr) return kJobNormal;
  const std::string name = jobInfo_->GetStringA(kJobTypeName);
  for (const auto& [text, type] : kJobTypeNames)
    if (name == text) return type;
  return kJobNormal;
}

const JclStringLimit* CJclItem::FindLimit(uint16_t id) const {
  for (size_t i = 0; limits_[i].id != 0; ++i)
    if (limits_[i].id == id) return &limits_[i];
  return nullptr;
}

// Changes only the maximum; the row's flags and minimum stay. The const_cast is sound because the
// row lies in this non-const item.
bool CJclItem::SetMaxLength(uint16_t id, uint16_t maximum) {
  auto* limit = const_cast<JclStringLimit*>(FindLimit(id));
  if (limit == nullptr) return false;
  limit->maximum = maximum;
  return true;
}

bool CJclItem::CheckText(uint16_t id, WString& text, int& reason) const {
  const JclStringLimit* limit = FindLimit(id);
  // With an unknown id `reason` is not touched.
  if (limit == nullptr) return false;
  // Text in ASCII alone (the common case: user, document and host names)
  // is the same in every ANSI code page and in UTF-8: up to its first NUL
  // it converts to itself, with no default character used.
  if (IsAsciiJclText(text)) {
    std::string& narrow = scratch_->text;
    narrow.assign(text.begin(), std::find(text.begin(), text.end(), WCH('\0')));
    if (!CheckStringLimits(narrow, limit->flags, limit->minimum, limit->maximum, reason)) return false;
    // Writes back the text as cut, both by the limit and at the first NUL.
    if (narrow.size() <= text.size()) text.assign(narrow.begin(), narrow.end());
    return true;
  }
  const UINT codePage = GetACP();
  // The "default character used" report is not allowed for UTF-8.
  BOOL usedDefault = FALSE;
  BOOL* usedDefaultOut = codePage == CP_UTF8 ? nullptr : &usedDefault;
  const int length = WideCharToMultiByte(codePage, 0, text.c_str(), -1, nullptr, 0, nullptr, usedDefaultOut);
  if (length <= 0 || usedDefault) {
    reason = kLimitReasonBlank;
    return false;
  }
  std::vector<char> buffer(std::max<size_t>(static_cast<size_t>(length), limit->maximum + 1u), '\0');
  if (WideCharToMultiByte(codePage, 0, text.c_str(), -1, buffer.data(), length, nullptr, nullptr) <= 0) {
    reason = kLimitReasonBlank;
    return false;
  }
  std::string narrow(buffer.data());
  if (!CheckStringLimits(narrow, limit->flags, limit->minimum, limit->maximum, reason)) return false;
  // The limit counts bytes, so the wide text is rebuilt from the cut bytes: in Shift-JIS, 40
  // double-byte characters under a limit of 64 bytes come back as 32.
  const WString back = MultiByteToWide(narrow, codePage);
  if (back.size() <= text.size()) text = back;
  return true;
}

// The reference points into the shared strings and changes with the next feature name asked for.
const std::string& CJclItem::FeatureName(std::string_view feature) const {
  return scratch_->feature.assign(feature);
}

bool CJclItem::ReadOption(std::string_view feature, std::string& option) const {
  option.clear();
  if (deviceModel_ == nullptr || deviceModel_->GetOptionString(FeatureName(feature), option) != S_OK) {
    // Cleared again so that a failed read leaves nothing the manager may have written.
    option.clear();
    return false;
  }
  return true;
}

std::string CJclItem::OptionOrEmpty(std::string_view feature) const {
  std::string option;
  ReadOption(feature, option);
  return option;
}

bool CJclItem::OptionIs(std::string_view feature, const char* value) const {
  std::string& option = scratch_->text;
  return ReadOption(feature, option) && option == value;
}

bool CJclItem::ReadInt(std::string_view feature, int32_t& value) const {
  value = 0;
  return deviceModel_ != nullptr && deviceModel_->GetOptionInt(FeatureName(feature), value) == S_OK;
}

bool CJclItem::GetOptionOrDefault(std::string_view feature, std::string& option) const {
  // An option that reads as empty still counts as read and keeps the default from being used.
  if (ReadOption(feature, option)) return true;
  // The manager adds to the list it is given.
  std::vector<std::string>& defaults = scratch_->values;
  defaults.clear();
  if (deviceModel_ == nullptr ||
      deviceModel_->GetFeatureAttributeList(FeatureName(feature), "DefaultOption", defaults) != S_OK ||
      defaults.empty())
    return false;
  option = defaults.front();
  return true;
}

bool CJclItem::ReadOptionNumber(std::string_view feature, std::string_view option, std::string_view keyword,
                                uint16_t& value) const {
  if (deviceModel_ == nullptr) return false;
  std::vector<std::string>& values = scratch_->values;
  values.clear();
  // The three arguments need three different shared strings, since all of them must hold their
  // values during the one call.
  if (deviceModel_->GetOptionAttributeList(FeatureName(feature), scratch_->text.assign(option),
                                           scratch_->key.assign(keyword), values) != S_OK)
    return false;
  // An empty list or a text that is no number gives 0, and the result is still true.
  value = static_cast<uint16_t>(values.empty() ? 0 : std::atoi(values.front().c_str()));
  return true;
}

// The answer overwrites scratch_->text. The narrow Write methods therefore append their value
// before NarrowFrom leads here, so a value held in that string is already copied.
bool CJclItem::IsUtf8Supported() const {
  std::string& value = scratch_->text;
  return deviceModel_ != nullptr && deviceModel_->GetGlobalAttributeString(Utf8CapKeyword(), value) == S_OK &&
         value == "True";
}

void CJclItem::NarrowFrom(std::string& out, size_t start) const {
  // The line stays where it is unless it converts.
  if (!IsUtf8Supported() || IsAsciiJclText(std::string_view(out).substr(start))) return;
  // Converts only from `start` on: the lines before it are finished, and a second conversion would
  // garble them.
  const std::string line = AnsiToUtf8(out.substr(start));
  out.replace(start, std::string::npos, line);
}

void CJclItem::AppendWidened(std::string& out, const WString& value) const {
  const bool utf8 = IsUtf8Supported();
  if (IsAsciiJclText(value))
    out.append(value.begin(), value.end());
  else
    out += utf8 ? WideToUtf8(value) : WideToAnsi(value);
}

void CJclItem::EndLine(std::string& out, size_t start) const {
  // Measured after conversion, so the limit applies to the bytes really sent. A line of 1100 bytes
  // is cut to 1023, and the line end comes on top.
  if (out.size() - start > kJclLineMax) out.resize(start + kJclLineMax);
  out += lineEnd_;
}

void CJclItem::WritePjlSet(std::string& out, std::string_view name, std::string_view value, bool quoted) const {
  // Checked before anything is appended, so the other dialects leave `out` unchanged. In these
  // two, name COPIES with value 2 gives @PJL SET COPIES=2.
  if (dialect_ != kJclDialectPjl && dialect_ != kJclDialectPjlAttributes) return;
  const size_t start = out.size();
  out.append("@PJL SET ").append(name).append(1, '=');
  if (quoted)
    out.append(1, '"').append(value).append(1, '"');
  else
    out.append(value);
  NarrowFrom(out, start);
  EndLine(out, start);
}

void CJclItem::WritePjlSetJobNameW(std::string& out, const WString& jobName) const {
  if (dialect_ != kJclDialectPjl && dialect_ != kJclDialectPjlAttributes) return;
  const size_t start = out.size();
  out.append("@PJL SET JOBNAME=\"");
  // The prefix is converted before the name is added, because AppendWidened already delivers the
  // final encoding and converting the name again would damage it.
  NarrowFrom(out, start);
  AppendWidened(out, jobName);
  out.append(1, '"');
  EndLine(out, start);
}

// The text must bring its own "@CODE=" if it needs one; nothing is put before it in the compact
// form.
void CJclItem::WriteJobAttrText(std::string& out, std::string_view text) const {
  if (text.empty()) return;
  const size_t start = out.size();
  if (dialect_ == kJclDialectCompact) {
    out.append(text);
  } else if (dialect_ == kJclDialectPjlAttributes) {
    out.append("@PJL SET JOBATTR=\"").append(text).append(1, '"');
  } else {
    return;
  }
  NarrowFrom(out, start);
  EndLine(out, start);
}

// Unlike WriteJobAttrText, an empty value still gives a line, such as "@CODE=" in the compact
// dialect.
void CJclItem::WriteJobAttr(std::string& out, std::string_view code, std::string_view value) const {
  const size_t start = out.size();
  if (dialect_ == kJclDialectCompact) {
    out.append(1, '@').append(code).append(1, '=').append(value);
  } else if (dialect_ == kJclDialectPjlAttributes) {
    out.append("@PJL SET JOBATTR=\"@").append(code).append(1, '=').append(value).append(1, '"');
  } else {
    return;
  }
  NarrowFrom(out, start);
  EndLine(out, start);
}

void CJclItem::WriteJobAttrW(std::string& out, std::string_view code, const WString& value) const {
  const size_t start = out.size();
  if (dialect_ == kJclDialectCompact) {
    out.append(1, '@').append(code).append(1, '=');
    // As with the job name, only the prefix is converted here; the value follows in its final
    // encoding.
    NarrowFrom(out, start);
    AppendWidened(out, value);
  } else if (dialect_ == kJclDialectPjlAttributes) {
    out.append("@PJL SET JOBATTR=\"@").append(code).append(1, '=');
    NarrowFrom(out, start);
    AppendWidened(out, value);
    out.append(1, '"');
  } else {
    return;
  }
  EndLine(out, start);
}

// Skips the dialect test and the UTF-8 conversion, but the line limit still applies.
void CJclItem::WriteRawLine(std::string& out, std::string_view text) const {
  const size_t start = out.size();
  out.append(text);
  EndLine(out, start);
}

}  // namespace Qvpf
