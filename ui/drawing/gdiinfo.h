// The screen's resolution, read from the screen DC when made.
#pragma once

#include <cstdint>

namespace Qvpf {

class GDIInfo {
 public:
  GDIInfo();
  int32_t dpiX = 96;
  int32_t dpiY = 96;
};

}  // namespace Qvpf
