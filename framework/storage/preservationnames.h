// Names of the values that the settings preservation keeps beside the
// features: the favorite's name, the document-properties file and the
// printer-preference flag.
#pragma once

namespace Qvpf {

inline constexpr char16_t kSettingName[] = u"SettingName";
inline constexpr char16_t kDocPropFileName[] = u"DocPropFileName";
inline constexpr char16_t kPrinterPreference[] = u"PrinterPreference";

// The same names as the storage layout spells them.
inline constexpr char kSettingNameA[] = "SettingName";
inline constexpr char kDocPropFileNameA[] = "DocPropFileName";
inline constexpr char kPrinterPreferenceA[] = "PrinterPreference";

}  // namespace Qvpf
