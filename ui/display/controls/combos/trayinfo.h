// The texts of one row of the tray combo box: the paper type, size and
// colour that the printer reported for the tray (empty when unknown).
#pragma once

#include <string>

namespace Qvpf {

class CTrayInfo {
 public:
  virtual ~CTrayInfo() = default;

  std::u16string paperType;
  std::u16string paperSize;
  std::u16string paperColor;
};

}  // namespace Qvpf
