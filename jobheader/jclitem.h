// The base of the job-header items: one small object per header line. An
// item reads the device model's settings and the job-information block and
// appends its line(s) through the formatting operations below, which give
// every line the item's dialect, line end and the UTF-8 rule. Items never
// report failures: a setting that cannot be read means no line.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32.h"

namespace Qvpf {

class IDeviceModelMgr;
class CJobInfo;

// The form of the header lines: 0 no header at all; 1 compact job
// attributes ("@CODE=VALUE") without PJL set lines; 2 PJL set lines only;
// 3 PJL set lines and job attributes as "@PJL SET JOBATTR=" lines.
using JclDialect = int;
inline constexpr JclDialect kJclDialectNone = 0;
inline constexpr JclDialect kJclDialectCompact = 1;
inline constexpr JclDialect kJclDialectPjl = 2;
inline constexpr JclDialect kJclDialectPjlAttributes = 3;

// The page description language of the job, from "PDLKind".
using PdlKind = int;
inline constexpr PdlKind kPdlPostScript = 0;
inline constexpr PdlKind kPdlPcl = 1;
inline constexpr PdlKind kPdlQdn = 2;
inline constexpr PdlKind kPdlKtvn = 3;

// The job type, from job-information entry 17.
enum JclJobType : int {
  kJobNormal = 0,
  kJobSecure = 1,
  kJobSample = 2,
  kJobDelayed = 3,
  kJobFax = 4,
  kJobSaveToMailBox = 5,
  kJobForm = 6,
  kJobPrivateMailBox = 7,
  kJobPublicMailBox = 8,
};

// Two values that two items of the other PDL kinds read; no creator sets
// one yet, and those items write nothing without it.
struct JclPageInfo {
  int32_t first = 0;
  int32_t second = 0;
};

// A limit on a text of the header, in bytes of the ANSI code page.
struct JclStringLimit {
  uint16_t id;
  uint32_t flags;
  uint16_t minimum;
  uint16_t maximum;
};

inline constexpr uint16_t kLimitHostName = 1;
inline constexpr uint16_t kLimitJobOwner = 2;
inline constexpr uint16_t kLimitDocumentAttr = 7;
inline constexpr uint16_t kLimitJobName = 8;
inline constexpr uint16_t kLimitDocumentComment = 9;

// Flag bits of a limit.
inline constexpr uint32_t kLimitLengthOnly = 0x10000;
inline constexpr uint32_t kLimitCut = 0x20000;
inline constexpr uint32_t kLimitRejectBlank = 0x40000;
inline constexpr uint32_t kLimitWholeDoubleByte = 0x8;
inline constexpr uint32_t kLimitSingleByte = 0x10;

// Why CheckStringLimits refused a text.
inline constexpr int kLimitReasonEmpty = 0;
inline constexpr int kLimitReasonBlank = 1;
inline constexpr int kLimitReasonShort = 2;
inline constexpr int kLimitReasonLong = 3;

// Checks (and with kLimitCut shortens) a text against flags, minimum and
// maximum. `reason` is 0 when the result is true.
bool CheckStringLimits(std::string& text, uint32_t flags, uint16_t minimum, uint16_t maximum, int& reason);
// Not empty and only blanks: 0x20, or the double-width 0x81 0x40 unless
// kLimitSingleByte is set.
bool IsBlankString(const std::string& text, uint32_t flags);

// The PJL-safe form of a text from outside: CR, LF, every other control
// character and the double quote become a blank.
std::string SanitizePjlText(std::string text);
WString SanitizePjlText(WString text);

// Strings the items of one header reuse for their keys, feature names and
// read answers, so that a read allocates only when an answer outgrows the
// one before. The maker hands one to each of its items; an item made alone
// uses its own.
struct JclScratch {
  std::string key;
  std::string feature;
  std::string text;
  std::vector<std::string> values;
};

class CJclItem {
 public:
  CJclItem(IDeviceModelMgr* deviceModel, CJobInfo* jobInfo);
  virtual ~CJclItem();
  CJclItem(const CJclItem&) = delete;
  CJclItem& operator=(const CJclItem&) = delete;

  // Appends the item's text.
  virtual void Make(std::string& out);

  // The item's text in the dialect (PDL kind 0, CR LF).
  std::string Emit(JclDialect dialect);
  // Also with the PDL kind; the line end is CR LF for PostScript, LF else.
  std::string EmitWithLineEnd(JclDialect dialect, PdlKind pdlKind);
  std::string EmitWithPageInfo(JclDialect dialect, PdlKind pdlKind, const JclPageInfo* pageInfo);
  // The same text appended to `out`; the maker builds its header so,
  // without a string of each item's own.
  void AppendTo(std::string& out, JclDialect dialect, PdlKind pdlKind, const JclPageInfo* pageInfo);

  // "*<name>:" of the description reads exactly "True".
  bool IsCapSupported(std::string_view name) const;
  JclJobType GetJobType() const;

  // Checks a text against the limit `id` in the ANSI code page and may cut
  // it in place. False when there is no such limit, the text has no ANSI
  // form (reason 1) or the check refuses it.
  bool CheckText(uint16_t id, WString& text, int& reason) const;
  bool SetMaxLength(uint16_t id, uint16_t maximum);
  const JclStringLimit* FindLimit(uint16_t id) const;
  // The current option, else the first "DefaultOption" value.
  bool GetOptionOrDefault(std::string_view feature, std::string& option) const;

  // Set by the maker for one header: the strings its items share.
  void SetScratch(JclScratch* scratch) { scratch_ = scratch; }

  // Set by the maker for one header: true while the constraint cache has
  // not yet been brought up to date in it (null outside a header).
  void SetConstraintsPending(bool* pending) { constraintsPending_ = pending; }
  // Whether this item is the first of its header to need the constraint
  // cache; the header's later items are then told no.
  bool TakeConstraintsPending() const {
    if (constraintsPending_ == nullptr || !*constraintsPending_) return false;
    *constraintsPending_ = false;
    return true;
  }

  IDeviceModelMgr* DeviceModel() const { return deviceModel_; }
  CJobInfo* JobInfo() const { return jobInfo_; }
  JclDialect Dialect() const { return dialect_; }
  PdlKind Pdl() const { return pdlKind_; }
  std::string_view LineEnd() const { return lineEnd_; }
  const JclPageInfo* PageInfo() const { return pageInfo_; }

  // The current option; false (and empty) when it cannot be read.
  bool ReadOption(std::string_view feature, std::string& option) const;
  std::string OptionOrEmpty(std::string_view feature) const;
  // The current option could be read and is `value`.
  bool OptionIs(std::string_view feature, const char* value) const;
  // The current option as a number; false when it cannot be read.
  bool ReadInt(std::string_view feature, int32_t& value) const;

 protected:
  // The first value of an option attribute list as a 16-bit number.
  bool ReadOptionNumber(std::string_view feature, std::string_view option, std::string_view keyword,
                        uint16_t& value) const;

  // Formatting operations; each appends one line with the line end.
  void WritePjlSet(std::string& out, std::string_view name, std::string_view value, bool quoted) const;
  void WritePjlSetJobNameW(std::string& out, const WString& jobName) const;
  void WriteJobAttrText(std::string& out, std::string_view text) const;
  void WriteJobAttr(std::string& out, std::string_view code, std::string_view value) const;
  void WriteJobAttrW(std::string& out, std::string_view code, const WString& value) const;
  // Raw text: unchanged in every dialect, then the line end.
  void WriteRawLine(std::string& out, std::string_view text) const;

 public:
  // The header's item lines through the formatting operations, for the
  // items' shared helpers.
  void WriteSet(std::string& out, std::string_view name, std::string_view value) const {
    WritePjlSet(out, name, value, false);
  }
  void WriteAttr(std::string& out, std::string_view code, std::string_view value) const {
    WriteJobAttr(out, code, value);
  }

 private:
  // IsCapSupported("CapSupport_UTF8").
  bool IsUtf8Supported() const;
  // A feature name as the manager takes it, in the shared strings.
  const std::string& FeatureName(std::string_view feature) const;
  // The line begun at `start` of `out`, from there to its end, in UTF-8
  // when the printer takes it (text in the ANSI code page before).
  void NarrowFrom(std::string& out, size_t start) const;
  // The wide value appended as the printer takes it.
  void AppendWidened(std::string& out, const WString& value) const;
  // Ends the line begun at `start`: at most the line's limit, then the
  // line end.
  void EndLine(std::string& out, size_t start) const;

  IDeviceModelMgr* deviceModel_;
  CJobInfo* jobInfo_;
  JclDialect dialect_ = kJclDialectPjlAttributes;
  PdlKind pdlKind_ = kPdlPostScript;
  const JclPageInfo* pageInfo_ = nullptr;
  std::string_view lineEnd_ = "\r\n";
  bool* constraintsPending_ = nullptr;
  JclScratch ownScratch_;
  JclScratch* scratch_ = &ownScratch_;
  // Held in the item: an item is made for every row of every header.
  JclStringLimit limits_[6];
};

// The base of the account items; writes nothing by itself.
class CJclItem_Nothing : public CJclItem {
 public:
  using CJclItem::CJclItem;
};

}  // namespace Qvpf
