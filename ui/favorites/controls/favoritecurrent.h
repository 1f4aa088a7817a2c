// What the favorites controls share about the favorite the tabs show: its
// name in "FavoriteCurrentSelName", whether the current settings still match
// it ("IsFavoriteChanged"), the marked name of the combo's selection field,
// and the cut of a name to a byte limit at a whole character.
#pragma once

#include <string>

#include "platform/win32.h"

namespace Qvpf {

class CUICmd_Favorite;
class IDataMgr;

inline constexpr char kCurrentFavoriteKey[] = "FavoriteCurrentSelName";
inline constexpr char kFavoriteChangedKey[] = "IsFavoriteChanged";
// The text the selection field appends to a favorite that no longer
// matches the settings, and the face an empty "HFFont" stands for.
inline constexpr UINT kFavoriteChangedString = 20627;
inline constexpr UINT kDefaultHeaderFooterFaceString = 20540;
// The favorites' icon of a user favorite, and the probe id of the module
// that holds the favorites' icons.
inline constexpr int32_t kUserFavoriteIcon = 20642;
inline constexpr DWORD kFavoriteIconProbe = 20503;

// "FavoriteCurrentSelName"; when it is empty, the display name of the
// "DefaultOption" of "FavoriteDefaultList", which is then written there.
WString ReadCurrentFavoriteName(IDataMgr* dataMgr);

// True at the first stored feature whose current option differs from the
// favorite's value (its default when it holds none), skipping the keys that
// change by themselves (trays, forms, thresholds, the favorite's own name)
// and, for "PCL", "WarningDisplaying". An empty "HFFont" stored against the
// default face counts as the same. A setting whose current option cannot be
// read is not compared (a saved favorite leaves it out too). `differing`, when given, receives the first differing
// feature.
bool IsFavoriteChangedFromCurrent(IDataMgr* dataMgr, CUICmd_Favorite& store, const WString& name,
                                  std::string* differing = nullptr);

// Recomputes "IsFavoriteChanged" for the favorite "FavoriteCurrentSelName"
// names; the result.
bool RefreshFavoriteChanged(IDataMgr* dataMgr, CUICmd_Favorite& store);

// Drops whole characters from the end until the text takes at most `limit`
// bytes in the code page: a surrogate pair goes as one, so a cut never ends
// in half a character (nor, in a double-byte code page, in a lead byte).
// True when anything was dropped.
bool CutToByteLimit(WString& text, UINT codePage, DWORD limit);

// The favorite's name as the combo's selection field shows it: with the
// changed marker while "IsFavoriteChanged" is "True", cut to the
// "*MaxLength:" bytes of "FavoriteCurrentSelName" in the feature set's code page.
WString MarkedFavoriteName(IDataMgr* dataMgr, const WString& name);

// The icon of a favorite: 20642 for a user favorite, the number of the
// "*Bitmap:" of a built-in one's "FavoriteDefaultList" option; 0 for none.
int32_t FavoriteIconId(IDataMgr* dataMgr, CUICmd_Favorite& store, const WString& name);

// Draws icon `id` of the module that holds the favorites' icons at the
// system's icon size with its top left corner at (x, y); nothing when it
// cannot be loaded.
void DrawFavoriteIcon(IDataMgr* dataMgr, int32_t id, HDC dc, int x, int y);

}  // namespace Qvpf
