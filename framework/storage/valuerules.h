// The rules a stored value must keep beyond its field, checked where the
// settings storage sets a value (CPrinterDriverSettings::SetValue), which
// every path that sets one reaches: the sheets, the settings interface and
// commands, a favorite, a devmode merge.
//
// "MinDigitPasscode", the fewest characters of a secure-print passcode, is
// decimal text. Its readers (the job-type check, the print-time check, the
// passcode boxes) take "0" and "1" to the most characters a passcode holds,
// and read any other text as "no minimum": a stored "99" would turn the
// check off without a word. So only the texts its readers take are stored.
#pragma once

#include <string>

#include "framework/description/devicedescription.h"

namespace Qvpf {

// The feature's name and the passcode feature whose length bounds it.
inline constexpr char kMinDigitPasscodeFeature[] = "MinDigitPasscode";
inline constexpr char kSecurePasscodeFeature[] = "SecurePrintPasscode";
// The most digits the readers take, whatever the passcode's own limit.
inline constexpr int kMinPasscodeDigitsCeiling = 12;

// The greatest minimum: the passcode feature's first "*MaxLength:", at
// most kMinPasscodeDigitsCeiling (the ceiling when the passcode declares no
// limit, or without a description).
int MostMinPasscodeDigits(CDeviceDescription_PlugIn* description);

// Why `text` may not be stored as the value of `feature`, in the user's
// words; empty when no rule here refuses it (every feature without a rule).
std::string StoredValueRefusal(CDeviceDescription_PlugIn* description, const char* feature, const char* text);

}  // namespace Qvpf
