/*
 * Answers the "DefaultOption" query from the current colour options and leaves other attributes to
 * the base class. Nothing is cached, so a change of either option shows in the next answer.
 */
#include "framework/feature/derived/previewincolor.h"

#include <cstring>
#include <string>

#include "framework/manager/idevicemodelmgr.h"

namespace Qvpf {

CFeature_PreviewInColor::CFeature_PreviewInColor(CDeviceModelContainer* models, const char* name,
                                                 IDeviceModelMgr* manager, const NodeHandle& node,
                                                 BYTE needOptionUpdate)
    : CFeature_PlugIn(models, name, manager, node, needOptionUpdate) {}

CFeature_PreviewInColor::~CFeature_PreviewInColor() = default;

HRESULT CFeature_PreviewInColor::GetAttributeImpl(const char* attribute, DWORD* type, const BYTE** data,
                                                  DWORD* size) {
  if (attribute == nullptr || std::strcmp(attribute, "DefaultOption") != 0)
    return CFeature_PlugIn::GetAttributeImpl(attribute, type, data, size);
  if (type == nullptr || data == nullptr || size == nullptr) return E_INVALIDARG;
  // Static storage keeps the returned pointer valid after the call. The sizes come from sizeof and
  // so include the terminator: 4 for "Off", 3 for "On".
  static constexpr char kOff[] = "Off";
  static constexpr char kOn[] = "On";
  bool mono = false;
  if (IDeviceModelMgr* manager = Manager()) {
    std::string option;
    // "OutputColor" is asked only when "ColorSwitch" cannot be read or is not "Mono". With neither
    // readable, or with no manager, mono stays false and the answer is "On".
    if (manager->GetOptionString("ColorSwitch", option) == S_OK && option == "Mono")
      mono = true;
    else if (manager->GetOptionString("OutputColor", option) == S_OK && option == "Gray")
      mono = true;
  }
  *type = kAttributeAscii;
  *data = reinterpret_cast<const BYTE*>(mono ? kOff : kOn);
  *size = mono ? sizeof(kOff) : sizeof(kOn);
  return S_OK;
}

}  // namespace Qvpf
