// An integer box for a value feature ("*MinValue:", "*MaxValue:"). A
// number is not mirrored while it is typed: it is checked on leaving and on
// validation, stored as typed number x factor, shown back in its "%d"
// form, and refused with the range message (the stored number comes back).
//
// Typed text is outside input: only digits after an optional "-" count,
// and a number with more digits than 32 bits hold is refused, not wrapped.
#pragma once

#include <cstdint>
#include <string>

#include "platform/wstring.h"
#include "ui/display/controls/edits/editbox.h"

namespace Qvpf {

// A decimal integer text: an optional leading "-" and digits only, within
// the signed 32-bit range. False for anything else ("", "-", "1a", a
// number that does not fit); `value` is written only on success.
bool ParseEditInteger(const WString& text, int32_t& value);

// The nearest signed 32-bit value: unit conversions of extreme values stay
// at the range's ends instead of wrapping.
int32_t SaturateToInt32(int64_t value);

class CEditBox_Value : public CEditBox {
 public:
  CEditBox_Value(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name, int32_t factor);

  // A hidden or disabled box (the user cannot correct it), and one whose
  // page was left, are not checked and commit nothing; any other reads its
  // window text.
  bool Validate() override;
  // The stored number replaces a half-typed one.
  LRESULT OnPageDeactivate(CMsgInfo& message) override;
  void RefreshContent(uint32_t flags, bool valueChanged) override;
  void RefreshValue() override;
  void Update(uint32_t flags, bool valueChanged) override;
  LRESULT OnUpdate(CMsgInfo& message) override;
  LRESULT OnKillFocus(CMsgInfo& message) override;
  bool IsInvalidText(WString& text) override;
  void ShowRangeError() override;

  virtual int32_t FromDisplay(int32_t display);
  virtual int32_t ToDisplay(int32_t stored);
  virtual void SetValue(int32_t display);
  virtual void SetFactor(int32_t factor);
  virtual int32_t GetFactor();
  // The adapter's limits in display values.
  virtual void GetRange(int32_t& maximum, int32_t& minimum);
  virtual WString FormatValue(int32_t display);
  virtual int32_t GetMinimum();
  virtual int32_t GetMaximum();

 protected:
  // The stored value the box shows when it gives up a text.
  int32_t StoredDisplayValue();

  int32_t m_factor;
};

}  // namespace Qvpf
