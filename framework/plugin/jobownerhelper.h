// Binding of the printer maker's job-owner helper library, named by the
// description's "*JobOwnerDLL:" and looked for in the plug-in module's
// folder. It formats the job owner and the host address in the printer's
// job-control form. A binding lives on its user's stack; the library is
// loaded at most once during that use and freed with the binding.
#pragma once

#include <cstddef>

#include "platform/win32.h"

namespace Qvpf {
class IDeviceModelMgr;
}

namespace Qvps {

// The helper's exports. Sizes are 16-bit byte counts; the size argument
// holds the buffer's size on entry; a "spare" is an out value the caller
// ignores. A result other than 0 is success.
using JoIsValidJobOwnerStringCodeAndLengthWProc = int (*)(const WCHAR* owner, WORD maxBytes);
using JoGetJclStringOfJobOwnerFromInputWProc = int (*)(WORD form, const WCHAR* owner, WORD variant, int reserved,
                                                       char* out, WORD* size, WORD* spare);
using JoGetJclStringOfJobOwnerStringFromUserHostNameProc = int (*)(WORD form, WORD variant, int reserved, char* out,
                                                                   WORD* size, WORD* spare);
using JoGetJclStringOfHostAddressProc = int (*)(char* out, WORD* size, WORD* spare);
using JoGetJclStringOfNupProc = int (*)(WORD pagesPerSheet, char* out, WORD* size, WORD* spare);

class CJobOwnerHelper {
 public:
  explicit CJobOwnerHelper(Qvpf::IDeviceModelMgr* deviceModel) : deviceModel_(deviceModel) {}
  ~CJobOwnerHelper();
  CJobOwnerHelper(const CJobOwnerHelper&) = delete;
  CJobOwnerHelper& operator=(const CJobOwnerHelper&) = delete;

  // Loads the library once: the plug-in module's folder and the plain file
  // name of "*JobOwnerDLL:" (a name with a separator, a drive or ".." is
  // refused). True when it is loaded.
  bool Load();

  // The job-owner text, by the mode of the account mode's suffix ("_Admin"
  // for "Administrator", "_User" otherwise): "LoginName" from the log-on
  // user and host, "EnterName" from the typed "JobOwnerName" of the same
  // suffix. Any other mode empties `out` and gives false. An answer that is
  // not terminated within `size` is refused (out emptied).
  bool GetJobOwnerString(char* out, size_t size);

  // The host-address text of the helper, under the same rule.
  bool GetHostAddressString(char* out, size_t size);

  bool IsLoaded() const { return library_ != nullptr; }

 private:
  Qvpf::IDeviceModelMgr* deviceModel_;
  HMODULE library_ = nullptr;
  JoIsValidJobOwnerStringCodeAndLengthWProc isValidJobOwner_ = nullptr;
  JoGetJclStringOfJobOwnerFromInputWProc ownerFromInput_ = nullptr;
  JoGetJclStringOfJobOwnerStringFromUserHostNameProc ownerFromUserHost_ = nullptr;
  JoGetJclStringOfHostAddressProc hostAddress_ = nullptr;
  JoGetJclStringOfNupProc nup_ = nullptr;
};

}  // namespace Qvps
