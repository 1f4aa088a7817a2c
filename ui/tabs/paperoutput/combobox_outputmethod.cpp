/*
 * Hands its initialization to InitializeOutputComboBox, as the output-colour combo box does.
 */
#include "ui/tabs/paperoutput/combobox_outputmethod.h"

#include "ui/tabs/paperoutput/outputcontrolshift.h"

namespace Qvpf {

bool CComboBox_OutputMethod::Initialize(CToolTip* toolTip) { return InitializeOutputComboBox(*this, toolTip); }

}  // namespace Qvpf
