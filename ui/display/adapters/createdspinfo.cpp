#include "ui/display/adapters/createdspinfo.h"

#include <vector>

#include "framework/datamgr/idatamgr.h"
#include "ui/display/adapters/dspinfo_select.h"
#include "ui/display/adapters/dspinfo_selecttext.h"
#include "ui/display/adapters/dspinfo_text.h"
#include "ui/display/adapters/dspinfo_value.h"

namespace Qvpf {
namespace {

bool HasAttribute(IDataMgr* dataMgr, const std::string& feature, const char* keyword) {
  std::vector<std::string> values;
  return SUCCEEDED(dataMgr->GetFeatureAttributeList(feature, keyword, values)) && !values.empty();
}

}  // namespace

std::unique_ptr<CDspInfo> CreateDspInfo(IDataMgr* dataMgr, const std::string& feature,
                                        ICstHandler* constraintSource) {
  if (dataMgr == nullptr) return std::make_unique<CDspInfo>(dataMgr, constraintSource);
  std::vector<std::string> options;
  if (SUCCEEDED(dataMgr->GetOptionNames(feature, options, 0)) && !options.empty()) {
    // "*MaxValue:" is not asked when there are options.
    if (HasAttribute(dataMgr, feature, "*MaxLength:"))
      return std::make_unique<CDspInfo_SelectText>(dataMgr, constraintSource);
    return std::make_unique<CDspInfo_Select>(dataMgr, constraintSource);
  }
  if (HasAttribute(dataMgr, feature, "*MaxValue:")) return std::make_unique<CDspInfo_Value>(dataMgr, constraintSource);
  if (HasAttribute(dataMgr, feature, "*MaxLength:")) return std::make_unique<CDspInfo_Text>(dataMgr, constraintSource);
  return std::make_unique<CDspInfo>(dataMgr, constraintSource);
}

}  // namespace Qvpf
