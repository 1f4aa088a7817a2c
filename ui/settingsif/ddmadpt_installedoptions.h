// Installed-option adapters: how the printer is fitted out. The tray
// composition (4357) and the installed memory (4355) travel as the position
// of the current option in the feature's option list; on one group of
// models the tray composition has fixed values of its own.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/settingsif/ddmadapter.h"

namespace Qvpf {

// One identifier whose value is the position, from 0, of the devmode's
// option in the feature's option list.
class CDdmAdpt_OptionIndex : public CDdmAdapter {
 public:
  CDdmAdpt_OptionIndex(CDeviceModelMgrDdm* manager, DdmDataType dataType, int32_t byteSize, WORD id,
                       const char* feature);

  // 0 with E_FAIL when the option or the list cannot be read, or the list
  // lacks the option.
  HRESULT GetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t* value) override;
  // E_FAIL, writing nothing, for a position outside the list.
  HRESULT SetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t value) override;
  void GetFeatureIds(std::vector<uint16_t>& ids) override;
  // The positions 0 to count - 1; false when the list cannot be read.
  bool EnumValues(WORD id, std::vector<int32_t>& values) override;

 protected:
  const char* Feature() const { return m_feature; }

 private:
  WORD m_id;
  const char* m_feature;
};

// "TrayComposition" by position.
class CDdmAdpt_TrayModuleSelect : public CDdmAdpt_OptionIndex {
 public:
  CDdmAdpt_TrayModuleSelect(CDeviceModelMgrDdm* manager, DdmDataType dataType, int32_t byteSize);
};

// "InstalledMemory" by position.
class CDdmAdpt_MemorySelect : public CDdmAdpt_OptionIndex {
 public:
  CDdmAdpt_MemorySelect(CDeviceModelMgrDdm* manager, DdmDataType dataType, int32_t byteSize);
};

// The tray composition of the models 0x7B0, 0x7C0, 0x7D0 and 0x860: 1 for
// "4Tray", 2 for "4TrayHC"; 0x7C0 and 0x860 have only the first. Never
// fails on reading.
class CDdmAdpt_TrayModuleSelect_Model : public CDdmAdpt_TrayModuleSelect {
 public:
  using CDdmAdpt_TrayModuleSelect::CDdmAdpt_TrayModuleSelect;
  HRESULT GetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t* value) override;
  HRESULT SetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t value) override;
  // The values of the model; false, as the list is only documentation.
  bool EnumValues(WORD id, std::vector<int32_t>& values) override;
};

}  // namespace Qvpf
