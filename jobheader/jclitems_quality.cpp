// Image quality and colour: line and bitmap smoothing, trapping, sharpness,
// bar codes, image enhancement, the gray guarantee, the colour balance, the
// colour or gray rendering, transparency processing and toner saving.
#include <charconv>
#include <string>
#include <system_error>

#include "jobheader/jclitems.h"

namespace Qvpf {
namespace {

// The attribute of each density step and the feature that holds it.
struct ColorBalanceRow {
  // The attribute name written to the header. A null pointer here marks the end of the table.
  const char* code;
  const char* feature;
};

// The rows run cyan, magenta, yellow, black, each as high, middle and low density, and are written
// in this order. The row of null pointers ends the loop in CJclItem_ColorBalance::Make, so it must
// stay last.
constexpr ColorBalanceRow ColorBalanceRows[] = {
    {"AJCH", "HighDensity_Cyan"},
    {"AJCM", "MiddleDensity_Cyan"},
    {"AJCL", "LowDensity_Cyan"},
    {"AJMH", "HighDensity_Magenta"},
    {"AJMM", "MiddleDensity_Magenta"},
    {"AJML", "LowDensity_Magenta"},
    {"AJYH", "HighDensity_Yellow"},
    {"AJYM", "MiddleDensity_Yellow"},
    {"AJYL", "LowDensity_Yellow"},
    {"AJKH", "HighDensity_Black"},
    {"AJKM", "MiddleDensity_Black"},
    {"AJKL", "LowDensity_Black"},
    {nullptr, nullptr},
};
// Three colours with three rows each come first, so black starts at index 9. Adding or removing a
// colour row means changing this index too, or a mono job would start at the wrong row.
constexpr size_t kFirstBlackRow = 9;

constexpr JclWord kTransparencyWords[] = {{"Standard", "NORMAL"}, {"ROP", "ROP"}, {"Automatic", "BOTH"}};
constexpr JclWord kTonerSaveWords[] = {
    {"On", "ON"}, {"Off", "OFF"}, {"Light", "MODE1"}, {"Lighter", "MODE2"}, {"Lightest", "MODE3"}};
constexpr JclWord kGrayGuaranteeWords[] = {
    {"Off", "OFF"}, {"TextOnly", "TEXT"}, {"GraphicOnly", "GRAPHICS"}, {"TextGraphic", "TEXTGRAPHICS"}};

bool ImageItemGate(const CJclItem& item) { return item.Pdl() != kPdlPostScript && !IsFaxOrFormJob(item); }

// "On" → ON, "Off" → OFF, anything else nothing.
void WriteOnOffAttr(const CJclItem& item, std::string& out, const char* feature, const char* code) {
  std::string option;
  if (!ImageItemGate(item) || !item.ReadOption(feature, option)) return;
  if (option == "On") item.WriteAttr(out, code, "ON");
  if (option == "Off") item.WriteAttr(out, code, "OFF");
}

// A colour-balance step as a whole decimal number in the 32-bit range;
// false for any other text.
bool ReadBalanceStep(const CJclItem& item, const char* feature, int32_t& value) {
  std::string text;
  if (!item.ReadOption(feature, text) || text.empty()) return false;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  // from_chars accepts a minus sign but no plus sign, so a leading plus is stepped over: "+2"
  // gives 2.
  if (*first == '+') ++first;
  const auto [end, error] = std::from_chars(first, last, value);
  // The whole text must be used up. "2x" stores 2 in value and still returns false, so a caller
  // must not use value after a failure; CJclItem_ColorBalance::Make sets it back to 0.
  return error == std::errc() && end == last && first != last;
}

}  // namespace

void CJclItem_GGRT::Make(std::string& out) { WriteOnOffAttr(*this, out, "LineSmoothing", "GGRT"); }
void CJclItem_TRAP::Make(std::string& out) { WriteOnOffAttr(*this, out, "Trapping", "TRAP"); }
void CJclItem_DSHP::Make(std::string& out) { WriteOnOffAttr(*this, out, "MTFCorrection", "DSHP"); }
void CJclItem_AOTB::Make(std::string& out) { WriteOnOffAttr(*this, out, "BarcodeMode", "AOTB"); }

void CJclItem_IREC::Make(std::string& out) {
  std::string option;
  if (!ImageItemGate(*this) || !ReadOption("BitmapSmoothing", option)) return;
  // The enabled test runs only when the option is "On". Every other option that can be read writes
  // OFF, so unlike WriteOnOffAttr this item is not silent on an unknown text.
  WriteJobAttr(out, "IREC", option == "On" && IsJclFeatureEnabled(*this, "BitmapSmoothing") ? "ON" : "OFF");
}

void CJclItem_ImageEnhancement::Make(std::string& out) {
  std::string option;
  if (!ImageItemGate(*this) || !ReadOption("ImageEnhancement", option)) return;
  // "On" for a disabled feature is written as OFF rather than left out.
  if (option == "On") WritePjlSet(out, "RET", IsJclFeatureEnabled(*this, "ImageEnhancement") ? "ON" : "OFF", false);
  if (option == "Off") WritePjlSet(out, "RET", "OFF", false);
}

void CJclItem_GRGU::Make(std::string& out) {
  std::string value, imager;
  if (!ImageItemGate(*this) || !ReadOption("GrayGuaranteed", value) || !ReadOption("pfsst_ImagerType", imager)) return;
  // Other imager types get no attribute at all, not even OFF.
  if (imager != "Pyrn" && imager != "PyrnV2" && imager != "TARN" && imager != "JNVLED") return;
  if (imager == "JNVLED") {
    // On this imager type standard quality without the print guarantee, or high quality in any
    // case, overrides the user's choice with "Off".
    if (OptionIs("ImageQuality", "Standard") && OptionIs("GuaranteePrint", "Off")) value = "Off";
    if (OptionIs("ImageQuality", "HighQuality")) value = "Off";
  }
  // Gray output overrides the choice on each imager type that gets this far, so this test comes
  // after the imager's own rules and before the word is looked up.
  if (OptionIs("OutputColor", "Gray")) value = "Off";
  if (const char* word = FindJclWord(kGrayGuaranteeWords, value)) WriteJobAttr(out, "GRGU", word);
}

void CJclItem_ColorBalance::Make(std::string& out) {
  // Fax jobs pass here, unlike in ImageItemGate, because the loop below has its own rule for them.
  if (Pdl() == kPdlPostScript || GetJobType() == kJobForm) return;
  // A mono job writes the black rows only.
  const size_t start = OptionIs("ColorSwitch", "Mono") ? kFirstBlackRow : 0;
  if (!OptionIs("AdjustColorBalance", "On")) return;
  const bool fax = GetJobType() == kJobFax;
  for (size_t row = start; ColorBalanceRows[row].code != nullptr; ++row) {
    int32_t step = 0;
    // A fax job in colour keeps the colour steps at the middle.
    if (!(fax && row < kFirstBlackRow) && !ReadBalanceStep(*this, ColorBalanceRows[row].feature, step)) step = 0;
    // A step out of range ends the item. The rows before it have already been appended and stay in
    // the header.
    if (step < -3 || step > 3) return;
    // The range -3 to 3 is shifted to 0 to 6, so -3 is written as "0", the middle step 0 as "3"
    // and 3 as "6".
    WriteJobAttr(out, ColorBalanceRows[row].code, std::to_string(step + 3));
  }
}

void CJclItem_RENDERMODE::Make(std::string& out) {
  if (!ImageItemGate(*this)) return;
  std::string option;
  if (!ReadOption("OutputColor", option)) {
    // An output colour that cannot be read counts as gray. One that reads but is neither "Auto"
    // nor "Gray" writes nothing.
    WritePjlSet(out, "RENDERMODE", "GRAYSCALE", false);
    return;
  }
  if (option == "Auto") WritePjlSet(out, "RENDERMODE", "COLOR", false);
  if (option == "Gray") WritePjlSet(out, "RENDERMODE", "GRAYSCALE", false);
}

void CJclItem_FSCM::Make(std::string& out) {
  // Only PostScript and form jobs are turned away; a fax job may carry this attribute.
  if (Pdl() == kPdlPostScript || GetJobType() == kJobForm) return;
  std::string option;
  if (!ReadOption("TransparentProcessing", option)) return;
  if (const char* word = FindJclWord(kTransparencyWords, option)) WriteJobAttr(out, "FSCM", word);
}

void CJclItem_ECONOMODE::Make(std::string& out) {
  std::string option;
  if (!ImageItemGate(*this) || !ReadOption("TonerSave", option)) return;
  if (const char* word = FindJclWord(kTonerSaveWords, option)) WritePjlSet(out, "ECONOMODE", word, false);
}

}  // namespace Qvpf
