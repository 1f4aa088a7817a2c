/*
 * Lets a margins entry keep its paper as a number while callers see paper names. The choices are
 * "NotDefined", the fixed papers with a "*DdmMap:" number and the common forms within the size
 * limits, the papers and forms coming from the manager's "PaperSize" feature. Setting checks the
 * name against this list, turns it into a code and passes the code on; reading searches the same
 * lists for the name behind the stored code. Code 0 stands for "NotDefined", codes below
 * kMarginsFormCodeBase are looked up among the fixed papers and the others among the forms.
 */
#include "framework/feature/paper/marginspapersize.h"

#include <cstring>

#include "framework/description/devicedescription.h"
#include "framework/description/resourcehandler.h"
#include "framework/description/resourcestrings.h"
#include "framework/manager/idevicemodelmgr.h"
#include "framework/model/devicemodel.h"
#include "framework/util/strutil.h"
#include "framework/feature/featurenames.h"

namespace Qvpf {

namespace {

constexpr char kNotDefined[] = "NotDefined";
constexpr char kFirstEntry[] = "MarginsEntry1_PaperSize";
constexpr DWORD kCommonForms = 4;


}  // namespace

CFeature_MarginsPaperSize::CFeature_MarginsPaperSize(CDeviceModelContainer* models, const char* name,
                                                     IDeviceModelMgr* manager, const NodeHandle& node,
                                                     BYTE needOptionUpdate)
    : CFeature_PaperSize_Common(models, name, manager, node, needOptionUpdate) {}

CFeature_MarginsPaperSize::~CFeature_MarginsPaperSize() = default;

// ---------------------------------------------------------------------------
// Option list

HRESULT CFeature_MarginsPaperSize::AddMarginsFixedPapers(std::vector<std::string>& options) {
  const char** papers = nullptr;
  DWORD count = 0;
  if (Manager() == nullptr || Manager()->GetOptionArray(kPaperSize, &papers, &count, kFixedUnfiltered) != S_OK)
    return E_FAIL;
  // An entry keeps a fixed paper by its first "*DdmMap:" number: a paper
  // without one would be stored as "NotDefined", so it is not offered.
  std::vector<const char*> kept;
  DWORD code = 0;
  for (DWORD i = 0; papers != nullptr && i < count; ++i)
    if (papers[i] != nullptr && GetDdmCode(papers[i], code)) kept.push_back(m_names.Intern(papers[i]));
  // The entry's own "@CM_" macro narrows only the fixed papers; the common forms are chosen by
  // their dimensions instead.
  FilterOptionsByMacro(m_name, kept);
  for (const char* paper : kept) options.emplace_back(paper);
  return S_OK;
}

HRESULT CFeature_MarginsPaperSize::AddMarginsCommonForms(std::vector<std::string>& options) {
  const char** forms = nullptr;
  DWORD count = 0;
  if (Manager() == nullptr || Manager()->GetOptionArray(kPaperSize, &forms, &count, kCommonForms) != S_OK)
    return E_FAIL;
  // The names are copied because the pointers belong to the "PaperSize" feature, and more manager
  // calls follow before the names are used.
  std::vector<std::string> names;
  for (DWORD i = 0; forms != nullptr && i < count; ++i)
    if (forms[i] != nullptr) names.emplace_back(forms[i]);
  int32_t maxWidth = 0, minWidth = 0, maxLength = 0, minLength = 0;
  // Without limits no form can be judged, so the call fails, and GetOptionList with it.
  if (!m_limits.Get(Manager(), maxWidth, minWidth, maxLength, minLength)) return E_FAIL;
  for (const std::string& name : names) {
    DWORD type = 0;
    const BYTE* data = nullptr;
    DWORD size = 0;
    int32_t dimension[2] = {};
    // A form whose two dimensions cannot be read is left out without failing the list.
    if (Manager()->GetOptionAttribute(kPaperSize, name.c_str(), "PaperDimension", &type, &data, &size) != S_OK ||
        !AttributeNumbers(type, data, size, dimension, 2))
      continue;
    // Both bounds are inclusive: with widths from 900 to 3000, a form of 3000 stays and one of
    // 3001 goes.
    if (dimension[0] < minWidth || dimension[0] > maxWidth || dimension[1] < minLength || dimension[1] > maxLength)
      continue;
    options.push_back(name);
  }
  return S_OK;
}

HRESULT CFeature_MarginsPaperSize::GetOptionList(const char*** options, DWORD* count, DWORD) {
  if (options == nullptr || count == nullptr) return E_INVALIDARG;
  // The list is rebuilt on each call, so an array handed out earlier must not be used after
  // another one. OptionRefusal calls this too, which means that setting an option also rebuilds
  // it. If either part fails, the list stays empty.
  m_optionList.clear();
  std::vector<std::string> fixed;
  std::vector<std::string> common;
  if (AddMarginsFixedPapers(fixed) != S_OK || AddMarginsCommonForms(common) != S_OK) return E_FAIL;
  m_optionList.push_back(m_names.Intern(kNotDefined));
  for (const std::string& name : fixed) m_optionList.push_back(m_names.Intern(name));
  for (const std::string& name : common) m_optionList.push_back(m_names.Intern(name));
  *options = m_optionList.data();
  *count = static_cast<DWORD>(m_optionList.size());
  return S_OK;
}

// ---------------------------------------------------------------------------
// Attributes

HRESULT CFeature_MarginsPaperSize::GetAttributeImpl(const char* attribute, DWORD* type, const BYTE** data,
                                                    DWORD* size) {
  if (!SameText(attribute, "DefaultOption")) return CFeature_PaperSize_Common::GetAttributeImpl(attribute, type, data, size);
  // Only the first entry takes its default from the locale. The others start as "NotDefined",
  // whose size of 11 includes the terminator.
  if (SameText(m_name, kFirstEntry)) return AnswerLocaleDefault(type, data, size);
  if (type == nullptr || data == nullptr || size == nullptr) return E_INVALIDARG;
  *type = kAttributeAscii;
  *data = reinterpret_cast<const BYTE*>(kNotDefined);
  *size = sizeof(kNotDefined);
  return S_OK;
}

HRESULT CFeature_MarginsPaperSize::GetOptionAttribute(const char* option, const char* attribute, DWORD* type,
                                                      const BYTE** data, DWORD* size) {
  if (option == nullptr || attribute == nullptr) return E_FAIL;
  if (type == nullptr || data == nullptr || size == nullptr) return E_INVALIDARG;
  if (SameText(option, kNotDefined) && SameText(attribute, "DisplayName")) {
    // The text is loaded on first need and then kept; while none can be loaded, the description
    // feature answers instead.
    if (m_notDefinedName.empty() && Manager() != nullptr) {
      if (CDeviceDescription_PlugIn* description = Manager()->GetDeviceDescription()) {
        CResourceHandler resources(description->GetBaseDirectory());
        WString text;
        if (resources.LoadDefaultString(description, kIdsMarginsNotDefined, text)) m_notDefinedName = text;
      }
    }
    if (m_notDefinedName.empty()) return CFeature_PlugIn::GetOptionAttribute(option, attribute, type, data, size);
    return m_answers.Wide(option, attribute, m_notDefinedName, type, data, size);
  }
  if (Manager() == nullptr) return E_FAIL;
  // Papers are described by the "PaperSize" feature, whose "DisplayNameBase" serves as the display
  // name here.
  const char* asked = SameText(attribute, "DisplayName") ? "DisplayNameBase" : attribute;
  return Manager()->GetOptionAttribute(kPaperSize, option, asked, type, data, size);
}

// ---------------------------------------------------------------------------
// Codes

bool CFeature_MarginsPaperSize::GetDdmCode(const std::string& option, DWORD& code) {
  if (Manager() == nullptr) return false;
  const void* description = Manager()->GetDeviceDescription();
  // The kept codes hold for one description object. The pointer serves only for this comparison.
  if (description != m_ddmDescription) {
    m_ddmCodes.clear();
    m_ddmDescription = description;
  }
  auto kept = m_ddmCodes.find(option);
  if (kept == m_ddmCodes.end()) {
    // An empty answer is kept too, so a paper without a number is asked for once and not at every
    // list build.
    std::optional<DWORD> answer;
    std::vector<std::string> values;
    if (Manager()->GetOptionAttributeList(kPaperSize, option, "*DdmMap:", values) == S_OK && !values.empty())
      answer = ParseNumberAutoBase(values.front());
    kept = m_ddmCodes.emplace(option, answer).first;
  }
  if (!kept->second) return false;
  code = *kept->second;
  return true;
}

WORD CFeature_MarginsPaperSize::GetFormCode(const std::string& option) {
  WString name;
  if (Manager() == nullptr || !Manager()->GetOptionDisplayNameString(kPaperSize, option, name)) return 0;
  // The last parenthesis counts: "Card (US) (4 x 6)" is cut to "Card (US) ", with its trailing
  // space, which is part of the checksum. A name without one, or starting with its only one, gives
  // 0.
  const size_t open = name.rfind(WCH('('));
  if (open == WString::npos || open == 0) return 0;
  // The name before its dimensions, with one zero unit.
  WString head = name.substr(0, open);
  head.push_back(WCH('\0'));
  WORD code = WideTextChecksum(head);
  // Small checksums are moved up into the range that GetOptionImpl searches among the forms: 5
  // becomes kMarginsFormCodeBase + 5.
  if (code < kMarginsFormCodeBase) code = static_cast<WORD>(code + kMarginsFormCodeBase);
  return code;
}

std::string CFeature_MarginsPaperSize::MarginsPaperCode(const std::string& option) {
  if (option == kNotDefined) return "0";
  std::vector<std::string> fixed;
  if (AddMarginsFixedPapers(fixed) == S_OK) {
    for (const std::string& paper : fixed) {
      if (paper != option) continue;
      DWORD code = 0;
      // Papers enter the fixed list only after this lookup succeeded, so its result is not tested
      // again.
      GetDdmCode(paper, code);
      return std::to_string(code);
    }
  }
  return std::to_string(GetFormCode(option));
}

// ---------------------------------------------------------------------------
// Reading and writing

HRESULT CFeature_MarginsPaperSize::GetOptionImpl(const char** option) {
  if (option == nullptr) return E_INVALIDARG;
  *option = m_names.Intern(kNotDefined);
  // "NotDefined" is already set as the answer, so each later exit that finds no paper leaves it in
  // place.
  const char* read = nullptr;
  const HRESULT hr = CFeature_PlugIn::GetOptionImpl(&read);
  if (hr != S_OK) return hr;
  DWORD code = 0;
  // Text that is no number, and the code 0, both read as "NotDefined".
  if (read == nullptr || !ParseUnsigned(read, code) || code == 0) return hr;
  // Copied because the list building below calls the manager, while `read` points to text that
  // this method does not own.
  const std::string stored = read;

  std::vector<std::string> candidates;
  if (code < kMarginsFormCodeBase) {
    if (AddMarginsFixedPapers(candidates) != S_OK) return S_OK;
    // Parsed by the same function as the "*DdmMap:" numbers, so both sides of the comparison
    // follow the same rules. If A4 has number 9 there, a stored "9" below the form base leads back
    // to A4.
    const DWORD wanted = ParseNumberAutoBase(stored);
    for (const std::string& paper : candidates) {
      DWORD paperCode = 0;
      if (GetDdmCode(paper, paperCode) && paperCode == wanted) {
        *option = m_names.Intern(paper);
        break;
      }
    }
  } else {
    if (AddMarginsCommonForms(candidates) != S_OK) return S_OK;
    for (const std::string& form : candidates) {
      // Forms keep no code of their own, so each candidate's code is computed again; the first
      // match in list order wins.
      if (GetFormCode(form) == code) {
        *option = m_names.Intern(form);
        break;
      }
    }
  }
  return S_OK;
}

std::string CFeature_MarginsPaperSize::OptionRefusal(const std::string& option) {
  const char** options = nullptr;
  DWORD count = 0;
  // An empty text means no refusal. It is also the answer when the list cannot be built, as there
  // is nothing to compare with.
  if (GetOptionList(&options, &count, 0) != S_OK) return std::string();
  for (DWORD i = 0; options != nullptr && i < count; ++i)
    if (options[i] != nullptr && option == options[i]) return std::string();
  std::vector<std::string> codes;
  if (Manager() != nullptr && Manager()->GetOptionAttributeList(kPaperSize, option, "*DdmMap:", codes) != S_OK)
    codes.clear();
  // Separates two reasons for the message: a fixed paper without a "*DdmMap:" number is known but
  // cannot be kept, while a name that is not a fixed paper, or a numbered paper missing from the
  // list, is reported as not offered.
  const bool paper = Manager() != nullptr && codes.empty() && [&] {
    const char** papers = nullptr;
    DWORD papersCount = 0;
    if (Manager()->GetOptionArray(kPaperSize, &papers, &papersCount, kFixedUnfiltered) != S_OK) return false;
    for (DWORD i = 0; papers != nullptr && i < papersCount; ++i)
      if (papers[i] != nullptr && option == papers[i]) return true;
    return false;
  }();
  if (paper) return option + " has no paper code, so a margins entry cannot keep it";
  return std::string(m_name) + " has no paper " + option;
}

HRESULT CFeature_MarginsPaperSize::SetOptionImpl(const char* option, DWORD* result) {
  if (option == nullptr) return E_FAIL;
  // What the entry cannot keep is refused rather than stored as "0".
  if (!OptionRefusal(option).empty()) return E_INVALIDARG;
  // From here on only the number travels: "NotDefined" is passed as "0", a fixed paper with number
  // 9 as "9".
  const std::string code = MarginsPaperCode(option);
  return CFeature_PlugIn::SetOptionImpl(code.c_str(), result);
}

HRESULT CFeature_MarginsPaperSize::SetOptionsInDevmodeImpl(DEVMODEW* devmode, DWORD devmodeSize,
                                                           BOOL resolveConflicts, const PRINT_FEATURE_OPTION* pairs,
                                                           DWORD count, DWORD* written, DWORD* result) {
  // Only the first pair is used, and its feature name is replaced by this feature's own.
  if (pairs == nullptr || count == 0 || pairs[0].pszOption == nullptr) return E_FAIL;
  if (!OptionRefusal(pairs[0].pszOption).empty()) return E_INVALIDARG;
  // The code goes straight to the description model; the core and the public devmode are not
  // asked.
  CDeviceModel* model = Model(kModelPlugIn);
  if (model == nullptr) return E_FAIL;
  // `pair` points into this string, so it has to live until the model call returns.
  const std::string code = MarginsPaperCode(pairs[0].pszOption);
  const PRINT_FEATURE_OPTION pair{m_name, code.c_str()};
  return model->SetOptionsInDevmode(devmode, devmodeSize, resolveConflicts, &pair, 1, written, result);
}

}  // namespace Qvpf
