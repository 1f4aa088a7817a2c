// The constraint handler: the engine's entry point.
//
// It loads the normal ("*ConstraintsArray:") and forced
// ("*ForcedConstraintsArray:") constraint arrays of the device description
// once, and answers which features and options are constrained and how
// strongly, what a candidate option would cause, and whether a requested
// change can be made with which dependent changes.
//
// A change is resolved by chained solutions: the candidate is evaluated
// against the normal arrays with the candidate set as a pending value of
// the handler's view; the solutions of a change kind are applied as
// pending values and evaluated in turn, up to a depth of 20. Then every
// resulting pair is checked once more against the forced arrays. Nothing
// is written to the device model: applying the final set is the business
// of the action objects (cstaction.h).
//
// The handler takes no locks and answers one question at a time: all
// evaluation state lives in the view's pending values.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/constraint/constraintlist.h"
#include "framework/constraint/cstdmm.h"
#include "framework/constraint/cstrecords.h"
#include "framework/datamgr/cstinterface.h"
#include "framework/description/devicedescription.h"
#include "framework/description/kwlaccess.h"

namespace Qvpf {

class CCstHandler : public ICstHandler {
 public:
  // The deepest chain of solutions followed: depths 0 to kMaxDepth - 1 are
  // evaluated, a solution reached at kMaxDepth fails the change.
  static constexpr unsigned kMaxDepth = 20;

  // The description is not owned and must outlive the handler; Initialize
  // makes the view, the description access and the arrays.
  explicit CCstHandler(CDeviceDescription_PlugIn* description);
  ~CCstHandler() override;

  // 1-12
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
  // False for NOTALLOW, DIMOUT and HIDE (5, 8, 9).
  bool IsSelectableKind(int32_t kind) override;

  // 13: the candidate set as the feature's pending value, the forced (or
  // normal) arrays evaluated in order into `why`, then the feature's saved
  // value set back as its pending value; all pending values dropped when
  // `clearPending` is set. True.
  virtual bool EvaluateArrays(const void* reserved, int32_t reservedValue, const std::string& feature,
                              const std::string& option, CWhyCstInfo& why, bool forced, bool clearPending);
  // 14: the description access and the view over `manager` (not owned),
  // then both array lists. True when the handler has a description.
  virtual bool Initialize(IDeviceModelMgr* manager);
  // 15-16: every top-level "*ConstraintsArray:" (or
  // "*ForcedConstraintsArray:") node in description order. True.
  virtual bool LoadConstraintsArrays();
  virtual bool LoadForcedConstraintsArrays();
  // 17: one step of the chained resolution (see the file comment); leaves
  // its pending values for the caller.
  virtual bool ChangeOption(const void* reserved, int32_t reservedValue, const std::string& feature,
                            const std::string& option, bool forced, unsigned depth);
  // 18: true for the change kinds 1 to 4.
  virtual bool IsChangeKind(int32_t kind);

  // For tests and diagnostics.
  const std::vector<std::unique_ptr<CConstraintsArray>>& GetConstraintsArrays() const { return m_normal; }
  const std::vector<std::unique_ptr<CConstraintsArray>>& GetForcedConstraintsArrays() const { return m_forced; }
  CKWLAccess* GetDescriptionAccess() const { return m_access.get(); }

 private:
  CDeviceDescription_PlugIn* m_description = nullptr;
  std::unique_ptr<CCstDMM> m_view;
  std::unique_ptr<CKWLAccess> m_access;
  std::vector<std::unique_ptr<CConstraintsArray>> m_normal;
  std::vector<std::unique_ptr<CConstraintsArray>> m_forced;
  CCstFeaturesInfo m_featureCache;
  // The answers the last collection of m_featureCache read; null when it
  // must be collected afresh. Dropped whenever the arrays are loaded again.
  std::unique_ptr<CCstReadLog> m_featureReads;
  // The constrained options of each feature asked for, with the answers
  // their collection read through the view: one is handed out again only
  // while every one of those answers reads the same (a setting changed in
  // the devmode, the core or the stored settings, a form added, reads
  // differently and the options are collected afresh). Dropped whenever
  // the arrays are loaded again.
  struct RememberedOptions {
    CCstOptionsInfo options;
    CCstReadLog reads;
  };
  std::map<std::string, RememberedOptions> m_optionsCache;
  // Whether the view's reads can vouch for a remembered answer: no pending
  // value and no switch recorder shape them, and no other collection logs
  // them (a read of the settings that collects itself: that log must see
  // every read of this one, which a remembered answer would skip).
  bool ViewReadsCheckable();
  // Runs `collect` with `log` recording the view's reads; whether the log
  // can vouch for what was collected.
  template <typename Collect>
  bool Recorded(CCstReadLog& log, Collect collect);
  // Set by ChangeOption at depth 0: the candidate's own evaluation gave an
  // unselectable kind (as against a failure further down its chain).
  bool m_topRefused = false;
};

// A new handler over the description and the manager, initialised; the
// caller owns it. Null only when memory is exhausted.
ICstHandler* CreateConstraintHandler(CDeviceDescription_PlugIn* description, IDeviceModelMgr* manager);

}  // namespace Qvpf
