/*
 * Works out how a watermark lies on the printed sheet and writes the matching PostScript
 * coordinate changes. Init has to run first: it keeps the manager and the DEVMODE and takes
 * resolution, orientation and paper size from the latter. The option questions are asked anew at
 * each call, and from their answers the size and area methods derive the sheet as it is turned, in
 * micrometres or pixels. MakeTransformChain and MakeImageTransforms append the resulting operators
 * to the caller's text.
 */
#include "ui/watermark/watermarkpageinfo.h"

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "framework/paper/paperinfo.h"
#include "framework/rules/finishingrules.h"

namespace Qvpf {

namespace {

void AppendLine(std::string& out, const char* text) {
  out += text;
  out += "\r\n";
}

// A line over 127 characters is cut to fit the buffer and still gets its line end; a formatting
// error appends nothing.
template <typename... Args>
void AppendFormat(std::string& out, const char* format, Args... args) {
  char line[128];
  int n = std::snprintf(line, sizeof line, format, args...);
  if (n < 0) return;
  out.append(line, static_cast<size_t>(n) < sizeof line ? static_cast<size_t>(n) : sizeof line - 1);
  out += "\r\n";
}

}  // namespace

// With a null DEVMODE the resolution, orientation and paper fields keep their earlier values. The
// page count comes last because it is read through the manager stored above.
void WatermarkPageInfo::Init(IDeviceModelMgr* mgr, const DEVMODEW* dm, const WatermarkBox& area,
                             HANDLE printerHandle, uint16_t index) {
  manager = mgr;
  devmode = dm;
  imageableArea = area;
  printer = printerHandle;
  pageIndex = index;
  if (dm != nullptr) {
    resolution = static_cast<int32_t>(dm->dmPrintQuality);
    landscape = dm->dmOrientation == 2;
    paperLength = dm->dmPaperLength;
    paperWidth = dm->dmPaperWidth;
  }
  pagesPerSheet = GetPagesPerSheet();
}

// The private driver data follows the public part, so both lengths make up the size.
DWORD WatermarkPageInfo::DevmodeSize() const {
  if (devmode == nullptr) return 0;
  return static_cast<DWORD>(devmode->dmSize) + devmode->dmDriverExtra;
}

bool WatermarkPageInfo::ReadDevmodeOption(const char* feature, std::string& option) const {
  if (manager == nullptr) return false;
  const char* text = nullptr;
  if (manager->GetOptionFromDevmode(devmode, DevmodeSize(), feature, &text) != S_OK || text == nullptr) return false;
  option = text;
  return true;
}

// The manager's current setting wins; the DEVMODE is asked only when that read fails. An
// unreadable or empty setting equals no option, so IsWhole and IsOff can both be false and neither
// may stand for the negation of the other.
bool WatermarkPageInfo::IsOption(const char* feature, const char* option) const {
  if (manager == nullptr) return false;
  std::string current;
  if (manager->GetOptionString(feature, current) != S_OK) {
    if (!ReadDevmodeOption(feature, current)) return false;
  }
  if (current.empty()) return false;
  return current == option;
}

// Falls back to 1 for an unreadable or unlisted layout, where IsNone is false; the two tests are
// therefore not interchangeable.
uint16_t WatermarkPageInfo::GetPagesPerSheet() const {
  std::string option;
  if (manager == nullptr || manager->GetOptionString("MultipleUp", option) != S_OK) return 1;
  if (option == "2Up") return 2;
  if (option == "4Up") return 4;
  if (option == "6Up") return 6;
  if (option == "9Up") return 9;
  if (option == "16Up") return 16;
  return 1;
}

bool WatermarkPageInfo::IsNone() const { return IsOption("MultipleUp", "None"); }
bool WatermarkPageInfo::IsN2() const { return IsOption("MultipleUp", "2Up") || IsOption("MultipleUp", "6Up"); }
bool WatermarkPageInfo::IsN4() const {
  return IsOption("MultipleUp", "4Up") || IsOption("MultipleUp", "9Up") || IsOption("MultipleUp", "16Up");
}
bool WatermarkPageInfo::IsWhole() const { return IsOption("wmRepeatOnWholePage", "On"); }
bool WatermarkPageInfo::IsOff() const { return IsOption("wmRepeatOnWholePage", "Off"); }
bool WatermarkPageInfo::IsBackground() const { return IsOption("WatermarkOptions", "Background"); }
bool WatermarkPageInfo::IsMix() const { return IsOption("EnableMixSizePrint", "True"); }

// True when exactly one of the two holds: landscape, or a 2-up or 6-up layout with the watermark
// on the whole sheet. Portrait 2-up on the whole sheet is turned, landscape 2-up is not, as the
// two turns cancel out.
bool WatermarkPageInfo::IsSheetTurned() const {
  bool wholeN2 = IsWhole() && IsN2();
  return (wholeN2 && !landscape) || (!wholeN2 && landscape);
}

// 210000 micrometres at 600 dpi give 126000000, then 4960.63 and, rounded, 4961. The product is
// formed in 32 unsigned bits and must stay below 2^32, which at 1200 dpi allows 3579139
// micrometres.
int32_t WatermarkPageInfo::ToPixels(int32_t micrometres) const {
  uint32_t product = static_cast<uint32_t>(micrometres) * static_cast<uint32_t>(resolution);
  float value = static_cast<float>(product);
  value = value / 1000.0f;
  value = value / 25.4f;
  return static_cast<int32_t>(static_cast<double>(value) + 0.5);
}

int32_t WatermarkPageInfo::TenthsToPoints(int32_t tenths) {
  return static_cast<int32_t>(tenths / 10.0 / static_cast<double>(25.4f) * 72.0 + 0.5);
}

// Points per pixel with two decimals, "0.12" at 600 dpi. The decimal point follows the process's C
// locale, and PostScript needs a dot.
std::string WatermarkPageInfo::DeviceScaleText() const {
  float scale = 72.0f / static_cast<float>(static_cast<uint32_t>(resolution));
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(scale));
  return text;
}

// The DEVMODE counts in tenths of a millimetre, so times 100 gives micrometres: 2100 becomes
// 210000.
WatermarkSize WatermarkPageInfo::GetSheetPaperSize() const {
  WatermarkSize size{paperWidth * 100, paperLength * 100};
  if (IsSheetTurned()) std::swap(size.width, size.length);
  return size;
}

WatermarkSize WatermarkPageInfo::GetSheetPaperSizePixels() const {
  WatermarkSize size = GetSheetPaperSize();
  return {ToPixels(size.width), ToPixels(size.length)};
}

WatermarkBox WatermarkPageInfo::GetSheetImageableArea() const {
  if (IsSheetTurned()) return {imageableArea.y0, imageableArea.x0, imageableArea.y1, imageableArea.x1};
  return imageableArea;
}

WatermarkBox WatermarkPageInfo::GetSheetImageableAreaPixels() const {
  WatermarkBox box = GetSheetImageableArea();
  return {ToPixels(box.x0), ToPixels(box.y0), ToPixels(box.x1), ToPixels(box.y1)};
}

bool WatermarkPageInfo::GetBookletSheetPaper(std::string& option) const {
  if (pagesPerSheet != 1 || manager == nullptr) return false;
  std::string output;
  if (manager->GetOptionString("BookletOutputPaperSize", output) != S_OK) return false;
  std::string paper;
  if (!ReadDevmodeOption("PaperSize", paper)) return false;
  return Qvpf::GetBookletSheetSize(manager, paper, output, option);
}

// The booklet layout goes before fitting to a new page; with neither, the target is the document's
// own paper.
bool WatermarkPageInfo::TargetPaper(std::string& document, std::string& target) const {
  if (!ReadDevmodeOption("PaperSize", document)) return false;
  if (IsOption("BookletLayout", "On")) return GetBookletSheetPaper(target);
  const char* feature = IsOption("FitToNewPage", "On") ? "OutputPaperSize" : "PaperSize";
  // Otherwise the placeholder text could be compared as if it were a paper name and count as a
  // different paper.
  if (IsOption("OutputPaperSize", "SameAsPaperSize")) feature = "PaperSize";
  return ReadDevmodeOption(feature, target);
}

bool WatermarkPageInfo::UsesOtherOutputPaper() const {
  if (pagesPerSheet != 1) return false;
  std::string document;
  std::string target;
  if (!TargetPaper(document, target)) return false;
  return document != target;
}

int32_t WatermarkPageInfo::GetFitScale() const {
  std::string document;
  std::string target;
  if (!TargetPaper(document, target)) return 0;
  return GetFitScalePercent(manager, document, target);
}

bool WatermarkPageInfo::OutputOption(std::string& option) const {
  if (manager == nullptr) return false;
  if (IsOption("BookletLayout", "On")) {
    // The result is not tested here: an option still empty is refused by the last line, so callers
    // pass in an empty string.
    GetBookletSheetPaper(option);
  } else if (manager->GetOptionString("OutputPaperSize", option) != S_OK) {
    return false;
  }
  if (option == "SameAsPaperSize" && manager->GetOptionString("PaperSize", option) != S_OK) return false;
  return !option.empty();
}

bool WatermarkPageInfo::GetOutputImageableArea(WatermarkBox& box) const {
  box = {};
  if (!UsesOtherOutputPaper()) {
    box = GetSheetImageableArea();
    return true;
  }
  std::string option;
  std::vector<std::string> items;
  if (!OutputOption(option) || manager->GetOptionAttributeList("PaperSize", option, "ImageableArea", items) != S_OK ||
      items.size() < 4) {
    return false;
  }
  int32_t n[4];
  for (int i = 0; i < 4; ++i) n[i] = std::atoi(items[static_cast<size_t>(i)].c_str());
  // The attribute lists y1, y0, x1, x0. The items 200, 10, 100, 5 become the box 5, 10, 100, 200
  // in portrait and, with the axes exchanged, 10, 5, 200, 100 in landscape.
  box = landscape ? WatermarkBox{n[1], n[3], n[0], n[2]} : WatermarkBox{n[3], n[1], n[2], n[0]};
  return true;
}

bool WatermarkPageInfo::GetOutputImageableAreaPixels(WatermarkBox& box) const {
  if (!GetOutputImageableArea(box)) return false;
  box = {ToPixels(box.x0), ToPixels(box.y0), ToPixels(box.x1), ToPixels(box.y1)};
  return true;
}

bool WatermarkPageInfo::GetOutputPaperSize(WatermarkSize& size) const {
  size = {};
  if (!UsesOtherOutputPaper()) {
    size = GetSheetPaperSize();
    return true;
  }
  std::string option;
  std::vector<std::string> items;
  if (!OutputOption(option) ||
      manager->GetOptionAttributeList("OutputPaperSize", option, "PaperDimension", items) != S_OK ||
      items.size() < 2) {
    return false;
  }
  size = {std::atoi(items[0].c_str()), std::atoi(items[1].c_str())};
  if (landscape) std::swap(size.width, size.length);
  return true;
}

// "Portrait" and "Landscape" limit the turn to pages of that orientation. A background watermark
// is turned only in a multi-page layout where it covers the whole sheet.
void WatermarkPageInfo::AppendImageRotation(std::string& out) const {
  if (IsMix() || IsOption("ImageRotation", "Off")) return;
  if (IsBackground() && (pagesPerSheet == 1 || !IsWhole())) return;
  if (landscape && IsOption("ImageRotation", "Portrait")) return;
  if (!landscape && IsOption("ImageRotation", "Landscape")) return;
  WatermarkSize size = GetSheetPaperSizePixels();
  // Moving the origin to the opposite corner first brings the turned page back onto the sheet: x,
  // y lands at width - x, length - y.
  AppendFormat(out, "%d %d %s", size.width, size.length, "translate");
  AppendLine(out, "180 rotate");
}

// Flips y in landscape and x in portrait, each after a shift by the sheet's size so that the image
// stays on the sheet.
void WatermarkPageInfo::AppendMirror(std::string& out) const {
  if (IsMix() || IsOption("MirroringImage", "False") || IsBackground()) return;
  WatermarkSize size = GetSheetPaperSizePixels();
  if (landscape) {
    AppendFormat(out, "0 %d %s", size.length, "translate");
    AppendFormat(out, "1 -1 %s", "scale");
  } else {
    AppendFormat(out, "%d 0 %s", size.width, "translate");
    AppendFormat(out, "-1 1 %s", "scale");
  }
}

bool WatermarkPageInfo::MakeImageTransforms(std::string& out) const {
  if (!HasUsableResolution()) return false;
  AppendImageRotation(out);
  AppendMirror(out);
  return true;
}

bool WatermarkPageInfo::MakeTransformChain(std::string& out) const {
  if (!HasUsableResolution()) return false;
  const bool none = IsNone();
  const bool n2 = IsN2();
  const bool n4 = IsN4();
  const bool whole = IsWhole();
  const bool off = IsOff();
  const bool bg = IsBackground();
  const bool mix = IsMix();
  const bool land = landscape;
  const bool chain = !none && (whole || !bg);
  WatermarkBox area = GetSheetImageableAreaPixels();

  // The minus signs are part of the format, so an area starting at 100, 100 gives "-100 -100
  // translate" and the edges must not be negative.
  if (none || (off && bg) || (!off && mix)) AppendFormat(out, "-%d -%d %s", area.x0, area.y0, "translate");
  // This discards the matrix and clip set so far, the translate above included, so it must precede
  // the steps below, which count from the default space in points.
  if (!none && whole) {
    AppendLine(out, "initclip");
    AppendLine(out, "initmatrix");
  }
  const bool rotate = (n4 && land) || (n2 && !land && whole) || (n2 && land && !whole);
  if (chain && !rotate && !(mix && land)) {
    // The height of the sheet as it lies, for moving the origin to its top edge: A4 portrait in
    // 4-up gives 2970 and "0 842 translate".
    int32_t tenths = (whole && n2) ? (land ? paperLength : paperWidth) : (land ? paperWidth : paperLength);
    AppendFormat(out, "0 %d %s ", TenthsToPoints(tenths), "translate");
  }
  // Together with the negative y scale below, the quarter turn just exchanges x and y; coordinates
  // stay positive, so this case needs no translate.
  if (chain && rotate) AppendFormat(out, "90 %s ", "rotate");
  if (chain) {
    std::string scale = DeviceScaleText();
    // From here on units are pixels and y runs downwards.
    AppendFormat(out, "%s -%s %s", scale.c_str(), scale.c_str(), "scale");
  }
  if (none || whole) {
    // rectclip takes width and height, not the far corner, hence the differences.
    AppendFormat(out, "%d %d %d %d rectclip", area.x0, area.y0, area.x1 - area.x0, area.y1 - area.y0);
  }
  // These come after the scale because they write pixel distances, and after the clip so that it
  // is not turned or mirrored with the image.
  AppendImageRotation(out);
  AppendMirror(out);
  return true;
}

}  // namespace Qvpf
