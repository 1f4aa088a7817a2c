#include "ui/system/callerkind.h"

#include <atomic>
#include <vector>

#include "framework/feature/systemfeatures.h"
#include "framework/util/osversion.h"
#include "ui/system/systemuiinfo.h"

namespace Qvpf {
namespace {

constexpr int kTitleChars = 260;
constexpr UINT kTitleStringWhole = 18026;
constexpr UINT kTitleStringPrefixed = 15382;
constexpr size_t kTitlePrefixChars = 3;

// -1 not checked, 0 older than 5.1, 1 5.1 or later.
std::atomic<int> g_atLeastXp{-1};

std::u16string WindowText(HWND window) {
  char16_t text[kTitleChars] = {};
  const int length = GetWindowTextW(window, text, kTitleChars);
  return length > 0 ? std::u16string(text, static_cast<size_t>(length)) : std::u16string();
}

// The file name of the module that owns the window's top-level ancestor,
// without folder and extension.
std::u16string TopLevelModuleName(HWND window) {
  HWND top = window;
  for (HWND parent = GetParent(top); parent != nullptr; parent = GetParent(top)) top = parent;
  const auto instance = reinterpret_cast<HMODULE>(GetWindowLongPtrW(top, GWLP_HINSTANCE));
  char16_t path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameW(instance, path, MAX_PATH);
  std::u16string name(path, length < MAX_PATH ? length : 0);
  const size_t slash = name.find_last_of(u"\\/");
  if (slash != std::u16string::npos) name.erase(0, slash + 1);
  const size_t dot = name.rfind(u'.');
  if (dot != std::u16string::npos) name.erase(dot);
  return name;
}

bool IsPlainHex(const std::u16string& text) {
  if (text.empty() || text.size() > 4) return false;
  for (char16_t c : text)
    if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'))) return false;
  return true;
}

bool IsPlainLanguageTag(const std::u16string& text) {
  if (text.empty() || text.size() > 84) return false;
  for (char16_t c : text)
    if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'-'))
      return false;
  return true;
}

// "MultiUILanguageID" of the user's desktop settings: 0 absent, 1 read.
bool ReadMultiUiLanguageId(std::u16string& text) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Control Panel\\Desktop", 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  char16_t data[64] = {};
  DWORD size = sizeof(data) - sizeof(char16_t);
  DWORD type = 0;
  const LSTATUS status =
      RegQueryValueExW(key, u"MultiUILanguageID", nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
  RegCloseKey(key);
  if (status == ERROR_MORE_DATA) {
    text = u"?";  // too long to be an id: read, but not plain
    return true;
  }
  if (status != ERROR_SUCCESS) return false;
  if (type != REG_SZ && type != REG_EXPAND_SZ) {
    text = u"?";
    return true;
  }
  text.assign(data, size / sizeof(char16_t));
  while (!text.empty() && text.back() == 0) text.pop_back();
  return true;
}

std::u16string FolderOf(UINT (*folder)(LPWSTR, UINT)) {
  char16_t path[MAX_PATH] = {};
  const UINT length = folder(path, MAX_PATH);
  return length > 0 && length < MAX_PATH ? std::u16string(path, length) : std::u16string();
}

// The user's first preferred UI language name, through kernel32's export.
bool FirstPreferredLanguage(std::u16string& name) {
  HMODULE kernel = GetModuleHandleW(u"Kernel32.dll");
  if (kernel == nullptr) kernel = LoadLibraryW(u"Kernel32.dll");
  if (kernel == nullptr) return false;
  using Function = BOOL (*)(DWORD, PULONG, PWSTR, PULONG);
  const auto function = reinterpret_cast<Function>(GetProcAddress(kernel, "GetUserPreferredUILanguages"));
  if (function == nullptr) return false;
  ULONG count = 0, chars = 0;
  if (!function(MUI_LANGUAGE_NAME, &count, nullptr, &chars) || chars == 0 || chars > 4096) return false;
  std::vector<char16_t> buffer(chars + 1, 0);
  if (!function(MUI_LANGUAGE_NAME, &count, buffer.data(), &chars) || count == 0) return false;
  name = buffer.data();
  return true;
}

std::u16string HexId4(const std::u16string& text) {
  DWORD value = 0;
  for (char16_t c : text) {
    value <<= 4;
    if (c >= u'0' && c <= u'9') value |= static_cast<DWORD>(c - u'0');
    else if (c >= u'a' && c <= u'f') value |= static_cast<DWORD>(c - u'a' + 10);
    else value |= static_cast<DWORD>(c - u'A' + 10);
  }
  static const char16_t kDigits[] = u"0123456789abcdef";
  std::u16string id;
  for (int shift = 12; shift >= 0; shift -= 4) id.push_back(kDigits[(value >> shift) & 0xF]);
  return id;
}

}  // namespace

void ForgetCallerClassVersion() { g_atLeastXp.store(-1); }

bool IsTitleMatch(const std::u16string& text, const std::u16string& title, const std::u16string& driverName,
                  size_t firstPosition) {
  if (title.empty() || driverName.find(title) == std::u16string::npos) return true;
  return text.find(title, firstPosition + title.size()) != std::u16string::npos;
}

bool GetPrintingDefaultsTitle(std::u16string& title) {
  title.clear();
  std::u16string file;
  UINT id = kTitleStringWhole;
  std::u16string languageId;
  if (ReadMultiUiLanguageId(languageId)) {
    if (!IsPlainHex(languageId)) return false;
    const std::u16string windows = FolderOf(&GetWindowsDirectoryW);
    if (windows.empty()) return false;
    file = windows + u"\\MUI\\Fallback\\" + HexId4(languageId) + u"\\printui.dll.mui";
  } else {
    const int osClass = GetOsClass();
    if (osClass == 0) return false;
    const std::u16string system = FolderOf(&GetSystemDirectoryW);
    if (system.empty()) return false;
    if (osClass <= 3) {
      file = system + u"\\printui.dll";
    } else {
      std::u16string language;
      if (!FirstPreferredLanguage(language) || !IsPlainLanguageTag(language)) return false;
      file = system + u"\\" + language + u"\\printui.dll.mui";
      id = kTitleStringPrefixed;
    }
  }
  HMODULE module = LoadLibraryExW(file.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (module == nullptr) return false;
  char16_t text[kTitleChars] = {};
  const int length = LoadStringW(module, id, text, kTitleChars);
  FreeLibrary(module);
  std::u16string whole(text, length > 0 ? static_cast<size_t>(length) : 0);
  if (id == kTitleStringPrefixed) whole = whole.size() > kTitlePrefixChars ? whole.substr(kTitlePrefixChars) : u"";
  // An empty title would be found in every text.
  if (whole.empty()) return false;
  title = whole;
  return true;
}

bool MatchPrintingDefaultsTitle(HWND window, const std::u16string& driverName, int32_t& titleMatch) {
  std::u16string text;
  for (HWND current = window; current != nullptr;) {
    HWND parent = GetParent(current);
    if (parent == nullptr) break;
    text = WindowText(current);
    current = parent;
  }
  std::u16string title;
  if (!text.empty() && GetPrintingDefaultsTitle(title)) {
    const size_t at = text.find(title);
    if (at != std::u16string::npos && IsTitleMatch(text, title, driverName, at)) {
      titleMatch = kTitleSystem;
      return true;
    }
  }
  static const char16_t* const kBuiltInTitles[] = {u"\u6a19\u6e96\u306e\u8a2d\u5b9a", u"Printing Defaults"};
  for (const char16_t* builtIn : kBuiltInTitles) {
    const std::u16string candidate = builtIn;
    const size_t at = text.find(candidate);
    if (at != std::u16string::npos && IsTitleMatch(text, candidate, driverName, at)) {
      titleMatch = kTitleBuiltIn;
      return true;
    }
  }
  titleMatch = kTitleNone;
  return false;
}

SettingsOccasion ClassifyCaller(HWND window, const std::u16string& driverName, int32_t inputKind,
                                int32_t& titleMatch) {
  int known = g_atLeastXp.load();
  if (known < 0) {
    known = IsWindowsVersionAtLeast(5, 1) ? 1 : 0;
    g_atLeastXp.store(known);
  }
  if (known == 0) {
    if (TopLevelModuleName(window) != u"SHELL32")
      inputKind = 2;
    else if (inputKind == 2)
      inputKind = 1;
  }
  switch (inputKind) {
    case 0:
      return 0;
    case 1:
      return MatchPrintingDefaultsTitle(window, driverName, titleMatch) ? 1 : 2;
    case 2:
      return 3;
    case 3:
      return 4;
    case 4:
      return 5;
    default:
      return kOccasionNone;
  }
}

}  // namespace Qvpf
