/*
 * Answers three questions about the running system from fixed tables of option names.
 * CFeature_System refuses attributes and changes, and turns the question for the current option
 * into GetOptionFromDevmodeImpl with no devmode, which each subclass answers by probing the system
 * or the model container. Nothing is cached, so each question probes again. The texts and arrays
 * handed out are static and must not be freed by the caller.
 */
#include "framework/feature/systemfeatures.h"

#include "framework/model/devicemodelcontainer.h"
#include "platform/win32.h"

namespace Qvpf {

namespace {

// The order is fixed by GetOsClass: class n is entry n - 1, so a new class needs its name at the
// matching place, and the limits of 5 below must grow with it.
const char* kOsTypeOptions[] = {"Windows2000", "WindowsXP", "Windows2003", "WindowsVista", "Windows10OrLater"};
const char* kCpuTypeOptions[] = {"Intelx86", "AMD64"};
// Entry 1 must stay the Unidrv name, since CFeature_PluginType picks the entry by number.
const char* kPluginTypeOptions[] = {"PScript", "UniDrv"};


using SystemInfoFunction = void (*)(LPSYSTEM_INFO);

HRESULT AnswerList(const char** list, DWORD length, const char*** options, DWORD* count) {
  if (options == nullptr || count == nullptr) return E_INVALIDARG;
  *options = list;
  *count = length;
  return S_OK;
}

}  // namespace

int32_t GetOsClass() {
  OSVERSIONINFOW version{};
  // GetVersionExW requires the structure's size to be set before the call and fails without it.
  version.dwOSVersionInfoSize = sizeof(version);
  // The call answers by the manifest of the running program: on Windows 10, a program that does
  // not declare support for it is told 6.2, which becomes class 4 rather than 5.
  if (!GetVersionExW(&version)) return 0;
  const DWORD major = version.dwMajorVersion;
  const DWORD minor = version.dwMinorVersion;
  if (major == 5 && minor == 0) return 1;
  if (major == 5 && minor == 1) return 2;
  if (major == 5 && minor == 2) return 3;
  if (major == 6) return 4;
  // Major versions 7 to 9 match no test and fall through to 0.
  if (major >= 10) return 5;
  return 0;
}

bool GetNativeProcessorArchitecture(WORD& architecture) {
  HMODULE kernel = LoadLibraryW(WSTR("Kernel32.dll"));
  if (kernel == nullptr) return false;
  // Tried first because a 32-bit process on 64-bit Windows gets the real machine from it, while
  // GetSystemInfo describes the emulated x86 processor.
  FARPROC function = GetProcAddress(kernel, "GetNativeSystemInfo");
  if (function == nullptr) function = GetProcAddress(kernel, "GetSystemInfo");
  bool found = false;
  if (function != nullptr) {
    SYSTEM_INFO info{};
    reinterpret_cast<SystemInfoFunction>(function)(&info);
    architecture = info.wProcessorArchitecture;
    found = true;
  }
  // The module is released only after the call, as the function's address is valid only while the
  // module is loaded. On a false return the caller's architecture is left unchanged.
  FreeLibrary(kernel);
  return found;
}

// ---------------------------------------------------------------------------
// CFeature_System

CFeature_System::CFeature_System(CDeviceModelContainer* models, const char* name, IDeviceModelMgr* manager)
    : CFeature(models, name, kModelPlugIn, manager, 0) {}

CFeature_System::~CFeature_System() = default;

HRESULT CFeature_System::GetOptionAttribute(const char* /*option*/, const char* /*attribute*/, DWORD* /*type*/,
                                            const BYTE** /*data*/, DWORD* /*size*/) {
  return E_FAIL;
}

HRESULT CFeature_System::GetAttributeImpl(const char* /*attribute*/, DWORD* /*type*/, const BYTE** /*data*/,
                                          DWORD* /*size*/) {
  return E_FAIL;
}

// Subclasses must therefore accept a null devmode of size 0.
HRESULT CFeature_System::GetOptionImpl(const char** option) { return GetOptionFromDevmodeImpl(nullptr, 0, option); }

HRESULT CFeature_System::SetOptionsInDevmodeImpl(DEVMODEW* /*devmode*/, DWORD /*devmodeSize*/,
                                                 BOOL /*resolveConflicts*/, const PRINT_FEATURE_OPTION* /*pairs*/,
                                                 DWORD /*count*/, DWORD* /*written*/, DWORD* /*result*/) {
  return E_FAIL;
}

HRESULT CFeature_System::SetOptionImpl(const char* /*option*/, DWORD* /*result*/) { return E_FAIL; }

// ---------------------------------------------------------------------------
// The three system features

CFeature_OSType::CFeature_OSType(CDeviceModelContainer* models, const char* name, IDeviceModelMgr* manager)
    : CFeature_System(models, name, manager) {}

HRESULT CFeature_OSType::GetOptionFromDevmodeImpl(const DEVMODEW* /*devmode*/, DWORD /*devmodeSize*/,
                                                  const char** option) {
  if (option == nullptr) return E_FAIL;
  const int32_t osClass = GetOsClass();
  // The range test guards the table index: class 2 reads entry 1, "WindowsXP", while class 0 would
  // read before the table.
  if (osClass < 1 || osClass > 5) return E_FAIL;
  *option = kOsTypeOptions[osClass - 1];
  return S_OK;
}

HRESULT CFeature_OSType::EnumOptions(const char*** options, DWORD* count) {
  return AnswerList(kOsTypeOptions, 5, options, count);
}

CFeature_CPUType::CFeature_CPUType(CDeviceModelContainer* models, const char* name, IDeviceModelMgr* manager)
    : CFeature_System(models, name, manager) {}

HRESULT CFeature_CPUType::GetOptionFromDevmodeImpl(const DEVMODEW* /*devmode*/, DWORD /*devmodeSize*/,
                                                   const char** option) {
  if (option == nullptr) return E_FAIL;
  // The start value matches neither test below; 0 would mean Intel.
  WORD architecture = 0xFFFF;
  if (!GetNativeProcessorArchitecture(architecture)) return E_FAIL;
  if (architecture == PROCESSOR_ARCHITECTURE_INTEL) {
    *option = kCpuTypeOptions[0];
  } else if (architecture == PROCESSOR_ARCHITECTURE_AMD64) {
    *option = kCpuTypeOptions[1];
  } else {
    // ARM64, for example, ends here, and the option pointer stays unwritten.
    return E_FAIL;
  }
  return S_OK;
}

HRESULT CFeature_CPUType::EnumOptions(const char*** options, DWORD* count) {
  return AnswerList(kCpuTypeOptions, 2, options, count);
}

CFeature_PluginType::CFeature_PluginType(CDeviceModelContainer* models, const char* name, IDeviceModelMgr* manager)
    : CFeature_System(models, name, manager) {}

HRESULT CFeature_PluginType::GetOptionList(const char*** options, DWORD* count, DWORD /*filter*/) {
  return EnumOptions(options, count);
}

HRESULT CFeature_PluginType::GetOptionFromDevmodeImpl(const DEVMODEW* /*devmode*/, DWORD /*devmodeSize*/,
                                                      const char** option) {
  if (option == nullptr) return E_FAIL;
  // Without a container the answer is "PScript", not a failure.
  const bool unidrv = Models() != nullptr && Models()->IsUnidrvCore();
  *option = kPluginTypeOptions[unidrv ? 1 : 0];
  return S_OK;
}

HRESULT CFeature_PluginType::EnumOptions(const char*** options, DWORD* count) {
  return AnswerList(kPluginTypeOptions, 2, options, count);
}

}  // namespace Qvpf
