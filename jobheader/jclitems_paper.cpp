// Paper handling and output: mixed-size rotation, output face, offset
// stacking, tab paper, the bypass feed direction, tray substitution,
// transparency interleaving, separator sheets, paper colour, the input
// tray, two-sided printing, booklet trimming, square folding, the finisher
// and blank-page skipping.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/feature/derived/featuremacro.h"
#include "framework/manager/idevicemodelmgr.h"
#include "jobheader/jclitems.h"

namespace Qvpf {
namespace {

// "Auto" has no row on purpose of the lookup: CJclItem_FACE handles it separately, from the
// punching and the paper type.
constexpr JclWord kOutputFaceWords[] = {
    {"FaceUp", "UP"}, {"FaceDown", "DOWN"}, {"FaceUpReverse", "UP_REVERSE"}, {"FaceDownReverse", "DOWN_REVERSE"}};

constexpr JclWord kSubstituteTrayWords[] = {
    {"Printer", "AUTO"}, {"Display", "OFF"}, {"BypassTray", "SMH"}, {"Nearest", "NEAR2"}, {"EqualLarger", "BIG1"}};

// The trays that feed transparency interleaving sheets.
constexpr JclWord kSlipSheetFeederWords[] = {
    {"Auto", "AUTO"},     {"Tray1", "TRAY1"},     {"Tray2", "TRAY2"},        {"Tray3", "TRAY3"},
    {"Tray3HC", "TRAY3"}, {"Tray4", "TRAY4"},     {"Tray4HC", "TRAY4"},      {"Tray6", "TRAY6"},
    {"Tray6A3", "TRAY6"}, {"Tray6HCF2", "TRAY6"}, {"Tray6A3HCF35", "TRAY6"}, {"Tray6A3HCF31", "TRAY6"},
    {"Tray7", "TRAY7"},   {"Tray7A3", "TRAY7"},   {"Bypass", "SMH"}};

// The trays that feed separator sheets. The input tray of a printer takes
// the same words for trays 1 to 4, 6 and 7.
constexpr JclWord kSeparatorTrayWords[] = {
    {"NoSeparators", "NONE"},    {"Tray1", "INTRAY1"},   {"Tray2", "INTRAY2"},     {"Tray3", "INTRAY3"},
    {"Tray3HC", "INTRAY3"},      {"Tray4", "INTRAY4"},   {"Tray4HC", "INTRAY4"},   {"Tray5", "INTRAY5"},
    {"Tray6", "INTRAY6"},        {"Tray6A3", "INTRAY6"}, {"Tray6HCF2", "INTRAY6"}, {"Tray6A3HCF35", "INTRAY6"},
    {"Tray6A3HCF31", "INTRAY6"}, {"Tray7", "INTRAY7"},   {"Tray7A3", "INTRAY7"},   {"Tray8", "INTRAY8"}};

// The words mostly equal the option names. The exceptions are the custom colours, which lose their
// leading zero ("Custom01" becomes "Custom1"), and "Auto", which becomes "Unspecified".
constexpr JclWord kPaperColorWords[] = {
    {"White", "White"},      {"Blue", "Blue"},           {"Yellow", "Yellow"},    {"Green", "Green"},
    {"Pink", "Pink"},        {"Clear", "Clear"},         {"Ivory", "Ivory"},      {"Gray", "Gray"},
    {"Buff", "Buff"},        {"Goldenrod", "Goldenrod"}, {"Red", "Red"},          {"Orange", "Orange"},
    {"Other", "Other"},      {"Custom01", "Custom1"},    {"Custom02", "Custom2"}, {"Custom03", "Custom3"},
    {"Custom04", "Custom4"}, {"Custom05", "Custom5"},    {"Auto", "Unspecified"}};

// The scale runs downwards, from LEVEL5 for "Stronger" to LEVEL1 for "Weaker", with "Normal" in
// the middle at LEVEL3.
constexpr JclWord kFoldStrengthWords[] = {
    {"Stronger", "LEVEL5"}, {"Strong", "LEVEL4"}, {"Normal", "LEVEL3"}, {"Weak", "LEVEL2"}, {"Weaker", "LEVEL1"}};

bool NotPostScriptNorFaxOrForm(const CJclItem& item) { return item.Pdl() != kPdlPostScript && !IsFaxOrFormJob(item); }

// The paper type of the job: that of the bypass tray when it feeds.
bool ReadJobPaperType(const CJclItem& item, std::string& type) {
  // The input bin decides which of the two settings is read. If that setting cannot be read, the
  // result is false and the other one is not tried.
  return item.ReadOption(item.OptionIs("InputBin", "Bypass") ? "BypassPaperType" : "PaperType", type);
}

// Evaluates a large-stack macro and adds its options to `list` (each once).
// False when the description does not define it or it does not evaluate.
bool AddLargeStackOptions(const CJclItem& item, const char* macro, std::vector<std::string>& list) {
  std::vector<std::string> values;
  // The values go into a local vector first, so `list` stays untouched when the evaluation fails.
  if (!EvaluateFeatureMacro(item.DeviceModel()->GetDeviceDescription(), item.DeviceModel(), macro, "", values))
    return false;
  for (std::string& value : values)
    if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(std::move(value));
  return true;
}

bool Listed(const std::vector<std::string>& list, const std::string& option) {
  return std::find(list.begin(), list.end(), option) != list.end();
}

// Offset stacking is allowed for this paper and finishing. A booklet or a
// fold refuses it whatever the paper, so the large-stack macros (which only
// read the settings) are evaluated only when they can decide; the paper-size
// macro once, for the paper and the output paper alike.
bool IsOffsetAllowed(const CJclItem& item) {
  std::string option;
  // Only a readable value other than "Off" refuses the offset. A device without the option is not
  // held back by it, and the folding test below works the same way.
  if (item.ReadOption("BookletFinishing", option) && option != "Off") return false;
  if (item.ReadOption("FoldingType", option) && option != "Off") return false;
  bool allowed = true;
  std::vector<std::string> list;
  // The paper is checked only when a finisher is in use. With "None", or without the option,
  // offset stacking stays allowed.
  if (item.ReadOption("Finisher", option) && option != "None") {
    std::string type;
    // The paper type decides only if it can be read and the macro evaluates. When the description
    // does not define the macro, `allowed` keeps its value of true.
    if (ReadJobPaperType(item, type) &&
        AddLargeStackOptions(item, "@CM_PaperType_CanOutput_OutputMethod_LargeStack", list))
      allowed = Listed(list, type);
    // Three states are needed so that a failed evaluation is remembered too. With a plain flag for
    // success, the macro would be run again for the output paper size.
    enum { kNotYet, kSizes, kNoSizes } sizes = kNotYet;
    auto sizesListed = [&] {
      // The sizes are added to the same list that may already hold the paper types, so one list
      // serves all the lookups.
      if (sizes == kNotYet)
        sizes = AddLargeStackOptions(item, "@CM_PaperSize_CanOutput_OutputMethod_LargeStack", list) ? kSizes : kNoSizes;
      return sizes == kSizes;
    };
    std::string size;
    if (item.ReadOption("PaperSize", size) && sizesListed()) allowed = allowed && Listed(list, size);
    // "SameAsPaperSize" names no size of its own and would not be found in the list. The test
    // above has already covered that size.
    if (item.ReadOption("OutputPaperSize", size) && size != "SameAsPaperSize" && sizesListed())
      allowed = allowed && Listed(list, size);
  }
  return allowed;
}

// The SLIPSHEET line is written first and in every case. The feeder line follows only if the tray
// can be read and has a word.
void WriteSlipSheetFeeder(const CJclItem& item, std::string& out, const char* value) {
  item.WriteSet(out, "SLIPSHEET", value);
  std::string tray;
  if (!item.ReadOption("OHPPaperTray", tray)) return;
  if (const char* word = FindJclWord(kSlipSheetFeederWords, tray)) item.WriteSet(out, "SLIPSHEETFEEDER", word);
}

// The trim value of a booklet: half the longer side of the reference paper,
// in millimetres, less the trim width; 0 when a read fails.
int32_t BookletTrimValue(const CJclItem& item) {
  std::string reference, paper;
  // This is a double read: the value of StandardPaperSize is itself the name of the option that
  // holds the paper size.
  if (!item.ReadOption("StandardPaperSize", reference) || !item.ReadOption(reference, paper)) return 0;
  std::vector<std::string> dimension;
  if (item.DeviceModel()->GetOptionAttributeList("PaperSize", paper, "PaperDimension", dimension) != S_OK ||
      dimension.size() < 2)
    return 0;
  int32_t trimWidth = 0;
  if (!item.ReadInt("TrimWidth", trimWidth)) return 0;
  // The larger of the two numbers is taken, so the order in which the description lists width and
  // height does not matter.
  const int64_t longer = std::max(std::atoi(dimension[0].c_str()), std::atoi(dimension[1].c_str()));
  // The dimensions are in hundredths of a millimetre. For 42000 by 29700 and a trim width of 5,
  // 42050 / 100 gives 420, half of that is 210, and the result is 205. Adding 50 rounds to the
  // nearest millimetre, and halving an odd number drops the rest, so 297 gives 148.
  const int64_t value = ((longer + 50) / 100) / 2 - trimWidth;
  // The subtraction is done in 64 bits because an extreme trim width could overflow 32 bits. The
  // clamp brings the result back into range before the cast.
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

}  // namespace

void CJclItem_MSDA::Make(std::string& out) {
  if (GetJobType() == kJobForm || !OptionIs("pfsst_MixSizeSettingPattern", "Second")) return;
  std::string fit, mixed, bind;
  // All three settings must be readable, even though the bind position matters only when rotation
  // is on.
  if (!ReadOption("FitToOrientation", fit) || !ReadOption("EnableMixSizePrint", mixed) ||
      !ReadOption("BindPosition", bind))
    return;
  // Rotation needs both settings on, and either one alone gives OFF. With both on, a bind position
  // other than the two patterns writes nothing.
  if (fit != "On" || mixed != "True") {
    WriteJobAttr(out, "MSDA", "OFF");
  } else if (bind == "Pattern1") {
    WriteJobAttr(out, "MSDA", "ROTSEFLAND");
  } else if (bind == "Pattern2") {
    WriteJobAttr(out, "MSDA", "ROTLEFPORT");
  }
}

void CJclItem_FACE::Make(std::string& out) {
  if (IsFaxOrFormJob(*this)) return;
  std::string option;
  if (!ReadOption("OutputOption", option)) return;
  // A face chosen explicitly has a word and is written at once. Only "Auto" goes on to the tests
  // below.
  if (const char* word = FindJclWord(kOutputFaceWords, option)) {
    WriteJobAttr(out, "FACE", word);
    return;
  }
  if (option != "Auto") return;
  const std::string punch = OptionOrEmpty("PunchHoleInMenu");
  // Under "Auto" the paper type matters only for the two coil punches, and any other punching
  // gives OFF.
  if (punch != "CoilPunch" && punch != "CoilPunchTab") {
    WriteJobAttr(out, "FACE", "OFF");
    return;
  }
  // The bypass tray's own paper type is used only for PCL and QDN. With other PDLs the job's paper
  // type decides, even when the bypass tray feeds.
  const bool bypass = (Pdl() == kPdlPcl || Pdl() == kPdlQdn) && OptionIs("InputBin", "Bypass");
  const std::string type = OptionOrEmpty(bypass ? "BypassPaperType" : "PaperType");
  const bool tab = type == "Tab1" || type == "Tab2" || type == "Tab3" || type == "Tab4";
  WriteJobAttr(out, "FACE", tab ? "UP" : "OFF");
}

void CJclItem_JOBOFFSET::Make(std::string& out) {
  if (IsFaxOrFormJob(*this)) return;
  // This comes before the setting is read, so paper or finishing that refuses offset stacking
  // switches it off explicitly, for PostScript as well.
  if (!IsOffsetAllowed(*this)) {
    WritePjlSet(out, "JOBOFFSET", "OFF", false);
    WriteJobAttr(out, "OCSN", "0");
    return;
  }
  std::string option;
  if (!ReadOption("OffsetStacking", option)) return;
  if (option == "OffsetPerPage") {
    WritePjlSet(out, "JOBOFFSET", "PAGES", false);
    WriteJobAttr(out, "OCSN", SanitizePjlText(OptionOrEmpty("PageOffset")));
  } else if (option == "OffsetPerCollate") {
    WritePjlSet(out, "JOBOFFSET", "COPIES", false);
    WriteJobAttr(out, "OCSN", SanitizePjlText(OptionOrEmpty("CollateOffset")));
  } else if (Pdl() == kPdlPostScript) {
    return;
  } else if (option == "None") {
    WritePjlSet(out, "JOBOFFSET", "OFF", false);
    WriteJobAttr(out, "OCSN", "0");
  } else if (option == "OffsetPerSet") {
    // Offsets per set and per job write no OCSN, unlike the cases above, which pair it with
    // JOBOFFSET.
    WritePjlSet(out, "JOBOFFSET", "SET", false);
  } else if (option == "OffsetPerJob") {
    WritePjlSet(out, "JOBOFFSET", "ON", false);
  }
}

void CJclItem_TABD::Make(std::string& out) {
  if (!NotPostScriptNorFaxOrForm(*this)) return;
  std::string option;
  if (!ReadOption("InterposerPaperType", option)) return;
  if (option == "Others") WriteJobAttr(out, "TABD", "OFF");
  if (option == "TabStock") WriteJobAttr(out, "TABD", "LEFT");
}

void CJclItem_PAPERDIRECTION::Make(std::string& out) {
  if (!NotPostScriptNorFaxOrForm(*this)) return;
  std::string direction;
  // A missing feed direction is treated as "LR", so the item still works on devices without that
  // option.
  if (!ReadOption("pfsst_FeedDirection", direction)) direction = "LR";
  std::string orientation;
  if (!ReadOption("BypassFeedOrientation", orientation)) return;
  // The orientation is read against the feed direction. Portrait gives LEF for LR or RL and SEF
  // for any other direction, and Landscape gives the opposite.
  const bool across = direction == "LR" || direction == "RL";
  if (orientation == "Portrait") WritePjlSet(out, "PAPERDIRECTION", across ? "LEF" : "SEF", false);
  if (orientation == "Landscape") WritePjlSet(out, "PAPERDIRECTION", across ? "SEF" : "LEF", false);
}

void CJclItem_SPSE::Make(std::string& out) {
  if (!NotPostScriptNorFaxOrForm(*this)) return;
  std::string option;
  // A tab margin shift takes priority and fixes the value at SMH, whatever the substitution
  // setting says. If the shift cannot be read or is "NoShift", the substitution setting decides.
  if (ReadOption("TabMarginShift", option) && option != "NoShift") {
    WriteJobAttr(out, "SPSE", "SMH");
    return;
  }
  if (!ReadOption("SubstituteTray", option)) return;
  if (const char* word = FindJclWord(kSubstituteTrayWords, option)) WriteJobAttr(out, "SPSE", word);
}

void CJclItem_SLIPSHEET::Make(std::string& out) {
  if (!NotPostScriptNorFaxOrForm(*this)) return;
  int32_t copies = 0;
  // Interleaving is switched off for any copy count other than 1. If the count cannot be read, the
  // settings below decide.
  if (ReadInt("Copies", copies) && copies != 1) {
    WritePjlSet(out, "SLIPSHEET", "OFF", false);
    return;
  }
  std::string option;
  // The two PDLs keep this choice in different options. QDN uses a switch and a separate print
  // setting, while PCL has one option with three values. Other PDLs write nothing once past the
  // copies test.
  if (Pdl() == kPdlQdn) {
    if (!ReadOption("OHPInsertEnabled", option)) return;
    if (option == "Off") {
      WritePjlSet(out, "SLIPSHEET", "OFF", false);
    } else if (option == "On" && ReadOption("OHPInsertPrint", option)) {
      // `option` now holds OHPInsertPrint, because the condition above has overwritten the "On" it
      // tested first.
      if (option == "Blank") WriteSlipSheetFeeder(*this, out, "BLANK");
      if (option == "Printed") WriteSlipSheetFeeder(*this, out, "COPY");
    }
  } else if (Pdl() == kPdlPcl) {
    if (!ReadOption("SeparatorOptions", option)) return;
    if (option == "None") WritePjlSet(out, "SLIPSHEET", "OFF", false);
    if (option == "Blank") WriteSlipSheetFeeder(*this, out, "BLANK");
    if (option == "Printed") WriteSlipSheetFeeder(*this, out, "COPY");
  }
}

void CJclItem_SPRT::Make(std::string& out) {
  if (!NotPostScriptNorFaxOrForm(*this)) return;
  std::string option;
  if (!ReadOption("Separators", option)) return;
  if (const char* word = FindJclWord(kSeparatorTrayWords, option)) WriteJobAttr(out, "SPRT", word);
}

void CJclItem_PaperColor::Make(std::string& out) {
  // The compact dialect is left out because the colour is sent in @PJL COMMENT lines.
  if (!NotPostScriptNorFaxOrForm(*this) || Dialect() == kJclDialectCompact) return;
  std::string option;
  if (!ReadOption("PaperColor", option)) return;
  const char* colour = FindJclWord(kPaperColorWords, option);
  // The colour is looked up before the opening line is written, so an unknown colour does not
  // leave an empty KLNbegin and KLNend pair.
  if (colour == nullptr) return;
  WriteRawLine(out, "@PJL COMMENT KLNbegin");
  WriteRawLine(out, std::string("@PJL COMMENT OID_ATT_DEFAULT_MEDIUM_COLOUR \"") + colour + "\";");
  WriteRawLine(out, "@PJL COMMENT KLNend");
}

void CJclItem_INPT::Make(std::string& out) {
  // The input tray is sent only for devices of type "Printer", and not when the paper type is
  // "None".
  if (!NotPostScriptNorFaxOrForm(*this) || !OptionIs("pfsst_DeviceType", "Printer") || OptionIs("PaperType", "None"))
    return;
  std::string option;
  // These three have rows in the separator table but are not valid for the input tray, so they
  // must be refused before the lookup. "NoSeparators" would otherwise write "NONE".
  if (!ReadOption("InputBin", option) || option == "Tray5" || option == "Tray8" || option == "NoSeparators") return;
  if (const char* word = FindJclWord(kSeparatorTrayWords, option)) WriteJobAttr(out, "INPT", word);
}

void CJclItem_DUPLEX::Make(std::string& out) {
  if (!NotPostScriptNorFaxOrForm(*this)) return;
  // The order of these tests is a ranking: manual duplex, then saving to a mailbox, then a
  // booklet, and last the Duplex setting. Each of the first three returns, so at most one set of
  // lines is written. Manual duplex switches off the device's own duplex and sends no binding.
  if (OptionIs("pfsst_ManualDuplex", "True") && OptionIs("ManualDuplex", "True")) {
    WritePjlSet(out, "DUPLEX", "OFF", false);
    return;
  }
  if (GetJobType() == kJobSaveToMailBox) {
    WritePjlSet(out, "DUPLEX", "OFF", false);
    WritePjlSet(out, "BINDING", "LONGEDGE", false);
    return;
  }
  // A booklet is printed on both sides and bound on the short edge, whatever the Duplex setting
  // says.
  if (OptionIs("PageLayout", "Booklet")) {
    WritePjlSet(out, "DUPLEX", "ON", false);
    WritePjlSet(out, "BINDING", "SHORTEDGE", false);
    return;
  }
  std::string option;
  if (!ReadOption("Duplex", option)) return;
  if (option == "None") {
    WritePjlSet(out, "DUPLEX", "OFF", false);
    WritePjlSet(out, "BINDING", "LONGEDGE", false);
    return;
  }
  if (option != "DuplexLongEdge" && option != "DuplexShortEdge") return;
  std::string binding = option == "DuplexLongEdge" ? "LONGEDGE" : "SHORTEDGE";
  // With mixed sizes the suffix is added to either edge, so "DuplexLongEdge" gives "LONGEDGEADJ".
  if (OptionIs("EnableMixSizePrint", "True")) binding += "ADJ";
  WritePjlSet(out, "DUPLEX", "ON", false);
  WritePjlSet(out, "BINDING", binding, false);
}

void CJclItem_TRMR::Make(std::string& out) {
  if (IsFaxOrFormJob(*this)) return;
  std::string option;
  if (!ReadOption("BookletTrim", option)) return;
  if (option == "Off") {
    WriteJobAttr(out, "TRMR", "0");
    return;
  }
  const int32_t value = BookletTrimValue(*this);
  // A failed read comes back as 0 and a wide trim can make the value negative. Neither is written,
  // so "0" goes out only when trimming is switched off.
  if (value > 0) WriteJobAttr(out, "TRMR", std::to_string(value));
}

void CJclItem_SQFD::Make(std::string& out) {
  if (IsFaxOrFormJob(*this)) return;
  std::string option;
  if (!ReadOption("SquareFold", option)) return;
  if (option == "Off") {
    WriteJobAttr(out, "SQFD", "OFF");
    return;
  }
  // `option` is reused for the strength, so the test for "Off" has to come first. A strength that
  // cannot be read or has no word writes nothing.
  if (!ReadOption("Strength", option)) return;
  if (const char* word = FindJclWord(kFoldStrengthWords, option)) WriteJobAttr(out, "SQFD", word);
}

void CJclItem_FINISH::Make(std::string& out) {
  if (!NotPostScriptNorFaxOrForm(*this)) return;
  std::string option;
  if (!ReadOption("Finisher", option)) return;
  if (option == "None") {
    WritePjlSet(out, "FINISH", "NONE", false);
    return;
  }
  // Gives the "not used" value when an option cannot be read, so a missing finishing feature does
  // not turn FINISH on.
  const auto orDefault = [this](const char* feature, const char* fallback) {
    std::string value;
    return ReadOption(feature, value) ? value : std::string(fallback);
  };
  // One feature in use is enough for ON. The idle value is "None" for punching and "Off" for the
  // other three, and each fallback must equal the value it is compared with. Stapling "Off" with a
  // punch set gives ON, and a finisher with all four idle gives NONE.
  const bool used = orDefault("StapleInMenu", "Off") != "Off" || orDefault("PunchHoleInMenu", "None") != "None" ||
                    orDefault("FoldingType", "Off") != "Off" || orDefault("ZFoldHalfSheet", "Off") != "Off";
  WritePjlSet(out, "FINISH", used ? "ON" : "NONE", false);
}

void CJclItem_SBKP::Make(std::string& out) {
  // Only form jobs are excluded by type here, where most items in this group use the shared
  // fax-or-form test.
  if (Pdl() == kPdlPostScript || GetJobType() == kJobForm || OptionIs("pfsst_DevicePF", "Belmora")) return;
  std::string option;
  if (!ReadOption("SkipBlankPages", option)) return;
  // Every readable value other than "On" gives OFF, while an option that cannot be read writes no
  // attribute.
  WriteJobAttr(out, "SBKP", option == "On" ? "ON" : "OFF");
}

}  // namespace Qvpf
