/*
 * Setup goes through the shared favorites-area template, with CBitmapCtrl as its base argument.
 */
#include "ui/favorites/controls/bitmapctrl_favorites.h"

#include "ui/favorites/controls/favoriteshift.h"

namespace Qvpf {

bool CBitmapCtrl_Favorites::Initialize(CToolTip* toolTip) { return InitializeFavoriteAreaControl<CBitmapCtrl>(*this, toolTip); }

}  // namespace Qvpf
