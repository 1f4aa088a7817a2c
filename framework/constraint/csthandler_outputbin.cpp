/*
 * Turns the present finishing settings into one "OutputBin" option and offers it as a solution
 * when it differs from the option now set. ResolveChange drives the work: ReadOutputConditions
 * reduces option texts to small codes, and GetOutputBinName tests them in a fixed order in which
 * the job type outranks the output method and the output method outranks the finisher. Settings
 * are read through the manager on each call and none are kept between calls. Job type, globals and
 * paper features are read while the bin is chosen, so the conditions alone do not fix the answer.
 */
#include "framework/constraint/csthandler_outputbin.h"

#include <algorithm>
#include <vector>

#include "framework/rules/finishingrules.h"
#include "framework/rules/settingsqueries.h"

namespace Qvpf {

namespace {

constexpr const char* kCenterTray = "CenterTray";
constexpr const char* kCenterTrayAlt = "CenterTrayALT";
constexpr const char* kFinisherTray = "FinisherTray";
constexpr const char* kTopTray = "TopTray";
constexpr const char* kBookletTray = "BookletTray";
constexpr const char* kHcsTopTray = "HCSTopTray";
constexpr const char* kSideTray = "SideTray";

constexpr const char* kCenterBinGlobal = "*CapSupport_CFIN_DEFAULTOUTBIN_CENTER:";
constexpr const char* kSBFinisherTypeGlobal = "*SBFinisherType:";
constexpr const char* kAFinisherPaperMacro = "@CM_PaperSize_All_CanOutput_OutputBin_AFinisher";

// The match is on the exact text, so the empty text of an unreadable setting gives
// kOutBinFinisherOther, not kOutBinFinisherNone. The difference shows in the finisher rules: None
// goes on to look at the stacker and the inner tray, Other keeps "CenterTray".
uint8_t FinisherCode(const std::string& option) {
  static const std::pair<const char*, uint8_t> kCodes[] = {
      {"None", kOutBinFinisherNone},         {"Light", kOutBinFinisherLight},
      {"BFinisher", kOutBinFinisherB},       {"CFinisher", kOutBinFinisherC},
      {"DFinisher", kOutBinFinisherD},       {"CFinisherBooklet", kOutBinFinisherCBooklet},
      {"DFinisherFold", kOutBinFinisherDFold}, {"SBFinisher", kOutBinFinisherSB},
      {"AFinisher", kOutBinFinisherA},
  };
  for (const auto& [name, code] : kCodes) {
    if (option == name) return code;
  }
  return kOutBinFinisherOther;
}

uint8_t OutputMethodCode(const std::string& option) {
  if (option == "None") return kOutBinMethodNone;
  if (option == "LargeStack") return kOutBinMethodLargeStack;
  if (option == "FaceUp") return kOutBinMethodFaceUp;
  if (option == "FaceDown") return kOutBinMethodFaceDown;
  if (option == "Top") return kOutBinMethodTop;
  if (option == "HCStack") return kOutBinMethodHCStack;
  // Mail bin codes run in sequence from kOutBinMethodMailBin1: "MailBin4" gives 3 + 4 - 1 = 6.
  // GetOutputBinName reverses the sum, so the ten codes must stay consecutive.
  for (uint8_t n = 1; n <= 10; ++n) {
    if (option == "MailBin" + std::to_string(n)) return static_cast<uint8_t>(kOutBinMethodMailBin1 + n - 1);
  }
  return kOutBinMethodUnknown;
}

// The bin rules only test for 2, which makes a booklet together with foldAndStaple. An unreadable
// layout also gives 2 but cannot make a booklet by itself.
uint8_t PageLayoutCode(const std::string& option) {
  if (option == "None") return 0;
  if (option == "Poster") return 1;
  return 2;
}

// The finisher's codes fit a byte; anything outside counts as none.
uint8_t SmallCode(int32_t value) { return value >= 0 && value <= 0xFF ? static_cast<uint8_t>(value) : 0; }

}  // namespace

// The result tells an unreadable setting from one that reads as empty text. The option is cleared
// on failure too, so OptionOf, which ignores the result, returns no leftover text.
bool CCstHandler_OutputBin::ReadOption(const std::string& feature, std::string& option) {
  option.clear();
  if (m_manager == nullptr) return false;
  if (m_manager->GetOptionString(feature, option) == S_OK) return true;
  option.clear();
  return false;
}

std::string CCstHandler_OutputBin::OptionOf(const std::string& feature) {
  std::string option;
  ReadOption(feature, option);
  return option;
}

void CCstHandler_OutputBin::ReadOutputConditions(OutputBinConditions& conditions) {
  conditions = OutputBinConditions();
  conditions.finisher = FinisherCode(OptionOf("Finisher"));
  // A flag tested for being different from a text comes out as 1 when the setting is unreadable,
  // because empty text differs from "False"; "OffsetStacking" below behaves the same way. Flags
  // tested for equality come out as 0.
  conditions.stacker = OptionOf("Stacker") != "False" ? 1 : 0;
  conditions.outputMethod = OutputMethodCode(OptionOf("OutputMethod"));
  conditions.offsetCatchTray = OptionOf("OffsetCatchTray") == "True" ? 1 : 0;
  conditions.offsetStacking = OptionOf("OffsetStacking") != "None" ? 1 : 0;
  // Without the range test in SmallCode, a value such as 267 would wrap to 11 in a byte and read
  // as the booklet staple.
  conditions.staplePosition = SmallCode(GetMixSizeStaplePosition(m_manager));
  conditions.pageLayout = PageLayoutCode(OptionOf("PageLayout"));
  conditions.foldAndStaple = OptionOf("BookletFinishing") == "FoldAndStaple" ? 1 : 0;
  conditions.punchPosition = SmallCode(GetMixSizePunchPosition(m_manager));
  conditions.folding = SmallCode(GetMixSizeFoldingType(m_manager));
  conditions.innerOutputTray = OptionOf("InnerOutputTray") == "True" ? 1 : 0;

  // The first cover or separator found on the interposer decides.
  const bool interposer =
      (OptionOf("AddFrontCover") == "On" && OptionOf("FrontCoverTray") == "Interposer") ||
      (OptionOf("AddBackCover") == "On" && OptionOf("BackCoverTray") == "Interposer") ||
      (OptionOf("InsertSeparators") == "On" && OptionOf("SeparatorTray") == "Interposer") ||
      OptionOf("Separators") == "Tray8" || OptionOf("SP_CNST_6868") == "True";
  conditions.interposer = interposer ? 1 : 0;
}

// The A finisher: its finisher tray takes the paper sizes the description's
// macro lists for the paper feature in use; any other size goes to the side
// tray. Whatever cannot be worked out keeps the finisher tray.
std::string CCstHandler_OutputBin::AFinisherBin() {
  std::string sideOutput;
  // Only a readable "False" settles the tray here; an unreadable setting goes on to the paper
  // test.
  if (ReadOption("SideOutputTray", sideOutput) && sideOutput == "False") return kFinisherTray;

  std::string paperFeature;
  // For "PCL" and "KTVN" the output size counts only when fitting is "On"; for "QDN" it counts
  // unless it is "SameAsPaperSize". Another kind, or an unreadable setting, leaves paperFeature
  // empty, which ends in the finisher tray below.
  const std::string pdl = OptionOf("PDLKind");
  if (pdl == "PCL" || pdl == "KTVN") {
    std::string fit;
    if (ReadOption("FitToNewPage", fit)) paperFeature = fit == "On" ? "OutputPaperSize" : "PaperSize";
  } else if (pdl == "QDN") {
    std::string output;
    if (ReadOption("OutputPaperSize", output))
      paperFeature = output == "SameAsPaperSize" ? "PaperSize" : "OutputPaperSize";
  }

  ICstHandler* base = GetBaseHandler();
  std::vector<std::string> sizes;
  if (base == nullptr || !base->EvaluateMacroTarget(kAFinisherPaperMacro, paperFeature, sizes)) return kFinisherTray;
  std::string paper;
  if (paperFeature.empty() || !ReadOption(paperFeature, paper)) return kFinisherTray;
  // If the macro lists "A4" and "A3", paper "A4" stays on the finisher tray and "B5" goes to the
  // side tray.
  return std::find(sizes.begin(), sizes.end(), paper) != sizes.end() ? kFinisherTray : kSideTray;
}

// The rule groups run from strongest to weakest and the first that applies returns. "CenterTray",
// set at the start, stands wherever no rule names another bin.
bool CCstHandler_OutputBin::GetOutputBinName(const OutputBinConditions& c, std::string& name) {
  name = kCenterTray;
  // A staple position other than the booklet's saddle staple (11).
  const bool staple = c.staplePosition != 0 && c.staplePosition != 11;
  const bool booklet = c.pageLayout == 2 && c.foldAndStaple != 0;
  const bool bookletFold = c.folding == 4 || c.folding == 5;
  // Stapled or offset output needs the finisher tray unless the offset
  // catch tray does the offsetting.
  const bool finisherWork = staple || (c.offsetStacking != 0 && c.offsetCatchTray == 0);

  std::string jobType;
  // For this job type the finisher model alone decides, so a C finisher gives "CenterTrayALT" even
  // with staplePosition 1 or a mail bin selected.
  if (ReadOption("JobType", jobType) && jobType == "SaveToMailBox") {
    switch (c.finisher) {
      case kOutBinFinisherB:
      case kOutBinFinisherC:
      case kOutBinFinisherCBooklet:
      case kOutBinFinisherSB:
        name = kCenterTrayAlt;
        break;
      case kOutBinFinisherA:
        name = kFinisherTray;
        break;
      default:
        break;
    }
    return true;
  }

  if (c.outputMethod >= kOutBinMethodMailBin1 && c.outputMethod <= kOutBinMethodMailBin10) {
    // Code 6 becomes 6 - 3 + 1 = 4, hence "MainBin4".
    name = "MainBin" + std::to_string(c.outputMethod - kOutBinMethodMailBin1 + 1);
    return true;
  }
  // Only kOutBinMethodNone goes on to the finisher rules. Each other method returns from this
  // switch, an unknown one with "CenterTray".
  switch (c.outputMethod) {
    case kOutBinMethodLargeStack:
      name = kFinisherTray;
      return true;
    case kOutBinMethodFaceUp:
      name = kSideTray;
      return true;
    case kOutBinMethodFaceDown:
      if (c.finisher == kOutBinFinisherNone && c.innerOutputTray != 0) name = "CenterTrayUpper";
      return true;
    case kOutBinMethodTop:
      if (c.finisher != kOutBinFinisherNone) name = kTopTray;
      return true;
    case kOutBinMethodHCStack:
      name = "HCSTray";
      return true;
    case kOutBinMethodNone:
      break;
    default:
      return true;
  }

  switch (c.finisher) {
    case kOutBinFinisherNone:
      if (c.stacker != 0)
        name = kHcsTopTray;
      else if (c.innerOutputTray != 0)
        name = "CenterTrayLower";
      break;
    case kOutBinFinisherLight:
      if (finisherWork) name = kFinisherTray;
      break;
    case kOutBinFinisherB:
      // With offsetStacking 1 and offsetCatchTray 1 the catch tray does the offsetting, so
      // unstapled output stays on "CenterTrayALT"; with offsetCatchTray 0 it moves to
      // "FinisherTray".
      name = finisherWork ? kFinisherTray : kCenterTrayAlt;
      break;
    case kOutBinFinisherC:
    case kOutBinFinisherCBooklet:
      // This first choice is for output that is neither stapled nor made into a booklet; the tests
      // below overwrite it. A normal staple is tested first, so staplePosition 1 with folding 4
      // ends in "FinisherTray", while staplePosition 11 or folding 4 alone ends in "BookletTray".
      name = (!IsGlobalAttributeTrue(m_manager, kCenterBinGlobal) || c.punchPosition != 0) ? kTopTray
                                                                                           : kCenterTrayAlt;
      if (staple)
        name = kFinisherTray;
      else if (c.staplePosition == 11 || booklet || bookletFold)
        name = kBookletTray;
      break;
    case kOutBinFinisherD:
    case kOutBinFinisherDFold:
      // The order of the overriding tests below matters: staplePosition 11 with folding 2 gives
      // "BookletTray", but folding 2 without a staple gives "FoldTray". Offset stacking comes
      // last, and here it does not depend on the offset catch tray.
      name = (c.stacker == 0 || c.punchPosition != 0 || c.folding == 1 || c.interposer != 0) ? kTopTray
                                                                                            : kHcsTopTray;
      if (staple)
        name = kFinisherTray;
      else if (c.staplePosition == 11 || booklet)
        name = kBookletTray;
      else if (c.folding == 2 || c.folding == 3)
        name = "FoldTray";
      else if (bookletFold)
        name = kBookletTray;
      else if (c.offsetStacking != 0)
        name = kFinisherTray;
      break;
    case kOutBinFinisherSB:
      name = kCenterTrayAlt;
      // The raw staplePosition is tested instead of `staple`, so the booklet staple 11 also leads
      // to the finisher tray; this finisher has no booklet tray branch.
      if (c.punchPosition != 0 || c.staplePosition != 0 || booklet || bookletFold) {
        name = kFinisherTray;
      } else if (c.offsetStacking != 0) {
        std::string type;
        // The global only matters when the catch tray is present, since without one offset output
        // goes to the finisher tray anyway. A failed read counts as not being "USEFOROFFSET".
        const bool forOffset = m_manager != nullptr &&
                               m_manager->GetGlobalAttributeString(kSBFinisherTypeGlobal, type) == S_OK &&
                               type == "USEFOROFFSET";
        if (forOffset || c.offsetCatchTray == 0) name = kFinisherTray;
      }
      break;
    case kOutBinFinisherA:
      // The conditions play no part in this choice, so ResolveChange gets the same bin with and
      // without finishing and leaves "Auto" alone under the default output method.
      name = AFinisherBin();
      break;
    default:
      break;
  }
  return true;
}

bool CCstHandler_OutputBin::ResolveChange(const void*, int32_t, const std::string&, const std::string&,
                                          CFinalSolutionsInfo& solutions) {
  OutputBinConditions conditions;
  ReadOutputConditions(conditions);
  const std::string current = OptionOf("OutputBin");
  std::string choice;
  GetOutputBinName(conditions, choice);
  // "Auto" under the printer's default output method leaves the tray to the
  // printer, as the PPD's default bin does: the rule's bin replaces it only
  // when the finishing calls for a tray of its own, that is when the bin
  // differs from the one the same device gives a job without any finishing.
  if (current == "Auto" && conditions.outputMethod == kOutBinMethodNone) {
    // The copy keeps the device's side (finisher, stacker, trays) and clears what the job asks
    // for. With a B finisher, staplePosition 1 gives "FinisherTray" against a resting
    // "CenterTrayALT", so the pair is added; with no finishing both are "CenterTrayALT" and "Auto"
    // stays.
    OutputBinConditions plain = conditions;
    plain.offsetStacking = 0;
    plain.staplePosition = 0;
    plain.pageLayout = 0;
    plain.foldAndStaple = 0;
    plain.punchPosition = 0;
    plain.folding = 0;
    plain.interposer = 0;
    std::string resting;
    GetOutputBinName(plain, resting);
    if (resting == choice) return true;
  }
  // An unreadable "OutputBin" leaves `current` empty, which differs from every bin name, so the
  // choice is then added.
  if (choice != current) solutions.AddSolution("OutputBin", choice);
  return true;
}

}  // namespace Qvpf
