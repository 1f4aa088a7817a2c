/*
 * Setup goes through the shared favorites-area template, with CButton as its base argument.
 */
#include "ui/favorites/controls/button_openeditsetting.h"

#include "ui/favorites/controls/favoriteshift.h"

namespace Qvpf {

bool CButton_OpenEditSetting::Initialize(CToolTip* toolTip) { return InitializeFavoriteAreaControl<CButton>(*this, toolTip); }

}  // namespace Qvpf
