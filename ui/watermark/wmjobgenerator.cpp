/*
 * Draws the current watermark of a device model and returns the output as a string. One entry
 * point opens the printer and makes a memory DC for it; the other, which it calls, draws on a
 * given memory DC through a print DC whose output is gathered in a spooler buffer. Settings come
 * from the manager, while the devmode can also force grey. A failed step gives an empty string,
 * with no further reason.
 */
#include "ui/watermark/wmjobgenerator.h"

#include <cstring>

#include "framework/manager/devicemodelmgr.h"
#include "framework/util/spoolerinfo.h"
#include "platform/wingdi.h"
#include "platform/winspool.h"
#include "ui/drawing/bytebuffer.h"
#include "ui/drawing/dc.h"
#include "ui/drawing/gdiinfo.h"
#include "ui/drawing/gstoken.h"
#include "ui/drawing/graphics.h"
#include "ui/drawing/xdriver.h"
#include "ui/watermark/watermarkinfo.h"
#include "ui/watermark/watermarkpageinfo.h"
#include "ui/watermark/watermarkpainter.h"

namespace Qvpf {

namespace {

// Micrometres to dots, rounded by adding a half and truncating: 210,000 at 600 dpi gives
// 126,000,000, then 126,000, then about 4960.6, so 4961.
LONG ToScreen(int32_t micrometres, int32_t dpi) {
  float value = static_cast<float>(micrometres * dpi);
  value = value / 1000.0f;
  value = value / 25.4f;
  return static_cast<LONG>(static_cast<double>(value) + 0.5);
}

}  // namespace

template <class TManager>
CWMJobGenerator<TManager>::CWMJobGenerator() : m_screen(std::make_unique<GDIInfo>()) {}

template <class TManager>
CWMJobGenerator<TManager>::~CWMJobGenerator() = default;

template <class TManager>
std::string CWMJobGenerator<TManager>::MakeDrawing(IDeviceModelMgr* manager, const WatermarkSize& paper,
                                                   const WatermarkBox& box, HANDLE printer,
                                                   DEVMODEW* devmode) const {
  // The cast yields null for a null manager as well as for one of another type, so this one test
  // covers both.
  if (dynamic_cast<TManager*>(manager) == nullptr || printer == nullptr) return {};
  PrinterInfoBuffer info;
  info.printer = printer;
  info.level = 2;
  if (!LoadPrinterInfo(info)) return {};
  const auto* printerInfo = reinterpret_cast<const PRINTER_INFO_2W*>(info.buffer.get());
  // The DC is opened with the printer's own devmode; the caller's `devmode` is used only for the
  // drawing. `printerInfo` points into `info.buffer`, so `info` has to outlive this call.
  HDC printerDc = CreateDCW(reinterpret_cast<LPCWSTR>(WSTR("WINSPOOL")), printerInfo->pPrinterName, nullptr,
                            printerInfo->pDevMode);
  if (printerDc == nullptr) return {};
  HDC memoryDc = CreateCompatibleDC(printerDc);
  if (memoryDc == nullptr) {
    DeleteDC(printerDc);
    return {};
  }
  std::string drawing = MakeDrawingOnDC(manager, paper, box, memoryDc, devmode);
  DeleteDC(memoryDc);
  DeleteDC(printerDc);
  return drawing;
}

template <class TManager>
std::string CWMJobGenerator<TManager>::MakeDrawingOnDC(IDeviceModelMgr* manager, const WatermarkSize& paper,
                                                       const WatermarkBox& box, HDC memoryDc,
                                                       DEVMODEW* devmode) const {
  auto* model = dynamic_cast<TManager*>(manager);
  if (model == nullptr || memoryDc == nullptr) return {};
  // Page and box are scaled with the resolution held in `m_screen`, not one asked of the DC, each
  // axis with its own dpi.
  const SIZE output{ToScreen(paper.width, m_screen->dpiX), ToScreen(paper.length, m_screen->dpiY)};
  const RECT area{ToScreen(box.x0, m_screen->dpiX), ToScreen(box.y0, m_screen->dpiY), ToScreen(box.x1, m_screen->dpiX),
                  ToScreen(box.y1, m_screen->dpiY)};
  CXSpooler spooler;
  if (!ByteBuffer::Create(spooler.buffer)) return {};
  CPrintDC printDc(memoryDc, model, devmode);
  printDc.SetOutput(&spooler);
  try {
    CGraphics graphics(printDc);
    CWatermarkPainter painter(graphics, memoryDc, output, area, RECT{0, 0, 0, 0});
    std::string option;
    if (manager->GetOptionString("WatermarkOptions", option) == S_OK && option == "Transparency") {
      painter.transparent = true;
    }
    // The watermark prints in the job's colour mode: a grayscale job draws
    // it in grey, as the printer prints the rest of the page. The job's
    // devmode says so whichever feature of the model chose it.
    const bool monochrome = devmode != nullptr && (devmode->dmFields & DM_COLOR) != 0 &&
                            devmode->dmColor == DMCOLOR_MONOCHROME;
    // Either source is enough for grey: without a devmode, or with one that lacks DM_COLOR, the
    // "OutputColor" option still decides.
    if (monochrome || (manager->GetOptionString("OutputColor", option) == S_OK && option == "Gray"))
      painter.inColour = false;
    CWatermarkInfo info(manager);
    if (info.GetWatermarkData(painter.data)) {
      if (painter.data.type == kWatermarkText || painter.data.type == kWatermarkTimeStamp) {
        painter.DrawText();
      } else {
        painter.DrawBitmap();
      }
    }
  } catch (const MiniGdiNotStarted&) {
    return {};
  }
  const ByteBuffer* out = spooler.buffer;
  if (out == nullptr) return {};
  const char* text = reinterpret_cast<const char*>(out->data);
  // The text ends at the first NUL or at the used size, whichever comes first, so the buffer needs
  // no terminator.
  size_t length = 0;
  while (length < out->used && text[length] != '\0') ++length;
  return std::string(text, length);
}

// The member bodies are in this source file, so another manager type needs its own instantiation
// here to link.
template class CWMJobGenerator<CDeviceModelMgr>;

}  // namespace Qvpf
