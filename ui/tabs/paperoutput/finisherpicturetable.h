// A picture id by option, for the finisher summary pictures' choosers.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "framework/datamgr/idatamgr.h"

namespace Qvpf {

// The feature's current option; empty when it cannot be read, which no
// row names.
inline std::string CurrentOptionOf(IDataMgr* dataMgr, const char* feature) {
  std::string option;
  if (FAILED(dataMgr->GetOptionString(feature, option))) option.clear();
  return option;
}

struct OptionPicture {
  const char* option;
  uint32_t id;
};

// The id of `option` in the rows; 0 when no row names it.
inline uint32_t PictureOf(std::span<const OptionPicture> rows, const std::string& option) {
  for (const OptionPicture& row : rows)
    if (option == row.option) return row.id;
  return 0;
}

}  // namespace Qvpf
