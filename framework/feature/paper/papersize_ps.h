// "PaperSize" with the PostScript core: paper sizes, form names and
// imageable areas come from the core's "PageSize" (through the feature's
// keyword map), and the custom size is written as the core's
// "CustomPageSize" with the setting "%CustomPageSize" in points.
#pragma once

#include "framework/feature/paper/papersize.h"
#include "platform/wstring.h"

namespace Qvpf {

class CFeature_PaperSize_PS : public CFeature_PaperSize {
 public:
  CFeature_PaperSize_PS(CDeviceModelContainer* models, const char* name, IDeviceModelMgr* manager,
                        const NodeHandle& node, BYTE needOptionUpdate = 1);
  ~CFeature_PaperSize_PS() override;

  // The pairs {"PageSize", "CustomPageSize"} and {"%CustomPageSize",
  // "<width> <length> 0 0 ShortEdge"} (whole points, rounded) to the core.
  HRESULT SetCustomSizeInDevmode(DEVMODEW* devmode, DWORD devmodeSize, int32_t width, int32_t length,
                                 DWORD* result) override;
  // The core's "PaperDimension" of the mapped core option.
  HRESULT GetOptionPaperDimension(const std::string& option, int32_t& width, int32_t& length) override;
  // The core's "DisplayName" of the mapped core option.
  bool GetOptionFormName(const std::string& option, WString& name) override;
  // By the form name only (exact comparison, in the spooler's order).
  DWORD FindSpoolerForm(const std::string& option, const CSpoolerFormList& forms) override;
  // From the "HWMargins" of "SpecifySize".
  bool ComputeCustomImageableArea() override;
  bool ApplyUserFormMargins(FormRecord& record) override;
  // The core's "ImageableArea" of the mapped core option.
  bool LoadFixedImageableArea(FormRecord& record) override;
  // 32767.
  int32_t GetCustomPaperId() override;

  // The four hardware margins (left, top, right, bottom) of "SpecifySize".
  bool ReadHardwareMargins(int32_t (&margins)[4]);

 private:
  // The core option a plug-in option stands for (the option itself when
  // it has no mapping).
  std::string CoreOptionOf(const std::string& option);
  HRESULT AskCore(const std::string& option, const char* attribute, DWORD* type, const BYTE** data, DWORD* size);
};

}  // namespace Qvpf
