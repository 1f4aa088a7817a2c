/*
 * Holds a local copy of a text option: ReadValue pulls it from the data manager, WriteValue pushes
 * it back, and both answer false when the two already agree.
 */
#include "ui/display/dspinfo_text.h"

#include "framework/datamgr/idatamgr.h"

namespace Qvpf {

bool CDspInfo_Text::SetFeature(const std::string& feature) {
  if (!CDspInfo::SetFeature(feature)) return false;
  m_value.clear();
  ReadTextLimits(m_maxLength, m_minLength);
  return true;
}

bool CDspInfo_Text::ReadValue() {
  std::u16string text;
  // A failed read counts as empty text, so a held "abc" is cleared and reported as changed.
  if (m_dataMgr != nullptr && FAILED(m_dataMgr->GetOptionWide(m_feature, text))) text.clear();
  if (text == m_value) return false;
  m_value = std::move(text);
  return true;
}

bool CDspInfo_Text::WriteValue() {
  if (m_dataMgr == nullptr) return false;
  std::u16string text;
  if (FAILED(m_dataMgr->GetOptionWide(m_feature, text))) text.clear();
  if (text == m_value) return false;
  m_dataMgr->SetOptionWide(m_feature, m_value);
  return true;
}

}  // namespace Qvpf
