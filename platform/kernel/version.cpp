// The operating-system version that GetVersionEx, GetVersion and
// VerifyVersionInfoW report: 10.0 build 19045 of the NT platform unless a
// test (SetOsVersion, SetOsVersionDetails) or the environment variable
// QV_OS_VERSION ("major.minor[.build]") says otherwise. Unlike the platform,
// the answer is never adjusted for the caller's manifest.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/internal.h"
#include "platform/testhooks.h"
#include "platform/winstring.h"
#include "platform/winsys.h"

namespace qvplat {
namespace {

// Answers version queries from one stored record and describes the processor environment. The
// record is built on first use from the environment variable or the defaults below, guarded by a
// mutex, changed by the test hooks through Update and dropped by a reset, after which the next use
// builds it again. Queries take a copy through Current, so one call sees consistent values without
// holding the lock. VerSetConditionMask and VerifyVersionInfoW share a packing of eight 3-bit
// conditions, which ConditionOf unpacks. GetSystemInfo does not use the record; it takes the
// processor count from the host and the rest from constants.
struct Version {
  DWORD major = 10;
  DWORD minor = 0;
  DWORD build = 19045;
  test::OsVersionDetails details;
  // Makes both GetVersionEx functions fail with ERROR_INVALID_PARAMETER; GetVersion and
  // VerifyVersionInfoW do not look at it.
  bool getVersionExFails = false;
};

// "major.minor[.build]" with decimal numbers, or nothing.
std::optional<Version> ParseVersion(const char* text) {
  // Null is an ordinary input here, since getenv returns it for a variable that is not set.
  if (!text || !*text) return std::nullopt;
  DWORD parts[3] = {0, 0, 0};
  int count = 0;
  const char* p = text;
  while (count < 3) {
    if (*p < '0' || *p > '9') return std::nullopt;
    unsigned long long value = 0;
    while (*p >= '0' && *p <= '9') {
      value = value * 10 + static_cast<unsigned>(*p - '0');
      // Tested after each digit, so the 64-bit value cannot wrap however long the number is:
      // 4294967295 passes and 4294967296 is refused.
      if (value > 0xFFFFFFFFull) return std::nullopt;
      ++p;
    }
    parts[count++] = static_cast<DWORD>(value);
    if (*p == '\0') break;
    if (*p != '.') return std::nullopt;
    ++p;
  }
  if (*p != '\0' || count < 2) return std::nullopt;
  Version version;
  version.major = parts[0];
  version.minor = parts[1];
  if (count == 3) version.build = parts[2];
  return version;
}

Version DefaultVersion() {
  if (auto parsed = ParseVersion(std::getenv("QV_OS_VERSION"))) return *parsed;
  return Version{};
}

struct VersionState {
  std::mutex lock;
  // Empty until the first query or test hook needs it, and again after a reset. The environment
  // variable is read at that moment, so a later change to it has no effect until a reset.
  std::optional<Version> version;
};
VersionState& VersionStore() {
  static VersionState state;
  return state;
}

Version Current() {
  std::lock_guard<std::mutex> guard(VersionStore().lock);
  if (!VersionStore().version) VersionStore().version = DefaultVersion();
  return *VersionStore().version;
}

template <class F>
void Update(F change) {
  // A hook that runs before any query starts from the default record, so the fields it does not
  // set keep their usual values. The change runs under the lock, which is not recursive, and
  // therefore must not call Current or Update.
  std::lock_guard<std::mutex> guard(VersionStore().lock);
  if (!VersionStore().version) VersionStore().version = DefaultVersion();
  change(*VersionStore().version);
}

const bool kVersionResetRegistered = [] {
  RegisterReset([] {
    std::lock_guard<std::mutex> guard(VersionStore().lock);
    VersionStore().version.reset();
  });
  return true;
}();

// Fills the fields that the basic and the extended forms of either width
// share; `Info` is one of the four structures.
template <class Info>
void FillBasic(Info& info, const Version& v) {
  // dwOSVersionInfoSize is left as the caller set it.
  info.dwMajorVersion = v.major;
  info.dwMinorVersion = v.minor;
  info.dwBuildNumber = v.build;
  info.dwPlatformId = v.details.platformId;
}

template <class Ex>
void FillExtended(Ex& info, const Version& v) {
  info.wServicePackMajor = v.details.servicePackMajor;
  info.wServicePackMinor = v.details.servicePackMinor;
  info.wSuiteMask = v.details.suiteMask;
  info.wProductType = v.details.productType;
  info.wReserved = 0;
}

// typeBit must have exactly one bit set; its position selects the 3-bit field. VER_MAJORVERSION is
// 2, so the index is 1, and a mask of 24 gives (24 >> 3) & 7 = 3, which is VER_GREATER_EQUAL.
BYTE ConditionOf(DWORDLONG mask, DWORD typeBit) {
  int index = 0;
  while (index < 8 && (typeBit >> index) != 1) ++index;
  return static_cast<BYTE>((mask >> (index * VER_NUM_BITS_PER_CONDITION_MASK)) & VER_CONDITION_MASK);
}

// -1, 0 or 1 for system against requested.
int Compare(ULONGLONG system, ULONGLONG requested) { return system < requested ? -1 : (system > requested ? 1 : 0); }

// Whether an ordering `order` (system against requested) meets `condition`;
// nothing for a condition that is not an ordering.
std::optional<bool> Meets(int order, BYTE condition) {
  switch (condition) {
    case VER_EQUAL:
      return order == 0;
    case VER_GREATER:
      return order > 0;
    case VER_GREATER_EQUAL:
      return order >= 0;
    case VER_LESS:
      return order < 0;
    case VER_LESS_EQUAL:
      return order <= 0;
    default:
      return std::nullopt;
  }
}

}  // namespace
}  // namespace qvplat

void qvplat::test::SetOsVersion(DWORD major, DWORD minor, DWORD build) {
  Update([&](Version& v) {
    v.major = major;
    v.minor = minor;
    v.build = build;
  });
}

void qvplat::test::SetOsVersionDetails(const OsVersionDetails& details) {
  Update([&](Version& v) { v.details = details; });
}

void qvplat::test::SetGetVersionExFails(bool fails) {
  Update([&](Version& v) { v.getVersionExFails = fails; });
}

BOOL GetVersionExW(LPOSVERSIONINFOW lpVersionInformation) {
  const qvplat::Version v = qvplat::Current();
  if (!lpVersionInformation || v.getVersionExFails) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The size tells which structure the caller passed, so it must be set before the call. Other
  // sizes fail before anything is written.
  const DWORD size = lpVersionInformation->dwOSVersionInfoSize;
  if (size != sizeof(OSVERSIONINFOW) && size != sizeof(OSVERSIONINFOEXW)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  qvplat::FillBasic(*lpVersionInformation, v);
  std::memset(lpVersionInformation->szCSDVersion, 0, sizeof(lpVersionInformation->szCSDVersion));
  // The array has 128 characters. It is cleared first and at most 127 are copied, so a terminator
  // remains even when the text is cut.
  const size_t csd = std::min<size_t>(v.details.csdVersion.size(), 127);
  std::memcpy(lpVersionInformation->szCSDVersion, v.details.csdVersion.data(), csd * sizeof(WCHAR));
  // The extended structure starts with the fields of the basic one, and the size just checked says
  // that the additional ones are present.
  if (size == sizeof(OSVERSIONINFOEXW))
    qvplat::FillExtended(*reinterpret_cast<OSVERSIONINFOEXW*>(lpVersionInformation), v);
  return TRUE;
}

BOOL GetVersionExA(LPOSVERSIONINFOA lpVersionInformation) {
  const qvplat::Version v = qvplat::Current();
  if (!lpVersionInformation || v.getVersionExFails) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const DWORD size = lpVersionInformation->dwOSVersionInfoSize;
  if (size != sizeof(OSVERSIONINFOA) && size != sizeof(OSVERSIONINFOEXA)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  qvplat::FillBasic(*lpVersionInformation, v);
  std::memset(lpVersionInformation->szCSDVersion, 0, sizeof(lpVersionInformation->szCSDVersion));
  // Converted before the limit is applied, because the limit counts narrow characters here.
  const std::string csd = qvplat::WideToAnsi(v.details.csdVersion, CP_ACP);
  std::memcpy(lpVersionInformation->szCSDVersion, csd.data(), std::min<size_t>(csd.size(), 127));
  if (size == sizeof(OSVERSIONINFOEXA))
    qvplat::FillExtended(*reinterpret_cast<OSVERSIONINFOEXA*>(lpVersionInformation), v);
  return TRUE;
}

DWORD GetVersion() {
  const qvplat::Version v = qvplat::Current();
  // Major goes into the lowest byte, minor into the next and 15 bits of the build into the high
  // word. 10.0 build 19045 (0x4A65) gives 0x4A65000A. The top bit is kept free because it marks a
  // platform other than NT.
  DWORD value = (v.major & 0xFF) | ((v.minor & 0xFF) << 8) | ((v.build & 0x7FFF) << 16);
  if (v.details.platformId != VER_PLATFORM_WIN32_NT) value |= 0x80000000u;
  return value;
}

ULONGLONG VerSetConditionMask(ULONGLONG ConditionMask, DWORD TypeMask, BYTE Condition) {
  if (TypeMask == 0 || Condition == 0) return ConditionMask;
  const ULONGLONG condition = Condition & VER_CONDITION_MASK;
  // Each type bit owns three bits of the mask, and an earlier condition for the same type is
  // replaced, not merged. VER_MAJORVERSION (bit 1) with VER_GREATER_EQUAL (3) on an empty mask
  // gives 3 << 3 = 24.
  for (int index = 0; index < 8; ++index) {
    if (!(TypeMask & (1u << index))) continue;
    const int shift = index * VER_NUM_BITS_PER_CONDITION_MASK;
    ConditionMask = (ConditionMask & ~(ULONGLONG{VER_CONDITION_MASK} << shift)) | (condition << shift);
  }
  return ConditionMask;
}

BOOL VerifyVersionInfoW(LPOSVERSIONINFOEXW lpVersionInformation, DWORD dwTypeMask, DWORDLONG dwlConditionMask) {
  constexpr DWORD kKnown = VER_MINORVERSION | VER_MAJORVERSION | VER_BUILDNUMBER | VER_PLATFORMID |
                           VER_SERVICEPACKMINOR | VER_SERVICEPACKMAJOR | VER_SUITENAME | VER_PRODUCT_TYPE;
  if (!lpVersionInformation || (dwTypeMask & kKnown) == 0 || dwlConditionMask == 0) {
    SetLastError(ERROR_BAD_ARGUMENTS);
    return FALSE;
  }
  // Each requested field needs a condition of its own. This also guarantees that groupCondition
  // below is zero only when no version field was requested.
  for (DWORD bit = 1; bit <= VER_PRODUCT_TYPE; bit <<= 1) {
    if ((dwTypeMask & bit) && qvplat::ConditionOf(dwlConditionMask, bit) == 0) {
      SetLastError(ERROR_BAD_ARGUMENTS);
      return FALSE;
    }
  }
  const qvplat::Version v = qvplat::Current();
  const OSVERSIONINFOEXW& want = *lpVersionInformation;
  // Unmet and unusable conditions are recorded separately, and the checks run on, so that an
  // unusable one is reported as ERROR_BAD_ARGUMENTS even when another comparison has failed.
  bool ok = true;
  bool valid = true;
  auto check = [&](int order, BYTE condition) {
    auto met = qvplat::Meets(order, condition);
    if (!met) valid = false;
    else if (!*met) ok = false;
  };

  // Major, minor and service-pack numbers form one version, compared field
  // by field in that order under the condition of the first one requested.
  struct Field {
    DWORD bit;
    ULONGLONG system;
    ULONGLONG requested;
  };
  const Field hierarchy[] = {
      {VER_MAJORVERSION, v.major, want.dwMajorVersion},
      {VER_MINORVERSION, v.minor, want.dwMinorVersion},
      {VER_SERVICEPACKMAJOR, v.details.servicePackMajor, want.wServicePackMajor},
      {VER_SERVICEPACKMINOR, v.details.servicePackMinor, want.wServicePackMinor},
  };
  BYTE groupCondition = 0;
  int order = 0;
  for (const Field& field : hierarchy) {
    if (!(dwTypeMask & field.bit)) continue;
    if (groupCondition == 0) groupCondition = qvplat::ConditionOf(dwlConditionMask, field.bit);
    // The first field that differs decides, and later ones are ignored. System 10.0 against a
    // requested 6.3 gives 1 from the major number, so VER_GREATER_EQUAL is met although minor 0 is
    // below 3.
    if (order == 0) order = qvplat::Compare(field.system, field.requested);
  }
  if (groupCondition != 0) check(order, groupCondition);

  if (dwTypeMask & VER_BUILDNUMBER)
    check(qvplat::Compare(v.build, want.dwBuildNumber), qvplat::ConditionOf(dwlConditionMask, VER_BUILDNUMBER));
  if (dwTypeMask & VER_PLATFORMID)
    check(qvplat::Compare(v.details.platformId, want.dwPlatformId),
          qvplat::ConditionOf(dwlConditionMask, VER_PLATFORMID));
  if (dwTypeMask & VER_PRODUCT_TYPE)
    check(qvplat::Compare(v.details.productType, want.wProductType),
          qvplat::ConditionOf(dwlConditionMask, VER_PRODUCT_TYPE));
  if (dwTypeMask & VER_SUITENAME) {
    const BYTE condition = qvplat::ConditionOf(dwlConditionMask, VER_SUITENAME);
    const WORD have = v.details.suiteMask;
    // VER_AND needs all requested suite bits, VER_OR at least one. A system mask of 0x0100 against
    // a requested 0x0300 meets VER_OR but not VER_AND.
    if (condition == VER_AND) {
      if ((have & want.wSuiteMask) != want.wSuiteMask) ok = false;
    } else if (condition == VER_OR) {
      if ((have & want.wSuiteMask) == 0) ok = false;
    } else {
      valid = false;
    }
  }
  if (!valid) {
    SetLastError(ERROR_BAD_ARGUMENTS);
    return FALSE;
  }
  if (!ok) {
    SetLastError(ERROR_OLD_WIN_VERSION);
    return FALSE;
  }
  return TRUE;
}

void GetSystemInfo(LPSYSTEM_INFO lpSystemInfo) {
  if (lpSystemInfo == nullptr) return;
  // hardware_concurrency may return 0 when the count is unknown, hence the lower bound. The upper
  // bound is the number of bits in the processor mask.
  const unsigned processors = std::max(1u, std::min(64u, std::thread::hardware_concurrency()));
  *lpSystemInfo = {};
  lpSystemInfo->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_AMD64;
  lpSystemInfo->dwPageSize = 4096;
  lpSystemInfo->lpMinimumApplicationAddress = reinterpret_cast<LPVOID>(0x10000);
  lpSystemInfo->lpMaximumApplicationAddress = reinterpret_cast<LPVOID>(0x7FFFFFFEFFFFULL);
  // Shifting a 64-bit value by 64 is undefined, so a full mask is a case of its own. Eight
  // processors give (1 << 8) - 1 = 0xFF.
  lpSystemInfo->dwActiveProcessorMask = processors == 64 ? ~DWORD_PTR{0} : (DWORD_PTR{1} << processors) - 1;
  lpSystemInfo->dwNumberOfProcessors = processors;
  lpSystemInfo->dwProcessorType = PROCESSOR_AMD_X8664;
  lpSystemInfo->dwAllocationGranularity = 65536;
  lpSystemInfo->wProcessorLevel = 6;
}

void GetNativeSystemInfo(LPSYSTEM_INFO lpSystemInfo) { GetSystemInfo(lpSystemInfo); }
