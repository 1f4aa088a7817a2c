// Ports: the records of the three port monitors this spooler knows (the
// standard TCP/IP monitor's raw ports, USB ports and local ports), their
// enumeration and the status a language monitor sets on them.
#include "platform/registry/registry_dump.h"
#include "platform/spooler/spooler_internal.h"
#include "platform/win32.h"

namespace qvplat::spooler {
namespace {

// A port's kind is not stored in its record. It follows from the monitor key that holds the
// record, and for a port being added it is derived from the name by KindOfName.
enum class PortKind { kLocal, kTcp, kUsb };

// One row describes a monitor by two names that are not interchangeable: keyName builds registry
// paths, while monitorName is a module name, which the despooler also passes to LoadLibraryW when
// it opens the port.
struct MonitorInfo {
  PortKind kind;
  const char16_t* keyName;      // below ...\Print\Monitors
  const char16_t* monitorName;  // as EnumPortsW level 2 reports it
  const char16_t* description;
  DWORD portType;
};

// In the order EnumPortsW lists them.
constexpr MonitorInfo kMonitors[] = {
    {PortKind::kLocal, u"Local Port", u"localspl.dll", u"Local Port", PORT_TYPE_WRITE | PORT_TYPE_READ},
    {PortKind::kTcp, u"Standard TCP/IP Port", u"TCPMON.DLL", u"Standard TCP/IP Port", PORT_TYPE_WRITE | PORT_TYPE_READ},
    {PortKind::kUsb, u"USB Monitor", u"USBMON.DLL", u"Virtual printer port for USB", PORT_TYPE_WRITE | PORT_TYPE_READ},
};

// Each PortKind has a row in kMonitors, so the fallback to the first row, the local port, is not
// reached for the three enumerators. A new kind needs its own row, or it would silently be treated
// as a local port.
const MonitorInfo& Monitor(PortKind kind) {
  for (const auto& m : kMonitors)
    if (m.kind == kind) return m;
  return kMonitors[0];
}

bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
  return text.size() >= prefix.size() && EqualNoCase(text.substr(0, prefix.size()), prefix);
}

// The order of the tests matters: a backslash decides first, so a path that begins with USB or IP_
// is still a local port. USB needs at least one digit and nothing but digits after it: USB001
// gives kUsb, while USB and USB1A fall through to kLocal. Prefixes match in either letter case.
PortKind KindOfName(std::u16string_view name) {
  if (name.find(u'\\') != std::u16string_view::npos) return PortKind::kLocal;  // a platform path
  if (StartsWithNoCase(name, u"IP_")) return PortKind::kTcp;
  if (StartsWithNoCase(name, u"USB") && name.size() > 3) {
    bool digits = true;
    for (char16_t c : name.substr(3)) digits = digits && c >= u'0' && c <= u'9';
    if (digits) return PortKind::kUsb;
  }
  return PortKind::kLocal;
}

// For kUsb this gives the monitors' key followed by USB Monitor\Ports; the port records are the
// subkeys below it.
std::u16string PortsKey(PortKind kind) { return JoinKey(JoinKey(kMonitorsKey, Monitor(kind).keyName), u"Ports"); }

// A local port may be named by a platform path: its record key holds the
// path with every backslash turned into a comma, as printer keys do.
bool ValidPortName(std::u16string_view name) {
  // A comma is refused because it stands for a backslash in key names: a port named a,b would
  // share the record of a\b and be listed under that name. Control characters, empty names and
  // names over 255 characters are refused as well.
  if (name.empty() || name.size() > 255) return false;
  for (char16_t c : name)
    if (c < 0x20 || c == u',') return false;
  return true;
}

// Turns \\srv\q into ,,srv,q, so that the name is a single key component and not a path of nested
// keys. The length does not change.
std::u16string PortKeyName(std::u16string_view name) {
  std::u16string key(name);
  for (auto& c : key)
    if (c == u'\\') c = u',';
  return key;
}

// The inverse of PortKeyName. It restores the name exactly only because ValidPortName lets no
// comma into a port name.
std::u16string PortNameOfKey(std::u16string key) {
  for (auto& c : key)
    if (c == u',') c = u'\\';
  return key;
}

// The port's record key, found under whichever monitor holds it.
std::optional<std::pair<PortKind, std::u16string>> FindPort(std::u16string_view name) {
  // The check comes before any key path is built, so a name with a comma cannot reach the record
  // of a path port. The monitors are then tried in table order and the first match wins; the kind
  // returned is that of the key holding the record, whatever the name looks like.
  if (!ValidPortName(name)) return std::nullopt;
  for (const auto& m : kMonitors) {
    const std::u16string path = JoinKey(PortsKey(m.kind), PortKeyName(name));
    Key key = Key::Open(HKEY_LOCAL_MACHINE, path, false);
    if (key) return std::make_pair(m.kind, path);
  }
  return std::nullopt;
}

// Null and empty mean the local machine. Otherwise the name must be two backslashes followed by
// this computer's name, in any letter case; the size test comes first, so the two index reads stay
// inside the string.
bool AllowedServerName(LPCWSTR pName) {
  if (!pName || !*pName) return true;
  std::u16string name(pName);
  return name.size() > 2 && name[0] == u'\\' && name[1] == u'\\' && EqualNoCase(name.substr(2), ComputerName());
}

}  // namespace

bool PortExists(std::u16string_view name) { return FindPort(name).has_value(); }

}  // namespace qvplat::spooler

using namespace qvplat::spooler;

// Adds a port record under the monitor that the name selects. PortExists looks under all three
// monitors, so a name is refused even when its record lies under a different monitor than
// KindOfName would choose.
BOOL qvplat::AddSpoolerPort(const SpoolerPort& port) {
  if (!ValidPortName(port.name)) return Fail(ERROR_INVALID_PARAMETER);
  if (!UserIsAdministrator()) return Fail(ERROR_ACCESS_DENIED);
  if (PortExists(port.name)) return Fail(ERROR_ALREADY_EXISTS);
  const PortKind kind = KindOfName(port.name);
  std::u16string address = port.address;
  if (kind == PortKind::kTcp) {
    if (address.empty()) address = port.name.substr(3);
    if (address.empty() || port.portNumber == 0 || port.portNumber > 65535) return Fail(ERROR_INVALID_PARAMETER);
  }
  LONG rc = ERROR_SUCCESS;
  bool created = false;
  // A device belongs to USB ports alone. This is tested before the key is created, so a refused
  // request leaves no empty record behind.
  if (!port.device.empty() && kind != PortKind::kUsb) return Fail(ERROR_INVALID_PARAMETER);
  Key key = Key::Create(HKEY_LOCAL_MACHINE, JoinKey(PortsKey(kind), PortKeyName(port.name)), &rc, &created);
  if (!key) return Fail(static_cast<DWORD>(rc));
  // Another caller may have created the record since PortExists was asked; its values must not be
  // overwritten.
  if (!created) return Fail(ERROR_ALREADY_EXISTS);
  if (kind == PortKind::kTcp) {
    // The values the standard TCP/IP monitor keeps for a raw port.
    key.SetDword(u"Protocol", 1);
    key.SetDword(u"Version", 1);
    // Both values get the same address. Readers prefer IPAddress and fall back to HostName.
    key.SetString(u"HostName", address);
    key.SetString(u"IPAddress", address);
    key.SetDword(u"PortNumber", port.portNumber);
    key.SetDword(u"SNMP Enabled", port.snmpEnabled ? 1 : 0);
  } else if (kind == PortKind::kUsb) {
    key.SetString(u"Description", Monitor(kind).description);
    if (!port.device.empty()) key.SetString(u"Device", port.device);
  }
  // Zero is not written, because ReadPortRecord reads a missing timeout as zero.
  if (port.transmissionTimeoutMs) key.SetDword(u"TransmissionTimeout", port.transmissionTimeoutMs);
  return TRUE;
}

// Binds a USB port to a device, or unbinds it when device is empty: the value is then deleted, and
// ReadPortRecord reports an empty device. The kind is taken from the record's place in the
// registry, not from the port's name.
BOOL qvplat::SetUsbPortDevice(const std::u16string& portName, const std::u16string& device) {
  auto found = FindPort(portName);
  if (!found) return Fail(ERROR_UNKNOWN_PORT);
  if (found->first != PortKind::kUsb) return Fail(ERROR_INVALID_PARAMETER);
  Key key = Key::Open(HKEY_LOCAL_MACHINE, found->second, true);
  if (!key) return Fail(ERROR_UNKNOWN_PORT);
  if (device.empty()) key.DeleteValue(u"Device");
  else key.SetString(u"Device", device);
  return TRUE;
}

// Fills info from the port's record. When it returns false, info has not been touched. Missing
// values get defaults whatever the kind, so a USB port also shows port number 9100 and SNMP
// enabled; callers must look at kind before using the TCP fields, as XcvDataW does.
bool qvplat::spooler::ReadPortRecord(std::u16string_view name, PortRecordInfo* info) {
  auto found = FindPort(name);
  if (!found) return false;
  Key key = Key::Open(HKEY_LOCAL_MACHINE, found->second, false);
  if (!key) return false;
  info->kind = found->first == PortKind::kTcp ? PortRecordInfo::kTcp
               : found->first == PortKind::kUsb ? PortRecordInfo::kUsb
                                                 : PortRecordInfo::kLocal;
  // The last component of the path is the key name, which holds no backslash of its own, so
  // ,,srv,q comes back as \\srv\q. FindPort built the path from the caller's name, so the letter
  // case is the caller's.
  info->name = PortNameOfKey(found->second.substr(found->second.rfind(u'\\') + 1));
  info->address = key.String(u"IPAddress").value_or(key.String(u"HostName").value_or(u""));
  info->portNumber = key.Dword(u"PortNumber").value_or(9100);
  info->device = key.String(u"Device").value_or(u"");
  info->transmissionTimeoutMs = key.Dword(u"TransmissionTimeout").value_or(0);
  info->snmpEnabled = key.Dword(u"SNMP Enabled").value_or(1);
  info->monitorName = Monitor(found->first).monitorName;
  return true;
}

// Uses the same fallbacks as ReadPortRecord, and the two should stay in step. Either output
// pointer may be null.
bool qvplat::GetTcpPortAddress(const std::u16string& portName, std::u16string* address, DWORD* portNumber) {
  auto found = FindPort(portName);
  if (!found || found->first != PortKind::kTcp) return false;
  Key key = Key::Open(HKEY_LOCAL_MACHINE, found->second, false);
  if (!key) return false;
  if (address) *address = key.String(u"IPAddress").value_or(key.String(u"HostName").value_or(u""));
  if (portNumber) *portNumber = key.Dword(u"PortNumber").value_or(9100);
  return true;
}

bool qvplat::GetSpoolerPortStatus(const std::u16string& portName, SpoolerPortStatus* status) {
  auto found = FindPort(portName);
  if (!found) return false;
  Key key = Key::Open(HKEY_LOCAL_MACHINE, found->second, false);
  if (!key) return false;
  // With no place for the answer, the call only tells whether the port's record can be opened.
  if (!status) return true;
  // The three values of one SetPortW, read as one state: with the
  // registry's lock held, so that no thread of this process writes between
  // them, and again when another process's commit came between (within a
  // bound; without a state to compare, on a read-only root, as read).
  for (int attempt = 0; attempt < 16; ++attempt) {
    // Declared inside the loop, so the hold ends with each attempt and is taken anew for the next.
    const qvplat::RegistryHold hold;
    const qvplat::RegistryState before = qvplat::SettledRegistryState();
    // A port on which no status was ever set reads as zero, zero and an empty text.
    status->status = key.Dword(u"Status").value_or(0);
    status->severity = key.Dword(u"Severity").value_or(0);
    status->text = key.String(u"StatusText").value_or(u"");
    const qvplat::RegistryState after = qvplat::CurrentRegistryState();
    // Equal states before and after mean that nothing was committed between the three reads. If
    // they still differ on the sixteenth attempt, the values of that last read stand.
    if (!after.Keepable() || (before.Keepable() && after == before)) break;
  }
  return true;
}

BOOL EnumPortsW(LPCWSTR pName, DWORD Level, LPBYTE pPort, DWORD cbBuf, LPDWORD pcbNeeded, LPDWORD pcReturned) {
  if (!pcbNeeded || !pcReturned) return Fail(ERROR_INVALID_PARAMETER);
  *pcReturned = 0;
  if (!AllowedServerName(pName)) return Fail(ERROR_INVALID_NAME);
  if (Level != 1 && Level != 2) return Fail(ERROR_INVALID_LEVEL);
  struct Entry {
    std::u16string name;
    const MonitorInfo* monitor;
  };
  std::vector<Entry> entries;
  for (const auto& m : kMonitors) {
    // A monitor without a Ports key has no ports to list and is passed over.
    Key key = Key::Open(HKEY_LOCAL_MACHINE, PortsKey(m.kind), false);
    if (!key) continue;
    // The pointer into kMonitors stays valid because the table is static.
    for (auto& name : key.SubKeys()) entries.push_back({PortNameOfKey(std::move(name)), &m});
  }
  // The fixed structures lie side by side from the start of the buffer: with a size of 32 bytes,
  // the third entry begins at byte 64. The same size must be used for the Packer and for each base
  // below.
  const size_t fixed = Level == 1 ? sizeof(PORT_INFO_1W) : sizeof(PORT_INFO_2W);
  Packer packer(fixed * entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    const size_t base = i * fixed;
    if (Level == 1) {
      packer.String(base + offsetof(PORT_INFO_1W, pName), entries[i].name);
      continue;
    }
    PORT_INFO_2W info = {};
    info.fPortType = entries[i].monitor->portType;
    // The zeroed structure with the port type goes in before the strings, whose pointer fields lie
    // inside that same structure.
    packer.PutFixed(base, info);
    packer.String(base + offsetof(PORT_INFO_2W, pPortName), entries[i].name);
    packer.String(base + offsetof(PORT_INFO_2W, pMonitorName), std::u16string(entries[i].monitor->monitorName));
    packer.String(base + offsetof(PORT_INFO_2W, pDescription), std::u16string(entries[i].monitor->description));
  }
  if (!FinishPacked(packer, pPort, cbBuf, pcbNeeded)) return FALSE;
  *pcReturned = static_cast<DWORD>(entries.size());
  return TRUE;
}

// Level 1 carries nothing but a name, so the kind, and the address of a TCP port, come from the
// name; the other fields keep the defaults of SpoolerPort.
BOOL AddPortExW(LPCWSTR pName, DWORD Level, LPBYTE lpBuffer, LPCWSTR lpMonitorName) {
  if (!AllowedServerName(pName)) return Fail(ERROR_INVALID_NAME);
  if (Level != 1) return Fail(ERROR_INVALID_LEVEL);
  if (!lpBuffer) return Fail(ERROR_INVALID_PARAMETER);
  const auto* info = reinterpret_cast<const PORT_INFO_1W*>(lpBuffer);
  if (!info->pName) return Fail(ERROR_INVALID_PARAMETER);
  qvplat::SpoolerPort port;
  port.name = info->pName;
  // The monitor named must be the one the port's name belongs to.
  if (lpMonitorName && *lpMonitorName) {
    const MonitorInfo& m = Monitor(KindOfName(port.name));
    if (!EqualNoCase(lpMonitorName, m.keyName) && !EqualNoCase(lpMonitorName, m.monitorName))
      return Fail(ERROR_INVALID_PRINT_MONITOR);
  }
  return qvplat::AddSpoolerPort(port);
}

BOOL SetPortW(LPCWSTR pName, LPCWSTR pPortName, DWORD dwLevel, LPBYTE pPortInfo) {
  if (!AllowedServerName(pName)) return Fail(ERROR_INVALID_NAME);
  if (dwLevel != 3) return Fail(ERROR_INVALID_LEVEL);
  if (!pPortName || !pPortInfo) return Fail(ERROR_INVALID_PARAMETER);
  auto found = FindPort(pPortName);
  if (!found) return Fail(ERROR_UNKNOWN_PORT);
  const auto* info = reinterpret_cast<const PORT_INFO_3W*>(pPortInfo);
  // The severity is unsigned, so one upper bound is enough; zero is accepted too.
  if (info->dwSeverity > PORT_STATUS_TYPE_INFO) return Fail(ERROR_INVALID_PARAMETER);
  // The status a monitor sets is the port's state of the moment: kept in
  // the port's record for whoever shows it. PORT_INFO_3's status, text and
  // severity are that one state, so the three are written as one
  // transaction (a reader saw a new status with the old severity), and a
  // write that fails is the call's failure.
  qvplat::RegistryTransaction transaction;
  // The first error is carried in rc past the remaining steps, so Commit is reached only when the
  // transaction started and all three writes succeeded. A null status text is written as an empty
  // string, so that the previous text does not remain beside the new status.
  LONG rc = transaction.Status();
  if (rc == ERROR_SUCCESS) {
    Key key = Key::Open(HKEY_LOCAL_MACHINE, found->second, true);
    if (!key) return Fail(ERROR_UNKNOWN_PORT);
    rc = key.SetDword(u"Status", info->dwStatus);
    if (rc == ERROR_SUCCESS) rc = key.SetDword(u"Severity", info->dwSeverity);
    if (rc == ERROR_SUCCESS)
      rc = key.SetString(u"StatusText", info->pszStatus ? std::u16string(info->pszStatus) : std::u16string());
    if (rc == ERROR_SUCCESS) rc = transaction.Commit();
  }
  return rc == ERROR_SUCCESS ? TRUE : Fail(static_cast<DWORD>(rc));
}

BOOL DeletePortW(LPCWSTR pName, HWND, LPCWSTR pPortName) {
  if (!AllowedServerName(pName)) return Fail(ERROR_INVALID_NAME);
  if (!pPortName) return Fail(ERROR_INVALID_PARAMETER);
  if (!UserIsAdministrator()) return Fail(ERROR_ACCESS_DENIED);
  auto found = FindPort(pPortName);
  if (!found) return Fail(ERROR_UNKNOWN_PORT);
  // A port that a printer's record still names is not removed, since that printer would be left
  // with an unknown port. The names are compared without regard to letter case.
  for (const auto& printer : ListPrinters()) {
    Key key = Key::Open(HKEY_LOCAL_MACHINE, PrinterKeyPath(printer), false);
    if (key && EqualNoCase(key.String(u"Port").value_or(u""), pPortName)) return Fail(ERROR_BUSY);
  }
  // The path comes from FindPort, so the record is removed under the monitor that holds it,
  // together with the status values SetPortW keeps there.
  LONG rc = DeleteTree(HKEY_LOCAL_MACHINE, found->second);
  return rc == ERROR_SUCCESS ? TRUE : Fail(static_cast<DWORD>(rc));
}
