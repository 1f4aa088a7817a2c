/*
 * Turns customization words into flag bits that accumulate over calls, so the order of the words
 * matters.
 */
#include "framework/model/customizestate.h"

namespace Qvpf {

void CCustomizeState::ParseCustomizeFlag(const std::string& word) {
  if (word == "DefaultOption") {
    m_flags |= kFlagDefault;
  } else if (word == "NotChange") {
    m_flags |= kFlagDefault | kFlagLocked;
  } else if (word == "None") {
    // Assigns rather than adds: after "NotChange" (6) this leaves 1, and a later "DefaultOption"
    // makes it 3.
    m_flags = kFlagNone;
  }
}

void ParseCustomizeFlag(CCustomizeState& state, const std::string& word) { state.ParseCustomizeFlag(word); }

}  // namespace Qvpf
