// The rule of an entry dialog's OK button: disabled (kind 8) while the
// entry it confirms, read as wide text, is empty; otherwise whatever the
// sheet's handler says. Each OK button makes its handler and owns it.
#pragma once

#include <string>

#include "framework/constraint/csthandler_override.h"

namespace Qvpf {

class IDataMgr;

class CCstHandler_EntryOk : public CCstHandler_Override {
 public:
  // `button`: the OK button's feature; `entry`: the text feature it needs.
  CCstHandler_EntryOk(ICstHandler* base, IDataMgr* dataMgr, std::string button, std::string entry);

  int32_t GetFeatureConstraintKind(const std::string& feature) override;

 private:
  IDataMgr* m_dataMgr;
  std::string m_button;
  std::string m_entry;
};

}  // namespace Qvpf
