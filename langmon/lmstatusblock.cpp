// The device identifier's fields: manufacturer, model, languages and the
// Base64 status block, decoded and applied to the status records.
#include <cstring>

#include "langmon/lmnames.h"
#include "interfaces/statusrecords.h"
#include "langmon/lmport.h"

namespace qvlm {
namespace {

// ---- the constant tables ----

struct StatusRange {
  // Upper bound of the range, itself included; the lower bound is one above the previous row's
  // `last`, so the rows must stay in ascending order.
  DWORD last;
  DWORD status;
};
// Device code to status number, by ranges ending at `last`.
constexpr StatusRange kStatusMap[] = {
    {64, 7},   {65, 12},  {67, 7},   {68, 13},  {69, 22},  {74, 7},   {75, 4},   {89, 9},   {98, 41},  {117, 19},
    {133, 14}, {142, 13}, {147, 21}, {148, 23}, {149, 24}, {150, 25}, {151, 26}, {152, 22}, {153, 27}, {154, 22},
    {162, 14}, {166, 16}, {170, 10}, {171, 39}, {172, 29}, {173, 28}, {174, 39}, {176, 46}, {177, 38}, {178, 58},
    {179, 33}, {180, 34}, {186, 35}, {189, 36}, {190, 34}, {198, 36}, {200, 7},  {204, 54}, {207, 58}, {209, 41},
    {211, 44}, {212, 4},  {217, 46}, {218, 44}, {220, 56}, {224, 49}, {228, 58}, {229, 27}, {230, 52}, {236, 50},
    {237, 52}, {243, 58}, {244, 41}, {245, 44}, {256, 58}, {257, 0},
};

// Searched by equality on the first number, so row order is free, but a repeated status would hide
// its later row. The 65535 row answers the 0xFFFF given to unmapped codes and invalid blocks.
// Status 0 has no row.
constexpr StatusRow kStatusRows[] = {
    {7, 1, {0, 0x80, 0}},         {9, 1, {0, 0, 0x8000000}},    {10, 1, {0, 0, 0x8000}},     {11, 1, {0, 0, 0x8000}},
    {12, 1, {0x200, 0, 0}},       {13, 1, {0, 0, 0x2000}},      {14, 1, {0x8000, 0, 0}},     {15, 1, {0, 0x80000000, 0}},
    {16, 1, {0x4000, 0, 0}},      {17, 1, {0, 0x4, 0}},         {18, 1, {0, 0x8, 0}},        {19, 1, {0, 0, 0x10000}},
    {20, 1, {0, 0, 0x10000}},     {21, 1, {0, 0, 0x4000}},      {50, 2, {0, 0, 0x3}},        {53, 2, {0, 0x800000, 0x1}},
    {30, 2, {0, 0x1000000, 0}},   {22, 1, {0, 0, 0x4000}},      {23, 1, {0, 0, 0x4000}},     {24, 1, {0, 0, 0x4000}},
    {25, 1, {0, 0, 0x4000}},      {26, 1, {0, 0, 0x4000}},      {28, 1, {0, 0, 0x4000000}},  {29, 1, {0, 0, 0x40000}},
    {60, 2, {0x100, 0, 0x1}},     {31, 1, {0x20, 0, 0}},        {33, 1, {0, 0, 0x200000}},   {34, 1, {0x1000, 0, 0}},
    {35, 1, {0x2000, 0, 0}},      {36, 1, {0x40, 0, 0}},        {27, 1, {0, 0x200000, 0}},   {38, 1, {0, 0, 0x1000000}},
    {39, 1, {0, 0, 0x40000000}},  {40, 1, {0, 0, 0x800000}},    {41, 1, {0, 0, 0x1000}},     {43, 2, {0, 0, 0x201}},
    {44, 0, {0, 0, 0x11}},        {45, 0, {0, 0, 0x11}},        {46, 0, {0, 0, 0x9}},        {48, 2, {0, 0, 0x801}},
    {49, 2, {0, 0, 0x3}},         {51, 2, {0, 0, 0x20001}},     {52, 2, {0, 0, 0x20001}},    {54, 2, {0, 0x20000, 0x1}},
    {55, 0, {0, 0, 0x1}},         {56, 0, {0, 0, 0x41}},        {4, 0, {0, 0, 0x1}},         {58, 0, {0, 0, 0x1}},
    {61, 1, {0, 0, 0x20000000}},  {62, 0, {0, 0, 0x80}},        {65535, 2, {0x80000, 0x200, 0}},
};

struct PaperRow {
  // `code` is the 6-bit number in the device's words. `paper` goes into the tray list record and
  // `lmCode` into lmValues, so the two numberings must not be mixed.
  DWORD code, paper, lmCode, first, second, feed;
};
// Marks a row without known dimensions: codes 25 and 26, and the fallback row.
constexpr DWORD kNoSize = 0xFFFFFFFF;
// Codes 28 to 33 repeat the papers of earlier rows with the two sizes exchanged and feed 2 instead
// of 3. For example, code 2 is paper 9 at 2970 by 2100, and code 28 is paper 9 at 2100 by 2970.
constexpr PaperRow kPaperRows[] = {
    {1, 8, 24, 4200, 2970, 3},          {2, 9, 25, 2970, 2100, 3},         {3, 11, 26, 2100, 1480, 3},
    {4, 12, 85, 3640, 2570, 3},         {5, 13, 86, 2570, 1820, 3},        {6, 1, 1, 2794, 2159, 3},
    {7, 4, 10001, 4318, 2794, 3},       {8, 41, 10002, 3302, 2159, 3},     {9, 5, 2, 3556, 2159, 3},
    {10, 1234, 10012, 4530, 3280, 3},   {11, 58, 10009, 4572, 3048, 3},    {12, 1236, 10011, 4572, 3200, 3},
    {13, 7, 10014, 1842, 2667, 3},      {14, 34, 46, 2500, 1760, 3},       {15, 43, 10003, 1480, 1000, 3},
    {16, 69, 10015, 2000, 1480, 3},     {17, 20, 5, 2413, 1048, 3},        {18, 37, 12, 1905, 984, 3},
    {19, 28, 66, 2290, 1620, 3},        {20, 27, 70, 2200, 1100, 3},       {21, 31, 10015, 1620, 1140, 3},
    {22, 1237, 10015, 1480, 980, 3},    {23, 91, 10015, 2350, 1050, 3},    {24, 1239, 10015, 2350, 1200, 3},
    {25, 256, 10004, kNoSize, kNoSize, 1}, {26, 1238, 10015, kNoSize, kNoSize, 1}, {27, 73, 10015, 2350, 1200, 3},
    {28, 9, 25, 2100, 2970, 2},         {29, 1, 1, 2159, 2794, 2},         {30, 37, 12, 984, 1905, 2},
    {31, 27, 70, 1100, 2200, 2},        {32, 31, 10015, 1140, 1620, 2},    {33, 1237, 10015, 980, 1480, 2},
    {0, 65535, 10000, kNoSize, kNoSize, 3},  // any other code
};

struct MediaRow {
  DWORD code, media, lmCode;
};
// Codes 1 to 31 each have a row, so with the 5-bit field of a tray word only code 0 reaches the
// closing row.
constexpr MediaRow kMediaRows[] = {
    {1, 0, 1},    {2, 42, 32},  {3, 6, 3},    {4, 1, 4},    {5, 39, 5},   {6, 4, 6},    {7, 5, 7},    {8, 23, 8},
    {9, 10, 9},   {10, 13, 10}, {11, 12, 11}, {12, 24, 12}, {13, 19, 13}, {14, 3, 14},  {15, 7, 15},  {16, 27, 16},
    {17, 29, 17}, {18, 25, 18}, {19, 26, 19}, {20, 33, 20}, {21, 2, 2},   {22, 31, 22}, {23, 35, 23}, {24, 32, 24},
    {25, 41, 25}, {26, 34, 26}, {27, 36, 27}, {28, 37, 28}, {29, 51, 29}, {30, 38, 30}, {31, 40, 31}, {0, 15, 0},
};

// Returns a reference into the static table, so the result stays valid. There is no failure value:
// code 0 and codes 34 to 63 get the closing row.
const PaperRow& PaperRowOf(DWORD code) {
  for (const PaperRow& row : kPaperRows)
    if (row.code == code && row.code) return row;
  // The fallback is found by position, so new rows must go before the last one.
  return kPaperRows[sizeof(kPaperRows) / sizeof(kPaperRows[0]) - 1];
}

const MediaRow& MediaRowOf(DWORD code) {
  for (const MediaRow& row : kMediaRows)
    if (row.code == code && row.code) return row;
  // As with the paper table, the row for unknown codes has to remain last.
  return kMediaRows[sizeof(kMediaRows) / sizeof(kMediaRows[0]) - 1];
}

// ---- helpers ----

// The value of an identifier field: up to ";" or the text's end.
size_t FieldLength(const char* value) {
  size_t n = 0;
  while (value[n] && value[n] != ';') ++n;
  return n;
}

// The comparison is case-sensitive and stops at the terminator of `text`, so a text shorter than
// the key simply does not match.
bool BeginsWith(const char* text, const char* key) { return std::strncmp(text, key, std::strlen(key)) == 0; }

// Stores a value into a named record. The record is marked changed only
// when the value really changed and `mark` is set; true when it changed.
bool ApplyValue(PortRecord* port, const char* name, const void* value, DWORD size, bool mark, bool create) {
  StatusRecord* row = FindStatusRecord(name, port->statusTable, port, create);
  // With `create` false, a value whose record does not exist is dropped and counts as unchanged.
  if (!row) return false;
  // A fixed-size record accepts only its exact size; kCountedSize records skip the check. The tray
  // list passed by ApplyStatusBlock varies in length with the tray count, so it depends on that
  // exemption.
  if (row->size != kCountedSize && row->size != size) return false;
  if (!StoreStatusValue(row, value, false)) return false;
  if (mark) row->changed = 1;
  return true;
}

// Switching off removes the option by its id alone; `flag` matters only when adding. The result
// feeds the caller's changed flag.
bool SetOption(PortRecord* port, WORD id, DWORD flag, bool on) {
  return on ? AddPrinterOption(id, id, flag, port) : RemovePrinterOption(id, id, port);
}

// The level sits in bits 8 to 14. Two values are special: 127 becomes 255, and 119 becomes 254 for
// toner only. For example, 0x7700 gives 254 as toner but 119 as drum, while 0x3200 gives 50 for
// both.
BYTE Level(WORD word, bool toner) {
  const BYTE level = static_cast<BYTE>((word >> 8) & 0x7F);
  if (toner && level == 119) return 254;
  if (level == 127) return 255;
  return level;
}

// Bits 0 and 1 choose a base code, then the flag bits replace it in order of precedence. Base code
// 10 resists bit 0x4 but not the later flags: 0x0005 stays 10, while 0x000D becomes 11.
BYTE SupplyCode(WORD w) {
  static constexpr BYTE kCodes[4] = {1, 10, 255, 0};
  BYTE code = kCodes[w & 3];
  if ((w & 0x4) && code != 10) code = 3;
  else if (w & 0x8) code = 11;
  else if (w & 0x10) code = 12;
  else if (w & 0x80) code = 7;
  // Runs last so that it overrides the flags: level 119 with low bits 3 gives 6, and with low bits
  // 1 gives 17. The mask leaves out bits 2 to 7 and bit 15.
  if ((w & 0x7F03) == 0x7703) code = 6;
  else if ((w & 0x7F03) == 0x7701) code = 17;
  return code;
}

// The order of the tests matters. Bit 0x4 sets 16 before the test for 3, so 0x0006 gives 16 and
// not 255. The flags from 0x10 up count only when the code is not 1: 0x0010 stays 1, but 0x0011
// with drumState 0xFF goes from 2 to 10 and then to 11.
BYTE DrumCode(WORD w, BYTE drumState) {
  BYTE code = static_cast<BYTE>((w & 3) + 1);
  if (drumState == 0xFF && code == 2) code = 10;
  if (w & 0x4) code = 16;
  if (code == 3) code = 255;
  if (code != 1) {
    if (w & 0x10) code = 11;
    else if (w & 0x20) code = 12;
    else if (w & 0x40) code = 7;
    else if (w & 0x80) code = 5;
  }
  if ((w & 0x7F03) == 0x7703) code = 6;
  else if ((w & 0x7F03) == 0x7701) code = 17;
  return code;
}

// The callers pass a 3-bit value, so 5, 6 and 7 are possible and give 0, the same as 3.
BYTE PeriodicCode(DWORD value) {
  static constexpr BYTE kCodes[5] = {1, 2, 10, 0, 16};
  return value < 5 ? kCodes[value] : 0;
}

int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  // Padding counts as a zero digit and does not end the text, so padded positions become zero
  // bytes that are included in the decoded length. "QQ==" gives 0x41, 0, 0 and a length of 3.
  if (c == '=') return 0;
  return -1;
}

// High byte first and no bounds check: the caller must keep `at` + 1 inside the buffer.
WORD Be16(const BYTE* b, DWORD at) { return static_cast<WORD>((b[at] << 8) | b[at + 1]); }
DWORD Be32(const BYTE* b, DWORD at) {
  // Each high byte is widened to DWORD before the shift; as a promoted int, a top byte of 0x80 or
  // more would be shifted into the sign bit.
  return (DWORD{b[at]} << 24) | (DWORD{b[at + 1]} << 16) | (DWORD{b[at + 2]} << 8) | b[at + 3];
}

}  // namespace

DWORD MapDeviceStatus(DWORD code) {
  // The first range whose end is not below the code wins. Code 66 passes the ends 64 and 65 and
  // stops at 67, giving status 7, while 65 itself gives 12. Codes above 257 run off the table.
  for (const StatusRange& range : kStatusMap)
    if (code <= range.last) return range.status;
  return 0xFFFF;
}

// May return null, for example for status 0, which code 257 maps to; the caller then uses zero
// words and icon 0.
const StatusRow* FindStatusRow(DWORD status) {
  for (const StatusRow& row : kStatusRows)
    if (row.status == status) return &row;
  return nullptr;
}

bool SetPrinterManufacturer(const char* text, PortRecord* port) {
  // Zeroed in full so that the copied text is terminated and no stray bytes follow it into the
  // record.
  char value[64] = {};
  const size_t n = FieldLength(text);
  std::memcpy(value, text, n < 31 ? n : 31);  // the record holds 32 bytes, terminated
  // The lock covers both the lookup and the store, so the record cannot be altered in between by
  // code that takes the same lock.
  EnterMonitorLock(port);
  StatusRecord* row = FindStatusRecord("PrinterManufacturer", port->statusTable, port, false);
  const bool changed = row && StoreStatusValue(row, value, false);
  if (changed) row->changed = 1;
  LeaveMonitorLock(port);
  return changed;
}

bool SetPrinterModel(const char* text, PortRecord* port) {
  char value[64] = {};
  const size_t n = FieldLength(text);
  std::memcpy(value, text, n < 63 ? n : 63);
  // systemName keeps the name as the device sent it. It is filled before the table lookup below,
  // which may replace `value` with the published name.
  std::memset(port->lmValues.systemName, 0, sizeof(port->lmValues.systemName));
  std::memcpy(port->lmValues.systemName, value, n < 32 ? n : 32);
  // A supported model is published under its full name.
  for (const ModelRow* model = kModelTable; model->shortModel; ++model) {
    // The whole name must match exactly; a model that is not in the table is published as
    // received. The table ends at a row whose shortModel is null.
    if (std::strcmp(value, model->shortModel) == 0) {
      std::memset(value, 0, sizeof(value));
      // Copying at most 63 characters leaves the last byte of the cleared buffer as the
      // terminator.
      std::strncpy(value, model->publishedModel, 63);
      break;
    }
  }
  EnterMonitorLock(port);
  StatusRecord* row = FindStatusRecord("PrinterModel", port->statusTable, port, false);
  const bool changed = row && StoreStatusValue(row, value, false);
  if (changed) row->changed = 1;
  LeaveMonitorLock(port);
  return changed;
}

// Decodes four characters at a time into three bytes, stopping at `end`, a terminator, ";" or a
// full buffer. A trailing group of fewer than four characters is dropped. `block` is written only
// on success, so a failed decode leaves the caller's copy as it was.
bool DecodeStatusBlock(const char* text, const char* end, StatusBlock* block) {
  BYTE raw[kStatusBlockBytes] = {};
  DWORD length = 0;
  int group[4];
  int filled = 0;
  for (const char* p = text; p < end && *p && *p != ';' && length < kStatusBlockBytes; ++p) {
    const int value = Base64Value(*p);
    if (value < 0) {
      // Skipped at the start of a group; fatal inside one.
      if (filled == 0) continue;
      return false;
    }
    group[filled++] = value;
    if (filled < 4) continue;
    // Four 6-bit digits are repacked into three bytes. "QUJD" has the digits 16, 20, 9 and 3,
    // which give 0x41, 0x42 and 0x43.
    const BYTE bytes[3] = {static_cast<BYTE>((group[0] << 2) | (group[1] >> 4)),
                           static_cast<BYTE>(((group[1] & 15) << 4) | (group[2] >> 2)),
                           static_cast<BYTE>(((group[2] & 3) << 6) | group[3])};
    for (BYTE b : bytes)
      if (length < kStatusBlockBytes) raw[length++] = b;
    filled = 0;
  }
  // Without one complete group there is nothing to read, and the block is refused rather than
  // returned as zeros.
  if (length == 0) return false;
  // Fields the decoded bytes did not reach stay zero.
  StatusBlock out{};
  out.length = length;
  // The fields are read at fixed byte offsets, some of them odd, so the buffer cannot simply be
  // overlaid with a struct. The highest offset read is 79, so kStatusBlockBytes must be at least
  // 80.
  out.statusCode = Be32(raw, 0);
  out.hwMajor = Be16(raw, 4);
  out.hwMinor = Be16(raw, 6);
  out.hwDetail = Be32(raw, 8);
  out.format = raw[12];
  out.mode = raw[13];
  out.memory = raw[14];
  out.cover = Be16(raw, 15);
  for (int i = 0; i < 4; ++i) {
    out.toner[i] = Be16(raw, 17 + 2 * i);
    out.drum[i] = Be16(raw, 25 + 2 * i);
  }
  out.periodic1 = raw[33];
  out.periodic2 = Be16(raw, 35);
  // The tray words lie six bytes apart, at 42, 48 and 54; only the first two bytes of each step
  // are used.
  for (int i = 0; i < 3; ++i) out.trays[i] = Be16(raw, 42 + 6 * i);
  out.feed = Be16(raw, 66);
  out.options = Be16(raw, 68);
  out.jam = Be32(raw, 70);
  out.jamZone = Be16(raw, 74);
  out.consumables = raw[77];
  out.creditUnitKb = raw[78];
  out.creditFree = raw[79];
  *block = out;
  return true;
}

// Turns one decoded block into status records, lmValues and port fields. The step order matters:
// drumState is set before the drum codes, the tray list before the feeder, and the paper check may
// still change the status before the final lookup. An invalid block is still stored, but most
// records are then not marked changed and the options are left alone.
bool ApplyStatusBlock(const StatusBlock& block, PortRecord* port) {
  bool changed = false;
  // 1-2: the raw code, then the status number.
  changed |= ApplyValue(port, "FWStatus", &block.statusCode, 4, true, true);
  // Marks the raw code as changed even when it equals the stored one, so each block flags it
  // again.
  if (StatusRecord* row = FindStatusRecord("FWStatus", port->statusTable, port, false)) row->changed = 1;
  // Only format 18 with a code inside the status map counts as valid. Otherwise the status is
  // 0xFFFF, which has its own row with icon 2.
  const bool valid = block.format == 18 && block.statusCode < 258;
  DWORD status = valid ? MapDeviceStatus(block.statusCode) : 0xFFFF;
  // 3.
  port->drumState = status >= 23 && status <= 26 ? static_cast<BYTE>(status - 23) : 0xFF;
  DWORD jamZone = block.jamZone;
  // Status 38 forces the bit that step 8 moves to 0x40000000. A jam zone of 0x0003 becomes 0x4003
  // here and is stored as 0x40000003.
  if (status == 38) jamZone |= 0x4000;
  // Held until the end of the method; the caller publishes only after it has been released.
  EnterMonitorLock(port);
  // 4.
  port->readyFlag = status == 21 || status == 49 || status == 51;
  port->idlePaperOut = 0;
  // 5.
  const DWORD megabytes = block.memory ? DWORD{block.memory} * 32 : 16;
  // The block counts memory in units of 32 MB, with 0 standing for 16 MB. A value of 4 gives 128
  // MB, or 131072 KB.
  port->lmValues.memoryMb = megabytes;
  port->lmValues.memoryKb = megabytes * 1024;
  const DWORD kilobytes = megabytes * 1024;
  changed |= ApplyValue(port, "PrinterMemory", &kilobytes, 4, valid, true);
  // 6.
  const DWORD cover = block.cover ^ 0x10Fu;
  // The exclusive-or has inverted bits 0 to 3 and bit 8 and passed the rest through, so a block
  // value of 0x10F is stored as 0.
  changed |= ApplyValue(port, "ErrCoverOpen", &cover, 4, valid, false);
  // 7.
  BYTE toner[4], drum[4];
  for (int i = 0; i < 4; ++i) {
    toner[i] = Level(block.toner[i], true);
    drum[i] = Level(block.drum[i], false);
  }
  changed |= ApplyValue(port, "TonerRemain", toner, 4, valid, false);
  changed |= ApplyValue(port, "DrumRemain", drum, 4, valid, false);
  // 8.
  changed |= ApplyValue(port, "ErrPaperJam", &block.jam, 4, valid, false);
  const DWORD zone = (jamZone & 0x4000) ? ((jamZone & 0xBFFF) | 0x40000000) : jamZone;
  changed |= ApplyValue(port, "ErrJamZone", &zone, 4, valid, false);
  // 9: the installed trays.
  BYTE bins[qvstatus::kListEntries + 3 * qvstatus::kBinEntrySize] = {};
  // Counts only installed trays and is also the next free entry in `bins`. The list is therefore
  // packed, whereas lmValues.trays keeps each tray at its own index.
  DWORD trayCount = 0;
  static constexpr WORD kTrayNumbers[3] = {2001, 1, 2};
  static constexpr WORD kTrayTypes[4] = {0, 2001, 1, 3};
  for (int i = 0; i < 3; ++i) {
    // Bits 14 and 15 hold the kind, 12 and 13 the level, 7 to 11 the media and 0 to 5 the paper.
    // For example, 0x5082 is kind 1 (type 2001), level code 1 (0xFE), media code 1 and paper code
    // 2.
    const WORD word = block.trays[i];
    const DWORD kind = (word >> 14) & 3;
    if (!kind) continue;
    const WORD type = kTrayTypes[kind];
    const DWORD levelCode = (word >> 12) & 3;
    static constexpr BYTE kMultiLevels[4] = {0, 0xFE, 0, 0xFE};
    static constexpr BYTE kOtherLevels[4] = {0xFD, 0xFD, 0, 0xFE};
    // The same level code reads differently by type: code 0 is 0 for type 2001 but 0xFD for the
    // others.
    const BYTE level = type == 2001 ? kMultiLevels[levelCode] : kOtherLevels[levelCode];
    const PaperRow& paper = PaperRowOf(word & 0x3F);
    const MediaRow& media = MediaRowOf((word >> 7) & 0x1F);
    BYTE* entry = bins + qvstatus::kListEntries + trayCount * qvstatus::kBinEntrySize;
    // The three words are copied in one piece, so tray, type and paper must stay adjacent and in
    // this order in the entry layout.
    const WORD fields[3] = {kTrayNumbers[i], type, static_cast<WORD>(paper.paper)};
    std::memcpy(entry + qvstatus::kBinTray, fields, 6);  // tray, type, paper
    entry[qvstatus::kBinLevel] = level;
    entry[qvstatus::kBinMedia] = static_cast<BYTE>(media.media);
    std::memcpy(entry + qvstatus::kBinFeed, &paper.feed, 4);
    // The sizes go in as second, then first, the reverse of their order in the paper table.
    port->lmValues.trays[i] = LmTraySlot{static_cast<DWORD>(i + 1), 3, static_cast<DWORD>(i + 1), media.lmCode,
                                          paper.lmCode, paper.second, paper.first, paper.feed};
    ++trayCount;
  }
  // Written after the loop so that the first slot gets kind 5 in place of the 3 set above, even
  // when that tray is not installed.
  port->lmValues.trays[0].number = 1;
  port->lmValues.trays[0].kind = 5;
  port->lmValues.trayCount = trayCount;
  std::memcpy(bins + qvstatus::kListCount, &trayCount, 4);
  changed |= ApplyValue(port, "PrinterBinConfig", bins, qvstatus::kListEntries + trayCount * qvstatus::kBinEntrySize,
                        valid, false);
  // 10: the feeding tray.
  static constexpr int kFeeders[8] = {2001, 1, 2, -1, 0, 2001, 1, 3};
  // The top three bits choose the tray: 0x4000 is index 2, which means tray 2. The entries -1, 0
  // and 3 match no number in kTrayNumbers and lead to the fallback below.
  const int selected = kFeeders[(block.feed >> 13) & 7];
  const BYTE* feeder = nullptr;
  for (DWORD i = 0; i < trayCount && selected >= 0; ++i) {
    WORD number = 0;
    std::memcpy(&number, bins + qvstatus::kListEntries + i * qvstatus::kBinEntrySize + qvstatus::kBinTray, 2);
    if (number == selected) feeder = bins + qvstatus::kListEntries + i * qvstatus::kBinEntrySize;
  }
  // When the selected tray is not in the list, the first installed one is used. With no trays, the
  // number stays 0 and the level 0xFF.
  if (!feeder && trayCount) feeder = bins + qvstatus::kListEntries;
  WORD feederTray = 0;
  BYTE feederLevel = 0xFF;
  if (feeder) {
    std::memcpy(&feederTray, feeder + qvstatus::kBinTray, 2);
    feederLevel = feeder[qvstatus::kBinLevel];
  }
  if (port->jobsHead) {
    // Widened to four bytes to match the size passed for the record.
    const DWORD current = feederTray;
    changed |= ApplyValue(port, "CurrentFeeder", &current, 4, valid, false);
  }
  // 11: the empty tray's paper.
  const PaperRow& emptyPaper = PaperRowOf(block.feed & 0x3F);
  BYTE noPaper[qvstatus::kNoPaperSize] = {};
  // The device's own paper code is stored here, unlike the tray list, which holds the number from
  // the paper table. Only the feed value is looked up.
  const WORD paperCode = block.feed & 0x3F;
  const WORD feedBits = static_cast<WORD>(emptyPaper.feed);
  std::memcpy(noPaper + qvstatus::kNoPaperTray, &feederTray, 2);
  std::memcpy(noPaper + qvstatus::kNoPaperPaper, &paperCode, 2);
  noPaper[qvstatus::kNoPaperMedia] = static_cast<BYTE>((block.feed >> 8) & 0x1F);
  std::memcpy(noPaper + qvstatus::kNoPaperFeed, &feedBits, 2);
  // Device code 173 gives status 28. If the feeding tray's level is 0, it becomes 40 while a job
  // is queued, which selects another status row; without a job the status stays and only
  // idlePaperOut is set.
  if (status == 28 && feeder && feederLevel == 0) {
    if (port->jobsHead) status = 40;
    else port->idlePaperOut = 1;
  }
  changed |= ApplyValue(port, "ErrNoPaper2", noPaper, qvstatus::kNoPaperSize, valid, true);
  // 12: options.
  if (valid) {
    changed |= SetOption(port, 1, 0, (block.options & 0x1) != 0);
    changed |= SetOption(port, 7001, 1, (block.options & 0x2) != 0);
    changed |= SetOption(port, 3001, 1, (block.options & 0x4) != 0);
    for (int i = 0; i < 4; ++i) {
      // Bits 5 and 6 of each toner word pick one of two options. For i = 2, kind 1 adds 8007 and
      // removes 8011, kind 2 does the reverse, and kinds 0 and 3 remove both.
      const DWORD kind = (block.toner[i] >> 5) & 3;
      changed |= SetOption(port, static_cast<WORD>(8005 + i), 1, kind == 1);
      changed |= SetOption(port, static_cast<WORD>(8009 + i), 1, kind == 2);
    }
  }
  port->lmValues.duplex = block.options & 0x1;
  port->lmValues.hardDisk = (block.options >> 1) & 0x1;
  port->lmValues.ramDisk = (block.options >> 14) & 0x1;
  // 13.
  const DWORD hwError = (DWORD{block.hwMajor} << 16) | block.hwMinor;
  // The major number fills the high half: major 0x12 and minor 0x34 give 0x00120034.
  changed |= ApplyValue(port, "ErrHWError", &hwError, 4, valid, false);
  changed |= ApplyValue(port, "ErrHWErrorDetail", &block.hwDetail, 4, valid, false);
  // 14-15.
  BYTE supplies[4], supplies2[4];
  for (int i = 0; i < 4; ++i) {
    supplies[i] = SupplyCode(block.toner[i]);
    // Depends on the drumState set in step 3 from this same block, so that assignment must stay
    // ahead of this loop.
    supplies2[i] = DrumCode(block.drum[i], port->drumState);
  }
  changed |= ApplyValue(port, "ErrSupplies", supplies, 4, valid, false);
  changed |= ApplyValue(port, "ErrSupplies2", supplies2, 4, valid, false);
  // 16.
  const DWORD second = block.periodic2 & 7;
  // A value of 4 gives 16 in the first field but 0 in the second, which is why the second is
  // tested before the lookup.
  const BYTE periodic[4] = {0, PeriodicCode(block.periodic1 & 7), second == 4 ? BYTE{0} : PeriodicCode(second), 0};
  changed |= ApplyValue(port, "ErrPeriodicChange", periodic, 4, valid, false);
  static constexpr BYTE kConsumables[4] = {1, 9, 3, 0};
  // Only the first byte carries a state; the other three are filled with 0xFF.
  const BYTE consumables[4] = {kConsumables[block.consumables & 3], 0xFF, 0xFF, 0xFF};
  changed |= ApplyValue(port, "ErrConsumables", consumables, 4, valid, false);
  port->creditUnitKb = block.creditUnitKb;
  port->creditFree = static_cast<signed char>(block.creditFree);
  // Free units times the unit size in KB, in bytes: 16 units of 4 KB give 65536.
  port->creditBytes = DWORD{block.creditFree} * block.creditUnitKb * 1024;
  // 17: the printer status and the icon.
  port->lmGetTime = GetTickCount();
  // Receives the status after the paper check above, so it must not move ahead of that step.
  ApplyDeviceStatusRules(port, status, block.mode);
  const StatusRow* row = FindStatusRow(status);
  const DWORD words[3] = {row ? row->word[0] : 0, row ? row->word[1] : 0, row ? row->word[2] : 0};
  if (StatusRecord* printerStatus = FindStatusRecord("PrinterStatus", port->statusTable, port, true)) {
    StoreStatusValue(printerStatus, words, true);
    // Marked and reported as changed whether or not the words differ, so the caller publishes
    // after each block for which this record is available.
    printerStatus->changed = 1;
    changed = true;
  }
  const DWORD icon = row ? row->icon : 0;
  changed |= ApplyValue(port, "IconState", &icon, 4, true, false);
  LeaveMonitorLock(port);
  return changed;
}

// Walks the fields once, in whatever order they come, and takes the first of each kind. True means
// that a status block was decoded and applied; manufacturer or model alone give false.
bool ParseDeviceId(PortRecord* port, const char* deviceId, DWORD* statusWord) {
  if (!port || !deviceId) return false;
  bool manufacturer = false, model = false, languages = false, status = false, applied = false;
  for (const char* field = deviceId; *field;) {
    if (!manufacturer && (BeginsWith(field, "MANUFACTURER:") || BeginsWith(field, "MFG:"))) {
      manufacturer = true;
      // The matched key contains the colon, so the search cannot fail.
      SetPrinterManufacturer(std::strchr(field, ':') + 1, port);
    } else if (!model && BeginsWith(field, "MDL:")) {
      model = true;
      SetPrinterModel(field + 4, port);
    } else if (!languages && BeginsWith(field, "CMD:")) {
      // No language of the list is one the monitor names: an empty list.
      languages = true;
      const DWORD none = 0;
      EnterMonitorLock(port);
      if (StatusRecord* row = FindStatusRecord("EmulationInfo", port->statusTable, port, false);
          row && StoreStatusValue(row, &none, false))
        row->changed = 1;
      LeaveMonitorLock(port);
    } else if (!status && BeginsWith(field, "STS:")) {
      // Set before decoding, so a later status field is ignored even if this one turns out to be
      // unreadable.
      status = true;
      const char* text = field + 4;
      StatusBlock block{};
      if (DecodeStatusBlock(text, text + FieldLength(text), &block)) {
        applied = true;
        port->statusBlockSeen = 1;
        // Written only for a format other than 18; otherwise the caller's value stays, so it must
        // be initialised beforehand.
        if (block.format != 18 && statusWord) *statusWord = 0xFFFF;
        if (ApplyStatusBlock(block, port)) {
          PublishStatusRecords(port);
          PublishPrinterStatus(port);
        }
      }
    }
    // Goes to the next separator and then over it. Empty fields are passed one character at a
    // time, and the walk stops at the terminator. Spaces after ";" are not skipped, so a key must
    // follow it directly.
    field += FieldLength(field);
    if (*field == ';') ++field;
  }
  return applied;
}

// A lighter pass for the manufacturer and model only, which also accepts "MODEL:". Unlike
// ParseDeviceId, it returns whether a record changed and publishes for these two fields alone.
bool ParseDeviceIdModel(const char* deviceId, PortRecord* port) {
  if (!port || !deviceId) return false;
  bool changed = false, manufacturer = false, model = false;
  for (const char* field = deviceId; *field;) {
    if (!manufacturer && (BeginsWith(field, "MANUFACTURER:") || BeginsWith(field, "MFG:"))) {
      manufacturer = true;
      changed |= SetPrinterManufacturer(std::strchr(field, ':') + 1, port);
    } else if (!model && (BeginsWith(field, "MDL:") || BeginsWith(field, "MODEL:"))) {
      model = true;
      changed |= SetPrinterModel(std::strchr(field, ':') + 1, port);
    }
    field += FieldLength(field);
    if (*field == ';') ++field;
  }
  // Done once after the walk, so a change of both fields leads to one publication; an unchanged
  // identifier causes none.
  if (changed) PublishStatusRecords(port);
  return changed;
}

}  // namespace qvlm
