/*
 * Applies an option change and follows it with the poster check. CreateAction evaluates the change
 * into `why` and makes an action of the resulting kind; Execute uses the causes and solutions in
 * its `why` to choose between a direct write and the ordinary action, then calls back into
 * CheckPoster if the change was applied. The action does not own the handler it points to, so the
 * handler must outlive it.
 */
#include "ui/dialogs/poster/csthandler_poster.h"

#include <memory>

#include "framework/constraint/cstrecords.h"
#include "framework/manager/idevicemodelmgr.h"
#include "ui/checks/postercheck.h"

namespace Qvpf {

CConstraintAction* CCstHandler_Poster::CreateAction(const std::string& feature, const std::string& option,
                                                    CWhyCstInfo& why) {
  // This has to run before the action is made, because the action's kind is taken from `why`.
  EvaluateOption(nullptr, 0, feature, option, why);
  // The nothrow form gives the caller a null pointer when memory runs out.
  return new (std::nothrow) CConstraintAction_Poster(why.GetKind(), this);
}

bool CCstHandler_Poster::CheckPoster(const std::string& feature, const std::string& option) {
  CCstPosterChecker checker(m_dataMgr, m_window);
  if (!checker.Check(feature, option)) return false;
  checker.ShowMessage(feature, option);
  return true;
}

bool CConstraintAction_Poster::Execute(const std::string& feature, const std::string& option,
                                       IDeviceModelMgr* manager, CWhyCstInfo& why, ICstHandler* handler,
                                       CCstMessageCreator* creator) {
  bool applied = false;
  if (why.GetCauses().empty() && why.GetSolutions().empty()) {
    applied = manager != nullptr && SUCCEEDED(manager->SetOptionString(feature, option));
  } else {
    std::unique_ptr<CConstraintAction> action(CreateConstraintAction(GetKind()));
    applied = action != nullptr && action->Execute(feature, option, manager, why, handler, creator);
  }
  // The check only warns: an applied change is reported applied whatever
  // it finds, or whether it could read the watched settings at all.
  if (applied && m_poster != nullptr) m_poster->CheckPoster(feature, option);
  return applied;
}

}  // namespace Qvpf
