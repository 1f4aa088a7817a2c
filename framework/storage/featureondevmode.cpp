/*
 * Converts feature values between text and the little-endian bytes of a field in a devmode area.
 * The layout record gives the field's offset, size and type; the area comes with each call, so one
 * object can serve several areas. Text goes through SetValueText and GetValueText: the pick-one
 * class translates option names to numbers, the other class parses and formats by data type, with
 * an encoded form for secret strings. Both end in the typed readers and writers or in WriteBytes
 * and ReadBytes, which take the field's address from the bounds check in Field.
 */
#include "framework/storage/featureondevmode.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "framework/util/storedpassword.h"
#include "framework/util/strutil.h"

namespace Qvpf {

namespace {

// Text reads and writes of a CHAR value work on at most this many bytes of
// its field.
constexpr DWORD kMaxCharText = 1024;

// The three type groups do not overlap, and BIT is in none of them, so the typed readers and
// writers refuse it.
bool IsSignedType(uint32_t type) { return type == kDataChar || type == kDataShort || type == kDataLong; }
bool IsUnsignedType(uint32_t type) {
  return type == kDataBool || type == kDataByte || type == kDataWord || type == kDataDword;
}
bool IsRealType(uint32_t type) { return type == kDataFloat || type == kDataDouble; }

// Whether every pair of a byte-string text starts with a hex digit (the
// general hex reader also takes a blank or a sign there).
bool ByteStringPairsStartWithHexDigits(const char* text) {
  for (size_t i = 0; text[i] != '\0'; i += 2) {
    if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    // A text of odd length ends inside a pair, and stepping on by two would jump over the NUL. For
    // "A1F" the loop checks 'A' and 'F', finds the NUL at index 3 and stops.
    if (text[i + 1] == '\0') break;
  }
  return true;
}

// Shifting makes the stored order independent of the processor: 0x0102 in two bytes becomes 02 01.
void PutLittleEndian(BYTE* out, uint64_t value, size_t bytes) {
  for (size_t i = 0; i < bytes; ++i) out[i] = static_cast<BYTE>(value >> (8 * i));
}

uint64_t GetLittleEndian(const BYTE* in, size_t bytes) {
  uint64_t value = 0;
  for (size_t i = 0; i < bytes; ++i) value |= static_cast<uint64_t>(in[i]) << (8 * i);
  return value;
}

// A leading decimal integer: blanks, an optional sign, digits up to the
// first other character; 0 without digits. Clamped to the 32-bit range.
LONG LeadingInteger(const char* text) {
  if (text == nullptr) return 0;
  const char* p = text;
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v') ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  int64_t value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + (*p - '0');
    if (value > (int64_t{1} << 32)) value = int64_t{1} << 32;  // keeps going without overflow
  }
  if (negative) value = -value;
  return static_cast<LONG>(std::clamp<int64_t>(value, std::numeric_limits<LONG>::min(),
                                               std::numeric_limits<LONG>::max()));
}

// The decimal exponent of the leading digit of a number text ("123e5": 7,
// "0.004": -3); only its sign matters here.
int64_t DecimalMagnitude(const char* p) {
  if (*p == '-') ++p;
  int64_t magnitude = 0;
  bool seen = false;
  int64_t integerDigits = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    if (*p != '0') seen = true;
    if (seen) ++integerDigits;
  }
  // Leading zeros do not count, so "007" has one digit and magnitude 0. In "0.004" the two zeros
  // after the point give -2 - 1 = -3.
  if (seen) {
    magnitude = integerDigits - 1;
  } else if (*p == '.') {
    int64_t zeros = 0;
    for (++p; *p == '0'; ++p) ++zeros;
    magnitude = -zeros - 1;
  }
  while ((*p >= '0' && *p <= '9') || *p == '.') ++p;
  // LeadingInteger clamps the exponent to 32 bits, so even an absurdly long one cannot overflow
  // this sum.
  if (*p == 'e' || *p == 'E') magnitude += LeadingInteger(p + 1);
  return magnitude;
}

// A number as "%lf" scans it, independent of the process's locale; 0 when
// the text is no number, infinity or 0 when it lies outside the range of a
// double.
double ScanReal(const char* text) {
  if (text == nullptr) return 0;
  const char* p = text;
  while (*p != '\0' && std::isspace(static_cast<unsigned char>(*p))) ++p;
  // std::from_chars takes a minus sign but no plus sign, so the plus has to be skipped here.
  if (*p == '+') ++p;
  double value = 0;
  const char* end = p + std::strlen(p);
  const auto result = std::from_chars(p, end, value, std::chars_format::general);
  // from_chars reports too large and too small alike and leaves the value unset, so the text has
  // to tell them apart: "1e400" has magnitude 400 and gives infinity, "1e-400" has -400 and gives
  // 0.
  if (result.ec == std::errc::result_out_of_range) {
    const bool negative = *p == '-';
    if (DecimalMagnitude(p) > 0) return negative ? -HUGE_VAL : HUGE_VAL;
    return negative ? -0.0 : 0.0;
  }
  return result.ec == std::errc() ? value : 0.0;
}

// "%lf" (six decimals), independent of the process's locale.
std::string FormatReal(double value) {
  if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  // The longest fixed text of a double has a sign, 309 digits, a point and six decimals, 317
  // characters in all, so it fits.
  char buffer[512];
  const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 6);
  if (result.ec != std::errc()) return "0.000000";
  return std::string(buffer, result.ptr);
}

// The float nearest to a double, without the undefined conversion of a
// value outside the float range.
float ToFloat(double value) {
  if (std::isnan(value)) return std::numeric_limits<float>::quiet_NaN();
  if (value > FLT_MAX) return std::numeric_limits<float>::infinity();
  if (value < -FLT_MAX) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}

}  // namespace

// ---------------------------------------------------------------------------
// CFeatureOnDevmode

CFeatureOnDevmode::CFeatureOnDevmode(const FeatureLayoutRecord& record, CDeviceDescription_PlugIn* description)
    : m_record(record), m_description(description) {
  // Without a description or a node value the name stays empty. The description is used again by
  // GetDefaultText and OptionNumbers, so it must stay valid after construction.
  const char* name = description ? description->GetValueAt(record.featureNode) : nullptr;
  if (name) m_name = name;
}

CFeatureOnDevmode::~CFeatureOnDevmode() = default;

BYTE* CFeatureOnDevmode::Field(const FeatureArea& area) const {
  if (area.data == nullptr) return nullptr;
  // Added in 64 bits, because a 32-bit sum could wrap and pass the check: offset 0xFFFFFFF0 plus
  // 0x20 bytes would come out as 0x10. A field that ends exactly at the area's end is accepted.
  const uint64_t end = static_cast<uint64_t>(m_record.offset) + GetByteSize();
  if (end > area.size) return nullptr;
  return area.data + m_record.offset;
}

bool CFeatureOnDevmode::WriteBytes(const FeatureArea& area, const void* data, DWORD length) {
  BYTE* field = Field(area);
  const DWORD size = GetByteSize();
  // A value of no bytes (BIT) can be neither written nor read.
  if (field == nullptr || data == nullptr || length == 0 || size == 0) return false;
  // Clearing first leaves no rest of a longer old value behind a shorter new one. A longer value
  // is cut to the field, which for little-endian numbers keeps the low bytes.
  std::memset(field, 0, size);
  std::memcpy(field, data, std::min(size, length));
  return true;
}

bool CFeatureOnDevmode::ReadBytes(const FeatureArea& area, void* buffer, DWORD length) {
  const BYTE* field = Field(area);
  const DWORD size = GetByteSize();
  if (field == nullptr || buffer == nullptr || length == 0 || size == 0) return false;
  // The bytes beyond a narrow field stay 0, which ReadUnsigned relies on. When the read is
  // refused, the buffer is left untouched.
  std::memset(buffer, 0, length);
  std::memcpy(buffer, field, std::min(size, length));
  return true;
}

bool CFeatureOnDevmode::WriteSigned(const FeatureArea& area, LONG value) {
  if (m_record.elementCount != 1 || !IsSignedType(m_record.dataType)) return false;
  BYTE bytes[4];
  // Four bytes are passed on whatever the type, and WriteBytes keeps what the field holds: 300 is
  // 2C 01 00 00, of which a two-byte SHORT stores 2C 01.
  PutLittleEndian(bytes, static_cast<uint32_t>(value), 4);
  return WriteBytes(area, bytes, 4);
}

bool CFeatureOnDevmode::WriteUnsigned(const FeatureArea& area, DWORD value) {
  if (m_record.elementCount != 1 || !IsUnsignedType(m_record.dataType)) return false;
  BYTE bytes[4];
  PutLittleEndian(bytes, value, 4);
  return WriteBytes(area, bytes, 4);
}

bool CFeatureOnDevmode::WriteReal(const FeatureArea& area, double value) {
  if (m_record.elementCount != 1 || !IsRealType(m_record.dataType)) return false;
  BYTE bytes[8];
  if (m_record.dataType == kDataFloat) {
    const float f = ToFloat(value);
    uint32_t bits = 0;
    // memcpy takes the bit pattern, not a converted number: 1.0 as a float is 0x3F800000 and is
    // stored as 00 00 80 3F.
    std::memcpy(&bits, &f, 4);
    PutLittleEndian(bytes, bits, 4);
    return WriteBytes(area, bytes, 4);
  }
  uint64_t bits = 0;
  std::memcpy(&bits, &value, 8);
  PutLittleEndian(bytes, bits, 8);
  return WriteBytes(area, bytes, 8);
}

// The length counts bytes, not characters. No terminator is added here, so the caller has to
// include one in the text.
bool CFeatureOnDevmode::WriteString(const FeatureArea& area, const WCHAR* text, DWORD byteLength) {
  if (m_record.dataType != kDataStr) return false;
  return WriteBytes(area, text, byteLength);
}

bool CFeatureOnDevmode::ReadSigned(const FeatureArea& area, LONG& value) {
  if (m_record.elementCount != 1 || !IsSignedType(m_record.dataType)) return false;
  BYTE bytes[4];
  if (!ReadBytes(area, bytes, 4)) return false;
  // ReadBytes fills the upper bytes with 0, so a narrow negative value has to be sign-extended
  // from its own width: the SHORT bytes FE FF give -2, where the plain four-byte value would be
  // 65534.
  switch (m_record.dataType) {
    case kDataChar:
      value = static_cast<int8_t>(bytes[0]);
      break;
    case kDataShort:
      value = static_cast<int16_t>(static_cast<uint16_t>(GetLittleEndian(bytes, 2)));
      break;
    default:
      value = static_cast<LONG>(static_cast<uint32_t>(GetLittleEndian(bytes, 4)));
      break;
  }
  return true;
}

bool CFeatureOnDevmode::ReadUnsigned(const FeatureArea& area, DWORD& value) {
  if (m_record.elementCount != 1 || !IsUnsignedType(m_record.dataType)) return false;
  BYTE bytes[4];
  if (!ReadBytes(area, bytes, 4)) return false;
  // No case per type is needed, because the zeros above a BYTE or WORD already make the right
  // unsigned number.
  value = static_cast<DWORD>(GetLittleEndian(bytes, 4));
  return true;
}

bool CFeatureOnDevmode::ReadReal(const FeatureArea& area, double& value) {
  if (m_record.elementCount != 1 || !IsRealType(m_record.dataType)) return false;
  BYTE bytes[8];
  if (m_record.dataType == kDataFloat) {
    if (!ReadBytes(area, bytes, 4)) return false;
    const uint32_t bits = static_cast<uint32_t>(GetLittleEndian(bytes, 4));
    float f = 0;
    std::memcpy(&f, &bits, 4);
    value = f;
    return true;
  }
  if (!ReadBytes(area, bytes, 8)) return false;
  const uint64_t bits = GetLittleEndian(bytes, 8);
  std::memcpy(&value, &bits, 8);
  return true;
}

// A field that is full has no terminator, so the buffer then has none either unless the caller
// leaves room for it, as ReadPlainText does.
bool CFeatureOnDevmode::ReadString(const FeatureArea& area, WCHAR* buffer, DWORD byteLength) {
  if (m_record.dataType != kDataStr) return false;
  return ReadBytes(area, buffer, byteLength);
}

// A null text counts as a known, empty default, so GetDefaultText then no longer asks the
// description.
void CFeatureOnDevmode::SetDefaultText(const char* text) {
  m_defaultText = text ? text : "";
  m_defaultKnown = true;
}

bool CFeatureOnDevmode::GetDefaultText(std::string& text) {
  if (!m_defaultKnown) {
    const char* value = m_description ? m_description->GetValueAt(m_record.defaultNode) : nullptr;
    // A missing value is not remembered as known, so the next call asks the description again.
    if (value == nullptr) return false;
    m_defaultText = value;
    m_defaultKnown = true;
  }
  text = m_defaultText;
  return true;
}

void CFeatureOnDevmode::SetState(int32_t state) { m_state = state; }
int32_t CFeatureOnDevmode::GetState() const { return m_state; }
bool CFeatureOnDevmode::IsLoaded() const { return m_state != kValueNotLoaded; }
// Changes the state alone; the bytes in the area and the texts already handed out stay as they
// are.
void CFeatureOnDevmode::Invalidate() { m_state = kValueNotLoaded; }
DWORD CFeatureOnDevmode::GetCount() const { return m_record.elementCount; }
DWORD CFeatureOnDevmode::GetByteSize() const {
  // In 32 bits, 0x10000 elements of 0x10000 bytes would multiply to 0 and look like a field
  // without bytes.
  const uint64_t size = static_cast<uint64_t>(m_record.elementSize) * m_record.elementCount;
  // A size that does not fit 32 bits fits no area either.
  return size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<DWORD>(size);
}
DWORD CFeatureOnDevmode::GetOffset() const { return m_record.offset; }
DWORD CFeatureOnDevmode::GetDataType() const { return m_record.dataType; }

// ---------------------------------------------------------------------------
// CFeatureOnDevmode_pickOne

const std::map<LONG, const char*>& CFeatureOnDevmode_pickOne::OptionNumbers() {
  if (m_optionsBuilt || m_description == nullptr) return m_options;
  // Set before the search, so a failed search leaves the map empty for good and is not repeated.
  m_optionsBuilt = true;
  NodeHandle feature{nullptr, m_record.featureNode};
  std::vector<NodeHandle> options;
  if (FAILED(m_description->FindNodes(&feature, "*Option:", options))) return m_options;
  // Options are numbered from 1 in description order, and a "*Value:" restarts the count from its
  // number. Three options of which the second has "*Value: 10" get 1, 10 and 11. The 64-bit count
  // can step past the LONG maximum without overflow, and options numbered there are left out.
  int64_t number = 1;
  for (const NodeHandle& option : options) {
    NodeHandle valueNode;
    if (m_description->FindNthNode(&option, &valueNode, "*Value:", 0) == S_OK)
      number = LeadingInteger(m_description->GetNodeValue(&valueNode));
    const char* name = m_description->GetNodeValue(&option);
    // emplace lets the first option keep a number that a later one repeats. The map holds the
    // name's pointer, not a copy, so the description's text must live as long as the map is used.
    if (name != nullptr && number >= std::numeric_limits<LONG>::min() && number <= std::numeric_limits<LONG>::max())
      m_options.emplace(static_cast<LONG>(number), name);
    ++number;
  }
  return m_options;
}

bool CFeatureOnDevmode_pickOne::SetValueText(const FeatureArea& area, const char* text) {
  if (text == nullptr) return false;
  // The map is walked in ascending number order, so of two options with the same name the lower
  // number is written. The comparison is exact and case-sensitive.
  for (const auto& [number, name] : OptionNumbers()) {
    if (std::strcmp(name, text) != 0) continue;
    if (IsSignedType(m_record.dataType)) return WriteSigned(area, number);
    if (IsUnsignedType(m_record.dataType) || m_record.dataType == kDataBit)
      return WriteUnsigned(area, static_cast<DWORD>(number));
    return false;
  }
  return false;
}

bool CFeatureOnDevmode_pickOne::GetValueText(const FeatureArea& area, const char** text) {
  if (text == nullptr) return false;
  LONG number = 0;
  if (IsSignedType(m_record.dataType)) {
    if (!ReadSigned(area, number)) return false;
  } else if (IsUnsignedType(m_record.dataType)) {
    DWORD value = 0;
    if (!ReadUnsigned(area, value)) return false;
    // Mirrors the cast in SetValueText: option number -1 is stored in a DWORD as 0xFFFFFFFF and
    // comes back here as -1.
    number = static_cast<LONG>(value);
  } else {
    return false;
  }
  // The last match is kept to spare the map lookup while the number stays the same. A number
  // without an option is not kept, and the caller's pointer is then left unset.
  if (m_lastText == nullptr || number != m_lastNumber) {
    const auto& options = OptionNumbers();
    auto it = options.find(number);
    if (it == options.end()) return false;
    m_lastNumber = number;
    m_lastText = it->second;
  }
  *text = m_lastText;
  return true;
}

// ---------------------------------------------------------------------------
// CFeatureOnDevmode_any

const char* CFeatureOnDevmode_any::Keep(const std::string& text) { return m_texts.insert(text).first->c_str(); }

bool CFeatureOnDevmode_any::SetValueText(const FeatureArea& area, const char* text) {
  if (text == nullptr) return false;
  switch (m_record.dataType) {
    case kDataChar: {
      const DWORD size = std::min(GetByteSize(), kMaxCharText);
      std::vector<BYTE> bytes(size, 0);
      // A text that fills the field is stored without a terminator, and reading ends it at the
      // last byte: in a field of four bytes "ABCD" is stored whole but read back as "ABC".
      std::memcpy(bytes.data(), text, std::min<size_t>(std::strlen(text), size));
      return WriteBytes(area, bytes.data(), size);
    }
    case kDataShort:
    case kDataLong: {
      LONG value = 0;
      // The parse comes first, so a text that is no number leaves the field unchanged.
      return ParseSigned(text, value) && WriteSigned(area, value);
    }
    case kDataFloat:
    case kDataDouble:
      return WriteReal(area, ScanReal(text));
    case kDataBool:
      // The one text that stores 0 is exactly "False"; "false", "0" and an empty text store 1.
      return WriteUnsigned(area, std::strcmp(text, "False") == 0 ? 0 : 1);
    case kDataByte:
      if (m_record.elementCount > 1) {
        // The buffer starts as zeros and is written at full field size, so bytes that HexToBytes
        // leaves alone are stored as 0.
        std::vector<BYTE> bytes(GetByteSize(), 0);
        DWORD capacity = static_cast<DWORD>(bytes.size());
        if (!ByteStringPairsStartWithHexDigits(text) || HexToBytes(text, bytes.data(), capacity) != S_OK)
          return false;
        return WriteBytes(area, bytes.data(), static_cast<DWORD>(bytes.size()));
      }
      // A single byte is handled as a number, not as a hex string.
      [[fallthrough]];
    case kDataWord:
    case kDataDword: {
      DWORD value = 0;
      return ParseUnsigned(text, value) && WriteUnsigned(area, value);
    }
    case kDataStr: {
      if (IsSecretText()) return WriteSecret(area, text);
      WString wide = Utf8ToWide(text);
      // An empty result from a text that is not empty means the conversion failed.
      if (wide.empty() && *text != '\0') return false;
      // One unit is reserved for the terminator: with a count of 5, "ABCDEF" is cut to "ABCD" and
      // written with its NUL as 10 bytes.
      const size_t units = m_record.elementCount - 1;  // the count is at least 1
      if (wide.size() > units) wide.resize(units);
      wide.push_back(WCH('\0'));
      return WriteString(area, wide.data(), static_cast<DWORD>(wide.size() * sizeof(WCHAR)));
    }
    default:  // BIT and unknown codes
      return false;
  }
}

const char* CFeatureOnDevmode_any::Recalled(const BYTE* field) const {
  // Comparing the bytes themselves means that a change made to the area by other code is noticed
  // without a call to Invalidate. The size check keeps memcmp inside the remembered copy.
  if (field == nullptr || m_readText == nullptr || m_readBytes.size() != GetByteSize()) return nullptr;
  return std::memcmp(field, m_readBytes.data(), m_readBytes.size()) == 0 ? m_readText : nullptr;
}

void CFeatureOnDevmode_any::Remember(const BYTE* field, const char* text) {
  if (field == nullptr || text == nullptr) return;
  m_readBytes.assign(field, field + GetByteSize());
  m_readText = text;
}

bool CFeatureOnDevmode_any::GetValueText(const FeatureArea& area, const char** text) {
  if (text == nullptr) return false;
  // Every read below takes the field's bytes and nothing else; a kept text
  // stays valid for this object's life, and a byte string's until the next
  // decoding, which is the one remembered.
  const BYTE* field = Field(area);
  if (const char* recalled = Recalled(field)) {
    *text = recalled;
    return true;
  }
  // A failed read returns before Remember, so the earlier bytes and their text stay paired.
  if (!ReadValueText(area, text)) return false;
  Remember(field, *text);
  return true;
}

bool CFeatureOnDevmode_any::ReadValueText(const FeatureArea& area, const char** text) {
  char number[256];
  switch (m_record.dataType) {
    case kDataChar: {
      const DWORD size = std::min(GetByteSize(), kMaxCharText);
      std::vector<char> bytes(size, 0);
      // A field of no bytes is refused here, so the index size - 1 below cannot wrap.
      if (!ReadBytes(area, bytes.data(), size)) return false;
      bytes[size - 1] = '\0';  // the field's last byte always ends the text
      *text = Keep(bytes.data());
      return true;
    }
    case kDataShort:
    case kDataLong: {
      LONG value = 0;
      if (!ReadSigned(area, value)) return false;
      std::snprintf(number, sizeof(number), "%ld", static_cast<long>(value));
      *text = Keep(number);
      return true;
    }
    case kDataFloat:
    case kDataDouble: {
      double value = 0;
      if (!ReadReal(area, value)) return false;
      *text = Keep(FormatReal(value));
      return true;
    }
    case kDataBool: {
      DWORD value = 0;
      if (!ReadUnsigned(area, value)) return false;
      *text = Keep(value != 0 ? "True" : "False");
      return true;
    }
    case kDataByte:
      if (m_record.elementCount > 1) {
        std::vector<BYTE> bytes(GetByteSize(), 0);
        if (!ReadBytes(area, bytes.data(), static_cast<DWORD>(bytes.size()))) return false;
        // Replaces the text that an earlier call returned. The read has already succeeded at this
        // point, so Remember follows and the recalled pointer does not stay on the old text.
        m_byteString = BytesToHex(bytes.data(), bytes.size());
        *text = m_byteString.c_str();
        return true;
      }
      [[fallthrough]];
    case kDataWord:
    case kDataDword: {
      DWORD value = 0;
      if (!ReadUnsigned(area, value)) return false;
      std::snprintf(number, sizeof(number), "%lu", static_cast<unsigned long>(value));
      *text = Keep(number);
      return true;
    }
    case kDataStr: {
      if (IsSecretText()) return ReadSecret(area, text);
      std::string narrow;
      if (!ReadPlainText(area, narrow)) return false;
      *text = Keep(narrow);
      return true;
    }
    default:
      return false;
  }
}

bool CFeatureOnDevmode_any::ReadPlainText(const FeatureArea& area, std::string& text) {
  // One unit more than the field holds stays NUL, so the length search ends even when the field is
  // full.
  WString wide(static_cast<size_t>(m_record.elementCount) + 1, WCH('\0'));
  if (!ReadString(area, wide.data(), m_record.elementCount * sizeof(WCHAR))) return false;
  wide.resize(std::char_traits<WCHAR>::length(wide.c_str()));
  text = WideToUtf8(wide);
  // Fails when characters were there but the conversion gave nothing; an empty field succeeds with
  // an empty text.
  return !(text.empty() && !wide.empty());
}

// Tells the two forms of a secret field apart by its first UTF-16 unit. WriteSecret leaves that
// unit 0, while clear text begins with a character, such as 41 00 for 'A'. A field of zeros counts
// as not plain and reads as an empty stored text.
bool CFeatureOnDevmode_any::HoldsPlainText(const FeatureArea& area) const {
  const BYTE* field = Field(area);
  return field != nullptr && GetByteSize() >= 2 && (field[0] != 0 || field[1] != 0);
}

// Stores a secret as two zero bytes, the encoded text and zeros to the field's end. Every check
// comes before the write, so a refused secret leaves the old value in place. An empty text is not
// encoded and clears the field.
bool CFeatureOnDevmode_any::WriteSecret(const FeatureArea& area, const char* text) {
  const WString wide = Utf8ToWide(text);
  if (wide.empty() && *text != '\0') return false;
  // Refused, not cut: a cut passcode would hold the job under another one.
  if (wide.size() > m_record.elementCount - 1) return false;
  const std::string stored = *text == '\0' ? std::string() : EncodeStoredPassword(text);
  if (*text != '\0' && stored.empty()) return false;
  std::vector<BYTE> bytes(GetByteSize(), 0);
  // The 3 stands for the two leading zero bytes and one closing zero: 10 encoded bytes need 13,
  // which fit a field of 7 units (14 bytes) but not one of 6 (12 bytes).
  if (!stored.empty() && stored.size() + 3 > bytes.size()) return false;
  std::memcpy(bytes.data() + 2, stored.data(), stored.size());
  return WriteBytes(area, bytes.data(), static_cast<DWORD>(bytes.size()));
}

bool CFeatureOnDevmode_any::ReadSecret(const FeatureArea& area, const char** text) {
  // A field may still hold clear text that has not been through SealPlainSecret, so that form is
  // read as it stands.
  if (HoldsPlainText(area)) {
    std::string plain;
    if (!ReadPlainText(area, plain)) return false;
    *text = Keep(plain);
    return true;
  }
  std::vector<BYTE> bytes(GetByteSize(), 0);
  if (!ReadBytes(area, bytes.data(), static_cast<DWORD>(bytes.size()))) return false;
  // Skips the two zero bytes that mark the encoded form; the encoded text runs to the next zero or
  // the field's end.
  size_t end = 2;
  while (end < bytes.size() && bytes[end] != 0) ++end;
  const std::string stored(bytes.begin() + std::min<size_t>(2, bytes.size()), bytes.begin() + end);
  std::string plain;
  StoredSecret read = ReadStoredSecret(stored, 0, plain);
  // The same limit as in WriteSecret, applied to the decoded text, so a secret that could not have
  // been written is not handed out.
  if (read == StoredSecret::kTaken && Utf8ToWide(plain).size() > m_record.elementCount - 1)
    read = StoredSecret::kTooLong;
  // A secret that cannot be taken is noted by name and reason, without its text, and reads as
  // empty. The call still succeeds, so the caller sees an empty value and not an error.
  if (read != StoredSecret::kTaken) {
    NoteDroppedSecret(Name(), read, "a devmode");
    plain.clear();
  }
  *text = Keep(plain);
  return true;
}

// Rewrites a clear-text secret in its encoded form within the same field. True means that clear
// text was found and replaced, even if only by zeros; false means that nothing was changed.
// Afterwards the first unit is 0, so a second call finds nothing to do.
bool CFeatureOnDevmode_any::SealPlainSecret(const FeatureArea& area) {
  if (!IsSecretText() || !HoldsPlainText(area)) return false;
  std::string plain;
  // The clear text is copied out before WriteSecret overwrites the field it came from.
  if (!ReadPlainText(area, plain) || !WriteSecret(area, plain.c_str())) {
    // What cannot be sealed is not kept in clear either.
    std::vector<BYTE> zeros(GetByteSize(), 0);
    WriteBytes(area, zeros.data(), static_cast<DWORD>(zeros.size()));
  }
  return true;
}

}  // namespace Qvpf
