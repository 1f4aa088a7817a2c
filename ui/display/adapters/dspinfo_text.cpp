#include "ui/display/adapters/dspinfo_text.h"

#include "framework/datamgr/idatamgr.h"

namespace Qvpf {

bool CDspInfo_Text::SetFeature(const std::string& feature) {
  if (!CDspInfo::SetFeature(feature)) return false;
  m_value.clear();
  ReadTextLimits(m_maxLength, m_minLength);
  return true;
}

bool CDspInfo_Text::ReadValue() {
  WString text;
  if (m_dataMgr != nullptr && FAILED(m_dataMgr->GetOptionWide(m_feature, text))) text.clear();
  if (text == m_value) return false;
  m_value = std::move(text);
  return true;
}

bool CDspInfo_Text::WriteValue() {
  if (m_dataMgr == nullptr) return false;
  WString text;
  if (FAILED(m_dataMgr->GetOptionWide(m_feature, text))) text.clear();
  if (text == m_value) return false;
  // A refused text is not reported as written: the box keeps what the
  // person typed instead of being refreshed back to the stored text.
  return SUCCEEDED(WriteTextOption(m_dataMgr, m_feature, m_value));
}

HRESULT WriteTextOption(IDataMgr* dataMgr, const std::string& feature, const WString& text) {
  if (dataMgr == nullptr) return E_FAIL;
  return text.empty() ? dataMgr->SetOptionString(feature, std::string()) : dataMgr->SetOptionWide(feature, text);
}

}  // namespace Qvpf
