// The adapter of a text feature: the text, written plainly (no
// constraints), and its length limits from "*MaxLength:" and "*MinLength:".
#pragma once

#include "platform/wintypes.h"
#include "platform/wstring.h"
#include "ui/display/adapters/dspinfo.h"

namespace Qvpf {

class CDspInfo_Text : public CDspInfo {
 public:
  using CDspInfo::CDspInfo;

  bool SetFeature(const std::string& feature) override;
  bool ReadValue() override;
  bool WriteValue() override;
  int32_t GetMaxLength() override { return m_maxLength; }
  int32_t GetMinLength() override { return m_minLength; }
  WString GetText() override { return m_value; }
  void SetText(const WString& text) override { m_value = text; }

 protected:
  int32_t m_maxLength = 0;
  int32_t m_minLength = 0;
  WString m_value;
};

class IDataMgr;

// Writes a text feature's value, the empty text included: the facade's wide
// write refuses an empty text (its conversion yields nothing), so an
// emptied box is written as the empty narrow text. The facade's answer.
HRESULT WriteTextOption(IDataMgr* dataMgr, const std::string& feature, const WString& text);

}  // namespace Qvpf
