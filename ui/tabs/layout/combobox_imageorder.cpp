#include "ui/tabs/layout/combobox_imageorder.h"

#include "ui/tabs/layout/imageordernames.h"

namespace Qvpf {

bool CComboBox_ImageOrder::Initialize(CToolTip* toolTip) { return InitializeImageOrderCombo(*this, toolTip); }

}  // namespace Qvpf
