/*
 * Works out paper sizes, margins and printable areas in thousandths of a millimetre from the
 * attributes and current options of the device model, and derives the scale that fits one paper
 * onto another. An option name is first resolved to a real paper, then its geometry is loaded into
 * a CPaperInfo, and the input and output calculations start from that. The output size is built in
 * a fixed order: imageable area, margin shift, poster tiling. Sums are done in 64 bits and
 * narrowed at the end, so a result that does not fit is reported as a failure.
 */
#include "framework/paper/paperinfo.h"

#include <cstring>
#include <limits>
#include <vector>

#include "framework/manager/idevicemodelmgr.h"
#include "framework/paper/numbertext.h"
#include "framework/feature/featurenames.h"

namespace Qvpf {

namespace {


// 1/1200 inch to thousandths of a millimetre.
bool FromMasterUnits(int64_t value, int32_t& out) { return NarrowToInt32(value * 254 / 12, out); }

// A list attribute of a "PaperSize" option as numbers; false when it has
// fewer than `count` entries or one of them is not a number.
bool ReadNumberList(IDeviceModelMgr* manager, const std::string& option, const char* attribute, size_t count,
                    int32_t* values) {
  std::vector<std::string> texts;
  if (manager->GetOptionAttributeList(kPaperSize, option, attribute, texts) != S_OK) return false;
  // Surplus entries are ignored.
  if (texts.size() < count) return false;
  // A bad entry leaves the earlier values already written, so callers pass local arrays and use
  // them only on success.
  for (size_t i = 0; i < count; ++i)
    if (!LeadingDecimalToIntChecked(texts[i], values[i])) return false;
  return true;
}

// The text of a keyword attribute of a "PaperSize" option.
bool ReadTextAttribute(IDeviceModelMgr* manager, const std::string& option, const char* attribute, std::string& text) {
  DWORD type = 0;
  const BYTE* data = nullptr;
  DWORD size = 0;
  if (manager->GetOptionAttribute(kPaperSize, option.c_str(), attribute, &type, &data, &size) != S_OK ||
      data == nullptr)
    return false;
  const char* chars = reinterpret_cast<const char*>(data);
  // The attribute data need not end in a null character, so its size bounds the scan.
  size_t length = 0;
  while (length < size && chars[length] != '\0') ++length;
  text.assign(chars, length);
  return true;
}

bool SetSize(int64_t width, int64_t length, SIZEL& size) {
  int32_t w = 0;
  int32_t l = 0;
  // Both lengths are converted before either is stored, so a failure leaves the size as it was.
  // Negative results pass; GetFitScalePercent sorts them out.
  if (!NarrowToInt32(width, w) || !NarrowToInt32(length, l)) return false;
  size.cx = w;
  size.cy = l;
  return true;
}

}  // namespace

std::string ResolvePaperOption(IDeviceModelMgr* manager, const std::string& option) {
  if (option != kSameAsPaperSize || manager == nullptr) return option;
  std::string current;
  // When the current paper cannot be read, the placeholder name itself is returned, and later
  // attribute lookups are made with it.
  if (manager->GetOptionString(kPaperSize, current) != S_OK) return option;
  return current;
}

std::unique_ptr<CPaperInfo> CreatePaperInfo(IDeviceModelMgr* manager, const std::string& option) {
  if (manager == nullptr) return nullptr;
  auto info = std::make_unique<CPaperInfo>(manager, ResolvePaperOption(manager, option));
  // The result is not checked: the object is returned even when the geometry is missing, and its
  // two flags tell what was read.
  LoadPaperGeometry(*info);
  return info;
}

// Loads in two stages. A paper with a valid dimension but no usable imageable area returns false
// and still keeps its width and length.
bool LoadPaperGeometry(CPaperInfo& info) {
  if (info.m_manager == nullptr) return false;
  int32_t dimension[2] = {};
  if (!ReadNumberList(info.m_manager, info.m_option, "PaperDimension", 2, dimension)) return false;
  info.m_width = dimension[0];
  info.m_length = dimension[1];
  info.m_hasDimension = true;

  // Top, bottom, right, left edges.
  int32_t area[4] = {};
  if (!ReadNumberList(info.m_manager, info.m_option, "ImageableArea", 4, area)) return false;
  // The edges are measured from the lower left corner, unlike those of a FormRecord. On a 210000
  // by 297000 sheet the list 292000, 5000, 206000, 4000 gives a printable area of 202000 by
  // 287000, with margins of 5000 at top and bottom and 4000 at right and left.
  const int64_t top = area[0];
  const int64_t bottom = area[1];
  const int64_t right = area[2];
  const int64_t left = area[3];
  int32_t printableWidth = 0;
  int32_t printableLength = 0;
  int32_t rightMargin = 0;
  int32_t topMargin = 0;
  // Everything is narrowed before the first field is stored, so the margins are never half filled.
  if (!NarrowToInt32(right - left, printableWidth) || !NarrowToInt32(top - bottom, printableLength) ||
      !NarrowToInt32(info.m_width - right, rightMargin) || !NarrowToInt32(info.m_length - top, topMargin))
    return false;
  info.m_printableWidth = printableWidth;
  info.m_printableLength = printableLength;
  info.m_leftMargin = area[3];
  info.m_bottomMargin = area[1];
  info.m_rightMargin = rightMargin;
  info.m_topMargin = topMargin;
  info.m_hasImageableArea = true;
  return true;
}

// An option that cannot be read counts as not current. A negated call is therefore true in that
// case as well.
bool IsCurrentOption(IDeviceModelMgr* manager, const std::string& feature, const std::string& option) {
  if (manager == nullptr) return false;
  std::string current;
  if (manager->GetOptionString(feature, current) != S_OK) return false;
  return current == option;
}

bool GetCustomSizeAttribute(IDeviceModelMgr* manager, const std::string& attribute, int32_t& value) {
  if (manager == nullptr) return false;
  std::string text;
  if (!ReadTextAttribute(manager, "SpecifySize", attribute.c_str(), text)) return false;
  int32_t units = 0;
  if (!LeadingDecimalToIntChecked(text, units)) return false;
  // The attribute is in 1/1200 inch: 1200 units become 1200 * 254 / 12 = 25400, which is 25.4
  // millimetres.
  return FromMasterUnits(units, value);
}

bool GetPrintableOrigin(IDeviceModelMgr* manager, const std::string& option, int32_t& x, int32_t& y) {
  if (manager == nullptr) return false;
  std::string text;
  if (!ReadTextAttribute(manager, ResolvePaperOption(manager, option), "*PrintableOrigin:", text)) return false;
  // Each search starts at the previous hit, so the three marks must come in this order.
  // "(100,120)" yields 100 and 120 units, converted to 2116 and 2540 with the fraction cut off.
  const size_t open = text.find('(');
  const size_t comma = text.find(',', open == std::string::npos ? 0 : open);
  const size_t close = text.find(')', comma == std::string::npos ? 0 : comma);
  if (open == std::string::npos || comma == std::string::npos || close == std::string::npos) return false;
  int32_t ux = 0;
  int32_t uy = 0;
  int32_t cx = 0;
  int32_t cy = 0;
  if (!LeadingDecimalToIntChecked(text.substr(open + 1, comma - open - 1), ux) ||
      !LeadingDecimalToIntChecked(text.substr(comma + 1, close - comma - 1), uy) || !FromMasterUnits(ux, cx) ||
      !FromMasterUnits(uy, cy))
    return false;
  // Written only when both numbers are good. GetImageableArea depends on this to keep its fallback
  // margins.
  x = cx;
  y = cy;
  return true;
}

bool GetImageableArea(IDeviceModelMgr* manager, const std::string& option, const CPaperInfo& info, SIZEL& size) {
  if (manager == nullptr) return false;
  const std::string resolved = ResolvePaperOption(manager, option);
  // For this option the area comes straight from the option's edges, and neither the printable
  // origin nor the "Margins" option plays a part.
  if (IsCurrentOption(manager, "PDLKind", "PS")) {
    int32_t area[4] = {};
    if (!ReadNumberList(manager, resolved, "ImageableArea", 4, area)) return false;
    return SetSize(int64_t{area[2]} - area[3], int64_t{area[0]} - area[1], size);
  }

  // The printable origin stands for the margin on both sides of each axis.
  // An origin that cannot be read leaves the left and top margins of the
  // option's imageable area (or none).
  int32_t x = info.m_hasImageableArea ? info.m_leftMargin : 0;
  int32_t y = info.m_hasImageableArea ? info.m_topMargin : 0;
  if (resolved.compare(0, 3, "QVC") == 0) {
    // A common form has no origin of its own: that of the custom size.
    int32_t customX = 0;
    int32_t customY = 0;
    // Each axis falls back on its own, so one readable attribute is used even if the other is
    // missing.
    if (GetCustomSizeAttribute(manager, "*CustPrintableOriginX:", customX)) x = customX;
    if (GetCustomSizeAttribute(manager, "*CustPrintableOriginY:", customY)) y = customY;
  } else {
    // The result can be ignored because a failure leaves x and y at the margins set above.
    GetPrintableOrigin(manager, resolved, x, y);
  }

  if (IsCurrentOption(manager, "Margins", "None")) return SetSize(info.m_width, info.m_length, size);
  // With an origin of 4000 and 5000, a sheet of 210000 by 297000 leaves 202000 by 287000.
  return SetSize(int64_t{info.m_width} - 2 * int64_t{x}, int64_t{info.m_length} - 2 * int64_t{y}, size);
}

bool GetInputPrintableSize(IDeviceModelMgr* manager, const std::string& option, SIZEL& size) {
  std::unique_ptr<CPaperInfo> info = CreatePaperInfo(manager, option);
  if (!info) return false;
  // The caller's size is the starting value. If the imageable area cannot be found, it is handed
  // back unchanged and the call still succeeds; GetFitScalePercent passes zeros and then reports
  // no scale.
  SIZEL result = size;
  GetImageableArea(manager, info->m_option, *info, result);
  if (IsCurrentOption(manager, "ImageableAreaSetting", "On") && IsCurrentOption(manager, "SpecifyMargins", "On") &&
      IsCurrentOption(manager, "PDLKind", "QDN") && IsCurrentOption(manager, "Margins", "Standard")) {
    // Uses the four separate margins instead of doubling one per axis. A width of 210000 with
    // margins of 4000 and 6000 gives 200000.
    if (!SetSize(int64_t{info->m_width} - info->m_leftMargin - info->m_rightMargin,
                 int64_t{info->m_length} - info->m_topMargin - info->m_bottomMargin, result))
      return false;
  }
  size = result;
  return true;
}

bool GetPosterTileCount(IDeviceModelMgr* manager, uint16_t& columns, uint16_t& rows) {
  if (manager == nullptr) return false;
  std::string mode;
  if (manager->GetOptionString("PosterMode", mode) != S_OK) return false;
  const size_t x = mode.find('x');
  // The second test rejects a text that ends with the "x". "2x3" means two columns and three rows.
  if (x == std::string::npos || x + 1 >= mode.size()) return false;
  int32_t c = 0;
  int32_t r = 0;
  if (!LeadingDecimalToIntChecked(mode.substr(0, x), c) || !LeadingDecimalToIntChecked(mode.substr(x + 1), r))
    return false;
  // The upper limits protect the narrowing to 16 bits.
  if (c <= 0 || r <= 0 || c > 0xFFFF || r > 0xFFFF) return false;
  columns = static_cast<uint16_t>(c);
  rows = static_cast<uint16_t>(r);
  return true;
}

bool GetOutputPrintableSize(IDeviceModelMgr* manager, const std::string& option, SIZEL& size) {
  std::unique_ptr<CPaperInfo> info = CreatePaperInfo(manager, option);
  if (!info) return false;
  int64_t width = info->m_printableWidth;
  int64_t length = info->m_printableLength;
  SIZEL area = {};
  // On failure the printable size loaded with the geometry remains in use.
  if (GetImageableArea(manager, info->m_option, *info, area)) {
    width = area.cx;
    length = area.cy;
  }

  // Margin shift: the shifted side loses the shift instead of its margin
  // when the margin is the smaller. A shift that cannot be read shifts
  // nothing.
  int32_t shiftSetting = 0;
  if (IsCurrentOption(manager, "MarginShiftAutoFit", "On") &&
      !IsCurrentOption(manager, "MarginShiftPosition", "NoShift") && !IsCurrentOption(manager, "PDLKind", "PS") &&
      manager->GetOptionInt("MarginShiftSide1", shiftSetting) == S_OK) {
    // The factor of 100 brings the setting to thousandths of a millimetre, so 80 becomes a shift
    // of 8000.
    const int64_t shift = int64_t{shiftSetting} * 100;
    std::string position;
    // If this read fails, the position is empty, matches no case and leaves the size alone.
    manager->GetOptionString("MarginShiftPosition", position);
    if (position == "Landscape_Left" || position == "Portrait_Bottom") {
      // A shift within the margin costs no space. With a length of 297000 and margins of 5000, a
      // shift of 3000 changes nothing, while one of 8000 leaves 297000 - 5000 - 8000 = 284000.
      if (info->m_bottomMargin < shift) length = int64_t{info->m_length} - info->m_topMargin - shift;
    } else if (position == "Landscape_Right" || position == "Portrait_Top") {
      if (info->m_topMargin < shift) length = int64_t{info->m_length} - info->m_bottomMargin - shift;
    } else if (position == "Portrait_Left" || position == "Landscape_Top") {
      if (info->m_leftMargin < shift) width = int64_t{info->m_width} - info->m_rightMargin - shift;
    } else if (position == "Portrait_Right" || position == "Landscape_Bottom") {
      if (info->m_rightMargin < shift) width = int64_t{info->m_width} - info->m_leftMargin - shift;
    }
  }

  // Poster: the output is the whole tiled picture; one column of two rows
  // turns the sheet.
  uint16_t columns = 0;
  uint16_t rows = 0;
  if (IsCurrentOption(manager, "PageLayout", "Poster") && GetPosterTileCount(manager, columns, rows)) {
    if (columns == 1 && rows == 2) {
      // The old width is saved because the next line overwrites it. A page of 200000 by 287000
      // becomes 287000 by 400000, whereas two columns of two rows would give 400000 by 574000.
      const int64_t oldWidth = width;
      width = length;
      length = oldWidth * 2;
    } else {
      width *= columns;
      length *= rows;
    }
  }
  return SetSize(width, length, size);
}

// A result of 0 means that no scale could be worked out, or that the output has no extent along
// one axis.
int32_t GetFitScalePercent(IDeviceModelMgr* manager, const std::string& inputOption, const std::string& outputOption) {
  SIZEL input = {};
  SIZEL output = {};
  if (!GetInputPrintableSize(manager, inputOption, input) || !GetOutputPrintableSize(manager, outputOption, output))
    return 0;
  // A printable size of 0 (or less) has no scale.
  if (input.cx <= 0 || input.cy <= 0 || output.cx < 0 || output.cy < 0) return 0;
  auto axis = [](LONG out, LONG in) {
    // Computes tenths of a percent and adds half a percent, so the division by 10 below rounds to
    // the nearest whole percent. An output of 706 on an input of 1000 gives 711 and then 71.
    const float value = static_cast<float>(out) * 1000.0f / static_cast<float>(in) + 5.0f;
    // The largest float below 2^31 keeps the conversion defined.
    const float limit = 2147483520.0f;
    const int32_t whole = value >= limit ? static_cast<int32_t>(limit) : static_cast<int32_t>(value);
    return whole / 10;
  };
  const int32_t across = axis(output.cx, input.cx);
  const int32_t down = axis(output.cy, input.cy);
  // The smaller scale is taken so that the page fits in both directions.
  return across < down ? across : down;
}

}  // namespace Qvpf
