// The rules of the custom forms dialog's controls, each a decorator over
// the sheet's constraint handler that also holds the data manager and the
// form registry:
// - adding a form (the add box) within the limits of shared forms
//   ("*MaxCommonForm:") and per-user forms ("*MaxLocalForm:"), offering to
//   store per user when only the shared forms are full ("WARNING_99"),
//   refusing when no form may be added ("WARNING_100"), and switching
//   sharing off silently when the forms database cannot be written;
// - the share box dimmed where sharing is not possible;
// - the delete button dimmed for a form the user may not delete;
// - the size edits dimmed for a selected form the user may not replace.
#pragma once

#include <string>

#include "framework/constraint/csthandler_override.h"
#include "framework/message/cstmessagecreator_customforms.h"
#include "framework/paper/formrecord.h"

namespace Qvpf {

class CForm;
class IDataMgr;

// The message creator of the add box: "WARNING_99" and "WARNING_100".
using CCstMessageCreator_AddCustomForm = CCstMessageCreator_CustomForms;

class CCstHandler_CustomFormBase : public CCstHandler_Override {
 public:
  // `forms`: the registry to ask; null for the process's.
  explicit CCstHandler_CustomFormBase(IDataMgr* dataMgr, CForm* forms = nullptr);

 protected:
  struct Counts {
    uint32_t shared = 0;
    uint32_t sharedLimit = 0;
    uint32_t local = 0;
    uint32_t localLimit = 0;
  };
  Counts ReadCounts();
  bool IsOn(const char* feature);
  // The access level of the forms database (1 no writing, 2 adding, 3
  // adding and changing); 1 without a registry.
  int32_t AccessLevel();
  // The form "CustomFormListView" selects; false for "None" or unknown.
  bool SelectedForm(FormRecord& form);

  IDataMgr* m_dataMgr;  // not owned
  CForm* m_forms;       // the process's registry
};

class CCstHandler_AddCustomForm : public CCstHandler_CustomFormBase {
 public:
  using CCstHandler_CustomFormBase::CCstHandler_CustomFormBase;
  bool EvaluateOptionEx(const void* reserved, int32_t reservedValue, const std::string& feature,
                        const std::string& option, CWhyCstInfo& why, bool clearPending) override;
  bool ResolveChange(const void* reserved, int32_t reservedValue, const std::string& feature,
                     const std::string& option, CFinalSolutionsInfo& solutions) override;
};

class CCstHandler_ShareCustomForm : public CCstHandler_CustomFormBase {
 public:
  using CCstHandler_CustomFormBase::CCstHandler_CustomFormBase;
  int32_t GetFeatureConstraintKind(const std::string& feature) override;
};

class CCstHandler_DeleteCustomForm : public CCstHandler_CustomFormBase {
 public:
  using CCstHandler_CustomFormBase::CCstHandler_CustomFormBase;
  int32_t GetFeatureConstraintKind(const std::string& feature) override;
};

class CCstHandler_Decimal_CustomForm : public CCstHandler_CustomFormBase {
 public:
  using CCstHandler_CustomFormBase::CCstHandler_CustomFormBase;
  int32_t GetFeatureConstraintKind(const std::string& feature) override;
};

}  // namespace Qvpf
