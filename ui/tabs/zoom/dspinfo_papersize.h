// The adapter of the paper-size combo box: the custom size's option
// "SpecifySize" is shown with the size filled in, its display name being a
// format with two "%s" for the width and the length in millimetres.
#pragma once

#include <string>

#include "platform/wstring.h"
#include "ui/display/adapters/dspinfo_select.h"

namespace Qvpf {

class CDspInfo_PaperSize : public CDspInfo_Select {
 public:
  using CDspInfo_Select::CDspInfo_Select;
  ~CDspInfo_PaperSize() override = default;

  WString GetOptionDisplayName(unsigned index) override;

 private:
  // The last composed custom-size name.
  WString m_customName;
};

}  // namespace Qvpf
