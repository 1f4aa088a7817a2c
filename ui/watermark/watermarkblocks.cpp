// The watermark blocks of one page: the page-setup block (a background
// watermark, drawn before the page's marks), the show-page block (drawn over
// them) and the procedure block that defines DrawWatermark once per job.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "framework/rules/settingsqueries.h"
#include "ui/watermark/watermarkinfo.h"
#include "ui/watermark/watermarkpageinfo.h"

namespace Qvpf {

namespace {

// Formats one line and ends it with CR LF. snprintf returns the length it wanted, not what it
// stored, so text beyond 159 characters is cut there; a formatting error adds nothing.
template <typename... Args>
void AppendBlockLine(std::string& out, const char* format, Args... args) {
  char line[160];
  int n = std::snprintf(line, sizeof line, format, args...);
  if (n < 0) return;
  out.append(line, static_cast<size_t>(n) < sizeof line ? static_cast<size_t>(n) : sizeof line - 1);
  out += "\r\n";
}

bool DrawsText(int32_t type) { return type == kWatermarkText || type == kWatermarkTimeStamp; }

}  // namespace

bool WatermarkPageInfo::WatermarkExists() const { return HasWatermarkName(manager); }

bool WatermarkPageInfo::LoadWatermark(WatermarkData& data) const {
  CWatermarkInfo info(manager);
  return info.GetWatermarkData(data);
}

// An existing drawing DC takes precedence over the printer. Without a generator the drawing is
// empty, and callers still write their surrounding operators.
std::string WatermarkPageInfo::MakeDrawing(const WatermarkSize& paper, const WatermarkBox& box) const {
  if (!generator) return {};
  DEVMODEW* dm = const_cast<DEVMODEW*>(devmode);
  if (drawingDc != nullptr) return generator->MakeDrawingOnDC(manager, paper, box, drawingDc, dm);
  return generator->MakeDrawing(manager, paper, box, printer, dm);
}

std::string WatermarkPageInfo::SheetDrawing() const {
  return MakeDrawing(GetSheetPaperSize(), GetSheetImageableArea());
}

void WatermarkPageInfo::MakePageSetupBlock(std::string& out) const {
  if (!WatermarkExists() || !IsBackground()) return;
  if (IsOption("WatermarkFirstPageOnly", "On") && pageIndex != 0) return;
  // With 4 pages per sheet, only pages 0, 4, 8 and so on pass, so the background comes once per
  // sheet. The zero test protects the modulo.
  if (IsWhole() && pagesPerSheet != 0 && pageIndex % pagesPerSheet != 0) return;
  if (UsesOtherOutputPaper()) {
    MakeFittedBlock(out);
  } else {
    MakeStandardBlock(out);
  }
}

void WatermarkPageInfo::MakeShowPageBlock(std::string& out) const {
  if (!WatermarkExists() || IsBackground()) return;
  // Page 0 always passes. With 4 pages per sheet, IsWhole() lets pages 1 to 3 through and stops
  // from page 4, while IsOff() stops every page after 0. One page per sheet also stops them all.
  if (IsOption("WatermarkFirstPageOnly", "On") && pageIndex != 0) {
    if (IsWhole() && pagesPerSheet != 1 && pageIndex >= pagesPerSheet) return;
    if ((IsOff() && pagesPerSheet != 1) || pagesPerSheet == 1) return;
  }
  if (UsesOtherOutputPaper()) {
    MakeFittedBlock(out);
  } else if (pagesPerSheet == 1 && !IsMix()) {
    MakeSinglePageForegroundBlock(out);
  } else {
    MakeStandardBlock(out);
  }
}

void WatermarkPageInfo::MakeProcedureBlock(std::string& out) const {
  if (!WatermarkExists() || pageIndex != 0) return;
  WatermarkData data{};
  // MakeTextBody calls the procedure by name under the same IsMix() and IsOff() conditions; change
  // them together, or a page may call a name that was never defined.
  if (!LoadWatermark(data) || IsMix() || !DrawsText(data.type) || !IsOff()) return;
  out += "\r\n";
  // currentglobal leaves the old allocation mode on the stack for the closing setglobal. Global
  // memory is untouched by restore, so the definition outlives a page's save and restore.
  out += "currentglobal true setglobal globaldict /";
  out += "DrawWatermark";
  out += " {\r\n";
  out += "gsave\r\n";
  out += SheetDrawing();
  out += "grestore} put setglobal\r\n";
}

void WatermarkPageInfo::MakeBody(int32_t type, std::string& out) const {
  if (DrawsText(type)) {
    MakeTextBody(out);
  } else {
    MakeBitmapBody(out);
  }
}

void WatermarkPageInfo::MakeStandardBlock(std::string& out) const {
  WatermarkData data{};
  // All checks come before the first output, so each gsave gets its grestore.
  if (!WatermarkExists() || !LoadWatermark(data) || !HasUsableResolution()) return;
  out += "gsave\r\n";
  MakeTransformChain(out);
  MakeBody(data.type, out);
  out += "grestore\r\n";
}

void WatermarkPageInfo::MakeSinglePageForegroundBlock(std::string& out) const {
  WatermarkData data{};
  if (!WatermarkExists() || !LoadWatermark(data) || !IsNone() || IsBackground() || !HasUsableResolution()) return;
  // Drops the page's clip and matrix, so what follows starts from the default page coordinates;
  // the final grestore brings them back.
  out += "gsave\r\ninitclip\r\ninitmatrix\r\n";
  if (landscape) {
    out += "90 rotate\r\n";
  } else {
    // Moves the origin to the top of the sheet, so that the negative y scale below makes y run
    // downwards. A length of 297000 gives 841.89 points, written as 842. Landscape needs no shift,
    // because the rotation and the flip already point both axes into the sheet.
    float points = static_cast<float>(GetSheetPaperSize().length);
    points = points * 72.0f;
    points = points / 25.4f;
    points = points / 1000.0f;
    AppendBlockLine(out, "0 %d %s", static_cast<int32_t>(static_cast<double>(points) + 0.5), "translate");
  }
  std::string scale = DeviceScaleText();
  AppendBlockLine(out, "%s -%s %s", scale.c_str(), scale.c_str(), "scale");
  WatermarkBox area = GetSheetImageableAreaPixels();
  // The box holds two corners, while rectclip wants a corner, a width and a height.
  AppendBlockLine(out, "%d %d %d %d rectclip", area.x0, area.y0, area.x1 - area.x0, area.y1 - area.y0);
  MakeImageTransforms(out);
  MakeBody(data.type, out);
  out += "grestore\r\n";
}

void WatermarkPageInfo::MakeTextBody(std::string& out) const {
  if (!IsMix() && IsOff()) {
    out += "DrawWatermark\r\n";
    return;
  }
  // Appended without formatting, so both percent signs reach the output and the line is a
  // PostScript comment that draws nothing.
  out += "%%DrawWatermark\r\n";
  out += SheetDrawing();
  out += "\r\n";
}

void WatermarkPageInfo::MakeBitmapBody(std::string& out) const {
  out += SheetDrawing();
  out += "\r\n";
}

void WatermarkPageInfo::MakeFittedBlock(std::string& out) const {
  WatermarkData data{};
  if (!LoadWatermark(data) || !HasUsableResolution()) return;
  const double a = GetFitScale() / 100.0;
  WatermarkBox o;
  // A page that cannot be scaled, or an output paper without its geometry,
  // gets no block.
  if (!(a > 0.0) || !GetOutputImageableAreaPixels(o)) return;
  const WatermarkBox in = GetSheetImageableAreaPixels();
  const bool whole = IsWhole();
  WatermarkSize outputPaper;
  WatermarkBox outputArea;
  if (whole && (!GetOutputPaperSize(outputPaper) || !GetOutputImageableArea(outputArea))) return;

  out += "gsave\r\n";
  // Dividing by a expresses output pixels in the page's unscaled units: 4800 at 50 percent becomes
  // 9600.
  const int32_t w = static_cast<int32_t>((o.x1 - o.x0) / a + 0.5);
  const int32_t h = static_cast<int32_t>((o.y1 - o.y0) / a + 0.5);
  // Half the difference between the two widths, forced to zero or below. With 9600 from above and
  // a sheet area 9400 wide, x is -100, leaving 100 on either side.
  const int32_t x = -std::abs(static_cast<int32_t>((o.x1 - o.x0) * 0.5 / a - (in.x1 - in.x0) * 0.5 + 0.5));
  const int32_t y = -std::abs(static_cast<int32_t>((o.y1 - o.y0) * 0.5 / a - (in.y1 - in.y0) * 0.5 + 0.5));
  AppendBlockLine(out, "%d %d %d %d rectclip", x, y, w, h);
  if (whole) {
    // The shift is already divided by a, so it must precede the scale. With o.x0 100, a 0.5 and x
    // -100 it is -300, and o.x0 then lands at 2 * 100 - 300 = -100, the clip's corner.
    AppendBlockLine(out, "%.0f %.0f %s", x - o.x0 / a, y - o.y0 / a, "translate");
    AppendBlockLine(out, "%.2f %.2f %s", 1.0 / a, 1.0 / a, "scale");
    out += MakeDrawing(outputPaper, outputArea);
  } else {
    AppendBlockLine(out, "%d %d %s", -o.x0, -o.y0, "translate");
    if (DrawsText(data.type) && !IsMix()) {
      out += "DrawWatermark\r\n";
    } else if (DrawsText(data.type)) {
      // The procedure is not defined with mixed paper sizes: drawn here.
      out += "%%DrawWatermark\r\n";
      out += SheetDrawing();
    } else {
      out += SheetDrawing();
    }
  }
  // The leading line break keeps grestore apart from a drawing that does not end its own last
  // line.
  out += "\r\ngrestore\r\n";
}

}  // namespace Qvpf
