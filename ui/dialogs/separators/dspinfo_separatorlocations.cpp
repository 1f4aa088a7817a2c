/*
 * Carries the separator list between the edit's text and the stored location features, parsing the
 * text in full before anything is stored.
 */
#include "platform/wstring.h"
#include "ui/dialogs/separators/dspinfo_separatorlocations.h"

#include <vector>

namespace Qvpf {

bool CDspInfo_SeparatorLocations::ReadValue() {
  const WString stored = SeparatorLocationsToText(m_locations, m_dataMgr);
  // An empty store also clears a typed text. False means that the typed text was kept.
  if (stored.empty()) m_value.clear();
  if (!m_value.empty()) return false;
  m_value = stored;
  return true;
}

bool CDspInfo_SeparatorLocations::WriteValue() {
  std::vector<int32_t> numbers;
  if (ParseSeparatorLocations(m_value, numbers) != kSeparatorListValid) return false;
  StoreSeparatorLocations(std::move(numbers), m_locations, m_dataMgr);
  return true;
}

}  // namespace Qvpf
