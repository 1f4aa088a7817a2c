/*
 * Works as the plain radio group, but the first successful binding also resets the "Units"
 * feature.
 */
#include "ui/display/controls/buttons/radiobuttons_units.h"

#include <vector>

#include "framework/datamgr/idatamgr.h"

namespace Qvpf {

bool CRadioButtons_Units::Initialize(CToolTip* toolTip) {
  // Already bound: a second call must not undo a unit chosen since.
  if (m_adapter != nullptr) return true;
  if (!CRadioButtons::Initialize(toolTip)) return false;
  std::vector<std::string> defaults;
  // Without a default the current unit stays, and initializing still succeeds.
  if (FAILED(m_dataMgr->GetFeatureAttributeList("Units", "DefaultOption", defaults)) || defaults.empty()) return true;
  std::string unit;
  if (SUCCEEDED(m_dataMgr->GetOptionString("Units", unit)) && unit != defaults.front())
    m_dataMgr->SetOptionString("Units", defaults.front());
  return true;
}

void CRadioButtons_Units::Update(uint32_t flags, bool valueChanged) {
  if (flags & kChangeBinding) RefreshContent(flags, valueChanged);
  RefreshValue();
}

}  // namespace Qvpf
