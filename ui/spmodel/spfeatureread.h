// Reads of the special-page features through the data manager, as the
// list and its placement take them: a failed read gives the empty keyword
// or 0.
#pragma once

#include <cstdint>
#include <string>

#include "framework/datamgr/idatamgr.h"

namespace Qvpf {

inline std::string ReadOption(IDataMgr* dataMgr, const char* feature) {
  std::string option;
  if (dataMgr->GetOptionString(feature, option) != S_OK) option.clear();
  return option;
}

inline int32_t ReadInt(IDataMgr* dataMgr, const char* feature) {
  int32_t value = 0;
  if (dataMgr->GetOptionInt(feature, value) != S_OK) value = 0;
  return value;
}

}  // namespace Qvpf
