// The settings whose change makes a page begin a new group of pages, as
// both the final-page replacer and the procedure-set server test them.
#pragma once

#include "platform/wingdi.h"

namespace Qvps {

inline bool PaperOrDuplexDiffer(const DEVMODEW& current, const DEVMODEW& previous) {
  return current.dmPaperSize != previous.dmPaperSize || current.dmPaperWidth != previous.dmPaperWidth ||
         current.dmPaperLength != previous.dmPaperLength || current.dmDuplex != previous.dmDuplex;
}

}  // namespace Qvps
