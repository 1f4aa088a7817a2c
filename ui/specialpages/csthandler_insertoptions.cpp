/*
 * Puts one test ahead of the sheet's constraint handler: whether list 0 is editing several
 * entries.
 */
#include "ui/specialpages/csthandler_insertoptions.h"

#include "framework/datamgr/idatamgr.h"
#include "ui/spmodel/spregistry.h"

namespace Qvpf {
namespace {

constexpr int32_t kSeveralEntriesDimmed = 8;

}  // namespace

CCstHandler_InsertOptions::CCstHandler_InsertOptions(IDataMgr* dataMgr)
    : CCstHandler_Override(dataMgr->GetCstHandler()) {}

// The list is looked up on each call, so the answer follows the editing state of the moment. Kind
// 8 is returned whatever the feature; with no wrapped handler the fallback is 0.
int32_t CCstHandler_InsertOptions::GetFeatureConstraintKind(const std::string& feature) {
  const int32_t id = 0;
  const CSP_ListViewDisplayInfo* list = GetSpecialPagesDisplayInfo(GetSpecialPagesRegistry(), &id);
  if (list != nullptr && list->IsEditingSeveralEntries()) return kSeveralEntriesDimmed;
  return GetBaseHandler() != nullptr ? CCstHandler_Override::GetFeatureConstraintKind(feature) : 0;
}

}  // namespace Qvpf
