/*
 * Checks a text against the one rule held here and returns the refusal message, or an empty string
 * when the text may be stored. The upper bound is looked up in the device description on each
 * check, so it follows the printer at hand. Nothing is kept between calls.
 */
#include "framework/storage/valuerules.h"

#include <algorithm>
#include <cstring>

#include "framework/util/strutil.h"
#include "platform/win32.h"

namespace Qvpf {

int MostMinPasscodeDigits(CDeviceDescription_PlugIn* description) {
  NodeHandle feature;
  NodeHandle limit;
  DWORD most = 0;
  // The order matters: the second lookup starts from the node the first one fills in.
  if (description == nullptr ||
      description->FindNode(nullptr, &feature, "*Feature:", kSecurePasscodeFeature) != S_OK ||
      description->FindNthNode(&feature, &limit, "*MaxLength:", 0) != S_OK)
    return kMinPasscodeDigitsCeiling;
  const char* text = description->GetNodeValue(&limit);
  // An unreadable limit gives the ceiling, not 0, which would refuse every text but "0".
  if (text == nullptr || *text == '\0' || !ParseUnsigned(text, most)) return kMinPasscodeDigitsCeiling;
  // A declared 20 gives 12, a declared 8 stays 8.
  return static_cast<int>(std::min<DWORD>(most, kMinPasscodeDigitsCeiling));
}

std::string StoredValueRefusal(CDeviceDescription_PlugIn* description, const char* feature, const char* text) {
  if (feature == nullptr || std::strcmp(feature, kMinDigitPasscodeFeature) != 0) return std::string();
  // A null text is treated as empty and so refused.
  const std::string value = text != nullptr ? text : "";
  const int most = MostMinPasscodeDigits(description);
  // With a most of 8, "8" passes while "9" and "08" are refused; two characters are enough for the
  // ceiling of 12.
  DWORD number = 0;
  // A leading zero ("04") and the empty text read as no minimum: refused
  // with the numbers above the passcode's length.
  if (value == "0" || (!value.empty() && value.size() <= 2 && value[0] != '0' &&
                       ParseUnsigned(value.c_str(), number) && number <= static_cast<DWORD>(most)))
    return std::string();
  return std::string(kMinDigitPasscodeFeature) + " takes a whole number from 0 to " + std::to_string(most) +
         ", as a passcode holds at most " + std::to_string(most) + " characters";
}

}  // namespace Qvpf
