// The name of a job's job-information file: an 83-byte key made from the
// job's submission time, user and machine, written as 166 upper-case
// hexadecimal digits followed by ".rbq", in the user's temporary folder.
// The document events write (or have written) the render data there when
// the job's renderer cannot be reached by escape; the job's renderer reads
// and deletes it.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "platform/win32.h"
#include "platform/winspool.h"

namespace Qvpf {

inline constexpr size_t kJobInfoFileKeySize = 83;
inline constexpr size_t kJobInfoFileNameLength = 2 * kJobInfoFileKeySize + 4;  // digits and ".rbq"

class CJobInfoFileName {
 public:
  CJobInfoFileName() = default;
  virtual ~CJobInfoFileName() = default;

  // The name of the key set; E_FAIL when none was set.
  virtual HRESULT GetFileName(WString& name) const;
  // The key of the job: its Submitted time, the last 20 characters of its
  // user name and the first 15 of its machine name. S_OK.
  virtual HRESULT SetFromJob(const JOB_INFO_1W& job);

  const std::array<BYTE, kJobInfoFileKeySize>& Key() const { return key_; }

  // Whether `text` (at most `capacity` characters readable) is such a name,
  // terminated within `capacity`: exactly 166 digits "0"-"9"/"A"-"F" and
  // ".rbq", nothing else (no folder, no other character).
  static bool IsValidName(const WCHAR* text, size_t capacity);

 private:
  std::array<BYTE, kJobInfoFileKeySize> key_{};
  bool valid_ = false;
};

// The full path of the job-information file of job `jobId` of `printer`
// (its JOB_INFO_1 read from the spooler) in the user's temporary folder
// (GetUserTempDirectory). False when the job cannot be read or no folder is
// found.
bool BuildJobInfoFilePath(HANDLE printer, DWORD jobId, WString& path);
// The file name alone, from the job's JOB_INFO_1.
bool BuildJobInfoFileName(HANDLE printer, DWORD jobId, WString& name);

// Creates (or truncates) `path` for writing with access for its owner
// alone, never through a symbolic link; INVALID_HANDLE_VALUE on failure.
HANDLE CreateJobInfoFile(const WString& path);

}  // namespace Qvpf
