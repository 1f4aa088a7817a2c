/*
 * Reads the name box's limits from the feature attributes when the dialogs' context is built, with
 * 0 for each one that cannot be read.
 */
#include "ui/favorites/ps/dspfavoriteinfo.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "framework/datamgr/idatamgr.h"

namespace Qvpf {
namespace {

int32_t FirstNumber(IDataMgr* dataMgr, const char* feature, const char* keyword) {
  std::vector<std::string> values;
  if (dataMgr == nullptr || dataMgr->GetFeatureAttributeList(feature, keyword, values) < 0 || values.empty()) return 0;
  // strtol stops at the first character that is no digit, so "32 x" gives 32 and "x" gives 0.
  // Values outside 1 to 65535 count as missing.
  const long value = std::strtol(values.front().c_str(), nullptr, 10);
  return value > 0 && value < 0x10000 ? static_cast<int32_t>(value) : 0;
}

}  // namespace

CFavoriteUIInfo::CFavoriteUIInfo(IDataMgr* dataMgr, int32_t nameItemId)
    : m_nameItemId(nameItemId),
      m_maxLength(FirstNumber(dataMgr, kSettingNameKey, "*MaxLength:")),
      m_minLength(FirstNumber(dataMgr, kSettingNameKey, "*MinLength:")) {
  std::vector<std::string> options;
  // The check for an empty list keeps size() - 1 from wrapping round. 21 options give a maximum of
  // 20; a single one gives 0, which leaves no room for a new name.
  if (dataMgr != nullptr && dataMgr->GetOptionNames(kSettingNameSelect, options, 0) >= 0 && !options.empty())
    m_maxCount = options.size() - 1;
}

}  // namespace Qvpf
