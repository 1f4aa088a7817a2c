/*
 * Wraps the data manager's handler to change two answers: how a constrained option is reported,
 * and which changes come with a choice. The password is not written here; its empty value joins
 * the solutions, to be applied with the rest.
 */
#include "ui/dialogs/accounting/csthandler_specifyjobownername_combobox.h"

#include "framework/constraint/cstrecords.h"
#include "framework/datamgr/idatamgr.h"

namespace Qvpf {
namespace {

constexpr int32_t kSilentChange = 1;

}  // namespace

CCstHandler_SpecifyJobOwnerName_ComboBox::CCstHandler_SpecifyJobOwnerName_ComboBox(IDataMgr* dataMgr)
    : CCstHandler_Override(dataMgr->GetCstHandler()), m_dataMgr(dataMgr) {}

bool CCstHandler_SpecifyJobOwnerName_ComboBox::EvaluateOptionEx(const void* reserved, int32_t reservedValue,
                                                                const std::string& feature,
                                                                const std::string& option, CWhyCstInfo& why,
                                                                bool clearPending) {
  // A false from the base passes through with `why` as the base left it; a true keeps its details
  // and has only its kind replaced.
  if (!CCstHandler_Override::EvaluateOptionEx(reserved, reservedValue, feature, option, why, clearPending))
    return false;
  why.SetKind(kSilentChange);
  return true;
}

bool CCstHandler_SpecifyJobOwnerName_ComboBox::ResolveChange(const void* reserved, int32_t reservedValue,
                                                             const std::string& feature, const std::string& option,
                                                             CFinalSolutionsInfo& solutions) {
  // The solutions come from the data manager's layout rules, not from the wrapped handler. If that
  // fails, no password entry is added.
  if (!m_dataMgr->ResolveChangeWithLayoutRules(reserved, reservedValue, feature, option, solutions)) return false;
  std::string mode;
  if (FAILED(m_dataMgr->GetOptionString("AccountMode", mode))) mode.clear();
  // Only "Administrator" selects the administrator's password; "User", or a mode that could not be
  // read, selects the user's.
  solutions.AddSolution(mode == "Administrator" ? "JobOwnerNamePassword_Admin" : "JobOwnerNamePassword_User", "");
  return true;
}

}  // namespace Qvpf
