// A decimal box with an up-down control: each step moves the shown value by
// one unit of its last shown decimal, within the range, from the typed
// value when it is valid and from the last valid one otherwise; the stored
// value follows at once.
#pragma once

#include <cstdint>
#include <string>

#include "ui/display/controls/edits/editbox_decimal.h"
#include "ui/display/controls/edits/updownpart.h"

namespace Qvpf {

class CSpinEditBox_Decimal : public CEditBox_Decimal {
 public:
  CSpinEditBox_Decimal(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                       uint16_t decimals, int32_t factor, bool unitAware);

  bool Initialize(CToolTip* toolTip) override;
  void UpdateState() override;
  bool IsMyId(int32_t id) override;
  bool IsMyWindow(HWND window) override;
  LRESULT OnDeltaPos(CMsgInfo& message) override;
  void RefreshContent(uint32_t flags, bool valueChanged) override;
  // As the integer boxes: a hidden or disabled box commits nothing.
  bool Validate() override;

  int32_t GetSpinId() const { return m_upDown.GetId(); }
  // The display value one step (the notification's iDelta) away.
  virtual int32_t ComputeDeltaPos(CMsgInfo& message);

 private:
  CUpDownPart m_upDown;
};

}  // namespace Qvpf
