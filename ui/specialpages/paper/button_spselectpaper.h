// The button beside a special page's paper summary: a summary button whose
// "*Action:" OpenMenu opens its select-paper menu below the summary box.
#pragma once

#include <string>

#include "ui/display/controls/buttons/buttonsummary.h"

namespace Qvpf {

class CButton_SPSelectPaper : public CButtonSummary {
 public:
  CButton_SPSelectPaper(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                        const std::string& displayName);

  // The summary box of a button's layout name; empty for another name.
  static std::string SummaryOf(const std::string& buttonName);
};

}  // namespace Qvpf
