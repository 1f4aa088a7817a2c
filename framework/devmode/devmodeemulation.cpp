/*
 * Turns the section "DME,1" of a configuration file into a block of entries with value tables, and
 * answers queries on that block. LoadDevmodeEmulation gives the entries the starting values of
 * kEntries. If the section exists, ReadEntry then changes keys and rows from its lines, working on
 * vectors. The vectors are copied into arrays owned by the block only at the end, whether or not
 * the section was found. The block is plain heap memory that goes back through
 * FreeDevmodeEmulation; the query functions only read it.
 */
#include "framework/devmode/devmodeemulation.h"

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "framework/util/qvfile.h"

namespace Qvpf {

namespace {

// A configuration file above this size is not read: its lists would need
// buffers of twice its size.
constexpr DWORD kMaxConfigFileBytes = 8u * 1024u * 1024u;

// A name as it stands between the "." and the "=" of a value line, with the driver value it
// selects.
struct ValueName {
  const WCHAR* name;
  DWORD code;
};

struct ValuePair {
  DWORD driverValue;
  DWORD emulatedValue;
};

// The keys an entry reads.
enum KeyBits : unsigned {
  // The bits are combined in EntryRule::keys. ReadEntry looks only for keys whose bit is set, so a
  // line "color.merge=1" changes nothing, because the color entry has kKeyMode alone.
  kKeyMerge = 1,
  kKeyMode = 2,
  kKeyDefault = 4,
  kKeyWindowsValue = 8,
};

// How an entry's value table starts and how its value lines are applied.
enum class TableKind {
  kNone,        // no value names
  kFieldBits,   // one row {code, 0} per name; the last line of a name sets its row
  kCollate,     // {0, 0}, {1, 1}; the last line of a name sets its row
  kMapped,      // one row {code, code} per name; every line of a name maps or adds a row
};

// Each code is one bit, the dmFields flag of the same name in the Windows DEVMODE, for example
// 4096 for DUPLEX.
constexpr ValueName kFieldNames[] = {
    {WSTR("ORIENTATION"), 1},        {WSTR("PAPERSIZE"), 2},           {WSTR("PAPERLENGTH"), 4},     {WSTR("PAPERWIDTH"), 8},
    {WSTR("SCALE"), 16},             {WSTR("COPIES"), 256},            {WSTR("DEFAULTSOURCE"), 512}, {WSTR("PRINTQUALITY"), 1024},
    {WSTR("COLOR"), 2048},           {WSTR("DUPLEX"), 4096},           {WSTR("YRESOLUTION"), 8192},  {WSTR("TTOPTION"), 16384},
    {WSTR("COLLATE"), 32768},        {WSTR("FORMNAME"), 65536},        {WSTR("ICMMETHOD"), 8388608}, {WSTR("ICMINTENT"), 16777216},
    {WSTR("MEDIATYPE"), 33554432},   {WSTR("DITHERTYPE"), 67108864},
};
// The codes must equal the driverValue of the two rows StartingTable makes for kCollate, because
// ReadEntry finds the row to set by that code.
constexpr ValueName kCollateNames[] = {{WSTR("COLLATE_TRUE"), 1}, {WSTR("COLLATE_FALSE"), 0}};
constexpr ValueName kBinNames[] = {
    {WSTR("AUTO"), 7},
    {WSTR("TRAY1"), 1},
    {WSTR("TRAY2"), 3},
    {WSTR("TRAY3"), 2},
    {WSTR("TRAY4"), 257},
    {WSTR("PRINTER"), 259},
    {WSTR("MANUAL"), 4},
    {WSTR("MANUAL_CONFIRM"), 260},
    {WSTR("LARGECAPACITY"), 11},
    {WSTR("LARGECAPACITY2"), 268},
    {WSTR("TRAY3_LARGE"), 261},
    {WSTR("TRAY4_LARGE"), 262},
    {WSTR("INTERPORSER"), 264},
    {WSTR("TRAY2-1"), 265},
    {WSTR("TRAY2-2"), 266},
    {WSTR("TRAY2-3"), 267},
    {WSTR("TRAY1_LCASSETTE"), 269},
    {WSTR("TRAY2_LCASSETTE"), 270},
    {WSTR("TRAY1_LARGE"), 272},
    {WSTR("TRAY2_LARGE"), 271},
};
constexpr ValueName kMediaNames[] = {
    {WSTR("PAPER_NORMAL"), 513},  {WSTR("PAPER_THICK"), 514},   {WSTR("PAPER_SUPERTHICK"), 515},
    {WSTR("PAPER_OHP"), 516},     {WSTR("PAPER_DEFINE1"), 526}, {WSTR("PAPER_DEFINE2"), 527},
    {WSTR("PAPER_DEFINE3"), 528}, {WSTR("PAPER_DEFINE4"), 529}, {WSTR("PAPER_DEFINE5"), 530},
};

// The tables of the Windows values a bin or media entry starts from when its
// key WindowsValue is 1.
constexpr ValuePair kWindowsBins[] = {
    {7, 7},     {1, 14},    {1, 8},     {1, 9},     {3, 3},     {2, 2},     {257, 257}, {259, 259}, {4, 4},
    {4, 5},     {4, 6},     {4, 11},    {4, 10},    {260, 260}, {11, 11},   {268, 268}, {261, 261}, {262, 262},
    {264, 264}, {265, 265}, {266, 266}, {267, 267}, {269, 269}, {270, 270}, {272, 272}, {271, 271},
};
// An emulated value can occur twice: 515 and 516 both go with 2. ReadEntry changes the first row
// that holds the number, so with this table "media.PAPER_OHP=2" turns {515, 2} into {516, 2} and
// leaves the later {516, 2} as it is.
constexpr ValuePair kWindowsMedia[] = {
    {513, 1}, {514, 3}, {515, 2}, {516, 2}, {526, 13}, {527, 14}, {528, 15}, {529, 16}, {530, 17},
};

// The fixed description of one entry: the keys it reads, their starting values, and its value
// names. windowsTable is null for an entry without a built-in table, and ReadEntry then keeps the
// starting rows.
struct EntryRule {
  const WCHAR* name;
  WORD fieldCode;
  unsigned keys;
  WORD merge, defaultValue, mode, windowsValue;
  TableKind kind;
  const ValueName* names;
  size_t nameCount;
  const ValuePair* windowsTable;
  size_t windowsCount;
};

// Takes the length from the array type, so the counts in kEntries follow the tables when rows are
// added. A plain pointer does not compile here.
template <size_t N>
constexpr size_t Count(const ValueName (&)[N]) {
  return N;
}
template <size_t N>
constexpr size_t Count(const ValuePair (&)[N]) {
  return N;
}

constexpr WORD kNotSet = kDmeNotSet;
// The order must match DevmodeEmulationEntryIndex: GetEmulatedBinList takes the bin entry by
// kDmeBin, so a moved row would give it another entry's table.
const EntryRule kEntries[kDevmodeEmulationEntryCount] = {
    {WSTR("fields"), 6, 0, kNotSet, kNotSet, kNotSet, kNotSet, TableKind::kFieldBits, kFieldNames, Count(kFieldNames),
     nullptr, 0},
    {WSTR("collate"), 18, kKeyMerge | kKeyDefault, 1, 0, kNotSet, kNotSet, TableKind::kCollate, kCollateNames,
     Count(kCollateNames), nullptr, 0},
    {WSTR("resolution"), 14, kKeyMerge | kKeyMode | kKeyDefault, 1, 0, 0, kNotSet, TableKind::kNone, nullptr, 0, nullptr,
     0},
    {WSTR("bin"), 13, kKeyMerge | kKeyDefault | kKeyWindowsValue, 1, 0, kNotSet, 0, TableKind::kMapped, kBinNames,
     Count(kBinNames), kWindowsBins, Count(kWindowsBins)},
    {WSTR("media"), 24, kKeyMerge | kKeyDefault | kKeyWindowsValue, 0, 0, kNotSet, 0, TableKind::kMapped, kMediaNames,
     Count(kMediaNames), kWindowsMedia, Count(kWindowsMedia)},
    {WSTR("color"), 15, kKeyMode, kNotSet, kNotSet, 0, kNotSet, TableKind::kNone, nullptr, 0, nullptr, 0},
};

// Folds ASCII letters only and does not depend on the user's locale; other characters must match
// exactly.
WCHAR FoldCase(WCHAR c) { return (c >= WCH('a') && c <= WCH('z')) ? static_cast<WCHAR>(c - WCH('a') + WCH('A')) : c; }

bool StartsWithNoCase(const WString& text, const WString& prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (FoldCase(text[i]) != FoldCase(prefix[i])) return false;
  return true;
}

bool EqualNoCase(const WString& a, const WString& b) {
  return a.size() == b.size() && StartsWithNoCase(a, b);
}

// The strings of a double-NUL list of which `returned` units were written
// into `buffer` (`capacity` units); nothing is read at or past either bound.
std::vector<WString> SplitList(const WCHAR* buffer, DWORD returned, size_t capacity) {
  std::vector<WString> items;
  // The smaller of the two bounds, so a returned count larger than the buffer cannot lead the loop
  // past it.
  const size_t end = returned < capacity ? returned : capacity;
  size_t start = 0;
  // Runs one step past the last unit so that a string without a closing NUL is still taken; the
  // test i == end comes first and keeps buffer[end] unread. For "a", NUL, "bc", NUL with 5 units
  // returned, "a" is cut at i = 1 and "bc" at i = 4, and i = 5 adds nothing because the string
  // would be empty.
  for (size_t i = 0; i <= end; ++i) {
    if (i == end || buffer[i] == WCH('\0')) {
      if (i > start) items.emplace_back(buffer + start, i - start);
      start = i + 1;
    }
  }
  return items;
}

// "<entry>.<key>=": the last line whose number parses and fits `limit`.
bool LastNumber(const std::vector<WString>& lines, const WString& prefix, DWORD limit, DWORD& value) {
  bool found = false;
  for (const auto& line : lines) {
    if (!StartsWithNoCase(line, prefix)) continue;
    DWORD number = 0;
    // A bad line is passed over without undoing an earlier good one: with limit 0xFFFF,
    // "bin.merge=1" followed by "bin.merge=70000" still gives 1.
    if (!ParseDmeNumber(line.c_str() + prefix.size(), number) || number > limit) continue;
    value = number;
    found = true;
  }
  return found;
}

// The "=" belongs to the prefix. Without it "bin.TRAY1" would also match the lines of
// "bin.TRAY1_LARGE".
WString Pattern(const WCHAR* entry, const WCHAR* key) {
  return WString(entry) + WSTR(".") + key + WSTR("=");
}

void SetRowFlags(std::vector<DevmodeEmulationValue>& rows) {
  for (auto& row : rows) row.differs = row.driverValue != row.emulatedValue ? 1 : 0;
}

DevmodeEmulationValue Row(DWORD driverValue, DWORD emulatedValue) {
  DevmodeEmulationValue row = {};
  row.driverValue = driverValue;
  row.emulatedValue = emulatedValue;
  row.differs = driverValue != emulatedValue ? 1 : 0;
  return row;
}

// Field rows start at 0, so they count as differing until a line says otherwise, while collate and
// mapped rows start with equal values and do not differ.
std::vector<DevmodeEmulationValue> StartingTable(const EntryRule& rule) {
  std::vector<DevmodeEmulationValue> rows;
  switch (rule.kind) {
    case TableKind::kNone:
      break;
    case TableKind::kFieldBits:
      for (size_t i = 0; i < rule.nameCount; ++i) rows.push_back(Row(rule.names[i].code, 0));
      break;
    case TableKind::kCollate:
      rows.push_back(Row(0, 0));
      rows.push_back(Row(1, 1));
      break;
    case TableKind::kMapped:
      for (size_t i = 0; i < rule.nameCount; ++i) rows.push_back(Row(rule.names[i].code, rule.names[i].code));
      break;
  }
  return rows;
}

// Applies the section's lines to one entry, whose rows are given; the keys
// go straight into the entry.
void ReadEntry(const EntryRule& rule, const std::vector<WString>& lines, DevmodeEmulationEntry& entry,
               std::vector<DevmodeEmulationValue>& rows) {
  struct KeySlot {
    unsigned bit;
    const WCHAR* name;
    WORD* field;
  };
  // Each slot points into the entry itself, so a key without a usable line keeps the starting
  // value already stored there.
  const KeySlot slots[] = {{kKeyMerge, WSTR("merge"), &entry.merge},
                           {kKeyMode, WSTR("mode"), &entry.mode},
                           {kKeyDefault, WSTR("default"), &entry.defaultValue},
                           {kKeyWindowsValue, WSTR("WindowsValue"), &entry.windowsValue}};
  for (const KeySlot& slot : slots) {
    if (!(rule.keys & slot.bit)) continue;
    DWORD value = 0;
    // The limit 0xFFFF makes the cast to WORD lossless.
    if (LastNumber(lines, Pattern(rule.name, slot.name), 0xFFFF, value)) {
      *slot.field = static_cast<WORD>(value);
      entry.read = 1;
    }
  }
  // Must stand between the keys and the value lines: it needs the WindowsValue just read, and it
  // throws away the present rows, so value lines applied earlier would be lost.
  if ((rule.keys & kKeyWindowsValue) && entry.windowsValue == 1 && rule.windowsTable) {
    rows.clear();
    for (size_t i = 0; i < rule.windowsCount; ++i)
      rows.push_back(Row(rule.windowsTable[i].driverValue, rule.windowsTable[i].emulatedValue));
  }
  for (size_t n = 0; n < rule.nameCount; ++n) {
    const ValueName& name = rule.names[n];
    const WString prefix = Pattern(rule.name, name.name);
    if (rule.kind == TableKind::kMapped) {
      // Rows are looked up by the emulated number, not by the driver value. From the starting bin
      // table, "bin.TRAY1=3" finds {3, 3} and makes it {1, 3}, while {1, 1} stays. "bin.TRAY1=20"
      // finds no row with 20 and adds {1, 20}.
      for (const auto& line : lines) {
        if (!StartsWithNoCase(line, prefix)) continue;
        DWORD number = 0;
        if (!ParseDmeNumber(line.c_str() + prefix.size(), number)) continue;
        bool mapped = false;
        for (auto& row : rows) {
          if (row.emulatedValue == number) {
            row.driverValue = name.code;
            mapped = true;
            break;
          }
        }
        if (!mapped) {
          // Only additions stop at the limit; a later line can still change a row that exists. The
          // limit also keeps the row count within the WORD valueCount.
          if (rows.size() >= kDmeMaxValueRows) continue;
          rows.push_back(Row(name.code, number));
        }
        entry.read = 1;
      }
    } else {
      DWORD number = 0;
      if (!LastNumber(lines, prefix, 0xFFFFFFFFu, number)) continue;
      // Here the row is found by the driver value and the number becomes its other side:
      // "fields.COLOR=5" turns {2048, 0} into {2048, 5}.
      for (auto& row : rows) {
        if (row.driverValue == name.code) {
          row.emulatedValue = number;
          break;
        }
      }
      entry.read = 1;
    }
  }
  // The loops above change one side of a row without touching its flag, so the flags are worked
  // out again once all lines are applied.
  SetRowFlags(rows);
}

// The lines of a profile list query into a buffer of `units` units.
template <class Query>
std::vector<WString> ReadList(size_t units, Query query) {
  // The buffer is released even if SplitList throws; the returned strings are copies and outlive
  // it.
  std::unique_ptr<WCHAR[]> buffer(new WCHAR[units]);
  const DWORD returned = query(buffer.get(), static_cast<DWORD>(units));
  return SplitList(buffer.get(), returned, units);
}

DevmodeEmulationRules* NewBlock() {
  auto* rules = new DevmodeEmulationRules{};
  rules->entryCount = kDevmodeEmulationEntryCount;
  // The trailing parentheses zero the entries, so their values pointers are null and
  // FreeDevmodeEmulation can run on a block that is only partly filled.
  rules->entries = new (std::nothrow) DevmodeEmulationEntry[kDevmodeEmulationEntryCount]();
  if (!rules->entries) {
    delete rules;
    throw std::bad_alloc();
  }
  return rules;
}

// Gives the entry its own copy of the rows.
void StoreRows(DevmodeEmulationEntry& entry, const std::vector<DevmodeEmulationValue>& rows) {
  entry.valueCount = static_cast<WORD>(rows.size());
  // Null before the allocation: if new throws, the block is freed with this entry in it, and
  // deleting a null pointer does nothing.
  entry.values = nullptr;
  if (rows.empty()) return;
  entry.values = new DevmodeEmulationValue[rows.size()];
  for (size_t i = 0; i < rows.size(); ++i) entry.values[i] = rows[i];
}

}  // namespace

bool ParseDmeNumber(const WCHAR* text, DWORD& value) {
  if (!text || text[0] == WCH('\0')) return false;
  // 64 bits wide, so a number just past 32 bits is seen before it wraps. The test after every
  // digit keeps the sum small enough for the next step.
  uint64_t number = 0;
  if (text[0] == WCH('0') && (text[1] == WCH('x') || text[1] == WCH('X'))) {
    const WCHAR* p = text + 2;
    // "0x" without a digit is no number. "0x1F" gives 1 * 16 + 15 = 31.
    if (*p == WCH('\0')) return false;
    for (; *p; ++p) {
      int digit;
      if (*p >= WCH('0') && *p <= WCH('9')) {
        digit = *p - WCH('0');
      } else if (*p >= WCH('a') && *p <= WCH('f')) {
        digit = *p - WCH('a') + 10;
      } else if (*p >= WCH('A') && *p <= WCH('F')) {
        digit = *p - WCH('A') + 10;
      } else {
        return false;
      }
      number = number * 16 + static_cast<uint64_t>(digit);
      if (number > 0xFFFFFFFFull) return false;
    }
  } else {
    for (const WCHAR* p = text; *p; ++p) {
      if (*p < WCH('0') || *p > WCH('9')) return false;
      number = number * 10 + static_cast<uint64_t>(*p - WCH('0'));
      if (number > 0xFFFFFFFFull) return false;
    }
  }
  value = static_cast<DWORD>(number);
  return true;
}

DevmodeEmulationRules* LoadDevmodeEmulation(const WCHAR* configPath, int version) {
  if (!configPath || configPath[0] == WCH('\0') || version != 1) return nullptr;
  const DWORD attributes = GetFileAttributesW(configPath);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return nullptr;
  const DWORD fileSize = GetFileSizeByName(configPath);
  if (fileSize > kMaxConfigFileBytes) return nullptr;
  // Twice the file size and 2 bytes: room for every line of the file as
  // UTF-16 with its terminator, and the list's final NUL.
  const size_t units = static_cast<size_t>(fileSize) + 1;

  // Null until the block exists, so that the handler below can free it whether NewBlock or a later
  // step ran out of memory.
  DevmodeEmulationRules* rules = nullptr;
  try {
    rules = NewBlock();
    std::vector<std::vector<DevmodeEmulationValue>> tables(kDevmodeEmulationEntryCount);
    for (int i = 0; i < kDevmodeEmulationEntryCount; ++i) {
      const EntryRule& rule = kEntries[i];
      DevmodeEmulationEntry& entry = rules->entries[i];
      entry.fieldCode = rule.fieldCode;
      entry.merge = rule.merge;
      entry.defaultValue = rule.defaultValue;
      entry.mode = rule.mode;
      entry.windowsValue = rule.windowsValue;
      tables[i] = StartingTable(rule);
    }

    const WString section = WSTR("DME,") + WString(1, static_cast<WCHAR>(WCH('0') + version));
    // The section names are read first because a section query returns no lines both for an empty
    // section and for a missing one; only the names tell them apart, and an empty section still
    // makes the block active.
    const auto names = ReadList(units, [&](WCHAR* buffer, DWORD size) {
      return GetPrivateProfileSectionNamesW(buffer, size, configPath);
    });
    for (const auto& name : names)
      if (EqualNoCase(name, section)) rules->active = 1;

    if (rules->active) {
      const auto lines = ReadList(units, [&](WCHAR* buffer, DWORD size) {
        return GetPrivateProfileSectionW(section.c_str(), buffer, size, configPath);
      });
      for (int i = 0; i < kDevmodeEmulationEntryCount; ++i) ReadEntry(kEntries[i], lines, rules->entries[i], tables[i]);
      DWORD mode = 0;
      // A number above 0xFF is ignored, so "formdb.mode=300" leaves the mode at 0.
      if (LastNumber(lines, WSTR("formdb.mode="), 0xFF, mode)) rules->formDbMode = static_cast<WORD>(mode);
    }
    for (int i = 0; i < kDevmodeEmulationEntryCount; ++i) StoreRows(rules->entries[i], tables[i]);
  } catch (const std::bad_alloc&) {
    FreeDevmodeEmulation(rules);
    return nullptr;
  }
  return rules;
}

void FreeDevmodeEmulation(DevmodeEmulationRules* rules) {
  if (!rules) return;
  if (rules->entries) {
    // The value arrays go first, since only the entries point to them.
    for (WORD i = 0; i < rules->entryCount && i < kDevmodeEmulationEntryCount; ++i) delete[] rules->entries[i].values;
    delete[] rules->entries;
  }
  delete rules;
}

void FreeDevmodeEmulation(DevmodeEmulationRules** holder) {
  if (!holder) return;
  FreeDevmodeEmulation(*holder);
  *holder = nullptr;
}

// Any mode other than 1 counts as off, and so does a null block.
bool IsFormDatabaseEmulationOn(const DevmodeEmulationRules* rules) { return rules && rules->formDbMode == 1; }

// Counts the differing rows first and then fills an array of exactly that size. The untouched
// starting table gives none. The kWindowsBins table without value lines gives 7 pairs, three for
// driver value 1 and four for 4, so 56 bytes are allocated.
int GetEmulatedBinList(const DevmodeEmulationRules* rules, DWORD* count, DevmodeEmulationBinPair** list) {
  if (!rules || !count || !list) return -1;
  *count = 0;
  *list = nullptr;
  if (!rules->entries || rules->entryCount <= kDmeBin) return 1;
  const DevmodeEmulationEntry& bin = rules->entries[kDmeBin];
  if (!bin.values) return 1;
  DWORD differing = 0;
  for (WORD i = 0; i < bin.valueCount; ++i)
    if (bin.values[i].differs) ++differing;
  if (differing == 0) return 1;
  auto* pairs = static_cast<DevmodeEmulationBinPair*>(
      GlobalAlloc(GMEM_FIXED, static_cast<SIZE_T>(differing) * sizeof(DevmodeEmulationBinPair)));
  if (!pairs) return -3;
  DWORD n = 0;
  for (WORD i = 0; i < bin.valueCount; ++i) {
    if (!bin.values[i].differs) continue;
    pairs[n].driverValue = bin.values[i].driverValue;
    pairs[n].emulatedValue = bin.values[i].emulatedValue;
    ++n;
  }
  *count = n;
  *list = pairs;
  return 1;
}

}  // namespace Qvpf
