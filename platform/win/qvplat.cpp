// The platform layer's own helpers over the host platform's real API.
#include "platform/qvplat.h"

#include <aclapi.h>
#include <sddl.h>

#include <memory>
#include <vector>

namespace qvplat {

// Ordinal comparison takes no account of locale and folds case one code unit to one, so strings of
// different lengths can't match and are turned away before the call.
bool WideEqualNoCase(WStringView a, WStringView b) {
  if (a.size() != b.size()) return false;
  // An empty view may carry a null pointer, which CompareStringOrdinal rejects as an error, so two
  // empty views are declared equal here.
  if (a.empty()) return true;
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
         CSTR_EQUAL;
}

// `identities` must have room for `count` entries. A null path or a failed query leaves its entry
// zeroed, with `found` unset, and the loop goes on to the next path.
void GetFileIdentitiesW(const LPCWSTR* paths, size_t count, FileIdentity* identities) {
  for (size_t i = 0; i < count; ++i) {
    FileIdentity& identity = identities[i];
    identity = FileIdentity{};
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!paths[i] || !GetFileAttributesExW(paths[i], GetFileExInfoStandard, &data)) continue;
    identity.found = TRUE;
    identity.attributes = data.dwFileAttributes;
    identity.lastWriteTime = data.ftLastWriteTime;
    // The size is split in 32-bit halves: a file of 5368709120 bytes gives sizeHigh 1 and sizeLow
    // 1073741824.
    identity.sizeHigh = data.nFileSizeHigh;
    identity.sizeLow = data.nFileSizeLow;
  }
}

namespace {

// The process user's SID, from its token.
std::vector<BYTE> CurrentUserSid() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  DWORD size = 0;
  // This call has no buffer and is expected to fail; it is made for the required length it stores
  // in `size`.
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<BYTE> buffer(size);
  std::vector<BYTE> sid;
  if (size && GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
    PSID user = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
    // User.Sid points into `buffer`, which dies on return, so the SID's bytes are copied out. An
    // empty result means failure.
    sid.assign(static_cast<BYTE*>(user), static_cast<BYTE*>(user) + GetLengthSid(user));
  }
  CloseHandle(token);
  return sid;
}

// A security descriptor whose protected DACL gives the user alone all access
// (inherited by what a folder holds), and the user as its owner.
struct OwnerOnlyDescriptor {
  // `descriptor` points into `sid` and `acl`, and `attributes` points at `descriptor`. The object
  // must therefore stay in place, with both vectors unchanged, while a call uses `attributes`.
  std::vector<BYTE> sid;
  std::vector<BYTE> acl;
  SECURITY_DESCRIPTOR descriptor{};
  SECURITY_ATTRIBUTES attributes{};

  bool Make(DWORD inheritance) {
    sid = CurrentUserSid();
    if (sid.empty()) return false;
    PSID user = sid.data();
    // ACCESS_ALLOWED_ACE already counts the SID's first four bytes, so this leaves four to spare:
    // a 28-byte SID gives 8 + 12 + 28 = 48, where 44 would do.
    acl.resize(sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + GetLengthSid(user));
    PACL dacl = reinterpret_cast<PACL>(acl.data());
    // The ACL must be initialized before the entry is added, and the descriptor before its owner
    // and DACL are set. The protected flag keeps the parent folder's inheritable entries out.
    if (!InitializeAcl(dacl, static_cast<DWORD>(acl.size()), ACL_REVISION) ||
        !AddAccessAllowedAceEx(dacl, ACL_REVISION, inheritance, FILE_ALL_ACCESS, user) ||
        !InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) ||
        !SetSecurityDescriptorOwner(&descriptor, user, FALSE) ||
        !SetSecurityDescriptorDacl(&descriptor, TRUE, dacl, FALSE) ||
        !SetSecurityDescriptorControl(&descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED))
      return false;
    attributes.nLength = sizeof(attributes);
    attributes.lpSecurityDescriptor = &descriptor;
    attributes.bInheritHandle = FALSE;
    return true;
  }
};

// Whether the object at `path` is owned by the process user.
bool OwnedByUser(LPCWSTR path, const std::vector<BYTE>& sid) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetNamedSecurityInfoW(path, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                            &descriptor) != ERROR_SUCCESS)
    return false;
  // `owner` points into `descriptor`, so the comparison has to come before LocalFree.
  const bool own = owner && EqualSid(owner, const_cast<BYTE*>(sid.data()));
  LocalFree(descriptor);
  return own;
}

}  // namespace

BOOL CreateOwnerOnlyDirectoryW(LPCWSTR lpPathName) {
  OwnerOnlyDescriptor owned;
  if (!lpPathName || !owned.Make(OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (CreateDirectoryW(lpPathName, &owned.attributes)) return TRUE;
  // Creation is tried first, and only a name already taken leads to the checks below. Other
  // failures keep CreateDirectoryW's error for the caller.
  if (GetLastError() != ERROR_ALREADY_EXISTS) return FALSE;
  const DWORD attributes = GetFileAttributesW(lpPathName);
  if (attributes == INVALID_FILE_ATTRIBUTES) return FALSE;
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    SetLastError(ERROR_DIRECTORY);
    return FALSE;
  }
  // A junction or link in its place could lead anywhere.
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) || !OwnedByUser(lpPathName, owned.sid)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return TRUE;
}

BOOL CreateOwnerOnlyFileW(LPCWSTR lpFileName) {
  OwnerOnlyDescriptor owned;
  // Zero inheritance, since a file has no children to pass the entry on to.
  if (!lpFileName || !owned.Make(0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const DWORD attributes = GetFileAttributesW(lpFileName);
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      ((attributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) ||
       !OwnedByUser(lpFileName, owned.sid))) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // CREATE_ALWAYS empties an existing file. WRITE_DAC is needed by SetSecurityInfo below, and
  // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself instead of following it.
  HANDLE file = CreateFileW(lpFileName, GENERIC_WRITE | WRITE_DAC, 0, &owned.attributes, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return FALSE;
  // An existing file keeps its old descriptor through CREATE_ALWAYS.
  const DWORD set = SetSecurityInfo(file, SE_FILE_OBJECT,
                                    DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                                    nullptr, reinterpret_cast<PACL>(owned.acl.data()), nullptr);
  CloseHandle(file);
  // SetSecurityInfo returns its error instead of setting the last error, so it is passed on here,
  // after CloseHandle, which could overwrite it.
  if (set != ERROR_SUCCESS) {
    SetLastError(set);
    return FALSE;
  }
  return TRUE;
}

}  // namespace qvplat

DWORD WINAPI SetJobNamedProperty(HANDLE hPrinter, DWORD JobId, const PrintNamedProperty* pProperty) {
  using Function = DWORD(WINAPI*)(HANDLE, DWORD, const PrintNamedProperty*);
  // Looked up at run time on the first call, then kept, null included. GetModuleHandleW finds the
  // spooler library only if the process has already loaded it.
  static const Function function = [] {
    HMODULE spooler = GetModuleHandleW(L"winspool.drv");
    return spooler ? reinterpret_cast<Function>(GetProcAddress(spooler, "SetJobNamedProperty")) : nullptr;
  }();
  return function ? function(hPrinter, JobId, pProperty) : ERROR_NOT_SUPPORTED;
}
