#include "ui/dialogs/booklet/spineditbox_centermarginwidth.h"

#include <cstdint>

#include "ui/display/adapters/dspinfo.h"
#include "ui/display/measurevalue.h"

namespace Qvpf {
namespace {

uint32_t Magnitude(int32_t value) {
  return value < 0 ? static_cast<uint32_t>(-int64_t{value}) : static_cast<uint32_t>(value);
}

int32_t WithSign(int32_t of, uint64_t magnitude) {
  const int64_t m = static_cast<int64_t>(magnitude);
  return SaturateToInt32(of < 0 ? -m : m);
}

}  // namespace

int32_t CenterMarginInchesToStored(int32_t shown) {
  // Hundredths of an inch to tenths of a millimetre, rounded to whole
  // millimetres: 10 x ((254 n + 500) / 1000).
  const uint64_t n = Magnitude(shown);
  return WithSign(shown, 10 * ((254 * n + 500) / 1000));
}

int32_t CenterMarginStoredToInches(int32_t stored, bool inside) {
  // Hundred-thousandths of an inch, rounded at the first decimal inside
  // the range (half a tenth, 5,000, added) and cut at its ends, then in
  // tenths of an inch times 10.
  const uint64_t q = GetMeasureValue(MeasureOfMetric(uint64_t{Magnitude(stored)} * 100, inside), 1, kMeasureInches);
  return WithSign(stored, 10 * (q * 10 / 100000));
}

int32_t CSpinEditBox_CenterMarginWidth::FromDisplay(int32_t display) {
  switch (GetUnitIndex()) {
    case kUnitMillimetres: return display;
    case kUnitInches: return CenterMarginInchesToStored(display);
    default: return CSpinEditBox_Decimal::FromDisplay(display);
  }
}

int32_t CSpinEditBox_CenterMarginWidth::ToDisplay(int32_t stored) {
  switch (GetUnitIndex()) {
    case kUnitMillimetres: return stored;
    case kUnitInches: {
      const bool inside = m_adapter != nullptr && m_adapter->GetMinValue() < stored && stored < m_adapter->GetMaxValue();
      return CenterMarginStoredToInches(stored, inside);
    }
    default: return CSpinEditBox_Decimal::ToDisplay(stored);
  }
}

}  // namespace Qvpf
