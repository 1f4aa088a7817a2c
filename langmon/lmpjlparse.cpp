// The reader of the device's PJL replies. A reply is kept until its form
// feed has come (growing in place, so a long reply read in small pieces is
// not copied again for each piece), then its handler walks it line by line
// and stores what it reads into the status records. Every handler reads
// only within the reply it is given; a malformed line changes nothing.
#include "langmon/lmpjlparse.h"

#include <cstring>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "langmon/lmport.h"

namespace qvlm {
namespace {

// ---- text helpers, all bounded by `end` ----

bool PjlBegins(const char* p, const char* end, const char* key) {
  for (; *key; ++key, ++p)
    if (p >= end || *p != *key) return false;
  return true;
}

// The first byte `c` in [p, end), or null. The lines and replies it looks
// through are short (a few to a hundred bytes), where the C library's
// memchr costs more in its call and set-up than in its search: sixteen
// bytes are compared at a time in place, never reading past `end`.
const char* PjlFind(const char* p, const char* end, char c) {
#if defined(__SSE2__)
  const __m128i wanted = _mm_set1_epi8(c);
  for (; end - p >= 16; p += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const int hits = _mm_movemask_epi8(_mm_cmpeq_epi8(block, wanted));
    if (hits) return p + __builtin_ctz(static_cast<unsigned>(hits));
  }
#endif
  for (; p < end; ++p)
    if (*p == c) return p;
  return nullptr;
}

// The line feed that ends the line at p, or null when the line has none.
const char* PjlLineFeed(const char* p, const char* end) { return PjlFind(p, end, '\n'); }

// The end of the line's content: its carriage return or line feed.
const char* PjlContentEnd(const char* p, const char* end) {
  while (p < end && *p != '\r' && *p != '\n') ++p;
  return p;
}

// Leading decimal digits; false when there are none or they do not fit
// 32 bits.
bool PjlDecimal(const char* p, const char* end, DWORD* value) {
  unsigned long long n = 0;
  const char* start = p;
  while (p < end && *p >= '0' && *p <= '9') {
    n = n * 10 + static_cast<unsigned>(*p - '0');
    if (n > 0xFFFFFFFFull) return false;
    ++p;
  }
  if (p == start) return false;
  *value = static_cast<DWORD>(n);
  return true;
}

struct PjlWord {
  const char* word;
  DWORD value;
};

bool PjlMatchWord(const char* p, const char* end, const PjlWord* words, size_t count, DWORD* value) {
  for (size_t i = 0; i < count; ++i) {
    if (PjlBegins(p, end, words[i].word)) {
      *value = words[i].value;
      return true;
    }
  }
  return false;
}

// The record a reply stores into, found once per name: the names are the
// handlers' own texts, compared by address, and the table lives as long as
// the port. Null when the table does not hold it for the port's model.
StatusRecord* PjlLookUpRecord(PortRecord* port, const char* name) {
  PjlParseState& state = port->pjl;
  if (state.rowCacheTable != port->statusTable || state.rowCacheMask != port->deviceModelMask) {
    state.rowCacheTable = port->statusTable;
    state.rowCacheMask = port->deviceModelMask;
    state.rowCacheCount = 0;
  }
  for (DWORD i = 0; i < state.rowCacheCount; ++i)
    if (state.rowCacheName[i] == name) return static_cast<StatusRecord*>(state.rowCacheRow[i]);
  // (A name the table does not hold for this model is kept as such.)
  StatusRecord* row = FindStatusRecordForMask(name, port->statusTable, port->deviceModelMask);
  if (state.rowCacheCount < kPjlRowCacheSize) {
    state.rowCacheName[state.rowCacheCount] = name;
    state.rowCacheRow[state.rowCacheCount] = row;
    ++state.rowCacheCount;
  }
  return row;
}

// The record found with its value: a record without one gets a cleared
// one (null when that cannot be made).
StatusRecord* PjlWithValue(PortRecord* port, const char* name, StatusRecord* row) {
  if (!row || row->data) return row;
  return FindStatusRecord(name, port->statusTable, port, true);
}

// The port lock around a store, unless the parse holds it already.
void PjlEnterStore(PortRecord* port) {
  if (!port->pjl.lockHeld) EnterMonitorLock(port);
}
void PjlLeaveStore(PortRecord* port) {
  if (!port->pjl.lockHeld) LeaveMonitorLock(port);
}

// Adds a store to the memo of the reply at work, with the record it found
// (for the table and model it was found in); a reply with more stores or
// value bytes than a memo holds is not remembered.
void PjlRecordStore(PortRecord* port, const char* name, StatusRecord* found, const void* value, DWORD size,
                    bool word) {
  PjlParseState::ReplyMemo* memo = port->pjl.recording;
  if (!memo) return;
  if (memo->storeCount == kPjlReplyMemoStores || size > kPjlReplyMemoValues - memo->valueBytes) {
    port->pjl.recording = nullptr;
    return;
  }
  PjlParseState::ReplyMemo::Store& store = memo->stores[memo->storeCount++];
  store.name = name;
  store.row = found;
  store.offset = static_cast<WORD>(memo->valueBytes);
  store.size = static_cast<WORD>(size);
  store.word = word ? 1 : 0;
  std::memcpy(memo->values + memo->valueBytes, value, size);
  memo->valueBytes += size;
}

// The stores into a record found with its value (or null): a 32-bit value,
// and a value of the record's own size.
void PjlStoreWordIn(StatusRecord* row, DWORD value) {
  if (row && row->size == 4 && row->data && !(row->flags & StatusAlways)) {
    // A word compared in place: an unchanged value changes nothing.
    DWORD held = 0;
    std::memcpy(&held, row->data, 4);
    if (held != value) {
      std::memcpy(row->data, &value, 4);
      row->changed = 1;
    }
  } else if (row && StoreStatusValue(row, &value, (row->flags & StatusAlways) != 0)) {
    row->changed = 1;
  }
}
void PjlStoreBytesIn(StatusRecord* row, const void* value, DWORD size) {
  if (row && row->size == size && StoreStatusValue(row, value, false)) row->changed = 1;
}

// Stores a 32-bit value into a record, created when needed; a record the
// database does not hold changes nothing.
void PjlStoreWord(PortRecord* port, const char* name, DWORD value) {
  PjlEnterStore(port);
  StatusRecord* found = PjlLookUpRecord(port, name);
  PjlRecordStore(port, name, found, &value, 4, true);
  PjlStoreWordIn(PjlWithValue(port, name, found), value);
  PjlLeaveStore(port);
}

void PjlStoreBytes(PortRecord* port, const char* name, const void* value, DWORD size) {
  PjlEnterStore(port);
  StatusRecord* found = PjlLookUpRecord(port, name);
  PjlRecordStore(port, name, found, value, size, false);
  PjlStoreBytesIn(PjlWithValue(port, name, found), value, size);
  PjlLeaveStore(port);
}

// ---- line handlers: (text after the key, reply end, next-line cursor) ----

using PjlLineHandler = bool (*)(const char* text, const char* end, const char** next, PjlParseState* state,
                                PortRecord* port);

struct PjlLineRow {
  const char* key;
  PjlLineHandler handler;
  size_t length = std::char_traits<char>::length(key);
  char first = key[0];  // looked at before the key is compared
};

// The rows of a table of lines by the first character of their keys (a
// bit per row), so that a line is compared only with the keys that can
// begin it.
struct PjlKeyIndex {
  DWORD rows[128] = {};
};
template <size_t N>
constexpr PjlKeyIndex PjlIndexOf(const PjlLineRow (&table)[N]) {
  static_assert(N <= 32);
  PjlKeyIndex index;
  for (size_t i = 0; i < N; ++i) index.rows[static_cast<unsigned char>(table[i].first) & 0x7F] |= DWORD{1} << i;
  return index;
}
bool PjlSkipLine(const char* text, const char* end, const char** next, PjlParseState*, PortRecord*) {
  const char* lf = PjlLineFeed(text, end);
  if (!lf) return false;
  *next = lf + 1;
  return true;
}

// DISPLAY="text": the panel text, at most 32 characters, into
// "PrinterDisplay". A value without its closing quote changes nothing.
bool PjlDisplayLine(const char* text, const char* end, const char** next, PjlParseState*, PortRecord* port) {
  const char* lf = PjlLineFeed(text, end);
  if (!lf) return false;
  *next = lf + 1;
  if (!PjlBegins(text, end, "=\"")) return true;
  const char* start = text + 2;
  const char* stop = PjlContentEnd(start, lf);
  if (stop == start || stop[-1] != '"') return true;
  // Enough bytes for 32 characters in any code page.
  const int bytes = static_cast<int>(stop - 1 - start > 256 ? 256 : stop - 1 - start);
  // A text converted lately gives the value made of it then.
  PjlParseState& state = port->pjl;
  const DWORD codePage = GetACP();
  if (state.recording) {
    state.recording->usesCodePage = 1;
    state.recording->codePage = codePage;
  }
  for (const PjlParseState::DisplayMemo& memo : state.displayMemo) {
    if (memo.length != static_cast<DWORD>(bytes) + 1 || memo.codePage != codePage ||
        std::memcmp(memo.text, start, static_cast<size_t>(bytes)) != 0)
      continue;
    PjlStoreBytes(port, "PrinterDisplay", memo.value, sizeof(memo.value));
    return true;
  }
  WCHAR wide[260] = {};
  int count = bytes ? MultiByteToWideChar(CP_ACP, 0, start, bytes, wide, 260) : 0;
  if (count < 0) count = 0;
  if (count > 32) count = 32;
  BYTE value[132] = {};
  const DWORD kind = 16;
  std::memcpy(value, &kind, 4);
  WCHAR panel[32] = {};
  for (int i = 0; i < count; ++i) panel[i] = wide[i] == 0x2713 ? WCH('V') : wide[i];
  if (panel[23] == 0xE001 && panel[31] == 0xE002)
    for (int i = 23; i <= 31; ++i) panel[i] = WCH(' ');
  std::memcpy(value + 4, panel, sizeof(panel));
  PjlStoreBytes(port, "PrinterDisplay", value, sizeof(value));
  PjlParseState::DisplayMemo& memo = state.displayMemo[state.displayMemoNext++ % kPjlDisplayMemoSize];
  static_assert(sizeof(value) == sizeof(memo.value));
  std::memcpy(memo.text, start, static_cast<size_t>(bytes));
  std::memcpy(memo.value, value, sizeof(value));
  memo.length = static_cast<DWORD>(bytes) + 1;
  memo.codePage = codePage;
  return true;
}

// The job lines feed the job tracking.
bool PjlJobStart(const char* text, const char* end, const char** next, PjlParseState* state, PortRecord* port) {
  if (!PjlSkipLine(text, end, next, state, port)) return false;
  JobStartLine(port);
  return true;
}
bool PjlJobEnd(const char* text, const char* end, const char** next, PjlParseState* state, PortRecord* port) {
  if (!PjlSkipLine(text, end, next, state, port)) return false;
  JobEndLine(port);
  return true;
}
bool PjlJobName(const char* text, const char* end, const char** next, PjlParseState* state, PortRecord* port) {
  if (!PjlSkipLine(text, end, next, state, port)) return false;
  const char* stop = PjlContentEnd(text, end);
  if (text >= stop || *text != '=') return true;
  return JobNameLine(port, text + 1, stop);
}

bool PjlJobResult(const char* text, const char* end, const char** next, PjlParseState* state, PortRecord* port) {
  if (!PjlSkipLine(text, end, next, state, port)) return false;
  const char* stop = PjlContentEnd(text, end);
  const char* value = text < stop && *text == '=' ? text + 1 : stop;
  JobResultLine(port, value, stop);
  return true;
}

constexpr PjlLineRow kStatusLines[] = {{"CODE", PjlSkipLine}, {"DISPLAY", PjlDisplayLine}, {"ONLINE", PjlSkipLine}};
constexpr PjlLineRow kEndOfJobLines[] = {{"END", PjlSkipLine}, {"NAME", PjlJobName}, {"PAGE", PjlSkipLine}};
constexpr PjlLineRow kJobLines[] = {{"START", PjlJobStart}, {"END", PjlJobEnd},          {"NAME", PjlJobName},
                                    {"PAGE", PjlSkipLine},  {"DISPLAY", PjlDisplayLine}, {"CANCELED", PjlJobResult},
                                    {"RESULT", PjlJobResult}};
constexpr PjlKeyIndex kStatusIndex = PjlIndexOf(kStatusLines);
constexpr PjlKeyIndex kEndOfJobIndex = PjlIndexOf(kEndOfJobLines);
constexpr PjlKeyIndex kJobIndex = PjlIndexOf(kJobLines);

// Tables A to C: the first key that begins each line; no key, or a line
// a handler does not take, ends the walk short of the reply's end.
int PjlWalkLines(const PjlLineRow* table, const PjlKeyIndex& index, const char* p, const char* end,
                 PjlParseState* state, PortRecord* port) {
  while (p < end) {
    const PjlLineRow* row = nullptr;
    const unsigned char c = static_cast<unsigned char>(*p);
    for (DWORD rows = c < 0x80 ? index.rows[c] : 0; rows && !row; rows &= rows - 1) {
      const PjlLineRow& candidate = table[__builtin_ctz(rows)];
      if (PjlBegins(p, end, candidate.key)) row = &candidate;
    }
    if (!row) return PjlPartial;
    const char* next = nullptr;
    if (!row->handler(p + row->length, end, &next, state, port) || next <= p) return PjlPartial;
    p = next;
  }
  return PjlComplete;
}

// ---- table D: operator-panel variables ----

// The value of a variable line: after the line's first "=", or in an
// INQUIRE reply the line after the key's. Null when there is none.
// (`lf` is the line feed of the variable's line.)
const char* PjlVariableValue(const char* text, const char* lf, const char* end, const PjlParseState* state,
                             const char** valueEnd) {
  const char* value = nullptr;
  if (state->optionMode & 1) {
    value = lf + 1;
    const char* next = PjlLineFeed(value, end);
    *valueEnd = PjlContentEnd(value, next ? next : end);
  } else {
    // (The "=" most often follows the key at once.)
    value = text < lf && *text == '=' ? text : PjlFind(text, lf, '=');
    if (!value) return nullptr;
    ++value;
    // (Its readers stop at the first byte that is not theirs, a carriage
    // return among them: the line feed bounds it.)
    *valueEnd = lf;
  }
  return value;
}

// A variable line needs its line feed (its tab lines follow it in a whole
// reply, which is all a handler sees).
bool PjlVariableComplete(const char* text, const char* end) { return PjlLineFeed(text, end) != nullptr; }

constexpr PjlWord kOnOff[] = {{"ON", 1}, {"OFF", 0}};

bool PjlWordVariable(const char* text, const char* end, PjlParseState* state, PortRecord* port, const char* record,
                     const PjlWord* words, size_t count) {
  const char* lf = PjlLineFeed(text, end);
  if (!lf) return false;
  const char* valueEnd = nullptr;
  const char* value = PjlVariableValue(text, lf, end, state, &valueEnd);
  DWORD number = 0;
  if (value && PjlMatchWord(value, valueEnd, words, count, &number)) PjlStoreWord(port, record, number);
  return true;
}

bool PjlDecimalVariable(const char* text, const char* end, PjlParseState* state, PortRecord* port, const char* record,
                        DWORD low, DWORD high) {
  const char* lf = PjlLineFeed(text, end);
  if (!lf) return false;
  const char* valueEnd = nullptr;
  const char* value = PjlVariableValue(text, lf, end, state, &valueEnd);
  DWORD number = 0;
  if (value && PjlDecimal(value, valueEnd, &number) && number >= low && number <= high)
    PjlStoreWord(port, record, number);
  return true;
}

bool PjlCopies(const char* t, const char* e, const char**, PjlParseState* s, PortRecord* p) {
  return PjlDecimalVariable(t, e, s, p, "OppCopies", 1, 999);
}
bool PjlOrientation(const char* t, const char* e, const char**, PjlParseState* s, PortRecord* p) {
  constexpr PjlWord words[] = {{"PORTRAIT", 0}, {"PORTLAIT", 0}, {"LANDSCAPE", 1}};
  return PjlWordVariable(t, e, s, p, "OppOrientation", words, 3);
}
bool PjlRet(const char* t, const char* e, const char**, PjlParseState* s, PortRecord* p) {
  constexpr PjlWord words[] = {{"MEDIUM", 1}, {"OFF", 0}};
  return PjlWordVariable(t, e, s, p, "OppRet", words, 2);
}
bool PjlEconoMode(const char* t, const char* e, const char**, PjlParseState* s, PortRecord* p) {
  return PjlWordVariable(t, e, s, p, "OppEconoMode", kOnOff, 2);
}
bool PjlPowerSave(const char* t, const char* e, const char**, PjlParseState* s, PortRecord* p) {
  const bool second = t < e && *t == '2';
  return PjlWordVariable(t, e, s, p, second ? "OppPowerSave2" : "OppPowerSave", kOnOff, 2);
}
bool PjlPowerSaveTime(const char* t, const char* e, const char**, PjlParseState* s, PortRecord* p) {
  const bool second = t < e && *t == '2';
  return PjlDecimalVariable(t, e, s, p, second ? "OppPowerSaveTime2" : "OppPowerSaveTime", 0, 0xFFFFFFFF);
}
bool PjlTimeout(const char* t, const char* e, const char**, PjlParseState* s, PortRecord* p) {
  return PjlDecimalVariable(t, e, s, p, "OppTimeout", 0, 0xFFFFFFFF);
}
bool PjlDuplex(const char* t, const char* e, const char**, PjlParseState* s, PortRecord* p) {
  constexpr PjlWord words[] = {{"OFF", 0}, {"ON", 1}};
  return PjlWordVariable(t, e, s, p, "OppDuplex", words, 2);
}
bool PjlBindPosition(const char* t, const char* e, const char**, PjlParseState* s, PortRecord* p) {
  constexpr PjlWord words[] = {{"LONGEDGE1", 0}, {"SHORTEDGE1", 1}, {"LONGEDGE2", 2}, {"SHORTEDGE2", 3}};
  return PjlWordVariable(t, e, s, p, "OppBindPosition", words, 4);
}
bool PjlOutBin(const char* t, const char* e, const char**, PjlParseState* s, PortRecord* p) {
  constexpr PjlWord words[] = {{"OUTTRAY1", 1}, {"OUTTRAY2", 2}};
  return PjlWordVariable(t, e, s, p, "OppOuttray", words, 2);
}
bool PjlPaper(const char* t, const char* e, const char**, PjlParseState* s, PortRecord* p) {
  if (PjlBegins(t, e, "SORT")) return PjlWordVariable(t, e, s, p, "OppPaperSort", kOnOff, 2);
  if (PjlBegins(t, e, "TYPE")) {
    constexpr PjlWord words[] = {{"NORMAL", 16}, {"HEAVY", 18}, {"OHP", 2},     {"CARD", 3},     {"RECYCLE", 16},
                                 {"COATED", 17}, {"LABEL", 6},  {"ENVELOPE", 7}, {"MLIGHT", 11}, {"COATED2", 17},
                                 {"SHEAVY", 18}, {"NOSEL", 14}, {"USER", 19}};
    static const char* const records[] = {"OppPaperType",  "OppPaperType1", "OppPaperType2",
                                          "OppPaperType3", "OppPaperType4", "OppPaperType5"};
    const char digit = t + 4 < e ? t[4] : 0;
    const char* record = digit >= '1' && digit <= '5' ? records[digit - '0'] : records[0];
    return PjlWordVariable(t, e, s, p, record, words, sizeof(words) / sizeof(words[0]));
  }
  // PAPERFEED and the paper itself feed records the database does not hold.
  return PjlVariableComplete(t, e);
}
bool PjlIntray(const char* t, const char* e, const char**, PjlParseState* s, PortRecord* p) {
  if (PjlBegins(t, e, "MTDIR")) {
    constexpr PjlWord words[] = {{"SHORT", 0}, {"LONG", 1}};
    return PjlWordVariable(t, e, s, p, "OppIntrayMTDir", words, 2);
  }
  // The tray, its fixed mark and the multipurpose size are not held.
  return PjlVariableComplete(t, e);
}

// Longer keys first, so that a line is taken by the longest key that
// begins it ("POWERSAVETIME" before "POWERSAVE").
constexpr PjlLineRow kVariableLines[] = {
    {"POWERSAVETIME", PjlPowerSaveTime}, {"BINDPOSITION", PjlBindPosition}, {"ORIENTATION", PjlOrientation},
    {"ECONOMODE", PjlEconoMode},         {"POWERSAVE", PjlPowerSave},       {"TIMEOUT", PjlTimeout},
    {"COPIES", PjlCopies},               {"INTRAY", PjlIntray},             {"DUPLEX", PjlDuplex},
    {"OUTBIN", PjlOutBin},               {"PAPER", PjlPaper},               {"RET", PjlRet},
};

// ---- table E: configuration ----

bool PjlConfigIntray(const char* t, const char* e, const char**, PjlParseState*, PortRecord* p) {
  const char* lf = PjlLineFeed(t, e);
  if (!lf) return false;
  DWORD tray = 0;
  const char* q = t;
  if (!PjlDecimal(q, lf, &tray) || tray > 0xFFFF) return true;
  while (q < lf && *q >= '0' && *q <= '9') ++q;
  while (q < lf && *q == ' ') ++q;
  if (!PjlBegins(q, lf, "TYPE")) return true;
  const char* equals = PjlFind(q, lf, '=');
  if (!equals) return true;
  constexpr PjlWord words[] = {{"LARGE", 3}, {"NORMAL", 2}};
  DWORD type = 0;
  if (PjlMatchWord(equals + 1, lf, words, 2, &type))
    SetPrinterBinType(static_cast<WORD>(tray), static_cast<WORD>(type), p);
  return true;
}
bool PjlConfigDuplex(const char* t, const char* e, const char**, PjlParseState*, PortRecord* p) {
  if (!PjlLineFeed(t, e)) return false;
  AddPrinterOption(1, 1, 0, p);
  return true;
}
bool PjlConfigOutTrays(const char* t, const char* e, const char**, PjlParseState*, PortRecord* p) {
  const char* lf = PjlLineFeed(t, e);
  if (!lf) return false;
  while (t < lf && (*t == '=' || *t == ' ')) ++t;
  if (PjlBegins(t, lf, "OUTTRAY2")) AddPrinterOption(6001, 6001, 0, p);
  return true;
}
bool PjlConfigSkip(const char* t, const char* e, const char**, PjlParseState*, PortRecord*) {
  return PjlLineFeed(t, e) != nullptr;
}

constexpr PjlLineRow kConfigLines[] = {{"OUT TRAYS", PjlConfigOutTrays}, {"LANGUAGES", PjlConfigSkip},
                                       {"USTATUS", PjlConfigSkip},       {"INTRAY", PjlConfigIntray},
                                       {"DUPLEX", PjlConfigDuplex},      {"MEMORY", PjlConfigSkip},
                                       {"PAPER", PjlConfigSkip}};

constexpr PjlKeyIndex kVariableIndex = PjlIndexOf(kVariableLines);
constexpr PjlKeyIndex kConfigIndex = PjlIndexOf(kConfigLines);

// Tables D and E: a line and the tab-indented lines after it form one
// entry; a line without key is passed over. The longest key that begins
// the line takes it (the first of the table among keys as long).
int PjlWalkEntries(const PjlLineRow* table, const PjlKeyIndex& index, const char* p, const char* end,
                   PjlParseState* state, PortRecord* port) {
  while (p < end) {
    const PjlLineRow* row = nullptr;
    size_t best = 0;
    const unsigned char c = static_cast<unsigned char>(*p);
    for (DWORD rows = c < 0x80 ? index.rows[c] : 0; rows; rows &= rows - 1) {
      const PjlLineRow& candidate = table[__builtin_ctz(rows)];
      if (candidate.length > best && PjlBegins(p, end, candidate.key)) {
        row = &candidate;
        best = candidate.length;
      }
    }
    // The entry's line is found once; its handler reads within it.
    const char* lf = PjlLineFeed(p, end);
    const char* lineEnd = lf ? lf + 1 : end;
    const char* next = nullptr;
    if (row && !row->handler(p + best, lineEnd, &next, state, port)) return PjlPartial;
    p = lineEnd;
    while (p < end && *p == '\t') {
      lf = PjlLineFeed(p, end);
      p = lf ? lf + 1 : end;
    }
  }
  return PjlComplete;
}

// ---- reply handlers: (reply body, its end) ----

using PjlReplyHandler = int (*)(const char* body, const char* end, PjlParseState* state, PortRecord* port,
                                DWORD* readerFlags);

int PjlStatusReply(const char* b, const char* e, PjlParseState* s, PortRecord* p, DWORD*) {
  return PjlWalkLines(kStatusLines, kStatusIndex, b, e, s, p);
}
int PjlEndOfJobReply(const char* b, const char* e, PjlParseState* s, PortRecord* p, DWORD*) {
  return PjlWalkLines(kEndOfJobLines, kEndOfJobIndex, b, e, s, p);
}
int PjlJobReply(const char* b, const char* e, PjlParseState* s, PortRecord* p, DWORD*) {
  return PjlWalkLines(kJobLines, kJobIndex, b, e, s, p);
}
// The page count of the job being printed: one non-zero number followed by
// the form feed.
int PjlPageReply(const char* b, const char* e, PjlParseState*, PortRecord* p, DWORD*) {
  const char* lf = PjlLineFeed(b, e);
  const char* stop = PjlContentEnd(b, lf ? lf : e);
  DWORD pages = 0;
  if ((!lf || lf + 1 == e) && PjlDecimal(b, stop, &pages) && pages) JobPageCount(p, pages);
  return PjlComplete;
}

int PjlPageCountReply(const char* b, const char* e, PjlParseState*, PortRecord* p, DWORD*) {
  const char* lf = PjlLineFeed(b, e);
  // One line, followed directly by the form feed.
  if (!lf || lf + 1 != e) return PjlComplete;
  const char* stop = PjlContentEnd(b, lf);
  DWORD count = 0;
  if (stop - b > 10 && PjlDecimal(b + 10, stop, &count)) PjlStoreWord(p, "PageCount", count);
  return PjlComplete;
}

int PjlVariablesReply(const char* b, const char* e, PjlParseState* s, PortRecord* p, DWORD* flags) {
  const int result = PjlWalkEntries(kVariableLines, kVariableIndex, b, e, s, p);
  if (result == PjlComplete && flags) *flags |= PjlVariablesRead;
  return result;
}

// The text starts with the variable's name, one character after
// "@PJL INQUIRE"; its value is on the next line.
int PjlInquireReply(const char* b, const char* e, PjlParseState* s, PortRecord* p, DWORD*) {
  const PjlLineRow* row = nullptr;
  size_t best = 0;
  for (const PjlLineRow& candidate : kVariableLines) {
    const size_t n = candidate.length;
    if (n > best && PjlBegins(b, e, candidate.key)) {
      row = &candidate;
      best = n;
    }
  }
  if (!row) return PjlComplete;
  s->optionMode |= 1;
  const char* next = nullptr;
  row->handler(b + best, e, &next, s, p);
  s->optionMode &= ~DWORD{1};
  return PjlComplete;
}

int PjlConfigReply(const char* b, const char* e, PjlParseState* s, PortRecord* p, DWORD*) {
  RemovePrinterOption(1001, 1001, p);
  RemovePrinterOption(1, 1, p);
  return PjlWalkEntries(kConfigLines, kConfigIndex, b, e, s, p);
}

int PjlAssetPlateReply(const char* b, const char* e, PjlParseState*, PortRecord* p, DWORD*) {
  char plate[8] = {};
  const char* stop = PjlContentEnd(b, e);
  const size_t n = static_cast<size_t>(stop - b) < 7 ? static_cast<size_t>(stop - b) : 7;
  std::memcpy(plate, b, n);
  std::memcpy(p->assetPlate, plate, sizeof(plate));
  if (p->refreshRequested) {
    EnterMonitorLock(p);
    StatusRecord* row = FindStatusRecord("AssetPlate", p->statusTable, p, true);
    if (row && row->data && std::memcmp(row->data, plate, 8) != 0) {
      std::memcpy(row->data, plate, 8);
      row->changed = 1;
    }
    LeaveMonitorLock(p);
  }
  return PjlComplete;
}

int PjlLanguageReply(const char* b, const char* e, PjlParseState*, PortRecord* p, DWORD*) {
  static const char* const names[] = {"ENGLISH", "FRENCH",   "GERMAN",     "ITALIAN", "SPANISH",   "DANISH",  "DUTCH",
                                      "FINNISH", "NORWEGIAN", "POLISH",    "PORTUGUESE", "SWEDISH", "CHINESE",
                                      "JAPANESE", "BRAZILIAN", "RUSSIAN",  "TURKISH", "CZECH",     "HUNGARIAN"};
  const char* stop = e - b > 16 ? b + 16 : e;
  DWORD language = 0;
  for (DWORD i = 0; i < sizeof(names) / sizeof(names[0]) && !language; ++i)
    if (PjlBegins(b, stop, names[i])) language = i + 1;
  p->displayLanguage = language;
  if (p->refreshRequested) PjlStoreWord(p, "DisplayLang", language);
  return PjlComplete;
}

struct PjlReplyRow {
  const char* prefix;
  PjlReplyHandler handler;
  // The reply's memo, for a reply whose whole effect is its stores (and
  // the reader flags it sets); -1 for one read every time.
  int memo = -1;
};

constexpr const char* kInquirePrefix = "@PJL INQUIRE";

constexpr PjlReplyRow kReplyTable[] = {
    {"@PJL INFO STATUS", PjlStatusReply, 0},       {"@PJL USTATUS EOJ", PjlEndOfJobReply},
    {"@PJL USTATUS DEVICE", PjlStatusReply, 1},    {"@PJL USTATUS JOB", PjlJobReply},
    {"@PJL USTATUS PAGE", PjlPageReply},           {"@PJL INFO PAGECOUNT", PjlPageCountReply, 2},
    {"@PJL INFO VARIABLES", PjlVariablesReply, 3}, {kInquirePrefix, PjlInquireReply},
    {"@PJL INFO CONFIG", PjlConfigReply},       {"@PJL INFO ASSETPLATE", PjlAssetPlateReply},
    {"@PJL DINQUIRE LANG", PjlLanguageReply},
};
constexpr int kReplyRows = static_cast<int>(sizeof(kReplyTable) / sizeof(kReplyTable[0]));

// Each row's prefix length, kept beside the table.
constexpr size_t PjlLengthOf(int row) { return std::char_traits<char>::length(kReplyTable[row].prefix); }
constexpr size_t kReplyPrefixLength[] = {PjlLengthOf(0), PjlLengthOf(1), PjlLengthOf(2), PjlLengthOf(3),
                                         PjlLengthOf(4), PjlLengthOf(5), PjlLengthOf(6), PjlLengthOf(7),
                                         PjlLengthOf(8), PjlLengthOf(9), PjlLengthOf(10)};
static_assert(kReplyRows == 11 && sizeof(kReplyPrefixLength) / sizeof(kReplyPrefixLength[0]) == 11);
constexpr size_t kShortestPrefix = 12;  // "@PJL INQUIRE"

// The one row whose prefix the reply may begin with, or -1. No prefix
// begins another, so a reply begins with at most one of them, and three of
// its characters tell which: the sixth, then the eighth or eleventh of an
// "@PJL I" reply and the fourteenth of an "@PJL U" one (`available` is
// the reply's length; a reply shorter than a row's prefix cannot be of it).
constexpr int PjlCandidateRow(const char* text, size_t available) {
  if (available < kShortestPrefix) return -1;
  switch (text[5]) {
    case 'D':
      return 10;
    case 'U':
      if (available < 16) return -1;
      switch (text[13]) {
        case 'E': return 1;
        case 'D': return 2;
        case 'J': return 3;
        case 'P': return 4;
        default: return -1;
      }
    case 'I':
      if (text[7] == 'Q') return 7;
      switch (text[10]) {
        case 'S': return 0;
        case 'P': return 5;
        case 'V': return 6;
        case 'C': return 8;
        case 'A': return 9;
        default: return -1;
      }
    default:
      return -1;
  }
}

// Every row is the candidate of its own prefix (it reads only characters
// within the prefix, so also of every text that begins with it), and no
// prefix begins another; the prefixes are 12 to 24 bytes, as PjlSamePrefix
// compares them.
constexpr bool PjlRowsTold() {
  for (int i = 0; i < kReplyRows; ++i) {
    const size_t length = kReplyPrefixLength[i];
    if (length < kShortestPrefix || length > 24) return false;
    if (PjlCandidateRow(kReplyTable[i].prefix, length) != i) return false;
    for (int j = 0; j < kReplyRows; ++j) {
      if (j == i || kReplyPrefixLength[j] < length) continue;
      size_t k = 0;
      while (k < length && kReplyTable[i].prefix[k] == kReplyTable[j].prefix[k]) ++k;
      if (k == length) return false;
    }
  }
  return true;
}
static_assert(PjlRowsTold());

// Each memo serves one row.
constexpr bool PjlMemosApart() {
  for (int i = 0; i < kReplyRows; ++i) {
    if (kReplyTable[i].memo < -1 || kReplyTable[i].memo >= static_cast<int>(kPjlReplyMemoRows)) return false;
    for (int j = i + 1; j < kReplyRows; ++j)
      if (kReplyTable[i].memo >= 0 && kReplyTable[i].memo == kReplyTable[j].memo) return false;
  }
  return true;
}
static_assert(PjlMemosApart());

std::uint64_t PjlEightBytes(const char* p) {
  std::uint64_t word = 0;
  std::memcpy(&word, p, 8);
  return word;
}

// Whether `text` (at least `length` bytes) begins with `prefix` of 12 to
// 24 bytes, compared eight bytes at a time: the first eight, the next eight
// when it is longer than sixteen, and the last eight.
bool PjlSamePrefix(const char* text, const char* prefix, size_t length) {
  if (PjlEightBytes(text) != PjlEightBytes(prefix)) return false;
  if (length > 16 && PjlEightBytes(text + 8) != PjlEightBytes(prefix + 8)) return false;
  return PjlEightBytes(text + length - 8) == PjlEightBytes(prefix + length - 8);
}

inline int PjlFindReplyRow(const char* text, const char* end) {
  const size_t available = static_cast<size_t>(end - text);
  const int row = PjlCandidateRow(text, available);
  if (row < 0) return -1;
  const size_t length = kReplyPrefixLength[row];
  return length <= available && PjlSamePrefix(text, kReplyTable[row].prefix, length) ? row : -1;
}

// Keeps `count` more bytes of the reply; false when it would pass the
// limit or memory runs out.
bool PjlKeep(PjlParseState* state, const char* bytes, size_t count) {
  const size_t needed = state->pendingLength + count;
  if (needed > kPjlReplyLimit) return false;
  if (needed > state->pendingCapacity) {
    size_t capacity = state->pendingCapacity ? state->pendingCapacity : 256;
    while (capacity < needed) capacity *= 2;
    if (capacity > kPjlReplyLimit) capacity = kPjlReplyLimit;
    auto* grown = static_cast<char*>(HeapAllocCleared(capacity));
    if (!grown) return false;
    if (state->pendingLength) std::memcpy(grown, state->pendingText, state->pendingLength);
    HeapFreeIfAny(state->pendingText);
    state->pendingText = grown;
    state->pendingCapacity = static_cast<DWORD>(capacity);
  }
  if (count) std::memcpy(state->pendingText + state->pendingLength, bytes, count);
  state->pendingLength = static_cast<DWORD>(needed);
  return true;
}

// Forgets the kept reply; its block stays for the next one.
void PjlForget(PjlParseState* state) {
  state->pendingLength = 0;
  state->pendingMark = 0;
  state->pendingFirstLine = 0;
}

// Drops the reply at work: up to the form feed when one came (the cursor
// then stands after it), else from here on until the next one.
int PjlDrop(PortRecord* port, PjlParseState* state, const char* ff, const char* text, size_t length, size_t* cursor) {
  ResetPjlParseState(port, state, false);
  if (ff) {
    *cursor = static_cast<size_t>(ff + 1 - text);
    return PjlConsumed;
  }
  state->skipMark = 1;
  *cursor = length;
  return PjlSkipping;
}

// The memo that may hold a reply of `row` read into the port's own state,
// or null (an INQUIRE reply's mode of reading a variable never reaches a
// remembered reply).
inline PjlParseState::ReplyMemo* PjlMemoOf(int row, PjlParseState* state, PortRecord* port) {
  const int slot = kReplyTable[row].memo;
  if (slot < 0 || state != &port->pjl || state->optionMode) return nullptr;
  return &state->replyMemo[slot];
}

// Whether the memo holds the reply [text, text + length).
inline bool PjlRemembers(const PjlParseState::ReplyMemo& memo, const char* text, size_t length) {
  return memo.length && memo.length == length && (!memo.usesCodePage || memo.codePage == GetACP()) &&
         std::memcmp(memo.text, text, length) == 0;
}

// The same reply again: its stores once more, in their order, into the
// records they were made to (those found then while the table and model
// are the same, else found again by name) as the store functions make
// them, under one hold of the port lock.
int PjlReplay(const PjlParseState::ReplyMemo& memo, int row, PjlParseState* state, PortRecord* port,
              DWORD* readerFlags) {
  state->currentRow = row;
  const bool found = memo.rowsTable == port->statusTable && memo.rowsMask == port->deviceModelMask;
  PjlEnterStore(port);
  for (DWORD i = 0; i < memo.storeCount; ++i) {
    const PjlParseState::ReplyMemo::Store& store = memo.stores[i];
    StatusRecord* looked = found ? static_cast<StatusRecord*>(store.row) : PjlLookUpRecord(port, store.name);
    StatusRecord* record = PjlWithValue(port, store.name, looked);
    if (store.word) {
      DWORD value = 0;
      std::memcpy(&value, memo.values + store.offset, 4);
      PjlStoreWordIn(record, value);
    } else {
      PjlStoreBytesIn(record, memo.values + store.offset, store.size);
    }
  }
  PjlLeaveStore(port);
  if (readerFlags) *readerFlags |= memo.readerFlags;
  state->lastResult = static_cast<DWORD>(memo.result);
  return memo.result;
}

// Reads the reply [text, end) of `row` and remembers it in `memo` when
// there is one and it fits.
int PjlRead(const char* text, const char* end, int row, PjlParseState::ReplyMemo* memo, PjlParseState* state,
            PortRecord* port, DWORD* readerFlags) {
  const PjlReplyRow& entry = kReplyTable[row];
  // (The prefix holds no line feed.)
  const char* lf = PjlLineFeed(text + kReplyPrefixLength[row], end);
  if (!lf) return PjlPartial;
  state->currentRow = row;
  const char* body = lf + 1;
  if (entry.prefix == kInquirePrefix) {
    // A reply must name its variable.
    body = text + kReplyPrefixLength[row] + 1;
    if (body > lf) return PjlComplete;
  }
  const size_t length = static_cast<size_t>(end - text);
  if (!memo || length > kPjlReplyMemoText) {
    const int result = entry.handler(body, end, state, port, readerFlags);
    state->lastResult = static_cast<DWORD>(result);
    return result;
  }
  // The memo is filled while the handler stores.
  memo->length = 0;
  memo->usesCodePage = 0;
  memo->storeCount = 0;
  memo->valueBytes = 0;
  memo->rowsTable = port->statusTable;
  memo->rowsMask = port->deviceModelMask;
  state->recording = memo;
  DWORD set = 0;
  const int result = entry.handler(body, end, state, port, &set);
  if (readerFlags) *readerFlags |= set;
  if (state->recording == memo) {
    memo->result = result;
    memo->readerFlags = set;
    std::memcpy(memo->text, text, length);
    memo->length = static_cast<DWORD>(length);
  }
  state->recording = nullptr;
  state->lastResult = static_cast<DWORD>(result);
  return result;
}

// DispatchPjlResponse, inlined into the reader.
inline int PjlDispatch(const char* text, const char* end, PjlParseState* state, PortRecord* port,
                       DWORD* readerFlags) {
  const int row = PjlFindReplyRow(text, end);
  if (row < 0) return PjlPartial;
  PjlParseState::ReplyMemo* memo = PjlMemoOf(row, state, port);
  if (memo && PjlRemembers(*memo, text, static_cast<size_t>(end - text)))
    return PjlReplay(*memo, row, state, port, readerFlags);
  return PjlRead(text, end, row, memo, state, port, readerFlags);
}

// ResetPjlParseState, inlined into the reader's loop.
inline void PjlReset(PjlParseState* state) {
  PjlForget(state);
  state->lastResult = PjlComplete;
  state->skipMark = 0;
  state->optionMode = 0;
  state->repeatMark = 0;
  state->lineCounter = 0;
  state->currentRow = -1;
}

// Reads the whole replies from p on where they stand (`ff` the first one's
// form feed, or null when not yet looked for), up to the first that is not
// whole in the piece, or only the first with publication; the cursor
// stands after the last one read. The last one's result (PjlComplete when
// none was read).
int PjlReadWhole(const char* text, size_t length, size_t* cursor, const char* p, const char* ff, PjlParseState* state,
                 PortRecord* port, DWORD* readerFlags, bool publish) {
  // A remembered reply is known by its bytes and the form feed after
  // them, without looking for the form feed first (the remembered bytes
  // hold none). The prefixes hold no form feed either: a reply's row is
  // the same whether looked for up to its form feed or to the piece's
  // end.
  const char* const end = text + length;
  int dispatched = PjlComplete;
  for (;;) {
    const int row = PjlFindReplyRow(p, end);
    PjlParseState::ReplyMemo* memo = row >= 0 ? PjlMemoOf(row, state, port) : nullptr;
    bool remembered = false;
    if (memo && memo->length) {
      const size_t n = memo->length;
      remembered = (ff ? ff == p + n : n < static_cast<size_t>(end - p) && p[n] == '\f') &&
                   PjlRemembers(*memo, p, n);
      if (remembered) ff = p + n;
    }
    if (!ff) {
      ff = PjlFind(p, end, '\f');
      if (!ff || static_cast<size_t>(ff - p) > kPjlReplyLimit) break;
    }
    *cursor = static_cast<size_t>(ff + 1 - text);
    DWORD flags = readerFlags ? *readerFlags : 0;
    if (remembered) dispatched = PjlReplay(*memo, row, state, port, &flags);
    else if (row >= 0) dispatched = PjlRead(p, ff, row, memo, state, port, &flags);
    else dispatched = PjlPartial;
    if (readerFlags) *readerFlags = flags;
    PjlReset(state);
    if (publish || state->pendingMark || state->skipMark || *cursor >= length) break;
    p = text + *cursor;
    ff = nullptr;
  }
  return dispatched;
}

}  // namespace

void ResetPjlParseState(PortRecord*, PjlParseState* state, bool) { PjlReset(state); }

void FreePjlParseState(PjlParseState* state) {
  PjlForget(state);
  HeapFreeIfAny(state->pendingText);
  state->pendingText = nullptr;
  state->pendingCapacity = 0;
}

int DispatchPjlResponse(const char* text, size_t length, PjlParseState* state, PortRecord* port,
                        DWORD* readerFlags) {
  return PjlDispatch(text, text + length, state, port, readerFlags);
}

int ParsePjlResponses(const char* text, size_t length, size_t* cursor, PortRecord* port, DWORD* readerFlags,
                      bool publish) {
  if (!port || !cursor || *cursor > length || (length && !text)) return PjlFailed;
  PjlParseState* state = &port->pjl;
  EnterMonitorLock(port);
  ++state->lockHeld;
  const char* p = text + *cursor;
  const size_t rest = length - *cursor;
  const char* ff = rest ? PjlFind(p, p + rest, '\f') : nullptr;
  int result = PjlConsumed;
  if (state->skipMark) {
    if (ff) {
      state->skipMark = 0;
      state->lastResult = PjlComplete;
      *cursor = static_cast<size_t>(ff + 1 - text);
      result = PjlConsumed;
    } else {
      *cursor = length;
      result = PjlSkipping;
    }
  } else if (rest == 0) {
    // Nothing new: a reply that stays the same after an earlier piece is
    // given up and dropped up to its form feed.
    if (state->pendingMark) {
      if (state->repeatMark) {
        ResetPjlParseState(port, state, false);
        state->skipMark = 1;
      } else {
        state->repeatMark = 1;
      }
      result = PjlIncomplete;
    }
  } else if (!state->pendingMark && ff && static_cast<size_t>(ff - p) <= kPjlReplyLimit) {
    // A whole reply within the piece: read where it stands. Without
    // publication the whole replies after it in the piece are read in the
    // same call.
    const int dispatched = PjlReadWhole(text, length, cursor, p, ff, state, port, readerFlags, publish);
    result = PjlConsumed;
    if (dispatched == PjlComplete && publish) {
      --state->lockHeld;
      LeaveMonitorLock(port);
      PublishStatusRecords(port);
      SeedErrorRecords(port, true);
      PublishPrinterStatus(port);
      return result;
    }
  } else {
    const size_t take = ff ? static_cast<size_t>(ff - p) : rest;
    const bool earlier = state->pendingMark != 0;
    if (!PjlKeep(state, p, take)) {
      // Longer than any reply: dropped up to its form feed.
      result = PjlDrop(port, state, ff, text, length, cursor);
    } else {
      state->repeatMark = earlier ? 1 : 0;
      state->pendingMark = 1;
      state->lastResult = PjlPartial;
      const char* begin = state->pendingText;
      const char* end = begin + state->pendingLength;
      if (!state->pendingFirstLine) {
        const int row = PjlFindReplyRow(begin, end);
        const bool lineDone = PjlLineFeed(begin, end) != nullptr;
        if (row >= 0 && lineDone) {
          state->pendingFirstLine = 1;
          state->currentRow = row;
        } else if (row < 0 && (*begin != '@' || lineDone || ff)) {
          // A reply without handler.
          result = PjlDrop(port, state, ff, text, length, cursor);
          --state->lockHeld;
          LeaveMonitorLock(port);
          return result;
        }
      }
      if (!ff) {
        *cursor = length;
        result = PjlIncomplete;
      } else {
        *cursor = static_cast<size_t>(ff + 1 - text);
        DWORD flags = readerFlags ? *readerFlags : 0;
        const int dispatched =
            state->pendingFirstLine ? PjlDispatch(begin, end, state, port, &flags) : PjlPartial;
        if (readerFlags) *readerFlags = flags;
        // A reply whose form feed has come is whole: one its handler finds
        // short met a line it does not know and is dropped here, with what
        // its known lines gave kept.
        PjlReset(state);
        result = PjlConsumed;
        if (dispatched == PjlComplete && publish) {
          --state->lockHeld;
          LeaveMonitorLock(port);
          PublishStatusRecords(port);
          SeedErrorRecords(port, true);
          PublishPrinterStatus(port);
          return result;
        }
        // Without publication the whole replies after it in the piece are
        // read in the same call, under the same hold of the lock.
        if (!publish && *cursor < length)
          PjlReadWhole(text, length, cursor, text + *cursor, nullptr, state, port, readerFlags, false);
      }
    }
  }
  --state->lockHeld;
  LeaveMonitorLock(port);
  return result;
}

}  // namespace qvlm
