/*
 * Loads a helper library on first need and asks it for job-owner and host-address text. The two
 * text methods call the loader themselves, check the one export they use and pass their call
 * through a shared wrapper that limits the size and checks the answer. The library handle is the
 * state they share: once set, later calls reuse it and the destructor frees it.
 */
#include "framework/plugin/jobownerhelper.h"

#include <cstring>
#include <string>

#include "framework/manager/idevicemodelmgr.h"
#include "framework/util/strutil.h"
#include "framework/plugin/psmodulecontext.h"

namespace Qvps {
namespace {

// A helper library is named by a plain file name of the module's folder.
bool IsPlainHelperFileName(const WString& name) {
  // Two dots are refused anywhere in the name, so "a..b.dll" fails too.
  if (name.empty() || name == WSTR(".") || name.find(WSTR("..")) != WString::npos) return false;
  return name.find_first_of(WSTR("\\/:")) == WString::npos;
}

template <typename Proc>
Proc HelperExport(HMODULE library, const char* name) {
  return reinterpret_cast<Proc>(GetProcAddress(library, name));
}

// Runs one export with a 16-bit size and accepts the answer only when it
// succeeded and is terminated inside the buffer.
template <typename Call>
bool CallHelperIntoBuffer(char* out, size_t size, Call call) {
  if (out == nullptr || size == 0) return false;
  // The exports take a 16-bit size, so a buffer of 70000 bytes is offered as 65535 instead of the
  // wrapped value 4464. The terminator is then looked for within that capacity only.
  const WORD capacity = static_cast<WORD>(size > 0xFFFF ? 0xFFFF : size);
  out[0] = '\0';
  WORD inOut = capacity;
  WORD spare = 0;
  const bool ok = call(out, &inOut, &spare) != 0 && std::memchr(out, '\0', capacity) != nullptr;
  if (!ok) out[0] = '\0';
  return ok;
}

}  // namespace

CJobOwnerHelper::~CJobOwnerHelper() {
  if (library_ != nullptr) FreeLibrary(library_);
}

bool CJobOwnerHelper::Load() {
  // Only success is remembered; after a failed load the next call goes through all the steps
  // again.
  if (library_ != nullptr) return true;
  WCHAR modulePath[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameW(GetPsModuleContext().module, modulePath, MAX_PATH);
  // A path that does not fit is cut and reported with the full buffer length, so a length of
  // MAX_PATH counts as a failure.
  if (length == 0 || length >= MAX_PATH || deviceModel_ == nullptr) return false;
  std::string keyword;
  if (deviceModel_->GetGlobalAttributeString("*JobOwnerDLL:", keyword) != S_OK) return false;
  const WString name = Qvpf::Utf8ToWide(keyword);
  if (!IsPlainHelperFileName(name)) return false;
  WString path(modulePath, length);
  const size_t cut = path.find_last_of(WCH('\\'));
  path = (cut == WString::npos ? WString() : path.substr(0, cut + 1)) + name;

  // The flag makes the library's own dependencies be looked for in its folder rather than in the
  // host program's.
  library_ = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (library_ == nullptr) return false;
  // An export the library lacks leaves its pointer null and does not fail the load, so each caller
  // tests its pointer before use.
  isValidJobOwner_ = HelperExport<JoIsValidJobOwnerStringCodeAndLengthWProc>(
      library_, "JoIsValidJobOwnerStringCodeAndLengthW");
  ownerFromInput_ =
      HelperExport<JoGetJclStringOfJobOwnerFromInputWProc>(library_, "JoGetJclStringOfJobOwnerFromInputW");
  ownerFromUserHost_ = HelperExport<JoGetJclStringOfJobOwnerStringFromUserHostNameProc>(
      library_, "JoGetJclStringOfJobOwnerStringFromUserHostName");
  hostAddress_ = HelperExport<JoGetJclStringOfHostAddressProc>(library_, "JoGetJclStringOfHostAddress");
  nup_ = HelperExport<JoGetJclStringOfNupProc>(library_, "JoGetJclStringOfNup");
  return true;
}

bool CJobOwnerHelper::GetJobOwnerString(char* out, size_t size) {
  if (out == nullptr || size == 0 || deviceModel_ == nullptr) return false;
  std::string accountMode;
  deviceModel_->GetOptionString("AccountMode", accountMode);
  const std::string suffix = accountMode == "Administrator" ? "_Admin" : "_User";
  std::string mode;
  // A mode that cannot be read becomes empty, matches neither branch and ends in the emptied
  // result below.
  if (deviceModel_->GetOptionString("SpecifyJobOwnerName" + suffix, mode) != S_OK) mode.clear();

  if (mode == "LoginName") {
    if (!Load() || ownerFromUserHost_ == nullptr) return false;
    return CallHelperIntoBuffer(out, size, [this](char* buffer, WORD* inOut, WORD* spare) {
      return ownerFromUserHost_(5, 1, 0, buffer, inOut, spare);
    });
  }
  if (mode == "EnterName") {
    WString owner;
    // The typed name is read first, so the library is not loaded when there is no name to format.
    if (deviceModel_->GetOptionWide("JobOwnerName" + suffix, owner) != S_OK) return false;
    if (!Load() || ownerFromInput_ == nullptr) return false;
    return CallHelperIntoBuffer(out, size, [this, &owner](char* buffer, WORD* inOut, WORD* spare) {
      return ownerFromInput_(5, owner.c_str(), 1, 0, buffer, inOut, spare);
    });
  }
  out[0] = '\0';
  return false;
}

bool CJobOwnerHelper::GetHostAddressString(char* out, size_t size) {
  if (!Load() || hostAddress_ == nullptr) return false;
  return CallHelperIntoBuffer(out, size, [this](char* buffer, WORD* inOut, WORD* spare) {
    return hostAddress_(buffer, inOut, spare);
  });
}

}  // namespace Qvps
