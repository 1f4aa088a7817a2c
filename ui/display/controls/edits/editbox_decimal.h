// A decimal box: a stored integer (tenths or hundredths of a millimetre)
// shown with a fixed number of decimals in millimetres, inches or points as
// the setting "Units" says, with the user's decimal separator (the setting
// "DecimalComma", which the display fills from the locale). Only used as
// the base of the decimal spin boxes.
//
// The display value is the shown number x scale, an integer; the scale and
// the shown decimals follow the unit (inches: factor x 10 and one decimal
// more; points: factor / 10 and one fewer; millimetres: as built). A box
// that is not unit aware always shows millimetres.
//
// The title may hold "%s" for the range ("InputRange" of the description,
// filled with minimum, maximum and the unit's name): both texts come from
// the description and are filled by FormatStringArgs, never as formats.
#pragma once

#include <cstdint>
#include <string>

#include "platform/wstring.h"
#include "ui/display/controls/edits/editbox_value.h"

namespace Qvpf {

// The "Units" options by index (GetUnitIndex).
inline constexpr int32_t kUnitMillimetres = 0;
inline constexpr int32_t kUnitInches = 1;
inline constexpr int32_t kUnitPoints = 2;

// The longest composed range text and title, each with its NUL.
inline constexpr size_t kRangeTextCapacity = 128;
inline constexpr size_t kDecimalTitleCapacity = 256;

class CEditBox_Decimal : public CEditBox_Value {
 public:
  CEditBox_Decimal(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name, uint16_t decimals,
                   int32_t factor, bool unitAware);

  WString GetTitleText() override;
  void RefreshValue() override;
  LRESULT OnKillFocus(CMsgInfo& message) override;
  // True for an invalid text; a valid one sets the value member.
  bool IsInvalidText(WString& text) override;
  int32_t FromDisplay(int32_t display) override;
  int32_t ToDisplay(int32_t stored) override;
  // Shows the nearest number of the shown decimals (halves away from 0)
  // while that stays within the range.
  void SetValue(int32_t display) override;
  void GetRange(int32_t& maximum, int32_t& minimum) override;
  WString FormatValue(int32_t display) override;
  virtual int32_t GetScale();

  // The decimals shown in the current unit.
  uint16_t GetDecimals();
  int32_t GetUnitIndex();
  // The decimals and unit awareness the box was built with.
  uint16_t GetBuiltDecimals() const { return m_decimals; }
  bool IsUnitAware() const { return m_unitAware; }
  int32_t GetDisplayValue() const { return m_value; }
  // Whether the box still shows the text of the last value it was given:
  // a value nobody changed is not written back, since its shown form is a
  // rounding of the stored one in inches and points.
  bool IsUntouched();
  // The stored value of a display value, kept inside the feature's range:
  // the display range is the stored one converted and rounded, so its ends
  // converted back may fall just outside it.
  int32_t StoredInRange(int32_t display);
  const WString& GetSeparator() const { return m_separator; }

  // Decimal text to display value. Fails for a text with characters other
  // than digits after an optional "-" and one separator, with a separator
  // first or twice, with more decimals than `decimals` (unless allowed),
  // and for a value past the signed 32-bit range. The fraction is padded or
  // cut to the digits of the scale (log10). `value` is written only on
  // success.
  static bool ParseDecimal(const WString& text, int32_t& value, int32_t scale, uint16_t decimals,
                           const WString& separator, bool allowMoreDecimals);
  // Display value to text with `decimals` decimals (0 to 3) and the
  // separator; `omitZeroFraction` drops a fraction of 0.
  static WString FormatDecimal(int32_t value, int32_t scale, uint16_t decimals,
                                      const WString& separator, bool omitZeroFraction);

 protected:
  int32_t m_value = 0;
  uint16_t m_decimals;
  WString m_separator;
  WString m_titleText;
  // The text SetValue last showed.
  WString m_shownText;
  bool m_unitAware;
};

}  // namespace Qvpf
