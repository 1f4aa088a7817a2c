/*
 * Copies a control's display state to other dialog items before the control refreshes its own
 * window. The items come either as fixed ids or from a layout node; in both cases
 * UpdateWindowState runs last, even when no item was found.
 */
#include "ui/tabs/graphics/companionstate.h"

#include <stdexcept>

#include "framework/datamgr/idatamgr.h"
#include "platform/winwindow.h"
#include "ui/display/controls/ctrlbase.h"

namespace Qvpf {

void CarryStateToItems(CCtrlBase& control, std::initializer_list<int32_t> items) {
  const DisplayState state = control.GetState();
  for (const int32_t item : items)
    if (HWND window = GetDlgItem(control.GetDialogWindow(), item)) control.ApplyState(state, window);
  control.UpdateWindowState(nullptr);
}

void CarryStateToTitle(CCtrlBase& control, const std::string& titleNode, const std::string& titleFeature) {
  IDataMgr* dataMgr = control.GetDataMgr();
  std::string feature;
  WString dll;
  UINT id = 0;
  bool paired = false;
  // A layout without the title node pairs nothing with the control.
  try {
    // The feature test comes before the resource lookup, so a title bound to another control's
    // feature is left alone.
    paired = dataMgr->GetFeature(titleNode, feature) && feature == titleFeature &&
             dataMgr->GetResource(titleNode, "Resource", dll, id);
  } catch (const std::invalid_argument&) {
    paired = false;
  }
  if (paired) {
    if (HWND window = GetDlgItem(control.GetDialogWindow(), static_cast<int>(id)))
      control.ApplyState(control.GetState(), window);
  }
  control.UpdateWindowState(nullptr);
}

}  // namespace Qvpf
