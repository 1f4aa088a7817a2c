/*
 * Asks the data manager which feature switches bidirectional communication and compares its option
 * with "On"; a failed read or an empty name gives false.
 */
#include "ui/system/bidicommunication.h"

#include <string>

#include "framework/datamgr/idatamgr.h"
#include "framework/rules/settingsqueries.h"

namespace Qvpf {

bool IsBidiCommunicationOn(IDataMgr* dataMgr) {
  if (dataMgr == nullptr) return false;
  std::string feature;
  if (FAILED(GetBidiFeatureName(dataMgr, feature)) || feature.empty()) return false;
  std::string option;
  return dataMgr->GetOptionString(feature, option) == S_OK && option == "On";
}

}  // namespace Qvpf
