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
WString GetUserSettingsRegistryPath(HANDLE printer);
// The same for a given description.
WString UserSettingsRegistryPathOf(CDeviceDescription_PlugIn* description);

// FormatMessageW over a template held in a string, with the inserts %1,
// %2, ... taken from the texts; empty when formatting fails.
WString FormatTemplate(const WString& pattern, std::initializer_list<WString> inserts);

// A value in tenths as text: the whole number when it is a multiple of 10,
// else string 50128 of the DLL (its first '.' replaced by the decimal
// separator) with %1 = value / 10 and %2 = value mod 10; empty when that
// string is missing. THandler loads strings:
// LoadResourceString(DLL list, id, out text) -> bool.
template <class THandler>
WString FormatResourceString(THandler& handler, const WString& dll, const WString& separator,
                                    LONG tenths) {
  if (tenths % 10 == 0) return Utf8ToWide(IntToString(tenths / 10));
  WString pattern;
  if (!handler.LoadResourceString(dll, kIdsDecimalNumber, pattern)) return WString();
  const size_t dot = pattern.find(WCH('.'));
  if (dot != WString::npos) pattern.replace(dot, 1, separator);
  return FormatTemplate(pattern, {Utf8ToWide(IntToString(tenths / 10)), Utf8ToWide(IntToString(tenths % 10))});
}

// Loads strings from the resource DLLs named by a description, the way the
// resource handler does: each name of a comma-separated list (trimmed of
// blanks), in order, from the description folder, mapped for its resources
// only; a string of length 0 counts as missing.
class CDescriptionStringLoader {
 public:
  explicit CDescriptionStringLoader(const WString& directory) : m_directory(directory) {}
  bool LoadResourceString(const WString& dllList, UINT id, WString& text) const;

 private:
  WString m_directory;
};

// The DLL list of the description's default string DLL: "*DefaultStringDLL:"
// names an option of the pseudo-feature "RESDLL", whose first "*Name:" is
// the list. False when a step finds nothing.
bool ResolveDefaultStringDll(CDeviceDescription_PlugIn* description, WString& dllList);

// The display name of a paper form with its size (width and height in
// thousandths of a millimetre): string 50126 with whole millimetres for a
// metric user, 50127 with tenths of an inch otherwise; %1 form name, %2
// width, %3 height.
WString FormatFormDisplayName(HANDLE printer, const WString& formName,
                                     const WString& decimalSeparator, LONG width, LONG height);
// The same over a given description.
WString FormatFormDisplayNameOf(CDeviceDescription_PlugIn* description, const WString& formName,
                                       const WString& decimalSeparator, LONG width, LONG height);

// True for the user's country codes 1-2, 50-54, 56-59, 500-592, 594-599;
// false otherwise and when the locale cannot be read.
bool IsLetterPaperCountry();

// CRC with the polynomial 0x1021, start 0, no final XOR; each byte is
// bit-reversed first and folded in as h = T[h >> 8] ^ byte ^ (h << 8).
WORD Crc16Checksum(const BYTE* data, size_t length);

}  // namespace Qvpf
