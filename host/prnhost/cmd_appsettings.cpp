// prnhost app-settings: the host plays an application of the settings
// interface. It holds the named mutex of the printer's core driver, makes
// a device context of the printer and sends each request as one escape
// 0x1200 with its own record, then deletes the context (which ends the
// session). The record and block layouts are the plug-in's wire format.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "framework/util/strutil.h"
#include "host/core/core_provider.h"
#include "host/prnhost/command.h"
#include "host/prnhost/errortext.h"
#include "host/prnhost/session.h"
#include "platform/gdi/printerdriver.h"
#include "platform/internal.h"
#include "platform/win32.h"
#include "platform/wingdi.h"
#include "platform/winspool.h"
#include "platform/winsync.h"
#include "ui/docevent/core/docevent.h"
#include "ui/settingsif/settingsescaperecord.h"

namespace prnhost {
namespace {

using Qvpf::FeatureValueBlock;
using Qvpf::FeatureValueEntry;
using Qvpf::SettingsEscapeRecord;

// ---------------------------------------------------------------------------
// Requests

struct AppRequest {
  // Decides which of the fields below ParseRequest fills and which branch of AppSettings::Run
  // sends them. Fields that a kind does not use keep their zero or empty defaults.
  enum Kind {
    Session,
    Size,
    Read,
    Write,
    WriteBack,  // 1/1, 2/1, then the block read as the 3/1 block
    DevmodeGet,
    DevmodeSet,
    Raw,
    ListRead,      // 1/N then 2/N: fonts, watermarks, margins
    VsbRead,       // 1/4 then 2/4
    MarginValues,  // 2/11
    ListWrite      // 3/N with the payload in `data`
  } kind = Session;
  // Starts the output line. ParseRequest cuts it down for requests that carry a payload, so a long
  // write prints just "write".
  std::string name;  // as the line names it
  uint16_t requestClass = 0;
  uint16_t command = 0;
  // Sent in the record, with two exceptions in Run: a list read uses it only to know that its
  // items come in pairs, and an open replaces it by the --global choice.
  int32_t flags = 0;
  std::string file;
  // write: identifiers and values in order.
  std::vector<std::pair<uint16_t, std::string>> values;
  // raw: the record's size field and its data; the list writes: their
  // payload.
  uint32_t size = 0;
  std::vector<BYTE> data;
  // raw: the bytes of the record handed to the escape (none: the header
  // and the data whole).
  std::optional<uint32_t> recordLength;
};

// Hex digits to bytes; false for an odd count or a character that is not
// one.
bool ParseHex(const std::string& hex, std::vector<BYTE>& bytes) {
  // An empty text passes and adds no bytes. Testing all digits first means std::stoul below cannot
  // throw: "0aFF" gives the bytes 0x0A and 0xFF.
  if (hex.size() % 2 != 0 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return false;
  for (size_t i = 0; i < hex.size(); i += 2)
    bytes.push_back(static_cast<BYTE>(std::stoul(hex.substr(i, 2), nullptr, 16)));
  return true;
}

// Text as the wire carries it: the system's ANSI code page, with its NUL.
void AppendAnsi(std::vector<BYTE>& bytes, const std::string& utf8);

// The list requests: the command-line word, the request's command and
// whether its items come in pairs.
struct ListRequest {
  const char* word;
  uint16_t command;
  // Becomes flags 1 in the request, which makes Run print two items a line.
  bool pairs;
};
constexpr ListRequest kListRequests[] = {
    {"fonts", Qvpf::kDdmCommandFonts, true},
    {"watermarks", Qvpf::kDdmCommandWatermarkNames, false},
    {"margins", Qvpf::kDdmCommandMarginsList, false},
};
// The named writes: "WORD:ACTION:NAME", the action choosing the flag.
struct NamedAction {
  const char* action;
  // Must not be 0, because ParseRequest reads flags that are still 0 as an action that matched no
  // row.
  int32_t flag;
};
constexpr NamedAction kNamedActions[] = {
    {"select", Qvpf::kDdmFlagSelect}, {"store", Qvpf::kDdmFlagStore}, {"delete", Qvpf::kDdmFlagDelete}};

// Reads a decimal number with an optional minus, or hexadecimal after 0x. The whole text has to be
// used up, so an empty text, "12x" and a bare "0x" are refused.
bool ParseInt32(const std::string& text, int32_t& value) {
  int base = 10;
  size_t at = 0;
  if (text.size() > 2 && (text.compare(0, 2, "0x") == 0 || text.compare(0, 2, "0X") == 0)) {
    base = 16;
    at = 2;
  }
  if (at >= text.size()) return false;
  const char* end = text.data() + text.size();
  if (base == 16) {
    // Hexadecimal is read as unsigned bits and then reinterpreted, so that flags with the top bit
    // can be given: 0xFFFFFFFF becomes -1, while the decimal 4294967295 is out of range.
    uint32_t bits = 0;
    const auto [ptr, ec] = std::from_chars(text.data() + at, end, bits, 16);
    if (ec != std::errc() || ptr != end) return false;
    value = static_cast<int32_t>(bits);
    return true;
  }
  // For "12x" this stores 12 and still returns false, so `value` counts only when the result is
  // true.
  const auto [ptr, ec] = std::from_chars(text.data(), end, value, 10);
  return ec == std::errc() && ptr == end;
}

// Decimal digits only: std::from_chars takes no minus for an unsigned type, and a number above 32
// bits gives an error instead of wrapping.
bool ParseUint32(const std::string& text, uint32_t& value) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value, 10);
  return !text.empty() && ec == std::errc() && ptr == end;
}

// Reads a 16-bit field of the record or throws. `what` opens the message, and `lowest` lets write:
// refuse the identifier 0.
uint16_t ParseWord(const std::string& text, const std::string& what, uint16_t lowest = 0) {
  uint32_t value = 0;
  if (!ParseUint32(text, value) || value > 0xFFFF || value < lowest)
    throw UsageError{what + " is a number from " + std::to_string(lowest) + " to 65535, not " + Printable(text)};
  return static_cast<uint16_t>(value);
}

// Keeps empty parts, so that a part's position tells its meaning: "1:2:0::abcd" gives five parts,
// the fourth empty. The result has at least one part, even for an empty text.
std::vector<std::string> SplitColons(const std::string& text) {
  std::vector<std::string> parts;
  size_t at = 0;
  for (;;) {
    const size_t colon = text.find(':', at);
    parts.push_back(text.substr(at, colon == std::string::npos ? std::string::npos : colon - at));
    if (colon == std::string::npos) return parts;
    at = colon + 1;
  }
}

// "FILE[:FLAGS]": the flags are the part after the last colon when it is a
// number.
void ParseFileAndFlags(const std::string& rest, AppRequest& request) {
  const size_t colon = rest.rfind(':');
  // A local takes the number because ParseInt32 may write to it and still fail; the request's
  // flags then stay 0.
  int32_t flags = 0;
  // "out.bin:0x2" gives the file "out.bin" and flags 2, while "dir:name" is a file name as a
  // whole. A name that itself ends in a number needs its flags spelled out, as in "a:5:0".
  if (colon != std::string::npos && ParseInt32(rest.substr(colon + 1), flags)) {
    request.file = rest.substr(0, colon);
    request.flags = flags;
  } else {
    request.file = rest;
  }
  if (request.file.empty()) throw UsageError{request.name + " names a FILE"};
}

// Turns one word of the command line into a request, or throws UsageError. It only fills fields:
// nothing is opened, read or sent here, which lets RunAppSettings refuse a bad list before the
// first request goes out.
AppRequest ParseRequest(const std::string& text) {
  AppRequest request;
  request.name = text;
  if (text == "open" || text == "begin" || text == "commit" || text == "commit:new-handle") {
    request.command = text == "open" ? Qvpf::kDdmCommandOpen
                      : text == "begin" ? Qvpf::kDdmCommandBegin
                                        : Qvpf::kDdmCommandCommit;
    request.flags = text == "commit:new-handle" ? 1 : 0;
    return request;
  }
  if (text.rfind("size:", 0) == 0) {
    request.kind = AppRequest::Size;
    request.requestClass = Qvpf::kDdmClassSize;
    request.command = ParseWord(text.substr(5), "size:N: N");
    return request;
  }
  if (text == "read") {
    request.kind = AppRequest::Read;
    return request;
  }
  if (text == "write-back") {
    request.kind = AppRequest::WriteBack;
    return request;
  }
  if (text.rfind("write:", 0) == 0) {
    request.kind = AppRequest::Write;
    request.name = "write";
    const std::string list = text.substr(6);
    size_t at = 0;
    // The bound includes the end of the list, so an empty list or a trailing comma still yields an
    // empty pair, which is refused for its missing '='. The values are therefore never empty after
    // the loop.
    while (at <= list.size()) {
      const size_t comma = list.find(',', at);
      const std::string pair = list.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
      // An empty VALUE is the empty text (a number refuses it below).
      const size_t equals = pair.find('=');
      if (equals == std::string::npos)
        throw UsageError{"write: takes ID=VALUE pairs separated by commas, not " + Printable(pair)};
      // The pair is split at its first '=', so a VALUE may contain further ones, but a comma ends
      // it.
      request.values.emplace_back(ParseWord(pair.substr(0, equals), "write: ID", 1), pair.substr(equals + 1));
      if (comma == std::string::npos) break;
      at = comma + 1;
    }
    return request;
  }
  if (text.rfind("devmode-get:", 0) == 0 || text.rfind("devmode-set:", 0) == 0) {
    // Both words have the same length, so index 8 is the first letter after the hyphen and 12 the
    // start of FILE in either.
    const bool get = text[8] == 'g';
    request.kind = get ? AppRequest::DevmodeGet : AppRequest::DevmodeSet;
    request.name = get ? "devmode-get" : "devmode-set";
    ParseFileAndFlags(text.substr(12), request);
    return request;
  }
  for (const ListRequest& list : kListRequests) {
    if (text != list.word) continue;
    request.kind = AppRequest::ListRead;
    request.command = list.command;
    request.flags = list.pairs ? 1 : 0;
    return request;
  }
  if (text.rfind("fonts-set:", 0) == 0) {
    request.kind = AppRequest::ListWrite;
    request.command = Qvpf::kDdmCommandFonts;
    request.name = "fonts-set";
    const std::string list = text.substr(10);
    size_t at = 0;
    for (;;) {
      const size_t comma = list.find(',', at);
      const std::string pair = list.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
      const size_t equals = pair.find('=');
      // An empty first name is refused because its lone NUL would read as the end of the
      // multi-string.
      if (equals == std::string::npos || equals == 0)
        throw UsageError{"fonts-set: takes TRUETYPE=DEVICE pairs separated by commas, not " + Printable(pair)};
      AppendAnsi(request.data, pair.substr(0, equals));
      AppendAnsi(request.data, pair.substr(equals + 1));
      if (comma == std::string::npos) break;
      at = comma + 1;
    }
    // The extra NUL is the empty string that ends the list: "Arial=Courier" becomes 6 + 8 + 1 = 15
    // bytes.
    request.data.push_back(0);
    return request;
  }
  if (text == "vsb") {
    request.kind = AppRequest::VsbRead;
    return request;
  }
  if (text.rfind("vsb-set:", 0) == 0) {
    request.kind = AppRequest::ListWrite;
    request.command = Qvpf::kDdmCommandVsb;
    request.name = "vsb-set";
    // No digits at all are accepted and give a write with an empty payload.
    if (!ParseHex(text.substr(8), request.data))
      throw UsageError{"vsb-set: takes pairs of hexadecimal digits, not " + Printable(text.substr(8))};
    return request;
  }
  if (text.rfind("watermark:", 0) == 0 || text.rfind("margins:", 0) == 0) {
    const bool watermark = text[0] == 'w';
    // The second colon separates action and name, and later ones belong to the name:
    // "watermark:select:A:B" has the action "select", the payload "A:B" and the printed name
    // "watermark:select".
    const size_t colon = text.find(':', text.find(':') + 1);
    const std::string action = text.substr(text.find(':') + 1, colon == std::string::npos ? std::string::npos
                                                                                          : colon - text.find(':') - 1);
    request.kind = AppRequest::ListWrite;
    request.command = watermark ? Qvpf::kDdmCommandWatermark : Qvpf::kDdmCommandMarginsEntry;
    request.name = text.substr(0, colon);
    for (const NamedAction& named : kNamedActions)
      if (action == named.action) request.flags = named.flag;
    // Covers a missing second colon and an unknown action together. It has to come before the
    // payload is taken, which relies on `colon` being a real position.
    if (colon == std::string::npos || request.flags == 0)
      throw UsageError{std::string(watermark ? "watermark" : "margins") + ": takes select:, store: or delete: and " +
                       (watermark ? "a NAME" : "a CODE") + ", not " + Printable(text)};
    AppendAnsi(request.data, text.substr(colon + 1));
    return request;
  }
  if (text == "margin-values") {
    request.kind = AppRequest::MarginValues;
    return request;
  }
  if (text.rfind("margin-values-set:", 0) == 0) {
    request.kind = AppRequest::ListWrite;
    request.command = Qvpf::kDdmCommandMarginValues;
    request.name = "margin-values-set";
    const std::vector<std::string> parts = [&] {
      std::vector<std::string> split;
      const std::string list = text.substr(18);
      size_t at = 0;
      for (;;) {
        const size_t comma = list.find(',', at);
        split.push_back(list.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
        if (comma == std::string::npos) return split;
        at = comma + 1;
      }
    }();
    if (parts.size() != 4) throw UsageError{"margin-values-set: takes LEFT,TOP,RIGHT,BOTTOM, not " + Printable(text)};
    for (const std::string& part : parts) {
      // Each value goes into the payload as two bytes, low byte first: 300 is 0x012C and becomes
      // 2C 01. Run puts the values of margin-values together the same way.
      const uint16_t value = ParseWord(part, "margin-values-set: a value");
      request.data.push_back(static_cast<BYTE>(value & 0xFF));
      request.data.push_back(static_cast<BYTE>(value >> 8));
    }
    return request;
  }
  if (text.rfind("raw:", 0) == 0) {
    request.kind = AppRequest::Raw;
    request.name = "raw";
    const std::vector<std::string> parts = SplitColons(text.substr(4));
    if (parts.size() < 2 || parts.size() > 6)
      throw UsageError{"raw: takes CLASS:COMMAND[:FLAGS[:SIZE[:HEX[:LENGTH]]]], not " + Printable(text)};
    request.requestClass = ParseWord(parts[0], "raw: CLASS");
    request.command = ParseWord(parts[1], "raw: COMMAND");
    // FLAGS cannot be left empty when later fields follow, whereas an empty SIZE stands for the
    // number of HEX bytes.
    if (parts.size() > 2 && !ParseInt32(parts[2], request.flags))
      throw UsageError{"raw: FLAGS is a 32-bit number, not " + Printable(parts[2])};
    if (parts.size() > 4 && !ParseHex(parts[4], request.data))
      throw UsageError{"raw: HEX is pairs of hexadecimal digits, not " + Printable(parts[4])};
    // The default is set first and a given SIZE then replaces it without being compared with the
    // data: "raw:1:2:0:100:abcd" announces 100 bytes and carries two.
    request.size = static_cast<uint32_t>(request.data.size());
    if (parts.size() > 3 && !parts[3].empty() && !ParseUint32(parts[3], request.size))
      throw UsageError{"raw: SIZE is a byte count, not " + Printable(parts[3])};
    if (parts.size() > 5) {
      uint32_t length = 0;
      // The upper bound is what ShortRecord relies on when it copies this many bytes out of the
      // full record.
      if (!ParseUint32(parts[5], length) || length > sizeof(SettingsEscapeRecord) + request.data.size())
        throw UsageError{"raw: LENGTH is a byte count up to the header and HEX, not " + Printable(parts[5])};
      request.recordLength = length;
    }
    return request;
  }
  throw UsageError{"unknown request " + Printable(text) +
                   " (open, begin, commit, commit:new-handle, size:N, read, write:..., write-back, devmode-get:FILE, "
                   "devmode-set:FILE, fonts, fonts-set:..., vsb, vsb-set:HEX, watermarks, watermark:..., "
                   "margins, margins:..., margin-values, margin-values-set:... and raw:... are known)"};
}

// ---------------------------------------------------------------------------
// The escape

// One record: the header with `result` preset to 0, then the data.
std::vector<BYTE> MakeRecord(uint16_t requestClass, uint16_t command, int32_t flags, uint32_t size,
                             const std::vector<BYTE>& data) {
  // Zero-filled, so `result` is 0 until the driver writes one; ResultText reads a remaining 0 as a
  // request that nobody handled.
  std::vector<BYTE> record(sizeof(SettingsEscapeRecord) + data.size(), 0);
  const SettingsEscapeRecord header{0, requestClass, command, flags, size};
  std::memcpy(record.data(), &header, sizeof(header));
  // An empty vector may have a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (!data.empty()) std::memcpy(record.data() + sizeof(header), data.data(), data.size());
  return record;
}

// Copies the header out of the bytes instead of casting the pointer. The record must hold at least
// a whole header, which MakeRecord ensures.
SettingsEscapeRecord Header(const std::vector<BYTE>& record) {
  SettingsEscapeRecord header;
  std::memcpy(&header, record.data(), sizeof(header));
  return header;
}

std::string ResultText(int32_t result) { return result == 0 ? "not handled" : std::to_string(result); }

std::string HexDigits(const BYTE* data, size_t size) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (size_t i = 0; i < size; ++i) {
    // The high half comes first, so 0x2C prints as "2c", the form ParseHex reads back.
    text += kDigits[data[i] >> 4];
    text += kDigits[data[i] & 0x0F];
  }
  return text;
}

// A text in the system's ANSI code page, and back.
std::string ToAnsi(const std::string& utf8) { return Qvpf::WideToAnsi(Qvpf::Utf8ToWide(utf8)); }

// The size check of a text has to be made on the converted bytes, not on the UTF-8 ones, since the
// two lengths can differ. Here the buffer grows as needed.
void AppendAnsi(std::vector<BYTE>& bytes, const std::string& utf8) {
  const std::string ansi = ToAnsi(utf8);
  bytes.insert(bytes.end(), ansi.begin(), ansi.end());
  bytes.push_back(0);
}

// The NUL-terminated strings of a multi-string, up to its empty one or its
// last byte.
std::vector<std::string> MultiStrings(const std::vector<BYTE>& bytes) {
  std::vector<std::string> items;
  const char* at = reinterpret_cast<const char*>(bytes.data());
  const char* end = at + bytes.size();
  while (at < end && *at != '\0') {
    // The length is limited to the bytes that are left, so a list whose last string has no NUL
    // still ends at the buffer's end. The bytes "A", NUL, "B", NUL, NUL give the items "A" and
    // "B".
    items.emplace_back(at, strnlen(at, static_cast<size_t>(end - at)));
    at += items.back().size() + 1;
  }
  return items;
}

// One entry of a block as the driver gave it.
struct BlockEntry {
  FeatureValueEntry entry;
  // Points into the vector given to ParseBlock, so that vector must stay alive and unchanged for
  // as long as the entry is used.
  const BYTE* value = nullptr;  // null when the value lies outside the block
};

struct Block {
  // The number the header claims; `entries` holds fewer when the bytes end before the last entry.
  uint16_t count = 0;
  std::vector<BlockEntry> entries;
};

// The block of a read, every entry and value checked against its bytes.
Block ParseBlock(const std::vector<BYTE>& bytes) {
  Block block;
  if (bytes.size() < sizeof(FeatureValueBlock)) return block;
  FeatureValueBlock header;
  std::memcpy(&header, bytes.data(), sizeof(header));
  block.count = header.count;
  // Where the values begin, behind the header and all entries. The offsets of the entries count
  // from here, not from the start of the block.
  const size_t area = Qvpf::FeatureValueBlockSize(header.count, 0);
  for (size_t i = 0; i < header.count; ++i) {
    const size_t at = sizeof(FeatureValueBlock) + sizeof(FeatureValueEntry) * i;
    if (at + sizeof(FeatureValueEntry) > bytes.size()) break;
    BlockEntry entry;
    std::memcpy(&entry.entry, bytes.data() + at, sizeof(FeatureValueEntry));
    // The sum is made in 64 bits: in 32 bits an offset of 0xFFFFFFF0 with size 0x20 would wrap to
    // 0x10 and seem to lie inside the block.
    if (area + uint64_t{entry.entry.offset} + entry.entry.size <= bytes.size())
      entry.value = bytes.data() + area + entry.entry.offset;
    block.entries.push_back(entry);
  }
  return block;
}

// Formats one setting by its type. The sizes come from the block, so each copy below is limited
// both by the entry's size and by the variable it fills.
std::string EntryLine(const BlockEntry& item) {
  const FeatureValueEntry& entry = item.entry;
  std::string line = std::to_string(entry.id) + " ";
  if (item.value == nullptr) return line + "type " + std::to_string(entry.type) + " outside the block";
  switch (entry.type) {
    case Qvpf::kDdmEntryInteger: {
      int32_t value = 0;
      // A shorter value fills only the first bytes and leaves the rest 0; of a longer one only the
      // first four bytes are read.
      std::memcpy(&value, item.value, std::min<size_t>(entry.size, sizeof(value)));
      return line + "int " + std::to_string(value);
    }
    case Qvpf::kDdmEntryText: {
      const char* text = reinterpret_cast<const char*>(item.value);
      // The text ends at its NUL or, when it has none, at the end of its field. The size printed
      // is that of the field, which is the room a write has.
      const std::string ansi(text, strnlen(text, entry.size));
      return line + "text " + std::to_string(entry.size) + " " + JsonQuoted(Qvpf::AnsiToUtf8(ansi));
    }
    case Qvpf::kDdmEntryFont: {
      // Starts out zeroed, so members beyond a short field print as 0 or as an empty face name.
      LOGFONTA font{};
      std::memcpy(&font, item.value, std::min<size_t>(entry.size, sizeof(font)));
      const std::string face(font.lfFaceName, strnlen(font.lfFaceName, sizeof(font.lfFaceName)));
      return line + "font " + JsonQuoted(Qvpf::AnsiToUtf8(face)) + " " + std::to_string(font.lfHeight) + " " +
             std::to_string(font.lfWeight) + " " + std::to_string(font.lfItalic);
    }
    default:
      return line + "type " + std::to_string(entry.type) + " " + std::to_string(entry.size);
  }
}

class AppSettings {
 public:
  // The device context is only borrowed: RunAppSettings deletes it, and it has to outlive this
  // object.
  explicit AppSettings(HDC dc) : dc_(dc) {}

  // Sends the record; its `result` after the call.
  int32_t Send(std::vector<BYTE>& record) {
    // No output buffer is passed. The driver answers inside the input record, despite the const
    // pointer type, which is why the record comes in as a changeable vector and its header is read
    // again afterwards.
    ExtEscape(dc_, Qvpf::kDdmSessionEscape, static_cast<int>(record.size()), reinterpret_cast<LPCSTR>(record.data()),
              0, nullptr);
    return Header(record).result;
  }
  int32_t Send(uint16_t requestClass, uint16_t command, int32_t flags, uint32_t size, std::vector<BYTE>& data) {
    // Builds the record, sends it and copies the answer's data back over `data`, which keeps its
    // length. Callers must therefore pass a copy of anything they want unchanged.
    std::vector<BYTE> record = MakeRecord(requestClass, command, flags, size, data);
    const int32_t result = Send(record);
    if (record.size() > sizeof(SettingsEscapeRecord))
      std::memcpy(data.data(), record.data() + sizeof(SettingsEscapeRecord), data.size());
    // Keeps the size field of the answer, the result of a size query. The next call of this
    // overload replaces it, so a caller that needs it longer has to store it.
    lastSize_ = Header(record).size;
    return result;
  }
  uint32_t LastSize() const { return lastSize_; }

  // raw: with LENGTH: only the record's first LENGTH bytes, in a buffer of
  // exactly that size, reach the escape; the line shows the record as it
  // is afterwards, the bytes not sent as they were built.
  std::string ShortRecord(const AppRequest& request) {
    std::vector<BYTE> full =
        MakeRecord(request.requestClass, request.command, request.flags, request.size, request.data);
    // Run comes here only when LENGTH was given, so the optional holds a value. It may be shorter
    // than the header, which is why the answer is not read from this buffer.
    std::vector<BYTE> sent(full.begin(), full.begin() + *request.recordLength);
    ExtEscape(dc_, Qvpf::kDdmSessionEscape, static_cast<int>(sent.size()), reinterpret_cast<LPCSTR>(sent.data()), 0,
              nullptr);
    // Lays the answer over the full record, so that a whole header can be read even after a short
    // send. With LENGTH 4 only the first four bytes can differ from what was built.
    std::copy(sent.begin(), sent.end(), full.begin());
    const SettingsEscapeRecord header = Header(full);
    const std::string hex = HexDigits(full.data() + sizeof(header), full.size() - sizeof(header));
    return "raw: " + ResultText(header.result) + " size " + std::to_string(header.size) + " data" +
           (hex.empty() ? "" : " " + hex);
  }

  // 1/1 then 2/1: the block, or the failing result.
  int32_t ReadBlock(std::vector<BYTE>& block) {
    std::vector<BYTE> none;
    const int32_t sized = Send(Qvpf::kDdmClassSize, Qvpf::kDdmCommandFeatures, 0, 0, none);
    if (sized != Qvpf::kDdmResultDone) return sized;
    // The buffer gets the size the query has just reported, and the read announces the same
    // number. When the read fails the block still has that size, so callers must go by the result,
    // not by whether it is empty.
    block.assign(LastSize(), 0);
    return Send(Qvpf::kDdmClassRead, Qvpf::kDdmCommandFeatures, 0, LastSize(), block);
  }

  // Performs one request and returns its output without the final line feed. A driver's refusal is
  // part of that text; only a file that cannot be read or written and a value that does not fit
  // throw.
  std::string Run(const AppRequest& request, bool global) {
    switch (request.kind) {
      case AppRequest::Session: {
        std::vector<BYTE> none;
        // Only an open takes the --global choice; begin and commit send the flags that
        // ParseRequest set.
        const int32_t flags = request.command == Qvpf::kDdmCommandOpen ? (global ? 1 : 0) : request.flags;
        return request.name + ": " + ResultText(Send(Qvpf::kDdmClassSession, request.command, flags, 0, none));
      }
      case AppRequest::Size: {
        std::vector<BYTE> none;
        const int32_t result = Send(Qvpf::kDdmClassSize, request.command, 0, 0, none);
        return request.name + ": " + ResultText(result) + " size " + std::to_string(LastSize());
      }
      case AppRequest::Read: {
        std::vector<BYTE> bytes;
        const int32_t result = ReadBlock(bytes);
        if (result != Qvpf::kDdmResultDone) return "read: " + ResultText(result);
        const Block block = ParseBlock(bytes);
        std::string text = "read: " + ResultText(result) + " entries " + std::to_string(block.count);
        // The entries point into `bytes`, which lives until the text is complete.
        for (const BlockEntry& entry : block.entries) text += "\n  " + EntryLine(entry);
        return text;
      }
      case AppRequest::Write: return "write: " + ResultText(Write(request));
      case AppRequest::WriteBack: {
        std::vector<BYTE> block;
        const int32_t read = ReadBlock(block);
        if (read != Qvpf::kDdmResultDone) return "write-back: read " + ResultText(read);
        // The block goes back byte for byte as it was read, without passing through ParseBlock, so
        // entries of unknown types are included.
        return "write-back: " +
               ResultText(Send(Qvpf::kDdmClassWrite, Qvpf::kDdmCommandFeatures, 0,
                               static_cast<uint32_t>(block.size()), block));
      }
      case AppRequest::DevmodeGet: {
        std::vector<BYTE> none;
        const int32_t sized = Send(Qvpf::kDdmClassSize, Qvpf::kDdmCommandDevmode, 0, 0, none);
        // Stored because the read below replaces what LastSize returns, while the output line
        // reports the size from the query.
        const uint32_t size = LastSize();
        if (sized != Qvpf::kDdmResultDone) return "devmode-get: " + ResultText(sized) + " size " + std::to_string(size);
        std::vector<BYTE> devmode(size, 0);
        const int32_t result = Send(Qvpf::kDdmClassRead, Qvpf::kDdmCommandDevmode, request.flags, size, devmode);
        // The file is opened only after a successful read; a refused one leaves an existing FILE
        // as it is.
        if (result == Qvpf::kDdmResultDone) {
          std::ofstream out(request.file, std::ios::binary | std::ios::trunc);
          out.write(reinterpret_cast<const char*>(devmode.data()), static_cast<std::streamsize>(devmode.size()));
          if (!out) throw CommandError{"devmode-get: " + request.file + " cannot be written"};
        }
        return "devmode-get: " + ResultText(result) + " size " + std::to_string(size);
      }
      case AppRequest::DevmodeSet: {
        // Read when the request runs: an earlier request may have made it.
        std::string why;
        const auto bytes = ReadInputFile(request.file, &why);
        if (!bytes) throw UsageError{"devmode-set: cannot read " + request.file + ": " + why};
        // A separate buffer, since Send writes the record's data back into it after the call.
        std::vector<BYTE> devmode(bytes->begin(), bytes->end());
        const int32_t result = Send(Qvpf::kDdmClassWrite, Qvpf::kDdmCommandDevmode, request.flags,
                                    static_cast<uint32_t>(devmode.size()), devmode);
        return "devmode-set: " + ResultText(result);
      }
      case AppRequest::ListRead: {
        std::vector<BYTE> none;
        const int32_t sized = Send(Qvpf::kDdmClassSize, request.command, 0, 0, none);
        if (sized != Qvpf::kDdmResultDone) return request.name + ": " + ResultText(sized);
        std::vector<BYTE> list(LastSize(), 0);
        const int32_t result = Send(Qvpf::kDdmClassRead, request.command, 0, LastSize(), list);
        std::string text = request.name + ": " + ResultText(result);
        if (result != Qvpf::kDdmResultDone) return text;
        const std::vector<std::string> items = MultiStrings(list);
        // Paired lists advance by two. When the number of items is odd, the last one is printed
        // with an empty partner instead of reading past the end.
        const size_t step = request.flags != 0 ? 2 : 1;
        for (size_t i = 0; i < items.size(); i += step) {
          text += "\n  " + JsonQuoted(Qvpf::AnsiToUtf8(items[i]));
          if (step == 2)
            text += " " + JsonQuoted(i + 1 < items.size() ? Qvpf::AnsiToUtf8(items[i + 1]) : std::string());
        }
        return text;
      }
      case AppRequest::VsbRead: {
        std::vector<BYTE> none;
        const int32_t sized = Send(Qvpf::kDdmClassSize, Qvpf::kDdmCommandVsb, 0, 0, none);
        const uint32_t size = LastSize();
        if (sized != Qvpf::kDdmResultDone) return "vsb: " + ResultText(sized) + " size " + std::to_string(size);
        std::vector<BYTE> data(size, 0);
        const int32_t result = Send(Qvpf::kDdmClassRead, Qvpf::kDdmCommandVsb, 0, size, data);
        // The data is printed whatever the read's result was. Bytes the driver did not write show
        // as the zeros they were set to.
        const std::string hex = HexDigits(data.data(), data.size());
        return "vsb: " + ResultText(result) + " size " + std::to_string(size) + " data" +
               (hex.empty() ? "" : " " + hex);
      }
      case AppRequest::ListWrite: {
        // The request is const and Send writes the answer back into its buffer, so the payload is
        // copied first.
        std::vector<BYTE> data = request.data;
        const int32_t result =
            Send(Qvpf::kDdmClassWrite, request.command, request.flags, static_cast<uint32_t>(data.size()), data);
        return request.name + ": " + ResultText(result);
      }
      case AppRequest::MarginValues: {
        // The one read without a size query before it: the length is a fixed constant, and the
        // loop below needs it to be even.
        std::vector<BYTE> values(Qvpf::kDdmMarginValuesBytes, 0);
        const int32_t result = Send(Qvpf::kDdmClassRead, Qvpf::kDdmCommandMarginValues, 0,
                                    Qvpf::kDdmMarginValuesBytes, values);
        std::string text = "margin-values: " + ResultText(result);
        if (result != Qvpf::kDdmResultDone) return text;
        // The low byte comes first: the bytes 2C 01 give 0x2C + 256 = 300.
        for (size_t i = 0; i < values.size(); i += 2) text += " " + std::to_string(values[i] | (values[i + 1] << 8));
        return text;
      }
      case AppRequest::Raw: {
        // A given LENGTH needs a buffer cut to that size; without it the normal path sends header
        // and data whole.
        if (request.recordLength) return ShortRecord(request);
        std::vector<BYTE> data = request.data;
        const int32_t result = Send(request.requestClass, request.command, request.flags, request.size, data);
        const std::string hex = HexDigits(data.data(), data.size());
        return "raw: " + ResultText(result) + " size " + std::to_string(LastSize()) + " data" +
               (hex.empty() ? "" : " " + hex);
      }
    }
    return std::string();
  }

 private:
  // One 3/1 block; each value takes the type and size that a read gives
  // for its identifier now (a 4-byte integer when the read does not list
  // it).
  int32_t Write(const AppRequest& request) {
    std::vector<BYTE> bytes;
    Block current;
    // When the read fails `current` stays empty, and each value below is then written as an
    // integer.
    if (ReadBlock(bytes) == Qvpf::kDdmResultDone) current = ParseBlock(bytes);
    std::vector<FeatureValueEntry> entries;
    std::vector<BYTE> values;
    for (const auto& [id, text] : request.values) {
      // The offset is the number of value bytes collected so far, so it must be taken before this
      // value is added. Two integers of 4 bytes get the offsets 0 and 4.
      FeatureValueEntry entry{id, Qvpf::kDdmEntryInteger, Qvpf::kDdmIntegerBytes, static_cast<uint32_t>(values.size())};
      for (const BlockEntry& known : current.entries) {
        if (known.entry.id == id) {
          entry.type = known.entry.type;
          entry.size = known.entry.size;
          break;
        }
      }
      // Filled with zeros, which supply the text's NUL and the padding up to the size the driver
      // expects.
      std::vector<BYTE> field(entry.size, 0);
      const std::string what = "write: " + std::to_string(id) + "=" + Printable(text);
      switch (entry.type) {
        case Qvpf::kDdmEntryText: {
          const std::string ansi = ToAnsi(text);
          // One byte is kept for the NUL: a field of 10 bytes takes at most 9 bytes of converted
          // text.
          if (ansi.size() + 1 > field.size())
            throw UsageError{what + ": the text and its NUL take more than the field's " +
                             std::to_string(field.size()) + " bytes"};
          std::memcpy(field.data(), ansi.data(), ansi.size());
          break;
        }
        case Qvpf::kDdmEntryFont: {
          LOGFONTA font{};
          // Split from the right, so that a face name may contain slashes: "A/B/-12/400/0" gives
          // the face "A/B", height -12, weight 400 and italic 0. A slash at position 0 ends the
          // search, because position - 1 would wrap and search the whole text again.
          const size_t third = text.rfind('/');
          const size_t second = third == std::string::npos || third == 0 ? std::string::npos : text.rfind('/', third - 1);
          const size_t first = second == std::string::npos || second == 0 ? std::string::npos : text.rfind('/', second - 1);
          int32_t height = 0, weight = 0, italic = 0;
          const std::string face = first == std::string::npos ? std::string() : ToAnsi(text.substr(0, first));
          // The first test must stay in front: with a slash missing, the positions used in the
          // substr calls after it are meaningless.
          if (first == std::string::npos || !ParseInt32(text.substr(first + 1, second - first - 1), height) ||
              !ParseInt32(text.substr(second + 1, third - second - 1), weight) ||
              !ParseInt32(text.substr(third + 1), italic) || italic < 0 || italic > 255)
            throw UsageError{what + ": a font is FACE/HEIGHT/WEIGHT/ITALIC"};
          // lfFaceName has 32 bytes including the NUL, and the zeroed structure already supplies
          // that NUL.
          if (face.size() + 1 > sizeof(font.lfFaceName))
            throw UsageError{what + ": the face name takes more than 31 bytes"};
          font.lfHeight = height;
          font.lfWeight = weight;
          font.lfItalic = static_cast<BYTE>(italic);
          std::memcpy(font.lfFaceName, face.data(), face.size());
          field.assign(reinterpret_cast<const BYTE*>(&font), reinterpret_cast<const BYTE*>(&font) + sizeof(font));
          // Cuts or pads the structure to the size announced in the entry, since the offsets of
          // later values are counted from it.
          field.resize(entry.size, 0);
          break;
        }
        default: {
          int32_t number = 0;
          // Types without a case of their own are written as numbers too. An empty VALUE is
          // refused here, while for a text it is valid.
          if (!ParseInt32(text, number)) throw UsageError{what + ": the identifier takes a number"};
          // The copy is limited by the smaller of the two: a narrower field takes only the
          // number's first bytes, a wider one stays zero behind it.
          std::memcpy(field.data(), &number, std::min(field.size(), sizeof(number)));
          break;
        }
      }
      entries.push_back(entry);
      // `field` must be exactly entry.size bytes long here, or the offsets of the values after it
      // would no longer fit. An identifier given twice gets two entries, in the order of the
      // command line.
      values.insert(values.end(), field.begin(), field.end());
    }
    const FeatureValueBlock header{static_cast<uint16_t>(entries.size()), 0, static_cast<uint32_t>(values.size())};
    std::vector<BYTE> block(sizeof(header));
    std::memcpy(block.data(), &header, sizeof(header));
    // The block is laid out as ParseBlock reads it: the header, all entries, then all values.
    // Offsets therefore need no correction for the number of entries.
    for (const FeatureValueEntry& entry : entries) {
      const auto* at = reinterpret_cast<const BYTE*>(&entry);
      block.insert(block.end(), at, at + sizeof(entry));
    }
    block.insert(block.end(), values.begin(), values.end());
    return Send(Qvpf::kDdmClassWrite, Qvpf::kDdmCommandFeatures, 0, static_cast<uint32_t>(block.size()), block);
  }

  HDC dc_;
  uint32_t lastSize_ = 0;
};

// Holds the application's named mutex while the device context lives.
class AppMutex {
 public:
  // TRUE asks for ownership along with the handle. A failure throws from the constructor, in which
  // case the destructor does not run, so the destructor never sees a null handle.
  explicit AppMutex(const char* name) : handle_(CreateMutexA(nullptr, TRUE, name)) {
    if (handle_ == nullptr) throw CommandError{std::string("the mutex ") + name + " cannot be created"};
  }
  // A copy would release and close the same handle a second time.
  AppMutex(const AppMutex&) = delete;
  AppMutex& operator=(const AppMutex&) = delete;
  ~AppMutex() {
    // The release needs the open handle, so it comes before the close.
    ReleaseMutex(handle_);
    CloseHandle(handle_);
  }

 private:
  HANDLE handle_;
};

// Whether the printer's core driver is the Unidrv one; false when the
// printer cannot be opened (the device context then fails).
bool PrinterHasUnidrvCore(const std::string& printerName) {
  HANDLE printer = nullptr;
  if (!OpenPrinterW(qvplat::FromUtf8(printerName).c_str(), &printer, nullptr)) return false;
  bool unidrv = false;
  try {
    unidrv = OpenPrinterCore(printer)->Kind() == core::CoreKind::Unidrv;
  } catch (const CommandError&) {
    unidrv = false;
  }
  ClosePrinter(printer);
  return unidrv;
}

int RunAppSettings(const Args& args) {
  const std::string printerName = args.Require("--printer");
  const bool global = args.Flag("--global");
  const bool noMutex = args.Flag("--no-mutex");
  std::set<std::string> categories;
  if (const auto trace = args.Option("--trace")) {
    if (*trace != "files") throw UsageError{"--trace knows files, not " + Printable(*trace)};
    categories.insert("files");
  }
  // The options named here are those followed by a value; that value must not be taken for a
  // REQUEST.
  const std::vector<std::string> words = args.Positional({"--printer", "--trace"});
  if (words.empty()) throw UsageError{"app-settings takes at least one REQUEST"};
  std::vector<AppRequest> requests;
  // The whole list is parsed before the printer is touched, so a mistake in the last word stops
  // the run before the first request is sent.
  for (const std::string& word : words) requests.push_back(ParseRequest(word));

  const core::PsTrace trace(categories, [](const std::string& line) {
    // Standard output is flushed first, so that trace lines and result lines keep their order when
    // both streams go to the same place.
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
  });
  core::CoreDriverProvider provider(PrinterCoreOpener(), trace);
  qvplat::RegisterPrinterDriverProvider(&provider);
  // Declared after the provider, so it is destroyed before it: the registration holds a plain
  // pointer and must be gone before the provider is.
  struct Unregister {
    ~Unregister() { qvplat::RegisterPrinterDriverProvider(nullptr); }
  } unregister;
  // Declared before the device context's guard, so the mutex is taken before the context is made
  // and released only after it has been deleted.
  std::unique_ptr<AppMutex> mutex;
  if (!noMutex)
    mutex = std::make_unique<AppMutex>(PrinterHasUnidrvCore(printerName) ? kDdmMutexUnidrv : kDdmMutexPostScript);

  HDC dc = CreateDCW(u"WINSPOOL", qvplat::FromUtf8(printerName).c_str(), nullptr, nullptr);
  if (dc == nullptr) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", FailedCallText("CreateDCW", GetLastError()).c_str());
    return 1;
  }
  // Runs first when the function ends, also when a request throws. Deleting the context ends the
  // session, which has to happen while the mutex is still held and the provider still registered.
  struct DeleteContext {
    HDC dc;
    ~DeleteContext() { DeleteDC(dc); }
  } deleteContext{dc};
  AppSettings application(dc);
  for (const AppRequest& request : requests) {
    const std::string line = application.Run(request, global);
    std::printf("%s\n", line.c_str());
    // Flushed for each request, so the results so far are out before the next request runs, even
    // if that one throws.
    std::fflush(stdout);
  }
  return 0;
}

// A static object, so the command is registered before main runs. In the list at the end, options
// that take a value carry a trailing '='; a new one of that sort must also be named in the
// Positional call above.
const RegisterCommand kAppSettings(
    {"app-settings", "read and write settings as an application does",
     "--printer NAME [--global] [--no-mutex] [--trace files] REQUEST...\n\n"
     "Plays an application of the settings interface: creates and holds the named\n"
     "mutex of the printer's core driver, makes a device context of the printer,\n"
     "sends each REQUEST as one ExtEscape 0x1200 with a record whose result is\n"
     "preset to 0, and deletes the device context. One line a request:\n"
     "  REQUEST: RESULT          RESULT the record's result, or \"not handled\"\n"
     "Requests:\n"
     "  open                     open the session (printer-global with --global)\n"
     "  begin                    copy the printer's devmode into the session\n"
     "  commit                   store the session's settings on the printer\n"
     "  commit:new-handle        the same through a printer handle with full access\n"
     "  size:N                   the size query N: \"size:N: RESULT size S\"\n"
     "  read                     every setting by identifier: \"read: RESULT entries C\",\n"
     "                           then \"  ID int VALUE\", \"  ID text SIZE \\\"TEXT\\\"\" or\n"
     "                           \"  ID font \\\"FACE\\\" HEIGHT WEIGHT ITALIC\" a line\n"
     "                           (\"read: RESULT\" alone when a step fails)\n"
     "  write:ID=VALUE[,ID=VALUE]...\n"
     "                           one block of these settings; each takes the type and\n"
     "                           size that a read gives now (a 4-byte integer when\n"
     "                           the read lists none): a number, a text, or\n"
     "                           FACE/HEIGHT/WEIGHT/ITALIC (an empty VALUE is the\n"
     "                           empty text): \"write: RESULT\"\n"
     "  write-back               the block that a read gives now, written back as it\n"
     "                           is: \"write-back: RESULT\"\n"
     "  devmode-get:FILE[:FLAGS] the session's devmode into FILE:\n"
     "                           \"devmode-get: RESULT size S\"\n"
     "  devmode-set:FILE[:FLAGS] FILE's bytes as the session's devmode\n"
     "  fonts                    the font substitutions: \"fonts: RESULT\", then\n"
     "                           \"  \\\"TRUETYPE\\\" \\\"DEVICE FONT\\\"\" a pair\n"
     "  fonts-set:TRUETYPE=DEVICE[,TRUETYPE=DEVICE]...\n"
     "                           add or change substitutions\n"
     "  vsb                      the security-marking data: \"vsb: RESULT size S data HEX\"\n"
     "  vsb-set:HEX              replace the security-marking data\n"
     "  watermarks               the watermark names: \"watermarks: RESULT\", then\n"
     "                           \"  \\\"NAME\\\"\" a name\n"
     "  watermark:select|store|delete:NAME\n"
     "                           one watermark: \"watermark:ACTION: RESULT\"\n"
     "  margins                  the margins entry codes: \"margins: RESULT\", then\n"
     "                           \"  \\\"CODE\\\"\" a code\n"
     "  margins:select|store|delete:CODE\n"
     "                           one margins entry: \"margins:ACTION: RESULT\"\n"
     "  margin-values            \"margin-values: RESULT LEFT TOP RIGHT BOTTOM\"\n"
     "  margin-values-set:LEFT,TOP,RIGHT,BOTTOM\n"
     "                           the session's margin values (0.1 mm)\n"
     "  raw:CLASS:COMMAND[:FLAGS[:SIZE[:HEX[:LENGTH]]]]\n"
     "                           a record of exactly these fields (SIZE by default\n"
     "                           the bytes of HEX, the data): \"raw: RESULT size S\n"
     "                           data HEX\" as the record holds them afterwards;\n"
     "                           with LENGTH only the record's first LENGTH bytes\n"
     "                           are sent (shorter than the header too)\n"
     "  --global       the session works on the printer's own defaults\n"
     "  --no-mutex     no mutex: the escapes never reach the settings interface\n"
     "  --trace files  \"files: created PATH N bytes\" and \"files: deleted PATH\"\n"
     "                 on standard error for the temporary folder's files\n"
     "Exit code 0 when every request was sent, 1 when the device context cannot be\n"
     "made, 2 for a malformed request.\n",
     RunAppSettings, std::vector<std::string>{"--printer=", "--global", "--no-mutex", "--trace="}});

}  // namespace
}  // namespace prnhost
