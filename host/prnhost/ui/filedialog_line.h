// The line that prnhost ui show, ui dialog and ui browse print for each
// file dialog shown:
//   file dialog: open|save item|classic title "T" filter "N" "P" ... folder "F"
//     name "N" flags 0xHHHHHHHH ok-label "L" -> "PATH"|cancel
// and for each colour and font chooser (colours as six lower-case
// hexadecimal digits, the sixteen custom colours joined by commas):
//   colour dialog: flags 0xHHHHHHHH initial 0xBBGGRR custom 0xBBGGRR,...:
//     chose 0xBBGGRR|cancelled
//   font dialog: flags 0xHHHHHHHH face "F" height H weight W italic I sizes
//     MIN..MAX: chose face "F" height H weight W italic I|cancelled
#pragma once

#include <string>
#include <vector>

#include "platform/commdlg.h"

namespace prnhost {

std::string FileDialogLine(const qvplat::test::FileDialogRecord& dialog);
std::string ColorDialogLine(const qvplat::test::ColorDialogRecord& dialog);
std::string FontDialogLine(const qvplat::test::FontDialogRecord& dialog);

// One common dialog's line with its place among the modal loops' endings.
struct CommonDialogLine {
  size_t endingsBefore = 0;
  std::string text;
};
// The lines of the file dialogs and choosers shown since the platform's
// record was cleared, in the order they were shown.
std::vector<CommonDialogLine> CommonDialogLines();
std::vector<std::string> FileDialogLines();

}  // namespace prnhost
