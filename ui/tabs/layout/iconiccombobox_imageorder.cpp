/*
 * Takes its whole set-up from the helper shared with the plain combo.
 */
#include "ui/tabs/layout/iconiccombobox_imageorder.h"

#include "ui/tabs/layout/imageordernames.h"

namespace Qvpf {

bool CIconicComboBox_ImageOrder::Initialize(CToolTip* toolTip) { return InitializeImageOrderCombo(*this, toolTip); }

}  // namespace Qvpf
