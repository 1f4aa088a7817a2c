// A date-time picker that shows and edits a time of day, kept in one
// integer: the hour (0 to 23) in bits 8 to 15, the minute (0 to 59) in bits
// 0 to 7. The picker's up-down child counts as the control's own window.
#pragma once

#include <cstdint>
#include <string>

#include "platform/wstring.h"
#include "ui/display/controls/ctrlbase.h"

namespace Qvpf {

// The picker's format: a blank, the hour in 24-hour form, " : ", the minute.
inline constexpr const WCHAR* kTimeFormat = WSTR("' 'HH' : 'mm");

// The value of a time and back.
inline constexpr int32_t PackTime(WORD hour, WORD minute) { return (hour & 0xFF) * 256 + (minute & 0xFF); }

class CTimeCtrl : public CCtrlBase {
 public:
  CTimeCtrl(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name, int32_t titleStringId);
  ~CTimeCtrl() override;

  bool IsMyWindow(HWND window) override;
  LRESULT OnPageActivate(CMsgInfo& message) override;
  // DTN_DATETIMECHANGE: the picker's hour and minute become the value.
  LRESULT OnDateTimeChange(CMsgInfo& message) override;
  void RefreshContent(uint32_t flags, bool valueChanged) override;
  void RefreshValue() override;

  HWND GetUpDownWindow() const { return m_upDown; }

 private:
  HWND m_upDown = nullptr;
};

}  // namespace Qvpf
