/*
 * Shared helpers for the paper features: they keep names and attribute answers alive for callers
 * that receive bare pointers, turn raw attribute data back into text or numbers, and read size
 * limits, macros and checksums. Answers written by CAttributeAnswers can be read back by the
 * Attribute functions, which tell text from binary numbers by the type. Parsing goes through
 * ReadNumber, which refuses a value outside 32 bits instead of wrapping it.
 */
#include "framework/feature/paper/paperfeatureutil.h"

#include <climits>
#include <cstring>

#include "framework/description/descriptionutil.h"
#include "framework/constraint/cstmacro.h"
#include "framework/manager/idevicemodelmgr.h"
#include "framework/model/devicemodel.h"
#include "framework/util/strutil.h"

namespace Qvpf {

namespace {

// Plain joining would give "AB" with "C" and "A" with "BC" the same key, and so the same buffer.
std::string AnswerKey(const std::string& option, const std::string& attribute) {
  // A byte that appears in no option or attribute name keeps the two apart.
  return option + '\x01' + attribute;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A decimal number at text[pos], blanks before it skipped; `allowSign`
// accepts a leading '-' or '+'. `pos` ends after the digits.
bool ReadNumber(const std::string& text, size_t& pos, bool allowSign, int32_t& value) {
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
  bool negative = false;
  if (allowSign && pos < text.size() && (text[pos] == '-' || text[pos] == '+')) negative = text[pos++] == '-';
  // A sign without a digit directly after it is refused.
  if (pos >= text.size() || !IsDigit(text[pos])) return false;
  int64_t number = 0;
  for (; pos < text.size() && IsDigit(text[pos]); ++pos) {
    number = number * 10 + (text[pos] - '0');
    // Checked at each digit, so the 64-bit sum cannot overflow. One above INT32_MAX is let through
    // for "-2147483648"; without the minus, FitsInt32 refuses it.
    if (number > static_cast<int64_t>(INT32_MAX) + 1) return false;
  }
  return FitsInt32(negative ? -number : number, value);
}

}  // namespace

// A name already in the pool is not added again; its existing text is returned.
const char* COptionNamePool::Intern(const std::string& name) { return m_names.insert(name).first->c_str(); }

// Each option and attribute pair has its own buffer, so an answer does not overwrite that of
// another pair. Asking for the same pair again rewrites the buffer, and data from the earlier
// answer must no longer be used.
HRESULT CAttributeAnswers::Bytes(const std::string& option, const std::string& attribute, DWORD kind,
                                 const void* bytes, size_t count, DWORD* type, const BYTE** data, DWORD* size) {
  if (type == nullptr || data == nullptr || size == nullptr) return E_INVALIDARG;
  std::vector<BYTE>& buffer = m_answers[AnswerKey(option, attribute)];
  // Never empty, so that the data pointer is never null.
  buffer.assign(count == 0 ? 1 : count, 0);
  if (count != 0) std::memcpy(buffer.data(), bytes, count);
  *type = kind;
  *data = buffer.data();
  *size = static_cast<DWORD>(count);
  return S_OK;
}

// The size is in bytes and includes the terminator: "A4" takes (2 + 1) * 2 = 6.
HRESULT CAttributeAnswers::Wide(const std::string& option, const std::string& attribute, const WString& text,
                                DWORD* type, const BYTE** data, DWORD* size) {
  return Bytes(option, attribute, kAttributeUnicode, text.c_str(), (text.size() + 1) * sizeof(WCHAR), type, data,
               size);
}

HRESULT CAttributeAnswers::Narrow(const std::string& option, const std::string& attribute, const std::string& text,
                                  DWORD* type, const BYTE** data, DWORD* size) {
  return Bytes(option, attribute, kAttributeAscii, text.c_str(), text.size() + 1, type, data, size);
}

HRESULT CAttributeAnswers::Size(const std::string& option, const std::string& attribute, int32_t cx, int32_t cy,
                                DWORD* type, const BYTE** data, DWORD* size) {
  const int32_t values[2] = {cx, cy};
  return Bytes(option, attribute, kAttributeSize, values, sizeof(values), type, data, size);
}

HRESULT CAttributeAnswers::Rect(const std::string& option, const std::string& attribute, const int32_t (&values)[4],
                                DWORD* type, const BYTE** data, DWORD* size) {
  return Bytes(option, attribute, kAttributeRect, values, sizeof(values), type, data, size);
}

// A size of 0 is taken as unknown, and the text must then be terminated; otherwise reading stops
// at the terminator or at `size`, whichever comes first.
std::string AttributeText(DWORD type, const BYTE* data, DWORD size) {
  if (data == nullptr) return std::string();
  if (type == kAttributeUnicode) return WideToUtf8(AttributeWideText(type, data, size));
  const char* text = reinterpret_cast<const char*>(data);
  if (size == 0) return std::string(text);
  return std::string(text, strnlen(text, size));
}

WString AttributeWideText(DWORD type, const BYTE* data, DWORD size) {
  if (data == nullptr) return WString();
  // The two text functions call each other, but each passes on only the type the other handles
  // itself, so the calls end after one step.
  if (type != kAttributeUnicode) return Utf8ToWide(AttributeText(type, data, size));
  WString wide;
  // Stops at a terminator or at the end of the data, and ignores an odd last byte. Copying byte by
  // byte allows data that is not aligned for WCHAR.
  for (DWORD i = 0; i + 1 < size; i += 2) {
    WCHAR c;
    std::memcpy(&c, data + i, sizeof(c));
    if (c == 0) break;
    wide.push_back(c);
  }
  return wide;
}

// Any type other than the two text ones is copied as 32-bit integers. From text, "2100 x 2970"
// with a count of 2 gives 2100 and 2970. When a later number is missing, the earlier ones have
// already been written to `values`.
bool AttributeNumbers(DWORD type, const BYTE* data, DWORD size, int32_t* values, size_t count) {
  if (data == nullptr || values == nullptr) return false;
  if (type != kAttributeAscii && type != kAttributeUnicode) {
    if (size < count * sizeof(int32_t)) return false;
    std::memcpy(values, data, count * sizeof(int32_t));
    return true;
  }
  const std::string text = AttributeText(type, data, size);
  size_t pos = 0;
  for (size_t i = 0; i < count; ++i) {
    // Skip to the next digit or sign.
    while (pos < text.size() && !IsDigit(text[pos]) && text[pos] != '-' && text[pos] != '+') ++pos;
    if (!ReadNumber(text, pos, true, values[i])) return false;
  }
  return true;
}

// Takes the first "(x,y)" in the text and ignores what stands around it: "(10, 20)" gives 10 and
// 20. Signs and stray characters beside a number are refused, and x and y change only on success.
bool ParsePair(const std::string& text, int32_t& x, int32_t& y) {
  const size_t open = text.find('(');
  if (open == std::string::npos) return false;
  const size_t comma = text.find(',', open + 1);
  if (comma == std::string::npos) return false;
  const size_t close = text.find(')', comma + 1);
  if (close == std::string::npos) return false;
  const std::string first = text.substr(open + 1, comma - open - 1);
  const std::string second = text.substr(comma + 1, close - comma - 1);
  size_t pos = 0;
  int32_t a = 0;
  if (!ReadNumber(first, pos, false, a)) return false;
  while (pos < first.size() && (first[pos] == ' ' || first[pos] == '\t')) ++pos;
  if (pos != first.size()) return false;
  pos = 0;
  int32_t b = 0;
  if (!ReadNumber(second, pos, false, b)) return false;
  while (pos < second.size() && (second[pos] == ' ' || second[pos] == '\t')) ++pos;
  if (pos != second.size()) return false;
  x = a;
  y = b;
  return true;
}

bool FitsInt32(int64_t value, int32_t& out) {
  if (value < INT32_MIN || value > INT32_MAX) return false;
  out = static_cast<int32_t>(value);
  return true;
}

// All four limits must be present and readable. They are gathered in read[] first, so a failure
// leaves the caller's variables as they were.
bool GetCustomSizeLimits(IDeviceModelMgr* manager, int32_t& maxWidth, int32_t& minWidth, int32_t& maxLength,
                         int32_t& minLength) {
  if (manager == nullptr) return false;
  struct Limit {
    const char* feature;
    const char* keyword;
    int32_t* out;
  };
  int32_t read[4] = {};
  const Limit limits[4] = {{"CustomPageLength", "*MaxValue:", &read[0]},
                           {"CustomPageLength", "*MinValue:", &read[1]},
                           {"CustomPageWidth", "*MaxValue:", &read[2]},
                           {"CustomPageWidth", "*MinValue:", &read[3]}};
  for (const Limit& limit : limits) {
    std::vector<std::string> values;
    if (manager->GetFeatureAttributeList(limit.feature, limit.keyword, values) != S_OK || values.empty())
      return false;
    size_t pos = 0;
    int32_t tenths = 0;
    if (!ReadNumber(values.front(), pos, true, tenths)) return false;
    // The description's number is scaled by 100, so "2970" becomes 297000. The product is formed
    // in 64 bits, and values above 21474836 are refused.
    if (!FitsInt32(int64_t{tenths} * 100, *limit.out)) return false;
  }
  maxLength = read[0];
  minLength = read[1];
  maxWidth = read[2];
  minWidth = read[3];
  return true;
}

bool CKeptCustomSizeLimits::Get(IDeviceModelMgr* manager, int32_t& maxWidth, int32_t& minWidth, int32_t& maxLength,
                                int32_t& minLength) {
  if (manager == nullptr) return false;
  const void* description = manager->GetDeviceDescription();
  // The limits are read again when the manager has a different description, told by its address. A
  // failure is not kept, so the next call tries again.
  if (!m_kept || m_description != description) {
    m_kept = GetCustomSizeLimits(manager, m_limits[0], m_limits[1], m_limits[2], m_limits[3]);
    m_description = description;
    if (!m_kept) return false;
  }
  maxWidth = m_limits[0];
  minWidth = m_limits[1];
  maxLength = m_limits[2];
  minLength = m_limits[3];
  return true;
}

// Cleared first, so a false result always comes with an empty list, which callers that ignore the
// result rely on.
bool EvaluatePaperMacro(IDeviceModelMgr* manager, const std::string& macro, const std::string& feature,
                        std::vector<std::string>& values) {
  values.clear();
  if (manager == nullptr) return false;
  OptionList options;
  if (!EvaluateMacroExpression(manager->GetDeviceDescription(), manager, macro, feature, options)) return false;
  values = std::move(options);
  return true;
}

bool ContainsText(const std::vector<std::string>& values, const char* text) {
  if (text == nullptr) return false;
  for (const std::string& value : values)
    if (value == text) return true;
  return false;
}

// Covers the bytes of the text without a terminator. Results are stored with the settings and
// compared later, so a different calculation here would make unchanged forms look changed.
WORD WideTextChecksum(const WString& text) {
  std::vector<BYTE> bytes(text.size() * sizeof(WCHAR));
  if (!bytes.empty()) std::memcpy(bytes.data(), text.data(), bytes.size());
  return Crc16Checksum(bytes.data(), bytes.size());
}

}  // namespace Qvpf
