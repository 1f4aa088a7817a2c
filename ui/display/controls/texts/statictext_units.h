// The name of the current measuring unit ("Units"), set on every refresh.
#pragma once

#include "ui/display/controls/texts/statictext.h"

namespace Qvpf {

class CStaticText_Units : public CStaticText {
 public:
  using CStaticText::CStaticText;
  ~CStaticText_Units() override = default;

  LRESULT OnRefresh(CMsgInfo& message) override;
};

}  // namespace Qvpf
