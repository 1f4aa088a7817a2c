// The rule of a margins entry's paper: a paper belongs to one entry only,
// so the papers of the other entries are hidden; choosing another paper is
// a silent change that resets the entry's four margins to the
// description's defaults ("*DefaultOption:").
#pragma once

#include <string>

#include "framework/constraint/csthandler_override.h"

namespace Qvpf {

class IDataMgr;

class CCstHandler_PrintMarginsPaperSize : public CCstHandler_Override {
 public:
  explicit CCstHandler_PrintMarginsPaperSize(IDataMgr* dataMgr);

  bool CollectConstrainedOptions(const void* reserved, int32_t reservedValue, const std::string& feature,
                                 CCstOptionsInfo& options) override;
  bool EvaluateOptionEx(const void* reserved, int32_t reservedValue, const std::string& feature,
                        const std::string& option, CWhyCstInfo& why, bool clearPending) override;
  bool ResolveChange(const void* reserved, int32_t reservedValue, const std::string& feature,
                     const std::string& option, CFinalSolutionsInfo& solutions) override;

 private:
  bool IsOtherOption(const std::string& feature, const std::string& option);

  IDataMgr* m_dataMgr;  // not owned
};

}  // namespace Qvpf
