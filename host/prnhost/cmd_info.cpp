// prnhost info: what the platform layer reports about this machine, with a
// short run of its files, profile functions and identifiers.
#include <cstdio>
#include <string>

#include "host/prnhost/command.h"
#include "platform/internal.h"
#include "platform/win32.h"

namespace prnhost {
namespace {

// Prints one labelled line for each fact the platform calls report, then writes a fresh UUID to a
// profile file, reads it back and deletes the file. One buffer serves nearly all the calls, so
// each result is printed or copied before the next call. The exit code is 0 only when the value
// read equals the value written.
std::string Narrow(const WCHAR* text) { return qvplat::ToUtf8(text ? std::u16string(text) : std::u16string()); }

void Line(const char* name, const std::string& value) { std::printf("%-18s %s\n", name, value.c_str()); }

int RunInfo(const Args&) {
  WCHAR buffer[MAX_PATH + 1] = {};

  Line("System root", qvplat::SystemRoot());
  GetWindowsDirectoryW(buffer, MAX_PATH);
  Line("Windows folder", Narrow(buffer));
  GetTempPathW(MAX_PATH, buffer);
  // Copied because the buffer is overwritten below, while the path is needed again for the profile
  // file.
  std::u16string temp = buffer;
  Line("Temporary folder", Narrow(buffer));

  DWORD size = MAX_PATH;
  if (GetUserNameW(buffer, &size)) Line("User", Narrow(buffer));
  // The size is reset because GetUserNameW stores the length it used in it.
  size = MAX_PATH;
  if (GetComputerNameW(buffer, &size)) Line("Computer", Narrow(buffer));

  OSVERSIONINFOW version = {};
  // GetVersionExW needs the structure's size filled in before the call.
  version.dwOSVersionInfoSize = sizeof(version);
  if (GetVersionExW(&version))
    Line("OS version", std::to_string(version.dwMajorVersion) + "." + std::to_string(version.dwMinorVersion) + "." +
                           std::to_string(version.dwBuildNumber));
  Line("ANSI code page", std::to_string(GetACP()));
  if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, buffer, MAX_PATH)) Line("Country code", Narrow(buffer));

  SYSTEMTIME now = {};
  GetLocalTime(&now);
  char stamp[64];
  std::snprintf(stamp, sizeof(stamp), "%04u-%02u-%02u %02u:%02u:%02u", now.wYear, now.wMonth, now.wDay, now.wHour,
                now.wMinute, now.wSecond);
  Line("Local time", stamp);

  // A short run of the profile functions in the temporary folder.
  UUID uuid;
  RPC_WSTR uuidText = nullptr;
  // The text is made only if the UUID was created.
  if (UuidCreate(&uuid) != RPC_S_OK || UuidToStringW(&uuid, &uuidText) != RPC_S_OK)
    throw CommandError{"cannot create a UUID"};
  // GetTempPathW ends its path with a backslash, so none is added.
  const std::u16string iniPath = temp + u"prnhost-info.ini";
  if (!WritePrivateProfileStringW(u"Check", u"Id", uuidText, iniPath.c_str()))
    throw CommandError{"cannot write " + Narrow(iniPath.c_str())};
  WCHAR readBack[64] = {};
  // Section and key are spelled in another case than when written, which also checks that lookup
  // ignores case. The empty default turns a missing key into a mismatch.
  GetPrivateProfileStringW(u"check", u"ID", u"", readBack, 64, iniPath.c_str());
  const bool same = std::u16string(readBack) == std::u16string(uuidText);
  Line("Profile check", Narrow(uuidText) + (same ? " (written and read back)" : " (MISMATCH)"));
  // Freed only here, after the comparison and the printout have used it.
  RpcStringFreeW(&uuidText);
  DeleteFileW(iniPath.c_str());
  return same ? 0 : 1;
}

const RegisterCommand kInfo({"info", "show what the platform layer reports about this machine",
                             "\n\nPrints the system root, the Windows and temporary folders, user, computer,\n"
                             "OS version, ANSI code page, country and local time, and checks the profile\n"
                             "functions with a file in the temporary folder.",
                             RunInfo, std::vector<std::string>{}, true});

}  // namespace
}  // namespace prnhost
