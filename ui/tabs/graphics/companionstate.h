// Controls whose display state other dialog items follow: the items take
// the control's own state before the control updates its window.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

namespace Qvpf {

class CCtrlBase;

// Applies the control's state to each of the dialog items `items`, then
// updates the control's own window state.
void CarryStateToItems(CCtrlBase& control, std::initializer_list<int32_t> items);

// Applies the control's state to the item of the layout node `titleNode`
// when the layout binds that node to `titleFeature`, then updates the
// control's own window state: one title text follows whichever control
// the model's layout pairs it with.
void CarryStateToTitle(CCtrlBase& control, const std::string& titleNode, const std::string& titleFeature);

}  // namespace Qvpf
