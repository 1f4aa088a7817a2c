// "DefaultSource": the public DEVMODE's dmDefaultSource 15 (DMBIN_FORMSOURCE,
// "take the tray from the form") is shown as the option "FormSource",
// whatever the plug-in's store holds.
#pragma once

#include "framework/feature/feature.h"

namespace Qvpf {

class CFeature_DefaultSource : public CFeature_PlugIn {
 public:
  CFeature_DefaultSource(CDeviceModelContainer* models, const char* name, IDeviceModelMgr* manager,
                         const NodeHandle& node, BYTE needOptionUpdate = 0);
  ~CFeature_DefaultSource() override;

  // "FormSource" when the manager's public DEVMODE selects the form
  // source, else the description feature's answer.
  HRESULT GetOptionImpl(const char** option) override;
  // The same test on the given devmode (the manager's public DEVMODE when
  // none is given); the description feature's answer for the given devmode
  // otherwise.
  HRESULT GetOptionFromDevmodeImpl(const DEVMODEW* devmode, DWORD devmodeSize, const char** option) override;

  // True when the devmode is long enough to hold dmDefaultSource (by its
  // dmSize and, when `size` is not 0, by `size`) and that field is 15.
  static bool SelectsFormSource(const DEVMODEW* devmode, DWORD size);

 private:
  char m_formSource[16] = "FormSource";
};

}  // namespace Qvpf
