/*
 * Ties a select-paper button to its summary box: the button's layout name is looked up in a fixed
 * table, and the result goes to the summary-button base at construction.
 */
#include "ui/specialpages/paper/button_spselectpaper.h"

namespace Qvpf {

std::string CButton_SPSelectPaper::SummaryOf(const std::string& buttonName) {
  static const char* const kPairs[][2] = {
      {"BTN_D035_CoverSelectPaper", "EDT_D035_CoverPaperSummary"},
      {"BTN_D035_BackCoverSelectPaper", "EDT_D035_BackCoverPaperSummary"},
      {"BTN_D036_InsertSelectPaper", "EDT_D036_InsertPaperSummary"},
      {"BTN_D037_ExceptionSelectPaper", "EDT_D037_ExceptionPaperSummary"},
  };
  for (const auto& pair : kPairs)
    if (buttonName == pair[0]) return pair[1];
  return {};
}

// SummaryOf is static, so it can run before the base is constructed. A name outside the table
// hands the base an empty summary name.
CButton_SPSelectPaper::CButton_SPSelectPaper(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog,
                                             const std::string& name, const std::string& displayName)
    : CButtonSummary(owner, dataMgr, dialog, name, displayName, SummaryOf(name)) {}

}  // namespace Qvpf
