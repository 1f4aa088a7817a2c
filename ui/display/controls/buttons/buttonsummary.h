// The button beside a summary box (finishing, watermark): it shows the
// layout module's icon 3045 and opens its menu below the summary box.
#pragma once

#include <string>

#include "ui/display/controls/buttons/button.h"

namespace Qvpf {

class CButtonSummary : public CButton {
 public:
  CButtonSummary(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                 const std::string& displayName, std::string summaryName);

  // The icon, then a refresh.
  LRESULT OnPageActivate(CMsgInfo& message) override;
  // Below the summary item; below the button when the summary has no item.
  void OpenMenu(const std::string& menuName) override;

  const std::string& GetSummaryName() const { return m_summaryName; }

 private:
  std::string m_summaryName;
};

}  // namespace Qvpf
