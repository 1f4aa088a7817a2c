// The texts that state the scale of the page on the paper: the PostScript
// model's percentage, the other variant's input and output paper names
// with the zoom, and the fit percentage the application-zoom box follows.
// Each composition answers false when a paper cannot be read; the text
// then holds what was composed before that step.
#pragma once

#include <cstdint>
#include <string>

#include "platform/wstring.h"

namespace Qvpf {

class IDataMgr;

// The string ids of the model's string table.
inline constexpr uint32_t kZoomPaperJoinString = 13500;     // joins input and output paper names
inline constexpr uint32_t kZoomCombinedPagesString = 13501;  // in place of a percentage
inline constexpr uint32_t kZoomPercentString = 13502;       // the percentage, one integer argument

// The longest zoom text a percentage gives.
inline constexpr size_t kZoomNumberLength = 10;

// A paper display name cut before its first "(" and stripped of trailing
// blanks; a name without "(" whole.
WString ShortPaperName(const WString& name);

// `format` with its first "%d" replaced by `value` and "%%" by "%"; every
// other conversion is shown as it stands (the format comes from the
// resource DLL). Cut to kZoomNumberLength characters.
WString FormatZoomNumber(const WString& format, int32_t value);

// The PostScript variant: string 13501 while pages are combined, else the
// fit percentage of the input paper on the output paper ("100%").
bool ComposeZoomText(IDataMgr* dataMgr, WString& text);
// The other variant: the short input paper name, string 13500 and the
// short output paper name when they differ, then string 13501 or the zoom
// in string 13502.
bool ComposeZoomTextQDN(IDataMgr* dataMgr, WString& text);
// The fit percentage of "PaperSize" on the output paper as decimal text.
bool GetAppZoomFitText(IDataMgr* dataMgr, WString& text);

}  // namespace Qvpf
