/*
 * Works out the settings occasion of a caller and, where needed, examines the window chain for the
 * printing-defaults dialog. ClassifyCaller adjusts the input kind on old systems and calls
 * MatchPrintingDefaultsTitle for kind 1; that function picks one window text, gets the expected
 * title from GetPrintingDefaultsTitle and lets IsTitleMatch rule out hits that stem from the
 * driver name. The user's language setting or the system class decides which resource file
 * supplies the title. The version answer is shared by all calls, computed on first use and held in
 * an atomic.
 */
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

WString WindowText(HWND window) {
  WCHAR text[kTitleChars] = {};
  const int length = GetWindowTextW(window, text, kTitleChars);
  return length > 0 ? WString(text, static_cast<size_t>(length)) : WString();
}

// The file name of the module that owns the window's top-level ancestor,
// without folder and extension.
WString TopLevelModuleName(HWND window) {
  HWND top = window;
  // For an owned popup GetParent gives the owner, so the climb also passes from a dialog to the
  // window that owns it.
  for (HWND parent = GetParent(top); parent != nullptr; parent = GetParent(top)) top = parent;
  const auto instance = reinterpret_cast<HMODULE>(GetWindowLongPtrW(top, GWLP_HINSTANCE));
  WCHAR path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameW(instance, path, MAX_PATH);
  // A length of MAX_PATH means the path was cut off, so it counts as no name; a failed call gives
  // 0 and likewise an empty name.
  WString name(path, length < MAX_PATH ? length : 0);
  const size_t slash = name.find_last_of(WSTR("\\/"));
  if (slash != WString::npos) name.erase(0, slash + 1);
  // The folder is already gone, so a dot in a folder name is not taken for the extension:
  // C:\a.b\SHELL32.dll gives SHELL32.
  const size_t dot = name.rfind(WCH('.'));
  if (dot != WString::npos) name.erase(dot);
  return name;
}

bool IsPlainHex(const WString& text) {
  // The limit of four digits matches HexId4, which keeps 16 bits and does not check the characters
  // itself.
  if (text.empty() || text.size() > 4) return false;
  for (WCHAR c : text)
    if (!((c >= WCH('0') && c <= WCH('9')) || (c >= WCH('a') && c <= WCH('f')) || (c >= WCH('A') && c <= WCH('F')))) return false;
  return true;
}

// Without dots, colons or separators the name stays a single folder when it is put into the path
// below the system folder.
bool IsPlainLanguageTag(const WString& text) {
  if (text.empty() || text.size() > 84) return false;
  for (WCHAR c : text)
    if (!((c >= WCH('0') && c <= WCH('9')) || (c >= WCH('a') && c <= WCH('z')) || (c >= WCH('A') && c <= WCH('Z')) || c == WCH('-')))
      return false;
  return true;
}

// "MultiUILanguageID" of the user's desktop settings: 0 absent, 1 read.
bool ReadMultiUiLanguageId(WString& text) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, WSTR("Control Panel\\Desktop"), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  WCHAR data[64] = {};
  DWORD size = sizeof(data) - sizeof(WCHAR);
  DWORD type = 0;
  const LSTATUS status =
      RegQueryValueExW(key, WSTR("MultiUILanguageID"), nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
  RegCloseKey(key);
  // Returning true with "?" matters: IsPlainHex then rejects the text and the title lookup ends,
  // whereas false would mean that there is no setting and send the lookup on to the system class.
  if (status == ERROR_MORE_DATA) {
    text = WSTR("?");  // too long to be an id: read, but not plain
    return true;
  }
  if (status != ERROR_SUCCESS) return false;
  if (type != REG_SZ && type != REG_EXPAND_SZ) {
    text = WSTR("?");
    return true;
  }
  // size counts bytes and may include a stored terminator: "0411" with its zero is 10 bytes, hence
  // 5 characters, and the loop takes the zero off again.
  text.assign(data, size / sizeof(WCHAR));
  while (!text.empty() && text.back() == 0) text.pop_back();
  return true;
}

WString FolderOf(UINT (*folder)(LPWSTR, UINT)) {
  WCHAR path[MAX_PATH] = {};
  const UINT length = folder(path, MAX_PATH);
  // The folder functions passed in return the needed size when the buffer is too small, hence the
  // upper bound.
  return length > 0 && length < MAX_PATH ? WString(path, length) : WString();
}

// The user's first preferred UI language name, through kernel32's export.
bool FirstPreferredLanguage(WString& name) {
  HMODULE kernel = GetModuleHandleW(WSTR("Kernel32.dll"));
  if (kernel == nullptr) kernel = LoadLibraryW(WSTR("Kernel32.dll"));
  if (kernel == nullptr) return false;
  using Function = BOOL (*)(DWORD, PULONG, PWSTR, PULONG);
  // Looked up at run time, because a static import would keep the module from loading on a Windows
  // without this export.
  const auto function = reinterpret_cast<Function>(GetProcAddress(kernel, "GetUserPreferredUILanguages"));
  if (function == nullptr) return false;
  ULONG count = 0, chars = 0;
  // The call with a null buffer reports the needed length in chars; the second call fills a buffer
  // of that size.
  if (!function(MUI_LANGUAGE_NAME, &count, nullptr, &chars) || chars == 0 || chars > 4096) return false;
  std::vector<WCHAR> buffer(chars + 1, 0);
  if (!function(MUI_LANGUAGE_NAME, &count, buffer.data(), &chars) || count == 0) return false;
  // The buffer holds zero-terminated names one after another; assigning from the pointer stops at
  // the first zero and so takes the first name.
  name = buffer.data();
  return true;
}

// "C0A" becomes 0x0C0A and then "0c0a": the output loop supplies leading zeros and lower case. The
// text must have passed IsPlainHex, since the last branch takes whatever is left for an upper-case
// digit.
WString HexId4(const WString& text) {
  DWORD value = 0;
  for (WCHAR c : text) {
    value <<= 4;
    if (c >= WCH('0') && c <= WCH('9')) value |= static_cast<DWORD>(c - WCH('0'));
    else if (c >= WCH('a') && c <= WCH('f')) value |= static_cast<DWORD>(c - WCH('a') + 10);
    else value |= static_cast<DWORD>(c - WCH('A') + 10);
  }
  static const WCHAR kDigits[] = WSTR("0123456789abcdef");
  WString id;
  for (int shift = 12; shift >= 0; shift -= 4) id.push_back(kDigits[(value >> shift) & 0xF]);
  return id;
}

}  // namespace

void ForgetCallerClassVersion() { g_atLeastXp.store(-1); }

bool IsTitleMatch(const WString& text, const WString& title, const WString& driverName,
                  size_t firstPosition) {
  // With a driver named "X Printing Defaults", the text "X Printing Defaults Properties" has its
  // hit at 2; the search goes on from 2 + 17 = 19, finds nothing more and the hit is refused. "X
  // Printing Defaults Printing Defaults" has a second one at 20 and counts.
  if (title.empty() || driverName.find(title) == WString::npos) return true;
  return text.find(title, firstPosition + title.size()) != WString::npos;
}

bool GetPrintingDefaultsTitle(WString& title) {
  title.clear();
  WString file;
  UINT id = kTitleStringWhole;
  WString languageId;
  if (ReadMultiUiLanguageId(languageId)) {
    if (!IsPlainHex(languageId)) return false;
    const WString windows = FolderOf(&GetWindowsDirectoryW);
    if (windows.empty()) return false;
    file = windows + WSTR("\\MUI\\Fallback\\") + HexId4(languageId) + WSTR("\\printui.dll.mui");
  } else {
    const int osClass = GetOsClass();
    if (osClass == 0) return false;
    const WString system = FolderOf(&GetSystemDirectoryW);
    if (system.empty()) return false;
    // Up to class 3 the string comes from printui.dll itself; above that it comes from the .mui
    // file in the language's folder, under another identifier and with a prefix to remove.
    if (osClass <= 3) {
      file = system + WSTR("\\printui.dll");
    } else {
      WString language;
      if (!FirstPreferredLanguage(language) || !IsPlainLanguageTag(language)) return false;
      file = system + WSTR("\\") + language + WSTR("\\printui.dll.mui");
      id = kTitleStringPrefixed;
    }
  }
  // Mapped as data, the file runs no code of its own, yet its string table can be read.
  HMODULE module = LoadLibraryExW(file.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (module == nullptr) return false;
  WCHAR text[kTitleChars] = {};
  const int length = LoadStringW(module, id, text, kTitleChars);
  FreeLibrary(module);
  WString whole(text, length > 0 ? static_cast<size_t>(length) : 0);
  // A string of 20 characters leaves 17; one of 3 or fewer leaves an empty title and so ends with
  // false.
  if (id == kTitleStringPrefixed) whole = whole.size() > kTitlePrefixChars ? whole.substr(kTitlePrefixChars) : WSTR("");
  // An empty title would be found in every text.
  if (whole.empty()) return false;
  title = whole;
  return true;
}

bool MatchPrintingDefaultsTitle(HWND window, const WString& driverName, int32_t& titleMatch) {
  WString text;
  // Each round overwrites text, and the top-level window ends the loop before its own text is
  // read. For a page in a sheet in a frame, the sheet's text remains. A null or top-level window
  // leaves text empty, which ends in kTitleNone.
  for (HWND current = window; current != nullptr;) {
    HWND parent = GetParent(current);
    if (parent == nullptr) break;
    text = WindowText(current);
    current = parent;
  }
  WString title;
  if (!text.empty() && GetPrintingDefaultsTitle(title)) {
    const size_t at = text.find(title);
    if (at != WString::npos && IsTitleMatch(text, title, driverName, at)) {
      titleMatch = kTitleSystem;
      return true;
    }
  }
  // Reached as well when the system title was found but IsTitleMatch refused it, so these titles
  // get their own check against the driver name.
  static const WCHAR* const kBuiltInTitles[] = {WSTR("\u6a19\u6e96\u306e\u8a2d\u5b9a"), WSTR("Printing Defaults")};
  for (const WCHAR* builtIn : kBuiltInTitles) {
    const WString candidate = builtIn;
    const size_t at = text.find(candidate);
    if (at != WString::npos && IsTitleMatch(text, candidate, driverName, at)) {
      titleMatch = kTitleBuiltIn;
      return true;
    }
  }
  titleMatch = kTitleNone;
  return false;
}

SettingsOccasion ClassifyCaller(HWND window, const WString& driverName, int32_t inputKind,
                                int32_t& titleMatch) {
  // Two threads may both see -1 and ask for the version; they store the same answer, so no lock is
  // needed.
  int known = g_atLeastXp.load();
  if (known < 0) {
    known = IsWindowsVersionAtLeast(5, 1) ? 1 : 0;
    g_atLeastXp.store(known);
  }
  if (known == 0) {
    // On these systems the module outweighs the kind: outside SHELL32 even 0 or 3 becomes 2 and
    // gives occasion 3. Inside it, 2 becomes 1 and the window title decides between occasions 1
    // and 2.
    if (TopLevelModuleName(window) != WSTR("SHELL32"))
      inputKind = 2;
    else if (inputKind == 2)
      inputKind = 1;
  }
  switch (inputKind) {
    case 0:
      return 0;
    case 1:
      // No other branch sets titleMatch, so the caller has to initialise it.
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
