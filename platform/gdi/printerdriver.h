// The printer's driver as GDI reaches it. A printer device context
// (CreateDCW("WINSPOOL", printer, ...), CreateICW) enables a PDEV of the
// driver and hands every document, page, escape and drawing call to it, as
// GDI calls a printer driver's entry points. The platform knows no driver of
// its own: the host registers the one provider that answers for every
// printer.
//
// Every call that can fail returns FALSE (or a null PDEV) with the thread's
// last error set by the driver; the GDI call then fails with that error.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/wingdi.h"

namespace qvplat {

class PrinterDriverProvider {
 public:
  virtual ~PrinterDriverProvider() = default;

  // The document event (DrvDocumentEvent): raised around CreateDCW /
  // CreateICW (hdc NULL at CREATEDCPRE), ResetDCW, StartDocW, StartPage,
  // EndPage, EndDoc, AbortDoc, DeleteDC and ExtEscape, with the platform's
  // DOCUMENTEVENT_* codes and inputs:
  //   QUERYFILTER   out: DOCEVENT_FILTER (asked first, at CreateDCW)
  //   CREATEDCPRE   in: DOCEVENT_CREATEDCPRE; out: PDEVMODEW* (a devmode to use instead)
  //   CREATEDCPOST  in: PDEVMODEW* (the devmode CREATEDCPRE gave out, or NULL)
  //   RESETDCPRE    in: PDEVMODEW* (the new devmode); out: PDEVMODEW* (instead)
  //   RESETDCPOST   in: PDEVMODEW* (the devmode RESETDCPRE gave out, or NULL)
  //   STARTDOC      in: DOCINFOW* (a pointer to the application's DOCINFOW pointer)
  //   STARTDOCPOST  in: DWORD (the job id)
  //   ESCAPE        in: DOCEVENT_ESCAPE
  // Answer DOCUMENTEVENT_SUCCESS, DOCUMENTEVENT_UNSUPPORTED or
  // DOCUMENTEVENT_FAILURE. FAILURE fails CreateDCW, ResetDCW, StartDocW,
  // STARTDOCPOST (the document is aborted), StartPage and EndPage with
  // ERROR_PRINT_CANCELLED; the other events' results are ignored.
  virtual int DocumentEvent(HANDLE hPrinter, HDC hdc, int iEsc, ULONG cbIn, PVOID pvIn, ULONG cbOut, PVOID pvOut) {
    (void)hPrinter, (void)hdc, (void)iEsc, (void)cbIn, (void)pvIn, (void)cbOut, (void)pvOut;
    return DOCUMENTEVENT_UNSUPPORTED;
  }

  // DrvEnablePDEV for a device context of `printerName`. `hPrinter` is the
  // DC's own spooler handle (OpenPrinterW by the platform, closed at
  // DeleteDC); `devmode` is the DC's devmode (the application's, checked, or
  // the printer's default; NULL when the printer has none). `infoOnly` is set
  // for CreateICW. Fills `devInfo`; NULL on failure.
  virtual DHPDEV EnablePdev(std::u16string_view printerName, HANDLE hPrinter, const DEVMODEW* devmode, bool infoOnly,
                            DEVINFO* devInfo) = 0;
  // DrvResetPDEV at ResetDCW: `newPdev` (enabled with the new devmode) takes
  // over the document state of `oldPdev`, which is disabled afterwards.
  virtual BOOL ResetPdev(DHPDEV oldPdev, DHPDEV newPdev) = 0;
  // DrvDisablePDEV.
  virtual void DisablePdev(DHPDEV pdev) = 0;
  // The device's capabilities, asked after each EnablePdev; GetDeviceCaps
  // answers from them.
  virtual BOOL DeviceCaps(DHPDEV pdev, GDIINFO* gdiInfo) = 0;

  // DrvStartDoc, after the spooler's StartDocPrinterW made job `jobId`.
  virtual BOOL StartDoc(SURFOBJ* surface, std::u16string_view docName, DWORD jobId) = 0;
  // DrvStartPage.
  virtual BOOL StartPage(SURFOBJ* surface) = 0;
  // DrvSendPage, at EndPage.
  virtual BOOL SendPage(SURFOBJ* surface) = 0;
  // DrvEndDoc (aborted: AbortDoc, or a document abandoned at DeleteDC).
  virtual BOOL EndDoc(SURFOBJ* surface, bool aborted) = 0;
  // DrvEscape (ExtEscape): the escape's own result.
  virtual int Escape(SURFOBJ* surface, int iEscape, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut) = 0;

  // Drawing, in device pixels. A null pen or brush is the NULL pen/brush.
  virtual BOOL TextOut(SURFOBJ* surface, int x, int y, std::u16string_view text, const LOGFONTW& font,
                       COLORREF textColor, COLORREF bkColor, int bkMode) = 0;
  // The rectangle's right and bottom edges are exclusive.
  virtual BOOL Rectangle(SURFOBJ* surface, const RECT& rect, const LOGBRUSH* brush, const LOGPEN* pen) = 0;
  virtual BOOL Line(SURFOBJ* surface, POINT from, POINT to, const LOGPEN& pen) = 0;

  // Filled shapes, in device pixels, with the pen and brush selected (null:
  // the NULL ones). By default the outline goes on as lines, as a driver
  // without the filled shapes takes them.
  virtual BOOL Polygon(SURFOBJ* surface, const std::vector<POINT>& points, const LOGBRUSH* brush, const LOGPEN* pen) {
    (void)brush;
    if (pen == nullptr || points.size() < 2) return TRUE;
    for (size_t i = 0; i < points.size(); ++i)
      if (!Line(surface, points[i], points[(i + 1) % points.size()], *pen)) return FALSE;
    return TRUE;
  }
  // The ellipse inside `box` (right and bottom exclusive), drawn by default
  // as the polygon `outline` GDI computed for it.
  virtual BOOL Ellipse(SURFOBJ* surface, const RECT& box, const std::vector<POINT>& outline, const LOGBRUSH* brush,
                       const LOGPEN* pen) {
    (void)box;
    return Polygon(surface, outline, brush, pen);
  }
  // StretchDIBits: the source rectangle of a DIB, as 0x00RRGGBB pixels row by
  // row from the top (`width` x `height`), stretched into the device
  // rectangle `dest` with the raster operation `rop`. Nothing is drawn by
  // default.
  virtual BOOL StretchDib(SURFOBJ* surface, const RECT& dest, int width, int height, const std::vector<DWORD>& pixels,
                          DWORD rop) {
    (void)surface, (void)dest, (void)width, (void)height, (void)pixels, (void)rop;
    return TRUE;
  }

  // The GDI calls made on a printer DC, one line each ("TextOutW 10,20
  // \"text\"", "SetMapMode 1", ...) with the arguments as the caller gave
  // them, for a driver that traces them. GDI formats a line only while
  // TracesGdiCalls answers true.
  virtual bool TracesGdiCalls(SURFOBJ* surface) {
    (void)surface;
    return false;
  }
  virtual void GdiCall(SURFOBJ* surface, const std::string& line) { (void)surface, (void)line; }

  // The device's own fonts, which EnumFontFamiliesExW reports on the DC (an
  // IC too); none by default, and then the screen's families are reported.
  virtual std::vector<std::u16string> DeviceFonts(DHPDEV pdev) {
    (void)pdev;
    return {};
  }

  // The driver's default devmode of the printer, as DocumentPropertiesW
  // gives it without an input devmode: the whole devmode's bytes, or none.
  // The spooler hands it out at GetPrinterW levels 2 and 8 while the
  // printer has no devmode of its own, as the host platform's spooler asks
  // the driver for it. `hPrinter` is the caller's handle of the printer.
  virtual std::vector<BYTE> DefaultDevmode(std::u16string_view printerName, HANDLE hPrinter) {
    (void)printerName, (void)hPrinter;
    return {};
  }
};

// Registers the provider (NULL removes it). The platform does not own it;
// the platform's reset keeps it.
void RegisterPrinterDriverProvider(PrinterDriverProvider* provider);
PrinterDriverProvider* RegisteredPrinterDriverProvider();

}  // namespace qvplat
