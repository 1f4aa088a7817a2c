// The About box's texts: the model's name, the plug-in's version, the
// comment and the copyright lines, and the colour of the text over the
// logo. Version resources (the plug-in's own and the printer driver's) are
// outside input: every read stays inside the copied block, a block whose
// length field claims more than it holds is not read at all, and a value
// is cut to kVersionValueLimit characters at a whole character.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32.h"
#include "platform/wingdi.h"

namespace Qvpf {

class CSystemUIInfo;
class IDataMgr;

// The description strings of the texts.
inline constexpr UINT kAboutVersionFormatString = 8303;
inline constexpr UINT kAboutVersionSuffixString = 8305;
inline constexpr UINT kAboutDriverLabelString = 8307;
inline constexpr UINT kAboutBuildLabelString = 8308;
inline constexpr UINT kAboutCoreDriverString = 8309;
inline constexpr UINT kAboutProductIdString = 26305;
inline constexpr UINT kAboutCommentString = 26306;

// The longest version value taken, and the room of the formatted version.
inline constexpr size_t kVersionValueLimit = 64;
inline constexpr size_t kVersionTextCapacity = 128;

// A copy of the version resource (resource 1 of the version type) of a
// loaded module, or of a file's version information; empty when there is
// none.
std::vector<BYTE> ReadModuleVersionBlock(HMODULE module);
std::vector<BYTE> ReadFileVersionBlock(const WString& path);

// The product version of the block's fixed part; false (and both 0) when
// the block has none.
bool QueryProductVersion(const std::vector<BYTE>& block, DWORD& mostSignificant, DWORD& leastSignificant);
// The value `name` of the string table of the block's first translation;
// empty when any step fails.
WString QueryVersionString(const std::vector<BYTE>& block, const WString& name);

// The version format filled with its arguments in order: four numbers, a
// text and a number. "%d" takes the next argument when it is a number,
// "%s" when it is the text, "%%" gives "%"; every other conversion, and
// one whose argument does not match, is shown as it stands, so that a
// format from the resource DLL never reads an argument it was not given.
// Cut to kVersionTextCapacity - 1 characters.
WString FormatVersionText(const WString& format, DWORD mostSignificant, DWORD leastSignificant,
                                 const WString& label, int32_t callerKind);

WString GetAboutModelName(IDataMgr* dataMgr);
// `ownVersion`: the plug-in's version block (ReadModuleVersionBlock of its
// module).
WString GetAboutVersionText(IDataMgr* dataMgr, CSystemUIInfo* owner, HWND dialog,
                                   const std::vector<BYTE>& ownVersion);
WString GetAboutCommentText(IDataMgr* dataMgr);
WString GetAboutCopyrightText(IDataMgr* dataMgr, const std::vector<BYTE>& ownVersion);
// Black for "*FontColor:" "Black" of "CorporateLogo", white otherwise.
COLORREF GetLogoTextColor(IDataMgr* dataMgr);

// The plug-in module's own version block.
std::vector<BYTE> OwnVersionBlock();

}  // namespace Qvpf
