/*
 * Delegates setup to the shared favorites-area template, passing CButton as the base class.
 */
#include "ui/favorites/controls/button_opensavesetting.h"

#include "ui/favorites/controls/favoriteshift.h"

namespace Qvpf {

bool CButton_OpenSaveSetting::Initialize(CToolTip* toolTip) { return InitializeFavoriteAreaControl<CButton>(*this, toolTip); }

}  // namespace Qvpf
