/*
 * Builds the preview's paper list from the "PaperSize" feature's list, asked through the manager,
 * and forwards attribute questions to that same feature. The list is rebuilt in m_optionList on
 * each call, so the array handed out holds only until the next GetOptionList.
 */
#include "framework/feature/paper/previewpapersize.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "framework/manager/idevicemodelmgr.h"
#include "framework/feature/featurenames.h"

namespace Qvpf {

namespace {

// Fixed papers with their filter, "SpecifySize", Common and Local forms.
constexpr DWORD kPreviewPapers = 15;

}  // namespace

CFeature_wmPreviewPaperSize::CFeature_wmPreviewPaperSize(CDeviceModelContainer* models, const char* name,
                                                         IDeviceModelMgr* manager, const NodeHandle& node,
                                                         BYTE needOptionUpdate)
    : CFeature_PaperSize_Common(models, name, manager, node, needOptionUpdate) {}

CFeature_wmPreviewPaperSize::~CFeature_wmPreviewPaperSize() = default;

HRESULT CFeature_wmPreviewPaperSize::GetOptionList(const char*** options, DWORD* count, DWORD) {
  if (options == nullptr || count == nullptr) return E_INVALIDARG;
  const char** papers = nullptr;
  DWORD paperCount = 0;
  if (Manager() == nullptr || Manager()->GetOptionArray(kPaperSize, &papers, &paperCount, kPreviewPapers) != S_OK)
    return E_FAIL;
  m_optionList.clear();
  // Null entries are dropped here because ContainsText and strcmp below work on each name that is
  // kept.
  for (DWORD i = 0; papers != nullptr && i < paperCount; ++i)
    if (papers[i] != nullptr) m_optionList.push_back(m_names.Intern(papers[i]));

  // The long papers have no preview.
  std::vector<std::string> longPapers;
  // When the macro gives no answer the list stays as copied, long papers included.
  if (EvaluatePaperMacro(Manager(), "@CM_PaperSize_LONGX", "", longPapers)) {
    m_optionList.erase(std::remove_if(m_optionList.begin(), m_optionList.end(),
                                      [&](const char* option) { return ContainsText(longPapers, option); }),
                       m_optionList.end());
  }
  // Only the first "SpecifySize" is looked for and removed; the order of the remaining papers does
  // not change.
  auto custom = std::find_if(m_optionList.begin(), m_optionList.end(),
                             [](const char* option) { return std::strcmp(option, "SpecifySize") == 0; });
  if (custom != m_optionList.end()) m_optionList.erase(custom);

  *options = m_optionList.data();
  *count = static_cast<DWORD>(m_optionList.size());
  return S_OK;
}

HRESULT CFeature_wmPreviewPaperSize::GetOptionAttribute(const char* option, const char* attribute, DWORD* type,
                                                        const BYTE** data, DWORD* size) {
  if (option == nullptr || attribute == nullptr || Manager() == nullptr) return E_FAIL;
  // The display name is asked for as "DisplayNameBase"; other attribute names pass unchanged. The
  // option is not checked against the reduced list, so a long paper is forwarded too.
  const char* asked = std::strcmp(attribute, "DisplayName") == 0 ? "DisplayNameBase" : attribute;
  return Manager()->GetOptionAttribute(kPaperSize, option, asked, type, data, size);
}

}  // namespace Qvpf
