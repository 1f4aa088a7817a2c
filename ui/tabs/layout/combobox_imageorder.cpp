/*
 * Makes the list refill when the sheet enters or leaves "2Up".
 */
#include "ui/tabs/layout/combobox_imageorder.h"

#include "ui/tabs/layout/imageordernames.h"

namespace Qvpf {

bool CComboBox_ImageOrder::Initialize(CToolTip* toolTip) { return InitializeImageOrderCombo(*this, toolTip); }

void CComboBox_ImageOrder::Update(uint32_t flags, bool valueChanged) {
  const bool twoUp = HasCurrentOption(GetDataMgr(), "MultipleUp", "2Up");
  // The flag must be added before the base Update, which receives it.
  if (twoUp != m_twoUpNames) flags |= kChangeOptionStates;
  m_twoUpNames = twoUp;
  CComboBox::Update(flags, valueChanged);
}

}  // namespace Qvpf
