// The adapter of a page-list feature ("InsertPages", "ExceptionPages"): a
// text adapter that also knows the greatest and the smallest page number
// the list may name ("*MaxValue:", "*MinValue:").
#pragma once

#include <string>

#include "ui/display/adapters/dspinfo_text.h"

namespace Qvpf {

class CDspInfo_Pages : public CDspInfo_Text {
 public:
  using CDspInfo_Text::CDspInfo_Text;

  // The text binding, then the page limits; a feature without
  // "*MinValue:" admits page 0.
  bool SetFeature(const std::string& feature) override;
  // An emptied list is written too: the wide write takes no empty text.
  bool WriteValue() override;
  int32_t GetMaxValue() override { return m_maxValue; }
  int32_t GetMinValue() override { return m_minValue; }
  // Whether the feature names a greatest page: without one no page number
  // is accepted.
  bool HasMaxValue() const { return m_hasMaxValue; }

 private:
  int32_t m_maxValue = 0;
  int32_t m_minValue = 0;
  bool m_hasMaxValue = false;
};

}  // namespace Qvpf
