// The adapter of a text feature: the text, written plainly (no
// constraints), and its length limits from "*MaxLength:" and "*MinLength:".
#pragma once

#include "ui/display/dspinfo.h"

namespace Qvpf {

class CDspInfo_Text : public CDspInfo {
 public:
  using CDspInfo::CDspInfo;

  bool SetFeature(const std::string& feature) override;
  bool ReadValue() override;
  bool WriteValue() override;
  int32_t GetMaxLength() override { return m_maxLength; }
  int32_t GetMinLength() override { return m_minLength; }
  std::u16string GetText() override { return m_value; }
  void SetText(const std::u16string& text) override { m_value = text; }

 protected:
  int32_t m_maxLength = 0;
  int32_t m_minLength = 0;
  std::u16string m_value;
};

}  // namespace Qvpf
