// Wide strings of the platform: the lstr family, case mapping, the word-sort
// comparison behind lstrcmpW/lstrcmpiW, wsprintf and the char16_t helpers.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "platform/qvplat.h"
#include "platform/textcut.h"
#include "platform/winstring.h"

namespace qvplat {
namespace {

// ---------------------------------------------------------------------------
// Case mapping.
//
// A block pairs upper-case and lower-case letters: kRun blocks map
// upper + i <-> lower + i for i < count; kAlt blocks hold alternating pairs
// (upper at first + 2i, its lower-case letter right after it); kUp and kDown
// map in one direction only (final sigma, title-case digraphs, symbols whose
// lower-case form is an ordinary letter).
enum BlockKind : unsigned char { kRun, kAlt, kUp, kDown };
struct CaseBlock {
  char16_t upper;
  char16_t lower;
  unsigned short count;
  BlockKind kind;
};

// clang-format off
constexpr CaseBlock kCaseBlocks[] = {
    // ASCII and Latin-1 (the micro sign only upper-cases).
    {0x0041, 0x0061, 26, kRun}, {0x00C0, 0x00E0, 23, kRun}, {0x00D8, 0x00F8, 7, kRun},
    {0x0178, 0x00FF, 1, kRun}, {0x039C, 0x00B5, 1, kUp},
    // Latin Extended-A. The dotted capital I, the dotless small i and the long
    // s keep their case, as the platform's invariant mapping does.
    {0x0100, 0, 24, kAlt}, {0x0132, 0, 3, kAlt}, {0x0139, 0, 8, kAlt}, {0x014A, 0, 23, kAlt},
    {0x0179, 0, 3, kAlt},
    // Latin Extended-B.
    {0x0243, 0x0180, 1, kRun}, {0x0181, 0x0253, 1, kRun}, {0x0182, 0, 2, kAlt}, {0x0186, 0x0254, 1, kRun},
    {0x0187, 0, 1, kAlt}, {0x0189, 0x0256, 2, kRun}, {0x018B, 0, 1, kAlt}, {0x018E, 0x01DD, 1, kRun},
    {0x018F, 0x0259, 1, kRun}, {0x0190, 0x025B, 1, kRun}, {0x0191, 0, 1, kAlt}, {0x0193, 0x0260, 1, kRun},
    {0x0194, 0x0263, 1, kRun}, {0x01F6, 0x0195, 1, kRun}, {0x0196, 0x0269, 1, kRun}, {0x0197, 0x0268, 1, kRun},
    {0x0198, 0, 1, kAlt}, {0x023D, 0x019A, 1, kRun}, {0x019C, 0x026F, 1, kRun}, {0x019D, 0x0272, 1, kRun},
    {0x0220, 0x019E, 1, kRun}, {0x019F, 0x0275, 1, kRun}, {0x01A0, 0, 3, kAlt}, {0x01A6, 0x0280, 1, kRun}, {0x01A7, 0, 1, kAlt},
    {0x01A9, 0x0283, 1, kRun}, {0x01AC, 0, 1, kAlt}, {0x01AE, 0x0288, 1, kRun}, {0x01AF, 0, 1, kAlt},
    {0x01B1, 0x028A, 2, kRun}, {0x01B3, 0, 2, kAlt}, {0x01B7, 0x0292, 1, kRun}, {0x01B8, 0, 1, kAlt},
    {0x01BC, 0, 1, kAlt}, {0x01F7, 0x01BF, 1, kRun},
    {0x01C4, 0x01C6, 1, kRun}, {0x01C4, 0x01C5, 1, kUp}, {0x01C5, 0x01C6, 1, kDown},
    {0x01C7, 0x01C9, 1, kRun}, {0x01C7, 0x01C8, 1, kUp}, {0x01C8, 0x01C9, 1, kDown},
    {0x01CA, 0x01CC, 1, kRun}, {0x01CA, 0x01CB, 1, kUp}, {0x01CB, 0x01CC, 1, kDown},
    {0x01CD, 0, 8, kAlt}, {0x01DE, 0, 9, kAlt},
    {0x01F1, 0x01F3, 1, kRun}, {0x01F1, 0x01F2, 1, kUp}, {0x01F2, 0x01F3, 1, kDown},
    {0x01F4, 0, 1, kAlt}, {0x01F8, 0, 20, kAlt}, {0x0222, 0, 9, kAlt}, {0x023A, 0x2C65, 1, kRun},
    {0x023B, 0, 1, kAlt}, {0x023E, 0x2C66, 1, kRun}, {0x0241, 0, 1, kAlt}, {0x0244, 0x0289, 1, kRun},
    {0x0245, 0x028C, 1, kRun}, {0x0246, 0, 5, kAlt},
    // Greek and Coptic.
    {0x0370, 0, 2, kAlt}, {0x0376, 0, 1, kAlt}, {0x03FD, 0x037B, 3, kRun}, {0x037F, 0x03F3, 1, kRun},
    {0x0386, 0x03AC, 1, kRun}, {0x0388, 0x03AD, 3, kRun}, {0x038C, 0x03CC, 1, kRun}, {0x038E, 0x03CD, 2, kRun},
    {0x0391, 0x03B1, 17, kRun}, {0x03A3, 0x03C3, 9, kRun}, {0x03A3, 0x03C2, 1, kUp}, {0x03CF, 0x03D7, 1, kRun},
    {0x0392, 0x03D0, 1, kUp}, {0x0398, 0x03D1, 1, kUp}, {0x03A6, 0x03D5, 1, kUp}, {0x03A0, 0x03D6, 1, kUp},
    {0x03D8, 0, 12, kAlt}, {0x039A, 0x03F0, 1, kUp}, {0x03A1, 0x03F1, 1, kUp}, {0x03F9, 0x03F2, 1, kRun},
    {0x0395, 0x03F5, 1, kUp}, {0x03F7, 0, 1, kAlt}, {0x03FA, 0, 1, kAlt},
    // Cyrillic, Cyrillic Supplement and Armenian.
    {0x0400, 0x0450, 16, kRun}, {0x0410, 0x0430, 32, kRun}, {0x0460, 0, 17, kAlt}, {0x048A, 0, 27, kAlt},
    {0x04C0, 0x04CF, 1, kRun}, {0x04C1, 0, 7, kAlt}, {0x04D0, 0, 48, kAlt}, {0x0531, 0x0561, 38, kRun},
    // Georgian (the old capital letters and their lower-case forms).
    {0x10A0, 0x2D00, 38, kRun}, {0x10C7, 0x2D27, 1, kRun}, {0x10CD, 0x2D2D, 1, kRun},
    // Latin Extended Additional (the capital sharp s only lower-cases).
    {0x1E00, 0, 75, kAlt}, {0x1E9E, 0x00DF, 1, kDown}, {0x1EA0, 0, 48, kAlt},
    // Greek Extended.
    {0x1F08, 0x1F00, 8, kRun}, {0x1F18, 0x1F10, 6, kRun}, {0x1F28, 0x1F20, 8, kRun}, {0x1F38, 0x1F30, 8, kRun},
    {0x1F48, 0x1F40, 6, kRun}, {0x1F59, 0x1F51, 1, kRun}, {0x1F5B, 0x1F53, 1, kRun}, {0x1F5D, 0x1F55, 1, kRun},
    {0x1F5F, 0x1F57, 1, kRun}, {0x1F68, 0x1F60, 8, kRun}, {0x1FBA, 0x1F70, 2, kRun}, {0x1FC8, 0x1F72, 4, kRun},
    {0x1FDA, 0x1F76, 2, kRun}, {0x1FF8, 0x1F78, 2, kRun}, {0x1FEA, 0x1F7A, 2, kRun}, {0x1FFA, 0x1F7C, 2, kRun},
    {0x1F88, 0x1F80, 8, kRun}, {0x1F98, 0x1F90, 8, kRun}, {0x1FA8, 0x1FA0, 8, kRun}, {0x1FB8, 0x1FB0, 2, kRun},
    {0x1FBC, 0x1FB3, 1, kRun}, {0x1FCC, 0x1FC3, 1, kRun}, {0x1FD8, 0x1FD0, 2, kRun}, {0x1FE8, 0x1FE0, 2, kRun},
    {0x1FEC, 0x1FE5, 1, kRun}, {0x1FFC, 0x1FF3, 1, kRun},
    // Letter-like symbols, Roman numerals, circled letters.
    {0x2126, 0x03C9, 1, kDown}, {0x212A, 0x006B, 1, kDown}, {0x212B, 0x00E5, 1, kDown}, {0x2132, 0x214E, 1, kRun},
    {0x2160, 0x2170, 16, kRun}, {0x2183, 0, 1, kAlt}, {0x24B6, 0x24D0, 26, kRun},
    // Glagolitic, Latin Extended-C and Coptic.
    {0x2C00, 0x2C30, 47, kRun}, {0x2C60, 0, 1, kAlt}, {0x2C62, 0x026B, 1, kRun}, {0x2C63, 0x1D7D, 1, kRun},
    {0x2C64, 0x027D, 1, kRun}, {0x2C67, 0, 3, kAlt}, {0x2C6D, 0x0251, 1, kRun}, {0x2C6E, 0x0271, 1, kRun},
    {0x2C6F, 0x0250, 1, kRun}, {0x2C70, 0x0252, 1, kRun}, {0x2C72, 0, 1, kAlt}, {0x2C75, 0, 1, kAlt},
    {0x2C7E, 0x023F, 2, kRun}, {0x2C80, 0, 50, kAlt}, {0x2CEB, 0, 2, kAlt}, {0x2CF2, 0, 1, kAlt},
    // Cyrillic Extended-B and Latin Extended-D.
    {0xA640, 0, 23, kAlt}, {0xA680, 0, 14, kAlt}, {0xA722, 0, 7, kAlt}, {0xA732, 0, 31, kAlt},
    {0xA779, 0, 2, kAlt}, {0xA77D, 0x1D79, 1, kRun}, {0xA77E, 0, 5, kAlt}, {0xA78B, 0, 1, kAlt},
    {0xA78D, 0x0265, 1, kRun}, {0xA790, 0, 2, kAlt}, {0xA796, 0, 10, kAlt},
    // Full-width Latin letters.
    {0xFF21, 0xFF41, 26, kRun},
};
// clang-format on

struct CaseTables {
  std::array<char16_t, 0x10000> upper;
  std::array<char16_t, 0x10000> lower;
  CaseTables() {
    for (unsigned c = 0; c < 0x10000; ++c) upper[c] = lower[c] = static_cast<char16_t>(c);
    for (const CaseBlock& b : kCaseBlocks) {
      for (unsigned i = 0; i < b.count; ++i) {
        char16_t up, low;
        if (b.kind == kAlt) {
          up = static_cast<char16_t>(b.upper + 2 * i);
          low = static_cast<char16_t>(up + 1);
        } else {
          up = static_cast<char16_t>(b.upper + i);
          low = static_cast<char16_t>(b.lower + i);
        }
        if (b.kind != kDown) upper[low] = up;
        if (b.kind != kUp) lower[up] = low;
      }
    }
  }
};

const CaseTables& Cases() {
  static const CaseTables tables;
  return tables;
}

// ---------------------------------------------------------------------------
// Base letters of the accented Latin letters, for the primary level of the
// word sort ('\0' where the letter has no plain base).
constexpr char kLatin1Base[] =  // U+00C0 - U+00FF
    "AAAAAA\0CEEEEIIII\0NOOOOO\0\0UUUUY\0\0aaaaaa\0ceeeeiiii\0nooooo\0\0uuuuy\0y";
constexpr char kLatinExtABase[] =  // U+0100 - U+017F
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIi\0\0JjKk\0LlLlLlLlLlNnNnNn\0\0\0OoOoOo\0\0RrRrRrSsSsSsSs"
    "TtTtTtUuUuUuUuUuUuWwYyYZzZzZz\0";
static_assert(sizeof(kLatin1Base) == 0x40 + 1);
static_assert(sizeof(kLatinExtABase) == 0x80 + 1);

}  // namespace

char16_t BaseLetter(char16_t c) {
  char b = 0;
  if (c >= 0xC0 && c <= 0xFF) b = kLatin1Base[c - 0xC0];
  if (c >= 0x100 && c <= 0x17F) b = kLatinExtABase[c - 0x100];
  return b ? static_cast<char16_t>(b) : c;
}

namespace {

bool IsLetter(char16_t c) {
  const CaseTables& t = Cases();
  if (t.upper[c] != c || t.lower[c] != c) return true;
  return c == 0xAA || c == 0xBA || c == 0xDF || c == 0x0138 || c == 0x0149 || (c >= 0x0250 && c <= 0x02AF);
}

// The weights of one character at the levels of the word sort.
struct SortKey {
  unsigned primary;   // 0 = ignored at the first three levels
  unsigned accent;
  unsigned caseBit;   // 1 upper case, 0 otherwise
  unsigned width;     // 1 full-width
};

SortKey KeyOf(char16_t c) {
  SortKey k{0, 0, 0, 0};
  if (c == u'-' || c == u'\'' || c == 0x2010 || c == 0x2011 || c == 0x00AD) return k;  // word-sort ignorables
  char16_t n = c;
  if (n >= 0xFF01 && n <= 0xFF5E) {  // full-width forms of ASCII
    n = static_cast<char16_t>(n - 0xFF01 + 0x21);
    k.width = 1;
  }
  const CaseTables& t = Cases();
  if (n >= u'0' && n <= u'9') {
    k.primary = 0x20000 + (n - u'0');
  } else if (IsLetter(n)) {
    char16_t up = t.upper[n];
    char16_t base = BaseLetter(up);
    if (base == up) base = BaseLetter(n) != n ? t.upper[BaseLetter(n)] : up;
    k.primary = 0x30000 + base;
    k.accent = base != up ? up : 0;
    k.caseBit = t.lower[n] != n ? 1 : 0;
  } else if (n < 0x0590 || (n >= 0x2000 && n <= 0x2BFF) || (n >= 0x3000 && n <= 0x303F) ||
             (n >= 0xFE30 && n <= 0xFE6F) || (n >= 0xFF61 && n <= 0xFF65)) {
    k.primary = 0x10000 + n;  // white space, punctuation and symbols
  } else {
    k.primary = 0x40000 + n;  // letters of scripts without case, ideographs
  }
  return k;
}

template <class Char>
size_t Length(const Char* s) {
  size_t n = 0;
  if (s)
    while (s[n]) ++n;
  return n;
}

int Sign(long long v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

}  // namespace

char16_t ToUpperChar(char16_t c) { return Cases().upper[c]; }
char16_t ToLowerChar(char16_t c) { return Cases().lower[c]; }

std::u16string ToUpperString(std::u16string_view text) {
  std::u16string out(text);
  for (auto& c : out) c = ToUpperChar(c);
  return out;
}

std::u16string ToLowerString(std::u16string_view text) {
  std::u16string out(text);
  for (auto& c : out) c = ToLowerChar(c);
  return out;
}

size_t WideLength(const char16_t* text) { return Length(text); }

int WideCompare(std::u16string_view a, std::u16string_view b) { return a.compare(b); }

int WideCompareN(std::u16string_view a, std::u16string_view b, size_t count) {
  return a.substr(0, std::min(count, a.size())).compare(b.substr(0, std::min(count, b.size())));
}

int WideCompareNoCase(std::u16string_view a, std::u16string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const int d = static_cast<int>(ToUpperChar(a[i])) - static_cast<int>(ToUpperChar(b[i]));
    if (d) return d;
  }
  return Sign(static_cast<long long>(a.size()) - static_cast<long long>(b.size()));
}

int WideCompareNoCaseN(std::u16string_view a, std::u16string_view b, size_t count) {
  return WideCompareNoCase(a.substr(0, std::min(count, a.size())), b.substr(0, std::min(count, b.size())));
}

bool WideEqualNoCase(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() && WideCompareNoCase(a, b) == 0;
}

int CompareLinguistic(std::u16string_view a, std::u16string_view b, bool ignoreCase) {
  std::vector<SortKey> ka, kb;
  ka.reserve(a.size());
  kb.reserve(b.size());
  for (char16_t c : a) ka.push_back(KeyOf(c));
  for (char16_t c : b) kb.push_back(KeyOf(c));
  // One level at a time over the characters that are not ignorable; the
  // first difference decides, a shorter key sorts first.
  auto level = [&](auto weight) -> int {
    size_t i = 0, j = 0;
    for (;;) {
      while (i < ka.size() && ka[i].primary == 0) ++i;
      while (j < kb.size() && kb[j].primary == 0) ++j;
      if (i == ka.size() || j == kb.size()) return Sign(static_cast<long long>(i == ka.size() ? 0 : 1) -
                                                        static_cast<long long>(j == kb.size() ? 0 : 1));
      const long long d = static_cast<long long>(weight(ka[i])) - static_cast<long long>(weight(kb[j]));
      if (d) return Sign(d);
      ++i;
      ++j;
    }
  };
  if (int r = level([](const SortKey& k) { return k.primary; })) return r;
  if (int r = level([](const SortKey& k) { return k.accent; })) return r;
  if (!ignoreCase) {
    if (int r = level([](const SortKey& k) { return k.caseBit; })) return r;
  }
  if (int r = level([](const SortKey& k) { return k.width; })) return r;
  // Last, the ignorable characters: by position, then by code.
  std::vector<std::pair<size_t, char16_t>> ia, ib;
  for (size_t i = 0; i < a.size(); ++i)
    if (ka[i].primary == 0) ia.emplace_back(i, a[i]);
  for (size_t i = 0; i < b.size(); ++i)
    if (kb[i].primary == 0) ib.emplace_back(i, b[i]);
  const size_t n = std::min(ia.size(), ib.size());
  for (size_t i = 0; i < n; ++i) {
    if (ia[i].first != ib[i].first) return ia[i].first < ib[i].first ? -1 : 1;
    if (ia[i].second != ib[i].second) return ia[i].second < ib[i].second ? -1 : 1;
  }
  return Sign(static_cast<long long>(ia.size()) - static_cast<long long>(ib.size()));
}

const char16_t* WideFindChar(const char16_t* text, char16_t c) {
  if (!text) return nullptr;
  for (;; ++text) {
    if (*text == c) return text;
    if (!*text) return nullptr;
  }
}

const char16_t* WideFindLastChar(const char16_t* text, char16_t c) {
  if (!text) return nullptr;
  const char16_t* found = nullptr;
  for (;; ++text) {
    if (*text == c) found = text;
    if (!*text) return found;
  }
}

const char16_t* WideFindString(const char16_t* text, const char16_t* sub) {
  if (!text || !sub) return nullptr;
  std::u16string_view hay(text), needle(sub);
  const size_t pos = hay.find(needle);
  return pos == std::u16string_view::npos ? nullptr : text + pos;
}

bool IsWideSpace(char16_t c) {
  return c == u' ' || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
         c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool IsWideDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

bool IsWideXDigit(char16_t c) {
  return IsWideDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

namespace {

int DigitValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'z') return c - u'a' + 10;
  if (c >= u'A' && c <= u'Z') return c - u'A' + 10;
  return 99;
}

// The common scanner of WideToLong and WideToULong: the magnitude (saturated
// at 2^32), the sign and where the digits end.
struct Scan {
  unsigned long long magnitude = 0;
  bool negative = false;
  bool overflow = false;
  const char16_t* end = nullptr;
};

Scan ScanNumber(const char16_t* text, int base) {
  Scan s;
  s.end = text;
  if (!text || base < 0 || base == 1 || base > 36) return s;
  const char16_t* p = text;
  while (IsWideSpace(*p)) ++p;
  if (*p == u'+' || *p == u'-') s.negative = *p++ == u'-';
  if ((base == 0 || base == 16) && p[0] == u'0' && (p[1] == u'x' || p[1] == u'X') && DigitValue(p[2]) < 16) {
    p += 2;
    base = 16;
  } else if (base == 0) {
    base = p[0] == u'0' ? 8 : 10;
  }
  const char16_t* digits = p;
  while (DigitValue(*p) < base) {
    s.magnitude = s.magnitude * static_cast<unsigned>(base) + static_cast<unsigned>(DigitValue(*p));
    if (s.magnitude > 0xFFFFFFFFull) {
      s.overflow = true;
      s.magnitude = 0x100000000ull;
    }
    ++p;
  }
  if (p != digits) s.end = p;
  return s;
}

}  // namespace

LONG WideToLong(const char16_t* text, const char16_t** end, int base) {
  const Scan s = ScanNumber(text, base);
  if (end) *end = s.end;
  if (s.negative) return s.magnitude > 0x80000000ull ? INT32_MIN : static_cast<LONG>(-static_cast<long long>(s.magnitude));
  return s.magnitude > 0x7FFFFFFFull ? INT32_MAX : static_cast<LONG>(s.magnitude);
}

ULONG WideToULong(const char16_t* text, const char16_t** end, int base) {
  const Scan s = ScanNumber(text, base);
  if (end) *end = s.end;
  if (s.overflow) return 0xFFFFFFFFu;
  const ULONG v = static_cast<ULONG>(s.magnitude);
  return s.negative ? static_cast<ULONG>(0u - v) : v;
}

std::u16string WideFromULong(ULONG value, int radix) {
  if (radix < 2 || radix > 36) radix = 10;
  std::u16string out;
  do {
    const unsigned d = value % static_cast<unsigned>(radix);
    out.insert(out.begin(), static_cast<char16_t>(d < 10 ? u'0' + d : u'a' + d - 10));
    value /= static_cast<unsigned>(radix);
  } while (value);
  return out;
}

std::u16string WideFromLong(LONG value, int radix) {
  if (radix == 10 && value < 0) return u"-" + WideFromULong(0u - static_cast<ULONG>(value), 10);
  return WideFromULong(static_cast<ULONG>(value), radix);
}

}  // namespace qvplat

// ---------------------------------------------------------------------------
// The lstr family.

namespace {

template <class Char>
Char* CopyN(Char* dst, const Char* src, int max) {
  if (!dst || !src) return nullptr;
  Char* d = dst;
  while (max > 1 && *src) {
    *d++ = *src++;
    --max;
  }
  if (max > 0) *d = 0;
  return dst;
}

template <class Char>
Char* Copy(Char* dst, const Char* src) {
  if (!dst || !src) return nullptr;
  Char* d = dst;
  while ((*d++ = *src++) != 0) {
  }
  return dst;
}

template <class Char>
Char* Cat(Char* dst, const Char* src) {
  if (!dst || !src) return nullptr;
  Copy(dst + qvplat::Length(dst), src);
  return dst;
}

// A NULL string compares as the empty string, below any other.
int CompareWide(LPCWSTR a, LPCWSTR b, bool ignoreCase) {
  if (!a && !b) return 0;
  if (!a) return -1;
  if (!b) return 1;
  return qvplat::CompareLinguistic(a, b, ignoreCase);
}

std::u16string AnsiToWideText(LPCSTR text) {
  if (!text || !*text) return {};
  const int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (n <= 0) return {};
  std::u16string out(static_cast<size_t>(n), u'\0');
  MultiByteToWideChar(CP_ACP, 0, text, -1, out.data(), n);
  out.resize(static_cast<size_t>(n - 1));
  return out;
}

int CompareAnsi(LPCSTR a, LPCSTR b, bool ignoreCase) {
  if (!a && !b) return 0;
  if (!a) return -1;
  if (!b) return 1;
  return qvplat::CompareLinguistic(AnsiToWideText(a), AnsiToWideText(b), ignoreCase);
}

bool IsSingleChar(const void* p) { return (reinterpret_cast<ULONG_PTR>(p) >> 16) == 0; }

}  // namespace

int lstrlenW(LPCWSTR lpString) { return static_cast<int>(qvplat::Length(lpString)); }
LPWSTR lstrcpyW(LPWSTR lpString1, LPCWSTR lpString2) { return Copy(lpString1, lpString2); }
LPWSTR lstrcpynW(LPWSTR lpString1, LPCWSTR lpString2, int iMaxLength) {
  return CopyN(lpString1, lpString2, iMaxLength);
}
LPWSTR lstrcatW(LPWSTR lpString1, LPCWSTR lpString2) { return Cat(lpString1, lpString2); }
int lstrcmpW(LPCWSTR lpString1, LPCWSTR lpString2) { return CompareWide(lpString1, lpString2, false); }
int lstrcmpiW(LPCWSTR lpString1, LPCWSTR lpString2) { return CompareWide(lpString1, lpString2, true); }

int lstrlenA(LPCSTR lpString) { return static_cast<int>(qvplat::Length(lpString)); }
LPSTR lstrcpyA(LPSTR lpString1, LPCSTR lpString2) { return Copy(lpString1, lpString2); }
LPSTR lstrcpynA(LPSTR lpString1, LPCSTR lpString2, int iMaxLength) { return CopyN(lpString1, lpString2, iMaxLength); }
LPSTR lstrcatA(LPSTR lpString1, LPCSTR lpString2) { return Cat(lpString1, lpString2); }
int lstrcmpA(LPCSTR lpString1, LPCSTR lpString2) { return CompareAnsi(lpString1, lpString2, false); }
int lstrcmpiA(LPCSTR lpString1, LPCSTR lpString2) { return CompareAnsi(lpString1, lpString2, true); }

LPWSTR CharUpperW(LPWSTR lpsz) {
  if (IsSingleChar(lpsz)) {
    const char16_t c = qvplat::ToUpperChar(static_cast<char16_t>(reinterpret_cast<ULONG_PTR>(lpsz)));
    return reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(c));
  }
  for (LPWSTR p = lpsz; *p; ++p) *p = qvplat::ToUpperChar(*p);
  return lpsz;
}

LPWSTR CharLowerW(LPWSTR lpsz) {
  if (IsSingleChar(lpsz)) {
    const char16_t c = qvplat::ToLowerChar(static_cast<char16_t>(reinterpret_cast<ULONG_PTR>(lpsz)));
    return reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(c));
  }
  for (LPWSTR p = lpsz; *p; ++p) *p = qvplat::ToLowerChar(*p);
  return lpsz;
}

DWORD CharUpperBuffW(LPWSTR lpsz, DWORD cchLength) {
  if (!lpsz) return 0;
  for (DWORD i = 0; i < cchLength; ++i) lpsz[i] = qvplat::ToUpperChar(lpsz[i]);
  return cchLength;
}

DWORD CharLowerBuffW(LPWSTR lpsz, DWORD cchLength) {
  if (!lpsz) return 0;
  for (DWORD i = 0; i < cchLength; ++i) lpsz[i] = qvplat::ToLowerChar(lpsz[i]);
  return cchLength;
}

// ---------------------------------------------------------------------------
// wsprintf.

namespace {

constexpr size_t kPrintfLimit = 1024;  // characters, the terminating NUL included

// Output of wsprintf: keeps at most kPrintfLimit - 1 characters.
template <class Char>
struct Sink {
  Char* out;
  size_t used = 0;
  void Put(Char c) {
    if (used < kPrintfLimit - 1) out[used++] = c;
  }
  void Put(const Char* s, size_t n) {
    for (size_t i = 0; i < n; ++i) Put(s[i]);
  }
  void Fill(Char c, size_t n) {
    for (size_t i = 0; i < n; ++i) Put(c);
  }
};

// Text of a narrow string in the other character type, and back.
std::basic_string<char16_t> Widen(const char* s, size_t maxLen) {
  std::string narrow(s, std::min(std::strlen(s), maxLen));
  return AnsiToWideText(narrow.c_str());
}

std::string Narrow(const char16_t* s, size_t maxLen) {
  std::u16string wide(s, std::min(qvplat::Length(s), maxLen));
  if (wide.empty()) return {};
  const int n = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  if (n <= 0) return {};
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr, nullptr);
  return out;
}

template <class Char>
int Format(Char* out, const Char* fmt, va_list args) {
  if (!out || !fmt) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  Sink<Char> sink{out};
  constexpr bool kWide = sizeof(Char) == 2;
  for (const Char* p = fmt; *p; ++p) {
    if (*p != '%') {
      sink.Put(*p);
      continue;
    }
    ++p;
    bool left = false, alt = false, zero = false;
    for (;; ++p) {
      if (*p == '-') {
        left = true;
      } else if (*p == '#') {
        alt = true;
      } else if (*p == '0') {
        zero = true;
      } else {
        break;
      }
    }
    size_t width = 0;
    while (*p >= '0' && *p <= '9') width = std::min<size_t>(width * 10 + static_cast<size_t>(*p++ - '0'), 4096);
    bool hasPrecision = false;
    size_t precision = 0;
    if (*p == '.') {
      ++p;
      hasPrecision = true;
      while (*p >= '0' && *p <= '9') precision = std::min<size_t>(precision * 10 + static_cast<size_t>(*p++ - '0'), 4096);
    }
    // Size: h (narrow character, short), l or w (wide character, long), I
    // (pointer-sized), I32, I64.
    enum { kNone, kShort, kLong, kInt64 } size = kNone;
    if (*p == 'h') {
      size = kShort;
      ++p;
    } else if (*p == 'l' || *p == 'w') {
      size = kLong;
      ++p;
    } else if (*p == 'I') {
      if (p[1] == '6' && p[2] == '4') {
        size = kInt64;
        p += 3;
      } else if (p[1] == '3' && p[2] == '2') {
        size = kLong;
        p += 3;
      } else {
        size = kInt64;
        ++p;
      }
    }
    if (!*p) break;
    const Char type = *p;
    std::basic_string<Char> body;  // the converted value without padding
    std::basic_string<Char> prefix;
    bool numeric = false;
    switch (type) {
      case 'c':
      case 'C': {
        // c is the function's own character type, C the other one; h and l
        // choose narrow and wide explicitly. A zero character writes nothing.
        const bool wideArg = size == kLong || (size != kShort && ((type == 'c') == kWide));
        const int v = va_arg(args, int);
        if (wideArg) {
          const char16_t wc = static_cast<char16_t>(v);
          if (!wc) continue;
          if constexpr (kWide) {
            body.push_back(wc);
          } else {
            const char16_t tmp[2] = {wc, 0};
            body = Narrow(tmp, 1);
          }
        } else {
          const char nc = static_cast<char>(v);
          if (!nc) continue;
          if constexpr (kWide) {
            const char tmp[2] = {nc, 0};
            body = Widen(tmp, 1);
          } else {
            body.push_back(nc);
          }
        }
        break;
      }
      case 's':
      case 'S': {
        const bool wideArg = size == kLong || (size != kShort && ((type == 's') == kWide));
        const size_t maxLen = hasPrecision ? precision : static_cast<size_t>(-1);
        const void* ptr = va_arg(args, const void*);
        if (wideArg) {
          const char16_t* s = ptr ? static_cast<const char16_t*>(ptr) : u"(null)";
          if constexpr (kWide) {
            body.assign(s, std::min(qvplat::Length(s), maxLen));
          } else {
            body = Narrow(s, maxLen);
          }
        } else {
          const char* s = ptr ? static_cast<const char*>(ptr) : "(null)";
          if constexpr (kWide) {
            body = Widen(s, maxLen);
          } else {
            body.assign(s, std::min(std::strlen(s), maxLen));
          }
        }
        break;
      }
      case 'd':
      case 'i':
      case 'u':
      case 'x':
      case 'X':
      case 'p': {
        numeric = true;
        unsigned long long magnitude = 0;
        bool negative = false;
        if (type == 'p') {
          magnitude = reinterpret_cast<ULONG_PTR>(va_arg(args, void*));
        } else if (size == kInt64) {
          const long long v = va_arg(args, long long);
          if (type == 'd' || type == 'i') {
            negative = v < 0;
            magnitude = negative ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
          } else {
            magnitude = static_cast<unsigned long long>(v);
          }
        } else {
          const int v = va_arg(args, int);
          if (type == 'd' || type == 'i') {
            const long long sv = size == kShort ? static_cast<short>(v) : v;
            negative = sv < 0;
            magnitude = static_cast<unsigned long long>(negative ? -sv : sv);
          } else {
            magnitude = size == kShort ? static_cast<unsigned short>(v) : static_cast<unsigned>(v);
          }
        }
        const bool hex = type == 'x' || type == 'X' || type == 'p';
        const char* digitSet = type == 'x' ? "0123456789abcdef" : "0123456789ABCDEF";
        std::string digits;
        do {
          digits.insert(digits.begin(), digitSet[magnitude % (hex ? 16 : 10)]);
          magnitude /= hex ? 16 : 10;
        } while (magnitude);
        // The precision is the least number of digits (1 when absent or 0);
        // a pointer is always written with 16 digits.
        size_t minDigits = hasPrecision && precision > 0 ? precision : 1;
        if (type == 'p') minDigits = 16;
        if (digits.size() < minDigits) digits.insert(0, minDigits - digits.size(), '0');
        if (negative) prefix.push_back('-');
        if (alt && (type == 'x' || type == 'X')) {
          prefix.push_back('0');
          prefix.push_back(static_cast<Char>(type));
        }
        body.assign(digits.begin(), digits.end());
        break;
      }
      default:
        // A character that means nothing after '%' is copied as it is
        // ("%%" gives "%").
        sink.Put(type);
        continue;
    }
    const size_t len = prefix.size() + body.size();
    const size_t pad = width > len ? width - len : 0;
    if (left) {
      sink.Put(prefix.data(), prefix.size());
      sink.Put(body.data(), body.size());
      sink.Fill(' ', pad);
    } else if (zero && numeric) {
      sink.Put(prefix.data(), prefix.size());
      sink.Fill('0', pad);
      sink.Put(body.data(), body.size());
    } else {
      sink.Fill(' ', pad);
      sink.Put(prefix.data(), prefix.size());
      sink.Put(body.data(), body.size());
    }
  }
  out[sink.used] = 0;
  return static_cast<int>(sink.used);
}

}  // namespace

int wvsprintfW(LPWSTR lpOut, LPCWSTR lpFmt, va_list arglist) { return Format<char16_t>(lpOut, lpFmt, arglist); }

int wsprintfW(LPWSTR lpOut, LPCWSTR lpFmt, ...) {
  va_list args;
  va_start(args, lpFmt);
  const int n = Format<char16_t>(lpOut, lpFmt, args);
  va_end(args);
  return n;
}

int wvsprintfA(LPSTR lpOut, LPCSTR lpFmt, va_list arglist) { return Format<char>(lpOut, lpFmt, arglist); }

int wsprintfA(LPSTR lpOut, LPCSTR lpFmt, ...) {
  va_list args;
  va_start(args, lpFmt);
  const int n = Format<char>(lpOut, lpFmt, args);
  va_end(args);
  return n;
}
