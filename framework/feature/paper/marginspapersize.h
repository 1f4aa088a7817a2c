// "MarginsEntry1_PaperSize" ... "MarginsEntry6_PaperSize": the paper each
// entry of per-paper margins applies to. The options are those of
// "PaperSize" (Fixed papers and Common forms) after "NotDefined"; the value
// is kept as a decimal code rather than an option name, so that it survives
// the renumbering of forms: "0" for "NotDefined", below 20000 a paper's
// first "*DdmMap:" number, from 20000 a code made from a Common form's
// display name.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

#include "framework/feature/paper/paperfeatureutil.h"
#include "framework/feature/paper/papersizecommon.h"
#include "framework/util/namehash.h"
#include "platform/wstring.h"

namespace Qvpf {

// The first code of user forms; description paper codes lie below it.
inline constexpr DWORD kMarginsFormCodeBase = 20000;

class CFeature_MarginsPaperSize : public CFeature_PaperSize_Common {
 public:
  CFeature_MarginsPaperSize(CDeviceModelContainer* models, const char* name, IDeviceModelMgr* manager,
                            const NodeHandle& node, BYTE needOptionUpdate = 1);
  ~CFeature_MarginsPaperSize() override;

  // "NotDefined", the Fixed papers that have a code (unfiltered, then this feature's own
  // "@CM_" filter), the Common forms within the custom-size limits.
  HRESULT GetOptionList(const char*** options, DWORD* count, DWORD filter) override;
  HRESULT GetOptionAttribute(const char* option, const char* attribute, DWORD* type, const BYTE** data,
                             DWORD* size) override;
  // "DefaultOption": "NotDefined", the locale paper for the first entry.
  HRESULT GetAttributeImpl(const char* attribute, DWORD* type, const BYTE** data, DWORD* size) override;
  // The paper whose code is stored; "NotDefined" when none has it.
  HRESULT GetOptionImpl(const char** option) override;
  HRESULT SetOptionsInDevmodeImpl(DEVMODEW* devmode, DWORD devmodeSize, BOOL resolveConflicts,
                                  const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written,
                                  DWORD* result) override;
  HRESULT SetOptionImpl(const char* option, DWORD* result) override;

  // Why the entry cannot keep `option`, in the user's words: a fixed paper
  // without a "*DdmMap:" code, or no paper it offers; empty when it is
  // offered. Setting a refused option fails and changes nothing.
  std::string OptionRefusal(const std::string& option);
  // The stored code of an option, as decimal text.
  std::string MarginsPaperCode(const std::string& option);
  // 20000-65535 from the form's display name, 0 when it has none.
  WORD GetFormCode(const std::string& option);

 private:
  HRESULT AddMarginsFixedPapers(std::vector<std::string>& options);
  HRESULT AddMarginsCommonForms(std::vector<std::string>& options);
  // The first "*DdmMap:" value of a "PaperSize" option; false when it has
  // none. The description's answer, kept by option name while the
  // manager's description stays (every list and every read asks it for
  // each paper).
  bool GetDdmCode(const std::string& option, DWORD& code);

  WString m_notDefinedName;
  COptionNamePool m_names;
  CAttributeAnswers m_answers;
  CKeptCustomSizeLimits m_limits;
  // GetDdmCode's answers (nullopt: no code) and the description they are of.
  std::unordered_map<std::string, std::optional<DWORD>, NameHash, std::equal_to<>> m_ddmCodes;
  const void* m_ddmDescription = nullptr;
};

}  // namespace Qvpf
