/*
 * Ties the combo to the favorites store and to the current-favorite key in the data manager. A
 * pick applies the favorite, records its name under that key and posts a refresh; the refresh
 * recomputes the changed state that the selection field's text shows. The comment tip reads the
 * same key, so it follows the recorded name and not the list selection.
 */
#include "ui/favorites/controls/combobox_selectfavoritename.h"

#include <memory>
#include <vector>

#include "framework/datamgr/idatamgr.h"
#include "framework/util/strutil.h"
#include "platform/commctrl.h"
#include "ui/display/controls/texts/tooltip.h"
#include "ui/display/msginfo.h"
#include "ui/favorites/controls/dspinfo_selectfavoritename.h"
#include "ui/favorites/controls/favoritecurrent.h"
#include "ui/favorites/controls/favoriteshift.h"

namespace Qvpf {

CComboBox_SelectFavoriteName::CComboBox_SelectFavoriteName(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog,
                                                           const std::string& name)
    : CComboBox(owner, dataMgr, dialog, name), m_store(dataMgr) {}

bool CComboBox_SelectFavoriteName::Initialize(CToolTip* toolTip) {
  // An existing adapter means setup already ran, so a repeated call neither shifts the control
  // again nor adds a second tip.
  if (m_adapter != nullptr) return true;
  auto adapter = std::make_unique<CDspInfo_SelectFavoriteName>(m_dataMgr, &m_store);
  // The first refresh binds the feature and fills the list.
  SetDspInfo(std::move(adapter));
  ShiftFavoriteAreaControl(*this, true);
  if (!IsAvailable()) {
    ApplyState(kDspHidden, nullptr);
    return false;
  }
  AttachToolTip(toolTip);
  return true;
}

LRESULT CComboBox_SelectFavoriteName::OnRefresh(CMsgInfo&) {
  const uint32_t flags = GetChangeFlags();
  const bool valueChanged = m_adapter != nullptr && m_adapter->ReadValue();
  RefreshFavoriteChanged(m_dataMgr, m_store);
  // The marker can change while the selected value stays the same, so the window is invalidated
  // whatever valueChanged says.
  if (m_controlWindow != nullptr) InvalidateRect(m_controlWindow, nullptr, TRUE);
  Update(flags, valueChanged);
  return 0;
}

LRESULT CComboBox_SelectFavoriteName::OnPageActivate(CMsgInfo& message) {
  RefreshFavoriteChanged(m_dataMgr, m_store);
  const LRESULT result = CComboBox::OnPageActivate(message);
  if (m_controlWindow != nullptr) InvalidateRect(m_controlWindow, nullptr, TRUE);
  return result;
}

LRESULT CComboBox_SelectFavoriteName::OnToolTipText(CMsgInfo&) { return 0; }

// Needs an adapter; the list position is translated to an option index before the name is looked
// up.
WString CComboBox_SelectFavoriteName::NameAt(UINT visible) {
  return m_adapter->GetOptionDisplayName(m_adapter->GetOptionIndexOfVisible(visible));
}

LRESULT CComboBox_SelectFavoriteName::OnSelEndOk(CMsgInfo& message) {
  if (m_adapter == nullptr) return 1;
  const LRESULT visible = SendMessageW(m_controlWindow, CB_GETCURSEL, 0, 0);
  // Without a selection the list names no favorite: nothing is applied.
  if (visible >= 0) {
    const WString name = NameAt(static_cast<UINT>(visible));
    m_store.ApplyFavorite(name, GetFeatureName(), m_dialog);
    // Recorded after the apply and before the refresh is posted, so the refresh compares against
    // the new favorite.
    m_dataMgr->SetOptionWide(kCurrentFavoriteKey, name);
  }
  message.PostRefresh();
  return 1;
}

int32_t CComboBox_SelectFavoriteName::FavoriteIconId(const WString& name) {
  // The qualifier is needed: inside the class the plain name finds this member, not the namespace
  // function.
  return Qvpf::FavoriteIconId(m_dataMgr, m_store, name);
}

void CComboBox_SelectFavoriteName::DrawItemDecoration(DRAWITEMSTRUCT& item) {
  DrawFavoriteIcon(m_dataMgr, FavoriteIconId(NameAt(item.itemID)), item.hDC, item.rcItem.left - 1,
                   item.rcItem.top - 1);
}

void CComboBox_SelectFavoriteName::DrawItemText(DRAWITEMSTRUCT& item) {
  SetBkMode(item.hDC, TRANSPARENT);
  WString text = NameAt(item.itemID);
  // Only the selection field carries the marker; the list shows the names.
  if ((item.itemState & ODS_COMBOBOXEDIT) != 0) text = MarkedFavoriteName(m_dataMgr, text);
  // Leaves room for the small icon plus 4 pixels: with a 16-pixel icon the text starts at
  // m_drawOrigin + 20. DT_NOPREFIX below keeps an ampersand in a name literal.
  item.rcItem.left = m_drawOrigin + GetSystemMetrics(SM_CXSMICON) + 4;
  DrawTextW(item.hDC, text.c_str(), -1, &item.rcItem, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

bool CComboBox_SelectFavoriteName::ReadShownComment() {
  WString name;
  if (m_dataMgr->GetOptionWide(kCurrentFavoriteKey, name) < 0) return false;
  WString comment;
  if (!m_store.ReadComment(name, comment)) return false;
  // Reached only when both reads succeed, so a failure leaves the previous comment for the tip.
  m_comment = comment;
  return true;
}

void CComboBox_SelectFavoriteName::SetupExtension() {
  ReadShownComment();
  if (m_toolTip != nullptr && m_controlWindow != nullptr)
    m_toolTip->UpdateWindowToolText(m_controlWindow, m_comment.c_str());
}

void CComboBox_SelectFavoriteName::AddCommentToolTip() {
  ReadShownComment();
  if (m_toolTip != nullptr && m_controlWindow != nullptr) m_toolTip->AddWindowTool(m_controlWindow, m_comment.c_str());
}

void CComboBox_SelectFavoriteName::AttachToolTip(CToolTip* toolTip) {
  // Stored first because AddCommentToolTip works on m_toolTip; later changes go through
  // SetupExtension, which updates the registered tool's text.
  m_toolTip = toolTip;
  AddCommentToolTip();
}

}  // namespace Qvpf
