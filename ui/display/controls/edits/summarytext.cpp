/*
 * Fetches the pieces of a summary from the data manager and keeps no state between calls. A failed
 * option or name look-up becomes an empty string, so a caller can join the pieces without testing
 * each one.
 */
#include "ui/display/controls/edits/summarytext.h"

#include <stdexcept>

#include "framework/datamgr/idatamgr.h"
#include "framework/util/strutil.h"
#include "platform/winwindow.h"

namespace Qvpf {

bool ReadSummaryOption(IDataMgr* dataMgr, const std::string& feature, std::string& option) {
  option.clear();
  if (dataMgr == nullptr || FAILED(dataMgr->GetOptionString(feature, option))) {
    // Cleared again, so that nothing a failed call may have written reaches the caller.
    option.clear();
    return false;
  }
  return true;
}

std::string SummaryOption(IDataMgr* dataMgr, const std::string& feature) {
  std::string option;
  ReadSummaryOption(dataMgr, feature, option);
  return option;
}

WString SummaryFeatureName(IDataMgr* dataMgr, const std::string& feature) {
  WString name;
  if (dataMgr == nullptr || !dataMgr->GetFeatureDisplayNameString(feature, name)) name.clear();
  return name;
}

WString SummaryOptionName(IDataMgr* dataMgr, const std::string& feature, const std::string& option) {
  WString name;
  if (dataMgr == nullptr || !dataMgr->GetOptionDisplayNameString(feature, option, name)) name.clear();
  return name;
}

void AppendTabNumber(IDataMgr* dataMgr, const std::string& option, WString& text) {
  // Other options leave before dataMgr is used; for a tab paper it must not be null. With "(" and
  // ")" as bracket names and number 2, "(2)" is appended; an unreadable number shows as 0.
  if (option != "Tab1" && option != "Tab2" && option != "Tab3" && option != "Tab4") return;
  int32_t number = 0;
  if (FAILED(dataMgr->GetOptionInt("NumberInSequence", number))) number = 0;
  text += SummaryFeatureName(dataMgr, "Parentheses_Left") + Utf8ToWide(std::to_string(number)) +
          SummaryFeatureName(dataMgr, "Parentheses_Right");
}

std::string SummaryMenuName(IDataMgr* dataMgr, HWND dialog, const std::string& button, const std::string& menu) {
  WString module;
  UINT id = 0;
  bool found = false;
  try {
    found = dataMgr->GetResource(button, "Resource", module, id);
  } catch (const std::invalid_argument&) {
    found = false;
  }
  if (!found) return menu;
  // IsWindowEnabled is false for a null window, so a button that has an id but no window in the
  // dialog gives an empty name too.
  return IsWindowEnabled(GetDlgItem(dialog, static_cast<int>(id))) ? menu : std::string();
}

}  // namespace Qvpf
