// The generic adapter: serves every identifier that the device description
// maps with "*DdmMap:", as a pick-one number, an integer option, a text
// option or a font value. It is registered before every other adapter, so
// that a mapping in the description takes an identifier from any
// hand-written adapter.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/wstring.h"
#include "ui/settingsif/ddmadapter.h"

namespace Qvpf {

class CDdmFeature;

class CDdmAdapter_SimpleMap : public CDdmAdapter {
 public:
  // `features` is the manager's feature-mapping object (not owned).
  CDdmAdapter_SimpleMap(CDeviceModelMgrDdm* manager, DdmDataType dataType, int32_t byteSize,
                        CDdmFeature* features);

  HRESULT SetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t value) override;
  HRESULT GetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t* value) override;
  // The font is the feature's value as a whole LOGFONTW, whatever byte size
  // "*DataType:" declares (that is the size of its stored form).
  HRESULT SetLogfontW(WORD id, const LOGFONTW& font) override;
  HRESULT SetLogfontA(WORD id, const LOGFONTA& font) override;
  HRESULT GetLogfontW(WORD id, LOGFONTW* font) override;
  HRESULT GetLogfontA(WORD id, LOGFONTA* font) override;
  void GetFeatureIds(std::vector<uint16_t>& ids) override;
  int32_t GetValueSize(WORD id, DdmValueKind* kind) override;
  bool EnumValues(WORD id, std::vector<int32_t>& values) override;
  HRESULT GetTextW(DEVMODEW* devmode, DWORD devmodeSize, WORD id, WString& text) override;
  HRESULT SetTextW(DEVMODEW* devmode, DWORD devmodeSize, WORD id, const WString& text) override;
  bool GetDataInfo(WORD id, const char** feature, DdmDataType* dataType, int32_t* byteSize) override;

 private:
  CDdmFeature* m_features;
};

// The conversions of a font description between the ANSI and the UTF-16
// forms: every numeric field copied, the face name converted. False when
// the face name does not fit its 32-unit field with its terminator.
bool LogfontAToW(const LOGFONTA& in, LOGFONTW* out);
bool LogfontWToA(const LOGFONTW& in, LOGFONTA* out);

}  // namespace Qvpf
