/*
 * Supplies the defaults of a list view: page activation refreshes it, and mouse and item
 * notifications are answered with 1.
 */
#include "ui/display/controls/lists/listview.h"

namespace Qvpf {

CListView::CListView(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                     int32_t titleStringId)
    : CCtrlBase(owner, dataMgr, dialog, name, titleStringId) {}

LRESULT CListView::OnPageActivate(CMsgInfo& message) { return OnRefresh(message); }
LRESULT CListView::OnClick(CMsgInfo&) { return 1; }
LRESULT CListView::OnDblClk(CMsgInfo&) { return 1; }
LRESULT CListView::OnItemChanged(CMsgInfo&) { return 1; }

uint32_t CListView::GetChangeFlags() {
  uint32_t flags = 0;
  if (RebindFeature()) flags |= kChangeBinding;
  // Asked after RebindFeature, so that the state comes from the adapter bound by then; both flags
  // can be set together.
  if (m_adapter != nullptr && m_adapter->UpdateState()) flags |= kChangeState;
  return flags;
}

}  // namespace Qvpf
