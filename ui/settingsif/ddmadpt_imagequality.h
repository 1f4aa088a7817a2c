// Image-quality and device-option adapters: colour temperature and gamma
// correction (a feature of their own on PostScript models), toner saving
// (on and off, or graded, by model), negative image (monochrome PostScript
// models) and bidirectional communication (a feature of its own for one
// feature set). The model is told by its descriptor features, read from the
// devmode like every setting; every value is a small integer code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ui/settingsif/ddmadapter.h"

namespace Qvpf {

// One identifier over the options of a feature whose name depends on the
// page description language: code n is option n of the list.
struct DdmPdlOptionTable {
  WORD id;
  const char* postScriptFeature;  // when "PDLKind" is "PS"
  const char* otherFeature;       // for every other language
  const char* const* options;
  size_t optionCount;
};

class CDdmAdpt_PdlOption : public CDdmAdapter {
 public:
  CDdmAdpt_PdlOption(CDeviceModelMgrDdm* manager, DdmDataType dataType, int32_t byteSize,
                     const DdmPdlOptionTable& table);

  // E_FAIL when "PDLKind" cannot be read or the option is not in the list.
  HRESULT GetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t* value) override;
  // E_FAIL for a code outside the list; otherwise the write's result.
  HRESULT SetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t value) override;
  void GetFeatureIds(std::vector<uint16_t>& ids) override;
  bool EnumValues(WORD id, std::vector<int32_t>& values) override;

 private:
  // The feature for the devmode's "PDLKind"; null when that cannot be read.
  const char* Feature(DEVMODEW* devmode, DWORD devmodeSize);

  const DdmPdlOptionTable& m_table;
};

// 287: "5000K", "6500K", "9300K".
class CDdmAdpt_ColorTemperature : public CDdmAdpt_PdlOption {
 public:
  CDdmAdpt_ColorTemperature(CDeviceModelMgrDdm* manager, DdmDataType dataType, int32_t byteSize);
};

// 288: "Lightest" to "Darkest".
class CDdmAdpt_GammaCorrection : public CDdmAdpt_PdlOption {
 public:
  CDdmAdpt_GammaCorrection(CDeviceModelMgrDdm* manager, DdmDataType dataType, int32_t byteSize);
};

// "TonerSave" through 1320 (off or on) and 29199 (the level). Writes
// answer S_OK whatever they did: the session reports no result per setting.
class CDdmAdpt_TonerSave : public CDdmAdapter {
 public:
  using CDdmAdapter::CDdmAdapter;
  HRESULT GetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t* value) override;
  HRESULT SetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t value) override;
  void GetFeatureIds(std::vector<uint16_t>& ids) override;
  bool EnumValues(WORD id, std::vector<int32_t>& values) override;
};

// "NegativeImage" through 29215, listed only while the manager's
// "pfsst_ImagerType" is "Mono".
class CDdmAdpt_NegativeImage : public CDdmAdapter {
 public:
  using CDdmAdapter::CDdmAdapter;
  HRESULT GetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t* value) override;
  HRESULT SetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t value) override;
  void GetFeatureIds(std::vector<uint16_t>& ids) override;
  bool EnumValues(WORD id, std::vector<int32_t>& values) override;
};

// 5199: "BiDirectionalCommunication" under the "KD" feature set,
// "GetTrayInfomation" otherwise.
class CDdmAdpt_ConfigEnableBidi : public CDdmAdapter {
 public:
  using CDdmAdapter::CDdmAdapter;
  HRESULT GetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t* value) override;
  HRESULT SetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t value) override;
  void GetFeatureIds(std::vector<uint16_t>& ids) override;
  bool EnumValues(WORD id, std::vector<int32_t>& values) override;
};

}  // namespace Qvpf
