// What the control factory built: the control's own class and the values
// it was constructed with, as one line of text. The tools that show the
// control catalogue and its tests read it; the plug-in itself never does.
#pragma once

#include <string>

namespace Qvpf {

class CCtrlBase;

// The control's dynamic class by its own name ("CButton_SP_Move"); the
// classes that are made from templates carry the names they are known by.
std::string ControlClassName(const CCtrlBase& control);

// "CLASS" followed by the construction values the class has, in this order:
// `title N`, `display "NAME"`, `summary "ITEM"`, `decimals D factor F
// unit-aware yes|no` (an integer box: `factor F`), `direction N`,
// `auto-details yes|no`, `orientation "NAME"`, `context held|null`.
std::string DescribeControl(CCtrlBase& control);

}  // namespace Qvpf
