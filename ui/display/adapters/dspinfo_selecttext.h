// The adapter of a feature with options and a free text (an edit combo):
// the option list of the option adapter, and a text whose matching option,
// if any, is the current one.
#pragma once

#include "platform/wstring.h"
#include "ui/display/adapters/dspinfo_select.h"

namespace Qvpf {

class CDspInfo_SelectText : public CDspInfo_Select {
 public:
  using CDspInfo_Select::CDspInfo_Select;

  bool SetFeature(const std::string& feature) override;
  // The text; the current index becomes the entry with that display name,
  // or the option count (no option).
  bool ReadValue() override;
  bool WriteValue() override;
  int32_t GetMaxLength() override { return m_maxLength; }
  int32_t GetMinLength() override { return m_minLength; }
  WString GetText() override { return m_value; }
  void SetText(const WString& text) override { m_value = text; }

 private:
  int32_t m_maxLength = 0;
  int32_t m_minLength = 0;
  WString m_value;
};

}  // namespace Qvpf
