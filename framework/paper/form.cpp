/*
 * Routes paper-form operations to one of two sources, common or local, and owns the single
 * registry object that holds them. GetFormRegistry creates that object on demand and initialises
 * it; the first successful initialisation builds and loads the sources, and later ones only pass
 * them a new printer and decimal separator. Operations on a record go to the first source that
 * claims its form type, while searches by option name ask the sources in order. The registry
 * pointer, the source list and the kept write access are shared state under one re-entrant lock,
 * so public operations may call each other.
 */
#include "framework/paper/form.h"

#include <cstdlib>

#include "framework/manager/idevicemodelmgr.h"
#include "framework/paper/numbertext.h"
#include "framework/util/critsec.h"
#include "framework/util/strutil.h"

namespace Qvpf {

namespace {

const char kMaxCommonFormKeyword[] = "*MaxCommonForm:";
const char kMaxLocalFormKeyword[] = "*MaxLocalForm:";

// The probe's form: a name that no form has yet, A4, then a little larger.
const WCHAR kProbeFormName[] = WSTR("FormForTryDBAccess");
// Candidates tried before the probe gives up: the first name and the name
// followed by 0, 01, 012 ... up to the counter 98.
constexpr int kProbeCandidates = 100;

// Holds the forms lock for a scope and leaves it on every way out, exceptions included. Guards may
// nest on one thread, since a critical section counts its entries.
class CFormsLockGuard {
 public:
  CFormsLockGuard() { EnterCriticalSection(FormsLock()); }
  ~CFormsLockGuard() { LeaveCriticalSection(FormsLock()); }
  CFormsLockGuard(const CFormsLockGuard&) = delete;
  CFormsLockGuard& operator=(const CFormsLockGuard&) = delete;
};

CForm* g_registry = nullptr;
bool g_exitHandlerRegistered = false;

// Serves both process exit and ReleaseFormRegistry. Deleting a null registry does nothing, so it
// may run more than once. The CForm destructor enters the same lock again here.
void DestroyRegistry() {
  CFormsLockGuard guard;
  delete g_registry;
  g_registry = nullptr;
}

// A null manager and an attribute that cannot be read both give 0.
int32_t GlobalInt(IDeviceModelMgr* manager, const char* keyword) {
  if (manager == nullptr) return 0;
  std::string text;
  if (manager->GetGlobalAttributeString(keyword, text) != S_OK) return 0;
  return LeadingDecimalToInt(text);
}

// Uses the manager unchecked, so callers rule out null first.
WString DecimalSeparatorOf(IDeviceModelMgr* manager) {
  WString separator;
  // A failed call may have written to the string, so it is cleared to give a definite empty
  // separator.
  if (manager->GetOptionWide("DecimalComma", separator) != S_OK) separator.clear();
  return separator;
}

// Builds the registry on first use; the caller holds the lock.
CForm* RegistryLocked() {
  if (g_registry == nullptr) {
    g_registry = new CForm();
    if (!g_exitHandlerRegistered) {
      // The caller already holds the lock, so the lock's static object was constructed before this
      // registration. Exit work runs in reverse order, which destroys the registry while the lock
      // still exists.
      std::atexit(DestroyRegistry);
      // The registry can be built again after ReleaseFormRegistry, but one registered handler is
      // enough for all of them.
      g_exitHandlerRegistered = true;
    }
  }
  return g_registry;
}

}  // namespace

// The lock is a local static, so it is constructed on the first call and is ready whenever a guard
// first needs it.
CRITICAL_SECTION* FormsLock() {
  static CCriticalSection2 lock;
  return lock.Get();
}

FormRegistryBinding BindingOf(IDeviceModelMgr* manager) {
  FormRegistryBinding binding;
  if (manager == nullptr) return binding;
  binding.printer = manager->GetPrinterHandle();
  binding.decimalSeparator = DecimalSeparatorOf(manager);
  binding.maxCommonForms = GlobalInt(manager, kMaxCommonFormKeyword);
  binding.maxLocalForms = GlobalInt(manager, kMaxLocalFormKeyword);
  return binding;
}

CForm::CForm() = default;

CForm::~CForm() {
  CFormsLockGuard guard;
  // Members are destroyed after this body, when the guard has already left the lock. Clearing the
  // list here keeps the deletion of the sources under it.
  m_sources.clear();
}

CFormCommon* CForm::CommonSource() {
  CFormsLockGuard guard;
  // The cast relies on Initialize adding the common source first and the local source second.
  return m_sources.empty() ? nullptr : static_cast<CFormCommon*>(m_sources[0].get());
}

CFormLocal* CForm::LocalSource() {
  CFormsLockGuard guard;
  return m_sources.size() < 2 ? nullptr : static_cast<CFormLocal*>(m_sources[1].get());
}

// The caller holds the lock. Null means that no source claims the form type, or that the sources
// are not built yet.
CAbstractForm* CForm::SourceFor(const FormRecord& record) {
  for (auto& source : m_sources)
    if (source->IsOwnType(record)) return source.get();
  return nullptr;
}

bool CForm::AddForm(const FormRecord& record) {
  CFormsLockGuard guard;
  CAbstractForm* source = SourceFor(record);
  return source != nullptr && source->AddForm(record);
}

bool CForm::UpdateForm(const FormRecord& record) {
  CFormsLockGuard guard;
  CAbstractForm* source = SourceFor(record);
  return source != nullptr && source->UpdateForm(record);
}

bool CForm::DeleteForm(const FormRecord& record) {
  CFormsLockGuard guard;
  CAbstractForm* source = SourceFor(record);
  return source != nullptr && source->DeleteForm(record);
}

bool CForm::Reload() {
  // Loading replaces the lists that the other operations read, so it takes
  // the lock like them.
  CFormsLockGuard guard;
  for (auto& source : m_sources) source->Load();
  return true;
}

bool CForm::FindFormByFormName(const WString& name, int32_t formType, FormRecord& record) {
  CFormsLockGuard guard;
  // The type selects the source, so the caller's record is changed even when no form is found.
  record.formType = formType;
  CAbstractForm* source = SourceFor(record);
  return source != nullptr && source->FindByFormName(name, record);
}

bool CForm::FindFormByOptionName(const std::string& name, FormRecord& record) {
  CFormsLockGuard guard;
  for (auto& source : m_sources)
    if (source->FindByOptionName(name, record)) return true;
  return false;
}

bool CForm::CollectForms(std::vector<FormRecord>& forms, DWORD selection, bool otherList) {
  CFormsLockGuard guard;
  CFormCommon* common = m_sources.empty() ? nullptr : static_cast<CFormCommon*>(m_sources[0].get());
  CFormLocal* local = m_sources.size() < 2 ? nullptr : static_cast<CFormLocal*>(m_sources[1].get());
  bool result = true;
  // With both bits set, a common step that fails leaves result false and the local forms are
  // skipped. With neither bit set nothing is appended and the answer is true.
  if (selection & kFormSelectCommon) result = common != nullptr && common->AppendFormsTo(forms, otherList);
  if ((selection & kFormSelectLocal) && result) result = local != nullptr && local->AppendFormsTo(forms, false);
  return result;
}

bool CForm::FormNameExists(const WString& name, int32_t formType, DWORD& flags) {
  CFormsLockGuard guard;
  for (auto& source : m_sources)
    if (source->FormNameExists(name, formType, flags)) return true;
  return false;
}

bool CForm::CanChangeForm(const FormRecord& record, int32_t accessLevel) {
  CFormsLockGuard guard;
  CAbstractForm* source = SourceFor(record);
  return source != nullptr && source->CanChangeForm(record, accessLevel);
}

int32_t CForm::CanWriteFormsDatabase() {
  CFormsLockGuard guard;
  // 0 means not probed yet. The probe's answers run from 1 to 3, so even a refusal is kept and the
  // probe is not repeated.
  if (m_writeAccess == 0) {
    // Before the first initialisation there is no forms database to ask;
    // nothing is kept then.
    if (m_sources.empty()) return kFormAccessNone;
    m_writeAccess = RunWriteProbe();
  }
  return m_writeAccess;
}

// Needs the lock held and the sources built, since it uses the first source without a check;
// CanWriteFormsDatabase ensures both.
int32_t CForm::RunWriteProbe() {
  WString candidate = kProbeFormName;
  DWORD flags = 0;
  int counter = 0;
  while (FormNameExists(candidate, kFormTypeCommon, flags)) {
    // Every name tried so far is taken: give up rather than let the name
    // grow without end.
    if (counter + 1 >= kProbeCandidates) return kFormAccessNone;
    // The number is appended to the previous candidate, so digits pile up: after 0123456789 comes
    // 012345678910.
    candidate += Utf8ToWide(IntToString(counter));
    ++counter;
  }
  // A user who may add forms but not delete them would leave the probe's
  // form behind: the spooler's refusals tell the access level instead.
  auto* common = static_cast<CFormCommon*>(m_sources[0].get());
  if (!common->MayDeleteForms(candidate)) return common->AccessLevelWithoutWriting(candidate);
  FormRecord probe;
  probe.formName = candidate;
  // Form sizes are in thousandths of a millimetre: 210000 by 297000 is 210 mm by 297 mm.
  probe.width = 210000;
  probe.height = 297000;
  // Copies the width and height, so it must follow them.
  probe.SetWholeSheetImageable();
  probe.flags = FORM_USER;
  probe.formType = kFormTypeCommon;
  if (!AddForm(probe)) return kFormAccessNone;
  // The imageable area stays that of A4.
  probe.width = 212000;
  probe.height = 299000;
  const int32_t result = UpdateForm(probe) ? kFormAccessAddChange : kFormAccessAddOnly;
  // The update's outcome is already in result, so the form is deleted whether or not the change
  // was accepted.
  DeleteForm(probe);
  return result;
}

int32_t CForm::CountLocalForms() {
  std::vector<FormRecord> forms;
  // The result is not checked: a registry without sources appends nothing and counts 0.
  CollectForms(forms, kFormSelectLocal, false);
  return static_cast<int32_t>(forms.size());
}

int32_t CForm::CountCommonForms() {
  std::vector<FormRecord> forms;
  CollectForms(forms, kFormSelectCommon, false);
  return static_cast<int32_t>(forms.size());
}

int32_t CForm::GetMaxLocalForms(IDeviceModelMgr* manager) { return GlobalInt(manager, kMaxLocalFormKeyword); }

int32_t CForm::GetMaxCommonForms(IDeviceModelMgr* manager) { return GlobalInt(manager, kMaxCommonFormKeyword); }

bool CForm::Initialize(IDeviceModelMgr* manager) {
  if (manager == nullptr) return false;
  // Held through the nested Initialize, so the sources cannot be built by another thread between
  // the emptiness check and their use.
  CFormsLockGuard guard;
  FormRegistryBinding binding;
  binding.printer = manager->GetPrinterHandle();
  binding.decimalSeparator = DecimalSeparatorOf(manager);
  // The maxima are read only when the sources are built.
  if (m_sources.empty()) {
    binding.maxCommonForms = GlobalInt(manager, kMaxCommonFormKeyword);
    binding.maxLocalForms = GlobalInt(manager, kMaxLocalFormKeyword);
  }
  return Initialize(binding);
}

bool CForm::Initialize(const FormRegistryBinding& binding) {
  CFormsLockGuard guard;
  // Only this first pass uses the maxima and loads forms. A later binding with other maxima leaves
  // the existing sources' limits alone.
  if (m_sources.empty()) {
    m_sources.push_back(
        std::make_unique<CFormCommon>(binding.printer, binding.maxCommonForms, binding.decimalSeparator));
    m_sources.push_back(std::make_unique<CFormLocal>(binding.printer, binding.maxLocalForms, binding.decimalSeparator));
    for (auto& source : m_sources) source->Load();
    return true;
  }
  for (auto& source : m_sources) {
    source->SetPrinter(binding.printer);
    source->SetDecimalSeparator(binding.decimalSeparator);
  }
  return true;
}

CForm* GetFormRegistry(IDeviceModelMgr* manager) {
  CFormsLockGuard guard;
  CForm* registry = RegistryLocked();
  // A null manager makes this fail, yet the registry is still returned; if it was never
  // initialised it has no sources and its searches find nothing.
  registry->Initialize(manager);
  return registry;
}

CForm* GetFormRegistry(const FormRegistryBinding& binding) {
  CFormsLockGuard guard;
  CForm* registry = RegistryLocked();
  registry->Initialize(binding);
  return registry;
}

// Pointers obtained earlier from GetFormRegistry, CommonSource or LocalSource are invalid after
// this.
void ReleaseFormRegistry() { DestroyRegistry(); }

}  // namespace Qvpf
