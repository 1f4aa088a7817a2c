// The rule of the covers combo: switching from one cover, or from two
// covers on different papers, to two covers on the same paper ("Both") is
// carried out without asking, and gives the back cover the front cover's
// paper, inserter tray and advanced paper selection in the same change.
#pragma once

#include <string>

#include "framework/constraint/csthandler_override.h"

namespace Qvpf {

class IDataMgr;

class CCstHandler_CoverOptions : public CCstHandler_Override {
 public:
  // Over the data manager's own handler; neither is owned.
  explicit CCstHandler_CoverOptions(IDataMgr* dataMgr);

  bool EvaluateOptionEx(const void* reserved, int32_t reservedValue, const std::string& feature,
                        const std::string& option, CWhyCstInfo& why, bool clearPending) override;
  bool ResolveChange(const void* reserved, int32_t reservedValue, const std::string& feature,
                     const std::string& option, CFinalSolutionsInfo& solutions) override;

  bool IsCoverOptionsSwitchToBoth(const std::string& feature, const std::string& option);

 private:
  IDataMgr* m_dataMgr;
};

}  // namespace Qvpf
