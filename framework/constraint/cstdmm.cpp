#include "framework/constraint/cstdmm.h"

#include "framework/manager/idevicemodelmgr.h"
#include "framework/util/strutil.h"

namespace Qvpf {

bool CCstDMM::IsFeatureKnown(const std::string& feature) {
  // The page order is answered by the core driver but never listed.
  if (feature == "PageOrder") return true;
  if (m_manager == nullptr) return false;
  const char** names = nullptr;
  DWORD count = 0;
  if (m_manager->GetFeatureArray(&names, &count) != S_OK || names == nullptr) return false;
  for (DWORD i = 0; i < count; ++i) {
    if (names[i] != nullptr && feature == names[i]) return true;
  }
  return false;
}

HRESULT CCstDMM::GetFeatureNames(std::vector<std::string>& names) {
  return m_manager ? m_manager->GetFeatureNames(names) : E_FAIL;
}

HRESULT CCstDMM::GetOptionNameList(const std::string& feature, std::list<std::string>& names, DWORD filter) {
  return m_manager ? m_manager->GetOptionNameList(feature, names, filter) : E_FAIL;
}

HRESULT CCstDMM::GetOptionNames(const std::string& feature, std::vector<std::string>& names, DWORD filter) {
  return m_manager ? m_manager->GetOptionNames(feature, names, filter) : E_FAIL;
}

HRESULT CCstDMM::GetGlobalAttribute(const std::string& keyword, std::string& text) {
  return m_manager ? m_manager->GetGlobalAttributeString(keyword, text) : E_FAIL;
}

HRESULT CCstDMM::GetFeatureAttributeList(const std::string& feature, const std::string& keyword,
                                         std::vector<std::string>& values) {
  return m_manager ? m_manager->GetFeatureAttributeList(feature, keyword, values) : E_FAIL;
}

HRESULT CCstDMM::GetOptionAttributeList(const std::string& feature, const std::string& option,
                                        const std::string& keyword, std::vector<std::string>& values) {
  return m_manager ? m_manager->GetOptionAttributeList(feature, option, keyword, values) : E_FAIL;
}

HRESULT CCstDMM::GetOptionW(const std::string& feature, std::u16string& text) {
  auto it = m_pending.find(feature);
  if (it != m_pending.end()) {
    text = Utf8ToWide(it->second);
    return S_OK;
  }
  return m_manager ? m_manager->GetOptionWide(feature, text) : E_FAIL;
}

HRESULT CCstDMM::GetOption(const std::string& feature, std::string& text) {
  auto it = m_pending.find(feature);
  if (it != m_pending.end()) {
    text = it->second;
    return S_OK;
  }
  return m_manager ? m_manager->GetOptionString(feature, text) : E_FAIL;
}

HRESULT CCstDMM::GetCurrentOption(const std::string& feature, std::string& text) {
  return m_manager ? m_manager->GetOptionString(feature, text) : E_FAIL;
}

HRESULT CCstDMM::SetOptionW(const std::string& feature, const std::u16string& text) {
  // A surrogate without its partner has no multibyte form.
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return E_FAIL;
      ++i;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return E_FAIL;
    }
  }
  const std::string narrow = WideToUtf8(text);
  if (narrow.empty() && !text.empty()) return E_FAIL;
  return SetOption(feature, narrow);
}

HRESULT CCstDMM::SetOptionInt(const std::string& feature, int32_t value) {
  return SetOption(feature, std::to_string(value));
}

HRESULT CCstDMM::SetOption(const std::string& feature, const std::string& text) {
  m_pending[feature] = text;
  return S_OK;
}

void CCstDMM::RemoveOverride(const std::string& feature) { m_pending.erase(feature); }

void CCstDMM::ClearOverrides() { m_pending.clear(); }

const PendingValues& CCstDMM::GetOverrides() const { return m_pending; }

IDeviceModelMgr* CCstDMM::GetDeviceModelMgr() { return m_manager; }

void CCstDMM::SetMacroSwitchMap(CMacroSwitchMap* recorder) { m_recorder = recorder; }

CMacroSwitchMap* CCstDMM::GetMacroSwitchMap() { return m_recorder; }

}  // namespace Qvpf
