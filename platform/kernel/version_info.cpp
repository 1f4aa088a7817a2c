// Version information of a file: the VS_VERSIONINFO resource (RT_VERSION,
// id 1) of a PE file, or of an ELF module that carries resources, read
// through the module loader as a data file.
#include <cstring>

#include "platform/kernel/peimage.h"

namespace {

// Loads the file as a data file and finds its version resource. The module
// must be freed by the caller when the result is not NULL.
HMODULE OpenVersionResource(LPCWSTR fileName, HRSRC* resource) {
  if (fileName == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  HMODULE module = LoadLibraryExW(fileName, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (module == nullptr) {
    // A file that is missing is reported as such, not as a missing module.
    if (GetLastError() == ERROR_MOD_NOT_FOUND) SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  *resource = FindResourceW(module, MAKEINTRESOURCEW(VS_VERSION_INFO), RT_VERSION);
  if (*resource == nullptr) {
    DWORD error = GetLastError();
    FreeLibrary(module);
    SetLastError(error == ERROR_RESOURCE_DATA_NOT_FOUND ? ERROR_RESOURCE_TYPE_NOT_FOUND : error);
    return nullptr;
  }
  return module;
}

}  // namespace

DWORD GetFileVersionInfoSizeW(LPCWSTR lptstrFilename, LPDWORD lpdwHandle) {
  if (lpdwHandle != nullptr) *lpdwHandle = 0;
  HRSRC resource = nullptr;
  HMODULE module = OpenVersionResource(lptstrFilename, &resource);
  if (module == nullptr) return 0;
  DWORD size = SizeofResource(module, resource);
  FreeLibrary(module);
  if (size == 0) SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
  return size;
}

BOOL GetFileVersionInfoW(LPCWSTR lptstrFilename, DWORD, DWORD dwLen, LPVOID lpData) {
  if (lpData == nullptr || dwLen == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  HRSRC resource = nullptr;
  HMODULE module = OpenVersionResource(lptstrFilename, &resource);
  if (module == nullptr) return FALSE;
  DWORD size = SizeofResource(module, resource);
  const void* data = LockResource(LoadResource(module, resource));
  if (data == nullptr || size == 0) {
    FreeLibrary(module);
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return FALSE;
  }
  // A smaller buffer receives the start of the block, as the platform does.
  std::memcpy(lpData, data, dwLen < size ? dwLen : size);
  FreeLibrary(module);
  return TRUE;
}

BOOL VerQueryValueW(LPCVOID pBlock, LPCWSTR lpSubBlock, LPVOID* lplpBuffer, UINT* puLen) {
  if (lplpBuffer != nullptr) *lplpBuffer = nullptr;
  if (puLen != nullptr) *puLen = 0;
  if (pBlock == nullptr || lpSubBlock == nullptr || lplpBuffer == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The block carries its own length in its first word; the reader stays
  // within it.
  const BYTE* block = static_cast<const BYTE*>(pBlock);
  size_t length = static_cast<size_t>(block[0] | (block[1] << 8));
  const BYTE* value = nullptr;
  UINT valueLength = 0;
  if (!qvplat::QueryVersionValue(std::span<const BYTE>(block, length), lpSubBlock, &value, &valueLength)) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return FALSE;
  }
  *lplpBuffer = const_cast<BYTE*>(value);
  if (puLen != nullptr) *puLen = valueLength;
  return TRUE;
}
