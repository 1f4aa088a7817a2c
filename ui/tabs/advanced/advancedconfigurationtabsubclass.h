// The advanced-configuration tab's page subclass: the page's shortcut menu
// is the tab's context menu.
#pragma once

#include <string>

#include "ui/tabs/advanced/treetabsubclass.h"

namespace Qvpf {

class CAdvancedConfigurationTabSubClass : public CTreeTabSubClass {
 public:
  using CTreeTabSubClass::CTreeTabSubClass;

  LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
};

}  // namespace Qvpf
