// Port kinds, the supported models and the monitor's settings.
#include <cstring>
#include <string>
#include <vector>

#include "langmon/lmnames.h"
#include "langmon/lmport.h"
#include "platform/wstring.h"

namespace qvlm {
namespace {

// Sorts a port into a kind by its name, matches the attached device against the installed driver,
// and reads a few monitor settings. ClassifyPort tries the name tests in turn and stores the kind
// bits in the PortRecord, along with the network address for a TCP/IP port. CheckDeviceModel takes
// the model out of a device ID string and accepts it when the model table gives it the same mask
// as the driver that LookupDriverModel finds in the registry. Both write to the shared PortRecord,
// and a changed model mask can send fresh status snapshots to the port's printers.
WCHAR UpperAscii(WCHAR c) { return c >= WCH('a') && c <= WCH('z') ? static_cast<WCHAR>(c - 32) : c; }

// Only the text is folded to upper case, so the prefix must be passed in capitals. A text shorter
// than the prefix fails at its terminator and is not read further.
bool StartsWithNoCaseW(const WCHAR* text, const char* prefix) {
  for (size_t i = 0; prefix[i]; ++i)
    if (!text[i] || UpperAscii(text[i]) != static_cast<WCHAR>(prefix[i])) return false;
  return true;
}

// Reads n characters from both sides without looking for a terminator, so callers compare the
// lengths first.
bool EqualNoCaseN(const char* a, const char* b, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

// A backslash separates registry keys, so a printer name such as \\srv\p has to become ,,srv,p to
// name a single subkey.
WString PrinterKeyOf(const WCHAR* printerName) {
  WString key(printerName);
  for (auto& c : key)
    if (c == WCH('\\')) c = WCH(',');
  return key;
}

}  // namespace

// Windows 2000 is version 5.0, so 5.1 and 6.0 pass while 5.0 does not.
bool IsNewerThanWindows2000() {
  return Monitor().osMajor > 5 || (Monitor().osMajor == 5 && Monitor().osMinor > 0);
}
bool IsWindowsVistaOrLater() { return Monitor().osMajor > 5; }

BOOL IsUsbPort(const WCHAR* name) {
  if (!name) return FALSE;
  size_t length = 0;
  while (name[length]) ++length;
  // The shortest accepted name has three characters after the prefix: USB001 passes, USB1 does
  // not.
  if (length < 6 || !StartsWithNoCaseW(name, "USB")) return FALSE;
  DWORD number = 0;
  size_t i = 3;
  // Stopping once the number exceeds 1000 keeps a long run of digits from overflowing; USB99999
  // stops at 9999 and then fails the range test. Text after the digits is not examined.
  for (; name[i] >= WCH('0') && name[i] <= WCH('9') && number <= 1000; ++i) number = number * 10 + (name[i] - WCH('0'));
  return i > 3 && number >= 1 && number <= 128;
}

BOOL IsComPort(const WCHAR* name) {
  // The characters are tested from left to right, so a short name stops at its terminator before
  // name[3] is read.
  if (!name || !name[0] || !name[1] || !name[2] || !name[3]) return FALSE;
  return StartsWithNoCaseW(name, "COM") && name[3] >= WCH('1') && name[3] <= WCH('9');
}

BOOL IsStandardTcpIpPort(const WCHAR* name) {
  if (!name) return FALSE;
  const WString port(name);
  if (!IsWindowsVistaOrLater()) {
    // The subkeys of the standard TCP/IP monitor's Ports key.
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, WSTR("SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Standard TCP/IP Port\\Ports"),
                      0, KEY_READ, &key) != ERROR_SUCCESS)
      return FALSE;
    bool found = false;
    WCHAR sub[256];
    for (DWORD i = 0; !found; ++i) {
      // RegEnumKeyExW overwrites the length with that of the name it returned, so the full buffer
      // size has to be set again on every pass.
      DWORD length = 256;
      if (RegEnumKeyExW(key, i, sub, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
      found = port == sub;
    }
    RegCloseKey(key);
    return found;
  }
  DWORD needed = 0, returned = 0;
  // With no buffer this call is expected to fail with ERROR_INSUFFICIENT_BUFFER and report the
  // size needed. Another error gets one more try after a short pause.
  if (!EnumPortsW(nullptr, 2, nullptr, 0, &needed, &returned) && GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
    Sleep(300);
    EnumPortsW(nullptr, 2, nullptr, 0, &needed, &returned);
  }
  std::vector<BYTE> buffer(needed ? needed : 3072);
  if (!EnumPortsW(nullptr, 2, buffer.data(), static_cast<DWORD>(buffer.size()), &needed, &returned)) {
    Sleep(300);
    // The port list may have grown since the size was asked for, so the retry uses the larger of
    // the newly reported size and the present one.
    buffer.resize(std::max<size_t>(needed, buffer.size()));
    if (!EnumPortsW(nullptr, 2, buffer.data(), static_cast<DWORD>(buffer.size()), &needed, &returned)) return FALSE;
  }
  const auto* ports = reinterpret_cast<const PORT_INFO_2W*>(buffer.data());
  for (DWORD i = 0; i < returned; ++i)
    if (ports[i].pMonitorName && StartsWithNoCaseW(ports[i].pMonitorName, "TCPMON.DLL") && ports[i].pPortName &&
        port == ports[i].pPortName)
      return TRUE;
  return FALSE;
}

// The order of the tests decides the kind, since the first match wins. The kind is rebuilt from
// PortOpen on each call, so bits from an earlier classification do not linger.
void ClassifyPort(PortRecord* port) {
  port->kind = PortOpen;
  const WCHAR* name = port->portName;
  if (IsStandardTcpIpPort(name)) {
    port->kind |= PortBidi | PortTcp;
    // The record owns the address string, so the old one is freed before it is replaced. A failed
    // query leaves the address null.
    HeapFreeIfAny(port->address);
    port->address = GetTcpPortAddress(port);
  } else if (IsUsbPort(name)) {
    port->kind |= PortUsb | PortBidi;
  } else if (IsComPort(name)) {
    port->kind |= PortCom;
  } else if (name[0] == WCH('\\') && name[1] == WCH('\\')) {
    int slashes = 0;
    for (const WCHAR* p = name + 2; *p; ++p) slashes += *p == WCH('\\');
    // After the two leading backslashes, exactly one more marks a share: \\srv\p counts 1, while
    // \\srv counts 0 and \\srv\a\b counts 2, and both of those are plain.
    port->kind |= slashes == 1 ? PortShared : PortPlain;
  } else {
    port->kind |= PortPlain;
  }
}

// TRUE means that the mode came from the settings. A stored 0 counts as unset: the mode already in
// the record stays, or becomes 1 if there was none, so portMode is nonzero on return.
BOOL ReadPortMode(PortRecord* port) {
  DWORD value = 0;
  if (ReadPrinterSettingDword(WSTR("MyPortMode"), &value) && value) {
    port->portMode = value;
    return TRUE;
  }
  if (!port->portMode) port->portMode = 1;
  return FALSE;
}

DWORD PollJobCycleMs() {
  constexpr DWORD kShortestMs = 100;
  DWORD value = 0;
  ReadPrinterSettingDword(WSTR("PollInterval"), &value);
  // Only shorter: the status tools count on a report every few seconds.
  if (value == 0 || value >= kPollJobCycleMs) return kPollJobCycleMs;
  // A shorter interval has a floor, so a setting of 20 gives 100 and the polling cannot turn into
  // a near-busy loop.
  return value < kShortestMs ? kShortestMs : value;
}

std::uint64_t LookupDriverModel(const WCHAR* printerName) {
  if (!printerName || !*printerName) return 0;
  const WString path = WSTR("System\\CurrentControlSet\\control\\Print\\Printers\\") + PrinterKeyOf(printerName);
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
  WCHAR driver[257] = {};
  // The size is in bytes: 512 fills 256 of the 257 characters. The last one is kept for the
  // terminator, because registry strings need not be stored with one.
  DWORD size = 512, type = 0;
  const LONG rc = RegQueryValueExW(key, WSTR("Printer Driver"), nullptr, &type, reinterpret_cast<BYTE*>(driver), &size);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS) return 0;
  driver[256] = 0;
  char* narrow = WideToAnsi(driver);
  std::uint64_t mask = 0;
  for (const ModelRow* row = kModelTable; narrow && row->driverName; ++row) {
    const size_t length = std::strlen(row->driverName);
    // The search does not stop at a match, so if several rows carry the same driver name, the last
    // one decides the mask.
    if (std::strlen(narrow) == length && EqualNoCaseN(narrow, row->driverName, length)) mask = row->mask;
  }
  HeapFreeIfAny(narrow);
  return mask;
}

int CheckDeviceModel(PortRecord* port, const char* deviceId) {
  // A mask of 0 means that the driver is not yet known, so the registry is asked again on each
  // call until a row matches; after that the stored mask is used.
  if (port->driverModelMask == 0) port->driverModelMask = LookupDriverModel(port->printerName);
  const std::uint64_t before = port->deviceModelMask;
  std::string model;
  bool haveModel = false;
  for (const char* p = deviceId; p && *p && !haveModel;) {
    const char* colon = std::strchr(p, ':');
    if (!colon) break;
    const char* semicolon = std::strchr(colon, ';');
    // The key keeps its colon. In MFG:A;MDL:B1; the first key is MFG:, the scan moves past the
    // semicolon, and MDL: then yields B1.
    const std::string key(p, static_cast<size_t>(colon - p + 1));
    if (key == "MODEL:" || key == "MDL:") {
      model.assign(colon + 1, semicolon ? static_cast<size_t>(semicolon - colon - 1) : std::strlen(colon + 1));
      haveModel = true;
    }
    if (!semicolon) break;
    p = semicolon + 1;
  }
  // The model is decided first and stored once: the record's readers (the
  // status records' look-ups on every thread) never see a passing value.
  std::uint64_t mask = 0;
  if (haveModel) {
    for (const ModelRow* row = kModelTable; row->shortModel; ++row) {
      if (model.size() != row->length || !EqualNoCaseN(model.c_str(), row->shortModel, row->length)) continue;
      // A short model name alone is not enough. The search goes on past rows whose mask differs
      // from the driver's, since a later row may have the same name with the right mask.
      if (row->mask == port->driverModelMask) {
        mask = row->mask;
        break;
      }
    }
  }
  const bool accepted = mask != 0;
  port->deviceModelMask = mask;
  // An ID without a model field clears the model mask but leaves the earlier supportedModel
  // verdict as it was.
  if (haveModel) port->supportedModel = accepted ? 1 : 0;
  const int result = accepted ? 1 : 0;
  // Snapshots go out only when the mask really changed and no job is started or queued on the
  // port.
  if (mask != before && !(port->state & JobStarted) && !port->jobsHead)
    for (PrinterNode* node = port->printers; node; node = node->next) SendStatusSnapshot(port, node);
  return result;
}

// The caller owns the returned string and frees it with HeapFreeIfAny. Null means that the port
// could not be opened or the query failed.
char* GetTcpPortAddress(PortRecord* port) {
  // The port's address through the port's transceive object.
  const WString xcv = WSTR(",XcvPort ") + WString(port->portName);
  HANDLE handle = nullptr;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
  if (!OpenPrinterW(const_cast<LPWSTR>(xcv.c_str()), &handle, &defaults)) return nullptr;
  WCHAR address[256] = {};
  DWORD needed = 0, status = 0;
  char* result = nullptr;
  // Passing two bytes less than the buffer holds keeps its last character zero, so the address is
  // terminated. XcvDataW's own result covers the call while status carries the port monitor's
  // answer, so both must be good.
  if (XcvDataW(handle, WSTR("IPAddress"), nullptr, 0, reinterpret_cast<BYTE*>(address), sizeof(address) - 2, &needed,
               &status) &&
      status == ERROR_SUCCESS)
    result = WideToAnsi(address);
  ClosePrinter(handle);
  return result;
}

}  // namespace qvlm
