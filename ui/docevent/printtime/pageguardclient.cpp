/*
 * Loads an optional DLL on demand and forwards calls to it through a table of looked-up entry
 * points. InitPageguardClient must come first: it finds the path in the registry, fills the table,
 * counts a user and returns the handle that the other calls pass on. ReleasePageguardClient undoes
 * this, and the last release unloads the DLL and clears the table. The calls share one static
 * binding and test its pointers under its lock. Job data goes out unchanged or, when the DLL lacks
 * the extended entry, converted to the older layout.
 */
#include "ui/docevent/printtime/pageguardclient.h"

#include <cstring>
#include <mutex>
#include <string>

#include "framework/util/strutil.h"
#include "platform/winreg.h"

namespace Qvpf {
namespace {

// The entry points in the order they are looked up; the first 14 are
// required.
enum PgdEntry : int {
  // The values index both kPgdEntryNames and PgdBinding::entries, so a new entry needs its name at
  // the same position; an optional one belongs after kPgdSetKroData, which has the value 13.
  kPgdSetGroupStyle,
  kPgdCreateJobId,
  kPgdSetJobId,
  kPgdUnInitializePageguard,
  kPgdInitializePageguard,
  kPgdSetDestinationCount,
  kPgdSetPortName,
  kPgdSetFriendlyName,
  kPgdSetParamStyle,
  kPgdCreateClientId,
  kPgdExecPageguard,
  kPgdExecPageguardPreferences,
  kPgdSetJobDestinations,
  kPgdSetKroData,
  kPgdExecPageguardWithStatus,
  kPgdExecPageguardPreferencesWithStatus,
  kPgdSetKroDataEx,
  kPgdEntryCount,
};
constexpr int kPgdRequiredEntries = 14;
constexpr const char* kPgdEntryNames[kPgdEntryCount] = {
    "PgdSetGroupStyle",         "PgdCreateJobId",
    "PgdSetJobId",              "PgdUnInitializePageguard",
    "PgdInitializePageguard",   "PgdSetDestinationCount",
    "PgdSetPortName",           "PgdSetFriendlyName",
    "PgdSetParamStyle",         "PgdCreateClientId",
    "PgdExecPageguard",         "PgdExecPageguardPreferences",
    "PgdSetJobDestinations",    "PgdSetKroData",
    "PgdExecPageguardWithStatus", "PgdExecPageguardPreferencesWithStatus",
    "PgdSetKroDataEx",
};

using PgdInitializeFn = void* (*)(DWORD flags);
using PgdHandleFn = int (*)(void* handle);
using PgdIdFn = int (*)(void* handle, char* id);
using PgdDataFn = int (*)(void* handle, void* data);

// The limits of the two registry texts in the ANSI code page, terminator
// included.
constexpr size_t kPgdInstalledFileMax = 260;
constexpr size_t kPgdApiPathMax = 128;
// More destinations than any job has: a count above it is not converted.
constexpr DWORD kPgdMaxDestinations = 64;

// The binding. One lock guards it, and every call into the library is made
// under it, so that no thread calls into a library that another one is
// unloading.
struct PgdBinding {
  // std::mutex is not recursive, so the library must not call back into these functions on the
  // same thread.
  std::mutex lock;
  HMODULE module = nullptr;
  // Successful initialisations not yet released; the module stays loaded while this is above 0.
  int users = 0;
  FARPROC entries[kPgdEntryCount] = {};
  bool extendedData = false;
};

PgdBinding& PgdState() {
  static PgdBinding binding;
  return binding;
}

// The cast is unchecked: Fn must match the entry's real signature, and the entry must not be null.
template <typename Fn>
Fn PgdCall(const PgdBinding& binding, PgdEntry entry) {
  return reinterpret_cast<Fn>(binding.entries[entry]);
}

// Leaves the user count alone. Clearing the entries matters because the public calls take a null
// entry as "not bound" and would otherwise jump into unloaded code.
void PgdUnloadLocked(PgdBinding& binding) {
  if (binding.module != nullptr) FreeLibrary(binding.module);
  binding.module = nullptr;
  for (auto& entry : binding.entries) entry = nullptr;
  binding.extendedData = false;
}

// A text value of the key in the ANSI code page, within `limit` bytes with
// its terminator; false when it is missing, not a text or too long.
bool ReadPgdText(HKEY key, LPCWSTR name, size_t limit, std::string& text) {
  DWORD type = 0;
  DWORD size = 0;
  if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return false;
  // A coarse bound before allocating: a limit of 260 lets 1040 bytes of UTF-16 through. The exact
  // limit is checked on the converted text at the end.
  if (type != REG_SZ || size == 0 || size > limit * sizeof(WCHAR) * 2) return false;
  // Registry texts may lack a terminator, so the spare zeroed character supplies one. If the value
  // grows before the second query, that query fails.
  WString wide(size / sizeof(WCHAR) + 1, WCH('\0'));
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(wide.data()), &size) != ERROR_SUCCESS ||
      type != REG_SZ)
    return false;
  wide.resize(std::char_traits<WCHAR>::length(wide.c_str()));
  if (wide.empty()) return false;
  text = WideToAnsi(wide);
  return !text.empty() && text.size() + 1 <= limit;
}

bool PgdPlatformSupported() {
  OSVERSIONINFOA version = {};
  version.dwOSVersionInfoSize = sizeof(version);
  if (!GetVersionExA(&version)) return false;
  return version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS || version.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

// The library's path when the monitor is installed.
bool PgdFindInstalledLibrary(std::string& library) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kPageguardKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  std::string installed;
  bool found = ReadPgdText(key, nullptr, kPgdInstalledFileMax, installed);
  if (found) {
    // OF_EXIST opens the file and closes it again, so there is no handle to release.
    OFSTRUCT opened{};
    found = OpenFile(installed.c_str(), &opened, OF_EXIST) != HFILE_ERROR;
  }
  if (found) found = ReadPgdText(key, kPageguardApiValue, kPgdApiPathMax, library);
  RegCloseKey(key);
  return found;
}

bool PgdBindLocked(PgdBinding& binding) {
  std::string library;
  if (!PgdFindInstalledLibrary(library)) return false;
  binding.module = LoadLibraryA(library.c_str());
  if (binding.module == nullptr) return false;
  for (int i = 0; i < kPgdEntryCount; ++i) {
    binding.entries[i] = GetProcAddress(binding.module, kPgdEntryNames[i]);
    // A missing required entry undoes the whole load; a missing optional one just stays null.
    if (binding.entries[i] == nullptr && i < kPgdRequiredEntries) {
      PgdUnloadLocked(binding);
      return false;
    }
  }
  binding.extendedData = binding.entries[kPgdSetKroDataEx] != nullptr;
  return true;
}

// Stops at the first zero byte and writes no terminator, so the target must be zeroed beforehand,
// as GPTR does for the converted block.
void CopyPgdText(BYTE* to, const BYTE* from, size_t size) {
  const void* end = std::memchr(from, 0, size);
  const size_t length = end != nullptr ? static_cast<size_t>(static_cast<const BYTE*>(end) - from) : size;
  std::memcpy(to, from, length);
}

// memcpy puts no alignment demand on the byte address.
DWORD PgdReadDword(const BYTE* at) {
  DWORD value = 0;
  std::memcpy(&value, at, sizeof(value));
  return value;
}

void PgdWriteDword(BYTE* at, DWORD value) { std::memcpy(at, &value, sizeof(value)); }

// The older layout: a 536-byte header and 660 bytes per destination.
int SetOldJobDataLocked(PgdBinding& binding, void* handle, const BYTE* jobData) {
  const DWORD count = PgdReadDword(jobData + 4);
  if (count > kPgdMaxDestinations) return 0;
  const BYTE* destinations = nullptr;
  std::memcpy(&destinations, jobData + 600, sizeof(destinations));
  if (count > 0 && destinations == nullptr) return 0;
  // Header and records share one allocation: 2 destinations take 536 + 2 * 660 = 1856 bytes.
  const SIZE_T size = kPageguardOldHeaderSize + kPageguardOldDestinationSize * count;
  HGLOBAL memory = GlobalAlloc(GPTR, size);
  if (memory == nullptr) return 0;
  BYTE* block = static_cast<BYTE*>(memory);
  PgdWriteDword(block + 0, count);
  PgdWriteDword(block + 4, PgdReadDword(jobData + 8) == 3 ? 2 : 0);
  PgdWriteDword(block + 8, PgdReadDword(jobData + 12));
  CopyPgdText(block + 12, jobData + 16, 260);
  CopyPgdText(block + 272, jobData + 276, 256);
  BYTE* first = block + kPageguardOldHeaderSize;
  // The header's pointer leads to the records inside this same block, or just past the header when
  // there are none.
  std::memcpy(block + 528, &first, sizeof(first));
  for (DWORD i = 0; i < count; ++i) {
    // Records lie 812 bytes apart in the source and 660 in the target, but the copied fields start
    // at the same offsets in both.
    const BYTE* from = destinations + kPageguardDestinationSize * i;
    BYTE* to = first + kPageguardOldDestinationSize * i;
    PgdWriteDword(to + 0, static_cast<DWORD>(kPageguardOldDestinationSize));
    PgdWriteDword(to + 4, PgdReadDword(from + 4) == 6 ? 1 : 0);
    PgdWriteDword(to + 8, PgdReadDword(from + 8));
    CopyPgdText(to + 12, from + 12, 260);
    CopyPgdText(to + 272, from + 272, 64);
    CopyPgdText(to + 336, from + 336, 260);
    CopyPgdText(to + 596, from + 596, 32);
    CopyPgdText(to + 628, from + 628, 32);
  }
  // The block lives only for this call, so the library must not keep the pointer.
  const int result = PgdCall<PgdDataFn>(binding, kPgdSetKroData)(handle, block);
  GlobalFree(memory);
  return result;
}

}  // namespace

PageguardHandle InitPageguardClient(DWORD flags) {
  if (!PgdPlatformSupported()) return nullptr;
  PgdBinding& binding = PgdState();
  std::lock_guard<std::mutex> guard(binding.lock);
  if (binding.users == 0 && !PgdBindLocked(binding)) return nullptr;
  // Counted before the initialise call; if that fails, the count is taken back and a library
  // without other users is unloaded.
  ++binding.users;
  void* handle = PgdCall<PgdInitializeFn>(binding, kPgdInitializePageguard)(flags);
  if (handle != nullptr) return handle;
  if (--binding.users == 0) PgdUnloadLocked(binding);
  return nullptr;
}

int ReleasePageguardClient(PageguardHandle handle) {
  PgdBinding& binding = PgdState();
  std::lock_guard<std::mutex> guard(binding.lock);
  if (binding.entries[kPgdUnInitializePageguard] == nullptr) return 0;
  // The library's own release must run first, because dropping the count may unload the module.
  // Releasing a handle twice would take away another user's count.
  const int result = PgdCall<PgdHandleFn>(binding, kPgdUnInitializePageguard)(handle);
  if (binding.users > 0 && --binding.users == 0) PgdUnloadLocked(binding);
  return result;
}

// The lock is held until the library returns, so calls from other threads wait for it.
void PageguardExec(PageguardHandle handle) {
  PgdBinding& binding = PgdState();
  std::lock_guard<std::mutex> guard(binding.lock);
  if (binding.entries[kPgdExecPageguard] != nullptr) PgdCall<PgdHandleFn>(binding, kPgdExecPageguard)(handle);
}

// Without a bound library the buffer is left untouched.
int PageguardCreateJobId(PageguardHandle handle, char* jobId) {
  PgdBinding& binding = PgdState();
  std::lock_guard<std::mutex> guard(binding.lock);
  if (binding.entries[kPgdCreateJobId] == nullptr) return 0;
  return PgdCall<PgdIdFn>(binding, kPgdCreateJobId)(handle, jobId);
}

int PageguardCreateClientId(PageguardHandle handle, char* clientId) {
  PgdBinding& binding = PgdState();
  std::lock_guard<std::mutex> guard(binding.lock);
  if (binding.entries[kPgdCreateClientId] == nullptr) return 0;
  return PgdCall<PgdIdFn>(binding, kPgdCreateClientId)(handle, clientId);
}

int SetPageguardJobData(PageguardHandle handle, const BYTE* jobData) {
  if (jobData == nullptr) return 0;
  PgdBinding& binding = PgdState();
  std::lock_guard<std::mutex> guard(binding.lock);
  if (binding.extendedData) {
    if (binding.entries[kPgdSetKroDataEx] == nullptr) return 0;
    // The cast only drops const to fit the library's signature; the caller's block is passed on
    // without a copy.
    return PgdCall<PgdDataFn>(binding, kPgdSetKroDataEx)(handle, const_cast<BYTE*>(jobData));
  }
  if (binding.entries[kPgdSetKroData] == nullptr) return 0;
  return SetOldJobDataLocked(binding, handle, jobData);
}

// The answer is a snapshot: another thread may change the count as soon as the lock is released.
int PageguardUserCount() {
  PgdBinding& binding = PgdState();
  std::lock_guard<std::mutex> guard(binding.lock);
  return binding.users;
}

}  // namespace Qvpf
