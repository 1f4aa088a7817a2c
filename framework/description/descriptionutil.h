// Small utilities that read the device description or the user's locale
// for other code: the per-user registry base path, the display name of a
// paper form with its size, a decimal number from a resource template, the
// test whether the user's country uses Letter paper, and a 16-bit checksum.
#pragma once

#include <cstdarg>
#include <string>

#include "framework/description/devicedescription.h"
#include "framework/description/resourcestrings.h"
#include "framework/util/strutil.h"
#include "platform/win32.h"

namespace Qvpf {

// "Software\" and the description's first top-level "*RegSubKey:" value
// (UTF-8), or "Software\Undefined\Print Driver Data" without one. Takes the
// process's description (this may load it; load errors propagate).
std::u16string GetUserSettingsRegistryPath(HANDLE printer);
// The same for a given description.
std::u16string UserSettingsRegistryPathOf(CDeviceDescription_PlugIn* description);

// FormatMessageW over a template held in a string, with the inserts %1,
// %2, ... taken from the texts; empty when formatting fails.
std::u16string FormatTemplate(const std::u16string& pattern, std::initializer_list<std::u16string> inserts);

// A value in tenths as text: the whole number when it is a multiple of 10,
// else string 50128 of the DLL (its first '.' replaced by the decimal
// separator) with %1 = value / 10 and %2 = value mod 10; empty when that
// string is missing. THandler loads strings:
// LoadResourceString(DLL list, id, out text) -> bool.
template <class THandler>
std::u16string FormatResourceString(THandler& handler, const std::u16string& dll, const std::u16string& separator,
                                    LONG tenths) {
  if (tenths % 10 == 0) return Utf8ToWide(IntToString(tenths / 10));
  std::u16string pattern;
  if (!handler.LoadResourceString(dll, kIdsDecimalNumber, pattern)) return std::u16string();
  const size_t dot = pattern.find(u'.');
  if (dot != std::u16string::npos) pattern.replace(dot, 1, separator);
  return FormatTemplate(pattern, {Utf8ToWide(IntToString(tenths / 10)), Utf8ToWide(IntToString(tenths % 10))});
}

// Loads strings from the resource DLLs named by a description, the way the
// resource handler does: each name of a comma-separated list (trimmed of
// blanks), in order, from the description folder, mapped for its resources
// only; a string of length 0 counts as missing.
class CDescriptionStringLoader {
 public:
  explicit CDescriptionStringLoader(const std::u16string& directory) : m_directory(directory) {}
  bool LoadResourceString(const std::u16string& dllList, UINT id, std::u16string& text) const;

 private:
  std::u16string m_directory;
};

// The DLL list of the description's default string DLL: "*DefaultStringDLL:"
// names an option of the pseudo-feature "RESDLL", whose first "*Name:" is
// the list. False when a step finds nothing.
bool ResolveDefaultStringDll(CDeviceDescription_PlugIn* description, std::u16string& dllList);

// The display name of a paper form with its size (width and height in
// thousandths of a millimetre): string 50126 with whole millimetres for a
// metric user, 50127 with tenths of an inch otherwise; %1 form name, %2
// width, %3 height.
std::u16string FormatFormDisplayName(HANDLE printer, const std::u16string& formName,
                                     const std::u16string& decimalSeparator, LONG width, LONG height);
// The same over a given description.
std::u16string FormatFormDisplayNameOf(CDeviceDescription_PlugIn* description, const std::u16string& formName,
                                       const std::u16string& decimalSeparator, LONG width, LONG height);

// True for the user's country codes 1-2, 50-54, 56-59, 500-592, 594-599;
// false otherwise and when the locale cannot be read.
bool IsLetterPaperCountry();

// CRC with the polynomial 0x1021, start 0, no final XOR; each byte is
// bit-reversed first and folded in as h = T[h >> 8] ^ byte ^ (h << 8).
WORD Crc16Checksum(const BYTE* data, size_t length);

}  // namespace Qvpf
