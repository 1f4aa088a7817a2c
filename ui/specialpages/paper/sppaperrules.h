// The rules that every special-page paper control follows:
//  - no change: while several inserts or exceptions are edited at once,
//    each paper choice offers "NoChange" first, which leaves each entry's
//    own paper; choosing it sets the feature's flag (the feature's name
//    followed by "NoChange") to "On" and leaves the feature alone;
//  - both covers alike: while "CoverOptions" is "Both", a paper chosen for
//    one cover is copied at once to the other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/wstring.h"

namespace Qvpf {

class CCtrlBase;
class IDataMgr;

// The description string of the no-change choice, and its picture.
inline constexpr unsigned kNoChangeString = 54210;
inline constexpr unsigned kNoChangeBitmap = 54227;
inline constexpr char kNoChangeOption[] = "NoChange";
inline constexpr char kOn[] = "On";
inline constexpr char kOff[] = "Off";

// Several entries of list 0 are edited at once.
bool UsesNoChange();
// "CoverOptions" reads "Both".
bool CoversAlike(IDataMgr* dataMgr);
// The inserter features that read "On" are set to "Off".
void SwitchInsertersOff(IDataMgr* dataMgr);
// Copies one cover's paper to the other: size, type, colour, then (with
// `withInserter`) the inserter, then the advanced paper selection.
void CopyCoverSide(IDataMgr* dataMgr, bool toSecond, bool withInserter);
// Sets the feature to `to` when it reads `from`.
void SetWhenReads(IDataMgr* dataMgr, const std::string& feature, const char* from, const char* to);

// "NAME: OPTION\r\n": the feature's display name as the control composes
// its texts, without the accelerator mark, and its current option's.
WString FormatSPSettingLine(CCtrlBase& control, IDataMgr* dataMgr, const std::string& feature);

// The custom-size name: `format` (a description text) with its first two
// text placeholders ("%s" or "%ls") replaced by the width and the length.
// Any other "%" sequence stays as it is, so a description's text is never
// a formatter's format; the result holds at most `limit` characters.
WString ComposeCustomSizeName(const WString& format, int32_t width, int32_t length,
                                     size_t limit = 255);

}  // namespace Qvpf
