/*
 * Moves a feature to its next selectable option on a click and marks the change, so that
 * NeedsRedraw answers true until Invalidate clears the mark.
 */
#include "ui/display/controls/pictures/selectoptionbitmap.h"

#include "ui/display/controls/choicemessagecreator.h"
#include "ui/display/msginfo.h"

namespace Qvpf {

bool CSelectOptionBitmap::Invalidate() {
  m_changedByClick = false;
  return CBitmapCtrl::Invalidate();
}

bool CSelectOptionBitmap::NeedsRedraw(uint32_t flags, bool valueChanged) {
  return m_changedByClick || CBitmapCtrl::NeedsRedraw(flags, valueChanged);
}

LRESULT CSelectOptionBitmap::OnClicked(CMsgInfo& message) {
  if (m_adapter == nullptr) return 1;
  const unsigned next = m_adapter->GetNextSelectableOption();
  // ChangeSelection is given this count of visible options, not the index that
  // GetNextSelectableOption returned.
  const unsigned visible = m_adapter->CountVisibleOptions(next);
  bool changed = false;
  {
    CChoiceMessageCreator creator(m_dataMgr, m_dialog);
    changed = m_adapter->ChangeSelection(creator.Get(), visible);
  }
  if (changed) {
    // Set before the refresh is posted, so that the refresh finds the mark.
    m_changedByClick = true;
    message.PostRefresh();
  }
  return 1;
}

}  // namespace Qvpf
