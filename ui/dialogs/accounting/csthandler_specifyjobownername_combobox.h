// The job-owner choice's rule: choosing how the job owner is given applies
// its dependent changes without asking, and every change clears the job
// owner's password of the current account mode, which belonged to the
// owner given before.
#pragma once

#include <string>

#include "framework/constraint/csthandler_override.h"

namespace Qvpf {

class IDataMgr;

class CCstHandler_SpecifyJobOwnerName_ComboBox : public CCstHandler_Override {
 public:
  // Over the data manager's own handler; neither is owned.
  explicit CCstHandler_SpecifyJobOwnerName_ComboBox(IDataMgr* dataMgr);

  bool EvaluateOptionEx(const void* reserved, int32_t reservedValue, const std::string& feature,
                        const std::string& option, CWhyCstInfo& why, bool clearPending) override;
  bool ResolveChange(const void* reserved, int32_t reservedValue, const std::string& feature,
                     const std::string& option, CFinalSolutionsInfo& solutions) override;

 private:
  IDataMgr* m_dataMgr;
};

}  // namespace Qvpf
