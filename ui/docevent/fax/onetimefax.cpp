/*
 * Moves the text of a one-time file, named by a setting, into the job information's fax lines.
 * ReadOneTimeFaxFile turns the option into a path, has IsPathInsideFolder judge it as full path
 * text against two folders, then checks the attributes, reads the whole file and stores the text.
 * The file is deleted once the text is stored, so an earlier failure leaves it on disk.
 */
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

// Folds A to Z alone. Other letters must match exactly, so a path that differs from the folder in
// the case of an accented letter counts as outside.
WCHAR LowerAscii(WCHAR c) { return c >= WCH('A') && c <= WCH('Z') ? static_cast<WCHAR>(c - WCH('A') + WCH('a')) : c; }

WString FullPath(const WString& path) {
  std::vector<WCHAR> buffer(1024);
  const DWORD n = GetFullPathNameW(reinterpret_cast<LPCWSTR>(path.c_str()), static_cast<DWORD>(buffer.size()),
                                   reinterpret_cast<LPWSTR>(buffer.data()), nullptr);
  // A buffer that is too small makes the call answer the size it needs, so the second test catches
  // a path that was not written. Both failures give an empty text, which the caller takes as
  // outside.
  if (n == 0 || n >= buffer.size()) return WString();
  return WString(buffer.data(), n);
}

bool HasParentStep(const WString& path) {
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find_first_of(WSTR("\\/"), start);
    if (end == WString::npos) end = path.size();
    // Whole components are compared: "a\..\b" has a parent step, "a..b" has none.
    if (path.compare(start, end - start, WSTR("..")) == 0) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

bool IsPathInsideFolder(const WString& path, const WString& folder) {
  if (path.empty() || folder.empty() || HasParentStep(path) || HasParentStep(folder)) return false;
  const WString fullPath = FullPath(path);
  WString fullFolder = FullPath(folder);
  if (fullPath.empty() || fullFolder.empty()) return false;
  // Without the closing backslash, "C:\Temp" would also match "C:\Temp2\x".
  if (fullFolder.back() != WCH('\\')) fullFolder += WCH('\\');
  if (fullPath.size() <= fullFolder.size()) return false;
  for (size_t i = 0; i < fullFolder.size(); ++i)
    if (LowerAscii(fullPath[i]) != LowerAscii(fullFolder[i])) return false;
  return true;
}

bool CDocEvent::ReadOneTimeFaxFile() {
  std::string option;
  if (FAILED(model_.GetOptionString("FileNameOneTime", option)) || option.empty()) return false;
  const WString path = Utf8ToWide(option);
  // Only a file the user's temporary folder or the model's fax data folder
  // holds, and never a link or a folder: any other path is left alone, as
  // when there is no file.
  std::vector<WCHAR> temp(1024);
  const DWORD tempLength =
      GetTempPathW(static_cast<DWORD>(temp.size()), reinterpret_cast<LPWSTR>(temp.data()));
  bool inside = tempLength != 0 && tempLength < temp.size() &&
                IsPathInsideFolder(path, WString(temp.data(), tempLength));
  if (!inside) {
    DescriptionResources resources(model_.GetDeviceDescription(), kFaxFolderNameString);
    WString faxFolder;
    GetDefaultDataFolder(resources, faxFolder);
    inside = IsPathInsideFolder(path, faxFolder);
  }
  if (!inside) return false;
  const DWORD attributes = GetFileAttributesW(reinterpret_cast<LPCWSTR>(path.c_str()));
  if (attributes == INVALID_FILE_ATTRIBUTES ||
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0)
    return false;
  // Writers are shut out while the file is open, and a path that has become a link since the
  // attribute check is opened as the link itself, not followed.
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
  // The handle does not share deletion, so it has to be closed before DeleteFileW can succeed.
  CloseHandle(file);
  if (used) DeleteFileW(reinterpret_cast<LPCWSTR>(path.c_str()));
  return used;
}

}  // namespace Qvpf
