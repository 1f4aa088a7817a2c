// Every setting the finishing preview depends on, as small codes. The
// preview keeps the last record and compares a fresh one field by field,
// so that a refresh with unchanged settings draws nothing.
#pragma once

#include <cstdint>

namespace Qvpf {

class IDataMgr;

struct FinishingPreviewState {
  uint16_t nupOrientation = 0;    // "NupOrientation": "Auto" 0, "Portrait" 1, else 2
  uint16_t orientation = 0;       // "Portrait" 1, else 2
  uint16_t sheetOrientation = 0;  // the printed sheet: portrait 1, else 2
  uint32_t collate = 0;
  uint16_t duplex = 0;            // "None" 1, "DuplexLongEdge" 2, else 3
  uint16_t monochrome = 0;
  uint32_t insertsEnabled = 0;
  uint16_t nupCount = 0;          // 1, 2, 4, 8, 9, 16, else 32
  uint16_t imageOrder = 0;        // 2-up: 1, 2, else 0; others 3-6
  uint16_t pageLayout = 0;        // "None" 0, "Poster" 1, else 2
  uint16_t posterMode = 0;        // rows << 8 | columns
  uint32_t cropMarks = 0;
  uint8_t watermark = 0;
  uint16_t staplePosition = 0;    // 0-15
  uint16_t punchPosition = 0;     // 0-5
  uint16_t bindEdge = 0;          // "LeftTop" 0, else 1
  uint8_t subsets = 0;            // "NoSubsets" 0, "AutoSubsets" 1, else 2
  uint8_t imageRotation = 0;      // "Off" 0, "Landscape" 1, "Portrait" 2, else 3
  uint8_t insertsPrinted = 0;
  uint8_t punchHoles = 0;         // "3Hole" 2, "4Hole" 1, else 0
  uint32_t foldAndStaple = 0;
  uint8_t bannerSheet = 0;        // "None" 2, "StartPage" 1, else 0
  uint16_t frontCover = 0;
  uint32_t frontCoverPrintedPs = 0;   // PostScript printers only
  uint16_t frontCoverPrinting = 0;    // other printers: "1Sided" 3, "2Sided" 1
  uint16_t backCover = 0;
  uint16_t separators = 0;
  uint8_t formOverlay = 0;
  uint32_t mixedSize = 0;
  uint8_t folding = 0;            // 0-6
  uint8_t zFoldSide = 0;
  uint8_t outsideFold = 0;
  uint32_t headerFooter = 0;

  bool operator==(const FinishingPreviewState&) const = default;
};

// The record of the current settings, read in the order of its fields; an
// unreadable feature counts as having none of the options tested.
// `pdlKind` decides how the front cover's printing is read.
FinishingPreviewState ReadFinishingPreviewState(IDataMgr* dataMgr, bool postScript);

}  // namespace Qvpf
