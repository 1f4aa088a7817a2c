// Turns the current watermark settings into PostScript drawing operations:
// the watermark painter draws through a printer context whose PostScript
// driver writes into an in-memory spool buffer.
#pragma once

#include <memory>
#include <string>

#include "framework/manager/idevicemodelmgr.h"
#include "platform/win32.h"
#include "platform/wingdi.h"

namespace Qvpf {

class CDeviceModelMgr;
class GDIInfo;
struct WatermarkBox;
struct WatermarkSize;

template <class TManager>
class CWMJobGenerator {
 public:
  CWMJobGenerator();
  virtual ~CWMJobGenerator();
  CWMJobGenerator(const CWMJobGenerator&) = delete;
  CWMJobGenerator& operator=(const CWMJobGenerator&) = delete;

  // The drawing of the watermark laid out on a paper of `paper` with the
  // imageable box `box` (micrometres); empty when anything fails.
  std::string MakeDrawing(IDeviceModelMgr* manager, const WatermarkSize& paper, const WatermarkBox& box,
                          HANDLE printer, DEVMODEW* devmode) const;
  // The same on a memory DC the caller made.
  std::string MakeDrawingOnDC(IDeviceModelMgr* manager, const WatermarkSize& paper, const WatermarkBox& box,
                              HDC memoryDc, DEVMODEW* devmode) const;

  const GDIInfo& Screen() const { return *m_screen; }

 private:
  std::unique_ptr<GDIInfo> m_screen;
};

extern template class CWMJobGenerator<CDeviceModelMgr>;

}  // namespace Qvpf
