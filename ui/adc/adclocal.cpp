// The local path: whether the printer may be asked through the language
// monitor, the model's local status program, and the checks of the texts
// a device sends.
#include <cstring>
#include <vector>

#include "framework/util/strutil.h"
#include "platform/winprocess.h"
#include "platform/winreg.h"
#include "platform/winsock.h"
#include "platform/winspool.h"
#include "ui/adc/adcinfocontrol.h"

namespace Qvpf {

namespace {

// Decides whether the printer may be queried locally, starts the model's local status program and
// screens address texts. The first two tasks read the spooler's printer record through
// ReadPrinterInfo, whose result points into the caller's buffer. The permission is worked out from
// a model attribute, the printer's attributes and its port name, and is then kept in members. The
// launch goes from model attributes to a registry key, from there to a program path, and on to a
// new process. The address check uses no shared state.
constexpr DWORD kEnableBidiAttribute = 0x800;  // PRINTER_ATTRIBUTE_ENABLE_BIDI
constexpr size_t kMaxHostNameLength = 255;
constexpr DWORD kMaxProgramPathBytes = 32 * 1024;
constexpr size_t kFirstInfoBufferSize = 4096;

// The comparison is case-sensitive: "USB001" passes by its prefix, while "LPT4:" and "usb001" do
// not.
bool IsLocalPortName(const WString& port) {
  return port == WSTR("LPT1:") || port == WSTR("LPT2:") || port == WSTR("LPT3:") || port.compare(0, 3, WSTR("USB")) == 0;
}


bool ReadRegistryText(HKEY key, const WString& name, WString& text) {
  DWORD type = 0;
  DWORD size = 0;
  if (RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ) || size == 0 || size > kMaxProgramPathBytes)
    return false;
  // The extra character leaves a zero behind text stored without a terminator and makes room for
  // an odd byte count: 7 bytes get 4 characters, which is 8 bytes.
  WString buffer(size / sizeof(WCHAR) + 1, WCH('\0'));
  if (RegQueryValueExW(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size) !=
      ERROR_SUCCESS)
    return false;
  buffer.resize(size / sizeof(WCHAR));
  // The text ends at the first zero, so stored terminators do not become part of the string.
  const size_t end = buffer.find(WCH('\0'));
  if (end != WString::npos) buffer.resize(end);
  text = buffer;
  return !text.empty();
}

}  // namespace

// The result and the strings it points to live in `buffer`, so they are valid only while the
// caller keeps that vector unchanged.
const PRINTER_INFO_2W* CADCInfomationControl::ReadPrinterInfo(std::vector<BYTE>& buffer) {
  HANDLE printer = m_dataMgr != nullptr ? m_dataMgr->GetPrinterHandle() : nullptr;
  if (printer == nullptr) return nullptr;
  // Most records fit a first buffer, which spares the spooler the size
  // query; a larger one is asked for by its size.
  buffer.assign(kFirstInfoBufferSize, 0);
  DWORD needed = 0;
  if (!GetPrinterW(printer, 2, buffer.data(), static_cast<DWORD>(buffer.size()), &needed)) {
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed == 0) return nullptr;
    buffer.assign(needed, 0);
    if (!GetPrinterW(printer, 2, buffer.data(), needed, &needed)) return nullptr;
  }
  return reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
}

bool CADCInfomationControl::IsLocalADCAllowed() {
  // The kept answer counts only while m_interface is set; without it each call checks everything
  // again.
  if (m_localAllowedKnown && m_interface) return m_localAllowed;
  // Storing false as the known answer first means that each early return below leaves a refusal
  // behind.
  m_localAllowed = false;
  m_localAllowedKnown = true;
  std::string capability;
  if (m_dataMgr == nullptr || m_dataMgr->GetGlobalAttributeString("*CapSupport_LOCAL_ADC:", capability) != S_OK ||
      capability != "True")
    return false;
  std::vector<BYTE> buffer;
  const PRINTER_INFO_2W* printer = ReadPrinterInfo(buffer);
  if (printer == nullptr) return false;
  if ((printer->Attributes & kEnableBidiAttribute) == 0 || printer->pPortName == nullptr) return false;
  m_localAllowed = IsLocalPortName(printer->pPortName);
  return m_localAllowed;
}

bool CADCInfomationControl::LaunchLocalWebMonitor() {
  if (m_dataMgr == nullptr) return false;
  std::string key;
  std::string printerPart;
  std::string valueName;
  if (m_dataMgr->GetGlobalAttributeString("*LEWSMonitorRegKey:", key) != S_OK ||
      m_dataMgr->GetGlobalAttributeString("*LEWSMonitorRegPrn:", printerPart) != S_OK ||
      m_dataMgr->GetGlobalAttributeString("*LEWSMonitorRegVal:", valueName) != S_OK)
    return false;
  const WString wideKey = Utf8ToWide(key);
  const WString widePrinterPart = Utf8ToWide(printerPart);
  const WString wideValue = Utf8ToWide(valueName);

  std::vector<BYTE> buffer;
  const PRINTER_INFO_2W* printer = ReadPrinterInfo(buffer);
  if (printer == nullptr || printer->pDriverName == nullptr || printer->pPrinterName == nullptr) return false;
  // The driver and printer names are copied out of the record's buffer.
  const WString driver = printer->pDriverName;
  const WString printerName = printer->pPrinterName;

  HKEY base = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, wideKey.c_str(), 0, KEY_READ, &base) != ERROR_SUCCESS) return false;
  // The base key is opened only to prove that it exists; nothing is read from it.
  RegCloseKey(base);
  HKEY printerKey = nullptr;
  // The three parts are joined as they are, so any backslash between them must come from the
  // attribute texts.
  const WString printerKeyPath = wideKey + widePrinterPart + driver;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, printerKeyPath.c_str(), 0, KEY_READ, &printerKey) != ERROR_SUCCESS)
    return false;
  WString program;
  const bool read = ReadRegistryText(printerKey, wideValue, program);
  RegCloseKey(printerKey);
  // A program path with a quote could not be told apart from its
  // arguments.
  if (!read || program.find(WCH('"')) != WString::npos) return false;

  // The printer name is one argument, whatever blanks or quotes it holds.
  WString commandLine = WSTR("\"") + program + WSTR("\" /L:") + QuoteCommandLineArgument(printerName);
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOW;
  PROCESS_INFORMATION process = {};
  // With no application name given, Windows takes the program from the quoted first part of the
  // command line. The text must be writable, since CreateProcessW may modify it.
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return false;
  // Closing both handles does not end the program. True means only that it was started, not that
  // it succeeded.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

bool CADCInfomationControl::IsAcceptableAddress(const std::string& address) {
  if (address.empty() || address.size() > kMaxHostNameLength) return false;
  unsigned char bytes[16];
  // Address literals are tried first because the colons of an IPv6 text such as "fe80::1" would
  // fail the character test below. A host name such as "printer-1.local" passes that test, while
  // "printer_1" fails on the underscore.
  if (inet_pton(AF_INET, address.c_str(), bytes) == 1 || inet_pton(AF_INET6, address.c_str(), bytes) == 1) return true;
  for (char c : address) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool digit = c >= '0' && c <= '9';
    if (!letter && !digit && c != '.' && c != '-') return false;
  }
  return true;
}

}  // namespace Qvpf
