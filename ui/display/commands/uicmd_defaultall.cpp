/*
 * Collects the resettable features, writes their defaults without constraint resolution, then
 * writes the opening rules' results on top; the rules come last because a reset after them would
 * overwrite what they set.
 */
#include "ui/display/commands/uicmd_defaultall.h"

#include "framework/constraint/cstrecords.h"
#include "framework/datamgr/idatamgr.h"

namespace Qvpf {

void CUICmd_DefaultAll::CollectFeatures(std::vector<std::string>& features) {
  features.clear();
  GetDataMgr()->GetFeatureNames(features);
  RemoveInvocationFeatures(features);
  RemoveNoDataFeatures(features);
  KeepSheetModeFeatures(features);
  RemoveExternalFeatures(features);
  std::erase(features, std::string("DecimalComma"));
  std::erase(features, std::string("IsEnableChangeHF"));
  // The lock is read from the live "IsEnableChangeHF" setting; the erase above only keeps that
  // name from being reset and leaves its value alone.
  RemoveHeaderFooterFeatures(features);
}

void CUICmd_DefaultAll::ApplyOpenRules() {
  if (GetSheetKind() != kSheetDocumentProperties) return;
  CFinalSolutionsInfo solutions;
  GetDataMgr()->ResolveChangeWithLayoutRules(nullptr, 0, "DocProp", "OPEN", solutions);
  for (const ConstraintSolution& pair : solutions.GetSolutions()) GetDataMgr()->SetOptionString(pair.feature, pair.option);
}

int32_t CUICmd_DefaultAll::Execute() {
  if (GetDataMgr() == nullptr) return 1;
  std::vector<std::string> features;
  CollectFeatures(features);
  ResetFeatures(features, false);
  ApplyOpenRules();
  return 1;
}

}  // namespace Qvpf
