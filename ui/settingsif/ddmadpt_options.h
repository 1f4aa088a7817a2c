// Reading and writing one feature's option on the devmode of a call, as the
// hand-written adapters do: the devmode and its size go to the device-model
// manager unchanged, and no conflict is resolved.
#pragma once

#include <string>

#include "platform/win32.h"
#include "platform/wingdi.h"
#include "ui/settingsif/devicemodelmgrddm.h"

namespace Qvpf {

// The feature's option held by `devmode`, as text. A failing read returns
// the manager's code and leaves `option` as it was; a read that hands out
// no text gives "".
inline HRESULT ReadDevmodeOption(CDeviceModelMgrDdm& manager, const DEVMODEW* devmode, DWORD devmodeSize,
                                 const char* feature, std::string& option) {
  const char* text = nullptr;
  const HRESULT hr = manager.GetOptionFromDevmode(devmode, devmodeSize, feature, &text);
  if (FAILED(hr)) return hr;
  option = text != nullptr ? text : "";
  return hr;
}

inline HRESULT WriteDevmodeOption(CDeviceModelMgrDdm& manager, DEVMODEW* devmode, DWORD devmodeSize,
                                  const char* feature, const char* option) {
  return manager.SetOptionInDevmode(devmode, devmodeSize, feature, option);
}

}  // namespace Qvpf
