// The texts of the favorite content tree that depend on a value alone: the
// measures, the delayed print time, the secured text, and the font record
// a favorite (or an imported favorites file) holds as hexadecimal text.
#pragma once

#include <cstdint>
#include <string>

#include "platform/wstring.h"

namespace Qvpf {

// How a stored integer of a feature is shown.
struct FavoriteMeasure {
  enum Kind { kPlain, kTenthMillimetre, kHundredthMillimetre, kHundredths } kind = kPlain;
  int millimetreDecimals = 0;
  int inchDecimals = 0;
  bool millimetresAlways = false;
};

// The feature's measure by its name.
FavoriteMeasure MeasureOfFeature(const std::string& feature);

// `value` as `measure` shows it in `units` ("Millimeter" or "Inches"); the
// plain number for a feature without a unit; empty for another unit. The
// conversion to inches is made in 64 bits; a negative value gets a "-".
WString FormatFavoriteMeasure(int32_t value, const FavoriteMeasure& measure, const std::string& units);

// "%d:%d" of the hour (bits 8-15) and the minute (bits 0-7).
WString FormatDelayedPrintTime(int32_t value);

// Every character as "*": a secured value keeps only its length.
WString MaskSecuredValue(const WString& value);

// The parts of a font record the tree shows.
struct FavoriteFont {
  int32_t height = 0;
  int32_t weight = 0;
  bool italic = false;
  WString faceName;
};

// Decodes a font record of exactly 92 bytes (184 hexadecimal digits); the
// face name is read within its 32 units and ends at the first zero. False
// for any other text.
bool DecodeFavoriteFont(const std::string& hex, FavoriteFont& font);

}  // namespace Qvpf
