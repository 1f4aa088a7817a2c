// The host's printer driver as the platform's GDI reaches it: every printer
// device context of a PostScript printer gets a PsDevice (the PostScript
// core with the printer's rendering plug-in, when it has one), enabled at
// CreateDCW and disabled with its last PDEV at DeleteDC. The document
// events go, as the core's DrvDocumentEvent sends them, to the printer's
// user-interface plug-in: its configuration file is loaded for each device
// context at the event-filter query (DllGetClassObject(CLSID_OEMUI),
// IPrintOemUI2, the core's helper published) and released after DELETEDC.
// Without a plug-in every event goes on.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/core/ps_device.h"
#include "host/core/ps_filewatch.h"
#include "host/core/ui_plugin.h"
#include "platform/gdi/printerdriver.h"

namespace prnhost::core {

class PsDriverProvider final : public qvplat::PrinterDriverProvider {
 public:
  // Opens the core driver of a printer (its model with the printer settings
  // the host keeps); null with the reason in `error`.
  using CoreOpener = std::function<std::unique_ptr<CoreDriver>(HANDLE printer, std::string& error)>;

  PsDriverProvider(CoreOpener opener, const PsTrace& trace)
      : opener_(std::move(opener)), trace_(trace), files_(trace) {}
  ~PsDriverProvider() override;

  // The device of a DC's PDEV (tests, the host tool); null for another.
  PsDevice* DeviceOf(DHPDEV pdev);

  // Deferred rendering, as a print processor despools a job: a document's
  // pages (and the escapes made within them, as a spool file of records
  // keeps them) are recorded, and after EndDoc a fresh core and rendering
  // plug-in render them for the same job. The device context's own PDEV
  // never starts the document; its escapes still reach it.
  void SetDeferred(bool deferred) { deferred_ = deferred; }

  int DocumentEvent(HANDLE hPrinter, HDC hdc, int iEsc, ULONG cbIn, PVOID pvIn, ULONG cbOut, PVOID pvOut) override;
  DHPDEV EnablePdev(std::u16string_view printerName, HANDLE hPrinter, const DEVMODEW* devmode, bool infoOnly,
                    DEVINFO* devInfo) override;
  BOOL ResetPdev(DHPDEV oldPdev, DHPDEV newPdev) override;
  void DisablePdev(DHPDEV pdev) override;
  BOOL DeviceCaps(DHPDEV pdev, GDIINFO* gdiInfo) override;
  // The PPD's "*Font" entries, in their order.
  std::vector<std::u16string> DeviceFonts(DHPDEV pdev) override;
  BOOL StartDoc(SURFOBJ* surface, std::u16string_view docName, DWORD jobId) override;
  BOOL StartPage(SURFOBJ* surface) override;
  BOOL SendPage(SURFOBJ* surface) override;
  BOOL EndDoc(SURFOBJ* surface, bool aborted) override;
  int Escape(SURFOBJ* surface, int iEscape, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut) override;
  BOOL TextOut(SURFOBJ* surface, int x, int y, std::u16string_view text, const LOGFONTW& font, COLORREF textColor,
               COLORREF bkColor, int bkMode) override;
  BOOL Rectangle(SURFOBJ* surface, const RECT& rect, const LOGBRUSH* brush, const LOGPEN* pen) override;
  BOOL Line(SURFOBJ* surface, POINT from, POINT to, const LOGPEN& pen) override;

 private:
  PsDevice* DeviceOfSurface(SURFOBJ* surface);
  // The user-interface plug-in of one device context, with the core whose
  // helper it was given.
  struct EventSink {
    std::unique_ptr<CoreDriver> core;
    std::unique_ptr<UiPlugin> plugin;
  };
  std::unique_ptr<EventSink> OpenEventSink(HANDLE printer);
  std::map<HANDLE, std::unique_ptr<EventSink>> sinks_;

  // A document recorded for its deferred rendering, by the DC's printer
  // handle.
  struct Recording {
    std::u16string name;
    DWORD jobId = 0;
    bool inPage = false;
    std::vector<std::function<bool(PsDevice&)>> ops;
  };
  PsDevice* DeferredDevice(SURFOBJ* surface, HANDLE& printer);
  bool Record(SURFOBJ* surface, std::function<bool(PsDevice&)> op);
  BOOL RenderRecording(HANDLE printer, Recording& recording);
  bool deferred_ = false;
  std::map<HANDLE, Recording> recordings_;
  std::map<HANDLE, std::vector<BYTE>> devmodes_;
  std::map<HANDLE, std::u16string> names_;

  CoreOpener opener_;
  const PsTrace& trace_;
  PsFileWatch files_;
  std::mutex lock_;
  // One device per device context, by the DC's printer handle.
  std::map<HANDLE, std::unique_ptr<PsDevice>> devices_;
};

}  // namespace prnhost::core
