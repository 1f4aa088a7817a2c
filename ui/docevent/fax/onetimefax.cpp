#include "ui/docevent/fax/onetimefax.h"

#include <vector>

#include "framework/feature/descriptionresources.h"
#include "framework/util/strutil.h"
#include "platform/winfile.h"
#include "platform/winsync.h"
#include "ui/docevent/core/doceventobject.h"
#include "ui/docevent/fax/faxhandlerproxy.h"

namespace Qvpf {
namespace {

// The most bytes of a one-time fax file: entry 22 holds them with its
// terminator.
constexpr DWORD kOneTimeFaxMost = 25711;

char16_t LowerAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

std::u16string FullPath(const std::u16string& path) {
  std::vector<char16_t> buffer(1024);
  const DWORD n = GetFullPathNameW(reinterpret_cast<LPCWSTR>(path.c_str()), static_cast<DWORD>(buffer.size()),
                                   reinterpret_cast<LPWSTR>(buffer.data()), nullptr);
  if (n == 0 || n >= buffer.size()) return std::u16string();
  return std::u16string(buffer.data(), n);
}

bool HasParentStep(const std::u16string& path) {
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find_first_of(u"\\/", start);
    if (end == std::u16string::npos) end = path.size();
    if (path.compare(start, end - start, u"..") == 0) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

bool IsPathInsideFolder(const std::u16string& path, const std::u16string& folder) {
  if (path.empty() || folder.empty() || HasParentStep(path) || HasParentStep(folder)) return false;
  const std::u16string fullPath = FullPath(path);
  std::u16string fullFolder = FullPath(folder);
  if (fullPath.empty() || fullFolder.empty()) return false;
  if (fullFolder.back() != u'\\') fullFolder += u'\\';
  if (fullPath.size() <= fullFolder.size()) return false;
  for (size_t i = 0; i < fullFolder.size(); ++i)
    if (LowerAscii(fullPath[i]) != LowerAscii(fullFolder[i])) return false;
  return true;
}

bool CDocEvent::ReadOneTimeFaxFile() {
  std::string option;
  if (FAILED(model_.GetOptionString("FileNameOneTime", option)) || option.empty()) return false;
  const std::u16string path = Utf8ToWide(option);
  // Only a file the user's temporary folder or the model's fax data folder
  // holds, and never a link or a folder: any other path is left alone, as
  // when there is no file.
  std::vector<char16_t> temp(1024);
  const DWORD tempLength =
      GetTempPathW(static_cast<DWORD>(temp.size()), reinterpret_cast<LPWSTR>(temp.data()));
  bool inside = tempLength != 0 && tempLength < temp.size() &&
                IsPathInsideFolder(path, std::u16string(temp.data(), tempLength));
  if (!inside) {
    DescriptionResources resources(model_.GetDeviceDescription(), kFaxFolderNameString);
    std::u16string faxFolder;
    GetDefaultDataFolder(resources, faxFolder);
    inside = IsPathInsideFolder(path, faxFolder);
  }
  if (!inside) return false;
  const DWORD attributes = GetFileAttributesW(reinterpret_cast<LPCWSTR>(path.c_str()));
  if (attributes == INVALID_FILE_ATTRIBUTES ||
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0)
    return false;
  HANDLE file = CreateFileW(reinterpret_cast<LPCWSTR>(path.c_str()), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD high = 0;
  const DWORD size = GetFileSize(file, &high);
  bool used = false;
  if (high == 0 && size != INVALID_FILE_SIZE && size >= 1 && size <= kOneTimeFaxMost) {
    std::string text(size, '\0');
    DWORD read = 0;
    if (ReadFile(file, text.data(), size, &read, nullptr) && read == size) {
      const size_t end = text.find('\0');
      if (end != std::string::npos) text.resize(end);
      used = jobInfo_.SetStringA(kFaxLines, text);
    }
  }
  CloseHandle(file);
  if (used) DeleteFileW(reinterpret_cast<LPCWSTR>(path.c_str()));
  return used;
}

}  // namespace Qvpf
