/*
 * Checks a resolved change against the settings locked in a customized driver and either lets it
 * through, trims it or refuses it. ResolveChangeWithLayoutRules runs the handler's resolution
 * first and passes the resulting pairs to ApplyLayoutRules, which separates the locked features
 * and tries the exceptions for multiple-up and paper size. The trial evaluations share the pending
 * values of the handler's view. Those values must be cleared between independent trials but kept
 * while one set of pairs is judged together.
 */
#include "framework/constraint/cstlockrules.h"

#include <algorithm>

#include "framework/constraint/cstdmm.h"
#include "framework/datamgr/cstinterface.h"
#include "framework/feature/customizeinfo.h"
#include "framework/manager/idevicemodelmgr.h"
#include "framework/feature/featurenames.h"
#include "framework/util/strutil.h"

namespace Qvpf {

namespace {


CCstDMM* ViewOf(ICstHandler* handler) { return handler == nullptr ? nullptr : handler->GetCstDMM(); }

IDeviceModelMgr* ManagerOf(ICstHandler* handler) {
  CCstDMM* view = ViewOf(handler);
  return view == nullptr ? nullptr : view->GetDeviceModelMgr();
}

bool HasPairFor(const std::vector<ConstraintSolution>& pairs, const std::string& feature) {
  return std::any_of(pairs.begin(), pairs.end(),
                     [&feature](const ConstraintSolution& pair) { return pair.feature == feature; });
}

// `pairs` must not be the list held by `solutions` itself, since that list is cleared before the
// pairs are read.
void ReplaceSolutions(CFinalSolutionsInfo& solutions, const std::vector<ConstraintSolution>& pairs) {
  solutions.ClearSolutions();
  for (const ConstraintSolution& pair : pairs) solutions.AddSolution(pair.feature, pair.option);
}

// One paper-size candidate tested on its own: whatever the test leaves in
// the view is dropped, so that the choice leaves no pending values behind.
bool IsPaperSizeAcceptable(ICstHandler* handler, const std::string& paperSize) {
  const bool acceptable = IsChangeAcceptable(handler, kPaperSize, paperSize, true);
  // The clearing is needed even though the test asks for it: IsChangeAcceptable returns before
  // evaluating when the option is not selectable. It drops all pending values, so this helper must
  // not run while CheckLayoutSolutions has its pairs set.
  if (CCstDMM* view = ViewOf(handler)) view->ClearOverrides();
  return acceptable;
}

}  // namespace

bool ResolveChangeWithLayoutRules(ICstHandler* handler, const void* reserved, int32_t reservedValue,
                                  const std::string& feature, const std::string& option,
                                  CFinalSolutionsInfo& solutions) {
  if (handler == nullptr) return false;
  // False can mean two things to the caller: the resolution itself failed, or the lock rules
  // refused it. In the second case `solutions` also carries the message flags and perhaps a
  // replacement paper size.
  if (!handler->ResolveChange(reserved, reservedValue, feature, option, solutions)) return false;
  IDeviceModelMgr* manager = ManagerOf(handler);
  if (manager != nullptr && manager->IsCustomizedDriver()) return ApplyLayoutRules(handler, feature, solutions);
  return true;
}

bool ApplyLayoutRules(ICstHandler* handler, const std::string& feature, CFinalSolutionsInfo& solutions) {
  // A change of orientation that moves the margin shift goes ahead whatever
  // it touches: the shift position follows the orientation.
  if (feature == "Orientation" && HasPairFor(solutions.GetSolutions(), "MarginShiftPosition")) return true;

  // Working on a copy keeps the full set in `solutions`, so it is still intact when nothing is
  // locked or the change is refused.
  std::vector<ConstraintSolution> remaining = solutions.GetSolutions();
  std::vector<std::string> lockedNames;
  // No locked feature among the pairs means the full set goes ahead unchanged.
  if (!RemoveCustomizedFeatures(handler, remaining, lockedNames)) return true;

  // A multiple-up change may go ahead without changing a locked image order
  // when what remains is acceptable with the image order kept.
  if (feature == "MultipleUp" && Contains(lockedNames, "ImageOrder") &&
      CheckLayoutSolutions(handler, lockedNames, remaining)) {
    ReplaceSolutions(solutions, remaining);
    return true;
  }

  SelectLockedChangeMessage(handler, solutions, lockedNames);
  // A refused paper size may still offer one other size as the only pair, with partial application
  // allowed. If none is found, the original pairs and the partial flag stay as they were. The
  // result is false either way.
  if (feature == kPaperSize) {
    std::string paperSize;
    if (ChooseLayoutPaperSize(handler, paperSize)) {
      solutions.ClearSolutions();
      solutions.AddSolution(kPaperSize, paperSize);
      solutions.SetPartialAllowed(true);
    }
  } else {
    solutions.SetPartialAllowed(false);
  }
  return false;
}

// Splits the pairs in their original order: from A, B and C with B locked, `pairs` becomes A and C
// and `names` becomes B. True means at least one was locked.
bool RemoveCustomizedFeatures(ICstHandler* handler, std::vector<ConstraintSolution>& pairs,
                              std::vector<std::string>& names) {
  names.clear();
  CCustomizeInfo customize(ManagerOf(handler), nullptr);
  std::vector<ConstraintSolution> kept;
  kept.reserve(pairs.size());
  for (ConstraintSolution& pair : pairs) {
    if (customize.IsLocked(pair.feature)) {
      names.push_back(pair.feature);
    } else {
      kept.push_back(std::move(pair));
    }
  }
  pairs = std::move(kept);
  return !names.empty();
}

bool IsOptionSelectable(ICstHandler* handler, const std::string& feature, const std::string& option) {
  if (handler == nullptr) return false;
  CCstOptionsInfo constrained;
  handler->CollectConstrainedOptions(nullptr, 0, feature, constrained);
  for (const ConstrainedOption& entry : constrained.GetOptions()) {
    // The first entry for the option decides by its kind. An option with no entry is unconstrained
    // and therefore selectable.
    if (entry.option == option) return handler->IsSelectableKind(entry.kind);
  }
  return true;
}

// Pass false for clearPending when other pending values must survive the call, as
// CheckLayoutSolutions does for its set of pairs.
bool IsChangeAcceptable(ICstHandler* handler, const std::string& feature, const std::string& option,
                        bool clearPending) {
  if (!IsOptionSelectable(handler, feature, option)) return false;
  CWhyCstInfo why;
  if (!handler->EvaluateOptionEx(nullptr, 0, feature, option, why, clearPending)) return false;
  // A cause records the option its feature has while the candidate is
  // evaluated; that setting must itself be one the user could choose.
  for (const ConstraintSolution& cause : why.GetCauses()) {
    if (!IsOptionSelectable(handler, cause.feature, cause.option)) return false;
  }
  return true;
}

bool CheckLayoutSolutions(ICstHandler* handler, const std::vector<std::string>& lockedNames,
                          const std::vector<ConstraintSolution>& remaining) {
  CCstDMM* view = ViewOf(handler);
  if (view == nullptr) return false;
  view->ClearOverrides();
  // All pairs are set before the first is judged, so each is tested with the others in place.
  // Setting them one at a time would test early pairs against old values.
  for (const ConstraintSolution& pair : remaining) view->SetOption(pair.feature, pair.option);

  bool accepted = true;
  for (const ConstraintSolution& pair : remaining) {
    if (!IsChangeAcceptable(handler, pair.feature, pair.option, false)) {
      accepted = false;
      break;
    }
  }
  for (size_t i = 0; accepted && i < lockedNames.size(); ++i) {
    const std::string& locked = lockedNames[i];
    std::string value;
    // A locked setting whose value cannot be read cannot be shown to stay
    // as it is.
    if (view->GetOption(locked, value) != S_OK) {
      accepted = false;
      break;
    }
    CWhyCstInfo why;
    handler->EvaluateOptionEx(nullptr, 0, locked, value, why, false);
    // A locked value may not demand a different option for a feature that is being changed. If the
    // change sets a feature to X and the locked value's solution wants Y, the set is refused; a
    // solution that also wants X passes.
    for (const ConstraintSolution& solution : why.GetSolutions()) {
      for (const ConstraintSolution& pair : remaining) {
        if (pair.feature == solution.feature && pair.option != solution.option) accepted = false;
      }
    }
    // Having no conflicting solution is not enough: the locked value must also be selectable, with
    // selectable causes, beside the new settings.
    if (accepted && !IsChangeAcceptable(handler, locked, value, false)) accepted = false;
  }
  // Both loops leave by break, not return, so that the trial values are dropped on a refusal too.
  view->ClearOverrides();
  return accepted;
}

// Looks for a replacement size: the first listed default, then the first acceptable size in option
// order. False leaves `paperSize` empty and also covers the case where the current size is
// acceptable, so no replacement is needed.
bool ChooseLayoutPaperSize(ICstHandler* handler, std::string& paperSize) {
  paperSize.clear();
  CCstDMM* view = ViewOf(handler);
  if (view == nullptr) return false;
  std::string current;
  if (view->GetCurrentOption(kPaperSize, current) == S_OK && IsPaperSizeAcceptable(handler, current)) return false;

  std::vector<std::string> defaults;
  if (view->GetFeatureAttributeList(kPaperSize, "DefaultOption", defaults) != S_OK || defaults.empty()) return false;
  if (IsPaperSizeAcceptable(handler, defaults.front())) {
    paperSize = defaults.front();
    return true;
  }
  return ChooseFittingPaperSize(handler, paperSize);
}

bool ChooseFittingPaperSize(ICstHandler* handler, std::string& paperSize) {
  CCstDMM* view = ViewOf(handler);
  if (view == nullptr) return false;
  std::vector<std::string> names;
  if (view->GetOptionNames(kPaperSize, names, 0) != S_OK) return false;
  // The order of the option list decides between several acceptable sizes. Each trial clears the
  // view, so one candidate does not influence the next.
  for (const std::string& name : names) {
    if (IsPaperSizeAcceptable(handler, name)) {
      paperSize = name;
      return true;
    }
  }
  return false;
}

void SelectLockedChangeMessage(ICstHandler* handler, CFinalSolutionsInfo& solutions,
                               const std::vector<std::string>& lockedNames) {
  // Set before the view is looked up, so a message is asked for even when the variant cannot be
  // determined.
  solutions.SetMessageNeeded(true);
  CCstDMM* view = ViewOf(handler);
  if (view == nullptr) return;
  std::vector<std::string> installable;
  if (view->GetOptionNames("InstallableOptionList", installable, 0) != S_OK) return;
  for (const std::string& name : lockedNames) {
    // One locked feature that is also an installable option is enough to select the variant, so
    // the search stops there.
    if (Contains(installable, name)) {
      solutions.SetMessageVariant(true);
      return;
    }
  }
}

}  // namespace Qvpf
