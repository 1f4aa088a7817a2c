// Feature-mapping adapters: an application value mapped onto one or two
// features by a fixed rule of each class. Colour-management mode, density
// per colour and level, watermark scale, page composition, gradation
// enhancement and the orientation of mixed-size pages; the last two invert
// their values on the model group of IsSpecialDdmModel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/settingsif/ddmadapter.h"

namespace Qvpf {

// 293: "GraphicsMode" "General" (2), or "Expert" with "ImageAdjustmentMode"
// "CMSAdjustment" (1), "ICMAdjustment" (3) or
// "ComplementaryColorConversion" (4).
class CDdmAdpt_ICMMode : public CDdmAdapter {
 public:
  using CDdmAdapter::CDdmAdapter;
  HRESULT GetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t* value) override;
  HRESULT SetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t value) override;
  void GetFeatureIds(std::vector<uint16_t>& ids) override;
  bool EnumValues(WORD id, std::vector<int32_t>& values) override;
};

// One density setting: its identifier, feature and the shift of its byte.
struct DensityFeatureRow {
  WORD id;  // 0 ends the table
  const char* feature;
  int shift;
};
extern const DensityFeatureRow DensityFeatureTable[];

// 392 to 403: a density level from -3 to 3 is the bit 1 << (level + 3) in
// the byte of its row (low, middle or high density).
class CDdmAdpt_FixedQuality : public CDdmAdapter {
 public:
  using CDdmAdapter::CDdmAdapter;
  HRESULT GetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t* value) override;
  HRESULT SetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t value) override;
  void GetFeatureIds(std::vector<uint16_t>& ids) override;
  bool EnumValues(WORD id, std::vector<int32_t>& values) override;
  // The row of `id`; the name is left empty for an identifier that has none.
  void LookUpDensityFeature(WORD id, int* shift, std::string& feature) const;
};

// 1856: "wmScale" times 10.
class CDdmAdpt_StampScale : public CDdmAdapter {
 public:
  using CDdmAdapter::CDdmAdapter;
  HRESULT GetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t* value) override;
  HRESULT SetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t value) override;
  void GetFeatureIds(std::vector<uint16_t>& ids) override;
};

// 321: "PageLayout" "None" (0), "Poster" (1) or "Booklet" (2), with
// "BookletLayout" on for a booklet. PostScript models make no posters.
class CDdmAdpt_PageComposeType : public CDdmAdapter {
 public:
  using CDdmAdapter::CDdmAdapter;
  HRESULT GetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t* value) override;
  HRESULT SetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t value) override;
  void GetFeatureIds(std::vector<uint16_t>& ids) override;
  bool EnumValues(WORD id, std::vector<int32_t>& values) override;
};

// 1366: "GradationCorrection" "On" is 1, or 0 on the model group.
class CDdmAdpt_GradationEnhance : public CDdmAdapter {
 public:
  using CDdmAdapter::CDdmAdapter;
  HRESULT GetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t* value) override;
  HRESULT SetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t value) override;
  void GetFeatureIds(std::vector<uint16_t>& ids) override;
  bool EnumValues(WORD id, std::vector<int32_t>& values) override;
};

// 328: "MixPageOrientation" "Portrait" is 1, "Landscape" 2, or 0 on the
// model group.
class CDdmAdpt_MixPageOrientation : public CDdmAdapter {
 public:
  using CDdmAdapter::CDdmAdapter;
  HRESULT GetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t* value) override;
  HRESULT SetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t value) override;
  void GetFeatureIds(std::vector<uint16_t>& ids) override;
  // Nothing when "*ModelID:" cannot be read.
  bool EnumValues(WORD id, std::vector<int32_t>& values) override;
};

}  // namespace Qvpf
