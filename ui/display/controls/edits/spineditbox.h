// An integer box with an up-down control. A step (UDN_DELTAPOS) moves the
// stored value by the step within the feature's limits, starting from the
// typed number when it is valid and from the stored one otherwise. While
// the user types, thousands separators (",") are dropped and a keystroke
// that takes the text outside its length limits is undone.
#pragma once

#include <cstdint>
#include <string>

#include "ui/display/controls/edits/editbox_value.h"
#include "ui/display/controls/edits/updownpart.h"

namespace Qvpf {

class CSpinEditBox : public CEditBox_Value {
 public:
  CSpinEditBox(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name);

  bool Initialize(CToolTip* toolTip) override;
  void UpdateState() override;
  bool IsMyId(int32_t id) override;
  bool IsMyWindow(HWND window) override;
  LRESULT OnDeltaPos(CMsgInfo& message) override;
  void RefreshContent(uint32_t flags, bool valueChanged) override;
  LRESULT OnUpdate(CMsgInfo& message) override;

  int32_t GetSpinId() const { return m_upDown.GetId(); }

 private:
  CUpDownPart m_upDown;
  // True while the box's own undo or rewrite of a keystroke raises the
  // next EN_UPDATE: that one is not undone again, so two texts that both
  // fail the limits cannot undo each other without end.
  bool m_inUpdate = false;
};

}  // namespace Qvpf
