/*
 * Turns filter lists and folder strings into the forms the Windows file dialogs take, and a
 * dialog's answer back into strings. An item-based dialog can be given FilterSpecs and an item
 * from Make, after which ShowAndGetPath yields the chosen path; WriteFilterBlock and
 * SplitChosenPath do the matching work around a classic dialog. The free functions keep no state
 * between calls, while ShellItemMaker holds a loaded library and a pointer into it. Failures are
 * reported as false, an empty string or a default value.
 */
#include "ui/display/filedlg/filedlgsupport.h"

#include <charconv>
#include <cstring>
#include <utility>

namespace Qvpf {

int32_t PathLengthLimit(const std::vector<std::string>& maxLengthValues) {
  if (maxLengthValues.empty()) return kPathLengthLimit;
  const std::string& text = maxLengthValues.front();
  int32_t maximum = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), maximum);
  // from_chars stops at the first character that is no digit, so the end is compared too: "120"
  // gives 120, but "120mm" and an empty text give the default.
  if (error != std::errc() || end != text.data() + text.size() || maximum < 0) return kPathLengthLimit;
  return maximum;
}

size_t WriteFilterBlock(const std::vector<FileFilter>& filters, WCHAR (&block)[kFileDialogChars]) {
  size_t used = 0;
  size_t written = 0;
  for (const FileFilter& filter : filters) {
    // Both terminators are counted: a name of 4 and a pattern of 5 characters need 5 + 6 = 11.
    const size_t need = filter.name.size() + 1 + filter.pattern.size() + 1;
    // The closing empty string needs one character after the filters.
    if (used + need + 1 > kFileDialogChars) break;
    std::memcpy(block + used, filter.name.c_str(), (filter.name.size() + 1) * sizeof(WCHAR));
    used += filter.name.size() + 1;
    std::memcpy(block + used, filter.pattern.c_str(), (filter.pattern.size() + 1) * sizeof(WCHAR));
    used += filter.pattern.size() + 1;
    ++written;
  }
  block[used] = 0;
  return written;
}

WString FilterNameFrom(const WString& text, const WString& insert) {
  const size_t at = text.find(WSTR("%s"));
  if (at == WString::npos) return text;
  return text.substr(0, at) + insert + text.substr(at + 2);
}

bool SplitChosenPath(const WString& path, WString& folder, WString& fileName) {
  constexpr size_t kDrive = 3, kPart = 256;
  size_t at = 0;
  WString drive;
  if (path.size() >= 2 && path[1] == WCH(':')) {
    drive = path.substr(0, 2);
    at = 2;
  }
  const size_t slash = path.find_last_of(WSTR("\\/"));
  // Without a separator the name starts right after the drive. "C:\docs\a.tar.gz" splits into
  // "C:", "\docs\", "a.tar" and ".gz", since the last dot starts the extension.
  const size_t nameAt = slash == WString::npos || slash < at ? at : slash + 1;
  const WString directory = path.substr(at, nameAt - at);
  const WString whole = path.substr(nameAt);
  const size_t dot = whole.rfind(WCH('.'));
  const WString name = dot == WString::npos ? whole : whole.substr(0, dot);
  const WString extension = dot == WString::npos ? WString() : whole.substr(dot);
  if (drive.size() + 1 > kDrive || directory.size() + 1 > kPart || name.size() + 1 > kPart ||
      extension.size() + 1 > kPart)
    return false;
  folder = drive + directory;
  fileName = name + extension;
  return true;
}

WString CurrentDirectory() {
  WCHAR buffer[kFileDialogChars] = {};
  const DWORD length = GetCurrentDirectoryW(static_cast<DWORD>(kFileDialogChars), buffer);
  // For a buffer that is too small the call returns the size it needs, so a length of 260 or more
  // means nothing usable was written.
  return length > 0 && length < kFileDialogChars ? WString(buffer, length) : WString();
}

bool CreateFolderPath(const WString& folder) {
  std::vector<WString> parts;
  // "C:\a\b" gives "C:", "C:\a" and, after the loop, "C:\a\b": parents come before children
  // because CreateDirectoryW makes one level only.
  for (size_t at = folder.find(WCH('\\')); at != WString::npos; at = folder.find(WCH('\\'), at + 1)) {
    // The leading backslashes of a UNC path give no part to make.
    if (at > 0) parts.push_back(folder.substr(0, at));
  }
  parts.push_back(folder);
  for (const WString& part : parts) {
    if (PathIsDirectoryW(part.c_str())) continue;
    if (!CreateDirectoryW(part.c_str(), nullptr)) return false;
  }
  return true;
}

ShellItemMaker::ShellItemMaker() {
  m_module = LoadLibraryW(WSTR("Shell32.dll"));
  if (m_module != nullptr)
    m_create = reinterpret_cast<CreateItemFunction>(GetProcAddress(m_module, "SHCreateItemFromParsingName"));
}

ShellItemMaker::~ShellItemMaker() {
  // m_create points into this library and must not be called after it is freed.
  if (m_module != nullptr) FreeLibrary(m_module);
}

bool ShellItemMaker::Make(const WString& folder, ComRef<IShellItem>& item) const {
  if (m_create == nullptr) return false;
  return SUCCEEDED(m_create(folder.c_str(), nullptr, IID_IShellItem, item.PutVoid())) && item;
}

bool ShowAndGetPath(IFileDialog* dialog, HWND owner, WString& path) {
  // Show also returns a failure code when the user cancels, so a cancelled dialog ends here as
  // false.
  if (FAILED(dialog->Show(owner))) return false;
  ComRef<IShellItem> result;
  if (FAILED(dialog->GetResult(result.Put())) || !result) return false;
  LPWSTR text = nullptr;
  if (FAILED(result->GetDisplayName(SIGDN_FILESYSPATH, &text)) || text == nullptr) {
    if (text != nullptr) CoTaskMemFree(text);
    return false;
  }
  // The text is copied first, because the buffer belongs to the COM allocator and is freed next.
  path = text;
  CoTaskMemFree(text);
  return true;
}

std::vector<COMDLG_FILTERSPEC> FilterSpecs(const std::vector<FileFilter>& filters) {
  std::vector<COMDLG_FILTERSPEC> specs;
  specs.reserve(filters.size());
  for (const FileFilter& filter : filters) specs.push_back({filter.name.c_str(), filter.pattern.c_str()});
  return specs;
}

}  // namespace Qvpf
