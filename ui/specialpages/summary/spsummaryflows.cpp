#include "ui/specialpages/summary/spsummaryflows.h"

#include "framework/datamgr/idatamgr.h"
#include "ui/display/commands/uicmd_opendlg.h"
#include "ui/display/controls/ctrlbase.h"
#include "ui/display/dspmessages.h"
#include "ui/spmodel/spregistry.h"

namespace Qvpf {
namespace {

// Opens the dialog with the operation raised and settles the change code:
// `code` on OK (when `onlyWhenModified`, only if the dialog changed the
// list), the code from before the dialog otherwise. Whether the dialog
// changed the list is read from the elements themselves: the modified flag
// is cleared by the refreshes the dialog posts before it closes. A change
// is undone as one step, back to the list the dialog opened on, however
// many steps the dialog took; the page is refreshed so that Undo shows it.
INT_PTR RunDialog(CCtrlBase* control, const std::string& dialogName, int32_t operation, int32_t code,
                  bool onlyWhenModified) {
  CSP_ListViewDisplayInfo* list = SummaryList();
  const int32_t before = list->GetMode();
  CSP_ListViewDisplayInfo::Elements opened = list->CopyElements();
  list->SetOperation(&operation);
  INT_PTR result = 0;
  if (!dialogName.empty())
    result = OpenLayoutDialog(control->GetOwner(), control->GetDataMgr(), dialogName, control->GetDialogWindow(),
                              control->GetDialogWindow());
  list = SummaryList();
  if (result == IDOK) {
    const bool changed = !list->HasElementsOf(opened);
    if (!onlyWhenModified || changed) list->SetMode(&code);
    if (changed) list->SetUndoElements(std::move(opened));
    if (HWND dialog = control->GetDialogWindow()) PostMessageW(dialog, WM_DSP_REFRESH, 0, 0);
  } else {
    list->SetMode(&before);
  }
  const int32_t none = kSPOpNone;
  list->SetOperation(&none);
  return result;
}

}  // namespace

CSP_ListViewDisplayInfo* SummaryList() {
  const int32_t id = 0;
  return GetSpecialPagesDisplayInfo(GetSpecialPagesRegistry(), &id);
}

HRESULT StoreSummaryList(IDataMgr* dataMgr, CSP_ListViewDisplayInfo* list) {
  return list != nullptr ? list->Store(dataMgr) : E_FAIL;
}

std::string EditDialogForKind(int32_t kind) {
  switch (kind) {
    case kSPFrontCover:
    case kSPBackCover:
      return kAddCoversDialog;
    case kSPInsert:
      return kAddInsertsDialog;
    case kSPException:
      return kAddExceptionsDialog;
    default:
      return {};
  }
}

INT_PTR RunAddFlow(CCtrlBase* control, const std::string& dialogName) {
  if (dialogName == kAddCoversDialog) return RunDialog(control, dialogName, kSPOpAddCovers, kSPModeCovers, true);
  if (dialogName == kAddInsertsDialog)
    return RunDialog(control, dialogName, kSPOpAddInserts, kSPModeInsertsAdded, false);
  if (dialogName == kAddExceptionsDialog)
    return RunDialog(control, dialogName, kSPOpAddExceptions, kSPModeExceptionsAdded, false);
  return 0;
}

INT_PTR RunEditFlow(CCtrlBase* control, const std::string& dialogName, bool onlyWhenModified) {
  return RunDialog(control, dialogName, kSPOpEdit, kSPModeEdited, onlyWhenModified);
}

}  // namespace Qvpf
