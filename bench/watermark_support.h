// What the watermark benchmarks share: a device model that answers a text
// watermark's settings as the painter's record reads them.
#pragma once

#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "framework/manager/devicemodelmgr.h"
#include "platform/wingdi.h"

namespace benchsupport {

class WatermarkSettingsManager : public Qvpf::CDeviceModelMgr {
 public:
  // The narrow options and the font's weight; the watermark is "Draft",
  // "DRAFT" in "MS Shell Dlg", scale and density 100, angle 45.
  WatermarkSettingsManager(std::map<std::string, std::string> narrow, LONG weight) : options(std::move(narrow)) {
    font.lfHeight = 62;
    font.lfWeight = weight;
    std::memcpy(font.lfFaceName, u"MS Shell Dlg", sizeof(u"MS Shell Dlg"));
  }

  std::map<std::string, std::string> options;
  std::map<std::string, std::u16string> wide{{"wmName", u"Draft"}, {"wmText", u"DRAFT"}, {"wmBitmap", u""}};
  LOGFONTW font{};

  HRESULT GetOptionString(const std::string& feature, std::string& option) override {
    auto it = options.find(feature);
    if (it == options.end()) return E_FAIL;
    option = it->second;
    return S_OK;
  }
  HRESULT GetOptionWide(const std::string& feature, std::u16string& option) override {
    auto it = wide.find(feature);
    if (it == wide.end()) return E_FAIL;
    option = it->second;
    return S_OK;
  }
  HRESULT GetOptionInt(const std::string& feature, int32_t& value) override {
    value = feature == "wmScale" || feature == "wmDensity" ? 100 : (feature == "wmAngle" ? 45 : 0);
    return S_OK;
  }
  HRESULT GetValue(const std::string& feature, BYTE* buffer, DWORD* size) override {
    if (feature != "wmLogfont" || *size != sizeof(LOGFONTW)) return E_FAIL;
    std::memcpy(buffer, &font, sizeof font);
    return S_OK;
  }
};

}  // namespace benchsupport
