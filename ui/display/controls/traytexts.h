// The texts that describe the paper a tray holds, as the printer reported
// it into the per-tray data keys ("PaperSize_Tray<n>", "PaperDirection_Tray<n>",
// "PaperType_Tray<n>", "PaperColor_Tray<n>"): the paper size (a "PaperSize"
// option or "*Size:" with the width and length in thousandths of a
// millimetre), the feed direction, the paper type and the paper colour.
// The tray menus, the tray combo box and the paper summary build their
// tray lines from them.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win32.h"

namespace Qvpf {

class CDspInfo;
class IDataMgr;

// The string of the description's default string table whose first two
// characters are the brackets that tray texts lose with their content:
// around the size of paper-size names, around the kind of paper-type names.
inline constexpr UINT kPaperSizeBracketString = 35091;
inline constexpr UINT kPaperTypeBracketString = 35092;
// The two feed-direction texts.
inline constexpr UINT kFeedDirectionString1 = 35089;
inline constexpr UINT kFeedDirectionString2 = 35090;

// Each gives true and the text when the key's value makes one; false (and
// `text` empty) when the value cannot be read, is empty, or names nothing
// shown.
bool GetTrayPaperSizeText(const std::string& key, WString& text, IDataMgr* dataMgr);
bool GetTrayFeedDirectionText(const std::string& key, WString& text, IDataMgr* dataMgr);
bool GetTrayPaperTypeText(const std::string& key, WString& text, IDataMgr* dataMgr);
bool GetTrayPaperColorText(const std::string& key, WString& text, IDataMgr* dataMgr);

// The "*Size:W,L" form of a tray's paper as text: inches with one truncated
// tenth when the "Units" default is "Inches", else whole millimetres. False
// when the form is malformed (a missing or misplaced colon or comma, a
// number that is not plain decimal digits) or the "Units" default cannot be
// read.
bool FormatTrayPaperDimension(const std::string& value, WString& text, IDataMgr* dataMgr);

// The number of the per-tray data keys of the tray at `optionIndex` of the
// "InputBin" adapter `trays`: the shown trays before it (without
// "Auto_Type_Color", which the device does not number), mapped to the
// printer's tray number. False for a number of more than two digits, which
// names no key of a tray.
bool GetTrayKeyNumber(IDataMgr* dataMgr, CDspInfo* trays, unsigned optionIndex, std::string& number);

// Removes the last bracketed part of `text` (and one blank before it), the
// brackets being the first two characters of string `stringId`. The text
// is left as it is when the string lacks two characters, or the text lacks
// either bracket or has them in the wrong order.
void StripBracketedText(WString& text, UINT stringId, IDataMgr* dataMgr);

}  // namespace Qvpf
