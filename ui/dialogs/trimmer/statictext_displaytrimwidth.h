// The range of the trim width in the current unit
// ("TXT_D059_DisplayTrimWidth"): the description's "InputRange" filled
// with the shown minimum, maximum and the unit's name.
#pragma once

#include <cstdint>
#include <string>

#include "platform/wstring.h"
#include "ui/display/controls/texts/statictext.h"

namespace Qvpf {

// A length in tenths of a millimetre in hundredths of an inch:
// (|v| x 1000 / 254 + 5) / 10 with the sign of v.
int32_t TenthsMmToHundredthsInch(int32_t tenths);

// A range end without its sign: millimetres "%d.%1d" of tenths, inches
// "%d.%02d" of hundredths, the point replaced by `separator`.
WString FormatTrimLength(int32_t value, bool inches, const WString& separator);

class CStaticText_DisplayTrimWidth : public CStaticText {
 public:
  using CStaticText::CStaticText;

  // Binds a trim-width adapter, as the trim-width box does.
  bool Initialize(CToolTip* toolTip) override;
  // Only the three "%s" of "InputRange" take the texts, any other "%"
  // stands as written, and the text stops at 127 characters; 1.
  LRESULT OnRefresh(CMsgInfo& message) override;
};

}  // namespace Qvpf
