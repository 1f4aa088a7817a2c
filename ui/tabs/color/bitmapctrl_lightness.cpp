/*
 * Ignores the width passed in once a window exists; before that the base's scaling applies.
 */
#include "ui/tabs/color/bitmapctrl_lightness.h"

namespace Qvpf {

int32_t CBitmapCtrl_Lightness::ScaleX(int32_t x) {
  if (m_controlWindow == nullptr) return CBitmapCtrl::ScaleX(x);
  RECT client{};
  GetClientRect(m_controlWindow, &client);
  return client.right;
}

}  // namespace Qvpf
