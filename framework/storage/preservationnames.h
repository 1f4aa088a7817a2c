// Names of the values that the settings preservation keeps beside the
// features: the favorite's name, the document-properties file and the
// printer-preference flag.
#pragma once

#include "platform/wstring.h"

namespace Qvpf {

inline constexpr WCHAR kSettingName[] = WSTR("SettingName");
inline constexpr WCHAR kDocPropFileName[] = WSTR("DocPropFileName");
inline constexpr WCHAR kPrinterPreference[] = WSTR("PrinterPreference");

// The same names as the storage layout spells them.
inline constexpr char kSettingNameA[] = "SettingName";
inline constexpr char kDocPropFileNameA[] = "DocPropFileName";
inline constexpr char kPrinterPreferenceA[] = "PrinterPreference";

}  // namespace Qvpf
