// The Unidrv core's printing side for one printer device context of a
// printer whose data file is a GPD. It answers GDI as the printer's driver:
// PDEVs with the page geometry of the job's devmode (the GPD's paper sizes
// and resolutions), the document and its pages, every drawing call kept in
// the current page's display list in device units, and the escapes: those
// the core does not answer itself go to the printer's rendering plug-in
// (the driver file, through the entry points of unidrv_renderer.h).
//
// Each page goes to the spooler as a record of its own (UniDisplayList::
// Record) at its EndPage, through WritePrinter on the device context's
// printer handle; the job ends with "%QV-UNIDRV-END N pages". With a picture
// folder set, each page is also written as FOLDER/page-N.png.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/core/core_driver.h"
#include "host/core/ps_trace.h"
#include "host/core/unidrv_displaylist.h"
#include "host/core/unidrv_renderer.h"
#include "platform/wingdi.h"

namespace prnhost::core {

class UniDevice;

// The core's PDEV: what GDI holds as the DHPDEV.
struct UniPdev {
  UniDevice* device = nullptr;
  std::vector<BYTE> devmode;
  UniPageGeometry page;
};

class UniDevice {
 public:
  // Opens the core's side for the printer (`printer` is the device
  // context's printer handle) with `devmode` (null: the core's default),
  // loading the printer's rendering plug-in when its driver file has the
  // entry points. Null with `error` when the driver file cannot be loaded.
  static std::unique_ptr<UniDevice> Create(HANDLE printer, const std::u16string& printerName,
                                           std::unique_ptr<CoreDriver> core, const DEVMODEW* devmode,
                                           const PsTrace& trace, std::string& error);
  ~UniDevice();
  UniDevice(const UniDevice&) = delete;
  UniDevice& operator=(const UniDevice&) = delete;

  HANDLE Printer() const { return printer_; }
  bool HasRenderer() const { return escape_ != nullptr; }
  CoreDriver& Core() { return *core_; }

  // PDEVs as GDI enables them (see PsDevice).
  UniPdev* EnablePdev(const DEVMODEW* devmode);
  bool ResetPdev(UniPdev* oldPdev, UniPdev* newPdev);
  void DisablePdev(UniPdev* pdev);
  size_t PdevCount() const { return pdevs_.size(); }
  bool Owns(const UniPdev* pdev) const;
  UniPdev* CurrentPdev() { return pdev_; }
  void FillGdiInfo(const UniPdev& pdev, GDIINFO& info) const;

  // Where the pages' pictures go (empty: none) and at what resolution.
  void SetPictures(const std::string& folder, int dpi);

  bool StartDoc(const std::u16string& name, DWORD jobId);
  bool StartPage();
  bool EndPage();
  bool EndDoc(bool aborted);
  int Escape(ULONG code, ULONG inSize, PVOID in, ULONG outSize, PVOID out);

  // Drawing on the current page (ignored outside a page). After a
  // successful overlay offset escape (0x5004) everything drawn is moved by
  // its (dx, dy), as the device's renderer places an overlay's copies, until
  // the next offset, an overlay bracket (0x5003, 0x5008), a page boundary or
  // the end of the document event (EndOverlay).
  void Draw(UniItem item);
  void EndOverlay() { overlayOffset_ = POINT{0, 0}; }
  POINT OverlayOffset() const { return overlayOffset_; }

  // Pages started in the current (or last) document, extra pages included.
  int PageCount() const { return pageCount_; }

 private:
  UniDevice(HANDLE printer, std::u16string printerName, std::unique_ptr<CoreDriver> core, const PsTrace& trace);
  bool LoadRenderer(std::string& error);
  UniPageGeometry ReadPage(const std::vector<BYTE>& devmode);
  std::string Option(const std::vector<BYTE>& devmode, const std::string& feature);
  bool Spool(const std::string& text);

  HANDLE printer_ = nullptr;
  std::u16string printerName_;
  std::unique_ptr<CoreDriver> core_;
  const PsTrace& trace_;
  HMODULE module_ = nullptr;
  void* renderer_ = nullptr;
  QvUniRenderCloseFn close_ = nullptr;
  QvUniRenderStartDocFn startDoc_ = nullptr;
  QvUniRenderStartPageFn startPage_ = nullptr;
  QvUniRenderPageFrameFn pageFrame_ = nullptr;
  QvUniRenderEscapeFn escape_ = nullptr;

  std::vector<std::unique_ptr<UniPdev>> pdevs_;
  UniPdev* pdev_ = nullptr;

  bool inDocument_ = false;
  bool inPage_ = false;
  DWORD jobId_ = 0;
  // The page being drawn; a page is let go once it is spooled, so a long
  // document holds one page at a time.
  std::optional<UniDisplayList> page_;
  int pageCount_ = 0;
  POINT overlayOffset_{0, 0};
  std::string pictures_;
  int pictureDpi_ = 75;
};

}  // namespace prnhost::core
