// The three buttons the Advanced tab puts below the platform's tree
// (Versions, Defaults, Help): push buttons of the layout whose window is
// the one the tab created, the button being its own title. Defaults takes
// the Layout tab's defaults rule.
#pragma once

#include <string>

#include "ui/display/controls/buttons/button.h"

namespace Qvpf {

class CButton_Advanced : public CButton {
 public:
  CButton_Advanced(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND page, const std::string& name,
                   const std::string& displayName)
      : CButton(owner, dataMgr, page, name, displayName) {}

  // The created button window and its id.
  void Attach(HWND window, int32_t id);
  void RunDefaults() override;
};

}  // namespace Qvpf
