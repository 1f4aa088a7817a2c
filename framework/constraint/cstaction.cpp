#include "framework/constraint/cstaction.h"

#include <cstdio>
#include <memory>
#include <new>

#include "framework/constraint/cstlockrules.h"
#include "framework/constraint/cstsyntax.h"
#include "framework/manager/idevicemodelmgr.h"
#include "framework/message/cstmessage.h"
#include "framework/rules/settingsqueries.h"

namespace Qvpf {

namespace {

// The messages an action makes live for one show.
using MessagePtr = std::unique_ptr<CCstMessage>;

MessagePtr MakeByKind(CCstMessageCreator* creator, int32_t kind, const CWhyCstInfo& why) {
  return MessagePtr(creator == nullptr ? nullptr : creator->CreateByKind(kind, why.GetMessageName()));
}

}  // namespace

// ---------------------------------------------------------------------------
// The shared resolution step

bool CConstraintActionBase::Resolve(const std::string& feature, const std::string& option, IDeviceModelMgr* manager,
                                    ICstHandler* handler, CFinalSolutionsInfo& solutions) {
  if (manager == nullptr || handler == nullptr) return false;
  const bool possible = ResolveChangeWithLayoutRules(handler, nullptr, 0, feature, option, solutions);
  // A refusal may still carry pairs that are allowed (a substitute paper
  // size); they are set before any warning appears.
  if (!possible && solutions.IsPartialAllowed()) ApplySolutions(manager, solutions.GetSolutions());
  return possible;
}

void CConstraintActionBase::WarnOnRefusal(const CFinalSolutionsInfo& solutions, CCstMessageCreator* creator) {
  if (creator == nullptr || !solutions.IsMessageNeeded()) return;
  MessagePtr message(creator->CreateByName(solutions.GetMessageVariant() ? "WARNING_115" : "WARNING_113"));
  if (message) message->Show();
}

bool CConstraintActionBase::ResolveConsentApply(const std::string& feature, const std::string& option,
                                                IDeviceModelMgr* manager, ICstHandler* handler,
                                                CCstMessageCreator* creator,
                                                const std::function<bool(const CFinalSolutionsInfo&)>& consent) {
  CFinalSolutionsInfo solutions;
  if (!Resolve(feature, option, manager, handler, solutions)) {
    WarnOnRefusal(solutions, creator);
    return false;
  }
  if (consent && !consent(solutions)) return false;
  ApplySolutions(manager, solutions.GetSolutions());
  return true;
}

bool CConstraintActionBase::ResolveAndApply(const std::string& feature, const std::string& option,
                                            IDeviceModelMgr* manager, ICstHandler* handler) {
  CFinalSolutionsInfo solutions;
  if (!Resolve(feature, option, manager, handler, solutions)) return false;
  ApplySolutions(manager, solutions.GetSolutions());
  return true;
}

bool CConstraintActionBase::ApplySolutions(IDeviceModelMgr* manager,
                                           const std::vector<ConstraintSolution>& solutions) {
  if (manager == nullptr) return false;
  for (const ConstraintSolution& pair : solutions) {
    const HRESULT hr = manager->SetOptionString(pair.feature, pair.option);
    if (hr == S_OK) continue;
    // Every pair is still tried; the failure is left where a developer and
    // the caller can see it.
    m_failed.push_back(pair);
    char code[16];
    std::snprintf(code, sizeof(code), "%08X", static_cast<unsigned>(hr));
    ConstraintDebugOutput("cannot set " + pair.feature + "=" + pair.option + " (0x" + code + ")");
  }
  return true;
}

// ---------------------------------------------------------------------------
// 0 NORMAL

bool CConstraintAction_Normal::Execute(const std::string& feature, const std::string& option,
                                       IDeviceModelMgr* manager, CWhyCstInfo&, ICstHandler* handler,
                                       CCstMessageCreator*) {
  return ResolveAndApply(feature, option, manager, handler);
}

// Nothing constrains the candidate: it is set as it stands.
bool CConstraintAction_Normal::ResolveAndApply(const std::string& feature, const std::string& option,
                                               IDeviceModelMgr* manager, ICstHandler*) {
  return manager != nullptr && manager->SetOptionString(feature, option) == S_OK;
}

// ---------------------------------------------------------------------------
// 1 SILENTCHANGE

bool CConstraintAction_SilentChange::Execute(const std::string& feature, const std::string& option,
                                             IDeviceModelMgr* manager, CWhyCstInfo&, ICstHandler* handler,
                                             CCstMessageCreator* creator) {
  return ResolveConsentApply(feature, option, manager, handler, creator, nullptr);
}

// ---------------------------------------------------------------------------
// 2 CHANGE

bool CConstraintAction_Change::Execute(const std::string& feature, const std::string& option,
                                       IDeviceModelMgr* manager, CWhyCstInfo& why, ICstHandler* handler,
                                       CCstMessageCreator* creator) {
  // The dependent changes are only announced; the answer does not matter.
  return ResolveConsentApply(feature, option, manager, handler, creator, [&](const CFinalSolutionsInfo& solutions) {
    if (IsWarningDisplayEnabled(manager)) {
      if (MessagePtr message = MakeByKind(creator, kCstChange, why))
        message->ShowCauses(feature, option, solutions.GetSolutions());
    }
    return true;
  });
}

// ---------------------------------------------------------------------------
// 3 SELECTIONCHANGE

bool CConstraintAction_SelectionChange::Execute(const std::string& feature, const std::string& option,
                                                IDeviceModelMgr* manager, CWhyCstInfo& why, ICstHandler* handler,
                                                CCstMessageCreator* creator) {
  // A refused change is a refusal, whether or not it asks for a warning:
  // the user is not asked about changes that cannot be made, and only the
  // pairs flagged partial (already set by Resolve) reach the device model.
  return ResolveConsentApply(feature, option, manager, handler, creator, [&](const CFinalSolutionsInfo& solutions) {
    if (!IsWarningDisplayEnabled(manager)) return true;
    // Without a question that can be asked (no creator, no message, or a
    // message that is not the question) the changes are not made: the
    // user is never committed to changes nobody asked about.
    MessagePtr message = MakeByKind(creator, kCstSelectionChange, why);
    auto* question = dynamic_cast<CCstMessage_08*>(message.get());
    return question != nullptr &&
           question->ConfirmChanges(feature, option, why.GetCauses(), solutions.GetSolutions());
  });
}

// ---------------------------------------------------------------------------
// 4 SELECTION

bool CConstraintAction_Selection::Execute(const std::string& feature, const std::string& option,
                                          IDeviceModelMgr* manager, CWhyCstInfo& why, ICstHandler* handler,
                                          CCstMessageCreator* creator) {
  // The kind-4 message decides; without one the answer is the standard
  // message's, which accepts without showing anything.
  return ResolveConsentApply(feature, option, manager, handler, creator, [&](const CFinalSolutionsInfo& solutions) {
    MessagePtr message = MakeByKind(creator, kCstSelection, why);
    return !message || message->ShowCauses(feature, option, solutions.GetSolutions());
  });
}

// ---------------------------------------------------------------------------
// 5 NOTALLOW

bool CConstraintAction_NotAllow::Execute(const std::string& feature, const std::string& option, IDeviceModelMgr*,
                                         CWhyCstInfo& why, ICstHandler*, CCstMessageCreator* creator) {
  if (MessagePtr message = MakeByKind(creator, kCstNotAllow, why))
    message->ShowCauses(feature, option, why.GetCauses());
  return false;
}

bool CConstraintAction_NotAllow::ResolveAndApply(const std::string&, const std::string&, IDeviceModelMgr*,
                                                 ICstHandler*) {
  return false;
}

// ---------------------------------------------------------------------------
// 6 to 9 and any other kind

bool CConstraintAction_NoSolution::Execute(const std::string&, const std::string&, IDeviceModelMgr*, CWhyCstInfo&,
                                           ICstHandler*, CCstMessageCreator*) {
  return false;
}

bool CConstraintAction_NoSolution::ResolveAndApply(const std::string&, const std::string&, IDeviceModelMgr*,
                                                   ICstHandler*) {
  return false;
}

// ---------------------------------------------------------------------------

CConstraintAction* CreateConstraintAction(int32_t kind) {
  switch (kind) {
    case kCstNormal:
      return new (std::nothrow) CConstraintAction_Normal(kind);
    case kCstSilentChange:
      return new (std::nothrow) CConstraintAction_SilentChange(kind);
    case kCstChange:
      return new (std::nothrow) CConstraintAction_Change(kind);
    case kCstSelectionChange:
      return new (std::nothrow) CConstraintAction_SelectionChange(kind);
    case kCstSelection:
      return new (std::nothrow) CConstraintAction_Selection(kind);
    case kCstNotAllow:
      return new (std::nothrow) CConstraintAction_NotAllow(kind);
    default:
      return new (std::nothrow) CConstraintAction_NoSolution(kind);
  }
}

}  // namespace Qvpf
