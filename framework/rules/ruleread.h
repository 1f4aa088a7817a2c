// Reads shared by the rule functions: the current option of a feature, with
// a failed read (or no manager) reported as false and an empty text.
#pragma once

#include <string>

#include "framework/datamgr/idatamgr.h"
#include "framework/manager/idevicemodelmgr.h"

namespace Qvpf::rules {

inline bool ReadOption(IDeviceModelMgr* manager, const std::string& feature, std::string& option) {
  option.clear();
  if (manager == nullptr) return false;
  if (manager->GetOptionString(feature, option) != S_OK) {
    option.clear();
    return false;
  }
  return true;
}

inline std::string OptionOf(IDeviceModelMgr* manager, const std::string& feature) {
  std::string option;
  ReadOption(manager, feature, option);
  return option;
}

inline bool ReadOption(IDataMgr* data, const std::string& feature, std::string& option) {
  option.clear();
  if (data == nullptr) return false;
  if (data->GetOptionString(feature, option) != S_OK) {
    option.clear();
    return false;
  }
  return true;
}

}  // namespace Qvpf::rules
