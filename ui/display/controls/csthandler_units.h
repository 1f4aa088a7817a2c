// The constraint-handler overrides of the units groups, unit texts and
// value boxes that a neighbouring setting disables or hides: each forwards
// everything to the sheet's handler and replaces only the kind of its
// control's feature by its rule (one row of data per handler).
#pragma once

#include <cstdint>
#include <string>

#include "framework/constraint/csthandler_override.h"

namespace Qvpf {

class IDataMgr;

struct UnitsRule {
  const char* setting;  // read with IDataMgr::GetOptionString
  const char* option;
  // Replace when the setting reads `option` (true) or anything else
  // (false).
  bool whenEqual;
  int32_t kind;  // 8 disabled, 9 hidden
  // Replace also when the setting cannot be read.
  bool whenUnreadable;
};

class CCstHandler_Units : public CCstHandler_Override {
 public:
  // Neither is owned.
  CCstHandler_Units(ICstHandler* base, IDataMgr* dataMgr, const UnitsRule& rule)
      : CCstHandler_Override(base), m_dataMgr(dataMgr), m_rule(rule) {}

  int32_t GetFeatureConstraintKind(const std::string& feature) override;

 private:
  IDataMgr* m_dataMgr;
  const UnitsRule& m_rule;
};

// A handler of one rule, made by a control from (base handler, data
// manager).
template <const UnitsRule& kRule>
class CCstHandler_UnitsRule : public CCstHandler_Units {
 public:
  CCstHandler_UnitsRule(ICstHandler* base, IDataMgr* dataMgr) : CCstHandler_Units(base, dataMgr, kRule) {}
};

}  // namespace Qvpf
