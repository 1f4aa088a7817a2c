/*
 * Keeps a free text beside the option list: ReadValue fetches it and looks for an option showing
 * the same name, and WriteValue stores the text itself, whatever the current index.
 */
#include "ui/display/adapters/dspinfo_selecttext.h"

#include "framework/datamgr/idatamgr.h"
#include "ui/display/adapters/dspinfo_text.h"

namespace Qvpf {

bool CDspInfo_SelectText::SetFeature(const std::string& feature) {
  // A rebuilt list of the bound feature passes this test too, so the held text is then dropped
  // until the next ReadValue.
  if (!CDspInfo_Select::SetFeature(feature)) return false;
  m_value.clear();
  ReadTextLimits(m_maxLength, m_minLength);
  return true;
}

bool CDspInfo_SelectText::ReadValue() {
  WString text;
  if (m_dataMgr != nullptr && FAILED(m_dataMgr->GetOptionWide(m_feature, text))) text.clear();
  m_current = GetOptionCount();
  if (text == m_value) return false;
  m_value = std::move(text);
  for (size_t i = 0; i < m_options.size(); ++i) {
    if (m_options[i].displayName == m_value) {
      m_current = static_cast<unsigned>(i);
      break;
    }
  }
  return true;
}

bool CDspInfo_SelectText::WriteValue() {
  if (m_dataMgr == nullptr) return false;
  WString text;
  if (FAILED(m_dataMgr->GetOptionWide(m_feature, text))) text.clear();
  if (text == m_value) return false;
  return SUCCEEDED(WriteTextOption(m_dataMgr, m_feature, m_value));
}

}  // namespace Qvpf
