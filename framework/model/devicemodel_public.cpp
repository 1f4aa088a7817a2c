/*
 * Answers and changes DEVMODEW fields through named features and text options. Nearly everything
 * goes through one constant table: a name finds its row, the row's offset and size are checked
 * against the DEVMODE's length, and the row's kind picks the conversion between bytes and text.
 * Calls that bring no DEVMODE fall back to the bound one, which must be bound before they can
 * succeed. Number and form-name answers are kept per feature and display texts in a list, so the
 * pointers handed out outlive the call. Saving and loading a favorite walk the same table and
 * reuse the ordinary get and set calls.
 */
#include "framework/model/devicemodel_public.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "framework/storage/userregistry.h"
#include "framework/util/namehash.h"
#include "platform/textcut.h"

namespace Qvpf {
namespace {

constexpr PublicOption kColorOptions[] = {{"Mono", 1}, {"Color", 2}};
// The order here is the order shown to callers, not the numeric one: "SubDev" is 3 but stands
// second. Options must therefore be looked up by their value, never by using the value as an
// index.
constexpr PublicOption kTTOptions[] = {{"Bitmap", 1}, {"SubDev", 3}, {"Download", 2}, {"DownloadOutline", 4}};
constexpr PublicOption kICMMethodOptions[] = {{"None", 1}, {"System", 2}, {"Driver", 3}, {"Device", 4}};
constexpr PublicOption kICMIntentOptions[] = {
    {"Saturate", 1}, {"Contrast", 2}, {"ColorIMetric", 3}, {"AbsColorIMetric", 4}};
constexpr PublicOption kOrientationOptions[] = {{"Portrait", 1}, {"Landscape", 2}};
// Values are those the DEVMODE itself uses, so they can be stored directly: 2 is DMDUP_VERTICAL,
// which turns on the long edge, and 3 is DMDUP_HORIZONTAL.
constexpr PublicOption kDuplexOptions[] = {{"None", 1}, {"DuplexLongEdge", 2}, {"DuplexShortEdge", 3}};
// The only choice with an option for 0. A zeroed field reads as "Off" here, while in the other
// choice features 0 matches no option and the read fails.
constexpr PublicOption kCollateOptions[] = {{"On", 1}, {"Off", 0}};

// Each of these name arrays must keep the length and order of its option array above. The row's
// count is taken from the options alone, so a shorter name array would be read past its end by
// users of EnumOptions.
constexpr const char* kColorNames[] = {"Mono", "Color"};
constexpr const char* kTTNames[] = {"Bitmap", "SubDev", "Download", "DownloadOutline"};
constexpr const char* kICMMethodNames[] = {"None", "System", "Driver", "Device"};
constexpr const char* kICMIntentNames[] = {"Saturate", "Contrast", "ColorIMetric", "AbsColorIMetric"};
constexpr const char* kOrientationNames[] = {"Portrait", "Landscape"};
constexpr const char* kDuplexNames[] = {"None", "DuplexLongEdge", "DuplexShortEdge"};
constexpr const char* kCollateNames[] = {"On", "Off"};

// The size is given by hand. Number rows must use 2 or 4, because ReadField and WriteField treat
// every size other than 2 as four bytes.
#define QV_ROW(name, field, size, kind, def) \
  PublicFeatureRow { name, offsetof(DEVMODEW, field), size, kind, def, nullptr, nullptr, 0 }
// The size follows the field's own type, so dmColor gives 2 bytes and dmICMMethod gives 4.
#define QV_CHOICE(name, field, def, options, names)                                            \
  PublicFeatureRow {                                                                           \
    name, offsetof(DEVMODEW, field), sizeof(DEVMODEW::field), PublicFieldKind::kChoice, def, \
        options, names, static_cast<DWORD>(std::size(options))                              \
  }

// The default texts are answered as they are, whatever the DEVMODE holds.
// "PaperLength" and "PaperWidth" default to A4 portrait in the unit of their
// fields (tenths of a millimetre).
constexpr PublicFeatureRow kTable[kPublicFeatureCount] = {
    QV_ROW("DMFields", dmFields, 4, PublicFieldKind::kLong, "0"),
    QV_ROW("dmPaperSize", dmPaperSize, 2, PublicFieldKind::kShort, "A4"),
    QV_ROW("PaperLength", dmPaperLength, 2, PublicFieldKind::kShort, "2970"),
    QV_ROW("PaperWidth", dmPaperWidth, 2, PublicFieldKind::kShort, "2100"),
    QV_ROW("dmFormName", dmFormName, kPublicFormNameChars * 2, PublicFieldKind::kText, "A4"),
    QV_ROW("InputBin", dmDefaultSource, 2, PublicFieldKind::kShort, "Auto"),
    QV_ROW("AppZoomValue", dmScale, 2, PublicFieldKind::kShort, "100"),
    QV_ROW("Copies", dmCopies, 2, PublicFieldKind::kShort, "1"),
    QV_CHOICE("ColorMode", dmColor, "Color", kColorOptions, kColorNames),
    QV_CHOICE("TTOption", dmTTOption, "SubDev", kTTOptions, kTTNames),
    QV_CHOICE("ICMMethod", dmICMMethod, "None", kICMMethodOptions, kICMMethodNames),
    QV_CHOICE("ICMIntent", dmICMIntent, "Contrast", kICMIntentOptions, kICMIntentNames),
    QV_CHOICE("Orientation", dmOrientation, "Portrait", kOrientationOptions, kOrientationNames),
    QV_CHOICE("Duplex", dmDuplex, "None", kDuplexOptions, kDuplexNames),
    QV_CHOICE("Collate", dmCollate, "On", kCollateOptions, kCollateNames),
    // Only the two low-order bytes of the four-byte dmMediaType.
    QV_ROW("PaperType", dmMediaType, 2, PublicFieldKind::kShort, "None"),
    QV_ROW("PrintQuality", dmPrintQuality, 2, PublicFieldKind::kShort, "600"),
    QV_ROW("YResolution", dmYResolution, 2, PublicFieldKind::kShort, "600"),
};

#undef QV_ROW
#undef QV_CHOICE

// Written out by index, so a new table row needs its entry here as well as a higher
// kPublicFeatureCount. A forgotten entry would compile and leave a null name at the end.
constexpr const char* kNames[kPublicFeatureCount] = {
    kTable[0].name,  kTable[1].name,  kTable[2].name,  kTable[3].name,  kTable[4].name,  kTable[5].name,
    kTable[6].name,  kTable[7].name,  kTable[8].name,  kTable[9].name,  kTable[10].name, kTable[11].name,
    kTable[12].name, kTable[13].name, kTable[14].name, kTable[15].name, kTable[16].name, kTable[17].name,
};

// The answer of "OpenGroupType": an empty text reported as two bytes, both
// of them readable.
constexpr char kEmptyGroupType[2] = {0, 0};

// First byte after dmSize: offset 68 plus 2 gives 70, the least length from which dmSize can be
// read at all.
constexpr DWORD kDmSizeEnd = offsetof(DEVMODEW, dmSize) + sizeof(WORD);

// Whether every byte of the row's field lies inside the DEVMODE: inside its
// dmSize and, when a size comes with the DEVMODE (not 0), inside that too.
bool FieldInside(const DEVMODEW* devmode, DWORD givenSize, const PublicFeatureRow& row) {
  // Must come before the read below, which would otherwise run past a buffer too short to hold
  // dmSize.
  if (givenSize != 0 && givenSize < kDmSizeEnd) return false;
  // Read as bytes: the DEVMODE may be shorter than the structure.
  WORD dmSize = 0;
  std::memcpy(&dmSize, reinterpret_cast<const BYTE*>(devmode) + offsetof(DEVMODEW, dmSize), sizeof dmSize);
  DWORD limit = dmSize;
  if (givenSize != 0) limit = std::min(limit, givenSize);
  // Worked example: dmFormName starts at 102 and takes 64 bytes, so it needs a limit of 166. With
  // dmSize 220 and a given size of 150 the limit is 150 and the field is refused, while dmCopies
  // (86 + 2 = 88) is still accepted.
  return row.offset + row.size <= limit;
}

// Copies the bytes instead of dereferencing a typed pointer, so the buffer's alignment does not
// matter. A two-byte value comes back zero-extended, so callers that want a signed number must
// cast it to 16 bits first: a stored -1 arrives as 65535. Call it only after FieldInside has
// accepted the row.
DWORD ReadField(const DEVMODEW* devmode, const PublicFeatureRow& row) {
  const BYTE* at = reinterpret_cast<const BYTE*>(devmode) + row.offset;
  if (row.size == 2) {
    uint16_t value = 0;
    std::memcpy(&value, at, sizeof value);
    return value;
  }
  uint32_t value = 0;
  std::memcpy(&value, at, sizeof value);
  return value;
}

// Touches only the row's own bytes, so the upper half of dmMediaType survives a write of
// "PaperType". Two-byte fields keep the low 16 bits without a range check: 70000 is stored as
// 4464. FieldInside must have accepted the row first.
void WriteField(DEVMODEW* devmode, const PublicFeatureRow& row, DWORD value) {
  BYTE* at = reinterpret_cast<BYTE*>(devmode) + row.offset;
  if (row.size == 2) {
    const uint16_t low = static_cast<uint16_t>(value);
    std::memcpy(at, &low, sizeof low);
  } else {
    std::memcpy(at, &value, sizeof value);
  }
}

// A leading decimal integer: blanks, an optional sign, digits up to the
// first other character; no digits give 0. Kept within -2^31 .. 2^32 - 1 so
// that both signed and unsigned texts of a 32-bit field survive.
DWORD ParseLeadingInteger(const char* text) {
  const char* p = text;
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r') ++p;
  bool negative = false;
  // The sign is consumed here whichever it is; only a minus sets the flag.
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  int64_t value = 0;
  constexpr int64_t kMax = int64_t{UINT32_MAX};
  for (; *p >= '0' && *p <= '9'; ++p) {
    // Clamping at every digit keeps the product far from the 64-bit limit however long the text
    // is. The cap is one above the maximum, and the final min brings it down, so "99999999999"
    // ends as 4294967295.
    value = std::min(value * 10 + (*p - '0'), kMax + 1);
  }
  if (negative) value = std::max(-value, int64_t{INT32_MIN});
  value = std::min(value, kMax);
  // A negative number wraps to its two's complement: "-5" becomes 4294967291, whose low 16 bits,
  // 65531, read back as -5 from a short field.
  return static_cast<DWORD>(value);
}

// The process's locale conversions (the C runtime's multibyte conversions
// under the ANSI code page): a character the code page cannot hold, or a
// byte sequence it cannot read, fails the conversion rather than becoming a
// substitute.
bool LocaleToNarrow(const WCHAR* text, size_t count, std::string& narrow) {
  narrow.clear();
  // An empty text has to succeed here, since WideCharToMultiByte reports a length of 0 as an
  // error.
  if (count == 0) return true;
  const bool utf8 = GetACP() == CP_UTF8;
  // The two cases exclude each other. For UTF-8 the API rejects WC_NO_BEST_FIT_CHARS and a
  // used-default pointer, so bad input is caught by the error flag. For other code pages that
  // pointer is what reveals a character that could not be represented.
  const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
  BOOL usedDefault = FALSE;
  const int n = static_cast<int>(count);
  // The sizing pass already converts everything, so a lossy text is refused before any memory is
  // reserved. The length is passed explicitly, so the count includes no terminator.
  const int needed = WideCharToMultiByte(CP_ACP, flags, text, n, nullptr, 0, nullptr, utf8 ? nullptr : &usedDefault);
  if (needed <= 0 || usedDefault) return false;
  narrow.resize(static_cast<size_t>(needed));
  const int written =
      WideCharToMultiByte(CP_ACP, flags, text, n, narrow.data(), needed, nullptr, utf8 ? nullptr : &usedDefault);
  if (written != needed || usedDefault) {
    narrow.clear();
    return false;
  }
  return true;
}

bool LocaleToWide(const std::string& text, WString& wide) {
  wide.clear();
  if (text.empty()) return true;
  const int n = static_cast<int>(text.size());
  // Without MB_ERR_INVALID_CHARS an unreadable byte sequence would be replaced or dropped and the
  // call would still succeed.
  const int needed = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text.data(), n, nullptr, 0);
  if (needed <= 0) return false;
  wide.resize(static_cast<size_t>(needed));
  if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text.data(), n, wide.data(), needed) != needed) {
    wide.clear();
    return false;
  }
  return true;
}

// Exact, case-sensitive match. Rows that are not choices have an option count of 0, so the loop is
// skipped and the result is null.
const PublicOption* FindOptionByName(const PublicFeatureRow& row, const char* option) {
  for (DWORD i = 0; i < row.optionCount; ++i) {
    if (std::strcmp(row.options[i].name, option) == 0) return &row.options[i];
  }
  return nullptr;
}

const PublicOption* FindOptionByValue(const PublicFeatureRow& row, DWORD value) {
  for (DWORD i = 0; i < row.optionCount; ++i) {
    if (row.options[i].value == value) return &row.options[i];
  }
  return nullptr;
}

}  // namespace

const PublicFeatureRow* PublicFeatureTable() { return kTable; }

const char* const* PublicFeatureNames() { return kNames; }

const PublicFeatureRow* FindPublicFeature(const char* feature) {
  if (feature == nullptr) return nullptr;
  // Every read of a public feature looks its row up here, and the reads of
  // the other features that reach this model miss: the rows by name in a
  // hash, in place of a search by halves with a text compare at each step.
  static const std::unordered_map<std::string_view, const PublicFeatureRow*, NameHash> byName = [] {
    std::unordered_map<std::string_view, const PublicFeatureRow*, NameHash> rows;
    for (const PublicFeatureRow& row : kTable) rows.emplace(row.name, &row);
    return rows;
  }();
  const auto at = byName.find(std::string_view(feature));
  return at != byName.end() ? at->second : nullptr;
}

// The pointer is kept but not owned: the DEVMODE must stay alive until another is bound or the
// model is no longer used.
CDeviceModel_public::CDeviceModel_public(DEVMODEW* devmode) : m_devmode(devmode) {}

// The cast only fits the interface's type. The list is the shared constant array, so callers must
// neither write to it nor free it.
HRESULT CDeviceModel_public::EnumFeatures(const char*** features, DWORD* count) {
  if (features == nullptr || count == nullptr) return E_INVALIDARG;
  *features = const_cast<const char**>(kNames);
  *count = kPublicFeatureCount;
  return S_OK;
}

HRESULT CDeviceModel_public::EnumOptions(const char* feature, const char*** options, DWORD* count) {
  if (options == nullptr || count == nullptr) return E_INVALIDARG;
  *options = nullptr;
  *count = 0;
  const PublicFeatureRow* row = FindPublicFeature(feature);
  // A null feature name also ends here, because the lookup answers null for it.
  if (row == nullptr || row->optionCount == 0) return E_FAIL;
  *options = const_cast<const char**>(row->optionNames);
  *count = row->optionCount;
  return S_OK;
}

HRESULT CDeviceModel_public::GetOption(const char* feature, const char** option) {
  return GetOptionFromDevmode(nullptr, 0, feature, option);
}

HRESULT CDeviceModel_public::GetOptionFromDevmode(const DEVMODEW* devmode, DWORD devmodeSize, const char* feature,
                                                  const char** option) {
  // Apart from a choice value without an option, failures leave the caller's output untouched, so
  // the returned code has to be checked first.
  if (option == nullptr) return E_INVALIDARG;
  // The size describes a DEVMODE given here, never the bound one.
  if (devmode == nullptr) {
    devmode = m_devmode;
    devmodeSize = 0;
  }
  if (devmode == nullptr) return E_INVALIDARG;
  const PublicFeatureRow* row = FindPublicFeature(feature);
  if (row == nullptr) return E_FAIL;
  // Checked after the lookup, so an unknown feature gives E_FAIL even when the DEVMODE is too
  // short.
  if (!FieldInside(devmode, devmodeSize, *row)) return E_INVALIDARG;

  std::string text;
  switch (row->kind) {
    case PublicFieldKind::kChoice: {
      // A dmTTOption of 3 answers "SubDev". The result points at the constant name, so m_answers
      // is not involved.
      const PublicOption* found = FindOptionByValue(*row, ReadField(devmode, *row));
      *option = found != nullptr ? found->name : nullptr;
      return found != nullptr ? S_OK : E_FAIL;
    }
    case PublicFieldKind::kShort:
      // The cast restores the sign lost in ReadField: 0xFFFC in dmPrintQuality is answered as
      // "-4", not "65532".
      text = std::to_string(static_cast<int16_t>(ReadField(devmode, *row)));
      break;
    case PublicFieldKind::kLong:
      text = std::to_string(static_cast<int32_t>(ReadField(devmode, *row)));
      break;
    case PublicFieldKind::kText: {
      WCHAR name[kPublicFormNameChars];
      std::memcpy(name, reinterpret_cast<const BYTE*>(devmode) + row->offset, sizeof name);
      // The search is bounded by the field, so a name without a terminator gives all 32 characters
      // instead of running on.
      const size_t length = std::find(name, name + kPublicFormNameChars, WCH('\0')) - name;
      if (!LocaleToNarrow(name, length, text)) return E_FAIL;
      break;
    }
  }
  // Stored only once the text is complete, so a failed conversion leaves the earlier answer
  // intact. Map nodes do not move, so answers for other features stay valid when one is added; the
  // previous answer for this feature does not.
  std::string& kept = m_answers[row->name];
  kept = std::move(text);
  *option = kept.c_str();
  return S_OK;
}

HRESULT CDeviceModel_public::SetOption(const PRINT_FEATURE_OPTION* pair, DWORD* result) {
  return SetOptionInDevmode(nullptr, 0, pair, result);
}

HRESULT CDeviceModel_public::SetOptionInDevmode(DEVMODEW* devmode, DWORD devmodeSize,
                                                const PRINT_FEATURE_OPTION* pair, DWORD* result) {
  if (devmode == nullptr) {
    devmode = m_devmode;
    devmodeSize = 0;
  }
  // On this and the other failures the result word is not written.
  if (devmode == nullptr || pair == nullptr || pair->pszOption == nullptr) return E_INVALIDARG;
  const PublicFeatureRow* row = FindPublicFeature(pair->pszFeature);
  if (row == nullptr) return E_FAIL;
  if (!FieldInside(devmode, devmodeSize, *row)) return E_INVALIDARG;

  switch (row->kind) {
    case PublicFieldKind::kShort:
    case PublicFieldKind::kLong:
      WriteField(devmode, *row, ParseLeadingInteger(pair->pszOption));
      break;
    case PublicFieldKind::kChoice:
      // An unmatched name falls through to the success return with the field as it was.
      if (const PublicOption* found = FindOptionByName(*row, pair->pszOption)) {
        WriteField(devmode, *row, found->value);
      }
      break;
    case PublicFieldKind::kText: {
      WString wide;
      if (!LocaleToWide(pair->pszOption, wide)) return E_FAIL;
      // At most 31 characters and the terminator; a surrogate pair is not
      // split by the cut. The rest of the field is cleared.
      const size_t length = qvplat::WholeCharacterCut(wide, kPublicFormNameChars - 1);
      // Zero-filled and copied whole, so at most 31 characters are followed by at least one
      // terminator and nothing of a longer earlier name remains.
      WCHAR name[kPublicFormNameChars] = {};
      std::copy_n(wide.data(), length, name);
      std::memcpy(reinterpret_cast<BYTE*>(devmode) + row->offset, name, sizeof name);
      break;
    }
  }
  if (result != nullptr) *result = 0;
  return S_OK;
}

HRESULT CDeviceModel_public::SetOptionsInDevmode(DEVMODEW* devmode, DWORD devmodeSize, BOOL resolveConflicts,
                                                 const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written,
                                                 DWORD* result) {
  // Tested before the pairs, so a request to resolve conflicts with a count of 0 gives E_FAIL
  // rather than E_INVALIDARG.
  if (resolveConflicts && count != 1) return E_FAIL;
  if (pairs == nullptr || count == 0) return E_INVALIDARG;
  DWORD pairResult = 0;
  // With three pairs only the first is applied, and the caller learns this from a written count of
  // 1. On failure neither output is changed.
  const HRESULT hr = SetOptionInDevmode(devmode, devmodeSize, &pairs[0], &pairResult);
  if (hr == S_OK) {
    if (result != nullptr) *result = 0;
    if (written != nullptr) *written = 1;
  }
  return hr;
}

bool CDeviceModel_public::KeepDisplayText(const char* narrow, const BYTE** data, DWORD* size) {
  WString wide;
  if (!LocaleToWide(narrow, wide)) return false;
  auto kept = std::find(m_displayTexts.begin(), m_displayTexts.end(), wide);
  // A list never moves its elements, so pointers handed out earlier survive each insertion. In a
  // vector, growth could move short strings and invalidate them.
  if (kept == m_displayTexts.end()) kept = m_displayTexts.insert(m_displayTexts.end(), std::move(wide));
  *data = reinterpret_cast<const BYTE*>(kept->c_str());
  // Counted in bytes with the terminator: "Mono" gives (4 + 1) * 2 = 10.
  if (size != nullptr) *size = static_cast<DWORD>((kept->size() + 1) * sizeof(WCHAR));
  return true;
}

HRESULT CDeviceModel_public::GetFeatureAttribute(const char* feature, const char* attribute, DWORD* type,
                                                 const BYTE** data, DWORD* size) {
  if (feature == nullptr || attribute == nullptr || data == nullptr) return E_INVALIDARG;
  const PublicFeatureRow* row = FindPublicFeature(feature);
  if (row == nullptr) return E_INVALIDARG;
  if (std::strcmp(attribute, "DisplayName") == 0) {
    if (!KeepDisplayText(row->name, data, size)) return E_FAIL;
    if (type != nullptr) *type = kAttributeUnicode;
    return S_OK;
  }
  if (std::strcmp(attribute, "DefaultOption") == 0) {
    *data = reinterpret_cast<const BYTE*>(row->defaultOption);
    if (type != nullptr) *type = kAttributeAscii;
    // Includes the terminator, so "A4" is reported as 3 bytes.
    if (size != nullptr) *size = static_cast<DWORD>(std::strlen(row->defaultOption) + 1);
    return S_OK;
  }
  if (std::strcmp(attribute, "OpenGroupType") == 0) {
    *data = reinterpret_cast<const BYTE*>(kEmptyGroupType);
    if (type != nullptr) *type = kAttributeAscii;
    if (size != nullptr) *size = sizeof kEmptyGroupType;
    return S_OK;
  }
  return E_FAIL;
}

HRESULT CDeviceModel_public::GetOptionAttribute(const char* feature, const char* option, const char* attribute,
                                                DWORD* type, const BYTE** data, DWORD* size) {
  if (feature == nullptr || option == nullptr || attribute == nullptr || data == nullptr) return E_INVALIDARG;
  if (std::strcmp(attribute, "DisplayName") != 0) return E_INVALIDARG;
  const PublicFeatureRow* row = FindPublicFeature(feature);
  if (row == nullptr) return E_INVALIDARG;
  // A number or form-name feature has no options, so it is refused here whatever option is named.
  const PublicOption* found = FindOptionByName(*row, option);
  if (found == nullptr) return E_INVALIDARG;
  if (!KeepDisplayText(found->name, data, size)) return E_FAIL;
  if (type != nullptr) *type = kAttributeUnicode;
  return S_OK;
}

// Only the pointer changes. Texts already answered from the previous DEVMODE stay in m_answers
// until the same feature is read again.
void CDeviceModel_public::SetPublicDevmode(DEVMODEW* devmode) { m_devmode = devmode; }

// The registry holds UTF-16 texts. Answers and option texts of this model
// are narrow in the locale's conversion (the form name may hold characters
// beyond ASCII), so the same conversion carries them to and from the
// registry and a form name comes back as it was saved.
void CDeviceModel_public::SaveSettingsToUserRegistry(HANDLE printer, WString favorite) {
  if (printer == nullptr || favorite.empty()) return;
  const WString subKey = MakeFavoriteKeyName(favorite);
  for (const PublicFeatureRow& row : kTable) {
    const char* option = nullptr;
    // A choice field holding an unlisted value, or a field beyond dmSize, is skipped without
    // ending the save. With no DEVMODE bound every row is skipped.
    if (GetOption(row.name, &option) != S_OK || option == nullptr) continue;
    WString name;
    WString value;
    if (!LocaleToWide(row.name, name) || !LocaleToWide(option, value)) continue;
    WritePrinterUserString(printer, subKey, name, value);
  }
}

void CDeviceModel_public::LoadSettingsFromUserRegistry(HANDLE printer, WString favorite) {
  if (printer == nullptr || favorite.empty()) return;
  const WString subKey = MakeFavoriteKeyName(favorite);
  for (const PublicFeatureRow& row : kTable) {
    WString name;
    WString value;
    // A value that cannot be read leaves its field as it is, so a partly filled favorite changes
    // only the features it holds.
    if (!LocaleToWide(row.name, name) || !ReadPrinterUserString(printer, subKey, name, value)) continue;
    std::string option;
    if (!LocaleToNarrow(value.data(), value.size(), option)) continue;
    // The pair borrows the text of this iteration's string, which is enough because SetOption
    // converts it before returning.
    const PRINT_FEATURE_OPTION pair{row.name, option.c_str()};
    DWORD result = 0;
    // Each row writes only its own field, so one refused value does not disturb the others and the
    // table order does not affect the outcome.
    SetOption(&pair, &result);
  }
}

}  // namespace Qvpf
