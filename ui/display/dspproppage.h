// A page of the plug-in's own property sheet: a tab page whose apply only
// validates its controls (the driver's sheet callback is not involved) and
// whose refresh does not mark the sheet changed.
#pragma once

#include "ui/display/dsptab.h"

namespace Qvpf {

class CDspPropPage : public CDspTab {
 public:
  CDspPropPage(CSystemUIInfo* owner, IDataMgr* dataMgr, std::string name, bool permission)
      : CDspTab(owner, dataMgr, std::move(name), permission) {}
  ~CDspPropPage() override = default;

  LRESULT OnRefreshRequest(CMsgInfo& message) override { return CDspBasic::OnMessage(message); }
  LRESULT OnApply() override;
  // The page's description for PropertySheetW; false when its template
  // cannot be found.
  virtual bool GetPageDesc(PROPSHEETPAGEW& page) { return FillPage(page); }
};

}  // namespace Qvpf
