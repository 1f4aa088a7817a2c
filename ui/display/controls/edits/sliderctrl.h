// A trackbar for a number feature: its range is the feature's minimum and
// maximum, its page step and tick spacing the feature's "*Frequency:" (1
// without one). A dragged thumb asks the constraint engine, which may refuse
// the value (the next refresh moves the thumb back); a page click writes
// the value directly.
#pragma once

#include <cstdint>
#include <string>

#include "ui/display/controls/ctrlbase.h"

namespace Qvpf {

class CSliderCtrl : public CCtrlBase {
 public:
  CSliderCtrl(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name, int32_t titleStringId,
              int32_t frequency);

  LRESULT OnPageActivate(CMsgInfo& message) override;
  // WM_HSCROLL and WM_VSCROLL by their scroll code.
  LRESULT OnHScroll(CMsgInfo& message) override;
  void RefreshContent(uint32_t flags, bool valueChanged) override;
  void RefreshValue() override;

  virtual LRESULT OnPositionChanged(CMsgInfo& message);
  virtual int32_t PositionToValue(int32_t position);
  virtual int32_t ValueToPosition(int32_t value);
  virtual LRESULT PageDown(CMsgInfo& message);
  virtual LRESULT PageUp(CMsgInfo& message);
  virtual void ReadFrequency();
  virtual int32_t GetFrequency();

 private:
  // The value one page away, within the limits, written without the
  // constraint engine.
  LRESULT PageBy(CMsgInfo& message, int64_t step);

  int32_t m_frequency;
};

}  // namespace Qvpf
