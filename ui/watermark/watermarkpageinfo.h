// The per-page record of a PostScript watermark and what the watermark
// blocks are computed from: the feature tests, the pages per sheet, the unit
// conversions, the sheet's and the output paper's geometry, the fit scale
// and the chain of transform lines placed in front of a watermark drawing.
// Everything is a pure function of the record and of the current settings;
// nothing is cached between calls.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "framework/manager/idevicemodelmgr.h"
#include "platform/win32.h"
#include "platform/wingdi.h"
#include "ui/watermark/wmjobgenerator.h"

namespace Qvpf {

// A box in micrometres or device pixels: left, lower, right, upper edge
// measured from the paper's lower-left corner.
struct WatermarkBox {
  int32_t x0 = 0;
  int32_t y0 = 0;
  int32_t x1 = 0;
  int32_t y1 = 0;
};

struct WatermarkSize {
  int32_t width = 0;
  int32_t length = 0;
};

struct WatermarkData;

struct WatermarkPageInfo {
  std::unique_ptr<CWMJobGenerator<CDeviceModelMgr>> generator;
  uint16_t pagesPerSheet = 1;
  int32_t resolution = 0;  // dots per inch, from dmPrintQuality
  IDeviceModelMgr* manager = nullptr;
  const DEVMODEW* devmode = nullptr;
  bool landscape = false;
  int16_t paperLength = 0;  // tenths of a millimetre
  int16_t paperWidth = 0;
  WatermarkBox imageableArea;  // micrometres
  HANDLE printer = nullptr;
  uint16_t pageIndex = 0;
  // When set, drawings are made on this memory DC instead of one
  // compatible with the printer's.
  HDC drawingDc = nullptr;

  // Fills the devmode fields from `dm` and the pages per sheet from the
  // manager.
  void Init(IDeviceModelMgr* mgr, const DEVMODEW* dm, const WatermarkBox& area, HANDLE printerHandle,
            uint16_t index);

  // A resolution the geometry can be computed at (above zero).
  bool HasUsableResolution() const { return resolution > 0; }

  bool IsOption(const char* feature, const char* option) const;
  uint16_t GetPagesPerSheet() const;

  bool IsNone() const;
  bool IsN2() const;
  bool IsN4() const;
  bool IsWhole() const;
  bool IsOff() const;
  bool IsBackground() const;
  bool IsMix() const;
  bool IsLandscape() const { return landscape; }
  bool IsSheetTurned() const;

  int32_t ToPixels(int32_t micrometres) const;
  static int32_t TenthsToPoints(int32_t tenths);
  std::string DeviceScaleText() const;

  WatermarkSize GetSheetPaperSize() const;
  WatermarkSize GetSheetPaperSizePixels() const;
  WatermarkBox GetSheetImageableArea() const;
  WatermarkBox GetSheetImageableAreaPixels() const;

  bool GetBookletSheetPaper(std::string& option) const;
  bool UsesOtherOutputPaper() const;
  int32_t GetFitScale() const;

  // The output paper's geometry; false (and zeros) when its lists cannot be
  // read or hold fewer numbers than are used.
  bool GetOutputImageableArea(WatermarkBox& box) const;
  bool GetOutputImageableAreaPixels(WatermarkBox& box) const;
  bool GetOutputPaperSize(WatermarkSize& size) const;

  // Appends the transform lines; false, with nothing appended, when the
  // resolution gives no usable page.
  bool MakeTransformChain(std::string& out) const;
  bool MakeImageTransforms(std::string& out) const;

  // The watermark blocks; each appends to `out` and appends nothing when
  // the page gets no drawing there.
  void MakePageSetupBlock(std::string& out) const;
  void MakeShowPageBlock(std::string& out) const;
  void MakeProcedureBlock(std::string& out) const;
  void MakeStandardBlock(std::string& out) const;
  void MakeSinglePageForegroundBlock(std::string& out) const;
  void MakeFittedBlock(std::string& out) const;
  void MakeTextBody(std::string& out) const;
  void MakeBitmapBody(std::string& out) const;

 private:
  bool WatermarkExists() const;
  bool LoadWatermark(WatermarkData& data) const;
  std::string MakeDrawing(const WatermarkSize& paper, const WatermarkBox& box) const;
  std::string SheetDrawing() const;
  void MakeBody(int32_t type, std::string& out) const;
  DWORD DevmodeSize() const;
  bool ReadDevmodeOption(const char* feature, std::string& option) const;
  bool OutputOption(std::string& option) const;
  bool TargetPaper(std::string& document, std::string& target) const;
  void AppendImageRotation(std::string& out) const;
  void AppendMirror(std::string& out) const;
};

}  // namespace Qvpf
