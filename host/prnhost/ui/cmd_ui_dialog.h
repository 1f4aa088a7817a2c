// prnhost ui dialog: one dialog of a resource DLL with a recording dialog
// procedure, driven by user actions.
#pragma once

#include "host/prnhost/command.h"

namespace prnhost {

// The words after "ui dialog". Exit code 0, 3 when an action was impossible.
// The usage text follows "prnhost ui dialog ".
int RunUiDialog(const Args& args);
extern const char kUiDialogUsage[];

}  // namespace prnhost
