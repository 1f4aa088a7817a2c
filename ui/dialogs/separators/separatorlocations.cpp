/*
 * Turns a typed list of page numbers into integers and back, and keeps it in a fixed row of
 * integer features. StoreSeparatorLocations makes no range check, so its numbers must come from a
 * parse that returned kSeparatorListValid. SeparatorLocationsToText then reads the features back,
 * so a typed "9,,3" returns as "3,9".
 */
#include "ui/dialogs/separators/separatorlocations.h"

#include <algorithm>

#include "framework/datamgr/idatamgr.h"

namespace Qvpf {
namespace {

bool IsLocationDigit(WCHAR c) { return c >= WCH('0') && c <= WCH('9'); }

}  // namespace

const std::array<std::string, kSeparatorLocationCount>& SeparatorLocationFeatures() {
  static const std::array<std::string, kSeparatorLocationCount> names = [] {
    std::array<std::string, kSeparatorLocationCount> list;
    for (size_t i = 0; i < list.size(); ++i) {
      const size_t n = i + 1;
      // Both digits are always written, so n = 7 gives "07" and n = 20 gives "20"; this form holds
      // up to 99.
      list[i] = "SeparatorLocation" + std::string(1, static_cast<char>('0' + n / 10)) +
                std::string(1, static_cast<char>('0' + n % 10));
    }
    return list;
  }();
  return names;
}

int32_t ParseSeparatorLocations(const WString& text, std::vector<int32_t>& numbers) {
  numbers.clear();
  if (text.empty()) return kSeparatorListValid;
  // The whole text is checked for bad characters before a number is read, so "1,x" gives code 2
  // although 1 is also out of range.
  if (std::any_of(text.begin(), text.end(), [](WCHAR c) { return !IsLocationDigit(c) && c != WCH(','); }))
    return kSeparatorListBadCharacter;
  if (std::all_of(text.begin(), text.end(), [](WCHAR c) { return c == WCH(','); })) return kSeparatorListNoNumber;
  for (size_t i = 0; i < text.size();) {
    if (text[i] == WCH(',')) {
      ++i;
      continue;
    }
    // Above the maximum is out of range however long the run: the value
    // stops growing there, so no run of digits can overflow.
    int32_t value = 0;
    for (; i < text.size() && IsLocationDigit(text[i]); ++i)
      if (value <= kSeparatorLocationMax) value = value * 10 + (text[i] - WCH('0'));
    if (value < kSeparatorLocationMin || value > kSeparatorLocationMax) return kSeparatorListOutOfRange;
    numbers.push_back(value);
  }
  // Counted last: a number out of range gives code 3 even in a list that is also too long.
  if (numbers.size() > kSeparatorLocationCount) return kSeparatorListTooMany;
  return kSeparatorListValid;
}

WString SeparatorLocationsToText(const std::array<std::string, kSeparatorLocationCount>& features,
                                        IDataMgr* dataMgr) {
  WString text;
  if (dataMgr == nullptr) return text;
  for (const std::string& feature : features) {
    int32_t value = 0;
    // A feature that cannot be read is skipped like an empty one.
    if (FAILED(dataMgr->GetOptionInt(feature, value)) || value == 0) continue;
    if (!text.empty()) text += WCH(',');
    for (char c : std::to_string(value)) text += static_cast<WCHAR>(c);
  }
  return text;
}

void StoreSeparatorLocations(std::vector<int32_t> numbers,
                             const std::array<std::string, kSeparatorLocationCount>& features, IDataMgr* dataMgr) {
  if (dataMgr == nullptr) return;
  // The cut comes before the sort, so the first twenty typed stay, not the twenty smallest.
  if (numbers.size() > features.size()) numbers.resize(features.size());
  std::sort(numbers.begin(), numbers.end());
  // Every feature is written, so that no number of a longer, earlier list stays behind.
  for (size_t i = 0; i < features.size(); ++i) dataMgr->SetOptionInt(features[i], i < numbers.size() ? numbers[i] : 0);
}

}  // namespace Qvpf
