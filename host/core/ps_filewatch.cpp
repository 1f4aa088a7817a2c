/*
 * Compares a listing of the temporary folder with the names kept from the previous check; with the
 * "files" trace off, the folder stays empty and checks do nothing.
 */
#include "host/core/ps_filewatch.h"

#include "platform/internal.h"
#include "platform/winfile.h"

namespace prnhost::core {

PsFileWatch::PsFileWatch(const PsTrace& trace) : trace_(trace) {
  if (!trace_.On("files")) return;
  for (const char16_t* candidate : {u"%TMP%\\", u"%TEMP%\\"}) {
    WCHAR buffer[MAX_PATH + 1] = {};
    const DWORD n = ExpandEnvironmentStringsW(candidate, buffer, MAX_PATH);
    // An undefined variable stays unexpanded, so an unchanged text means trying the next
    // candidate.
    if (n > 0 && n <= MAX_PATH && std::u16string(buffer) != candidate) {
      folder_ = buffer;
      break;
    }
  }
  // What is there before the job is not the job's.
  Check();
  // This covers empty files too: data arriving later is not traced, but their removal is.
  for (auto& [name, reported] : seen_) reported = true;
}

void PsFileWatch::Check() {
  if (folder_.empty()) return;
  std::map<std::u16string, DWORD> now;
  WIN32_FIND_DATAW data{};
  HANDLE find = FindFirstFileW((folder_ + u"*").c_str(), &data);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
      now[data.cFileName] = data.nFileSizeLow;
    } while (FindNextFileW(find, &data));
    FindClose(find);
  }
  for (auto it = seen_.begin(); it != seen_.end();) {
    if (now.count(it->first) != 0) {
      ++it;
      continue;
    }
    if (it->second) trace_.Line("files", "deleted " + qvplat::ToUtf8(folder_ + it->first));
    // Forgetting the name lets a later file of the same name be reported afresh.
    it = seen_.erase(it);
  }
  for (const auto& [name, size] : now) {
    bool& reported = seen_[name];
    // A file at 0 bytes stays unreported until a later check finds data in it.
    if (reported || size == 0) continue;
    trace_.Line("files", "created " + qvplat::ToUtf8(folder_ + name) + " " + std::to_string(size) + " bytes");
    reported = true;
  }
}

}  // namespace prnhost::core
