/*
 * Decides from four current options whether the shift applies and, if it does, takes y from the
 * number that starts a description string. A string that cannot be loaded leaves y at 0, and the
 * shift still counts as applying.
 */
#include "ui/display/controls/nofinisherlayoutshift.h"

#include <cstdint>
#include <limits>

#include "framework/datamgr/idatamgr.h"
#include "ui/display/controls/ctrlbase.h"

namespace Qvpf {

int32_t LeadingDecimal(const WString& text) {
  size_t at = 0;
  while (at < text.size() && (text[at] == WCH(' ') || text[at] == WCH('\t'))) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == WCH('-') || text[at] == WCH('+'))) negative = text[at++] == WCH('-');
  // The magnitude is kept within the 32-bit range, so a long run of digits
  // in a model's string cannot overflow.
  constexpr int64_t kLimit = static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1;
  int64_t value = 0;
  for (; at < text.size() && text[at] >= WCH('0') && text[at] <= WCH('9'); ++at) {
    // Holding the value at kLimit after each digit keeps the next step far inside 64 bits:
    // "9999999999" ends at 2147483648.
    value = value * 10 + (text[at] - WCH('0'));
    if (value > kLimit) value = kLimit;
  }
  // kLimit is 2^31, so "-2147483648" fits unchanged, while the positive side has to stop one
  // lower, at 2147483647.
  if (negative) return static_cast<int32_t>(-value);
  return static_cast<int32_t>(value >= kLimit ? kLimit - 1 : value);
}

bool GetNoFinisherLayoutShift(IDataMgr* dataMgr, NoFinisherLayoutShift& shift) {
  shift = NoFinisherLayoutShift{};
  if (dataMgr == nullptr) return false;
  if (HasCurrentOption(dataMgr, "PDLKind", "QDN") || !HasCurrentOption(dataMgr, "Finisher", "None") ||
      !HasCurrentOption(dataMgr, "pfsst_FeatureSet", "KD") || HasCurrentOption(dataMgr, "CoilPunch", "True"))
    return false;
  WString text;
  if (dataMgr->LoadDescriptionString(kNoFinisherShiftString, text)) shift.y = LeadingDecimal(text);
  return true;
}

}  // namespace Qvpf
