// Code pages of the platform: MultiByteToWideChar, WideCharToMultiByte, the
// lead-byte and code-page queries and the configurable ANSI code page.
//
// The single- and double-byte code pages run on tables that are built once
// per process from the host's iconv: a decoding table (byte or byte pair to
// UTF-16) and an encoding table (UTF-16 unit to bytes, marked exact when the
// bytes decode back to the same unit and best-fit otherwise). The platform's
// own tables differ from iconv's in a few places, which are patched after the
// build; see FixUp. UTF-8 is converted here; UTF-7 goes through iconv as a
// stream.
#include <iconv.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/internal.h"
#include "platform/testhooks.h"
#include "platform/winstring.h"

namespace {

// ---------------------------------------------------------------------------
// The code pages.

struct ByteRange {
  BYTE first;
  BYTE last;
};

// GetTable turns a pointer to a row back into its index, so a definition has to be an element of
// `kCodePages` and not a copy. The name goes to iconv_open as it is; a page whose name the host
// refuses counts as unavailable. Unused range slots stay {0, 0}.
struct CodePageDef {
  UINT codePage;
  const char* iconvName;
  bool dbcs;
  ByteRange lead[2];        // lead-byte ranges of a double-byte code page
  ByteRange trail[3];       // ranges of valid trail bytes
  char16_t unicodeDefault;  // what an undefined byte sequence decodes to
};

// clang-format off
constexpr CodePageDef kCodePages[] = {
    {437, "CP437", false, {}, {}, u'?'},
    {932, "CP932", true, {{0x81, 0x9F}, {0xE0, 0xFC}}, {{0x40, 0x7E}, {0x80, 0xFC}, {0, 0}}, 0x30FB},
    {936, "CP936", true, {{0x81, 0xFE}, {0, 0}}, {{0x40, 0x7E}, {0x80, 0xFE}, {0, 0}}, u'?'},
    {949, "CP949", true, {{0x81, 0xFE}, {0, 0}}, {{0x41, 0x5A}, {0x61, 0x7A}, {0x81, 0xFE}}, u'?'},
    {950, "CP950", true, {{0x81, 0xFE}, {0, 0}}, {{0x40, 0x7E}, {0xA1, 0xFE}, {0, 0}}, u'?'},
    {1250, "CP1250", false, {}, {}, u'?'},
    {1251, "CP1251", false, {}, {}, u'?'},
    {1252, "CP1252", false, {}, {}, u'?'},
    {1253, "CP1253", false, {}, {}, u'?'},
    {1254, "CP1254", false, {}, {}, u'?'},
    {1255, "CP1255", false, {}, {}, u'?'},
    {1256, "CP1256", false, {}, {}, u'?'},
    {1257, "CP1257", false, {}, {}, u'?'},
    {1258, "CP1258", false, {}, {}, u'?'},
    {20127, "ANSI_X3.4-1968", false, {}, {}, u'?'},
    {28591, "ISO-8859-1", false, {}, {}, u'?'},
};
// clang-format on
constexpr size_t kCodePageCount = sizeof(kCodePages) / sizeof(kCodePages[0]);
// Used when QV_ANSI_CODEPAGE is missing or unusable, and again after a reset.
constexpr UINT kDefaultAnsiCodePage = 1252;
constexpr UINT kOemCodePage = 437;

// A range whose `last` is 0 is an empty slot. Without that test byte 0 would fall inside {0, 0}
// and count as a member.
bool InRanges(const ByteRange* ranges, size_t count, BYTE b) {
  for (size_t i = 0; i < count; ++i)
    if (ranges[i].last && b >= ranges[i].first && b <= ranges[i].last) return true;
  return false;
}

// False for every byte of a single-byte page. In 932 the two ranges leave a gap, so 0xB1 is a
// character of its own while 0x81 and 0xE0 open a pair.
bool IsLead(const CodePageDef& def, BYTE b) { return def.dbcs && InRanges(def.lead, 2, b); }
// DecodeTable asks this to decide how far to move past an unmapped pair. Build does not use it:
// there iconv alone decides which pairs exist.
bool IsTrail(const CodePageDef& def, BYTE b) { return InRanges(def.trail, 3, b); }

// ---------------------------------------------------------------------------
// Tables.

enum EncodeKind : unsigned char { kNone, kExact, kBestFit };

// Both directions of one code page. Build fills it under GetTable's once-flag, and readers get it
// as const afterwards, so lookups need no lock. `encoded[u]` means something only where
// `encodedKind[u]` is not kNone, because 0 is also the proper code of U+0000.
struct Table {
  const CodePageDef* def = nullptr;
  bool available = false;
  std::array<char16_t, 256> single{};
  std::array<bool, 256> singleValid{};
  std::vector<char16_t> pair;  // DBCS: indexed by lead << 8 | trail
  std::vector<bool> pairValid;
  // The value alone tells the length: below 0x100 it is one byte. A pair cannot be mistaken for
  // one, since the lead ranges start at 0x81.
  std::vector<WORD> encoded;   // one byte, or lead << 8 | trail
  std::vector<unsigned char> encodedKind;

  // Looks up a code in the same form as `encoded` holds it. `out` is left alone when the code is
  // undefined.
  bool Decodes(WORD code, char16_t& out) const {
    if (code < 0x100) {
      if (!singleValid[code]) return false;
      out = single[code];
      return true;
    }
    // `dbcs` has to be tested first: for a single-byte page `pairValid` is empty and must not be
    // indexed.
    if (!def->dbcs || !pairValid[code]) return false;
    out = pair[code];
    return true;
  }
};

// Converts `in` with an open iconv descriptor; true when all of it converted.
bool IconvAll(iconv_t cd, const char* in, size_t inLen, char* out, size_t& outLen) {
  // Puts the converter back into its initial state, so that a sequence which failed before cannot
  // affect this one. Build reuses one descriptor for thousands of calls.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* ip = const_cast<char*>(in);
  char* op = out;
  size_t left = outLen;
  if (iconv(cd, &ip, &inLen, &op, &left) == static_cast<size_t>(-1)) return false;
  // Writes out what a converter with shift states still holds back; without it the end of the
  // output could be missing.
  if (iconv(cd, nullptr, nullptr, &op, &left) == static_cast<size_t>(-1)) return false;
  // `outLen` is the capacity on entry and becomes the number of bytes written. A failure returns
  // earlier and leaves it unchanged.
  outLen -= left;
  return inLen == 0;
}

// Decodes one byte sequence to exactly one UTF-16 unit.
bool DecodeOne(iconv_t cd, const char* in, size_t len, char16_t& out) {
  char buf[16];
  size_t outLen = sizeof(buf);
  // Two bytes are exactly one unit. A sequence that decodes to a surrogate pair or to several
  // characters is refused, because the tables hold one char16_t per code.
  if (!IconvAll(cd, in, len, buf, outLen) || outLen != 2) return false;
  // UTF-16LE puts the low byte first: AC 20 becomes 0x20AC. The casts to BYTE keep a negative char
  // from spreading its sign into the high bits.
  out = static_cast<char16_t>(static_cast<BYTE>(buf[0]) | (static_cast<BYTE>(buf[1]) << 8));
  return true;
}

// Where the platform's table differs from iconv's: bytes that iconv leaves
// undefined but the platform maps.
void FixUp(Table& t) {
  const UINT cp = t.def->codePage;
  // Fills gaps only; a byte that iconv decodes keeps its value. In 1252 the byte 0x80 stays the
  // euro sign, while the unassigned 0x81 becomes U+0081.
  auto set = [&](BYTE b, char16_t c) {
    if (!t.singleValid[b]) {
      t.single[b] = c;
      t.singleValid[b] = true;
    }
  };
  if (cp >= 1250 && cp <= 1258) {
    // The unassigned C1 positions map to the C1 controls of the same value
    // (0x81, 0x8D, 0x8F, 0x90 and 0x9D in 1252).
    for (unsigned b = 0x80; b <= 0x9F; ++b) set(static_cast<BYTE>(b), static_cast<char16_t>(b));
  } else if (cp == 932) {
    set(0x80, 0x0080);
    set(0xA0, 0xF8F0);
    set(0xFD, 0xF8F1);
    set(0xFE, 0xF8F2);
    set(0xFF, 0xF8F3);
  } else if (cp == 949) {
    set(0x80, 0x0080);
  }
}

// A plain stand-in for characters the code page lacks: the unaccented letter,
// the ASCII form of a full-width character, or simple punctuation.
char16_t BestFitTarget(char16_t u) {
  // The full-width forms run parallel to ASCII from 0x21 on: U+FF21 gives 0x20 + 0x21 = 0x41, the
  // letter A.
  if (u >= 0xFF01 && u <= 0xFF5E) return static_cast<char16_t>(u - 0xFF01 + 0x21);
  switch (u) {
    case 0x00A0: case 0x2002: case 0x2003: case 0x2009: case 0x3000: return u' ';
    case 0x00AB: case 0x2039: return u'<';
    case 0x00BB: case 0x203A: return u'>';
    case 0x2010: case 0x2011: case 0x2012: case 0x2013: case 0x2014: case 0x2015: case 0x2212: return u'-';
    case 0x2018: case 0x2019: case 0x201B: case 0x2032: return u'\'';
    case 0x201A: return u',';
    case 0x201C: case 0x201D: case 0x201E: case 0x2033: return u'"';
    case 0x2022: return u'.';
    default: break;
  }
  return qvplat::BaseLetter(u);
}

void Build(Table& t, const CodePageDef& def) {
  t.def = &def;
  iconv_t dec = iconv_open("UTF-16LE", def.iconvName);
  iconv_t enc = iconv_open(def.iconvName, "UTF-16LE");
  // Either open can fail alone, so the one that succeeded has to be closed before giving up.
  if (dec == reinterpret_cast<iconv_t>(-1) || enc == reinterpret_cast<iconv_t>(-1)) {
    if (dec != reinterpret_cast<iconv_t>(-1)) iconv_close(dec);
    if (enc != reinterpret_cast<iconv_t>(-1)) iconv_close(enc);
    return;
  }
  for (unsigned b = 0; b < 256; ++b) {
    // A lead byte has no meaning alone. Its `singleValid` entry stays false, and DecodeTable
    // handles such bytes before it looks at the single-byte table.
    if (IsLead(def, static_cast<BYTE>(b))) continue;
    const char in = static_cast<char>(b);
    t.singleValid[b] = DecodeOne(dec, &in, 1, t.single[b]);
  }
  if (def.dbcs) {
    // Full 64K entries, so that any lead and trail combination can be an index without a range
    // check.
    t.pair.assign(0x10000, 0);
    t.pairValid.assign(0x10000, false);
    for (unsigned lead = 0; lead < 256; ++lead) {
      if (!IsLead(def, static_cast<BYTE>(lead))) continue;
      // Starts at 1 because a NUL does not complete a pair; DecodeTable applies the same rule to
      // its input.
      for (unsigned trail = 1; trail < 256; ++trail) {
        const char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        char16_t c = 0;
        if (DecodeOne(dec, in, 2, c)) {
          t.pair[lead << 8 | trail] = c;
          t.pairValid[lead << 8 | trail] = true;
        }
      }
    }
  }
  // Has to come before the encoding pass, which drops codes that do not decode, and before the
  // inverse pass, which gives the patched bytes their encodings.
  FixUp(t);

  t.encoded.assign(0x10000, 0);
  t.encodedKind.assign(0x10000, kNone);
  for (unsigned u = 0; u < 0x10000; ++u) {
    // A surrogate is half a character and has no encoding of its own. Its kind stays kNone, so
    // EncodeTable writes the default character for each half of a pair.
    if (u >= 0xD800 && u <= 0xDFFF) continue;
    const char in[2] = {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
    char out[16];
    size_t outLen = sizeof(out);
    if (!IconvAll(enc, in, 2, out, outLen)) continue;
    WORD code;
    if (outLen == 1) {
      // The accepted shapes are one byte, or two bytes that begin with a lead byte of this page.
      // Anything else could not be stored in a WORD and read back by DecodeTable, so it is left
      // out.
      code = static_cast<BYTE>(out[0]);
    } else if (outLen == 2 && def.dbcs && IsLead(def, static_cast<BYTE>(out[0]))) {
      code = static_cast<WORD>(static_cast<BYTE>(out[0]) << 8 | static_cast<BYTE>(out[1]));
    } else {
      continue;
    }
    char16_t back = 0;
    // An encoding that the decoding table does not know is dropped, because the bytes could not be
    // read back.
    if (!t.Decodes(code, back)) continue;
    t.encoded[u] = code;
    // If iconv gives bytes that decode to another character, the mapping is an approximation.
    // Marking it kBestFit lets WC_NO_BEST_FIT_CHARS turn it off.
    t.encodedKind[u] = back == u ? kExact : kBestFit;
  }
  iconv_close(dec);
  iconv_close(enc);
  // Every defined byte sequence encodes back to itself where iconv had no
  // exact form (the patched bytes above, duplicates it does not produce).
  auto addInverse = [&](WORD code, char16_t c) {
    // An exact encoding is not replaced, so when two bytes decode to the same unit and iconv
    // encodes neither, the lower byte wins: the loop below runs upwards and the first entry
    // becomes exact.
    if (t.encodedKind[c] != kExact) {
      t.encoded[c] = code;
      t.encodedKind[c] = kExact;
    }
  };
  for (unsigned b = 0; b < 256; ++b)
    if (t.singleValid[b]) addInverse(static_cast<WORD>(b), t.single[b]);
  if (def.dbcs) {
    // Starts at 0x100 because lower codes are single bytes and were handled above. Of several
    // pairs for one unit, the lowest code is taken.
    for (unsigned code = 0x100; code < 0x10000; ++code)
      if (t.pairValid[code] && t.encodedKind[t.pair[code]] == kNone) addInverse(static_cast<WORD>(code), t.pair[code]);
  }
  for (unsigned u = 0; u < 0x10000; ++u) {
    if (t.encodedKind[u] != kNone || (u >= 0xD800 && u <= 0xDFFF)) continue;
    const char16_t target = BestFitTarget(static_cast<char16_t>(u));
    if (target != u && t.encodedKind[target] == kExact) {
      t.encoded[u] = t.encoded[target];
      t.encodedKind[u] = kBestFit;
    }
  }
  // Set last, so a table that reports itself available has both directions complete.
  t.available = true;
}

// Knows concrete code pages only. CP_ACP and the other symbolic values have to go through Resolve
// first. Returns null for an unknown number, which callers must check before they call GetTable.
const CodePageDef* FindDef(UINT cp) {
  for (const CodePageDef& def : kCodePages)
    if (def.codePage == cp) return &def;
  return nullptr;
}

// Builds a table on first use, so a process pays only for the pages it touches. A thread that asks
// during the build waits in call_once. The tables are static, so the pointer stays good for the
// life of the process. Null means that the host's iconv lacks the page.
const Table* GetTable(const CodePageDef* def) {
  static std::array<Table, kCodePageCount> tables;
  static std::array<std::once_flag, kCodePageCount> once;
  // `def` must point into `kCodePages`, as the results of FindDef do; the distance from the start
  // is the index of both arrays.
  const size_t i = static_cast<size_t>(def - kCodePages);
  std::call_once(once[i], [&] { Build(tables[i], *def); });
  return tables[i].available ? &tables[i] : nullptr;
}

// Asks iconv once and keeps the answer, so later calls cost no iconv_open.
bool Utf7Available() {
  static const bool available = [] {
    iconv_t cd = iconv_open("UTF-16LE", "UTF-7");
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    iconv_close(cd);
    return true;
  }();
  return available;
}

// ---------------------------------------------------------------------------
// The ANSI code page.

std::atomic<UINT> g_ansiCodePage{0};  // 0 until first use

// Whether a value may be stored in `g_ansiCodePage`. It refuses 0, which no row has, so CP_ACP
// cannot come to stand for itself. UTF-7 is refused as well. Asking also builds the table of the
// page.
bool UsableAsAnsi(UINT cp) { return cp == CP_UTF8 || (FindDef(cp) && GetTable(FindDef(cp))); }

// Settles the ANSI code page on first use. The environment variable is read only while the stored
// value is 0; a value that is not a whole decimal number of a usable page leaves the default in
// place.
UINT AnsiCodePage() {
  UINT cp = g_ansiCodePage.load();
  if (cp) return cp;
  UINT chosen = kDefaultAnsiCodePage;
  if (const char* env = std::getenv("QV_ANSI_CODEPAGE"); env && *env) {
    char* end = nullptr;
    const unsigned long v = std::strtoul(env, &end, 10);
    // `*end` must be the terminator, so "932x" is refused. The UINT_MAX test comes before the
    // cast, which could otherwise fold a huge number into the number of a real page.
    if (end && !*end && v <= UINT_MAX && UsableAsAnsi(static_cast<UINT>(v))) chosen = static_cast<UINT>(v);
  }
  UINT expected = 0;
  // Two threads may get here together, or a test may set a page meanwhile. Only a stored 0 is
  // replaced, and the load afterwards returns the value that won, so callers agree.
  g_ansiCodePage.compare_exchange_strong(expected, chosen);
  return g_ansiCodePage.load();
}

const bool kResetRegistered = [] {
  // A reset stores 1252 and not 0, so the environment variable is not consulted again afterwards.
  qvplat::RegisterReset([] { g_ansiCodePage.store(kDefaultAnsiCodePage); });
  return true;
}();

// The concrete code page that a code-page argument stands for.
UINT Resolve(UINT cp) {
  if (cp == CP_ACP || cp == CP_THREAD_ACP) return AnsiCodePage();
  if (cp == CP_OEMCP) return kOemCodePage;
  return cp;
}

// ---------------------------------------------------------------------------
// UTF-8.

void AppendCodePoint(std::u16string& out, char32_t c) {
  if (c >= 0x10000) {
    // The remaining 20 bits are split in two tens. U+1F600 leaves 0xF600: the upper part 0x3D
    // gives 0xD83D, the lower part 0x200 gives 0xDE00.
    c -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (c >> 10));
    out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
  } else {
    out += static_cast<char16_t>(c);
  }
}

// Each maximal ill-formed part becomes one U+FFFD.
void DecodeUtf8(const BYTE* s, size_t n, std::u16string& out, bool& invalid) {
  size_t i = 0;
  while (i < n) {
    const BYTE b = s[i];
    if (b < 0x80) {
      out += static_cast<char16_t>(b);
      ++i;
      continue;
    }
    size_t need = 0;
    char32_t c = 0;
    // Narrowed for four lead bytes: 0xE0 and 0xF0 would otherwise admit overlong forms, 0xED
    // surrogates, and 0xF4 values above U+10FFFF. Bytes that cannot start a sequence, such as
    // 0xC0, 0xF5 or a stray continuation byte, match no branch and leave `need` at 0.
    BYTE lo = 0x80, hi = 0xBF;  // range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
      need = 1;
      c = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      need = 2;
      c = b & 0x0F;
      if (b == 0xE0) lo = 0xA0;
      if (b == 0xED) hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      need = 3;
      c = b & 0x07;
      if (b == 0xF0) lo = 0x90;
      if (b == 0xF4) hi = 0x8F;
    }
    // Counts the bytes that belong together, the lead byte included. It starts at 1, so even a bad
    // first byte moves the outer loop forward.
    size_t k = 1;
    bool ok = need > 0;
    for (; ok && k <= need; ++k) {
      if (i + k >= n) {
        ok = false;
        break;
      }
      const BYTE cb = s[i + k];
      const BYTE l = k == 1 ? lo : 0x80, h = k == 1 ? hi : 0xBF;
      if (cb < l || cb > h) {
        ok = false;
        break;
      }
      // Each continuation byte adds six bits: E2 82 AC goes from 0x2 through 0x82 to 0x20AC.
      c = (c << 6) | (cb & 0x3F);
    }
    if (ok) {
      AppendCodePoint(out, c);
      i += need + 1;
    } else {
      out += u'\xFFFD';
      invalid = true;
      // The byte that did not fit is read again as a possible start: E2 82 41 yields one U+FFFD
      // for the first two bytes and then the letter A.
      i += k;  // the lead byte and the continuation bytes that fitted
    }
  }
}

// The reverse of DecodeUtf8. A surrogate without its partner is written as U+FFFD, three bytes,
// and reported through `invalid`; the caller decides whether that is an error.
void EncodeUtf8(const char16_t* s, size_t n, std::string& out, bool& invalid) {
  for (size_t i = 0; i < n; ++i) {
    char32_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, written below as F0 9F 98 80. The
      // extra increment skips the low half.
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
      invalid = true;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
}

// ---------------------------------------------------------------------------
// UTF-7 through iconv, as a stream between NULs (which iconv does not take
// and which end any base64 run). A byte iconv refuses becomes U+FFFD;
// unpaired surrogates are encoded as U+FFFD.

void DecodeUtf7Segment(const BYTE* s, size_t n, std::u16string& out) {
  // Each segment gets its own descriptor, so no shift state passes from one segment to the next.
  iconv_t cd = iconv_open("UTF-16LE", "UTF-7");
  if (cd == reinterpret_cast<iconv_t>(-1)) return;
  std::vector<char> buf(n * 4 + 16);
  char* ip = reinterpret_cast<char*>(const_cast<BYTE*>(s));
  size_t left = n;
  while (left > 0) {
    char* op = buf.data();
    size_t room = buf.size();
    const size_t r = iconv(cd, &ip, &left, &op, &room);
    // Output counts even when the call failed: iconv may have converted a good part before it
    // stopped.
    const size_t produced = buf.size() - room;
    for (size_t k = 0; k + 1 < produced; k += 2)
      out += static_cast<char16_t>(static_cast<BYTE>(buf[k]) | (static_cast<BYTE>(buf[k + 1]) << 8));
    if (r != static_cast<size_t>(-1)) break;
    // The buffer was full. iconv has moved `ip` and `left` past what it converted, so the next
    // round goes on from there.
    if (errno == E2BIG) continue;
    out += u'\xFFFD';  // EILSEQ or a sequence cut off at the end
    ++ip;
    --left;
    // Leaves any base64 run that the refused byte broke, so the bytes after it are read from the
    // initial state.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  char* op = buf.data();
  size_t room = buf.size();
  iconv(cd, nullptr, nullptr, &op, &room);
  const size_t produced = buf.size() - room;
  for (size_t k = 0; k + 1 < produced; k += 2)
    out += static_cast<char16_t>(static_cast<BYTE>(buf[k]) | (static_cast<BYTE>(buf[k + 1]) << 8));
  iconv_close(cd);
}

void EncodeUtf7Segment(const char16_t* s, size_t n, std::string& out) {
  iconv_t cd = iconv_open("UTF-7", "UTF-16LE");
  if (cd == reinterpret_cast<iconv_t>(-1)) return;
  std::string in;
  in.reserve(n * 2);
  for (size_t i = 0; i < n; ++i) {
    char16_t c = s[i];
    const bool high = c >= 0xD800 && c <= 0xDBFF, low = c >= 0xDC00 && c <= 0xDFFF;
    if (high && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      in += static_cast<char>(c & 0xFF);
      in += static_cast<char>(c >> 8);
      // Takes the low half along with the high one, so the test for unpaired surrogates does not
      // see it.
      c = s[++i];
    } else if (high || low) {
      c = 0xFFFD;
    }
    in += static_cast<char>(c & 0xFF);
    in += static_cast<char>(c >> 8);
  }
  // The costliest unit is a lone non-ASCII one: a plus sign, three base64 digits and a minus sign
  // make five bytes. Eight per unit leaves room for that.
  std::vector<char> buf(n * 8 + 16);
  char* ip = in.data();
  size_t left = in.size();
  char* op = buf.data();
  size_t room = buf.size();
  iconv(cd, &ip, &left, &op, &room);
  // Ends a base64 run that is still open; without it the last characters could be lost.
  iconv(cd, nullptr, nullptr, &op, &room);
  out.append(buf.data(), buf.size() - room);
  iconv_close(cd);
}

// The loop runs one step past the last byte, so the end of the input closes a segment just as a
// NUL does. For A, NUL, B it converts A at i = 1, adds the NUL, and converts B at i = 3. Empty
// segments are skipped, but their NULs are kept.
void DecodeUtf7(const BYTE* s, size_t n, std::u16string& out) {
  size_t start = 0;
  for (size_t i = 0; i <= n; ++i) {
    if (i < n && s[i] != 0) continue;
    if (i > start) DecodeUtf7Segment(s + start, i - start, out);
    if (i < n) out += u'\0';
    start = i + 1;
  }
}

// Splits at NULs as DecodeUtf7 does, so embedded and closing NULs come out as single zero bytes.
void EncodeUtf7(const char16_t* s, size_t n, std::string& out) {
  size_t start = 0;
  for (size_t i = 0; i <= n; ++i) {
    if (i < n && s[i] != 0) continue;
    if (i > start) EncodeUtf7Segment(s + start, i - start, out);
    if (i < n) out += '\0';
    start = i + 1;
  }
}

// ---------------------------------------------------------------------------
// The table code pages.

void DecodeTable(const Table& t, const BYTE* s, size_t n, std::u16string& out, bool& invalid) {
  const CodePageDef& def = *t.def;
  for (size_t i = 0; i < n;) {
    const BYTE b = s[i];
    if (IsLead(def, b)) {
      // A NUL is not swallowed as a trail byte. A string that ends in a stray lead byte therefore
      // keeps its terminator.
      if (i + 1 < n && s[i + 1] != 0) {
        const WORD code = static_cast<WORD>(b << 8 | s[i + 1]);
        if (t.pairValid[code]) {
          out += t.pair[code];
          i += 2;
          continue;
        }
        // An undefined pair: a valid trail byte goes with its lead byte, any
        // other byte stands on its own.
        invalid = true;
        out += def.unicodeDefault;
        // In 932, 0x81 0x20 gives the default character and then a space, because 0x20 is no trail
        // byte. An unmapped pair with a valid trail gives one default character for both bytes.
        i += IsTrail(def, s[i + 1]) ? 2 : 1;
        continue;
      }
      invalid = true;  // a lead byte at the end or before a NUL
      out += def.unicodeDefault;
      ++i;
      continue;
    }
    if (t.singleValid[b]) {
      out += t.single[b];
    } else {
      invalid = true;
      out += def.unicodeDefault;
    }
    ++i;
  }
}

void EncodeTable(const Table& t, DWORD flags, const char16_t* s, size_t n, LPCSTR defaultChar, std::string& out,
                 bool& usedDefault) {
  std::string def = "?";
  if (defaultChar) {
    def.assign(1, defaultChar[0]);
    // The default may be a double-byte character. The second byte is read only after a lead byte,
    // so a one-character string is not read beyond its terminator.
    if (IsLead(*t.def, static_cast<BYTE>(defaultChar[0])) && defaultChar[1]) def += defaultChar[1];
  }
  const bool bestFit = !(flags & WC_NO_BEST_FIT_CHARS);
  for (size_t i = 0; i < n; ++i) {
    const char16_t u = s[i];
    const unsigned char kind = t.encodedKind[u];
    if (kind == kExact || (kind == kBestFit && bestFit)) {
      const WORD code = t.encoded[u];
      // Pairs go out lead byte first, the order in which DecodeTable reads them.
      if (code >= 0x100) out += static_cast<char>(code >> 8);
      out += static_cast<char>(code & 0xFF);
    } else {
      out += def;
      // Set only when the default character was written. A best-fit replacement does not count.
      usedDefault = true;
    }
  }
}

// Hands a result to the caller's buffer by the platform's rules: a size of 0
// asks for the length; a buffer that is too short gets what fits and the
// call fails with ERROR_INSUFFICIENT_BUFFER.
template <class Char>
int Deliver(const std::basic_string<Char>& result, Char* dst, int dstLen) {
  // The checks and the return value use int, so a longer result has to be refused before the cast.
  if (result.size() > static_cast<size_t>(INT_MAX)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const int size = static_cast<int>(result.size());
  // Comes before any use of `dst`, which may be null in a length query. With a nonzero size the
  // callers have already checked the pointer.
  if (dstLen == 0) return size;
  if (size > dstLen) {
    std::memcpy(dst, result.data(), static_cast<size_t>(dstLen) * sizeof(Char));
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(dst, result.data(), static_cast<size_t>(size) * sizeof(Char));
  return size;
}

int Fail(DWORD error) {
  SetLastError(error);
  return 0;
}

}  // namespace

// ---------------------------------------------------------------------------

int MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte, LPWSTR lpWideCharStr,
                        int cchWideChar) {
  if (!lpMultiByteStr || cbMultiByte == 0 || cchWideChar < 0 || (!lpWideCharStr && cchWideChar) ||
      static_cast<const void*>(lpMultiByteStr) == static_cast<const void*>(lpWideCharStr))
    return Fail(ERROR_INVALID_PARAMETER);
  const UINT cp = Resolve(CodePage);
  // A negative length takes in the terminator: "abc" with -1 counts four units and the result ends
  // in NUL. With an explicit length no terminator is added.
  const size_t n = cbMultiByte < 0 ? std::strlen(lpMultiByteStr) + 1 : static_cast<size_t>(cbMultiByte);
  const BYTE* src = reinterpret_cast<const BYTE*>(lpMultiByteStr);
  std::u16string out;
  out.reserve(n);
  bool invalid = false;
  if (cp == CP_UTF8) {
    if (dwFlags & ~static_cast<DWORD>(MB_ERR_INVALID_CHARS)) return Fail(ERROR_INVALID_FLAGS);
    DecodeUtf8(src, n, out, invalid);
  } else if (cp == CP_UTF7) {
    if (!Utf7Available()) return Fail(ERROR_INVALID_PARAMETER);
    if (dwFlags) return Fail(ERROR_INVALID_FLAGS);
    DecodeUtf7(src, n, out);
  } else {
    const CodePageDef* def = FindDef(cp);
    const Table* table = def ? GetTable(def) : nullptr;
    if (!table) return Fail(ERROR_INVALID_PARAMETER);
    constexpr DWORD kAllowed = MB_PRECOMPOSED | MB_COMPOSITE | MB_USEGLYPHCHARS | MB_ERR_INVALID_CHARS;
    // MB_PRECOMPOSED and MB_COMPOSITE exclude each other. Apart from this check,
    // MB_ERR_INVALID_CHARS is the one flag that affects the result.
    if ((dwFlags & ~kAllowed) || (dwFlags & (MB_PRECOMPOSED | MB_COMPOSITE)) == (MB_PRECOMPOSED | MB_COMPOSITE))
      return Fail(ERROR_INVALID_FLAGS);
    DecodeTable(*table, src, n, out, invalid);
  }
  // Tested before Deliver, so a strict conversion that fails leaves the caller's buffer untouched.
  if (invalid && (dwFlags & MB_ERR_INVALID_CHARS)) return Fail(ERROR_NO_UNICODE_TRANSLATION);
  return Deliver(out, lpWideCharStr, cchWideChar);
}

int WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar, LPSTR lpMultiByteStr,
                        int cbMultiByte, LPCSTR lpDefaultChar, LPBOOL lpUsedDefaultChar) {
  if (!lpWideCharStr || cchWideChar == 0 || cbMultiByte < 0 || (!lpMultiByteStr && cbMultiByte) ||
      static_cast<const void*>(lpWideCharStr) == static_cast<const void*>(lpMultiByteStr))
    return Fail(ERROR_INVALID_PARAMETER);
  const UINT cp = Resolve(CodePage);
  const size_t n = cchWideChar < 0 ? qvplat::WideLength(lpWideCharStr) + 1 : static_cast<size_t>(cchWideChar);
  std::string out;
  out.reserve(n * 2);
  if (cp == CP_UTF8 || cp == CP_UTF7) {
    if (cp == CP_UTF7 && !Utf7Available()) return Fail(ERROR_INVALID_PARAMETER);
    // The Unicode encodings have no default character, so both arguments must be null here, even
    // if the caller only wants to know whether one was used.
    if (lpDefaultChar || lpUsedDefaultChar) return Fail(ERROR_INVALID_PARAMETER);
    if (cp == CP_UTF8) {
      if (dwFlags & ~static_cast<DWORD>(WC_ERR_INVALID_CHARS)) return Fail(ERROR_INVALID_FLAGS);
      bool invalid = false;
      EncodeUtf8(lpWideCharStr, n, out, invalid);
      if (invalid && (dwFlags & WC_ERR_INVALID_CHARS)) return Fail(ERROR_NO_UNICODE_TRANSLATION);
    } else {
      if (dwFlags) return Fail(ERROR_INVALID_FLAGS);
      EncodeUtf7(lpWideCharStr, n, out);
    }
    return Deliver(out, lpMultiByteStr, cbMultiByte);
  }
  const CodePageDef* def = FindDef(cp);
  const Table* table = def ? GetTable(def) : nullptr;
  if (!table) return Fail(ERROR_INVALID_PARAMETER);
  constexpr DWORD kAllowed = WC_COMPOSITECHECK | WC_DISCARDNS | WC_SEPCHARS | WC_DEFAULTCHAR | WC_NO_BEST_FIT_CHARS;
  if (dwFlags & ~kAllowed) return Fail(ERROR_INVALID_FLAGS);
  bool usedDefault = false;
  EncodeTable(*table, dwFlags, lpWideCharStr, n, lpDefaultChar, out, usedDefault);
  // Written before Deliver, so the caller gets the answer from a length query and from a call
  // whose buffer is too short as well.
  if (lpUsedDefaultChar) *lpUsedDefaultChar = usedDefault ? TRUE : FALSE;
  return Deliver(out, lpMultiByteStr, cbMultiByte);
}

// Answers from the definitions alone and builds no table, so it works for a listed page that the
// host's iconv lacks. The last error is set only for an unknown page.
BOOL IsDBCSLeadByteEx(UINT CodePage, BYTE TestChar) {
  const UINT cp = Resolve(CodePage);
  if (cp == CP_UTF8 || cp == CP_UTF7) return FALSE;
  const CodePageDef* def = FindDef(cp);
  if (!def) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return IsLead(*def, TestChar) ? TRUE : FALSE;
}

BOOL IsDBCSLeadByte(BYTE TestChar) { return IsDBCSLeadByteEx(CP_ACP, TestChar); }

UINT GetACP() { return AnsiCodePage(); }

UINT GetOEMCP() { return kOemCodePage; }

// Does not resolve symbolic values, so CP_ACP is not valid here. The first question about a table
// page builds its table.
BOOL IsValidCodePage(UINT CodePage) {
  if (CodePage == CP_UTF8) return TRUE;
  if (CodePage == CP_UTF7) return Utf7Available() ? TRUE : FALSE;
  const CodePageDef* def = FindDef(CodePage);
  return def && GetTable(def) ? TRUE : FALSE;
}

BOOL GetCPInfo(UINT CodePage, LPCPINFO lpCPInfo) {
  const UINT cp = Resolve(CodePage);
  if (!lpCPInfo || !IsValidCodePage(cp)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The zeros also end the lead-byte list: 932 gives 81 9F E0 FC and then a pair of zeros.
  std::memset(lpCPInfo, 0, sizeof(*lpCPInfo));
  lpCPInfo->DefaultChar[0] = '?';
  if (cp == CP_UTF8 || cp == CP_UTF7) {
    lpCPInfo->MaxCharSize = cp == CP_UTF8 ? 4 : 5;
    return TRUE;
  }
  // Not null here: UTF-8 and UTF-7 have returned, and IsValidCodePage accepted the rest only with
  // a definition.
  const CodePageDef* def = FindDef(cp);
  lpCPInfo->MaxCharSize = def->dbcs ? 2 : 1;
  for (size_t i = 0; i < 2 && def->dbcs; ++i) {
    lpCPInfo->LeadByte[i * 2] = def->lead[i].first;
    lpCPInfo->LeadByte[i * 2 + 1] = def->lead[i].last;
  }
  return TRUE;
}

// A page that cannot be used is ignored and the previous setting stays in force.
void qvplat::test::SetAnsiCodePage(UINT codePage) {
  if (UsableAsAnsi(codePage)) g_ansiCodePage.store(codePage);
}

// Conversions for the "A" functions of the layer.
std::string qvplat::WideToAnsi(std::u16string_view text, UINT codePage) {
  // A length of 0 would be refused as an invalid parameter, so empty text has to be answered here.
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size());
  const int needed = WideCharToMultiByte(codePage, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return {};
  std::string out(static_cast<size_t>(needed), '\0');
  const int written = WideCharToMultiByte(codePage, 0, text.data(), length, out.data(), needed, nullptr, nullptr);
  out.resize(written > 0 ? static_cast<size_t>(written) : 0);
  return out;
}

// The counterpart of WideToAnsi. The flags are 0, so malformed input comes out with replacement
// characters and does not make the call fail.
std::u16string qvplat::AnsiToWide(std::string_view text, UINT codePage) {
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size());
  const int needed = MultiByteToWideChar(codePage, 0, text.data(), length, nullptr, 0);
  if (needed <= 0) return {};
  std::u16string out(static_cast<size_t>(needed), u'\0');
  const int written = MultiByteToWideChar(codePage, 0, text.data(), length, out.data(), needed);
  out.resize(written > 0 ? static_cast<size_t>(written) : 0);
  return out;
}
