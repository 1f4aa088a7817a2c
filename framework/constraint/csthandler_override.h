// A decorator over another constraint handler: every operation goes to the
// base handler unchanged, except that an evaluation without the pending
// values runs through this object's own EvaluateOptionEx, a resolution is
// the base handler's followed by the customization-lock rules, and an
// action is made from this object's own evaluation. The user interface
// derives its per-control rules from it, and the output-bin rule handler is
// one.
#pragma once

#include "framework/datamgr/cstinterface.h"

namespace Qvpf {

class CCstHandler_Override : public ICstHandler {
 public:
  // The base handler is not owned.
  explicit CCstHandler_Override(ICstHandler* base) : m_base(base) {}

  bool CollectConstrainedFeatures(const void* reserved, int32_t reservedValue, CCstFeaturesInfo& features) override;
  bool CollectConstrainedOptions(const void* reserved, int32_t reservedValue, const std::string& feature,
                                 CCstOptionsInfo& options) override;
  bool EvaluateOptionEx(const void* reserved, int32_t reservedValue, const std::string& feature,
                        const std::string& option, CWhyCstInfo& why, bool clearPending) override;
  bool EvaluateOptionWithSwitches(const void* reserved, int32_t reservedValue, const std::string& feature,
                                  const std::string& option, CWhyCstInfo& why) override;
  bool ResolveChange(const void* reserved, int32_t reservedValue, const std::string& feature,
                     const std::string& option, CFinalSolutionsInfo& solutions) override;
  bool RefreshConstrainedFeatures() override;
  int32_t GetFeatureConstraintKind(const std::string& feature) override;
  bool EvaluateMacroTarget(const std::string& expression, const std::string& feature,
                           std::vector<std::string>& options) override;
  CConstraintAction* CreateAction(const std::string& feature, const std::string& option, CWhyCstInfo& why) override;
  CCstDMM* GetCstDMM() override;
  bool IsSelectableKind(int32_t kind) override;
  // 13
  virtual ICstHandler* GetBaseHandler() { return m_base; }

 private:
  ICstHandler* m_base;
};

}  // namespace Qvpf
