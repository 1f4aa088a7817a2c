// The folding dialog's rules over the data manager's constraint handler:
// on PostScript printers a bi-fold with staples chosen while a booklet's
// custom subsets hold more sheets than can be folded goes through without
// a question and lowers "SheetsPerSubsets" to the most that can; and a
// group title of the dialog is dimmed exactly when both folding types it
// heads are.
#pragma once

#include <string>

#include "framework/constraint/csthandler_override.h"

namespace Qvpf {

class IDataMgr;

// True for ("FoldingType", "BiFoldAndStapleMultiple") on a "PS" printer
// while "PageLayout" is "Booklet", "Divide" "CustomSubsets" and
// "SheetsPerSubsets" above the booklet maximum (0 when unreadable).
bool IsBiFoldStapleOverMax(IDataMgr* dataMgr, const std::string& feature, const std::string& option);

class CCstHandler_FoldingType : public CCstHandler_Override {
 public:
  CCstHandler_FoldingType(ICstHandler* base, IDataMgr* dataMgr) : CCstHandler_Override(base), m_dataMgr(dataMgr) {}

  bool EvaluateOptionEx(const void* reserved, int32_t reservedValue, const std::string& feature,
                        const std::string& option, CWhyCstInfo& why, bool clearPending) override;
  bool ResolveChange(const void* reserved, int32_t reservedValue, const std::string& feature,
                     const std::string& option, CFinalSolutionsInfo& solutions) override;
  // For the four group titles: 8 (dimmed) when both options they head are
  // dimmed, else 0; any other name the wrapped handler's kind.
  int32_t GetFeatureConstraintKind(const std::string& feature) override;

 private:
  IDataMgr* m_dataMgr;  // not owned
};

}  // namespace Qvpf
