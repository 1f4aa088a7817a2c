/*
 * Holds one number between a control and the data manager: binding loads its limits, which are
 * reported but not enforced here, and ChangeValue, unlike WriteValue, sends a new number through
 * the constraint handler.
 */
#include "ui/display/adapters/dspinfo_value.h"

#include <string>

#include "framework/datamgr/idatamgr.h"

namespace Qvpf {

bool CDspInfo_Value::SetFeature(const std::string& feature) {
  if (!CDspInfo::SetFeature(feature)) return false;
  // A feature without the attributes keeps limits of 0 and a length of one character.
  m_maxValue = 0;
  m_minValue = 0;
  m_maxLength = 1;
  m_minLength = 1;
  std::string text;
  int32_t number = 0;
  if (FirstAttributeValue("*MaxValue:", number, &text)) {
    m_maxValue = number;
    m_maxLength = static_cast<int32_t>(text.size());
  }
  if (FirstAttributeValue("*MinValue:", number, &text)) {
    m_minValue = number;
    // With a maximum of "999" and a minimum of "-100" the length goes from 3 to 4; a minimum of
    // "0" would leave it at 3.
    if (static_cast<int32_t>(text.size()) > m_maxLength) m_maxLength = static_cast<int32_t>(text.size());
  }
  return true;
}

bool CDspInfo_Value::ReadValue() {
  int32_t value = 0;
  if (m_dataMgr != nullptr && FAILED(m_dataMgr->GetOptionInt(m_feature, value))) value = 0;
  if (value == m_value) return false;
  m_value = value;
  return true;
}

bool CDspInfo_Value::WriteValue() {
  if (m_dataMgr == nullptr) return false;
  int32_t value = 0;
  if (FAILED(m_dataMgr->GetOptionInt(m_feature, value))) value = 0;
  if (value == m_value) return false;
  m_dataMgr->SetOptionInt(m_feature, m_value);
  return true;
}

bool CDspInfo_Value::ChangeValue(CCstMessageCreator* creator, int32_t value) {
  if (value == m_value || m_dataMgr == nullptr) return false;
  m_value = value;
  return m_dataMgr->ChangeOptionByActionInt(m_feature, value, GetConstraintSource(), creator);
}

}  // namespace Qvpf
