/*
 * Handles clicks on the save and delete buttons and passes other notifications to the base button.
 * Saving hands the work to SaveCustomForm and posts a refresh whether or not it succeeded.
 * Deleting looks up the selected form, asks for confirmation, applies the button's own feature
 * change and then removes the form.
 */
#include "platform/wstring.h"
#include "ui/dialogs/customform/buttons_customform.h"

#include <vector>

#include "framework/message/cstmessages_plain.h"
#include "framework/paper/form.h"
#include "ui/dialogs/customform/customformkeys.h"
#include "ui/system/systemuiinfo.h"

namespace Qvpf {
namespace {

bool IsClick(const CMsgInfo& message) { return HIWORD(message.wParam) == BN_CLICKED; }

}  // namespace

LRESULT CButton_SaveCustomForm::OnCommand(CMsgInfo& message) {
  if (!IsClick(message)) return CButton::OnCommand(message);
  const bool saved = SaveCustomForm(m_dataMgr, m_formRegistry, m_dialog,
                                    m_owner != nullptr ? m_owner->GetUiKind() : kUiKindDocument);
  message.PostRefresh();
  return saved ? 1 : 0;
}

LRESULT CButton_DeleteCustomForm::OnCommand(CMsgInfo& message) {
  if (!IsClick(message)) return CButton::OnCommand(message);
  CForm* forms = m_formRegistry;
  std::string selected;
  if (forms == nullptr || FAILED(m_dataMgr->GetOptionString("CustomFormListView", selected)) || selected == "None")
    return 0;
  FormRecord form;
  if (!forms->FindFormByOptionName(selected, form)) return 0;
  const WString module = StringModule(m_dataMgr);
  // Any answer but Yes ends here, with nothing changed and no refresh posted.
  if (CCstMessage_97(m_dataMgr, module, m_dialog).ShowWithArgs(4083, 4084, form.formName) != IDYES) return 1;
  {
    CCstMessageCreator creator(m_dataMgr, module, m_dialog);
    // The button's own constraint handler is preferred; the data manager's general one stands in
    // when there is none.
    m_dataMgr->ChangeOptionByAction(GetFeatureName(), "", m_handler != nullptr ? m_handler.get() : m_dataMgr->GetCstHandler(),
                                    &creator);
  }
  DeleteSelectedForm(m_dataMgr, forms);
  std::vector<FormRecord> left;
  // Once the last form is gone, the focus moves to the next tab stop before the refresh is posted.
  if (forms->CollectForms(left, kFormSelectAll, false) && left.empty()) {
    if (HWND next = GetNextDlgTabItem(m_dialog, m_controlWindow, FALSE)) SetFocus(next);
  }
  message.PostRefresh();
  return 1;
}

}  // namespace Qvpf
