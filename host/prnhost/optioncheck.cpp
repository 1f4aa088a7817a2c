/*
 * Judges a FEATURE=OPTION pair against what the device model manager reports about the printer,
 * and refuses it by throwing; a plain return means the pair is accepted. CheckOption first has
 * CheckFeatureName settle the name, then takes one of three paths by the feature's input type:
 * number, text or a pick from a list. CheckStoredAt is a separate question, answered from the list
 * that StoringOccasions builds. The checks set no option and keep no state between calls, but the
 * manager must already be set up with the printer's description.
 */
#include "host/prnhost/optioncheck.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>

#include "framework/feature/paper/papersize.h"
#include "framework/storage/printerdriversettings.h"
#include "framework/util/strutil.h"
#include "host/prnhost/command.h"
#include "host/prnhost/session.h"

namespace prnhost {
namespace {

// How many names a refusal lists before it says how many more there are.
constexpr size_t kOptionCheckListLimit = 24;
// The longest name of a registry key.
constexpr size_t kOptionCheckKeyNameLimit = 255;
constexpr const char* kOptionCheckSettingName = "SettingName";
// The option-list selection of every source without the model's filter
// (features that have no sources take no notice of it).
constexpr DWORD kOptionCheckEveryOption = Qvpf::kPaperListUnfiltered | 31;

// The cast to unsigned char is needed because tolower is undefined for negative values, which
// bytes of non-ASCII text can be.
std::string OptionCheckLower(const std::string& text) {
  std::string out = text;
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Counts the single-byte insertions, deletions and replacements that turn one text into the other:
// "duplx" and "duplex" are 1 apart. One row of the table is enough: when pass i starts, row[j]
// holds the distance between the first i-1 bytes of a and the first j bytes of b.
size_t OptionCheckDistance(const std::string& a, const std::string& b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      // This value is about to be overwritten, yet the next column needs it as its diagonal
      // neighbour.
      const size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// Thirty names give the first 24 and then " and 6 more".
std::string OptionCheckList(const std::vector<std::string>& names) {
  std::string out;
  for (size_t i = 0; i < names.size() && i < kOptionCheckListLimit; ++i) out += (i ? ", " : "") + Printable(names[i]);
  if (names.size() > kOptionCheckListLimit)
    out += " and " + std::to_string(names.size() - kOptionCheckListLimit) + " more";
  return out;
}

// The first value of a feature's attribute, empty when it has none.
std::string OptionCheckAttribute(Qvpf::CDeviceModelMgr& manager, const std::string& feature, const char* keyword) {
  std::vector<std::string> values;
  if (manager.GetFeatureAttributeList(feature, keyword, values) != S_OK || values.empty()) return {};
  return values.front();
}

// Accepts an optional minus sign and one to ten digits, with no spaces and no plus sign. On
// refusal the value is left as it was.
bool OptionCheckNumber(const std::string& text, long long& value) {
  if (text.empty()) return false;
  size_t i = text[0] == '-' ? 1 : 0;
  // Ten digits are enough for the largest DWORD, 4294967295, and few enough that strtoll cannot
  // overflow. A lone "-" is refused here as well.
  if (i == text.size() || text.size() - i > 10) return false;
  for (size_t k = i; k < text.size(); ++k)
    if (!std::isdigit(static_cast<unsigned char>(text[k]))) return false;
  value = std::strtoll(text.c_str(), nullptr, 10);
  return true;
}

// The range of a number field by the description's data type; false for a
// text field, whose length limits the number instead.
bool OptionCheckFieldRange(const std::string& dataType, long long& low, long long& high) {
  if (dataType == "BYTE" || dataType == "BOOL") {
    low = 0, high = UCHAR_MAX;
  } else if (dataType == "SHORT") {
    low = SHRT_MIN, high = SHRT_MAX;
  } else if (dataType == "WORD") {
    low = 0, high = USHRT_MAX;
  } else if (dataType == "DWORD") {
    low = 0, high = UINT_MAX;
  } else if (dataType.rfind("STR(", 0) == 0 || dataType.rfind("WSTR(", 0) == 0) {
    // The bounds stay unset on this path, so the caller has to supply its own.
    return false;
  } else {
    // LONG, and the public DEVMODE's fields (short numbers).
    low = dataType.empty() ? SHRT_MIN : INT_MIN;
    high = dataType.empty() ? SHRT_MAX : INT_MAX;
  }
  return true;
}

// The number of characters a text field holds: "MaxLength", else the
// field's size less its terminator; 0 when neither is declared.
size_t OptionCheckTextCapacity(Qvpf::CDeviceModelMgr& manager, const std::string& feature, const std::string& dataType) {
  DWORD length = 0;
  if (const std::string declared = OptionCheckAttribute(manager, feature, "*MaxLength:");
      !declared.empty() && Qvpf::ParseUnsigned(declared.c_str(), length) && length > 0)
    return length;
  // A missing, unreadable or zero "*MaxLength:" ends up here. For "WSTR(32)" the digits between
  // the brackets are "32" and the result is 31; a size of 1 or less gives 0, which the callers
  // take as no limit.
  const size_t open = dataType.find('(');
  if (open == std::string::npos) return 0;
  DWORD size = 0;
  const std::string digits = dataType.substr(open + 1, dataType.find(')') - open - 1);
  return Qvpf::ParseUnsigned(digits.c_str(), size) && size > 1 ? size - 1 : 0;
}

// Occasion in session.cpp admits only 0 to 6, so the default case stands for 6.
const char* OptionCheckOccasionWord(Qvpf::SettingsOccasion occasion) {
  switch (occasion) {
    case 0: return "0 (device settings)";
    case 1: return "1 (printer default document settings)";
    case 2: return "2 (user preferences)";
    case 3: return "3 (application document properties)";
    case 4: return "4 (print time)";
    case 5: return "5 (favorite)";
    default: return "6 (document-properties transfer)";
  }
}

}  // namespace

// The match is exact, including case; a name that differs only in case is refused but comes first
// among the suggestions.
void CheckFeatureName(Qvpf::CDeviceModelMgr& manager, const std::string& feature) {
  if (!feature.empty() && feature[0] == '%') return;
  std::vector<std::string> names;
  manager.GetFeatureNames(names);
  if (std::find(names.begin(), names.end(), feature) != names.end()) return;
  // The core's features that a description feature maps are not listed,
  // but are read under their own names.
  std::string option;
  if (manager.GetOptionString(feature, option) == S_OK) return;
  // The closest names: the same name in another case, names that contain
  // it or that it contains, then those within a few edits.
  const std::string wanted = OptionCheckLower(feature);
  // Each candidate is paired with its score, where a lower score is a closer name.
  std::vector<std::pair<size_t, std::string>> ranked;
  for (const std::string& name : names) {
    const std::string lower = OptionCheckLower(name);
    // A name that contains the wanted one, or is contained in it, counts as at most one edit:
    // "size" finds "PageSize" although four edits separate them. Wanted names under three
    // characters are left out of this rule, since they would be found inside too many names.
    size_t score = OptionCheckDistance(wanted, lower);
    if (wanted.size() >= 3 && (lower.find(wanted) != std::string::npos || wanted.find(lower) != std::string::npos))
      score = std::min<size_t>(score, 1);
    // The tolerance grows with the name: two edits up to eight characters, four for a name of
    // twelve.
    if (score <= std::max<size_t>(2, wanted.size() / 3)) ranked.emplace_back(score, name);
  }
  // The sort is stable, so names with equal scores keep the order in which the manager listed
  // them.
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> closest;
  for (size_t i = 0; i < ranked.size() && i < 5; ++i) closest.push_back(ranked[i].second);
  throw UsageError{"unknown feature " + Printable(feature) +
                   (closest.empty() ? " ('prnhost options' lists the features)"
                                    : " (the closest: " + OptionCheckList(closest) + ")")};
}

void CheckOption(Qvpf::CDeviceModelMgr& manager, const std::string& feature, const std::string& option) {
  CheckFeatureName(manager, feature);
  // CheckFeatureName returns the same way for a "%" name as for a known one, so the test is
  // repeated here to leave the option unjudged.
  if (!feature.empty() && feature[0] == '%') return;
  const std::string dataType = OptionCheckAttribute(manager, feature, "*DataType:");
  const int32_t input = manager.GetFeatureInputTypeString(feature);
  const std::string declared = OptionCheckAttribute(manager, feature, "*InputType:");
  // Either source is enough to make the feature a number: the manager's input type or the
  // description's own attribute.
  if (input == Qvpf::kInputTypeInteger || declared == "Integer") {
    long long value = 0;
    long long low = 0, high = 0;
    // False means that the number is kept in a text field: the bounds are then those of an int,
    // and the length is checked further down.
    const bool numberField = OptionCheckFieldRange(dataType, low, high);
    if (!numberField) low = INT_MIN, high = INT_MAX;
    LONG bound = 0;
    // The declared limits can only narrow the field's range: a BYTE with a minimum of 1 and a
    // maximum of 999 takes 1 to 255. A limit that cannot be parsed is ignored.
    if (const std::string min = OptionCheckAttribute(manager, feature, "*MinValue:");
        !min.empty() && Qvpf::ParseSigned(min.c_str(), bound))
      low = std::max<long long>(low, bound);
    if (const std::string max = OptionCheckAttribute(manager, feature, "*MaxValue:");
        !max.empty() && Qvpf::ParseSigned(max.c_str(), bound))
      high = std::min<long long>(high, bound);
    const std::string range = std::to_string(low) + " to " + std::to_string(high);
    // The value is compared only after it parsed; until then it is just the initial zero.
    if (!OptionCheckNumber(option, value) || value < low || value > high)
      throw UsageError{feature + "=" + ValueStart(option) + ": " + feature + " takes a whole number from " + range};
    if (!numberField) {
      // The text is plain digits by now, so its byte count is its character count; a minus sign
      // takes a place too, so "-12" needs three.
      const size_t capacity = OptionCheckTextCapacity(manager, feature, dataType);
      if (capacity != 0 && option.size() > capacity)
        throw UsageError{feature + "=" + ValueStart(option) + ": " + feature + " holds at most " + std::to_string(capacity) +
                         " characters"};
    }
    return;
  }
  if (input == Qvpf::kInputTypeText || declared == "String") {
    const size_t capacity = OptionCheckTextCapacity(manager, feature, dataType);
    // The length is counted in UTF-16 units, not bytes: an accented letter counts once, a
    // character beyond the basic plane twice.
    const size_t length = Qvpf::Utf8ToWide(option).size();
    if (capacity != 0 && length > capacity)
      throw UsageError{feature + "=" + ValueStart(option) + ": " + feature + " holds at most " +
                       std::to_string(capacity) + " characters, not " + std::to_string(length)};
    // The manager has the last word on a text that fits; an empty reason means it has no
    // objection.
    if (const std::string why = manager.GetOptionRefusal(feature, option); !why.empty())
      throw UsageError{feature + "=" + ValueStart(option) + ": " + why};
    return;
  }
  // The options shown, and those that the model's filters hide (a paper
  // size of every source), which may still be set.
  std::vector<std::string> options;
  // Without a list of options there is nothing to compare with, so the pair passes here.
  if (manager.GetOptionNames(feature, options, 0) != S_OK || options.empty()) return;
  std::vector<std::string> hidden;
  manager.GetOptionNames(feature, hidden, kOptionCheckEveryOption);
  if (std::find(options.begin(), options.end(), option) != options.end() ||
      std::find(hidden.begin(), hidden.end(), option) != hidden.end())
    return;
  // The message lists only the options shown, although a hidden one would have been accepted.
  throw UsageError{feature + "=" + ValueStart(option) + ": " + feature + " has no option " + ValueStart(option) +
                   " (its options: " + OptionCheckList(options) + ")"};
}

// The result is in ascending order, which CheckStoredAt relies on for its message.
std::vector<Qvpf::SettingsOccasion> StoringOccasions(Qvpf::CDeviceModelMgr& manager, const std::string& feature) {
  std::vector<Qvpf::SettingsOccasion> occasions;
  int32_t category = Qvpf::kCategoryNone;
  // The category counts only when this is true; otherwise the test in the loop accepts every
  // occasion without looking at it.
  const bool stored = manager.GetFeatureCategory(&category, feature);
  for (Qvpf::SettingsOccasion occasion = 0; occasion <= 6; ++occasion) {
    // What the stores do not keep lives in the DEVMODE, which every save writes.
    if (!stored || Qvpf::SaveStorageCode(occasion, category) != Qvpf::kStorageNowhere) occasions.push_back(occasion);
  }
  return occasions;
}

// Each UTF-16 unit becomes four hex digits in the key name, so 63 units (252 digits) pass and 64
// (256 digits) are refused. The message therefore gives the limit as 255 / 4 = 63.
void CheckFavoriteName(const std::string& name) {
  const std::u16string wide = Qvpf::Utf8ToWide(name);
  if (Qvpf::WideToHex4(wide).size() > kOptionCheckKeyNameLimit)
    throw UsageError{"SettingName=" + ValueStart(name) + ": a favorite's name holds at most " +
                     std::to_string(kOptionCheckKeyNameLimit / 4) + " characters, not " + std::to_string(wide.size())};
}

// Refuses with a CommandError rather than a UsageError, so RunCommand ends with status 1 and shows
// no synopsis: the pair is well formed, but this occasion would not keep it.
void CheckStoredAt(Qvpf::CDeviceModelMgr& manager, const std::string& feature, Qvpf::SettingsOccasion occasion) {
  if (occasion == 5 && feature == kOptionCheckSettingName) return;
  const std::vector<Qvpf::SettingsOccasion> occasions = StoringOccasions(manager, feature);
  if (std::find(occasions.begin(), occasions.end(), occasion) != occasions.end()) return;
  std::string where;
  // Joins the names as a sentence does: two give "A and B", three give "A, B and C". The test for
  // the first name comes first, so a single one gets no "and".
  for (size_t i = 0; i < occasions.size(); ++i)
    where += std::string(i == 0 ? "" : i + 1 == occasions.size() ? " and " : ", ") + OptionCheckOccasionWord(occasions[i]);
  throw Failure(feature + " was not changed",
                "occasion " + std::string(OptionCheckOccasionWord(occasion)) + " does not store it; " +
                    (occasions.empty() ? "no occasion stores it" : "it is stored at occasion " + where));
}

}  // namespace prnhost
