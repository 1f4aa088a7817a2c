// The Watermark/Form tab's New button ("BTN_T014_NewWatermark"): opens the
// watermark editor (the button's "*Action:") for a new watermark while the
// user list has room; at the capacity it says that the list is full and
// opens nothing.
#pragma once

#include <string>

#include "ui/display/controls/buttons/button.h"
#include "ui/display/controls/keptobject.h"

namespace Qvpf {

class CWaterMarkList;

class CButton_NewWM : public CButton, public CKeptObject {
 public:
  const void* GetKeptObject() const override { return m_list; }
  CButton_NewWM(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                const std::string& displayName);

  LRESULT OnCommand(CMsgInfo& message) override;
  // Although it opens a dialog, a new watermark changes the user's list:
  // without permission it follows the general control rule, not the
  // button's.
  DisplayState ApplyPermissionState(DisplayState state) override;

 private:
  CWaterMarkList* m_list;
};

}  // namespace Qvpf
