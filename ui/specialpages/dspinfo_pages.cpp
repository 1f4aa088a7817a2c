/*
 * Reads the page limits of a feature when it is bound, taking 0 for a missing limit, and gives
 * emptied page lists a write of their own.
 */
#include "ui/specialpages/dspinfo_pages.h"

#include "framework/datamgr/idatamgr.h"

namespace Qvpf {

bool CDspInfo_Pages::SetFeature(const std::string& feature) {
  if (!CDspInfo_Text::SetFeature(feature)) return false;
  m_maxValue = m_minValue = 0;
  m_hasMaxValue = FirstAttributeValue("*MaxValue:", m_maxValue);
  if (!m_hasMaxValue) m_maxValue = 0;
  if (!FirstAttributeValue("*MinValue:", m_minValue)) m_minValue = 0;
  return true;
}

bool CDspInfo_Pages::WriteValue() {
  if (!m_value.empty() || m_dataMgr == nullptr) return CDspInfo_Text::WriteValue();
  std::string stored;
  // False here means nothing was written, as the stored list is already empty.
  if (SUCCEEDED(m_dataMgr->GetOptionString(m_feature, stored)) && stored.empty()) return false;
  return SUCCEEDED(m_dataMgr->SetOptionString(m_feature, ""));
}

}  // namespace Qvpf
