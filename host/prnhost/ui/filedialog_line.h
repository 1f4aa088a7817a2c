// The line that prnhost ui show, ui dialog and ui browse print for each
// file dialog shown:
//   file dialog: open|save item|classic title "T" filter "N" "P" ... folder "F"
//     name "N" flags 0xHHHHHHHH ok-label "L" -> "PATH"|cancel
#pragma once

#include <string>
#include <vector>

#include "platform/commdlg.h"

namespace prnhost {

std::string FileDialogLine(const qvplat::test::FileDialogRecord& dialog);
// The lines of the dialogs shown since the platform's record was cleared.
std::vector<std::string> FileDialogLines();

}  // namespace prnhost
