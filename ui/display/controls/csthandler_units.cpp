/*
 * Lets one setting override the constraint kind that the base handler reports.
 */
#include "ui/display/controls/csthandler_units.h"

#include "framework/datamgr/idatamgr.h"

namespace Qvpf {

int32_t CCstHandler_Units::GetFeatureConstraintKind(const std::string& feature) {
  const int32_t kind = CCstHandler_Override::GetFeatureConstraintKind(feature);
  std::string value;
  if (m_dataMgr == nullptr || FAILED(m_dataMgr->GetOptionString(m_rule.setting, value)))
    return m_rule.whenUnreadable ? m_rule.kind : kind;
  // With whenEqual false the test is reversed: a value equal to the option keeps the base
  // handler's kind, another value takes the rule's.
  return (value == m_rule.option) == m_rule.whenEqual ? m_rule.kind : kind;
}

}  // namespace Qvpf
