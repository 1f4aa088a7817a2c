/*
 * Building the entry comes down to adding one item of type MFT_SEPARATOR.
 */
#include "ui/display/controls/menus/menuseparator.h"

namespace Qvpf {

void CMenuSeparator::BuildItems() { CreateItems(); }

void CMenuSeparator::CreateItems() { AddItem(MIIM_STATE | MIIM_ID | MIIM_TYPE, MFT_SEPARATOR, 0, nullptr); }

}  // namespace Qvpf
