// The Watermark/Form tab's Delete button ("BTN_T014_DeleteWatermark"):
// removes the current user watermark once the user confirms, and gives the
// focus back to the watermark list. Disabled while the current watermark
// is a predefined one or "None".
#pragma once

#include <string>

#include "ui/display/controls/buttons/button.h"
#include "ui/display/controls/keptobject.h"

namespace Qvpf {

class CWaterMarkList;

class CButton_DelWM : public CButton, public CKeptObject {
 public:
  const void* GetKeptObject() const override { return m_list; }
  CButton_DelWM(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                const std::string& displayName);

  // A state that shows the button enabled becomes disabled for a
  // predefined watermark and for "None".
  void ApplyState(DisplayState state, HWND window) override;
  // 0 when the list refused the deletion (a name that is not the user's);
  // the tab is refreshed in any case.
  LRESULT OnCommand(CMsgInfo& message) override;

 private:
  CWaterMarkList* m_list;
};

}  // namespace Qvpf
