// "wmPreviewInColor": the watermark preview is in colour by default unless
// the output is monochrome ("ColorSwitch" "Mono", or else "OutputColor"
// "Gray"). Asked again on every question.
#pragma once

#include "framework/feature/feature.h"

namespace Qvpf {

class CFeature_PreviewInColor : public CFeature_PlugIn {
 public:
  CFeature_PreviewInColor(CDeviceModelContainer* models, const char* name, IDeviceModelMgr* manager,
                          const NodeHandle& node, BYTE needOptionUpdate = 0);
  ~CFeature_PreviewInColor() override;

  // "DefaultOption": "Off" or "On" (type 5, size 4 or 3); S_OK.
  HRESULT GetAttributeImpl(const char* attribute, DWORD* type, const BYTE** data, DWORD* size) override;
};

}  // namespace Qvpf
