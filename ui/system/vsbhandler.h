// The single point through which the user interface and the document events
// ask about the security-marking interaction of the "VeilStamping" feature.
// The interaction is not available in this system: every operation answers a
// fixed value, so the callers keep their ordinary behaviour (the settings
// button stays hidden, the property-sheet apply runs as usual and the render
// data carries no security-marking record).
#pragma once

#include "platform/wintypes.h"

namespace Qvpf {

class CDeviceModelMgr;

class CVsbHandler {
 public:
  // Neither the printer handle nor the manager is owned.
  CVsbHandler(HANDLE printer, CDeviceModelMgr* manager) : printer_(printer), manager_(manager) {}
  virtual ~CVsbHandler() = default;

  CVsbHandler(const CVsbHandler&) = delete;
  CVsbHandler& operator=(const CVsbHandler&) = delete;

  // False, whatever the device description says of the capability.
  virtual bool IsInteractionEnabled();
  // 2: nothing changed (the settings button refreshes its page only on 1).
  virtual int OpenSettings(HWND owner);
  // -1.
  virtual int CheckSettings(HWND owner);
  // False.
  virtual bool Prepare();

  HANDLE printer() const { return printer_; }
  CDeviceModelMgr* manager() const { return manager_; }

 private:
  HANDLE printer_;
  CDeviceModelMgr* manager_;
};

}  // namespace Qvpf
