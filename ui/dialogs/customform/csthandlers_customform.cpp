/*
 * Adds the dialog's own conditions to the answers of the sheet's constraint handler. Every
 * override asks the base first, so the sheet's rules stay in force, and then tightens the result
 * from the form counts, the database access level or the selected form. These are read anew on
 * each call and not cached. For the add box, EvaluateOptionEx classifies the change and
 * ResolveChange collects the settings that have to change with it.
 */
#include "ui/dialogs/customform/csthandlers_customform.h"

#include <algorithm>

#include "framework/constraint/cstrecords.h"
#include "framework/datamgr/idatamgr.h"
#include "framework/paper/form.h"
#include "platform/winspool.h"

namespace Qvpf {
namespace {

constexpr int32_t kNoWriting = 1;
constexpr int32_t kAddOnly = 2;

// The maximum keeps a kind from the base handler that already ranks above dimming.
int32_t Dimmed(int32_t kind) { return std::max(kind, static_cast<int32_t>(kCstDimout)); }

// Counts and limits are compared unsigned, so a limit of -1 becomes 4294967295 and acts as no
// limit.
uint32_t Unsigned(int32_t value) { return static_cast<uint32_t>(value); }

}  // namespace

CCstHandler_CustomFormBase::CCstHandler_CustomFormBase(IDataMgr* dataMgr, CForm* forms)
    : CCstHandler_Override(dataMgr->GetCstHandler()),
      m_dataMgr(dataMgr),
      m_forms(forms != nullptr ? forms : GetFormRegistry(dataMgr->GetDeviceModelMgr())) {}

// Without a registry every count and limit stays 0, and since 0 >= 0 reads as full, adding is then
// refused.
CCstHandler_CustomFormBase::Counts CCstHandler_CustomFormBase::ReadCounts() {
  Counts counts;
  if (m_forms == nullptr) return counts;
  IDeviceModelMgr* manager = m_dataMgr->GetDeviceModelMgr();
  counts.shared = Unsigned(m_forms->CountCommonForms());
  counts.sharedLimit = Unsigned(m_forms->GetMaxCommonForms(manager));
  counts.local = Unsigned(m_forms->CountLocalForms());
  counts.localLimit = Unsigned(m_forms->GetMaxLocalForms(manager));
  return counts;
}

bool CCstHandler_CustomFormBase::IsOn(const char* feature) {
  std::string value;
  return SUCCEEDED(m_dataMgr->GetOptionString(feature, value)) && value == "On";
}

int32_t CCstHandler_CustomFormBase::AccessLevel() {
  return m_forms != nullptr ? m_forms->CanWriteFormsDatabase() : kNoWriting;
}

bool CCstHandler_CustomFormBase::SelectedForm(FormRecord& form) {
  std::string selected;
  if (m_forms == nullptr || FAILED(m_dataMgr->GetOptionString("CustomFormListView", selected)) ||
      selected == "None")
    return false;
  return m_forms->FindFormByOptionName(selected, form);
}

// With sharing on, 5 of 5 shared and 2 of 10 local forms offer to turn sharing off; 5 of 5 and 10
// of 10 refuse. With sharing off only the local count matters, so 10 of 10 refuses even if shared
// forms have room.
bool CCstHandler_AddCustomForm::EvaluateOptionEx(const void* reserved, int32_t reservedValue,
                                                 const std::string& feature, const std::string& option,
                                                 CWhyCstInfo& why, bool clearPending) {
  if (!CCstHandler_Override::EvaluateOptionEx(reserved, reservedValue, feature, option, why, clearPending))
    return false;
  // Clearing the box adds nothing.
  if (IsOn("AddCustomForm")) return true;
  const Counts c = ReadCounts();
  const bool sharing = IsOn("ShareCustomForm");
  if (sharing && c.shared >= c.sharedLimit && c.local < c.localLimit) {
    why.SetKind(kCstSelection);
    why.AddSolution("ShareCustomForm", "Off", kCstSelection);
    why.SetMessageName("WARNING_99");
  } else if ((sharing && c.shared >= c.sharedLimit) || (!sharing && c.local >= c.localLimit)) {
    why.SetKind(kCstNotAllow);
    why.SetMessageName("WARNING_100");
  } else if (AccessLevel() == kNoWriting) {
    // Reached when the limits leave room but the database cannot be written: the add goes ahead,
    // stored per user.
    why.SetKind(kCstSilentChange);
    why.AddSolution("ShareCustomForm", "Off", kCstSilentChange);
  }
  return true;
}

bool CCstHandler_AddCustomForm::ResolveChange(const void* reserved, int32_t reservedValue,
                                              const std::string& feature, const std::string& option,
                                              CFinalSolutionsInfo& solutions) {
  if (!CCstHandler_Override::ResolveChange(reserved, reservedValue, feature, option, solutions)) return false;
  const Counts c = ReadCounts();
  // The resolution compares "<=" where the evaluation compares "<": at
  // u == U the evaluation has refused already, so both are kept as the
  // store's rules give them.
  if (c.shared >= c.sharedLimit && c.local <= c.localLimit && IsOn("ShareCustomForm"))
    solutions.AddSolution("ShareCustomForm", "Off");
  if (AccessLevel() == kNoWriting) solutions.AddSolution("ShareCustomForm", "Off");
  return true;
}

int32_t CCstHandler_ShareCustomForm::GetFeatureConstraintKind(const std::string& feature) {
  int32_t kind = CCstHandler_Override::GetFeatureConstraintKind(feature);
  if (AccessLevel() == kNoWriting) kind = Dimmed(kind);
  const Counts c = ReadCounts();
  // Full shared forms dim the box only while a form is being added and can still go to the local
  // store; otherwise the kind stays as it was.
  if (c.shared >= c.sharedLimit && c.local < c.localLimit && IsOn("AddCustomForm")) kind = Dimmed(kind);
  return kind;
}

int32_t CCstHandler_DeleteCustomForm::GetFeatureConstraintKind(const std::string& feature) {
  int32_t kind = CCstHandler_Override::GetFeatureConstraintKind(feature);
  FormRecord form;
  if (!SelectedForm(form)) return kind;
  const int32_t access = AccessLevel();
  // Without write access the shared forms are locked while per-user forms stay deletable; with
  // add-only access the forms flagged FORM_PRINTER are locked, whatever their type.
  if ((form.formType == kFormTypeCommon && access == kNoWriting) ||
      (access == kAddOnly && (form.flags & FORM_PRINTER) != 0))
    kind = Dimmed(kind);
  return kind;
}

int32_t CCstHandler_Decimal_CustomForm::GetFeatureConstraintKind(const std::string& feature) {
  int32_t kind = CCstHandler_Override::GetFeatureConstraintKind(feature);
  FormRecord form;
  // SelectedForm has to come first: it fails without a registry, which keeps the null m_forms from
  // being used, and it fills `form`.
  if (SelectedForm(form) && !m_forms->CanChangeForm(form, AccessLevel())) kind = Dimmed(kind);
  return kind;
}

}  // namespace Qvpf
