/*
 * Initializes the title through the area's shared template, with CStaticText as base.
 */
#include "ui/favorites/controls/statictext_favorites.h"

#include "ui/favorites/controls/favoriteshift.h"

namespace Qvpf {

bool CStaticText_Favorites::Initialize(CToolTip* toolTip) { return InitializeFavoriteAreaControl<CStaticText>(*this, toolTip); }

}  // namespace Qvpf
