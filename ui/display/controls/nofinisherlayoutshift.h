// The shift of the Paper/Output tab's output controls (and of its
// favorites controls) on finisher-less devices of the "KD" feature set:
// the space the finisher pictures leave empty is taken up by moving them
// up by the amount the model's string table gives.
#pragma once

#include <cstdint>
#include <string>

#include "platform/wstring.h"

namespace Qvpf {

class IDataMgr;

// In dialog units, as CCtrlBase::MoveByDialogUnits takes them (a positive
// y moves up); x is always 0.
struct NoFinisherLayoutShift {
  int32_t x = 0;
  int32_t y = 0;
};

// The string of the default string table whose leading number is the
// shift.
inline constexpr unsigned kNoFinisherShiftString = 352501;

// Whether the shift applies: "PDLKind" is not "QDN", "Finisher" is "None",
// "pfsst_FeatureSet" is "KD" and "CoilPunch" is not "True". Then `shift`
// is (0, the shift string's leading number, 0 without one); otherwise
// (0, 0).
bool GetNoFinisherLayoutShift(IDataMgr* dataMgr, NoFinisherLayoutShift& shift);

// The decimal integer at the start of a text: leading blanks and one sign
// allowed, reading stops at the first other character; 0 when there is
// no number. A value beyond 32 bits is held at the nearest limit.
int32_t LeadingDecimal(const WString& text);

}  // namespace Qvpf
