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

constexpr const char16_t* kReferenceCounter = u"ReferenceCounter";
constexpr DWORD kPollingInterval = 10;
constexpr const char16_t* kHelpTopic = u",11250";

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

// A program path below the description's folder: no drive, no "..", no
// leading separator.
bool IsRelativeProgramPath(const std::u16string& path) {
  if (path.empty() || IsSeparator(path.front()) || path.find(u':') != std::u16string::npos) return false;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = start;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    if (path.compare(start, end - start, u"..") == 0) return false;
    start = end + 1;
  }
  return true;
}

std::u16string OptionWide(IDataMgr* facade, const char* feature, bool& ok) {
  std::string option;
  ok = facade->GetOptionString(feature, option) == S_OK;
  return ok ? Utf8ToWide(option) : std::u16string();
}

std::u16string AttributeWide(IDataMgr* facade, const char* keyword, bool& ok) {
  std::string value;
  ok = facade->GetGlobalAttributeString(keyword, value) == S_OK;
  return ok ? Utf8ToWide(value) : std::u16string();
}

std::u16string SubKeyPath(const PrinterUserSubKey& key) {
  std::u16string path;
  if (!GetPrinterUserKeyPath(key.printer, path)) return {};
  if (!key.subKey.empty()) path += u"\\" + key.subKey;
  return path;
}

}  // namespace

std::u16string CBidiExe::BuildParameters(const std::u16string& printerName, bool update) {
  // Quoted so that the command-line splitting gives the name back whole.
  std::u16string parameters = QuoteCommandLineArgument(printerName);
  if (update) parameters += u" -u";
  return parameters;
}

bool CBidiExe::Prepare(IDataMgr* facade) {
  if (facade == nullptr) return false;
  m_printer = facade->GetPrinterHandle();
  if (m_printer == nullptr) return false;
  m_printerName = ReadPrinterName4(m_printer);
  if (m_printerName.empty()) return false;
  CDeviceDescription_PlugIn* description = nullptr;
  try {
    description = CKWLSingleton::GetInstance()->GetDescription(m_printer);
  } catch (const std::exception&) {
    description = nullptr;
  }
  if (description == nullptr) return false;
  std::string program;
  if (facade->GetGlobalAttributeString("*BidiEXE:", program) != S_OK) return false;
  const std::u16string relative = Utf8ToWide(program);
  if (!IsRelativeProgramPath(relative)) return false;
  std::u16string folder = description->GetBaseDirectory();
  while (!folder.empty() && IsSeparator(folder.back())) folder.pop_back();
  if (folder.empty()) return false;
  m_programPath = folder + u"\\" + relative;
  return true;
}

bool CBidiExe::Launch(bool update) {
  if (m_programPath.empty()) return true;
  const std::u16string parameters = BuildParameters(m_printerName, update);
  const HINSTANCE result = ShellExecuteW(nullptr, nullptr, m_programPath.c_str(), parameters.c_str(), nullptr, SW_SHOW);
  return reinterpret_cast<INT_PTR>(result) > 32;
}

bool WritePrinterBidiSettings(const PrinterUserSubKey& key, IDataMgr* facade) {
  if (facade == nullptr) return false;
  bool ok = false;
  const std::u16string address = OptionWide(facade, "NetworkAddress", ok);
  if (!ok || !WritePrinterUserString(key.printer, key.subKey, u"DeviceAddress", address)) return false;
  const std::u16string community = OptionWide(facade, "CommunityName", ok);
  if (!ok || !WritePrinterUserString(key.printer, key.subKey, u"SNMPCNString", community)) return false;
  const std::u16string dataFile = AttributeWide(facade, "*BidiDAT:", ok);
  if (!ok || !WritePrinterUserString(key.printer, key.subKey, u"DataFileName", dataFile)) return false;
  const std::u16string deviceDll = AttributeWide(facade, "*DeviceDLL:", ok);
  if (!ok || !WritePrinterUserString(key.printer, key.subKey, u"SilvaneFileName", deviceDll)) return false;
  const std::u16string help = FindDependentFile(key.printer, u".chm");
  const size_t slash = help.rfind(u'\\');
  if (slash == std::u16string::npos ||
      !WritePrinterUserString(key.printer, key.subKey, u"HelpFileID", help.substr(slash + 1) + kHelpTopic))
    return false;
  return WritePrinterUserDword(key.printer, key.subKey, u"PollingInterval", kPollingInterval);
}

bool ReadBidiReferenceCounter(const PrinterUserSubKey& key, DWORD& value) {
  const std::u16string path = SubKeyPath(key);
  if (path.empty()) return false;
  HKEY handle = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return false;
  DWORD type = 0, read = 0, size = sizeof(read);
  const LSTATUS status =
      RegQueryValueExW(handle, kReferenceCounter, nullptr, &type, reinterpret_cast<BYTE*>(&read), &size);
  RegCloseKey(handle);
  if (status != ERROR_SUCCESS || type != REG_DWORD || size != sizeof(DWORD)) return false;
  value = read;
  return true;
}

bool IncrementBidiReferenceCounter(const PrinterUserSubKey& key) {
  DWORD value = 0;
  if (!ReadBidiReferenceCounter(key, value)) value = 0;
  if (value == 0xFFFFFFFFu) return false;
  return WritePrinterUserDword(key.printer, key.subKey, kReferenceCounter, value + 1);
}

bool DecrementBidiReferenceCounter(const PrinterUserSubKey& key) {
  DWORD value = 0;
  if (!ReadBidiReferenceCounter(key, value) || value == 0) return false;
  return WritePrinterUserDword(key.printer, key.subKey, kReferenceCounter, value - 1);
}

}  // namespace Qvpf
