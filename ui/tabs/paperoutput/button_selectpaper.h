// The Paper/Output tab's paper button: a summary button whose menu opens
// below the paper summary, whatever display creates it.
#pragma once

#include <string>

#include "ui/display/controls/buttons/buttonsummary.h"

namespace Qvpf {

class CButton_SelectPaper : public CButtonSummary {
 public:
  CButton_SelectPaper(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name)
      : CButtonSummary(owner, dataMgr, dialog, name, "TAB_T003_PaperOutput", "EDT_T003_PaperSummary") {}
  ~CButton_SelectPaper() override = default;
};

}  // namespace Qvpf
