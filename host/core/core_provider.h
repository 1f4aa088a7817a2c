// The host's printer driver for every printer: device contexts of a printer
// whose data file is a GPD get the Unidrv core's printing side (UniDevice),
// every other printer the PostScript core's (PsDriverProvider). The
// document events of both go, as the core's DrvDocumentEvent sends them, to
// the printer's user-interface plug-in through the PostScript provider's
// event sinks (the plug-in sees the core's helper, IPrintCoreHelperUni for
// a Unidrv printer).
//
// Trace lines (beside the PostScript provider's): "escapes: 0xCODE in N out
// M -> R [input HEX]" for each escape on a Unidrv printer, and "gdi: CALL
// ARGS" for each GDI call made on its DC while a document event runs (the
// plug-in's own drawing), when the category "gdi" is on.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "host/core/ps_provider.h"
#include "host/core/unidrv_device.h"
#include "platform/gdi/printerdriver.h"

namespace prnhost::core {

class CoreDriverProvider final : public qvplat::PrinterDriverProvider {
 public:
  CoreDriverProvider(PsDriverProvider::CoreOpener opener, const PsTrace& trace);
  ~CoreDriverProvider() override;

  PsDriverProvider& PostScript() { return ps_; }
  void SetDeferred(bool deferred) { ps_.SetDeferred(deferred); }
  // Unidrv pages are also written as FOLDER/page-N.png at `dpi`.
  void SetPictures(const std::string& folder, int dpi);
  // The Unidrv device of a DC's PDEV (tests); null for another.
  UniDevice* UnidrvDeviceOf(DHPDEV pdev);

  int DocumentEvent(HANDLE hPrinter, HDC hdc, int iEsc, ULONG cbIn, PVOID pvIn, ULONG cbOut, PVOID pvOut) override;
  DHPDEV EnablePdev(std::u16string_view printerName, HANDLE hPrinter, const DEVMODEW* devmode, bool infoOnly,
                    DEVINFO* devInfo) override;
  BOOL ResetPdev(DHPDEV oldPdev, DHPDEV newPdev) override;
  void DisablePdev(DHPDEV pdev) override;
  BOOL DeviceCaps(DHPDEV pdev, GDIINFO* gdiInfo) override;
  BOOL StartDoc(SURFOBJ* surface, std::u16string_view docName, DWORD jobId) override;
  BOOL StartPage(SURFOBJ* surface) override;
  BOOL SendPage(SURFOBJ* surface) override;
  BOOL EndDoc(SURFOBJ* surface, bool aborted) override;
  int Escape(SURFOBJ* surface, int iEscape, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut) override;
  BOOL TextOut(SURFOBJ* surface, int x, int y, std::u16string_view text, const LOGFONTW& font, COLORREF textColor,
               COLORREF bkColor, int bkMode) override;
  BOOL Rectangle(SURFOBJ* surface, const RECT& rect, const LOGBRUSH* brush, const LOGPEN* pen) override;
  BOOL Line(SURFOBJ* surface, POINT from, POINT to, const LOGPEN& pen) override;
  BOOL Polygon(SURFOBJ* surface, const std::vector<POINT>& points, const LOGBRUSH* brush, const LOGPEN* pen) override;
  BOOL Ellipse(SURFOBJ* surface, const RECT& box, const std::vector<POINT>& outline, const LOGBRUSH* brush,
               const LOGPEN* pen) override;
  BOOL StretchDib(SURFOBJ* surface, const RECT& dest, int width, int height, const std::vector<DWORD>& pixels,
                  DWORD rop) override;
  bool TracesGdiCalls(SURFOBJ* surface) override;
  void GdiCall(SURFOBJ* surface, const std::string& line) override;
  std::vector<std::u16string> DeviceFonts(DHPDEV pdev) override;
  // The core's default devmode brought into line by the printer's
  // user-interface plug-in (its default section, converted and merged as
  // the core does); the core's own without the plug-in; none without a core.
  std::vector<BYTE> DefaultDevmode(std::u16string_view printerName, HANDLE hPrinter) override;

 private:
  UniDevice* Unidrv(SURFOBJ* surface);
  static bool IsUnidrvPrinter(HANDLE printer);

  PsDriverProvider ps_;
  PsDriverProvider::CoreOpener opener_;
  const PsTrace& trace_;
  std::string pictures_;
  int pictureDpi_ = 75;
  std::mutex lock_;
  // One Unidrv device per device context, by the DC's printer handle, and
  // how deep in document events each printer handle is.
  std::map<HANDLE, std::unique_ptr<UniDevice>> devices_;
  std::map<HANDLE, int> inEvent_;
};

}  // namespace prnhost::core
