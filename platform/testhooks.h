// Test hooks of the platform layer: what a test (or the host tool) steers in
// place of the operating system's own configuration. docs/platform.md lists
// each hook with its default and the environment variable that sets it.
#pragma once

#include <string>

#include "platform/wintypes.h"

namespace qvplat::test {

// Puts every stand-in back to its default and makes `systemRoot` (a host
// folder, created when missing) the system root. Each test starts with this.
void ResetPlatform(const std::string& systemRoot);

// Clock. With the test clock the time stands still except when Sleep, a timed
// wait that runs out, or AdvanceTestClock moves it.
void UseTestClock(const SYSTEMTIME& utcStart);
void UseRealClock();
void AdvanceTestClock(DWORD milliseconds);

// Locale of the user (GetLocaleInfoW, GetUserDefaultLangID, local time).
struct LocaleSettings {
  LANGID langId = 0x0409;      // en-US
  DWORD country = 1;           // LOCALE_ICOUNTRY
  DWORD measure = 1;           // LOCALE_IMEASURE: 0 metric, 1 U.S.
  DWORD paperSize = 1;         // LOCALE_IPAPERSIZE: 1 Letter, 5 Legal, 8 A3, 9 A4
  DWORD dateOrder = 0;         // LOCALE_IDATE: 0 M-D-Y, 1 D-M-Y, 2 Y-M-D
  LONG utcOffsetMinutes = 0;   // local time = UTC + offset
};
void SetLocale(const LocaleSettings& settings);

// Identity of the process's user and machine.
void SetUserName(const std::u16string& name);
void SetComputerName(const std::u16string& name);

// Operating-system version that the version queries report.
void SetOsVersion(DWORD major, DWORD minor, DWORD build);

// The ANSI code page that CP_ACP and GetACP stand for.
void SetAnsiCodePage(UINT codePage);

// The process's command line that GetCommandLineW answers, in place of the
// host's real arguments, until the next ResetPlatform.
void SetCommandLine(const std::u16string& commandLine);

}  // namespace qvplat::test
