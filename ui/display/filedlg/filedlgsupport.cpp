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
  if (error != std::errc() || end != text.data() + text.size() || maximum < 0) return kPathLengthLimit;
  return maximum;
}

size_t WriteFilterBlock(const std::vector<FileFilter>& filters, WCHAR (&block)[kFileDialogChars]) {
  size_t used = 0;
  size_t written = 0;
  for (const FileFilter& filter : filters) {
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

std::u16string FilterNameFrom(const std::u16string& text, const std::u16string& insert) {
  const size_t at = text.find(u"%s");
  if (at == std::u16string::npos) return text;
  return text.substr(0, at) + insert + text.substr(at + 2);
}

bool SplitChosenPath(const std::u16string& path, std::u16string& folder, std::u16string& fileName) {
  constexpr size_t kDrive = 3, kPart = 256;
  size_t at = 0;
  std::u16string drive;
  if (path.size() >= 2 && path[1] == u':') {
    drive = path.substr(0, 2);
    at = 2;
  }
  const size_t slash = path.find_last_of(u"\\/");
  const size_t nameAt = slash == std::u16string::npos || slash < at ? at : slash + 1;
  const std::u16string directory = path.substr(at, nameAt - at);
  const std::u16string whole = path.substr(nameAt);
  const size_t dot = whole.rfind(u'.');
  const std::u16string name = dot == std::u16string::npos ? whole : whole.substr(0, dot);
  const std::u16string extension = dot == std::u16string::npos ? std::u16string() : whole.substr(dot);
  if (drive.size() + 1 > kDrive || directory.size() + 1 > kPart || name.size() + 1 > kPart ||
      extension.size() + 1 > kPart)
    return false;
  folder = drive + directory;
  fileName = name + extension;
  return true;
}

std::u16string CurrentDirectory() {
  WCHAR buffer[kFileDialogChars] = {};
  const DWORD length = GetCurrentDirectoryW(static_cast<DWORD>(kFileDialogChars), buffer);
  return length > 0 && length < kFileDialogChars ? std::u16string(buffer, length) : std::u16string();
}

bool CreateFolderPath(const std::u16string& folder) {
  std::vector<std::u16string> parts;
  for (size_t at = folder.find(u'\\'); at != std::u16string::npos; at = folder.find(u'\\', at + 1)) {
    // The leading backslashes of a UNC path give no part to make.
    if (at > 0) parts.push_back(folder.substr(0, at));
  }
  parts.push_back(folder);
  for (const std::u16string& part : parts) {
    if (PathIsDirectoryW(part.c_str())) continue;
    if (!CreateDirectoryW(part.c_str(), nullptr)) return false;
  }
  return true;
}

ShellItemMaker::ShellItemMaker() {
  m_module = LoadLibraryW(u"Shell32.dll");
  if (m_module != nullptr)
    m_create = reinterpret_cast<PFN_SHCREATEITEMFROMPARSINGNAME>(GetProcAddress(m_module, "SHCreateItemFromParsingName"));
}

ShellItemMaker::~ShellItemMaker() {
  if (m_module != nullptr) FreeLibrary(m_module);
}

bool ShellItemMaker::Make(const std::u16string& folder, ComRef<IShellItem>& item) const {
  if (m_create == nullptr) return false;
  return SUCCEEDED(m_create(folder.c_str(), nullptr, IID_IShellItem, item.PutVoid())) && item;
}

bool ShowAndGetPath(IFileDialog* dialog, HWND owner, std::u16string& path) {
  if (FAILED(dialog->Show(owner))) return false;
  ComRef<IShellItem> result;
  if (FAILED(dialog->GetResult(result.Put())) || !result) return false;
  LPWSTR text = nullptr;
  if (FAILED(result->GetDisplayName(SIGDN_FILESYSPATH, &text)) || text == nullptr) {
    if (text != nullptr) CoTaskMemFree(text);
    return false;
  }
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
