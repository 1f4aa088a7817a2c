/*
 * Answers as an empty table for whatever index is given; the outputs are still cleared, so they
 * hold no stale values.
 */
#include "ui/dialogs/margins.h"

namespace Qvpf {

bool CMargins::HasEntry(int32_t) const { return false; }

bool CMargins::GetPaperSize(int32_t, std::string& option) const {
  option.clear();
  return false;
}

bool CMargins::GetMargins(int32_t, int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) const {
  left = top = right = bottom = 0;
  return false;
}

void CMargins::ResetToDefault(int32_t) { static_cast<void>(m_dataMgr); }

}  // namespace Qvpf
