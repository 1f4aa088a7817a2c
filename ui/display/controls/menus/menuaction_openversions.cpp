/*
 * Resets the suffix id that CreateItems may have set, just before the title is read.
 */
#include "ui/display/controls/menus/menuaction_openversions.h"

namespace Qvpf {

WString CMenuAction_OpenVersions::GetTitleText() {
  SetTitleStringId(0);
  return CMenuAction::GetTitleText();
}

}  // namespace Qvpf
