/*
 * Turns entries of the device description and the user's locale settings into a registry path, a
 * form name with its size and a country test, and computes a 16-bit checksum. The functions taking
 * a printer get its description from CKWLSingleton and pass it to their counterparts ending in Of.
 * A form name takes the longest path: the description names the string DLLs, the locale picks the
 * template, and the sizes become tenths that are formatted and inserted.
 */
#include "framework/description/descriptionutil.h"

#include <vector>

#include "framework/description/kwlaccess.h"
#include "framework/description/kwlsingleton.h"

namespace Qvpf {

namespace {

const WCHAR kUndefinedUserPath[] = WSTR("Software\\Undefined\\Print Driver Data");

// Strips spaces only, not tabs. A name of nothing but blanks becomes empty, and LoadResourceString
// skips it.
WString Trimmed(const WString& name) {
  const size_t first = name.find_first_not_of(WCH(' '));
  if (first == WString::npos) return WString();
  const size_t last = name.find_last_not_of(WCH(' '));
  return name.substr(first, last - first + 1);
}

}  // namespace

WString UserSettingsRegistryPathOf(CDeviceDescription_PlugIn* description) {
  CKWLAccess access(description);
  std::string subKey;
  if (access.GetNthValue(nullptr, "*RegSubKey:", 0, subKey)) return WSTR("Software\\") + Utf8ToWide(subKey);
  return kUndefinedUserPath;
}

WString GetUserSettingsRegistryPath(HANDLE printer) {
  return UserSettingsRegistryPathOf(CKWLSingleton::GetInstance()->GetDescription(printer));
}

WString FormatTemplate(const WString& pattern, std::initializer_list<WString> inserts) {
  std::vector<DWORD_PTR> args;
  // The arguments point into the list's own strings, so the loop must go by reference; pointers
  // into per-round copies would dangle before FormatMessageW reads them.
  for (const auto& insert : inserts) args.push_back(reinterpret_cast<DWORD_PTR>(insert.c_str()));
  // FORMAT_MESSAGE_ALLOCATE_BUFFER makes the call store the address of its own block here, hence
  // the pointer to a pointer and the LocalFree.
  LPWSTR buffer = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_ARGUMENT_ARRAY, pattern.c_str(), 0,
      0, reinterpret_cast<LPWSTR>(&buffer), 0, reinterpret_cast<va_list*>(args.data()));
  WString out;
  if (n > 0 && buffer != nullptr) out.assign(buffer, n);
  if (buffer != nullptr) LocalFree(buffer);
  return out;
}

// The first DLL that loads and holds the string wins; a failure of either kind moves on to the
// next name. The text is written only on success.
bool CDescriptionStringLoader::LoadResourceString(const WString& dllList, UINT id, WString& text) const {
  size_t start = 0;
  for (;;) {
    const size_t comma = dllList.find(WCH(','), start);
    const WString name =
        Trimmed(dllList.substr(start, comma == WString::npos ? WString::npos : comma - start));
    if (!name.empty()) {
      WString path = m_directory;
      if (!path.empty() && path.back() != WCH('\\')) path += WCH('\\');
      path += name;
      HMODULE module =
          LoadLibraryExW(path.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES | LOAD_WITH_ALTERED_SEARCH_PATH);
      if (module != nullptr) {
        // LoadStringW copies into this buffer, so the text outlives FreeLibrary; a string of more
        // than 8191 characters is cut.
        std::vector<WCHAR> buffer(8192, WCH('\0'));
        const int n = LoadStringW(module, id, buffer.data(), static_cast<int>(buffer.size()));
        FreeLibrary(module);
        if (n > 0) {
          text.assign(buffer.data(), static_cast<size_t>(n));
          return true;
        }
      }
    }
    // The last name has been tried by now. For "a.dll,b.dll" the comma at 5 moves start to 6, and
    // the second round ends here if it finds nothing.
    if (comma == WString::npos) return false;
    start = comma + 1;
  }
}

bool ResolveDefaultStringDll(CDeviceDescription_PlugIn* description, WString& dllList) {
  CKWLAccess access(description);
  std::string option;
  if (!access.GetNthValue(nullptr, "*DefaultStringDLL:", 0, option)) return false;
  NodeHandle feature;
  if (!access.FindNode(nullptr, "*Feature:", "RESDLL", feature)) return false;
  NodeHandle optionNode;
  if (!access.FindNode(&feature, "*Option:", option, optionNode)) return false;
  std::string names;
  if (!access.GetNthValue(&optionNode, "*Name:", 0, names)) return false;
  dllList = Utf8ToWide(names);
  return true;
}

WString FormatFormDisplayNameOf(CDeviceDescription_PlugIn* description, const WString& formName,
                                       const WString& decimalSeparator, LONG width, LONG height) {
  if (description == nullptr) return WString();
  CDescriptionStringLoader loader(description->GetBaseDirectory());
  WString dll;
  // The result can be ignored: on failure the list stays empty, the template below is not found
  // and the name comes back empty.
  ResolveDefaultStringDll(description, dll);

  WCHAR measure[8] = {};
  const bool metric =
      GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, measure, 8) > 0 && WString(measure) == WSTR("0");
  UINT templateId;
  LONG w;
  LONG h;
  if (metric) {
    templateId = kIdsFormSizeMetric;
    // Whole millimetres are passed as tenths, a multiple of 10 that needs no decimal template:
    // 215900 becomes 215, then 2150, and prints as 215.
    w = (width / 1000) * 10;
    h = (height / 1000) * 10;
  } else {
    // Thousandths of an inch rounded to hundredths, then cut to tenths.
    templateId = kIdsFormSizeInch;
    // 215899 gives 2158 tenths of a millimetre, 8496 thousandths of an inch, 8501 with the 5
    // added, then 85, shown as 8.5. Without the 5 it would be 84.
    w = ((width / 100) * 1000 / 254 + 5) / 100;
    h = ((height / 100) * 1000 / 254 + 5) / 100;
  }
  const WString widthText = FormatResourceString(loader, dll, decimalSeparator, w);
  const WString heightText = FormatResourceString(loader, dll, decimalSeparator, h);
  WString pattern;
  if (!loader.LoadResourceString(dll, templateId, pattern)) return WString();
  return FormatTemplate(pattern, {formName, widthText, heightText});
}

WString FormatFormDisplayName(HANDLE printer, const WString& formName,
                                     const WString& decimalSeparator, LONG width, LONG height) {
  return FormatFormDisplayNameOf(CKWLSingleton::GetInstance()->GetDescription(printer), formName, decimalSeparator,
                                 width, height);
}

bool IsLetterPaperCountry() {
  WCHAR text[16] = {};
  if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, text, 16) <= 0) return false;
  DWORD code = 0;
  if (!ParseUnsigned(WideToUtf8(text).c_str(), code)) return false;
  return (code >= 1 && code <= 2) || (code >= 50 && code <= 54) || (code >= 56 && code <= 59) ||
         (code >= 500 && code <= 592) || (code >= 594 && code <= 599);
}

namespace {

struct CrcTable {
  WORD t[256];
  // Entry i is i in the high byte after eight shift steps: 1 stands at 0x8000 after seven and
  // turns into 0x1021 at the eighth.
  constexpr CrcTable() : t() {
    for (int i = 0; i < 256; ++i) {
      WORD crc = static_cast<WORD>(i << 8);
      for (int bit = 0; bit < 8; ++bit) crc = static_cast<WORD>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
      t[i] = crc;
    }
  }
};
constexpr CrcTable kCrcTable;

BYTE ReverseBits(BYTE b) {
  BYTE r = 0;
  for (int i = 0; i < 8; ++i) r = static_cast<BYTE>(r | (((b >> i) & 1) << (7 - i)));
  return r;
}

}  // namespace

// Null data or length 0 gives 0. The reversed byte enters at the low end, outside the table index,
// so the single byte 0x01 gives 0x0080; indexing with (h >> 8) ^ byte instead would change the
// results.
WORD Crc16Checksum(const BYTE* data, size_t length) {
  WORD h = 0;
  for (size_t i = 0; i < length && data != nullptr; ++i) {
    h = static_cast<WORD>(kCrcTable.t[h >> 8] ^ ReverseBits(data[i]) ^ static_cast<WORD>(h << 8));
  }
  return h;
}

}  // namespace Qvpf
