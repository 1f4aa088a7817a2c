/*
 * Picks the adapter class for a feature by asking the data manager what the feature offers.
 * Options are looked for first, then a value limit, then a text limit, and the first match
 * decides.
 */
#include "ui/display/adapters/createdspinfo.h"

#include <typeinfo>
#include <vector>

#include "framework/datamgr/datamgr.h"
#include "framework/manager/devicemodelmgr.h"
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

// Whether the feature lists an option; the manager's array is counted in
// place rather than copied.
bool HasOptions(IDataMgr* dataMgr, const std::string& feature) {
  if (CDeviceModelMgr* manager = ForwardedModelMgr(dataMgr)) {
    const char** names = nullptr;
    DWORD count = 0;
    // Any result but S_OK counts as no options, even another success code.
    if (manager->GetOptionArray(feature.c_str(), &names, &count, 0) != S_OK || names == nullptr) return false;
    for (DWORD i = 0; i < count; ++i) {
      // Entries may be null, so a count above 0 does not prove an option; one real name is enough.
      if (names[i] != nullptr) return true;
    }
    return false;
  }
  std::vector<std::string> options;
  return SUCCEEDED(dataMgr->GetOptionNames(feature, options, 0)) && !options.empty();
}

}  // namespace

CDeviceModelMgr* ForwardedModelMgr(IDataMgr* dataMgr) {
  // The exact type is compared because a class derived from CDataMgr could give answers of its
  // own, which a dynamic_cast would let through. The null check must come first, as typeid on a
  // null pointer throws.
  if (dataMgr == nullptr || typeid(*dataMgr) != typeid(CDataMgr)) return nullptr;
  return dynamic_cast<CDeviceModelMgr*>(dataMgr->GetDeviceModelMgr());
}

std::unique_ptr<CDspInfo> CreateDspInfo(IDataMgr* dataMgr, const std::string& feature,
                                        ICstHandler* constraintSource) {
  // Checked before the questions below, which use the data manager without a test.
  if (dataMgr == nullptr) return std::make_unique<CDspInfo>(dataMgr, constraintSource);
  if (HasOptions(dataMgr, feature)) {
    // "*MaxValue:" is not asked when there are options.
    if (HasAttribute(dataMgr, feature, "*MaxLength:"))
      return std::make_unique<CDspInfo_SelectText>(dataMgr, constraintSource);
    return std::make_unique<CDspInfo_Select>(dataMgr, constraintSource);
  }
  // A feature with both limits becomes a number, since the value limit is asked first.
  if (HasAttribute(dataMgr, feature, "*MaxValue:")) return std::make_unique<CDspInfo_Value>(dataMgr, constraintSource);
  if (HasAttribute(dataMgr, feature, "*MaxLength:")) return std::make_unique<CDspInfo_Text>(dataMgr, constraintSource);
  return std::make_unique<CDspInfo>(dataMgr, constraintSource);
}

}  // namespace Qvpf
