// The PostScript core's rendering side for one printer device context: the
// rendering plug-in loaded and called in the platform's order (GetInfo,
// PublishDriverInterface, DevMode, EnableDriver, GetPDEVAdjustment and
// EnablePDEV for each PDEV, ResetPDEV at a reset, DisablePDEV,
// DisableDriver, Release), the plug-in's hooks called in place of the
// core's own DrvStartDoc, DrvEndDoc, DrvSendPage and DrvEscape, and the
// DSC-3.0 job the core writes, every byte of it through the plug-in's
// WritePrinter (straight to the spooler when the printer has no rendering
// plug-in). The order of the job's injection points is in docs/platform.md.
//
// The core's PDEV begins with the DEVOBJ handed to the plug-in; the
// SURFOBJ handed to the hooks has the PDEV as its dhpdev.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/core/core_driver.h"
#include "host/core/ps_booklet.h"
#include "host/core/ps_ddi.h"
#include "host/core/ps_job_writer.h"
#include "host/core/ps_render_plugin.h"
#include "platform/wingdi.h"
#include "host/core/ps_trace.h"

namespace prnhost::core {

class PsDevice;

// The core's PDEV.
struct PsPdev {
  DEVOBJ devobj{};  // first: what the plug-in receives
  SURFOBJ surface{};
  PsDevice* device = nullptr;
  std::vector<BYTE> devmode;
  PsPageSettings page;
};

// A colour as 0x00BBGGRR.
using PsColor = DWORD;

class PsDevice {
 public:
  // Opens the core for the printer (`printer` is the device context's
  // printer handle, which becomes the DEVOBJ's hPrinter) with `devmode`
  // (null: the printer's default), loading the printer's rendering plug-in
  // when its driver file is one. Null with `error` when that fails.
  static std::unique_ptr<PsDevice> Create(HANDLE printer, const std::u16string& printerName,
                                          std::unique_ptr<CoreDriver> core, const DEVMODEW* devmode,
                                          const PsTrace& trace, std::string& error);
  // The same with a rendering plug-in module of the caller's (tests).
  static std::unique_ptr<PsDevice> CreateWithModule(HANDLE printer, const std::u16string& printerName,
                                                    std::unique_ptr<CoreDriver> core, HMODULE module,
                                                    const DEVMODEW* devmode, const PsTrace& trace,
                                                    std::string& error);
  // DisablePDEV, DisableDriver and the last Release.
  ~PsDevice();
  PsDevice(const PsDevice&) = delete;
  PsDevice& operator=(const PsDevice&) = delete;

  bool HasPlugin() const { return plugin_ != nullptr; }
  CoreDriver& Core() { return *core_; }
  HANDLE Printer() const { return printer_; }
  // The current PDEV's settings and devmode.
  const PsPageSettings& Page() const { return pdev_->page; }
  const std::vector<BYTE>& Devmode() const { return pdev_->devmode; }
  PDEVOBJ DevObj() { return &pdev_->devobj; }
  PsPdev* CurrentPdev() { return pdev_; }
  // The value of GetDeviceCaps for an index (0 for an unknown one).
  int DeviceCaps(int index) const;

  // The PDEVs of the device context, as GDI enables them: a new PDEV for a
  // devmode (the first one becomes the current one), ResetPDEV (old, new)
  // which makes the new one current, and the disabling of one. Null or
  // false with the thread's last error set when the driver fails.
  PsPdev* EnablePdev(const DEVMODEW* devmode, std::string& error);
  bool ResetPdev(PsPdev* oldPdev, PsPdev* newPdev);
  void DisablePdev(PsPdev* pdev);
  size_t PdevCount() const { return pdevs_.size(); }
  bool Owns(const PsPdev* pdev) const;
  // ResetDC in one step: a new PDEV for the devmode, ResetPDEV (old, new),
  // the old PDEV disabled.
  bool Reset(const DEVMODEW* devmode);
  // The GDIINFO of a PDEV (GetDeviceCaps answers from it).
  void FillGdiInfo(const PsPdev& pdev, GDIINFO& info) const;

  // The document. Each returns false with the thread's last error set when
  // the driver fails.
  bool StartDoc(const std::u16string& name, DWORD jobId);
  bool StartPage();
  bool EndPage();
  bool EndDoc();
  bool AbortDoc();
  ULONG Escape(ULONG escape, ULONG inSize, PVOID in, ULONG outSize, PVOID out);

  // Drawing on the current page, in device pixels from the top left of the
  // printable area.
  bool Text(LONG x, LONG y, const std::u16string& face, LONG height, const std::u16string& text, PsColor color);
  bool Rectangle(LONG left, LONG top, LONG right, LONG bottom, std::optional<PsColor> fill, std::optional<PsColor> pen,
                 LONG penWidth);
  bool Line(LONG x1, LONG y1, LONG x2, LONG y2, PsColor pen, LONG penWidth);

  // Pages the core wrote (logical pages) in the document.
  int PagesWritten() const { return pagesWritten_; }

  // The core's own drawing-driver functions (through the SURFOBJ).
  BOOL CoreStartDoc(PsPdev& pdev, LPWSTR name, DWORD jobId);
  BOOL CoreEndDoc(PsPdev& pdev, FLONG flags);
  BOOL CoreSendPage(PsPdev& pdev);
  ULONG CoreEscape(PsPdev& pdev, ULONG escape, ULONG inSize, PVOID in, ULONG outSize, PVOID out);
  // IPrintCorePS2::DrvWriteSpoolBuf: back to the plug-in's WritePrinter.
  HRESULT LoopBack(PsPdev& pdev, const void* data, DWORD size, DWORD* written);

 private:
  PsDevice(HANDLE printer, std::u16string printerName, std::unique_ptr<CoreDriver> core, const PsTrace& trace);
  bool Open(const DEVMODEW* devmode, std::string& error);
  std::unique_ptr<PsPdev> MakePdev(std::vector<BYTE> devmode, std::string& error);
  void Unlink(PsPdev* pdev);
  std::vector<BYTE> JobDevmode(const DEVMODEW* devmode, std::string& error);
  PsPageSettings ReadPage(const std::vector<BYTE>& devmode);
  void ReadCustomPage(const std::vector<BYTE>& devmode, PsPageSettings& page);
  // "W H Woff Hoff Feed" (points; the feed by name or number) as five numbers.
  static bool ParseCustomSize(const std::string& text, double values[5]);
  std::string CustomSizeOperands(const std::vector<BYTE>& devmode);
  PsDocumentSettings ReadDocument(const std::vector<BYTE>& devmode);
  std::string Option(const std::vector<BYTE>& devmode, const std::string& feature);
  // The job's copy count (and collation where the PPD has no keyword for
  // it) as the setup's page-device request.
  std::string CopiesCode(const std::vector<BYTE>& devmode);
  // The features whose code goes into the setup (document) or each page.
  std::vector<std::pair<std::string, std::string>> FeatureCode(const std::vector<BYTE>& devmode, bool pageLevel);

  void Lend(PsPdev& pdev);
  void Collect(PsPdev& pdev);
  bool Inject(DWORD index);
  bool Write(const std::string& text);
  bool WriteBytes(const void* data, DWORD size);
  // A booklet page's bytes into the booklet's store (capture_ set).
  bool Keep(const void* data, DWORD size);
  void DuplexForBooklet(PsPdev& pdev);
  bool WriteBookletSides();
  bool WritePosterSheets(int page);
  bool Fail(DWORD error);
  bool WriteBeginning();
  bool WritePageSetup();
  std::string FontName(const std::u16string& face);
  void HookLine(const char* name, BOOL result);

  HANDLE printer_ = nullptr;
  std::u16string printerName_;
  std::unique_ptr<CoreDriver> core_;
  const PsTrace& trace_;
  std::unique_ptr<PsRenderPlugin> plugin_;
  DRVENABLEDATA hooks_{};
  std::map<ULONG, PFN> hookTable_;
  std::vector<DRVFN> coreFunctions_;
  DRVENABLEDATA coreTable_{};
  std::vector<std::unique_ptr<PsPdev>> pdevs_;
  PsPdev* pdev_ = nullptr;  // the current one

  // The document.
  bool inDocument_ = false;
  bool aborted_ = false;
  bool coreCalled_ = false;
  std::u16string documentName_;
  DWORD jobId_ = 0;
  PsDocumentSettings document_;
  bool beginningWritten_ = false;
  bool inPage_ = false;
  bool pageDiscarded_ = false;
  bool sheetOpen_ = false;
  int posterSheets_ = 0;  // the poster's sheets written so far
  int pagesWritten_ = 0;
  std::map<std::string, std::string> written_;  // page-level feature options already sent
  std::set<std::string> pageFonts_;
  DWORD writeError_ = 0;
  std::vector<BYTE> lent_;  // the current devmode as the core lent it
  // A booklet's pages until the document ends. While capture_ is set (the
  // core's own work on a page: its setup, drawing, injections and the end
  // of its SendPage) every byte, the plug-in's DrvWriteSpoolBuf too, goes
  // to the page; what the plug-in writes in its own hooks around that (the
  // job header it holds back until the first page) goes out at once.
  std::unique_ptr<PsBookletStore> booklet_;
  bool capture_ = false;
};

}  // namespace prnhost::core
