/*
 * Turns stored favorite values into the text the tree shows, working from its arguments alone and
 * keeping no state. A number takes two steps: MeasureOfFeature picks a unit kind and decimal
 * counts from the feature's name, then FormatFavoriteMeasure applies them in the user's units. A
 * font record is unpacked from hexadecimal text into separate fields, so that a caller can compare
 * and show them one by one.
 */
#include "ui/favorites/tree/favnodetext.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "framework/util/strutil.h"
#include "ui/display/measurevalue.h"

namespace Qvpf {
namespace {

// These follow the LOGFONTW layout: 28 bytes of numbers and flags, then 32 UTF-16 units of face
// name, so 28 + 2 * 32 = 92.
constexpr size_t kLogFontBytes = 92;
constexpr size_t kFaceNameUnits = 32;
constexpr size_t kFaceNameOffset = 28;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads the lowest byte first and shifts in unsigned arithmetic: F4 FF FF FF becomes 0xFFFFFFF4,
// which is -12.
int32_t ReadInt32(const unsigned char* bytes) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | bytes[i];
  return static_cast<int32_t>(v);
}

}  // namespace

FavoriteMeasure MeasureOfFeature(const std::string& feature) {
  static constexpr std::string_view kTenths1[] = {"LeftRightShift", "UpDownShift", "Margins_Left", "Margins_Right",
                                                  "Margins_Top",    "Margins_Bottom", "TrimWidth"};
  static constexpr std::string_view kTenths0[] = {"MarginShiftSide1", "MarginShiftSide2", "wmHorizontal",
                                                  "wmVertical",       "CenterMarginWidth", "CreepMarginSize"};
  static constexpr std::string_view kHundredths2[] = {"NormalPaperCreepSize", "ThickPaperCreepSize", "CreepSize"};
  FavoriteMeasure m;
  for (std::string_view f : kTenths1)
    if (feature == f) return {FavoriteMeasure::kTenthMillimetre, 1, 2, false};
  // "MarginsEntry1_Left" .. "MarginsEntry6_Bottom".
  if (feature.size() > 14 && feature.compare(0, 12, "MarginsEntry") == 0 && feature[12] >= '1' &&
      feature[12] <= '6' && feature[13] == '_') {
    // "MarginsEntry1_" has 14 characters, so the side begins at index 14; the size test above
    // ensures that something follows.
    const std::string side = feature.substr(14);
    if (side == "Left" || side == "Right" || side == "Top" || side == "Bottom")
      return {FavoriteMeasure::kTenthMillimetre, 1, 2, false};
  }
  if (feature == "TabMarginShiftValue") return {FavoriteMeasure::kTenthMillimetre, 1, 1, true};
  for (std::string_view f : kTenths0)
    if (feature == f) return {FavoriteMeasure::kTenthMillimetre, 0, 1, false};
  for (std::string_view f : kHundredths2)
    if (feature == f) return {FavoriteMeasure::kHundredthMillimetre, 2, 3, false};
  if (feature == "ScaleHorizontal" || feature == "ScaleVertical") return {FavoriteMeasure::kHundredths, 0, 0, false};
  return m;
}

WString FormatFavoriteMeasure(int32_t value, const FavoriteMeasure& measure, const std::string& units) {
  char text[kMeasureTextSize] = {};
  const bool negative = value < 0;
  // Widening before the negation matters: the lowest 32-bit value has no positive counterpart in
  // 32 bits.
  const int64_t magnitude = negative ? -static_cast<int64_t>(value) : value;
  switch (measure.kind) {
    case FavoriteMeasure::kPlain:
      std::snprintf(text, sizeof text, "%d", value);
      return Utf8ToWide(text);
    case FavoriteMeasure::kHundredths:
      // The sign is written apart from the digits because -5 / 100 is 0 and would lose it: -5
      // gives "-0.05" and 12345 gives "123.45".
      std::snprintf(text, sizeof text, "%s%lld%c%02lld", negative ? "-" : "", static_cast<long long>(magnitude / 100),
                    '.', static_cast<long long>(magnitude % 100));
      return Utf8ToWide(text);
    default:
      break;
  }
  const bool inches = units == "Inches" && !measure.millimetresAlways;
  if (!inches && units != "Millimeter" && !measure.millimetresAlways) return WString();
  // Both length kinds are brought to micrometres: 125 tenths of a millimetre become 12500, and 125
  // hundredths become 1250.
  const int64_t micrometres = magnitude * (measure.kind == FavoriteMeasure::kTenthMillimetre ? 100 : 10);
  const MeasureValue record = MeasureOfMetric(static_cast<uint64_t>(micrometres), true);
  const int decimals = inches ? measure.inchDecimals : measure.millimetreDecimals;
  if (!FormatMeasureValue(record, text, decimals, inches ? kMeasureInches : kMeasureMillimetres))
    return WString();
  WString shown = Utf8ToWide(text);
  if (negative) shown.insert(shown.begin(), WCH('-'));
  return shown;
}

WString FormatDelayedPrintTime(int32_t value) {
  char text[32];
  // The value 0x0D1E, for example, has 0x0D in the hour byte and 0x1E in the minute byte and shows
  // "13:30".
  std::snprintf(text, sizeof text, "%d:%d", (value >> 8) & 0xFF, value & 0xFF);
  return Utf8ToWide(text);
}

WString MaskSecuredValue(const WString& value) { return WString(value.size(), WCH('*')); }

bool DecodeFavoriteFont(const std::string& hex, FavoriteFont& font) {
  // The exact length makes each index in the loop below valid.
  if (hex.size() != kLogFontBytes * 2) return false;
  unsigned char bytes[kLogFontBytes];
  for (size_t i = 0; i < kLogFontBytes; ++i) {
    const int high = HexDigit(hex[2 * i]);
    const int low = HexDigit(hex[2 * i + 1]);
    // Nothing has been written to `font` yet, so after a failure it still holds what the caller
    // put in it.
    if (high < 0 || low < 0) return false;
    bytes[i] = static_cast<unsigned char>(high * 16 + low);
  }
  font.height = ReadInt32(bytes);
  font.weight = ReadInt32(bytes + 16);
  font.italic = bytes[20] != 0;
  font.faceName.clear();
  for (size_t i = 0; i < kFaceNameUnits; ++i) {
    const auto unit = static_cast<WCHAR>(bytes[kFaceNameOffset + 2 * i] | (bytes[kFaceNameOffset + 2 * i + 1] << 8));
    if (unit == 0) break;
    font.faceName.push_back(unit);
  }
  return true;
}

}  // namespace Qvpf
