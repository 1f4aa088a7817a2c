// The network interface: the device-configuration library, loaded and
// freed around every call through the loader's own entry points.
#include <algorithm>
#include <cstring>

#include "ui/adc/adcinterface.h"

namespace Qvpf {

namespace {

using LoadLibraryExAFn = HMODULE (*)(LPCSTR, HANDLE, DWORD);
using FreeLibraryFn = BOOL (*)(HMODULE);
using GetProcAddressFn = FARPROC (*)(HMODULE, LPCSTR);

// Holds the loader functions that the library calls of the network interface pass through. A
// CADCIFNet method hands WithExport an export name and a lambda; Load binds these pointers if
// needed, loads the library and finds the export, the lambda stores the answer, and Free unloads
// the library again. The pointers are shared by the whole process, while the library path belongs
// to one client. SetLibrary must succeed first, because Load refuses an empty path. When the
// export cannot be reached the lambda never runs, and the caller gets the value set beforehand:
// kAdcFailure, or null from OpenDevice.
struct KernelEntryPoints {
  LoadLibraryExAFn loadLibraryEx = nullptr;
  FreeLibraryFn freeLibrary = nullptr;
  GetProcAddressFn getProcAddress = nullptr;
};

// Kept for the process once all three were found.
KernelEntryPoints g_kernelEntryPoints;

using OpenDeviceFn = void* (*)(const char*, const char*, DWORD);
using CloseDeviceFn = DWORD (*)(void*);
using SelectDeviceFn = DWORD (*)(void*, HWND, const char*, const char*, const char*);
using SetAttributeFn = DWORD (*)(void*, const char*, const void*);
using GetValueBooleanFn = DWORD (*)(void*, const char*, WORD, WORD*);
using GetValueIntegerFn = DWORD (*)(void*, const char*, WORD, int32_t*);
using GetValueUIntegerFn = DWORD (*)(void*, const char*, WORD, DWORD*);
using GetValueStringFn = DWORD (*)(void*, const char*, WORD, char*);
using GetNumberOfInputTrayInfoFn = DWORD (*)(void*, DWORD*);
using GetInputTrayInfoFn = DWORD (*)(void*, WORD, TrayInfoRecord*);

}  // namespace

bool CAdcLibraryClient::SetAdcLibraryPath(const std::string& path) {
  if (path.empty()) return false;
  if (m_path.empty()) {
    m_path = path;
    return true;
  }
  // The comparison is exact, so the same file spelled with other letter case or slashes is
  // refused.
  return m_path == path;
}

bool CAdcLibraryClient::BindKernelEntryPoints() {
  // Testing one pointer is enough, because all three are stored together by a single assignment
  // after the complete check.
  if (g_kernelEntryPoints.loadLibraryEx != nullptr) return true;
  HMODULE kernel = GetModuleHandleA("KERNEL32");
  if (kernel == nullptr) return false;
  // The addresses are gathered in a local so that a partial set never reaches the shared variable.
  KernelEntryPoints found;
  found.loadLibraryEx = reinterpret_cast<LoadLibraryExAFn>(reinterpret_cast<void*>(GetProcAddress(kernel, "LoadLibraryExA")));
  found.freeLibrary = reinterpret_cast<FreeLibraryFn>(reinterpret_cast<void*>(GetProcAddress(kernel, "FreeLibrary")));
  found.getProcAddress =
      reinterpret_cast<GetProcAddressFn>(reinterpret_cast<void*>(GetProcAddress(kernel, "GetProcAddress")));
  if (found.loadLibraryEx == nullptr || found.freeLibrary == nullptr || found.getProcAddress == nullptr) return false;
  g_kernelEntryPoints = found;
  return true;
}

// A non-null result obliges the caller to call Free once; on a null result no module is left
// loaded.
HMODULE CAdcLibraryClient::Load(const char* exportName, FARPROC* address) {
  if (m_path.empty() || !BindKernelEntryPoints()) return nullptr;
  // With this flag and a full path, Windows looks for the library's own dependencies in the
  // library's folder instead of the program's.
  HMODULE module = g_kernelEntryPoints.loadLibraryEx(m_path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (module == nullptr) return nullptr;
  *address = g_kernelEntryPoints.getProcAddress(module, exportName);
  // WithExport returns without calling Free when it gets null, so the module has to be released
  // here.
  if (*address == nullptr) {
    g_kernelEntryPoints.freeLibrary(module);
    return nullptr;
  }
  return module;
}

// Valid only after a successful Load, which guarantees that the entry points are bound.
void CAdcLibraryClient::Free(HMODULE module) { g_kernelEntryPoints.freeLibrary(module); }

bool CADCIFNet::SetLibrary(const std::string& path) { return m_client.SetAdcLibraryPath(path); }

// The two path strings are lent to the library for the duration of the call only. Null stands both
// for an unreachable export and for a null answer of the library.
void* CADCIFNet::OpenDevice(const std::string& resolutionLibrary, const std::string& deviceLibrary, DWORD reserved) {
  void* handle = nullptr;
  m_client.WithExport<OpenDeviceFn>("QVZADC_OpenDevice", [&](OpenDeviceFn fn) {
    handle = fn(resolutionLibrary.c_str(), deviceLibrary.c_str(), reserved);
  });
  return handle;
}

DWORD CADCIFNet::CloseDevice(void* handle) {
  // This value survives only when the library could not be called; otherwise the library's own
  // code replaces it unchanged.
  DWORD result = kAdcFailure;
  m_client.WithExport<CloseDeviceFn>("QVZADC_CloseDevice", [&](CloseDeviceFn fn) { result = fn(handle); });
  return result;
}

DWORD CADCIFNet::SelectDevice(void* handle, HWND owner, const std::string& portName, const std::string& driverName,
                              const std::string& objectId) {
  DWORD result = kAdcFailure;
  m_client.WithExport<SelectDeviceFn>("QVZADC_SelectDevice", [&](SelectDeviceFn fn) {
    result = fn(handle, owner, portName.c_str(), driverName.c_str(), objectId.c_str());
  });
  return result;
}

DWORD CADCIFNet::SetAttribute(void* handle, const std::string& name, const void* value) {
  DWORD result = kAdcFailure;
  m_client.WithExport<SetAttributeFn>("QVZADC_SetAttribute",
                                      [&](SetAttributeFn fn) { result = fn(handle, name.c_str(), value); });
  return result;
}

// The index, which the local interface ignores, is passed on to the library here.
DWORD CADCIFNet::GetValueBoolean(void* handle, const std::string& name, WORD index, WORD* value) {
  DWORD result = kAdcFailure;
  m_client.WithExport<GetValueBooleanFn>("QVZADC_GetValueBoolean",
                                         [&](GetValueBooleanFn fn) { result = fn(handle, name.c_str(), index, value); });
  return result;
}

DWORD CADCIFNet::GetValueInteger(void* handle, const std::string& name, WORD index, int32_t* value) {
  DWORD result = kAdcFailure;
  m_client.WithExport<GetValueIntegerFn>("QVZADC_GetValueInteger",
                                         [&](GetValueIntegerFn fn) { result = fn(handle, name.c_str(), index, value); });
  return result;
}

DWORD CADCIFNet::GetValueUInteger(void* handle, const std::string& name, WORD index, DWORD* value) {
  DWORD result = kAdcFailure;
  m_client.WithExport<GetValueUIntegerFn>(
      "QVZADC_GetValueUInteger", [&](GetValueUIntegerFn fn) { result = fn(handle, name.c_str(), index, value); });
  return result;
}

DWORD CADCIFNet::GetValueString(void* handle, const std::string& name, WORD index, char* buffer, DWORD size) {
  if (buffer == nullptr || size == 0) return kAdcFailure;
  // The library is not told the size: it always gets room for its longest
  // text, and the answer is cut to the caller's buffer.
  char text[kAdcLibraryTextSize] = {};
  DWORD result = kAdcFailure;
  m_client.WithExport<GetValueStringFn>("QVZADC_GetValueString",
                                        [&](GetValueStringFn fn) { result = fn(handle, name.c_str(), index, text); });
  // On a failure code the caller's buffer stays as it was.
  if (!IsAdcAccepted(result)) return result;
  // Forcing a terminator into the last byte bounds the strlen that follows, whatever the library
  // wrote within the buffer.
  text[kAdcLibraryTextSize - 1] = '\0';
  // With size 8, a text of 12 characters is cut to 7 plus the terminator; with size 1 the result
  // is an empty text. The earlier test for size 0 keeps size - 1 from wrapping.
  const size_t length = std::min<size_t>(std::strlen(text), size - 1);
  std::memcpy(buffer, text, length);
  buffer[length] = '\0';
  // The code 8 is returned as it is, so callers should test with IsAdcAccepted and not compare
  // with 0.
  return result;
}

DWORD CADCIFNet::GetNumberOfInputTrayInfo(void* handle, DWORD* count) {
  DWORD result = kAdcFailure;
  m_client.WithExport<GetNumberOfInputTrayInfoFn>("QVZADC_GetNumberOfInputTrayInfo",
                                                  [&](GetNumberOfInputTrayInfoFn fn) { result = fn(handle, count); });
  return result;
}

DWORD CADCIFNet::GetInputTrayInfo(void* handle, WORD index, TrayInfoRecord* record) {
  DWORD result = kAdcFailure;
  m_client.WithExport<GetInputTrayInfoFn>("QVZADC_GetInputTrayInfo",
                                          [&](GetInputTrayInfoFn fn) { result = fn(handle, index, record); });
  return result;
}

}  // namespace Qvpf
