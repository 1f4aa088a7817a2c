/*
 * Offers the output paper choices largely by asking the "PaperSize" feature through the manager,
 * adding "SameAsPaperSize", a macro filter and a memory of the chosen form. A write goes to the
 * base class first; then the form name's checksum and, for a Local form, its size are stored
 * beside the option. A read compares that checksum to notice a changed form. Outside the user
 * interface a Local form is by default read as the custom size, whose dimension is then answered
 * from the two stored numbers.
 */
#include "framework/feature/paper/outputpapersize.h"

#include <cstring>

#include "framework/description/devicedescription.h"
#include "framework/description/resourcehandler.h"
#include "framework/description/resourcestrings.h"
#include "framework/manager/idevicemodelmgr.h"
#include "framework/model/devicemodel.h"
#include "framework/paper/formrecord.h"
#include "framework/util/strutil.h"
#include "framework/feature/featurenames.h"
#include "framework/feature/paper/papersize.h"

namespace Qvpf {

namespace {

// IsLocalOption compares exactly four characters, the length of this prefix; the two have to
// change together.
constexpr char kLocalPrefix[] = "QVL_";
// Flags of the "PaperSize" option lists: Common and Local forms; Fixed
// papers without their option filter, over the user forms just fetched.
constexpr DWORD kUserForms = kPaperListCommon | kPaperListLocal;
constexpr DWORD kFixedOverFetchedForms = kFixedUnfiltered | kPaperListKeepUserForms;

// An option shorter than the prefix simply compares unequal, so it needs no length check of its
// own.
bool IsLocalOption(const std::string& option) { return option.compare(0, 4, kLocalPrefix) == 0; }

}  // namespace

CFeature_OutputPaperSize::CFeature_OutputPaperSize(CDeviceModelContainer* models, const char* name,
                                                   IDeviceModelMgr* manager, const NodeHandle& node,
                                                   BYTE needOptionUpdate)
    : CFeature_PaperSize_Common(models, name, manager, node, needOptionUpdate) {}

CFeature_OutputPaperSize::~CFeature_OutputPaperSize() = default;

// ---------------------------------------------------------------------------
// Option list

HRESULT CFeature_OutputPaperSize::AddOutputFixedPapers() {
  if (Manager() == nullptr) return E_FAIL;
  // The macro first: its evaluation may list "PaperSize" itself, which
  // would change the array below while it is read.
  std::vector<std::string> excluded;
  // The result is not tested: when the macro cannot be evaluated, `excluded` comes back empty and
  // every Fixed paper stays in the list.
  EvaluatePaperMacro(Manager(), "@CM_PaperSize_Fixed_CannotOutput", kPaperSize, excluded);
  const char** options = nullptr;
  DWORD count = 0;
  if (Manager()->GetOptionArray(kPaperSize, &options, &count, kFixedOverFetchedForms) != S_OK) return E_FAIL;
  for (DWORD i = 0; options != nullptr && i < count; ++i) {
    if (options[i] == nullptr || ContainsText(excluded, options[i])) continue;
    // The array belongs to "PaperSize" and may change when that feature is listed again, so the
    // list holds pointers into this object's own name pool.
    m_optionList.push_back(m_names.Intern(options[i]));
  }
  return S_OK;
}

// Fills `forms` even when it then fails for want of limits, so the caller has to look at the
// result before using them.
HRESULT CFeature_OutputPaperSize::ListOutputUserForms(std::vector<std::string>& forms) {
  const char** options = nullptr;
  DWORD count = 0;
  if (Manager() == nullptr || Manager()->GetOptionArray(kPaperSize, &options, &count, kUserForms) != S_OK)
    return E_FAIL;
  // The array is the "PaperSize" feature's: copied before it is asked again.
  for (DWORD i = 0; options != nullptr && i < count; ++i)
    if (options[i] != nullptr) forms.emplace_back(options[i]);
  // "PaperSize" lists only the user forms within the custom-size limits;
  // without limits there is no list.
  int32_t maxWidth = 0, minWidth = 0, maxLength = 0, minLength = 0;
  return m_limits.Get(Manager(), maxWidth, minWidth, maxLength, minLength) ? S_OK : E_FAIL;
}

// Builds the list as "SameAsPaperSize", Fixed papers, user forms. The array handed out is
// m_optionList itself, so it holds only until the next call rebuilds it. On failure neither output
// is written.
HRESULT CFeature_OutputPaperSize::GetOptionList(const char*** options, DWORD* count, DWORD) {
  if (options == nullptr || count == nullptr) return E_INVALIDARG;
  m_optionList.clear();
  m_optionList.push_back(m_names.Intern(kSameAsPaperSize));
  // The user forms first: their listing fetches the forms, and the Fixed
  // papers' listing then keeps them, so that one list costs one fetch.
  std::vector<std::string> forms;
  const HRESULT formsListed = ListOutputUserForms(forms);
  if (AddOutputFixedPapers() != S_OK) return E_FAIL;
  // Filtered before the user forms are appended, so the macro acts on "SameAsPaperSize" and the
  // Fixed papers but cannot remove a user form.
  FilterOptionsByMacro(m_name, m_optionList);
  // The failure of the form listing is reported only here; the Fixed papers are still listed after
  // it, but no list is handed out.
  if (formsListed != S_OK) return E_FAIL;
  for (const std::string& form : forms) m_optionList.push_back(m_names.Intern(form));
  *options = m_optionList.data();
  *count = static_cast<DWORD>(m_optionList.size());
  return S_OK;
}

// ---------------------------------------------------------------------------
// Default

HRESULT CFeature_OutputPaperSize::GetAttributeImpl(const char* attribute, DWORD* type, const BYTE** data,
                                                   DWORD* size) {
  if (!SameText(attribute, "DefaultOption")) return CFeature_PaperSize_Common::GetAttributeImpl(attribute, type, data, size);
  if (type == nullptr || data == nullptr || size == nullptr) return E_INVALIDARG;
  std::vector<std::string> allowed;
  // The macro is named after the feature, "@CM_" plus m_name. If it cannot be evaluated, or does
  // not list "SameAsPaperSize", the locale paper is the default.
  if (EvaluatePaperMacro(Manager(), "@CM_" + std::string(m_name), "", allowed) &&
      ContainsText(allowed, kSameAsPaperSize)) {
    *type = kAttributeAscii;
    *data = reinterpret_cast<const BYTE*>(kSameAsPaperSize);
    *size = sizeof(kSameAsPaperSize);
    return S_OK;
  }
  return AnswerLocaleDefault(type, data, size);
}

// ---------------------------------------------------------------------------
// Reading

void CFeature_OutputPaperSize::InheritOutputPaperSize() {
  // GetOptionImpl calls this on each read, and the manager calls below may read options in turn.
  // The flag makes a nested call return at once instead of starting a second takeover.
  if (m_inheriting || Manager() == nullptr) return;
  m_inheriting = true;
  std::vector<std::string> from;
  // A feature naming itself as its source is passed over, since its own value would otherwise be
  // replaced by "INITIAL" below.
  if (Manager()->GetFeatureAttributeList(m_name, "*InheritFrom:", from) == S_OK && !from.empty() &&
      !from.front().empty() && from.front() != m_name) {
    const std::string source = from.front();
    std::string option;
    // An empty value (nothing stored yet) is nothing to take over.
    if (Manager()->GetOptionString(source, option) == S_OK && !option.empty() && option != "INITIAL") {
      Manager()->SetOptionString(m_name, option);
      // Marks the source as taken over. The next read finds "INITIAL" there and leaves this
      // feature's option alone, so a choice made here later is not overwritten by the old one.
      Manager()->SetOptionString(source, "INITIAL");
    }
  }
  m_inheriting = false;
}

// Asks through this class's GetOptionAttribute, so "SameAsPaperSize" gets its fixed form name and
// other options get the name "PaperSize" reports.
WORD CFeature_OutputPaperSize::FormNameChecksum(const char* option) {
  DWORD type = 0;
  const BYTE* data = nullptr;
  DWORD size = 0;
  if (option == nullptr || GetOptionAttribute(option, "FormName", &type, &data, &size) != S_OK || data == nullptr)
    return 0;
  return WideTextChecksum(AttributeWideText(type, data, size));
}

bool CFeature_OutputPaperSize::ResetOutputPaperSizeIfFormChanged(const char* option) {
  if (Manager() == nullptr) return false;
  const WORD checksum = FormNameChecksum(option);
  int32_t stored = 0;
  if (Manager()->GetOptionInt("SelectedOutputFormCRC", stored) != S_OK) stored = 0;
  // A stored 0 means there is nothing to compare with. The value was stored as a signed 16-bit
  // number, so the mask restores it: checksum 0xFFFE is kept as -2, and -2 & 0xFFFF is 0xFFFE
  // again. A form whose name can no longer be read gives 0, differs from the stored value and is
  // reset as well.
  if (stored == 0 || static_cast<WORD>(stored & 0xFFFF) == checksum) return false;
  std::vector<std::string> defaults;
  if (Manager()->GetFeatureAttributeList(m_name, "*FactoryDefault:", defaults) != S_OK || defaults.empty())
    return false;
  return Manager()->SetOptionString(m_name, defaults.front()) == S_OK;
}

// Inheritance runs before the base read, so that a value just taken over is the one returned.
// Outside the user interface a Local form skips the checksum test: where its name cannot be read
// the checksum would be 0, and the user's choice would be reset.
HRESULT CFeature_OutputPaperSize::GetOptionImpl(const char** option) {
  if (option == nullptr) return E_INVALIDARG;
  InheritOutputPaperSize();
  const char* read = nullptr;
  const HRESULT hr = CFeature_PlugIn::GetOptionImpl(&read);
  if (hr != S_OK) return hr;
  if (read == nullptr) return E_FAIL;
  // Copied because the calls that follow go back to the manager and may change what `read` points
  // to.
  const std::string stored = read;

  const bool forUserInterface = Manager() != nullptr && Manager()->IsInitializedForUI();
  if (forUserInterface || !IsLocalOption(stored)) {
    // After a reset `stored` is out of date, so the option is read again from the base class.
    if (ResetOutputPaperSizeIfFormChanged(stored.c_str())) return CFeature_PlugIn::GetOptionImpl(option);
    *option = m_names.Intern(stored);
    return S_OK;
  }
  // A reader without the user's forms (the renderer) prints a Local form
  // as the custom size, unless told to keep the form.
  std::string keep;
  // Returning the custom size here works together with GetOptionAttribute, which then answers its
  // "PaperDimension" from the stored Local form size.
  if (Manager() == nullptr || Manager()->GetOptionString("OutputPaperSizeGetOptionCustomSize", keep) != S_OK ||
      keep == "False")
    *option = m_names.Intern(kSpecifySize);
  else
    *option = m_names.Intern(stored);
  return S_OK;
}

// ---------------------------------------------------------------------------
// Writing

HRESULT CFeature_OutputPaperSize::StoreInt(DEVMODEW* devmode, DWORD devmodeSize, const char* feature,
                                           int32_t value) {
  if (Manager() == nullptr) return E_FAIL;
  // A DEVMODE being converted or merged keeps its own values; the current
  // settings stay as they are.
  if (devmode == nullptr || devmode == Manager()->GetPublicDevmode()) return Manager()->SetOptionInt(feature, value);
  return Manager()->SetOptionInDevmode(devmode, devmodeSize, feature, IntToString(value).c_str());
}

void CFeature_OutputPaperSize::StoreOutputFormChecksum(DEVMODEW* devmode, DWORD devmodeSize, const char* option) {
  DWORD type = 0;
  const BYTE* data = nullptr;
  DWORD size = 0;
  if (option == nullptr || GetOptionAttribute(option, "FormName", &type, &data, &size) != S_OK || data == nullptr)
    return;
  const WORD checksum = WideTextChecksum(AttributeWideText(type, data, size));
  // The cast to a signed 16-bit value makes checksums from 0x8000 up negative;
  // ResetOutputPaperSizeIfFormChanged masks them back before comparing.
  StoreInt(devmode, devmodeSize, "SelectedOutputFormCRC", static_cast<int16_t>(checksum));
}

// Leaves the stored size untouched for other kinds of paper. An old size does no harm there, as
// GetLocalOutputFormDimension reads it only while a Local form is the stored option.
void CFeature_OutputPaperSize::StoreLocalOutputFormSize(DEVMODEW* devmode, DWORD devmodeSize, const char* option) {
  DWORD type = 0;
  const BYTE* data = nullptr;
  DWORD size = 0;
  // The start value keeps an unread type from passing for a real one.
  int32_t formType = -1;
  if (option == nullptr || GetOptionAttribute(option, "FormType", &type, &data, &size) != S_OK ||
      !AttributeNumbers(type, data, size, &formType, 1) || formType != kFormTypeLocal)
    return;
  int32_t dimension[2] = {};
  // Both numbers are read before either is stored, so a dimension that cannot be read never leaves
  // a new width beside an old length.
  if (GetOptionAttribute(option, "PaperDimension", &type, &data, &size) != S_OK ||
      !AttributeNumbers(type, data, size, dimension, 2))
    return;
  StoreInt(devmode, devmodeSize, "SelectedLocalFormWidth", dimension[0]);
  StoreInt(devmode, devmodeSize, "SelectedLocalFormLength", dimension[1]);
}

HRESULT CFeature_OutputPaperSize::SetOptionImpl(const char* option, DWORD* result) {
  // The base class stores the option first; if it refuses, the checksum and size still describe
  // the option that was kept.
  const HRESULT hr = CFeature_PlugIn::SetOptionImpl(option, result);
  if (hr != S_OK) return hr;
  // A null devmode makes StoreInt write to the current settings.
  StoreOutputFormChecksum(nullptr, 0, option);
  StoreLocalOutputFormSize(nullptr, 0, option);
  return hr;
}

HRESULT CFeature_OutputPaperSize::SetOptionsInDevmodeImpl(DEVMODEW* devmode, DWORD devmodeSize,
                                                          BOOL resolveConflicts, const PRINT_FEATURE_OPTION* pairs,
                                                          DWORD count, DWORD* written, DWORD* result) {
  const HRESULT hr =
      CFeature_PlugIn::SetOptionsInDevmodeImpl(devmode, devmodeSize, resolveConflicts, pairs, count, written, result);
  if (hr != S_OK || pairs == nullptr || count == 0) return hr;
  // Only the first pair is taken as this feature's option. The devmode is passed on so that the
  // checksum and size land beside the option they describe.
  StoreOutputFormChecksum(devmode, devmodeSize, pairs[0].pszOption);
  StoreLocalOutputFormSize(devmode, devmodeSize, pairs[0].pszOption);
  return hr;
}

// ---------------------------------------------------------------------------
// Attributes

HRESULT CFeature_OutputPaperSize::GetSameAsPaperSizeAttribute(const char* attribute, DWORD* type,
                                                              const BYTE** data, DWORD* size) {
  if (SameText(attribute, "DisplayName")) {
    // Loaded from the resources on first use and kept. A failed load leaves the name empty and is
    // tried again on the next request.
    if (m_sameAsPaperSizeName.empty() && Manager() != nullptr) {
      if (CDeviceDescription_PlugIn* description = Manager()->GetDeviceDescription()) {
        CResourceHandler resources(description->GetBaseDirectory());
        WString text;
        if (resources.LoadDefaultString(description, kIdsSameAsPaperSize, text)) m_sameAsPaperSizeName = text;
      }
    }
    // Without the model's string the description's own name is shown.
    if (m_sameAsPaperSizeName.empty())
      return CFeature_PlugIn::GetOptionAttribute(kSameAsPaperSize, attribute, type, data, size);
    return m_answers.Wide(kSameAsPaperSize, attribute, m_sameAsPaperSizeName, type, data, size);
  }
  // A fixed name rather than that of the current paper: the checksum of "SameAsPaperSize" then
  // stays the same when "PaperSize" changes, and the option is not reset for it.
  if (SameText(attribute, "FormName")) return m_answers.Wide(kSameAsPaperSize, attribute, WSTR("\\"), type, data, size);
  // Other attributes are those of the paper selected in "PaperSize" at this moment, so the answer
  // follows that feature.
  std::string current;
  if (Manager() == nullptr || Manager()->GetOptionString(kPaperSize, current) != S_OK) return E_FAIL;
  return Manager()->GetOptionAttribute(kPaperSize, current.c_str(), attribute, type, data, size);
}

bool CFeature_OutputPaperSize::GetLocalOutputFormDimension(DWORD* type, const BYTE** data, DWORD* size) {
  if (Manager() == nullptr || Manager()->IsInitializedForUI()) return false;
  const char* current = nullptr;
  // Read from the base class on purpose: this class's own GetOptionImpl may already have turned
  // the Local form into the custom size, and the prefix would be lost.
  if (CFeature_PlugIn::GetOptionImpl(&current) != S_OK || current == nullptr || !IsLocalOption(current)) return false;
  int32_t width = 0;
  int32_t length = 0;
  if (Manager()->GetOptionInt("SelectedLocalFormWidth", width) != S_OK ||
      Manager()->GetOptionInt("SelectedLocalFormLength", length) != S_OK)
    return false;
  m_localWidth = width;
  m_localLength = length;
  return m_answers.Size(kSpecifySize, "PaperDimension", m_localWidth, m_localLength, type, data, size) == S_OK;
}

HRESULT CFeature_OutputPaperSize::GetOptionAttribute(const char* option, const char* attribute, DWORD* type,
                                                     const BYTE** data, DWORD* size) {
  if (option == nullptr || attribute == nullptr) return E_FAIL;
  if (type == nullptr || data == nullptr || size == nullptr) return E_INVALIDARG;
  if (SameText(option, kSameAsPaperSize)) return GetSameAsPaperSizeAttribute(attribute, type, data, size);
  // When there is no stored Local size to use, the request falls through and "PaperSize" answers
  // with its own custom size.
  if (SameText(option, kSpecifySize) && SameText(attribute, "PaperDimension") && GetLocalOutputFormDimension(type, data, size))
    return S_OK;
  if (Manager() == nullptr) return E_FAIL;
  // Common and Local forms show their names with dimensions.
  const char* asked = SameText(attribute, "DisplayName") ? "DisplayNameBase" : attribute;
  return Manager()->GetOptionAttribute(kPaperSize, option, asked, type, data, size);
}

}  // namespace Qvpf
