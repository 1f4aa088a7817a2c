// The adapter of a number feature: the value, its limits from "*MinValue:"
// and "*MaxValue:", and the length of the longest limit's text, so that
// "-100" and "999" allow four characters.
#pragma once

#include "ui/display/adapters/dspinfo.h"

namespace Qvpf {

class CDspInfo_Value : public CDspInfo {
 public:
  using CDspInfo::CDspInfo;

  bool SetFeature(const std::string& feature) override;
  bool ReadValue() override;
  bool WriteValue() override;
  // The value under the constraints; the new value stays held even when
  // the change is refused, until the next ReadValue.
  bool ChangeValue(CCstMessageCreator* creator, int32_t value) override;
  int32_t GetMaxLength() override { return m_maxLength; }
  int32_t GetMinLength() override { return m_minLength; }
  int32_t GetMaxValue() override { return m_maxValue; }
  int32_t GetMinValue() override { return m_minValue; }
  int32_t GetValue() override { return m_value; }
  void SetValue(int32_t value) override { m_value = value; }

 private:
  int32_t m_maxLength = 0;
  int32_t m_minLength = 0;
  int32_t m_maxValue = 0;
  int32_t m_minValue = 0;
  int32_t m_value = 0;
};

}  // namespace Qvpf
