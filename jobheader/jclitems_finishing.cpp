// Finishing, output and copies: staples, punching, folding, the booklet
// items, the output bin, copies and collation, pages per sheet, the tab
// margin shift and margins, automatic tray selection and manual duplex.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "jobheader/jclitems.h"
#include "jobheader/jobinfo.h"

namespace Qvpf {
namespace {

// One staple at a position of "1Staple"; the first position depends on
// the sheet.
constexpr JclWord kOneStapleWords[] = {
    {"P_TL_L_TR", "TOPLEFT"}, {"P_BL_L_TL", "BOTTOMLEFT"}, {"P_TR_L_BR", "TOPRIGHT"}, {"P_BR_L_BL", "BOTTOMRIGHT"}};
// Two and four staples along an edge of "2Staple".
constexpr JclWord kTwoStapleWords[] = {
    {"P_L_L_T", "LEFTDUAL"}, {"P_T_L_R", "TOPDUAL"}, {"P_B_L_L", "BOTTOMDUAL"}, {"P_R_L_B", "RIGHTDUAL"}};
// The keys are those of the two-staple table, because both tables are looked up with the option of
// "2Staple"; a position added to one needs its row in the other.
constexpr JclWord kFourStapleWords[] = {
    {"P_L_L_T", "LEFTQUAD"}, {"P_T_L_R", "TOPQUAD"}, {"P_B_L_L", "BOTTOMQUAD"}, {"P_R_L_B", "RIGHTQUAD"}};

constexpr JclWord kPunchHoleWords[] = {{"2Hole", "TWO"}, {"3Hole", "THREE"}, {"4Hole", "FOUR"}};

// Options are compared exactly, so a row is found only when its spelling matches the option's. Two
// options share "BIFOLDMULTIOUTSIDE"; what sets "BiFoldAndStapleMultiple" apart is the "SADDLE"
// that the staple item writes for it.
constexpr JclWord kFoldingWords[] = {{"Off", "OFF"},
                                     {"BiFoldSingleInside", "BIFOLDINSIDE"},
                                     {"BiFoldSingleOutside", "BIFOLDOUTSIDE"},
                                     {"BiFoldMutiple", "BIFOLDMULTIOUTSIDE"},
                                     {"BiFoldAndStapleMultiple", "BIFOLDMULTIOUTSIDE"},
                                     {"CTriFoldSingleInside", "LETTERCFOLDINSIDE"},
                                     {"CTriFoldSingleOutside", "LETTERCFOLDOUTSIDE"},
                                     {"ZTriFoldSingleInside", "LETTERZFOLDINSIDE"},
                                     {"ZTriFoldSingleOutside", "LETTERZFOLDOUTSIDE"}};

constexpr JclWord kBookletDivideWords[] = {
    {"NoSubsets", "NONEDIVIDE"}, {"AutoSubsets", "AUTODIVIDE"}, {"CustomSubsets", "MANUALDIVIDE"}};

// Output bins written as they stand, page order normal.
constexpr const char* kPlainOutputBins[] = {
    "MAINTRAY", "MAINTRAY2", "MAINTRAY3", "FOLDERTRAY", "BOOKLETTRAY", "OUTBIN1",  "OUTBIN2",   "OUTBIN3",  "OUTBIN4",
    "OUTBIN5",  "OUTBIN6",   "OUTBIN7",   "OUTBIN8",    "OUTBIN9",     "OUTBIN10", "OUTBIN101", "OUTBIN104"};

// The number is the count of sheets in the poster, so "1x4" and "2x2" both give "P4".
constexpr JclWord kPosterWords[] = {{"1x2", "P2"}, {"1x3", "P3"}, {"1x4", "P4"},
                                    {"2x2", "P4"}, {"3x3", "P9"}, {"4x4", "P16"}};

bool FinishingGate(const CJclItem& item) { return item.Pdl() != kPdlPostScript && !IsFaxOrFormJob(item); }

// The page layout is a booklet with finishing (a setting that cannot be
// read does not stand in the way).
bool IsBookletFinishing(const CJclItem& item) {
  std::string option;
  // Only a layout that was read and is something else says no here. `option` is then reused for
  // the second feature, whose "Off" is the only other refusal.
  if (item.ReadOption("PageLayout", option) && option != "Booklet") return false;
  return !item.ReadOption("BookletFinishing", option) || option != "Off";
}

bool IsLargeMixedSize(const std::string& size) {
  return size == "A3" || size == "B4" || size == "Tabloid" || size == "8KAI" || size == "8KAI_VKR";
}

// The sign and leading decimal digits of a text; 0 when there are none.
int LeadingNumber(const std::string& text) {
  // Reading stops at the first character that is no digit: "12mm" gives 12, "-5" gives -5 and
  // "abc" gives 0. Where long is wider than 32 bits the clamps below keep the cast in range, so
  // "3000000000" becomes 2147483647.
  long value = std::strtol(text.c_str(), nullptr, 10);
  if (value > INT32_MAX) value = INT32_MAX;
  if (value < INT32_MIN) value = INT32_MIN;
  return static_cast<int>(value);
}

}  // namespace

void CJclItem_STAPLE::Make(std::string& out) {
  if (!FinishingGate(*this)) return;
  // Fold-and-staple decides the staple by itself, so it is tested before the staple option, which
  // may be unreadable or "Off" in that case.
  if (OptionIs("FoldingType", "BiFoldAndStapleMultiple")) {
    WritePjlSet(out, "STAPLE", "SADDLE", false);
    return;
  }
  std::string staple;
  if (!ReadOption("StapleInMenu", staple)) return;
  if (staple == "Off") {
    WritePjlSet(out, "STAPLE", "NONE", false);
    return;
  }
  // With mixed sizes the position features "1Staple" and "2Staple" are not consulted; the return
  // at the end of this block keeps a second STAPLE line from being written.
  if (OptionIs("EnableMixSizePrint", "True")) {
    // Both settings must hold for the bind position to decide; otherwise the orientation does.
    if (OptionIs("pfsst_MixSizeSettingPattern", "Second") && OptionIs("FitToOrientation", "On")) {
      MakeBindPositionStaple(out, staple);
    } else if (staple == "Staple1") {
      MakeOneStapleByOrientation(out);
    } else if (staple == "Staple2") {
      MakeTwoStaplesByOrientation(out);
    } else if (staple == "Staple4") {
      MakeFourStaplesByOrientation(out);
    }
    return;
  }
  if (staple == "Staple1") MakeOneStapleByPosition(out);
  if (staple == "Staple2") MakeTwoStaplesByPosition(out);
  if (staple == "Staple4") MakeFourStaplesByPosition(out);
}

bool CJclItem_STAPLE::IsPortraitSheet() {
  std::string option;
  // An orientation that cannot be read counts as portrait.
  bool portrait = !ReadOption("Orientation", option) || option == "Portrait";
  // These layouts turn the sheet against its pages: portrait pages at "2Up" lie on a landscape
  // sheet, and landscape pages at "2Up" on a portrait one. Other values, such as "4Up", leave the
  // orientation alone.
  if (ReadOption("MultipleUp", option) && (option == "2Up" || option == "6Up" || option == "8Up" || option == "32Up"))
    portrait = !portrait;
  return portrait;
}

bool CJclItem_STAPLE::IsLargeMixedPaper() {
  std::string size;
  // A size that cannot be read counts as not large, so the callers go on to their rules for the
  // smaller sizes.
  return ReadOption("MixPageSize_RM", size) && IsLargeMixedSize(size);
}

void CJclItem_STAPLE::MakeOneStapleByOrientation(std::string& out) {
  std::string orientation;
  // The plain option is read here, not IsPortraitSheet: pages per sheet play no part, and an
  // unreadable orientation writes nothing instead of counting as portrait.
  if (!ReadOption("Orientation", orientation)) return;
  WritePjlSet(out, "STAPLE", orientation == "Portrait" ? "TOPLEFT" : "BOTTOMLEFT", false);
}

void CJclItem_STAPLE::MakeTwoStaplesByOrientation(std::string& out) {
  // Large paper takes the left edge in either orientation, so this test comes first and the line
  // is written even if the orientation cannot be read.
  if (IsLargeMixedPaper()) {
    WritePjlSet(out, "STAPLE", "LEFTDUAL", false);
    return;
  }
  std::string orientation;
  if (!ReadOption("Orientation", orientation)) return;
  WritePjlSet(out, "STAPLE", orientation == "Portrait" ? "TOPDUAL" : "BOTTOMDUAL", false);
}

void CJclItem_STAPLE::MakeFourStaplesByOrientation(std::string& out) {
  // The edges are chosen as for two staples; only the words change from DUAL to QUAD.
  if (IsLargeMixedPaper()) {
    WritePjlSet(out, "STAPLE", "LEFTQUAD", false);
    return;
  }
  std::string orientation;
  if (!ReadOption("Orientation", orientation)) return;
  WritePjlSet(out, "STAPLE", orientation == "Portrait" ? "TOPQUAD" : "BOTTOMQUAD", false);
}

void CJclItem_STAPLE::MakeOneStapleByPosition(std::string& out) {
  std::string position;
  if (!ReadOption("1Staple", position)) return;
  // This position is missing from the table because its word follows the sheet. A portrait page at
  // "1Up" gives "TOPLEFT", while at "2Up" the sheet is landscape and the word is "BOTTOMLEFT".
  if (position == "P_TL_L_TL") {
    WritePjlSet(out, "STAPLE", IsPortraitSheet() ? "TOPLEFT" : "BOTTOMLEFT", false);
  } else if (const char* word = FindJclWord(kOneStapleWords, position)) {
    WritePjlSet(out, "STAPLE", word, false);
  }
}

void CJclItem_STAPLE::MakeTwoStaplesByPosition(std::string& out) {
  std::string position;
  if (!ReadOption("2Staple", position)) return;
  if (const char* word = FindJclWord(kTwoStapleWords, position)) WritePjlSet(out, "STAPLE", word, false);
}

void CJclItem_STAPLE::MakeFourStaplesByPosition(std::string& out) {
  // Four staples have no position feature of their own.
  std::string position;
  if (!ReadOption("2Staple", position)) return;
  if (const char* word = FindJclWord(kFourStapleWords, position)) WritePjlSet(out, "STAPLE", word, false);
}

void CJclItem_STAPLE::MakeBindPositionStaple(std::string& out, const std::string& stapleOption) {
  const bool pattern1 = OptionIs("BindPosition", "Pattern1");
  const bool large = IsLargeMixedPaper();
  const bool one = stapleOption == "Staple1";
  const char* word = nullptr;
  // The pattern matters only for a single staple: on large paper "TOPLEFT" or "BOTTOMLEFT", on
  // other paper "TOPRIGHT" or "TOPLEFT". Two staples give "LEFTDUAL" on large paper and "TOPDUAL"
  // on other paper with either pattern.
  if (pattern1)
    word = large ? (one ? "TOPLEFT" : "LEFTDUAL") : (one ? "TOPRIGHT" : "TOPDUAL");
  else
    word = large ? (one ? "BOTTOMLEFT" : "LEFTDUAL") : (one ? "TOPLEFT" : "TOPDUAL");
  WritePjlSet(out, "STAPLE", word, false);
}

void CJclItem_PNHN::Make(std::string& out) {
  if (!FinishingGate(*this)) return;
  std::string option;
  if (!ReadOption("PunchHoleInMenu", option)) return;
  if (const char* word = FindJclWord(kPunchHoleWords, option)) WriteJobAttr(out, "PNHN", word);
}

void CJclItem_FOLD::Make(std::string& out) {
  if (!FinishingGate(*this)) return;
  std::string half, orientation;
  // The half-sheet Z fold goes before the folding type, and its return keeps FOLD to one line.
  // When it is not "On", cannot be read or has another orientation, the folding type below
  // decides.
  if (ReadOption("ZFoldHalfSheet", half) && ReadOption("ZFoldHalfSheetOrientation", orientation) && half == "On") {
    if (orientation == "LeftBind") {
      WriteJobAttr(out, "FOLD", "ZFOLDLEFT");
      return;
    }
    if (orientation == "RightBind") {
      WriteJobAttr(out, "FOLD", "ZFOLDRIGHT");
      return;
    }
  }
  std::string folding;
  if (!ReadOption("FoldingType", folding)) return;
  if (const char* word = FindJclWord(kFoldingWords, folding)) WriteJobAttr(out, "FOLD", word);
}

void CJclItem_BKLT::Make(std::string& out) {
  if (!FinishingGate(*this)) return;
  std::string option;
  // This is the opposite of IsBookletFinishing, so the sheet count and binding side are left out
  // when "OFF" is written here. Settings that cannot be read do not count as off.
  if ((ReadOption("PageLayout", option) && option != "Booklet") || OptionIs("BookletFinishing", "Off")) {
    WriteJobAttr(out, "BKLT", "OFF");
    return;
  }
  if (!ReadOption("Divide", option)) return;
  if (const char* word = FindJclWord(kBookletDivideWords, option)) WriteJobAttr(out, "BKLT", word);
}

void CJclItem_BKDN::Make(std::string& out) {
  if (!FinishingGate(*this) || !IsBookletFinishing(*this)) return;
  std::string divide;
  if (!ReadOption("Divide", divide)) return;
  if (divide == "AutoSubsets") {
    std::string maximum;
    if (!ReadOption("MaxBookletNumber", maximum)) return;
    // The count is what follows the last underscore, so "Max_Sheets_15" gives "15". A value
    // without an underscore writes nothing.
    const size_t underscore = maximum.rfind('_');
    if (underscore != std::string::npos) WriteJobAttr(out, "BKDN", SanitizePjlText(maximum.substr(underscore + 1)));
  } else if (divide == "CustomSubsets") {
    int32_t sheets = 0;
    // The whole number, however many digits it has.
    if (ReadInt("SheetsPerSubsets", sheets)) WriteJobAttr(out, "BKDN", std::to_string(sheets));
  }
}

void CJclItem_BKSG::Make(std::string& out) {
  if (!FinishingGate(*this) || !IsBookletFinishing(*this)) return;
  std::string edge;
  // The edge pairs left with top and right with bottom, but the attribute knows only the sides; an
  // edge not listed writes nothing.
  if (!ReadOption("BindEdge", edge)) return;
  if (edge == "LeftTop") WriteJobAttr(out, "BKSG", "LEFT");
  if (edge == "RightBottom") WriteJobAttr(out, "BKSG", "RIGHT");
}

void CJclItem_OUTBIN::Make(std::string& out) {
  if (!FinishingGate(*this)) return;
  std::string bin;
  if (!ReadOption("PJLOutputBin", bin)) return;
  // The side tray is the one bin whose page order can be inverted, which is why it is not in the
  // list of plain bins.
  if (bin == "SIDETRAY") {
    const bool inverse = OptionIs("PageOrder", "BackToFront");
    WritePjlSet(out, "OUTBIN", "SIDETRAY", false);
    WriteJobAttr(out, "PODR", inverse ? "INVERSE" : "NORMAL");
    return;
  }
  for (const char* plain : kPlainOutputBins) {
    // The name is written only after an exact match with the list, so an unknown bin gives neither
    // OUTBIN nor PODR.
    if (bin != plain) continue;
    WritePjlSet(out, "OUTBIN", bin, false);
    WriteJobAttr(out, "PODR", "NORMAL");
    return;
  }
}

void CJclItem_COPIES::Make(std::string& out) {
  // Fax jobs are not shut out here, unlike in the items behind FinishingGate.
  if (Pdl() == kPdlPostScript || GetJobType() == kJobForm) return;
  std::string copies, collate;
  if (!ReadOption("Copies", copies) || !ReadOption("PJLCollate", collate)) return;
  copies = SanitizePjlText(copies);
  // The count goes into one of two variables. For 3 copies, uncollated output writes COPIES 3 and
  // QTY 1; collation by the device writes COPIES 1 and QTY 3.
  if (collate == "Off") {
    WritePjlSet(out, "COPIES", copies, false);
    WritePjlSet(out, "QTY", "1", false);
    return;
  }
  std::string device;
  if (!ReadOption("DeviceCollate", device)) return;
  WritePjlSet(out, "COPIES", "1", false);
  // When the device does not collate, both values are 1 and the header asks for no repetition.
  WritePjlSet(out, "QTY", device == "True" ? copies : "1", false);
}

void CJclItem_NLPP::Make(std::string& out) {
  std::string layout;
  // PostScript jobs skip the layout and go straight to the count from the job information, as do
  // layouts other than booklet and poster.
  if (Pdl() != kPdlPostScript && ReadOption("PageLayout", layout)) {
    if (layout == "Booklet") {
      WriteJobAttr(out, "NLPP", "N2");
      return;
    }
    if (layout == "Poster") {
      std::string mode;
      if (!ReadOption("PosterMode", mode)) return;
      if (const char* word = FindJclWord(kPosterWords, mode)) WriteJobAttr(out, "NLPP", word);
      return;
    }
  }
  // The entry's type is checked before it is read as a short; any other type counts as 0. Values
  // below 2 write a plain "1" without the letter, and 4 writes "N4".
  const int pages = JobInfo()->GetEntryType(kPagesPerSide) == kJobInfoShort ? JobInfo()->GetShort(kPagesPerSide) : 0;
  WriteJobAttr(out, "NLPP", pages < 2 ? std::string("1") : "N" + std::to_string(pages));
}

void CJclItem_TABS::Make(std::string& out) {
  if (IsFaxOrFormJob(*this)) return;
  std::string shift;
  if (!ReadOption("TabMarginShift", shift)) return;
  if (shift == "NoShift") {
    WriteJobAttr(out, "TABS", "OFF");
    return;
  }
  std::string value;
  if (!ReadOption("TabMarginShiftValue", value)) return;
  // Written back as a number, so nothing else of the text reaches the line.
  WriteJobAttr(out, "TABS", std::to_string(LeadingNumber(value)));
}

void CJclItem_IEXT::Make(std::string& out) {
  if (Pdl() == kPdlPostScript || GetJobType() == kJobForm) return;
  std::string option;
  // Readable margins decide alone: the return also covers an option that matches neither name, and
  // then no line is written. The tab shift is only the fallback for a device without readable
  // margins.
  if (ReadOption("Margins", option)) {
    if (option == "Standard") WriteJobAttr(out, "IEXT", "STANDARD");
    if (option == "None") WriteJobAttr(out, "IEXT", "EXTEND");
    return;
  }
  if (!ReadOption("TabMarginShift", option)) return;
  WriteJobAttr(out, "IEXT", option == "NoShift" ? "STANDARD" : "EXTEND");
}

void CJclItem_TRCH::Make(std::string& out) {
  std::string bin;
  if (!FinishingGate(*this) || !ReadOption("InputBin", bin)) return;
  WriteJobAttr(out, "TRCH", bin == "Auto" ? "ON" : "OFF");
}

void CJclItem_VURMANUALDUP::Make(std::string& out) {
  if (Pdl() == kPdlPostScript || Pdl() == kPdlQdn || IsFaxOrFormJob(*this)) return;
  std::string device, manual;
  // The device setting has to be readable and not "False" before the user's choice counts;
  // otherwise not even "OFF" is written.
  if (!ReadOption("pfsst_ManualDuplex", device) || device == "False" || !ReadOption("ManualDuplex", manual)) return;
  if (manual != "True") {
    WritePjlSet(out, "VURMANUALDUP", "OFF", false);
    return;
  }
  // The long edge stands when "Duplex" cannot be read. A value that is read but names neither edge
  // ends the item, so neither BINDING nor VURMANUALDUP is written.
  std::string binding = "LONGEDGE";
  std::string duplex;
  if (ReadOption("Duplex", duplex)) {
    if (duplex == "DuplexLongEdge") {
      binding = "LONGEDGE";
    } else if (duplex == "DuplexShortEdge") {
      binding = "SHORTEDGE";
    } else {
      return;
    }
  }
  WritePjlSet(out, "BINDING", binding, false);
  WritePjlSet(out, "VURMANUALDUP", "ON", false);
}

}  // namespace Qvpf
