// The rendering mode with resolution and bit depth, gradation correction,
// the fast monochrome mode, complementary colour conversion, sharpness,
// letterhead duplex and the eco mode.
#include <iterator>
#include <string>

#include "jobheader/jclitems.h"

namespace Qvpf {
namespace {

// Pairs an option text with the number that stands for it in the decision table's criteria.
struct CriterionValue {
  const char* option;
  uint16_t value;
};

// Each option has a bit of its own. CJclItem_DRDM::Make also compares these numbers directly, 2
// being "HighQuality" here and 1 and 2 being "On" and "Off" below, so they cannot be renumbered
// alone.
constexpr CriterionValue kQualityCriterion[] = {
    {"Standard", 1}, {"HighQuality", 2}, {"HighResolution", 4}, {"HalfSpeed", 8}};
constexpr CriterionValue kColorCriterion[] = {{"Auto", 1}, {"Gray", 2}};
constexpr CriterionValue kOnOffCriterion[] = {{"On", 1}, {"Off", 2}};

// Indexed by the mode number of a table row: 1 gives "RASTER" and 8 gives "ZRC". The null entries
// are modes that write no DRDM attribute.
constexpr const char* kRenderingModeWords[] = {nullptr, "RASTER", "JNVFAST", nullptr, "JNVQUALITY",
                                               nullptr, nullptr,  nullptr,   "ZRC"};
constexpr JclWord kSharpnessDigits[] = {{"Off", "0"}, {"Low", "1"}, {"Mid", "2"}, {"High", "3"}};
constexpr JclWord kLetterheadWords[] = {{"Auto", "AUTO"}, {"Enable", "ON"}, {"Disable", "OFF"}};

// A criterion of the rendering mode: the value of the feature's option;
// `unread` when it cannot be read. An option outside the list gives 0, which
// no row accepts.
template <size_t N>
uint16_t Criterion(const CJclItem& item, const char* feature, const CriterionValue (&values)[N], uint16_t unread) {
  std::string option;
  if (!item.ReadOption(feature, option)) return unread;
  for (const CriterionValue& row : values)
    if (option == row.option) return row.value;
  return 0;
}

// "pfsst_DevicePF" reads and names another platform than "Belmora".
bool IsOtherPlatform(const CJclItem& item) {
  std::string platform;
  // A platform that cannot be read returns false, so the items that turn other platforms away
  // still run for it.
  return item.ReadOption("pfsst_DevicePF", platform) && platform != "Belmora";
}

bool RenderingGate(const CJclItem& item) { return item.Pdl() != kPdlPostScript && !IsFaxOrFormJob(item); }

}  // namespace

// Writes resolution, bit depth and rendering mode together, from a fixed set for bar codes or else
// from the first row of the imager type's table that matches the settings.
void CJclItem_DRDM::Make(std::string& out) {
  std::string imager;
  if (!RenderingGate(*this) || !ReadOption("pfsst_ImagerType", imager)) return;
  // Bar code mode skips the table: 600 dpi at one bit per pixel, whatever the quality, colour and
  // halftone settings say.
  if (OptionIs("BarcodeMode", "On")) {
    WritePjlSet(out, "RESOLUTION", "600", false);
    WritePjlSet(out, "BITSPERPIXEL", "1", false);
    WritePjlSet(out, "IMAGEADAPT", "ON", false);
    WriteJobAttr(out, "DRDM", "RASTER");
    if (imager == "TARN" || imager == "PyrnV2") WriteJobAttr(out, "DDQM", "STANDARD");
    return;
  }
  const std::span<const RenderingModeRow> table = RenderingModeTableFor(imager);
  if (table.empty()) return;
  RenderingModeCriteria criteria;
  // The last argument is the value for a feature that cannot be read. Quality, halftone and
  // guarantee then give 0, the same as an unlisted option, while the output colour gives 2, the
  // value of "Gray".
  criteria.values[0] = Criterion(*this, "ImageQuality", kQualityCriterion, 0);
  criteria.values[1] = Criterion(*this, "OutputColor", kColorCriterion, 2);
  criteria.values[2] = Criterion(*this, "HalftonePrint", kOnOffCriterion, 0);
  criteria.values[3] = Criterion(*this, "GuaranteePrint", kOnOffCriterion, 0);
  // Only the "BelmoraZRC" table tests the smoothing.
  criteria.values[4] = imager == "BelmoraZRC" ? Criterion(*this, "BitmapTextSmoothing", kOnOffCriterion, 2) : kJclAny;
  for (const RenderingModeRow& row : table) {
    // The first matching row decides and the loop returns after it, so the order of the rows in a
    // table matters.
    if (!JclRowMatches(row.masks, criteria.values)) continue;
    // A 0 in the row means that the value is not set by this item, and no line is written for it.
    if (row.resolution != 0) WritePjlSet(out, "RESOLUTION", std::to_string(row.resolution), false);
    if (row.bitsPerPixel != 0) WritePjlSet(out, "BITSPERPIXEL", std::to_string(row.bitsPerPixel), false);
    if (IsOtherPlatform(*this)) {
      // High quality comes first: with "HighQuality" and the guarantee "On" the result is ON. With
      // "Standard" and the guarantee "On" it is OFF, and with the guarantee "Off" it is ON.
      if (criteria.values[0] == 2)
        WritePjlSet(out, "IMAGEADAPT", "ON", false);
      else if (criteria.values[3] == 1)
        WritePjlSet(out, "IMAGEADAPT", "OFF", false);
      else if (criteria.values[3] == 2)
        WritePjlSet(out, "IMAGEADAPT", "ON", false);
    }
    // The range test must come before the word is read, since the mode comes from the table and
    // indexes the array. Mode 2 writes "JNVFAST"; mode 3 is in range but has a null word and
    // writes nothing.
    if (row.mode > 0 && row.mode < static_cast<int32_t>(std::size(kRenderingModeWords)) &&
        kRenderingModeWords[row.mode] != nullptr)
      WriteJobAttr(out, "DRDM", kRenderingModeWords[row.mode]);
    if (row.qualityMode == 1) WriteJobAttr(out, "DDQM", "STANDARD");
    if (row.qualityMode == 2) WriteJobAttr(out, "DDQM", "HIGHQUALITY");
    return;
  }
}

void CJclItem_GREN::Make(std::string& out) {
  if (Pdl() == kPdlPostScript || GetJobType() == kJobForm) return;
  std::string imager;
  // Only an imager type that reads and is not one of these two ends the item; one that cannot be
  // read goes on. CJclItem_DRDM::Make does the opposite and stops.
  if (ReadOption("pfsst_ImagerType", imager) && imager != "Pyrn" && imager != "PyrnV2") return;
  // The print guarantee or high resolution forces OFF before the user's own choice is read.
  if (OptionIs("GuaranteePrint", "On") || OptionIs("ImageQuality", "HighResolution")) {
    WriteJobAttr(out, "GREN", "OFF");
    return;
  }
  std::string option;
  // Every option that reads and is not "On" is written as OFF.
  if (ReadOption("GradationCorrection", option)) WriteJobAttr(out, "GREN", option == "On" ? "ON" : "OFF");
}

void CJclItem_BSPM::Make(std::string& out) {
  // Gray output and the "Mono" imager type leave the attribute out entirely instead of writing
  // OFF.
  if (Pdl() == kPdlQdn || !RenderingGate(*this) || IsOtherPlatform(*this) || OptionIs("pfsst_ImagerType", "Mono") ||
      OptionIs("OutputColor", "Gray"))
    return;
  std::string option;
  // The test is for "False", so every other option that reads is written as ON.
  if (ReadOption("MonochromeDocumentFaster", option)) WriteJobAttr(out, "BSPM", option == "False" ? "OFF" : "ON");
}

void CJclItem_FCMS::Make(std::string& out) {
  if (Pdl() == kPdlPostScript || GetJobType() == kJobForm || IsOtherPlatform(*this)) return;
  if (OptionIs("ImageAdjustmentMode", "ComplementaryColorConversion")) WriteJobAttr(out, "FCMS", "ON");
}

void CJclItem_DFT::Make(std::string& out) {
  if (Pdl() == kPdlQdn || !RenderingGate(*this) || IsOtherPlatform(*this)) return;
  std::string option;
  if (!ReadOption("SharpnessAdjustment", option)) return;
  const char* digit = FindJclWord(kSharpnessDigits, option);
  if (digit == nullptr) return;
  // One setting drives three attributes: "Mid" writes the digit 2 under each of these codes.
  for (const char* code : {"TDFT", "GDFT", "IDFT"}) WriteJobAttr(out, code, digit);
}

void CJclItem_DDPM::Make(std::string& out) {
  // PostScript jobs carry it too.
  if (Pdl() == kPdlQdn || IsFaxOrFormJob(*this) || IsOtherPlatform(*this)) return;
  std::string option;
  if (!ReadOption("LetterheadDuplex", option)) return;
  if (const char* word = FindJclWord(kLetterheadWords, option)) WriteJobAttr(out, "DDPM", word);
}

void CJclItem_EMOD::Make(std::string& out) {
  std::string option;
  // The only item here that is for QDN jobs alone. It has no fax or form test.
  if (Pdl() != kPdlQdn || !ReadOption("SorvantaPrint", option)) return;
  if (option == "On") WriteJobAttr(out, "EMOD", "ON");
  if (option == "Off") WriteJobAttr(out, "EMOD", "OFF");
}

}  // namespace Qvpf
