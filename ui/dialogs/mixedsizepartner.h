// Mixed-size printing pairs a small paper with its big partner of the same
// series (A4 with A3, B5 with B4, Letter with Tabloid, 16K with 8K). The
// description's macros "@CM_PaperSize_Small" and "@CM_PaperSize_Big" list
// the "PaperSize" options of either class.
#pragma once

#include <string>

namespace Qvpf {

class IDataMgr;

// True and the partner's "PaperSize" option; false and `partner` empty
// when the size has none. Keywords compare exactly (case-sensitively).
// `partner` may be `paper` itself.
bool GetMixedSizePartnerPaper(const std::string& paper, std::string& partner);

// Whether `paper` is one of the "PaperSize" options the macro lists; an
// empty list gives false.
bool IsPaperInMacro(IDataMgr* dataMgr, const std::string& macro, const std::string& paper);

// IsPaperInMacro for the current "PaperSize"; false when it cannot be read.
bool IsCurrentPaperInMacro(IDataMgr* dataMgr, const std::string& macro);

inline constexpr char kSmallPaperMacro[] = "@CM_PaperSize_Small";
inline constexpr char kBigPaperMacro[] = "@CM_PaperSize_Big";

}  // namespace Qvpf
