// The base of the list views of the forms and special-pages lists: it
// consumes their click, double-click and item-changed notifications (the
// subclasses act on them) and reports a change of binding or state, never
// of option states, since a list view shows no options of its feature.
#pragma once

#include <string>

#include "ui/display/controls/ctrlbase.h"

namespace Qvpf {

class CListView : public CCtrlBase {
 public:
  CListView(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name, int32_t titleStringId);
  ~CListView() override = default;

  LRESULT OnPageActivate(CMsgInfo& message) override;
  LRESULT OnClick(CMsgInfo& message) override;
  LRESULT OnDblClk(CMsgInfo& message) override;
  LRESULT OnItemChanged(CMsgInfo& message) override;
  // kChangeBinding and kChangeState only.
  uint32_t GetChangeFlags() override;
};

}  // namespace Qvpf
