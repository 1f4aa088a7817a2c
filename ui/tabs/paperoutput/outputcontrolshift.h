// What the Paper/Output tab's output combo boxes share at their binding:
// on finisher-less "KD" devices they (and their titles) move up by the
// no-finisher layout shift first; a combo box whose feature the device
// lacks is hidden with its title and left out.
#pragma once

#include "ui/display/controls/combos/combobox.h"

namespace Qvpf {

class CToolTip;

bool InitializeOutputComboBox(CComboBox& comboBox, CToolTip* toolTip);

}  // namespace Qvpf
