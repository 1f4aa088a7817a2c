// The texts of one row of the tray combo box: the paper type, size and
// colour that the printer reported for the tray (empty when unknown).
#pragma once

#include <string>

#include "platform/wstring.h"

namespace Qvpf {

class CTrayInfo {
 public:
  virtual ~CTrayInfo() = default;

  WString paperType;
  WString paperSize;
  WString paperColor;
};

}  // namespace Qvpf
