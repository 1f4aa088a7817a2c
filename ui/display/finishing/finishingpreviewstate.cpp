/*
 * Turns the current settings into the small codes of one preview record. Most fields come from
 * testing the current option against a few names, with the last code of each chain taking whatever
 * matched none; two small tables translate the page count and the poster layout. Sheet
 * orientation, staples, holes and folding come instead from the rules, which work on the device
 * model manager and take mixed sizes into account. The function only reads settings, and
 * `imageOrder` depends on `nupCount` having been set before it.
 */
#include "platform/wstring.h"
#include "ui/display/finishing/finishingpreviewstate.h"

#include <string>

#include "framework/datamgr/idatamgr.h"
#include "framework/rules/finishingrules.h"
#include "ui/display/controls/ctrlbase.h"

namespace Qvpf {
namespace {

std::string OptionOf(IDataMgr* dataMgr, const char* feature) {
  std::string option;
  if (FAILED(dataMgr->GetOptionString(feature, option))) option.clear();
  return option;
}

bool Is(IDataMgr* dataMgr, const char* feature, const char* option) {
  return HasCurrentOption(dataMgr, feature, option);
}

// Any name outside the table, an empty one included, counts as 32 up.
uint16_t NupCount(const std::string& option) {
  static constexpr struct {
    const char* option;
    uint16_t count;
  } kCounts[] = {{"None", 1}, {"2Up", 2}, {"4Up", 4}, {"8Up", 8}, {"9Up", 9}, {"16Up", 16}};
  for (const auto& row : kCounts)
    if (option == row.option) return row.count;
  return 32;
}

// Rows go in the high byte and columns in the low one: "1x3" gives 0x0103. A name outside the
// table gives 0x0404, four by four.
uint16_t PosterMode(const std::string& option) {
  static constexpr struct {
    const char* option;
    uint16_t mode;
  } kModes[] = {{"1x2", 0x0102}, {"1x3", 0x0103}, {"1x4", 0x0104}, {"2x2", 0x0202}, {"3x3", 0x0303}};
  for (const auto& row : kModes)
    if (option == row.option) return row.mode;
  return 0x0404;
}

}  // namespace

FinishingPreviewState ReadFinishingPreviewState(IDataMgr* dataMgr, bool postScript) {
  FinishingPreviewState s;
  IDeviceModelMgr* manager = dataMgr->GetDeviceModelMgr();
  s.nupOrientation = Is(dataMgr, "NupOrientation", "Auto") ? 0 : Is(dataMgr, "NupOrientation", "Portrait") ? 1 : 2;
  s.orientation = Is(dataMgr, "Orientation", "Portrait") ? 1 : 2;
  // Without a manager the sheet counts as landscape (2), while the staple, punch and folding codes
  // below fall to 0.
  s.sheetOrientation = manager != nullptr && GetEffectiveOrientation(manager) == "Portrait" ? 1 : 2;
  s.collate = Is(dataMgr, "Collate", "On");
  s.duplex = Is(dataMgr, "Duplex", "None") ? 1 : Is(dataMgr, "Duplex", "DuplexLongEdge") ? 2 : 3;
  // Gray output counts only while the colour mode is "Color"; the mode "Mono" is enough alone.
  s.monochrome = (Is(dataMgr, "OutputColor", "Gray") && Is(dataMgr, "ColorMode", "Color")) ||
                 Is(dataMgr, "ColorMode", "Mono");
  // Tested against "Off" rather than for "On", so an unreadable feature sets this flag. The other
  // negated tests below behave alike.
  s.insertsEnabled = !Is(dataMgr, "OHPInsertEnabled", "Off");
  s.nupCount = NupCount(OptionOf(dataMgr, "MultipleUp"));
  const std::string order = OptionOf(dataMgr, "ImageOrder");
  // The same name has different codes by page count: "Regular_Horz" is 1 for 2 up and 3 otherwise,
  // and "Regular_Vert" is 0 for 2 up and 4 otherwise.
  if (s.nupCount == 2)
    s.imageOrder = order == "Regular_Horz" ? 1 : order == "Converse_Horz" ? 2 : 0;
  else
    s.imageOrder = order == "Regular_Horz" ? 3 : order == "Regular_Vert" ? 4 : order == "Converse_Horz" ? 5 : 6;
  s.pageLayout = Is(dataMgr, "PageLayout", "None") ? 0 : Is(dataMgr, "PageLayout", "Poster") ? 1 : 2;
  s.posterMode = PosterMode(OptionOf(dataMgr, "PosterMode"));
  s.cropMarks = !Is(dataMgr, "PosterCropMarks", "Off");
  WString watermark;
  s.watermark = SUCCEEDED(dataMgr->GetOptionWide("wmName", watermark)) && !watermark.empty();
  s.staplePosition = manager != nullptr ? static_cast<uint16_t>(GetMixSizeStaplePosition(manager)) : 0;
  s.punchPosition = manager != nullptr ? static_cast<uint16_t>(GetMixSizePunchPosition(manager)) : 0;
  s.bindEdge = Is(dataMgr, "BindEdge", "LeftTop") ? 0 : 1;
  s.subsets = Is(dataMgr, "Divide", "NoSubsets") ? 0 : Is(dataMgr, "Divide", "AutoSubsets") ? 1 : 2;
  const std::string rotation = OptionOf(dataMgr, "ImageRotation");
  s.imageRotation = rotation == "Off" ? 0 : rotation == "Landscape" ? 1 : rotation == "Portrait" ? 2 : 3;
  s.insertsPrinted = !Is(dataMgr, "OHPInsertPrint", "Blank");
  // A code, not a number of holes: 3 holes give 2 and 4 holes give 1.
  s.punchHoles = Is(dataMgr, "PunchHoleInMenu", "3Hole") ? 2 : Is(dataMgr, "PunchHoleInMenu", "4Hole") ? 1 : 0;
  s.foldAndStaple = Is(dataMgr, "BookletFinishing", "FoldAndStaple");
  // Here 0 does not mean that there is no banner: "None" is 2, and 0 is left for the remaining
  // options.
  s.bannerSheet = Is(dataMgr, "BannerSheet", "None") ? 2 : Is(dataMgr, "BannerSheet", "StartPage") ? 1 : 0;
  s.frontCover = Is(dataMgr, "AddFrontCover", "On");
  // Only one of the two printing fields is filled; the other keeps its default 0, so it cannot
  // make two records of the same printer kind differ.
  if (postScript) {
    s.frontCoverPrintedPs = Is(dataMgr, "PrintOnFrontCover", "On");
  } else {
    const std::string printing = OptionOf(dataMgr, "PrintOnFrontCover");
    s.frontCoverPrinting = printing == "1Sided" ? 3 : printing == "2Sided" ? 1 : 0;
  }
  s.backCover = Is(dataMgr, "AddBackCover", "On");
  s.separators = !Is(dataMgr, "InsertSeparators", "Off");
  s.formOverlay = Is(dataMgr, "FormOverlay", "On");
  s.mixedSize = !Is(dataMgr, "EnableMixSizePrint", "False");
  s.folding = manager != nullptr ? static_cast<uint8_t>(GetMixSizeFoldingType(manager)) : 0;
  s.zFoldSide = !Is(dataMgr, "ZFoldHalfSheetOrientation", "LeftBind");
  s.outsideFold = Is(dataMgr, "FoldingType", "CTriFoldSingleOutside") ||
                  Is(dataMgr, "FoldingType", "ZTriFoldSingleOutside") ||
                  Is(dataMgr, "FoldingType", "BiFoldSingleOutside");
  // One item switched on is enough; which one it was is not recorded, so swapping one item for
  // another leaves the field equal.
  s.headerFooter = false;
  for (const char* item : {"HFUserNameToPrint", "HFUserIDToPrint", "HFDocNameToPrint", "HFPageNumberToPrint",
                           "HFDateToPrint", "HFTimeToPrint"})
    if (Is(dataMgr, item, "On")) s.headerFooter = true;
  return s;
}

}  // namespace Qvpf
