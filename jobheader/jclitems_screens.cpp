// Screens, tone curves and colour processing, looked up in the imager
// type's decision table from the image settings, and the punch position.
#include <string>

#include "jobheader/jclitems.h"

namespace Qvpf {
namespace {

// Pairs an option text with the bit that stands for it in a selection's set.
struct OptionBit {
  const char* option;
  uint16_t bit;
};

// "Recommended" is left out on purpose of the lookup: ReadAdjustmentAndIntent handles it for PCL,
// and in the QDN expert mode it must count as unlisted.
constexpr OptionBit kAdjustmentBits[] = {{"ICMAdjustment", kAdjustIcm},
                                         {"CMSAdjustment", kAdjustCms},
                                         {"ComplementaryColorConversion", kAdjustComplementary}};
constexpr OptionBit kQualityBits[] = {{"Standard", kQualityStandard},
                                      {"HighQuality", kQualityHigh},
                                      {"HighResolution", kQualityHighResolution},
                                      {"HalfSpeed", kQualityHalfSpeed}};
constexpr OptionBit kTypeBits[] = {{"Standard", kTypeStandard},
                                   {"Photo", kTypePhoto},
                                   {"Presentation", kTypePresentation},
                                   {"Web", kTypeWeb},
                                   {"CAD", kTypeCad},
                                   {"POP", kTypePop},
                                   {"Off", kTypeOff}};
constexpr OptionBit kScreenBits[] = {{"Auto", kScreenAuto},
                                     {"Fineness", kScreenFineness},
                                     {"Standard", kScreenStandard},
                                     {"Gradation", kScreenGradation}};
constexpr OptionBit kOnOffBits[] = {{"On", kOn}, {"Off", kOff}};
constexpr OptionBit kIntentBits[] = {{"Saturate", kIntentSaturate},
                                     {"Contrast", kIntentContrast},
                                     {"ColorIMetric", kIntentColorimetric},
                                     {"AbsColorIMetric", kIntentAbsColorimetric}};
constexpr OptionBit kOutputColorBits[] = {{"Auto", kColorAuto}, {"Gray", kColorGray}};

// The bit of an option in a list; `unlisted` for an option not in it.
template <size_t N>
uint16_t OptionBitOf(const std::string& option, const OptionBit (&bits)[N], uint16_t unlisted) {
  for (const OptionBit& row : bits)
    if (option == row.option) return row.bit;
  return unlisted;
}

// Sets `set` to the bit of the feature's option (its current option, else
// its default); an option not listed, or a feature without either, leaves
// it. True when the feature could be read.
template <size_t N>
bool ReadOptionBit(const CJclItem& item, const char* feature, const OptionBit (&bits)[N], uint16_t& set) {
  std::string option;
  if (!item.GetOptionOrDefault(feature, option)) return false;
  // The present value is passed as the fallback, so an unlisted option keeps it. The function
  // still returns true then, because the result tells only whether the feature was read, not
  // whether its option was known.
  set = OptionBitOf(option, bits, set);
  return true;
}

// The adjustment and the intent, which both items build alike.
void ReadAdjustmentAndIntent(const CJclItem& item, uint16_t& adjustment, uint16_t& intent) {
  std::string option;
  if (item.Pdl() == kPdlPcl) {
    if (item.GetOptionOrDefault("ImageAdjustmentMode", option))
      adjustment = option == "Recommended" ? kAdjustRecommended : OptionBitOf(option, kAdjustmentBits, adjustment);
  } else if (item.Pdl() == kPdlQdn && item.GetOptionOrDefault("GraphicsMode", option)) {
    // In the expert mode "Recommended" is not one of the adjustments.
    if (option == "General")
      adjustment = kAdjustRecommended;
    else if (option == "Expert")
      ReadOptionBit(item, "ImageAdjustmentMode", kAdjustmentBits, adjustment);
  }
  // The intent is read only under the ICM adjustment, so this must come after the adjustment is
  // settled. With any other adjustment the starting intent is what the table is matched against.
  if (adjustment == kAdjustIcm) ReadOptionBit(item, "ICMIntent", kIntentBits, intent);
}

bool ImageTableGate(const CJclItem& item) { return item.Pdl() != kPdlPostScript && !IsFaxOrFormJob(item); }

// The six numbers of a row, each written when it is not 0.
void WriteTableNumbers(const CJclItem& item, std::string& out, const char* const (&codes)[6],
                       const int32_t (&numbers)[6], size_t count) {
  // count may be less than 6 to leave out the last codes. With 3, only the first three numbers of
  // the row are looked at.
  for (size_t i = 0; i < count; ++i)
    if (numbers[i] != 0) item.WriteAttr(out, codes[i], std::to_string(numbers[i]));
}

// The position ties a code to its number in the table row: the three screens come first and the
// three tone curves last. CJclItem_SCR::WriteMatchingRow relies on this when it cuts the list to
// 3.
constexpr const char* kScreenCodes[6] = {"TSCR", "GSCR", "ISCR", "TTRC", "GTRC", "ITRC"};
// All six belong together here, and CJclItem_CPR::WriteMatchingRow passes them on every platform.
constexpr const char* kColorProcessCodes[6] = {"TCPR", "GCPR", "ICPR", "TUCR", "GUCR", "IUCR"};

bool IsLargeMixedPunchSize(const std::string& size) {
  return size == "A3" || size == "B4" || size == "Tabloid" || size == "8KAI" || size == "8KAI_VKR";
}

// The option names are those of the "2Staple" feature, which CJclItem_PUNCH::Make reads for the
// edge.
constexpr JclWord kPunchEdgeWords[] = {
    {"P_L_L_T", "LEFT"}, {"P_T_L_R", "TOP"}, {"P_B_L_L", "BOTTOM"}, {"P_R_L_B", "RIGHT"}};

// The punch position of mixed paper sizes; false when the general rule
// decides.
bool MakeMixedSizePunch(const CJclItem& item, std::string& out) {
  std::string punch, size, pattern, fit, orientation;
  // True means that the punch line has been written and the caller must stop. Each false return
  // comes before anything is written, so the general rule can start from an unchanged header.
  if (!item.OptionIs("EnableMixSizePrint", "True") || !item.ReadOption("PunchHoleInMenu", punch)) return false;
  if (punch == "None") {
    item.WriteSet(out, "PUNCH", "NONE");
    return true;
  }
  if (!item.ReadOption("MixPageSize_RM", size)) return false;
  // The size is tested before the pattern and the orientation, so an A3 job is punched on the left
  // whatever those two say.
  if (IsLargeMixedPunchSize(size)) {
    item.WriteSet(out, "PUNCH", "LEFT");
    return true;
  }
  // All of these must read and match. If one cannot be read, the orientation decides instead.
  if (item.ReadOption("pfsst_MixSizeSettingPattern", pattern) && item.ReadOption("FitToOrientation", fit) &&
      pattern == "Second" && fit == "On") {
    item.WriteSet(out, "PUNCH", "TOP");
    return true;
  }
  if (!item.ReadOption("Orientation", orientation)) return false;
  // Anything but "Portrait" counts as landscape and gives BOTTOM.
  item.WriteSet(out, "PUNCH", orientation == "Portrait" ? "TOP" : "BOTTOM");
  return true;
}

}  // namespace

// Collects the settings as bits in a selection, then has WriteMatchingRow find the row of the
// imager type's table that accepts them. Bar code mode writes fixed screens without the table.
void CJclItem_SCR::Make(std::string& out) {
  if (!ImageTableGate(*this)) return;
  if (OptionIs("BarcodeMode", "On")) {
    for (const char* code : {"TSCR", "GSCR", "ISCR"}) WriteJobAttr(out, code, "12");
    return;
  }
  ScreenSelection selection;
  // Points into selection itself, so what is stored through it below is what WriteMatchingRow
  // later compares.
  uint16_t* sets = selection.sets;
  ReadAdjustmentAndIntent(*this, sets[ScreenSelection::kAdjustment], sets[ScreenSelection::kIntent]);
  // A job whose output colour cannot be read is gray.
  if (!ReadOptionBit(*this, "OutputColor", kOutputColorBits, sets[ScreenSelection::kOutputColor]))
    sets[ScreenSelection::kOutputColor] = kColorGray;
  ReadOptionBit(*this, "ImageQuality", kQualityBits, sets[ScreenSelection::kImageQuality]);
  ReadOptionBit(*this, "ImageType", kTypeBits, sets[ScreenSelection::kImageType]);
  // The eco print setting "SorvantaPrint" changes only the automatic screen. "Auto" becomes
  // fineness, while a screen chosen by name, such as "Gradation", is kept. If the screen feature
  // cannot be read, the starting value stands and this is skipped.
  if (ReadOptionBit(*this, "Screen", kScreenBits, sets[ScreenSelection::kScreen])) {
    std::string sorvanta;
    if (GetOptionOrDefault("SorvantaPrint", sorvanta) && sorvanta == "On" &&
        sets[ScreenSelection::kScreen] == kScreenAuto)
      sets[ScreenSelection::kScreen] = kScreenFineness;
  }
  // Taken after the quality has been read, because the guarantee below depends on it.
  const uint16_t quality = sets[ScreenSelection::kImageQuality];
  // Both high qualities count as having no print guarantee, whatever the "GuaranteePrint" option
  // says. With "Standard" or "HalfSpeed" the option is read as usual.
  if (quality == kQualityHigh || quality == kQualityHighResolution)
    sets[ScreenSelection::kGuarantee] = kOff;
  else
    ReadOptionBit(*this, "GuaranteePrint", kOnOffBits, sets[ScreenSelection::kGuarantee]);
  ReadOptionBit(*this, "HalftonePrint", kOnOffBits, sets[ScreenSelection::kHalftone]);

  std::string imager;
  // Without an imager type there is no table to choose, so nothing is written.
  if (!ReadOption("pfsst_ImagerType", imager)) return;
  const std::span<const ScreenTableRow> table = ScreenTableFor(imager);
  if (table.empty()) return;
  WriteMatchingRow(out, table.data(), table.size(), selection);
}

void CJclItem_SCR::WriteMatchingRow(std::string& out, const ScreenTableRow* table, size_t rowCount,
                                    const ScreenSelection& selection) const {
  std::string platform;
  // The platform must be readable even when a row would match, because it decides how many numbers
  // are written.
  if (!ReadOption("pfsst_DevicePF", platform) || rowCount == 0) return;
  for (size_t i = 0; i < rowCount; ++i) {
    // The first match ends the search, so a narrower row has to stand before a wider one that also
    // covers it. If no row matches, the header gets no screens.
    if (!JclRowMatches(table[i].masks, selection.sets)) continue;
    // The tone curves are the "Belmora" platform's.
    WriteTableNumbers(*this, out, kScreenCodes, table[i].numbers, platform == "Belmora" ? 6 : 3);
    return;
  }
}

// Works like CJclItem_SCR::Make with a smaller selection and its own table. It uses neither the
// screen nor the halftone setting.
void CJclItem_CPR::Make(std::string& out) {
  if (!ImageTableGate(*this)) return;
  if (OptionIs("BarcodeMode", "On")) {
    std::string color;
    // Bar code jobs get the fixed numbers only when the output colour can be read and is not gray.
    // Otherwise nothing is written, and the table is not used in either case.
    if (ReadOption("OutputColor", color) && color != "Gray")
      for (const char* code : {"TCPR", "GCPR", "ICPR"}) WriteJobAttr(out, code, "14");
    return;
  }
  ColorProcessSelection selection;
  uint16_t* sets = selection.sets;
  ReadAdjustmentAndIntent(*this, sets[ColorProcessSelection::kAdjustment], sets[ColorProcessSelection::kIntent]);
  // An unread output colour keeps the selection's starting value here; CJclItem_SCR::Make sets it
  // to gray instead.
  ReadOptionBit(*this, "OutputColor", kOutputColorBits, sets[ColorProcessSelection::kOutputColor]);
  ReadOptionBit(*this, "ImageQuality", kQualityBits, sets[ColorProcessSelection::kImageQuality]);
  ReadOptionBit(*this, "ImageType", kTypeBits, sets[ColorProcessSelection::kImageType]);
  // The guarantee is read for every quality, without the rule that CJclItem_SCR::Make applies to
  // the high ones.
  ReadOptionBit(*this, "GuaranteePrint", kOnOffBits, sets[ColorProcessSelection::kGuarantee]);
  std::string imager;
  if (!ReadOption("pfsst_ImagerType", imager)) return;
  const std::span<const ColorProcessTableRow> table = ColorProcessTableFor(imager);
  if (table.empty()) return;
  WriteMatchingRow(out, table.data(), table.size(), selection);
}

void CJclItem_CPR::WriteMatchingRow(std::string& out, const ColorProcessTableRow* table, size_t rowCount,
                                    const ColorProcessSelection& selection) const {
  for (size_t i = 0; i < rowCount; ++i) {
    if (!JclRowMatches(table[i].masks, selection.sets)) continue;
    // The platform is not asked for here, so all six numbers of the row are considered.
    WriteTableNumbers(*this, out, kColorProcessCodes, table[i].numbers, 6);
    return;
  }
}

void CJclItem_PUNCH::Make(std::string& out) {
  // The gate must come first, since MakeMixedSizePunch writes to the header itself. When it
  // returns true the line is already there, and going on would write PUNCH twice.
  if (!ImageTableGate(*this) || MakeMixedSizePunch(*this, out)) return;
  std::string punch, position;
  if (!ReadOption("PunchHoleInMenu", punch)) return;
  // "None" is settled before the position is read, so a job without punching needs no position.
  if (punch == "None") {
    WritePjlSet(out, "PUNCH", "NONE", false);
    return;
  }
  // The punch edge follows the position chosen for two staples: "P_T_L_R" gives TOP. An unread or
  // unlisted position writes no punch line.
  if (!ReadOption("2Staple", position)) return;
  if (const char* word = FindJclWord(kPunchEdgeWords, position)) WritePjlSet(out, "PUNCH", word, false);
}

}  // namespace Qvpf
