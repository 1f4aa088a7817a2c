// The user's locale: GetLocaleInfoW/A and the default language queries.
//
// The configured user locale is one language identifier plus the values a
// user may choose on top of it (country, measurement system, paper size, date
// order, the offset of local time). The values of each language come from a
// small built-in table; the user's choices apply to LOCALE_USER_DEFAULT and to
// the user's own LCID, as the platform applies user overrides, and not to
// LOCALE_SYSTEM_DEFAULT, other LCIDs or LOCALE_NOUSEROVERRIDE queries.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>

#include "platform/internal.h"
#include "platform/testhooks.h"
#include "platform/winstring.h"
#include "platform/winsys.h"

namespace qvplat {

// Shared with time.cpp: the configured offset of local time from UTC.
LONG UtcOffsetMinutes();

namespace {

struct Language {
  LANGID langId;
  const char16_t* name;          // LOCALE_SNAME
  const char16_t* iso639;        // LOCALE_SISO639LANGNAME
  const char16_t* iso3166;       // LOCALE_SISO3166CTRYNAME
  const char16_t* abbrevLang;    // LOCALE_SABBREVLANGNAME
  const char16_t* abbrevCtry;    // LOCALE_SABBREVCTRYNAME
  const char16_t* englishLang;   // LOCALE_SENGLANGUAGE
  const char16_t* englishCtry;   // LOCALE_SENGCOUNTRY
  const char16_t* nativeLang;    // LOCALE_SNATIVELANGNAME
  const char16_t* nativeCtry;    // LOCALE_SNATIVECTRYNAME
  DWORD country;                 // LOCALE_ICOUNTRY
  DWORD measure;                 // LOCALE_IMEASURE
  DWORD paperSize;               // LOCALE_IPAPERSIZE
  DWORD dateOrder;               // LOCALE_IDATE
  const char16_t* decimal;       // LOCALE_SDECIMAL
  const char16_t* thousand;      // LOCALE_STHOUSAND
  const char16_t* list;          // LOCALE_SLIST
  const char16_t* dateSep;       // LOCALE_SDATE
  const char16_t* currency;      // LOCALE_SCURRENCY
  const char16_t* intlSymbol;    // LOCALE_SINTLSYMBOL
  DWORD ansiCodePage;            // LOCALE_IDEFAULTANSICODEPAGE
  DWORD oemCodePage;             // LOCALE_IDEFAULTCODEPAGE
  DWORD firstDayOfWeek;          // LOCALE_IFIRSTDAYOFWEEK: 0 Monday ... 6 Sunday
};

// The order matters: the first row is the last resort for unknown languages, and the first row of
// a primary language stands in for its other variants.
const Language kLanguages[] = {
    {0x0409, u"en-US", u"en", u"US", u"ENU", u"USA", u"English", u"United States", u"English", u"United States", 1,
     1, 1, 0, u".", u",", u",", u"/", u"$", u"USD", 1252, 437, 6},
    {0x0809, u"en-GB", u"en", u"GB", u"ENG", u"GBR", u"English", u"United Kingdom", u"English", u"United Kingdom",
     44, 0, 9, 1, u".", u",", u",", u"/", u"\u00a3", u"GBP", 1252, 850, 0},
    {0x0407, u"de-DE", u"de", u"DE", u"DEU", u"DEU", u"German", u"Germany", u"Deutsch", u"Deutschland", 49, 0, 9, 1,
     u",", u".", u";", u".", u"\u20ac", u"EUR", 1252, 850, 0},
    {0x040c, u"fr-FR", u"fr", u"FR", u"FRA", u"FRA", u"French", u"France", u"fran\u00e7ais", u"France", 33, 0, 9, 1,
     u",", u"\u00a0", u";", u"/", u"\u20ac", u"EUR", 1252, 850, 0},
    {0x0411, u"ja-JP", u"ja", u"JP", u"JPN", u"JPN", u"Japanese", u"Japan", u"\u65e5\u672c\u8a9e", u"\u65e5\u672c",
     81, 0, 9, 2, u".", u",", u",", u"/", u"\u00a5", u"JPY", 932, 932, 6},
    {0x0804, u"zh-CN", u"zh", u"CN", u"CHS", u"CHN", u"Chinese", u"China", u"\u4e2d\u6587", u"\u4e2d\u56fd", 86, 0,
     9, 2, u".", u",", u",", u"/", u"\u00a5", u"CNY", 936, 936, 0},
    {0x0412, u"ko-KR", u"ko", u"KR", u"KOR", u"KOR", u"Korean", u"Korea", u"\ud55c\uad6d\uc5b4",
     u"\ub300\ud55c\ubbfc\uad6d", 82, 0, 9, 2, u".", u",", u",", u"-", u"\u20a9", u"KRW", 949, 949, 6},
    {0x0404, u"zh-TW", u"zh", u"TW", u"CHT", u"TWN", u"Chinese", u"Taiwan", u"\u4e2d\u6587", u"\u53f0\u7063", 886, 0,
     9, 2, u".", u",", u",", u"/", u"NT$", u"TWD", 950, 950, 6},
};

// Kept out of the table, so that neither a lookup by identifier nor the fallback can arrive at it;
// Resolve picks it for LOCALE_INVARIANT.
const Language kInvariant = {0x007f, u"", u"iv", u"IV", u"IVL", u"IVC", u"Invariant Language", u"Invariant Country",
                             u"Invariant Language", u"Invariant Country", 1, 0, 9, 0, u".", u",", u",", u"/",
                             u"\u00a4", u"XDR", 1252, 437, 0};

const Language* FindLanguage(LANGID langId) {
  for (const auto& language : kLanguages)
    if (language.langId == langId) return &language;
  return nullptr;
}

// The table row that supplies the texts of a language outside the table: one
// of the same primary language, else en-US.
const Language& LanguageOrFallback(LANGID langId) {
  if (const Language* exact = FindLanguage(langId)) return *exact;
  for (const auto& language : kLanguages)
    if (PRIMARYLANGID(language.langId) == PRIMARYLANGID(langId)) return language;
  return kLanguages[0];
}

// Accepts the text only if all of it is a number. Base 0 lets the prefix choose the notation:
// 0x411 is hexadecimal, 1041 decimal, and a leading 0 means octal, so 010 is 8. Null and empty
// text give nothing, so the result of getenv can be passed straight in.
std::optional<long> ParseNumber(const char* text) {
  if (!text || !*text) return std::nullopt;
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it, so an old error would otherwise spoil a
  // good number.
  errno = 0;
  long value = std::strtol(text, &end, 0);
  if (errno != 0 || !end || *end != '\0') return std::nullopt;
  return value;
}

// Folds A to Z only, which is enough for the names in the table.
bool SameNameIgnoringCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = b[i];
    if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x - u'A' + u'a');
    if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y - u'A' + u'a');
    if (x != y) return false;
  }
  return true;
}

// The defaults when no test has set the locale: en-US, or what the host
// tool's environment variables name. A language named by QV_LOCALE_LANGID
// brings its own country, measurement, paper size and date order, which the
// other variables can then override. Values that do not parse are ignored.
test::LocaleSettings DefaultSettings() {
  test::LocaleSettings settings;
  if (const char* lang = std::getenv("QV_LOCALE_LANGID"); lang && *lang) {
    std::optional<LANGID> langId;
    // Anything that is not a number from 1 to 0xFFFF is tried as a name such as "de-DE". If that
    // matches no row either, the language stays at its default.
    if (auto number = ParseNumber(lang); number && *number > 0 && *number <= 0xFFFF) {
      langId = static_cast<LANGID>(*number);
    } else {
      std::u16string name = FromUtf8(lang);
      for (const auto& language : kLanguages)
        if (SameNameIgnoringCase(name, language.name)) langId = language.langId;
    }
    if (langId) {
      const Language& language = LanguageOrFallback(*langId);
      // Keeps the identifier as given, even when a related row supplies the values: 0x0c09 stays
      // 0x0c09 but takes country 1 and paper size 1 from en-US.
      settings.langId = *langId;
      settings.country = language.country;
      settings.measure = language.measure;
      settings.paperSize = language.paperSize;
      settings.dateOrder = language.dateOrder;
    }
  }
  // Values out of range are dropped, not clamped, so the setting keeps what the language or the
  // defaults gave it.
  auto number = [](const char* name, long low, long high) -> std::optional<long> {
    auto value = ParseNumber(std::getenv(name));
    if (value && *value >= low && *value <= high) return value;
    return std::nullopt;
  };
  if (auto v = number("QV_LOCALE_COUNTRY", 0, 99999)) settings.country = static_cast<DWORD>(*v);
  if (auto v = number("QV_LOCALE_MEASURE", 0, 1)) settings.measure = static_cast<DWORD>(*v);
  if (auto v = number("QV_LOCALE_PAPERSIZE", 1, 999)) settings.paperSize = static_cast<DWORD>(*v);
  if (auto v = number("QV_LOCALE_DATE", 0, 2)) settings.dateOrder = static_cast<DWORD>(*v);
  // In minutes, up to fourteen hours either way, that is from -840 to 840.
  if (auto v = number("QV_LOCALE_UTCOFFSET", -14 * 60, 14 * 60)) settings.utcOffsetMinutes = static_cast<LONG>(*v);
  return settings;
}

// What `LocaleState::utcOffset` holds before the settings are read.
constexpr LONGLONG kOffsetUnknown = LLONG_MIN;

struct LocaleState {
  std::mutex lock;
  std::optional<test::LocaleSettings> settings;  // empty: the defaults, read on first use
  // The settings' offset of local time, or kOffsetUnknown: set with them
  // under `lock`, read without it by every time conversion.
  std::atomic<LONGLONG> utcOffset{kOffsetUnknown};
};
// A local static is created on first use, so it is ready even when another static initialiser asks
// for it.
LocaleState& State() {
  static LocaleState state;
  return state;
}

// Returns a copy made under the lock, so a caller works with one consistent set even if a test
// changes the locale meanwhile.
test::LocaleSettings Current() {
  std::lock_guard<std::mutex> guard(State().lock);
  if (!State().settings) State().settings = DefaultSettings();
  return *State().settings;
}

const bool kRegistered = [] {
  // Clears both parts under one lock, so UtcOffsetMinutes cannot publish an old offset in between.
  // The next query reads the environment again.
  RegisterReset([] {
    std::lock_guard<std::mutex> guard(State().lock);
    State().settings.reset();
    State().utcOffset.store(kOffsetUnknown, std::memory_order_release);
  });
  return true;
}();

// One answer of GetLocaleInfo: a text, or a number that is also given as text.
struct Value {
  std::u16string text;
  std::optional<DWORD> number;  // set for the "I" types
};

std::u16string Decimal(DWORD value) {
  // Ten digits and the terminator are the most a DWORD needs.
  char buffer[16];
  std::snprintf(buffer, sizeof(buffer), "%u", value);
  return FromUtf8(buffer);
}

Value Number(DWORD value) { return Value{Decimal(value), value}; }

// 1 is day first, 2 is year first, and any other value falls back to month first without leading
// zeros. German, with order 1 and a dot, gives dd.MM.yyyy.
std::u16string ShortDate(DWORD dateOrder, const std::u16string& sep) {
  switch (dateOrder) {
    case 1:
      return u"dd" + sep + u"MM" + sep + u"yyyy";
    case 2:
      return u"yyyy" + sep + u"MM" + sep + u"dd";
    default:
      return u"M" + sep + u"d" + sep + u"yyyy";
  }
}

// What one LCTYPE gives for a locale: `language` supplies the texts, the
// numbers come from `chosen` (the user's values or the language's own).
std::optional<Value> Lookup(LCTYPE type, LANGID langId, const Language& language, const test::LocaleSettings& chosen) {
  switch (type) {
    case LOCALE_ILANGUAGE:
    case LOCALE_IDEFAULTLANGUAGE: {
      char buffer[8];
      // The text is four hexadecimal digits, unlike the decimal text of the other numeric types:
      // en-US is "0409", while its number is 1033.
      std::snprintf(buffer, sizeof(buffer), "%04x", static_cast<unsigned>(langId));
      return Value{FromUtf8(buffer), langId};
    }
    case LOCALE_SLANGUAGE:
    case LOCALE_SENGLISHDISPLAYNAME:
      // The invariant locale has no country to show in brackets; others read like "English (United
      // States)".
      if (langId == LANG_INVARIANT) return Value{language.englishLang, {}};
      return Value{std::u16string(language.englishLang) + u" (" + language.englishCtry + u")", {}};
    case LOCALE_SABBREVLANGNAME:
      return Value{language.abbrevLang, {}};
    case LOCALE_SNATIVELANGNAME:
      return Value{language.nativeLang, {}};
    case LOCALE_ICOUNTRY:
    case LOCALE_IDEFAULTCOUNTRY:
      return Number(chosen.country);
    case LOCALE_SCOUNTRY:
    case LOCALE_SENGCOUNTRY:
      return Value{language.englishCtry, {}};
    case LOCALE_SABBREVCTRYNAME:
      return Value{language.abbrevCtry, {}};
    case LOCALE_SNATIVECTRYNAME:
      return Value{language.nativeCtry, {}};
    case LOCALE_IDEFAULTCODEPAGE:
      return Number(language.oemCodePage);
    case LOCALE_IDEFAULTANSICODEPAGE:
      return Number(language.ansiCodePage);
    case LOCALE_SLIST:
      return Value{language.list, {}};
    case LOCALE_IMEASURE:
      return Number(chosen.measure);
    case LOCALE_SDECIMAL:
      return Value{language.decimal, {}};
    case LOCALE_STHOUSAND:
      return Value{language.thousand, {}};
    case LOCALE_SGROUPING:
      // Grouping, digits, leading zero and time separator are the same for all languages here, so
      // they have no column in the table.
      return Value{u"3;0", {}};
    case LOCALE_IDIGITS:
      return Number(2);
    case LOCALE_ILZERO:
      return Number(1);
    case LOCALE_SCURRENCY:
      return Value{language.currency, {}};
    case LOCALE_SINTLSYMBOL:
      return Value{language.intlSymbol, {}};
    case LOCALE_SDATE:
      return Value{language.dateSep, {}};
    case LOCALE_STIME:
      return Value{u":", {}};
    case LOCALE_SSHORTDATE:
      // Mixes two sources: the order may be the user's choice, but the separator belongs to the
      // language. A user with en-US and order 1 gets dd/MM/yyyy.
      return Value{ShortDate(chosen.dateOrder, language.dateSep), {}};
    case LOCALE_IDATE:
      return Number(chosen.dateOrder);
    case LOCALE_SISO639LANGNAME:
      return Value{language.iso639, {}};
    case LOCALE_SISO3166CTRYNAME:
      return Value{language.iso3166, {}};
    case LOCALE_SNAME:
      return Value{language.name, {}};
    case LOCALE_SENGLANGUAGE:
      return Value{language.englishLang, {}};
    case LOCALE_IPAPERSIZE:
      return Number(chosen.paperSize);
    case LOCALE_IFIRSTDAYOFWEEK:
      return Number(language.firstDayOfWeek);
    default:
      return std::nullopt;
  }
}

// The values of the language's own table row (no user overrides).
test::LocaleSettings TableValues(const Language& language) {
  test::LocaleSettings values;
  values.langId = language.langId;
  values.country = language.country;
  values.measure = language.measure;
  values.paperSize = language.paperSize;
  values.dateOrder = language.dateOrder;
  return values;
}

// The code page goes with the text because only GetLocaleInfoA needs it, and it depends on the
// language found and on LOCALE_USE_CP_ACP.
struct Resolved {
  Value value;
  UINT ansiCodePage;
};

// Resolves an LCID and LCTYPE to a value; sets the last error and returns
// nothing when either is not known.
std::optional<Resolved> Resolve(LCID locale, LCTYPE lcType) {
  // The modifier bits have to go before the switch in Lookup, which compares whole values.
  const LCTYPE type = lcType & ~(LOCALE_NOUSEROVERRIDE | LOCALE_USE_CP_ACP | LOCALE_RETURN_NUMBER);
  const bool noOverride = (lcType & LOCALE_NOUSEROVERRIDE) != 0;
  const test::LocaleSettings user = Current();
  const LCID userLcid = MAKELCID(user.langId, SORT_DEFAULT);

  LANGID langId = 0;
  bool isUser = false;
  const Language* language = nullptr;
  // Tested before the table lookup for two reasons: the user's own LCID gets the user's values,
  // and it is accepted even if its language has no row.
  if (locale == LOCALE_USER_DEFAULT || locale == LOCALE_NEUTRAL || locale == LOCALE_CUSTOM_DEFAULT ||
      locale == userLcid) {
    langId = user.langId;
    isUser = true;
  } else if (locale == LOCALE_SYSTEM_DEFAULT) {
    // The same language as the user's, but `isUser` stays false, so the numbers come from the
    // table row.
    langId = user.langId;
  } else if (locale == LOCALE_INVARIANT) {
    langId = LANG_INVARIANT;
    language = &kInvariant;
  } else if (SORTIDFROMLCID(locale) == SORT_DEFAULT && (locale >> 20) == 0 && FindLanguage(LANGIDFROMLCID(locale))) {
    langId = LANGIDFROMLCID(locale);
  } else {
    SetLastError(ERROR_INVALID_PARAMETER);
    return std::nullopt;
  }
  if (!language) language = &LanguageOrFallback(langId);
  // LOCALE_NOUSEROVERRIDE drops the user's choices but keeps the user's language.
  const test::LocaleSettings chosen = isUser && !noOverride ? user : TableValues(*language);
  std::optional<Value> value = Lookup(type, langId, *language, chosen);
  if (!value) {
    SetLastError(ERROR_INVALID_FLAGS);
    return std::nullopt;
  }
  // A text type has no numeric form. Refusing it here lets both GetLocaleInfo functions read
  // `number` without a further check.
  if ((lcType & LOCALE_RETURN_NUMBER) && !value->number) {
    SetLastError(ERROR_INVALID_FLAGS);
    return std::nullopt;
  }
  // CP_ACP is passed on as it is; the conversion replaces it with the configured ANSI code page.
  return Resolved{*value, (lcType & LOCALE_USE_CP_ACP) ? static_cast<UINT>(CP_ACP) : language->ansiCodePage};
}

// Size rules shared by both forms: 0 asks for the size, a short buffer fails.
template <class Char>
int Deliver(const Char* data, size_t count, Char* out, int cchData) {
  if (cchData == 0) return static_cast<int>(count);
  if (static_cast<size_t>(cchData) < count) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(out, data, count * sizeof(Char));
  return static_cast<int>(count);
}

// Allows a null buffer only together with size 0, the size query. Deliver relies on this check
// having been made.
bool CheckBuffer(const void* buffer, int cchData) {
  if (cchData < 0 || (cchData > 0 && !buffer)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  return true;
}

}  // namespace

// The usual path is one atomic read without the lock. Only the first call after the start or a
// reset takes the lock and publishes the offset.
LONG UtcOffsetMinutes() {
  const LONGLONG known = State().utcOffset.load(std::memory_order_acquire);
  if (known != kOffsetUnknown) return static_cast<LONG>(known);
  std::lock_guard<std::mutex> guard(State().lock);
  // The settings may already be there, because Current reads them without publishing the offset.
  if (!State().settings) State().settings = DefaultSettings();
  State().utcOffset.store(State().settings->utcOffsetMinutes, std::memory_order_release);
  return State().settings->utcOffsetMinutes;
}

}  // namespace qvplat

// Replaces the settings and the offset under the same lock. A thread in the slow path of
// UtcOffsetMinutes therefore cannot write an old offset over the new one.
void qvplat::test::SetLocale(const LocaleSettings& settings) {
  std::lock_guard<std::mutex> guard(State().lock);
  State().settings = settings;
  State().utcOffset.store(settings.utcOffsetMinutes, std::memory_order_release);
}

int GetLocaleInfoW(LCID Locale, LCTYPE LCType, LPWSTR lpLCData, int cchData) {
  if (!qvplat::CheckBuffer(lpLCData, cchData)) return 0;
  auto resolved = qvplat::Resolve(Locale, LCType);
  if (!resolved) return 0;
  if (LCType & LOCALE_RETURN_NUMBER) {
    const DWORD number = *resolved->value.number;
    // The number is handed out as the raw bytes of a DWORD, which fill two units. A size query
    // returns 2, and there is no terminator.
    WCHAR words[2];
    std::memcpy(words, &number, sizeof(number));
    return qvplat::Deliver(words, 2, lpLCData, cchData);
  }
  const std::u16string& text = resolved->value.text;
  // The count returned includes the terminator: ":" gives 2.
  return qvplat::Deliver(text.c_str(), text.size() + 1, lpLCData, cchData);
}

int GetLocaleInfoA(LCID Locale, LCTYPE LCType, LPSTR lpLCData, int cchData) {
  if (!qvplat::CheckBuffer(lpLCData, cchData)) return 0;
  auto resolved = qvplat::Resolve(Locale, LCType);
  if (!resolved) return 0;
  if (LCType & LOCALE_RETURN_NUMBER) {
    const DWORD number = *resolved->value.number;
    // Here the sizes are in bytes, so the same DWORD counts as 4.
    char bytes[sizeof(DWORD)];
    std::memcpy(bytes, &number, sizeof(number));
    return qvplat::Deliver(bytes, sizeof(bytes), lpLCData, cchData);
  }
  // The length is taken after the conversion, since it can differ from the number of UTF-16 units:
  // the three characters of the Japanese language name take six bytes in 932, and 7 is returned.
  const std::string text = qvplat::WideToAnsi(resolved->value.text, resolved->ansiCodePage);
  return qvplat::Deliver(text.c_str(), text.size() + 1, lpLCData, cchData);
}

// The user, system, thread and interface queries in this group report the one configured language;
// only Resolve tells the user locale from the system locale.
LANGID GetUserDefaultLangID() { return qvplat::Current().langId; }
LANGID GetSystemDefaultLangID() { return qvplat::Current().langId; }
LCID GetUserDefaultLCID() { return MAKELCID(qvplat::Current().langId, SORT_DEFAULT); }
LCID GetSystemDefaultLCID() { return MAKELCID(qvplat::Current().langId, SORT_DEFAULT); }
LCID GetThreadLocale() { return MAKELCID(qvplat::Current().langId, SORT_DEFAULT); }
LANGID GetUserDefaultUILanguage() { return qvplat::Current().langId; }
LANGID GetSystemDefaultUILanguage() { return qvplat::Current().langId; }

namespace qvplat {
namespace {

// Indexed by SYSTEMTIME's day of the week, which starts at 0 for Sunday; the firstDayOfWeek column
// counts from Monday. The names are English for all locales.
const char16_t* const kDayNames[] = {u"Sunday",   u"Monday", u"Tuesday", u"Wednesday",
                                     u"Thursday", u"Friday", u"Saturday"};
const char16_t* const kMonthNames[] = {u"January", u"February", u"March",     u"April",   u"May",      u"June",
                                       u"July",    u"August",   u"September", u"October", u"November", u"December"};

// `digits` is a minimum: 7 with 2 gives "07", and 123 with 2 stays "123". The loop runs at least
// once, so 0 gives "0" and not an empty text.
std::u16string Number(unsigned value, size_t digits) {
  std::u16string text;
  do {
    text.insert(text.begin(), static_cast<char16_t>(u'0' + value % 10));
    value /= 10;
  } while (value != 0);
  while (text.size() < digits) text.insert(text.begin(), u'0');
  return text;
}

// Expands a date or time picture; letters outside the picture's elements and
// text between single quotes ('' stands for one quote) are copied.
std::u16string Expand(std::u16string_view picture, const SYSTEMTIME& t) {
  std::u16string out;
  for (size_t i = 0; i < picture.size();) {
    const char16_t c = picture[i];
    if (c == u'\'') {
      size_t j = i + 1;
      while (j < picture.size()) {
        if (picture[j] == u'\'') {
          if (j + 1 < picture.size() && picture[j + 1] == u'\'') {
            out += u'\'';
            j += 2;
            continue;
          }
          break;
        }
        out += picture[j++];
      }
      // Steps over the closing quote. If there is none, the rest of the picture was copied and the
      // index ends up past the end, which stops the loop.
      i = j + 1;
      continue;
    }
    size_t run = 1;
    while (i + run < picture.size() && picture[i + run] == c) ++run;
    // Midnight and noon both read 12; 13 becomes 1.
    const unsigned hour12 = t.wHour % 12 == 0 ? 12 : t.wHour % 12;
    switch (c) {
      case u'd':
        // One or two letters give the day of the month, three the short name, and four or more the
        // full name. The remainder keeps a bad weekday inside the array.
        if (run >= 4) out += kDayNames[t.wDayOfWeek % 7];
        else if (run == 3) out += std::u16string_view(kDayNames[t.wDayOfWeek % 7]).substr(0, 3);
        else out += Number(t.wDay, run);
        break;
      case u'M':
        // A month outside 1 to 12 has no name to index, so the element adds nothing, in its
        // numeric form too.
        if (t.wMonth < 1 || t.wMonth > 12) break;
        if (run >= 4) out += kMonthNames[t.wMonth - 1];
        else if (run == 3) out += std::u16string_view(kMonthNames[t.wMonth - 1]).substr(0, 3);
        else out += Number(t.wMonth, run);
        break;
      case u'y':
        // For 2005, y gives 5, yy gives 05, and three or more letters give 2005.
        out += run <= 2 ? Number(t.wYear % 100, run) : Number(t.wYear, 4);
        break;
      case u'h':
        out += Number(hour12, std::min<size_t>(run, 2));
        break;
      case u'H':
        out += Number(t.wHour, std::min<size_t>(run, 2));
        break;
      case u'm':
        out += Number(t.wMinute, std::min<size_t>(run, 2));
        break;
      case u's':
        out += Number(t.wSecond, std::min<size_t>(run, 2));
        break;
      case u't':
        // One letter gives A or P, a longer run the whole marker.
        out += std::u16string_view(t.wHour < 12 ? u"AM" : u"PM").substr(0, run == 1 ? 1 : 2);
        break;
      default:
        // Separators and unknown letters are copied as often as they occur.
        out.append(run, c);
        break;
    }
    i += run;
  }
  return out;
}

// The time picture of a locale, less what the flags leave out.
std::u16string TimePicture(LANGID langId, DWORD flags) {
  // Only en-US itself has the 12-hour picture; other variants of English get the 24-hour one.
  std::u16string picture = langId == 0x0409 ? u"h:mm:ss tt" : u"HH:mm:ss";
  if (flags & TIME_FORCE24HOURFORMAT) picture = u"HH:mm:ss";
  // Leaving out the minutes leaves out the seconds too: "h:mm:ss tt" shrinks to "h tt". The result
  // of find is used unchecked because each picture above contains ":ss" and ":mm"; a new picture
  // must keep both, or erase throws.
  if (flags & (TIME_NOSECONDS | TIME_NOMINUTESORSECONDS)) picture.erase(picture.find(u":ss"), 3);
  if (flags & TIME_NOMINUTESORSECONDS) picture.erase(picture.find(u":mm"), 3);
  if (flags & TIME_NOTIMEMARKER) {
    const size_t marker = picture.find(u" tt");
    // The 24-hour picture has no marker, so here the search may find nothing.
    if (marker != std::u16string::npos) picture.erase(marker);
  }
  return picture;
}

// Shared last step of the date and time functions. Without a given time it takes the current local
// time. The count returned includes the terminator.
int FormatDateTime(LCID locale, const SYSTEMTIME* when, const std::u16string& picture, LPWSTR out, int cch) {
  if (!CheckBuffer(out, cch)) return 0;
  SYSTEMTIME now{};
  if (when == nullptr) GetLocalTime(&now);
  const std::u16string text = Expand(picture, when != nullptr ? *when : now);
  (void)locale;
  return Deliver(text.c_str(), text.size() + 1, out, cch);
}

}  // namespace

}  // namespace qvplat

int GetDateFormatW(LCID Locale, DWORD dwFlags, const SYSTEMTIME* lpDate, LPCWSTR lpFormat, LPWSTR lpDateStr,
                   int cchDate) {
  std::u16string picture;
  if (lpFormat != nullptr) {
    picture = lpFormat;
  } else {
    WCHAR shortDate[80];
    // Also runs for DATE_LONGDATE, where its text goes unused, because it checks the locale and
    // sets the last error. With a picture from the caller the locale is not looked at.
    if (GetLocaleInfoW(Locale, LOCALE_SSHORTDATE | (dwFlags & LOCALE_NOUSEROVERRIDE), shortDate, 80) == 0) return 0;
    picture = (dwFlags & DATE_LONGDATE) ? u"dddd, MMMM d, yyyy" : shortDate;
  }
  return qvplat::FormatDateTime(Locale, lpDate, picture, lpDateStr, cchDate);
}

int GetTimeFormatW(LCID Locale, DWORD dwFlags, const SYSTEMTIME* lpTime, LPCWSTR lpFormat, LPWSTR lpTimeStr,
                   int cchTime) {
  DWORD language = 0;
  // Asks for the number form, which writes the identifier straight into the DWORD; its size is
  // given in units, 4 / 2 = 2. The call also rejects an unknown locale, even when the caller
  // brings a picture.
  if (GetLocaleInfoW(Locale, LOCALE_ILANGUAGE | LOCALE_RETURN_NUMBER, reinterpret_cast<LPWSTR>(&language),
                     sizeof(language) / sizeof(WCHAR)) == 0)
    return 0;
  const LANGID langId = static_cast<LANGID>(language);
  // The flags shape only the built-in picture; a picture from the caller is used as it stands.
  const std::u16string picture = lpFormat != nullptr ? std::u16string(lpFormat) : qvplat::TimePicture(langId, dwFlags);
  return qvplat::FormatDateTime(Locale, lpTime, picture, lpTimeStr, cchTime);
}
