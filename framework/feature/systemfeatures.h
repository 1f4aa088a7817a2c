// The features that describe the running system rather than the printer:
// "OSType" (the operating-system class), "CPUType" (the processor
// architecture) and "PluginType" (which core driver hosts the plug-in).
// They are read-only: setting an option and the attribute questions fail.
// The devmode argument is ignored by all three.
#pragma once

#include <cstdint>

#include "framework/feature/feature.h"

namespace Qvpf {

class CFeature_System : public CFeature {
 public:
  // Model index 0, NeedOptionUpdate 0.
  CFeature_System(CDeviceModelContainer* models, const char* name, IDeviceModelMgr* manager);
  ~CFeature_System() override;

  HRESULT GetOptionAttribute(const char* option, const char* attribute, DWORD* type, const BYTE** data,
                             DWORD* size) override;
  HRESULT GetAttributeImpl(const char* attribute, DWORD* type, const BYTE** data, DWORD* size) override;
  // The current option is the option "in no devmode".
  HRESULT GetOptionImpl(const char** option) override;
  HRESULT GetOptionFromDevmodeImpl(const DEVMODEW* devmode, DWORD devmodeSize, const char** option) override = 0;
  HRESULT SetOptionsInDevmodeImpl(DEVMODEW* devmode, DWORD devmodeSize, BOOL resolveConflicts,
                                  const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written,
                                  DWORD* result) override;
  HRESULT SetOptionImpl(const char* option, DWORD* result) override;
};

// "Windows2000", "WindowsXP", "Windows2003", "WindowsVista",
// "Windows10OrLater" by the operating-system class; class 0 fails.
class CFeature_OSType : public CFeature_System {
 public:
  CFeature_OSType(CDeviceModelContainer* models, const char* name, IDeviceModelMgr* manager);
  HRESULT GetOptionFromDevmodeImpl(const DEVMODEW* devmode, DWORD devmodeSize, const char** option) override;
  HRESULT EnumOptions(const char*** options, DWORD* count) override;
};

// "Intelx86" (architecture 0) or "AMD64" (architecture 9); any other
// architecture fails.
class CFeature_CPUType : public CFeature_System {
 public:
  CFeature_CPUType(CDeviceModelContainer* models, const char* name, IDeviceModelMgr* manager);
  HRESULT GetOptionFromDevmodeImpl(const DEVMODEW* devmode, DWORD devmodeSize, const char** option) override;
  HRESULT EnumOptions(const char*** options, DWORD* count) override;
};

// "UniDrv" while the container's model 1 is the Unidrv core's model, else
// "PScript". Its option list is not filtered by a "@CM_" macro.
class CFeature_PluginType : public CFeature_System {
 public:
  CFeature_PluginType(CDeviceModelContainer* models, const char* name, IDeviceModelMgr* manager);
  HRESULT GetOptionList(const char*** options, DWORD* count, DWORD filter) override;
  HRESULT GetOptionFromDevmodeImpl(const DEVMODEW* devmode, DWORD devmodeSize, const char** option) override;
  HRESULT EnumOptions(const char*** options, DWORD* count) override;
};

// The operating-system class: 1 Windows 2000 (5.0), 2 Windows XP (5.1),
// 3 Windows Server 2003 (5.2), 4 any 6.x version, 5 version 10 or later,
// 0 any other or unknown version (also when the version cannot be read).
int32_t GetOsClass();

// The processor architecture of the machine (PROCESSOR_ARCHITECTURE_*
// numbers: 0 x86, 9 x64): GetNativeSystemInfo looked up in "Kernel32.dll",
// loaded by name and freed again, else GetSystemInfo from the same module.
// False when the module cannot be loaded or offers neither.
bool GetNativeProcessorArchitecture(WORD& architecture);

}  // namespace Qvpf
