/*
 * Hands its initialization to InitializeOutputComboBox, as the output-method combo box does.
 */
#include "ui/tabs/paperoutput/combobox_outputcolor.h"

#include "ui/tabs/paperoutput/outputcontrolshift.h"

namespace Qvpf {

bool CComboBox_OutputColor::Initialize(CToolTip* toolTip) { return InitializeOutputComboBox(*this, toolTip); }

}  // namespace Qvpf
