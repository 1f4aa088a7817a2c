/*
 * Makes one window and id serve as both control and title, and runs the layout defaults command,
 * for the document kind without an owner.
 */
#include "ui/tabs/advanced/button_advanced.h"

#include "ui/system/systemuiinfo.h"
#include "ui/tabs/layout/layoutdefaults.h"

namespace Qvpf {

void CButton_Advanced::Attach(HWND window, int32_t id) {
  m_controlWindow = window;
  m_titleWindow = window;
  m_itemId = id;
  m_titleItemId = id;
}

void CButton_Advanced::RunDefaults() {
  MakeLayoutDefaultsCommand(m_dataMgr, m_owner != nullptr ? m_owner->GetUiKind() : kUiKindDocument, m_displayName)
      ->Execute();
}

}  // namespace Qvpf
