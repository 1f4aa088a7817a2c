// The trim width as the user sees it: half of a long-edge length less the
// stored "TrimWidth" (tenths of a millimetre). The conversion is its own
// inverse, so one function turns a stored value into a shown one and back.
#pragma once

#include <cstdint>

namespace Qvpf {

class IDataMgr;

// The long edge in tenths of a millimetre: while "BookletTrim" is not "Off"
// that of the standard paper (the current option of the feature that
// "StandardPaperSize" names, (longer side + 50) / 100), while it is "Off"
// the stored "TrimWidthLongEdgeSize". False when a setting cannot be read
// or the paper has no geometry.
bool GetTrimLongEdge(IDataMgr* dataMgr, int32_t& longEdge);

// The long edge of the standard paper alone (as above with trimming on).
bool GetStandardPaperLongEdge(IDataMgr* dataMgr, int32_t& longEdge);

// longEdge / 2 - value, saturated to 32 bits; 0 when the long edge cannot
// be had.
int32_t GetMaxTrimWidth(int32_t value, IDataMgr* dataMgr);

}  // namespace Qvpf
