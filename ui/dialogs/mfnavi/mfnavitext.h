// What the wizard's texts share: their 257-character buffers, and the
// vertical centring of a static text item on its measured text.
#pragma once

#include <cstddef>
#include <string>

#include "platform/win32.h"

namespace Qvpf {

class IDataMgr;

// The wizard's text buffers, the terminator included.
inline constexpr size_t kMFNaviTextChars = 257;

// `text` cut to what the buffer holds, never inside a surrogate pair.
WString FitMFNaviText(WString text);
// A string of the description's default string table, fitted; empty when
// it cannot be loaded.
WString LoadMFNaviString(IDataMgr* dataMgr, UINT id);
// Moves the item down by half the room its text leaves and gives it the
// text's height (DT_CALCRECT | DT_WORDBREAK | DT_CENTER in the item's
// font); nothing when the text fills the item or there is no item.
void CenterTextVertically(HWND item);
// The wizard's step ("MFNaviStatus"); empty when it cannot be read.
std::string ReadMFNaviStatus(IDataMgr* dataMgr);

}  // namespace Qvpf
