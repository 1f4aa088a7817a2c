/*
 * Collects what is needed to start the status program and maintains the registry values that go
 * with it. CBidiExe::Prepare fills the printer name and the program path from the data manager and
 * the device description; Launch builds its command line from these two members, so Prepare has to
 * run first. The free functions keep no state of their own: they work on values under a
 * PrinterUserSubKey, and both counter changes go through the one read function that rejects
 * malformed values.
 */
#include "ui/system/bidiexe.h"

#include "framework/datamgr/idatamgr.h"
#include "framework/description/devicedescription.h"
#include "framework/description/kwlsingleton.h"
#include "framework/storage/userregistry.h"
#include "framework/util/driverinfo.h"
#include "framework/util/strutil.h"
#include "ui/system/systemuiinfo.h"

namespace Qvpf {
namespace {

constexpr const WCHAR* kReferenceCounter = WSTR("ReferenceCounter");
constexpr DWORD kPollingInterval = 10;
constexpr const WCHAR* kHelpTopic = WSTR(",11250");

bool IsSeparator(WCHAR c) { return c == WCH('\\') || c == WCH('/'); }

// A program path below the description's folder: no drive, no "..", no
// leading separator.
bool IsRelativeProgramPath(const WString& path) {
  if (path.empty() || IsSeparator(path.front()) || path.find(WCH(':')) != WString::npos) return false;
  size_t start = 0;
  // Each round compares one whole component, so "bin/../x.exe" fails at its second component while
  // "a..b\x.exe" passes. After a trailing separator start equals the size; compare accepts that
  // position and sees an empty component.
  while (start <= path.size()) {
    size_t end = start;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    if (path.compare(start, end - start, WSTR("..")) == 0) return false;
    start = end + 1;
  }
  return true;
}

// ok tells a failed read from an option that is merely empty, since both return an empty string.
WString OptionWide(IDataMgr* facade, const char* feature, bool& ok) {
  std::string option;
  ok = facade->GetOptionString(feature, option) == S_OK;
  return ok ? Utf8ToWide(option) : WString();
}

WString AttributeWide(IDataMgr* facade, const char* keyword, bool& ok) {
  std::string value;
  ok = facade->GetGlobalAttributeString(keyword, value) == S_OK;
  return ok ? Utf8ToWide(value) : WString();
}

// An empty result means that the printer's key path could not be had. ReadBidiReferenceCounter
// tests for it because opening an empty path would open HKEY_CURRENT_USER itself.
WString SubKeyPath(const PrinterUserSubKey& key) {
  WString path;
  if (!GetPrinterUserKeyPath(key.printer, path)) return {};
  if (!key.subKey.empty()) path += WSTR("\\") + key.subKey;
  return path;
}

}  // namespace

WString CBidiExe::BuildParameters(const WString& printerName, bool update) {
  // Quoted so that the command-line splitting gives the name back whole.
  WString parameters = QuoteCommandLineArgument(printerName);
  // The leading blank keeps the switch apart from the quoted name: a printer called My Printer
  // gives "My Printer" -u.
  if (update) parameters += WSTR(" -u");
  return parameters;
}

bool CBidiExe::Prepare(IDataMgr* facade) {
  if (facade == nullptr) return false;
  m_printer = facade->GetPrinterHandle();
  if (m_printer == nullptr) return false;
  m_printerName = ReadPrinterName4(m_printer);
  if (m_printerName.empty()) return false;
  CDeviceDescription_PlugIn* description = nullptr;
  // An exception from the lookup ends like a null description: Prepare returns false instead of
  // letting it through to the caller.
  try {
    description = CKWLSingleton::GetInstance()->GetDescription(m_printer);
  } catch (const std::exception&) {
    description = nullptr;
  }
  if (description == nullptr) return false;
  std::string program;
  if (facade->GetGlobalAttributeString("*BidiEXE:", program) != S_OK) return false;
  const WString relative = Utf8ToWide(program);
  if (!IsRelativeProgramPath(relative)) return false;
  WString folder = description->GetBaseDirectory();
  while (!folder.empty() && IsSeparator(folder.back())) folder.pop_back();
  if (folder.empty()) return false;
  // Assigned last, so after a failed first Prepare the path is still empty and Launch returns true
  // without starting a program.
  m_programPath = folder + WSTR("\\") + relative;
  return true;
}

bool CBidiExe::Launch(bool update) {
  if (m_programPath.empty()) return true;
  const WString parameters = BuildParameters(m_printerName, update);
  const HINSTANCE result = ShellExecuteW(nullptr, nullptr, m_programPath.c_str(), parameters.c_str(), nullptr, SW_SHOW);
  // ShellExecuteW reports success by a value above 32; 32 and below are error codes, not handles.
  return reinterpret_cast<INT_PTR>(result) > 32;
}

// Nothing is rolled back: values written before a failing step stay in the registry.
bool WritePrinterBidiSettings(const PrinterUserSubKey& key, IDataMgr* facade) {
  if (facade == nullptr) return false;
  bool ok = false;
  const WString address = OptionWide(facade, "NetworkAddress", ok);
  if (!ok || !WritePrinterUserString(key.printer, key.subKey, WSTR("DeviceAddress"), address)) return false;
  const WString community = OptionWide(facade, "CommunityName", ok);
  if (!ok || !WritePrinterUserString(key.printer, key.subKey, WSTR("SNMPCNString"), community)) return false;
  const WString dataFile = AttributeWide(facade, "*BidiDAT:", ok);
  if (!ok || !WritePrinterUserString(key.printer, key.subKey, WSTR("DataFileName"), dataFile)) return false;
  const WString deviceDll = AttributeWide(facade, "*DeviceDLL:", ok);
  if (!ok || !WritePrinterUserString(key.printer, key.subKey, WSTR("SilvaneFileName"), deviceDll)) return false;
  const WString help = FindDependentFile(key.printer, WSTR(".chm"));
  const size_t slash = help.rfind(WCH('\\'));
  // Without a backslash there is no file name to cut out, which also covers an empty help path.
  // C:\h\dev.chm is stored as "dev.chm,11250".
  if (slash == WString::npos ||
      !WritePrinterUserString(key.printer, key.subKey, WSTR("HelpFileID"), help.substr(slash + 1) + kHelpTopic))
    return false;
  return WritePrinterUserDword(key.printer, key.subKey, WSTR("PollingInterval"), kPollingInterval);
}

bool ReadBidiReferenceCounter(const PrinterUserSubKey& key, DWORD& value) {
  const WString path = SubKeyPath(key);
  if (path.empty()) return false;
  HKEY handle = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return false;
  DWORD type = 0, read = 0, size = sizeof(read);
  const LSTATUS status =
      RegQueryValueExW(handle, kReferenceCounter, nullptr, &type, reinterpret_cast<BYTE*>(&read), &size);
  RegCloseKey(handle);
  // Longer data already fails the query with ERROR_MORE_DATA; the size test catches shorter data.
  // value is assigned after these checks and stays untouched on failure.
  if (status != ERROR_SUCCESS || type != REG_DWORD || size != sizeof(DWORD)) return false;
  value = read;
  return true;
}

bool IncrementBidiReferenceCounter(const PrinterUserSubKey& key) {
  DWORD value = 0;
  if (!ReadBidiReferenceCounter(key, value)) value = 0;
  // Adding 1 here would wrap to 0 and lose the whole count.
  if (value == 0xFFFFFFFFu) return false;
  return WritePrinterUserDword(key.printer, key.subKey, kReferenceCounter, value + 1);
}

bool DecrementBidiReferenceCounter(const PrinterUserSubKey& key) {
  DWORD value = 0;
  // 0 is refused because subtracting 1 would wrap to 0xFFFFFFFF, a value that the increment can no
  // longer raise.
  if (!ReadBidiReferenceCounter(key, value) || value == 0) return false;
  return WritePrinterUserDword(key.printer, key.subKey, kReferenceCounter, value - 1);
}

}  // namespace Qvpf
