/*
 * Picks the custom paper size out of the combo's choices before the poster rule sees it; whatever
 * the helper turns down goes on to the inherited handling.
 */
#include "ui/tabs/basic/combobox_papersizeqdn.h"

#include "framework/constraint/cstrecords.h"
#include "framework/datamgr/idatamgr.h"
#include "ui/display/msginfo.h"

namespace Qvpf {

bool ChooseCustomPaperSize(CComboBox& combo, CMsgInfo& message) {
  CDspInfo* adapter = combo.GetDspInfo();
  if (adapter == nullptr) return false;
  const LRESULT visible = SendMessageW(combo.GetControlWindow(), CB_GETCURSEL, 0, 0);
  // CB_GETCURSEL gives CB_ERR, -1, when nothing is selected; cast to unsigned it would become a
  // huge index.
  if (visible < 0) return false;
  // A row of the list is not an option's index, so the adapter translates it before the name is
  // compared.
  const unsigned option = adapter->GetOptionIndexOfVisible(static_cast<unsigned>(visible));
  if (adapter->GetOptionName(option) != "SpecifySize") return false;
  CWhyCstInfo why;
  // The output size's combo evaluates "PaperSize" too: the custom size is
  // the job's paper.
  if (!combo.GetDataMgr()->EvaluateOption(nullptr, 0, "PaperSize", "SpecifySize", why) ||
      why.GetKind() > kCstSelectionChange)
    return false;
  adapter->SetCurrentIndex(option);
  combo.DoAction(option);
  message.PostRefresh();
  return true;
}

LRESULT CComboBox_PaperSizeQDN::OnSelEndOk(CMsgInfo& message) {
  if (ChooseCustomPaperSize(*this, message)) return 1;
  return CPosterRuleControl<CComboBox>::OnSelEndOk(message);
}

}  // namespace Qvpf
