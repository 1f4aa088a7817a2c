// The process-wide paper-form registry: the common forms of the spooler's
// forms database and the user's local custom forms, turned into "PaperSize"
// options "QVC_<n>" and "QVL_<n>". Reached only through GetFormRegistry.
//
// Every operation runs under one process-wide lock, which the thread that
// holds it may enter again (GetFormRegistry holds it while it initialises
// the registry).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/paper/formrecord.h"
#include "framework/paper/formsources.h"
#include "platform/win32.h"

namespace Qvpf {

class IDeviceModelMgr;

// Selection bits of CollectForms.
constexpr DWORD kFormSelectLocal = 1;
constexpr DWORD kFormSelectCommon = 2;
constexpr DWORD kFormSelectAll = kFormSelectLocal | kFormSelectCommon;

// What the registry is bound to: the printer whose handle the sources use,
// the decimal separator of the display names, and the two maxima (used only
// when the sources are built).
struct FormRegistryBinding {
  HANDLE printer = nullptr;
  WString decimalSeparator;
  int32_t maxCommonForms = 0;
  int32_t maxLocalForms = 0;
};

// The binding a device-model manager gives: its printer handle, the current
// option of "DecimalComma" (empty when it cannot be read) and the global
// attributes "*MaxCommonForm:" and "*MaxLocalForm:" (no digits give 0).
FormRegistryBinding BindingOf(IDeviceModelMgr* manager);

class CForm {
 public:
  CForm();
  CForm(const CForm&) = delete;
  CForm& operator=(const CForm&) = delete;

  // Deletes both sources under the lock.
  virtual ~CForm();
  // The first source whose type is the record's does the work; false when
  // none does or the work fails.
  virtual bool AddForm(const FormRecord& record);
  virtual bool UpdateForm(const FormRecord& record);
  virtual bool DeleteForm(const FormRecord& record);
  // Every source loads its forms again; true.
  virtual bool Reload();
  // Sets the record's form type to `formType`, then asks the source of that
  // type for the first form of that exact name.
  virtual bool FindFormByFormName(const WString& name, int32_t formType, FormRecord& record);
  // Asks each source in order for the first form of that option name.
  virtual bool FindFormByOptionName(const std::string& name, FormRecord& record);
  // Appends the common forms (bit 2; the other forms when `otherList`),
  // then, when that step succeeded or was not asked for, the local forms
  // (bit 1). The result is that of the last source asked.
  virtual bool CollectForms(std::vector<FormRecord>& forms, DWORD selection, bool otherList);
  // True when any source knows the name for that type: the common source
  // asks the spooler afresh and ignores case, the local source compares its
  // listed forms exactly.
  virtual bool FormNameExists(const WString& name, int32_t formType, DWORD& flags);
  // Whether the user may change or delete the form; pass the result of
  // CanWriteFormsDatabase as the access level.
  virtual bool CanChangeForm(const FormRecord& record, int32_t accessLevel);
  // 1 no write access, 2 forms can be added but not changed, 3 added and
  // changed. The first call probes the forms database by adding, changing
  // and deleting a form; the answer is kept for the life of the process.
  virtual int32_t CanWriteFormsDatabase();
  virtual int32_t CountLocalForms();
  virtual int32_t CountCommonForms();
  // The global attributes "*MaxLocalForm:" and "*MaxCommonForm:", read now.
  virtual int32_t GetMaxLocalForms(IDeviceModelMgr* manager);
  virtual int32_t GetMaxCommonForms(IDeviceModelMgr* manager);
  // Binds the registry to the manager's printer and separator; the first
  // call builds the sources (with the maxima of the description) and loads
  // them. False only for a null manager.
  virtual bool Initialize(IDeviceModelMgr* manager);

  // The same binding given directly (a caller without a device-model
  // manager, the host tool): always true.
  bool Initialize(const FormRegistryBinding& binding);

  // The sources in the order common, local; null before the first
  // initialisation.
  CFormCommon* CommonSource();
  CFormLocal* LocalSource();

 private:
  CAbstractForm* SourceFor(const FormRecord& record);
  int32_t RunWriteProbe();

  std::vector<std::unique_ptr<CAbstractForm>> m_sources;
  int32_t m_writeAccess = 0;
};

// The registry of the process: built on first use (its destruction at
// process exit registered), then initialised for `manager` on every call.
CForm* GetFormRegistry(IDeviceModelMgr* manager);
CForm* GetFormRegistry(const FormRegistryBinding& binding);

// What process exit does, done now: the registry is destroyed, so that the
// next GetFormRegistry builds new sources and probes again. For the
// plug-in's unload and for tests, whose system root changes between them.
void ReleaseFormRegistry();

// The process-wide forms lock (re-entrant).
CRITICAL_SECTION* FormsLock();

}  // namespace Qvpf
