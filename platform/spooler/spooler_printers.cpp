// Printers: opening and closing handles, the PRINTER_INFO levels, the
// enumeration, adding and deleting printers, and the devmodes they keep.
#include <atomic>
#include <cstddef>
#include <cstring>
#include <algorithm>
#include <map>
#include <mutex>

#include "platform/gdi/printerdriver.h"
#include "platform/registry/registry_dump.h"
#include "platform/spooler/spooler_internal.h"
#include "platform/win32.h"

namespace qvplat::spooler {

// Rights beyond basic use: administer, and the standard rights to delete,
// change the security and take ownership (all part of PRINTER_ALL_ACCESS).
constexpr ACCESS_MASK kAdminRights = PRINTER_ACCESS_ADMINISTER | SERVER_ACCESS_ADMINISTER |
                                     PRINTER_ACCESS_MANAGE_LIMITED | 0x00010000 /* DELETE */ |
                                     0x00040000 /* WRITE_DAC */ | 0x00080000 /* WRITE_OWNER */;
// The standard DELETE right by itself. DeletePrinter accepts a handle that holds either this or
// PRINTER_ACCESS_ADMINISTER, so a caller may ask for deletion without asking for full
// administration.
constexpr ACCESS_MASK kDeleteRight = 0x00010000;

namespace {

// Extra attribute bits merged into what levels 2, 4 and 5 report. They are added while packing and
// are not part of PrinterRecord, so kept records need no clearing when the value changes. Zero
// adds nothing.
std::atomic<DWORD>& ReportedAttributesSlot() {
  static std::atomic<DWORD> attributes{0};
  return attributes;
}

DWORD ReportedAttributes() { return ReportedAttributesSlot().load(); }


// The generic rights map onto the printer's specific rights.
ACCESS_MASK MapGeneric(ACCESS_MASK access, bool server) {
  // Drops the four generic bits (28 to 31), so the mask stored in the handle holds specific and
  // standard rights only.
  ACCESS_MASK out = access & 0x0FFFFFFF;
  if (access & 0x10000000) out |= server ? SERVER_ALL_ACCESS : PRINTER_ALL_ACCESS;  // GENERIC_ALL
  // 0xE0000000 covers GENERIC_READ, GENERIC_WRITE and GENERIC_EXECUTE, and all three map to the
  // same basic rights. For a printer, 0x80000000 becomes 0 after the masking above and then
  // PRINTER_READ.
  if (access & 0xE0000000) out |= server ? (0x00020000 | SERVER_ACCESS_ENUMERATE) : PRINTER_READ;
  return out;
}

// A printer name given by the caller, without a "\\<this computer>\" prefix.
// Empty for the local server itself ("" or "\\<this computer>"). Returns
// false for another computer's name.
bool SplitName(std::u16string_view name, std::u16string* printer) {
  printer->clear();
  if (name.size() >= 2 && name[0] == u'\\' && name[1] == u'\\') {
    std::u16string_view rest = name.substr(2);
    // With "\\PC\Laser", rest is "PC\Laser", slash is 2, the machine is "PC" and the printer
    // "Laser". With "\\PC" there is no slash, so substr takes the whole rest as the machine and
    // the printer stays empty, which means the server.
    size_t slash = rest.find(u'\\');
    std::u16string_view machine = rest.substr(0, slash);
    if (!EqualNoCase(machine, ComputerName()) && !EqualNoCase(machine, u"localhost")) return false;
    if (slash == std::u16string_view::npos) return true;
    *printer = std::u16string(rest.substr(slash + 1));
    return true;
  }
  *printer = std::u16string(name);
  return true;
}

// Refusing both the backslash and the comma matters for the registry: PrinterKeyName turns
// backslashes into commas, so a name with neither is its own key name and two valid names cannot
// end up on one key. Control characters and the empty name, which stands for the server, are
// refused too.
bool ValidPrinterName(std::u16string_view name) {
  if (name.empty() || name.size() > kMaxPrinterName) return false;
  for (char16_t c : name)
    if (c == u'\\' || c == u',' || c < 0x20) return false;
  return true;
}

// Everything a PRINTER_INFO level reports about one printer.
struct PrinterRecord {
  std::u16string name;
  std::u16string share;
  std::u16string port;
  std::u16string driver;
  std::u16string comment;
  std::u16string location;
  std::u16string sepFile;
  std::u16string printProcessor;
  std::u16string datatype;
  std::u16string parameters;
  DWORD attributes = 0;
  DWORD priority = 1;
  DWORD defaultPriority = 0;
  DWORD startTime = 0;
  DWORD untilTime = 0;
  DWORD status = 0;
  DWORD jobs = 0;
  // The two timeouts carry the same defaults that ReadRecord falls back on when the registry has
  // no value; keep both places in step.
  DWORD dnsTimeout = 15000;
  DWORD txTimeout = 45000;
  // Empty means that none is stored. PackRecord and GetPrinterW both test for that before choosing
  // what to report.
  std::vector<BYTE> globalDevMode;
  std::vector<BYTE> userDevMode;
};

// A printer's record as read from the registry, kept per printer name and
// user while the registry's state stays the same: the user interface and
// the device configuration ask for it many times a session, and each time
// costs a score of registry reads. The count of jobs is the printer's
// own value, kept by the writers of job records: no read opens a job.
struct KeptRecord {
  // The registry state the record was read under. LoadRecord uses the entry only while the current
  // state still equals it, so a change to the registry makes the entry stale without anyone
  // removing it.
  qvplat::RegistryState state;
  // The record includes the user's own devmode, so it must not be handed to another user.
  std::u16string user;
  PrinterRecord record;
};
// When the map reaches this size it is emptied as a whole instead of dropping single entries. The
// only cost is reading the records again.
constexpr size_t kMaxKeptRecords = 64;
std::mutex& KeptRecordsLock() {
  static std::mutex lock;
  return lock;
}
// Allocated once and never destroyed. Callers must hold KeptRecordsLock for as long as they use
// the reference or an iterator into the map.
std::map<std::u16string, KeptRecord>& KeptRecords() {
  static auto* kept = new std::map<std::u16string, KeptRecord>;
  return *kept;
}

bool ReadRecord(const std::u16string& name, PrinterRecord* record);

// Answers from the kept records when the name, user and registry state all match, and otherwise
// reads the registry and keeps the result if it can. The caller gets its own copy either way, so
// GetPrinterW may alter its record without touching the kept one.
bool LoadRecord(const std::u16string& name, PrinterRecord* record) {
  const std::u16string user = UserName();
  const qvplat::RegistryState now = qvplat::CurrentRegistryState();
  if (now.Keepable()) {
    std::lock_guard<std::mutex> guard(KeptRecordsLock());
    auto it = KeptRecords().find(name);
    // The map is keyed by name alone, so there is one entry per printer. A second user's request
    // fails this test, reads afresh and replaces the entry.
    if (it != KeptRecords().end() && it->second.state == now && it->second.user == user) {
      *record = it->second.record;
      return true;
    }
  }
  // The state is taken before the read and compared again after it. If the registry changed in
  // between, the record might mix old and new values, so it is returned but not kept. The lock is
  // not held during the read, so slow registry access does not block other threads; two of them
  // may read the same printer, and the later insert wins.
  const qvplat::RegistryState before = qvplat::SettledRegistryState();
  // A failure is not kept, so a printer that is added later is found at once.
  if (!ReadRecord(name, record)) return false;
  if (before.Keepable() && qvplat::CurrentRegistryState() == before) {
    std::lock_guard<std::mutex> guard(KeptRecordsLock());
    auto& kept = KeptRecords();
    if (kept.size() >= kMaxKeptRecords) kept.clear();
    kept.insert_or_assign(name, KeptRecord{before, user, *record});
  }
  return true;
}

// The record, from the registry.
bool ReadRecord(const std::u16string& name, PrinterRecord* record) {
  // A key that can't be opened is the only failure. Each value that is absent gets a default
  // instead, so a sparsely filled key still gives a usable record.
  Key key = Key::Open(HKEY_LOCAL_MACHINE, PrinterKeyPath(name), false);
  if (!key) return false;
  record->name = key.String(u"Name").value_or(name);
  record->share = key.String(u"Share Name").value_or(u"");
  record->port = key.String(u"Port").value_or(u"");
  record->driver = key.String(u"Printer Driver").value_or(u"");
  record->comment = key.String(u"Description").value_or(u"");
  record->location = key.String(u"Location").value_or(u"");
  record->sepFile = key.String(u"Separator File").value_or(u"");
  record->printProcessor = key.String(u"Print Processor").value_or(std::u16string(kPrintProcessor));
  record->datatype = key.String(u"Datatype").value_or(std::u16string(kDefaultDatatype));
  record->parameters = key.String(u"Parameters").value_or(u"");
  record->attributes = key.Dword(u"Attributes").value_or(PRINTER_ATTRIBUTE_LOCAL);
  record->priority = key.Dword(u"Priority").value_or(1);
  record->defaultPriority = key.Dword(u"Default Priority").value_or(0);
  record->startTime = key.Dword(u"StartTime").value_or(0);
  record->untilTime = key.Dword(u"UntilTime").value_or(0);
  record->status = key.Dword(u"Status").value_or(0);
  record->dnsTimeout = key.Dword(u"dnsTimeout").value_or(15000);
  record->txTimeout = key.Dword(u"txTimeout").value_or(45000);
  record->globalDevMode = key.Binary(u"Default DevMode").value_or(std::vector<BYTE>());
  // Looked up under the recorded name, not the one passed in, because SetPrinterW stores the
  // user's devmode under the handle's name, which is the recorded one.
  record->userDevMode = PerUserDevMode(record->name);
  record->jobs = JobCountOfPrinter(key, record->name);
  return true;
}

// The size of the structure alone, without the strings and devmodes it points to. Zero marks an
// unsupported level, which GetPrinterW turns into ERROR_INVALID_LEVEL. A level added here needs a
// case in PackRecord as well.
size_t FixedSize(DWORD level) {
  switch (level) {
    case 1:
      return sizeof(PRINTER_INFO_1W);
    case 2:
      return sizeof(PRINTER_INFO_2W);
    case 4:
      return sizeof(PRINTER_INFO_4W);
    case 5:
      return sizeof(PRINTER_INFO_5W);
    case 8:
      return sizeof(PRINTER_INFO_8W);
    case 9:
      return sizeof(PRINTER_INFO_9W);
    default:
      return 0;
  }
}

// `field` is the offset of the pointer member within the packer's area, not the place where the
// bytes themselves go.
void PackDevMode(Packer& packer, size_t field, const std::vector<BYTE>& devmode) {
  packer.Bytes(field, devmode.data(), devmode.size(), 8, true);
}

// Lays out one record at `base` of the packer's fixed area.
void PackRecord(Packer& packer, size_t base, DWORD level, const PrinterRecord& r) {
  switch (level) {
    case 1: {
      PRINTER_INFO_1W info = {};
      info.Flags = PRINTER_ENUM_ICON8;
      // The structure goes in first with its pointers null. The strings follow, each told the
      // offset of the pointer member it belongs to; the other levels work the same way.
      packer.PutFixed(base, info);
      // The parts are joined even when empty: name "Laser", driver "PCL" and no location give
      // "Laser,PCL,".
      packer.String(base + offsetof(PRINTER_INFO_1W, pDescription), r.name + u"," + r.driver + u"," + r.location);
      packer.String(base + offsetof(PRINTER_INFO_1W, pName), r.name);
      packer.String(base + offsetof(PRINTER_INFO_1W, pComment), r.comment);
      break;
    }
    case 2: {
      // Members not set below, such as pServerName and pSecurityDescriptor, stay null from the
      // zero initialisation.
      PRINTER_INFO_2W info = {};
      // The reported bits can only add to the stored attributes; a stored bit can't be hidden this
      // way.
      info.Attributes = r.attributes | ReportedAttributes();
      info.Priority = r.priority;
      info.DefaultPriority = r.defaultPriority;
      info.StartTime = r.startTime;
      info.UntilTime = r.untilTime;
      info.Status = r.status;
      info.cJobs = r.jobs;
      packer.PutFixed(base, info);
      packer.String(base + offsetof(PRINTER_INFO_2W, pPrinterName), r.name);
      packer.String(base + offsetof(PRINTER_INFO_2W, pShareName), r.share);
      packer.String(base + offsetof(PRINTER_INFO_2W, pPortName), r.port);
      packer.String(base + offsetof(PRINTER_INFO_2W, pDriverName), r.driver);
      packer.String(base + offsetof(PRINTER_INFO_2W, pComment), r.comment);
      packer.String(base + offsetof(PRINTER_INFO_2W, pLocation), r.location);
      // The devmode of level 2 is the user's own when one is set.
      PackDevMode(packer, base + offsetof(PRINTER_INFO_2W, pDevMode),
                  r.userDevMode.empty() ? r.globalDevMode : r.userDevMode);
      packer.String(base + offsetof(PRINTER_INFO_2W, pSepFile), r.sepFile);
      packer.String(base + offsetof(PRINTER_INFO_2W, pPrintProcessor), r.printProcessor);
      packer.String(base + offsetof(PRINTER_INFO_2W, pDatatype), r.datatype);
      packer.String(base + offsetof(PRINTER_INFO_2W, pParameters), r.parameters);
      break;
    }
    case 4: {
      PRINTER_INFO_4W info = {};
      info.Attributes = r.attributes | ReportedAttributes();
      packer.PutFixed(base, info);
      packer.String(base + offsetof(PRINTER_INFO_4W, pPrinterName), r.name);
      break;
    }
    case 5: {
      PRINTER_INFO_5W info = {};
      info.Attributes = r.attributes | ReportedAttributes();
      info.DeviceNotSelectedTimeout = r.dnsTimeout;
      info.TransmissionRetryTimeout = r.txTimeout;
      packer.PutFixed(base, info);
      packer.String(base + offsetof(PRINTER_INFO_5W, pPrinterName), r.name);
      packer.String(base + offsetof(PRINTER_INFO_5W, pPortName), r.port);
      break;
    }
    case 8:
      packer.PutFixed(base, PRINTER_INFO_8W{});
      // The pointer to the devmode is the only member of levels 8 and 9, so its offset is `base`
      // itself. Level 8 gives the printer's devmode and level 9 the user's, with no fallback from
      // one to the other.
      PackDevMode(packer, base, r.globalDevMode);
      break;
    case 9:
      packer.PutFixed(base, PRINTER_INFO_9W{});
      PackDevMode(packer, base, r.userDevMode);
      break;
  }
}

bool DriverExists(std::u16string_view driver) {
  if (driver.empty()) return false;
  return static_cast<bool>(Key::Open(HKEY_LOCAL_MACHINE, JoinKey(kDriversKey, driver), false));
}

// Writes the PRINTER_INFO_2 fields that SetPrinterW and AddPrinterW share.
DWORD WriteLevel2(const Key& key, const PRINTER_INFO_2W& info, bool adding) {
  const std::u16string port = ToString(info.pPortName);
  const std::u16string driver = ToString(info.pDriverName);
  // A new printer must name an existing port and driver. When an existing printer is changed, an
  // empty port or driver means that the stored one stays. All checks stand ahead of the first
  // write, so a refused call leaves the key as it was; a new check belongs up here too.
  if (!port.empty() || adding) {
    if (!PortExists(port)) return ERROR_UNKNOWN_PORT;
  }
  if (!driver.empty() || adding) {
    if (!DriverExists(driver)) return ERROR_UNKNOWN_PRINTER_DRIVER;
  }
  if (info.pPrintProcessor && *info.pPrintProcessor && !EqualNoCase(info.pPrintProcessor, kPrintProcessor))
    return ERROR_UNKNOWN_PRINTPROCESSOR;
  // Zero passes this test. For Priority it is stored as 1 further down, while a DefaultPriority of
  // 0 is stored as it is.
  if (info.Priority > MAX_PRIORITY || info.DefaultPriority > MAX_PRIORITY) return ERROR_INVALID_PRIORITY;
  std::vector<BYTE> devmode;
  if (info.pDevMode && !DevModeBytes(info.pDevMode, &devmode)) return ERROR_INVALID_PARAMETER;

  if (!port.empty()) key.SetString(u"Port", port);
  if (!driver.empty()) key.SetString(u"Printer Driver", driver);
  // Unlike the port and driver, these values are written whatever the caller passes. A caller that
  // wants to change one field should read level 2 first and send the whole structure back.
  key.SetString(u"Share Name", ToString(info.pShareName));
  key.SetString(u"Description", ToString(info.pComment));
  key.SetString(u"Location", ToString(info.pLocation));
  key.SetString(u"Separator File", ToString(info.pSepFile));
  key.SetString(u"Print Processor", kPrintProcessor);
  key.SetString(u"Datatype",
                info.pDatatype && *info.pDatatype ? ToString(info.pDatatype) : std::u16string(kDefaultDatatype));
  key.SetString(u"Parameters", ToString(info.pParameters));
  // A printer of this spooler is always a local one.
  key.SetDword(u"Attributes", (info.Attributes | PRINTER_ATTRIBUTE_LOCAL) & ~DWORD{PRINTER_ATTRIBUTE_NETWORK});
  key.SetDword(u"Priority", info.Priority ? info.Priority : 1);
  key.SetDword(u"Default Priority", info.DefaultPriority);
  key.SetDword(u"StartTime", info.StartTime);
  key.SetDword(u"UntilTime", info.UntilTime);
  // Without a devmode in the structure the stored one stays. Removing it takes SetPrinterW at
  // level 8 with a null pDevMode.
  if (!devmode.empty()) key.SetBinary(u"Default DevMode", devmode);
  return ERROR_SUCCESS;
}

}  // namespace

// A backslash separates keys in a registry path and can't be part of a key's name, so "A\B"
// becomes "A,B".
std::u16string PrinterKeyName(std::u16string_view printerName) {
  std::u16string out(printerName);
  std::replace(out.begin(), out.end(), u'\\', u',');
  return out;
}

std::u16string PrinterKeyPath(std::u16string_view printerName) {
  return JoinKey(kPrintersKey, PrinterKeyName(printerName));
}

// Gives back the recorded name instead of the caller's spelling, so that handles, jobs and
// per-user devmodes all go by one name. An invalid name and an absent printer both give nullopt,
// and it is left to the caller to choose the error code.
std::optional<std::u16string> FindPrinter(std::u16string_view name) {
  if (!ValidPrinterName(name)) return std::nullopt;
  Key key = Key::Open(HKEY_LOCAL_MACHINE, PrinterKeyPath(name), false);
  if (!key) return std::nullopt;
  return key.String(u"Name").value_or(std::u16string(name));
}

std::vector<std::u16string> ListPrinters() {
  std::vector<std::u16string> out;
  Key key = Key::Open(HKEY_LOCAL_MACHINE, kPrintersKey, false);
  if (!key) return out;
  for (const auto& sub : key.SubKeys()) {
    Key printer = Key::Open(key.get(), sub, false);
    // A subkey that can't be opened, for example because its printer was deleted after the keys
    // were listed, is passed over.
    if (printer) out.push_back(printer.String(u"Name").value_or(sub));
  }
  return out;
}

// The key is opened anew by name at each call and not held in the handle. A handle can therefore
// outlive its printer, and calls through it then fail here. The last error is already set, so
// callers just return FALSE.
Key OpenPrinterKey(const PrinterHandle& handle, bool write) {
  Key key = Key::Open(HKEY_LOCAL_MACHINE, PrinterKeyPath(handle.printerName), write);
  if (!key) SetLastError(ERROR_INVALID_PRINTER_NAME);
  return key;
}

// Copies the public part and the driver's private part that follows it. The length comes from the
// structure's own size fields, so the caller's buffer must really hold dmSize + dmDriverExtra
// bytes.
bool DevModeBytes(const DEVMODEW* devmode, std::vector<BYTE>* out) {
  // The size fields must lie inside the public part, and the public part
  // must reach at least to dmFields.
  if (!devmode || devmode->dmSize < offsetof(DEVMODEW, dmFields) + sizeof(DWORD)) return false;
  // For example, a dmSize of 220 and a dmDriverExtra of 100 copy 320 bytes. The check above
  // demands a dmSize of at least 76, since dmFields starts at byte 72 and takes four, so a
  // successful copy is never empty and callers can read empty as "none".
  const size_t total = size_t{devmode->dmSize} + devmode->dmDriverExtra;
  const BYTE* bytes = reinterpret_cast<const BYTE*>(devmode);
  out->assign(bytes, bytes + total);
  return true;
}

// Reads the registry directly, past the kept records. A missing printer and a printer without a
// devmode both give an empty vector.
std::vector<BYTE> GlobalDevMode(const std::u16string& printerName) {
  Key key = Key::Open(HKEY_LOCAL_MACHINE, PrinterKeyPath(printerName), false);
  if (!key) return {};
  return key.Binary(u"Default DevMode").value_or(std::vector<BYTE>());
}

// All of a user's devmodes lie under one key, with the printer's name as the name of the value.
std::vector<BYTE> PerUserDevMode(const std::u16string& printerName) {
  Key key = Key::Open(HKEY_CURRENT_USER, kPerUserDevModeKey, false);
  if (!key) return {};
  return key.Binary(printerName).value_or(std::vector<BYTE>());
}

}  // namespace qvplat::spooler

using namespace qvplat::spooler;

// The output handle is cleared first and the new one is registered only after the last check, so a
// failed call leaves null behind and no half-built handle in the table.
BOOL OpenPrinterW(LPWSTR pPrinterName, LPHANDLE phPrinter, LPPRINTER_DEFAULTSW pDefault) {
  if (!phPrinter) return Fail(ERROR_INVALID_PARAMETER);
  *phPrinter = nullptr;
  // ",XcvPort <port>" opens the transceive object of a port (XcvDataW).
  constexpr std::u16string_view kXcvPort = u",XcvPort ";
  // This is tested ahead of the ordinary name handling. It can't hide a real printer, because
  // ValidPrinterName refuses commas. The comparison is exact in case and spacing: ",XcvPort LPT1:"
  // gives the port "LPT1:".
  if (pPrinterName && std::u16string_view(pPrinterName).substr(0, kXcvPort.size()) == kXcvPort) {
    const std::u16string port(std::u16string_view(pPrinterName).substr(kXcvPort.size()));
    if (!PortExists(port)) return Fail(ERROR_UNKNOWN_PORT);
    auto xcv = std::make_shared<PrinterHandle>();
    // Marked as a server handle because no printer stands behind it; GetPrinterW, SetPrinterW and
    // DeletePrinter refuse such handles.
    xcv->server = true;
    xcv->xcvPort = port;
    xcv->access = SERVER_ACCESS_ADMINISTER;
    *phPrinter = qvplat::InsertHandle(xcv);
    return TRUE;
  }
  std::u16string name;
  if (!SplitName(ToString(pPrinterName), &name)) return Fail(ERROR_INVALID_PRINTER_NAME);

  auto handle = std::make_shared<PrinterHandle>();
  handle->server = name.empty();
  if (!handle->server) {
    auto recorded = FindPrinter(name);
    if (!recorded) return Fail(ERROR_INVALID_PRINTER_NAME);
    handle->printerName = *recorded;
  }
  ACCESS_MASK access = pDefault ? pDefault->DesiredAccess : 0;
  // No defaults, or a zero mask, ask for the least useful access, which needs no administrator.
  if (access == 0) access = handle->server ? SERVER_ACCESS_ENUMERATE : PRINTER_ACCESS_USE;
  // The generic rights have to be spelled out before the administrator check. GENERIC_ALL itself
  // shares no bit with kAdminRights and would pass unnoticed; mapped to PRINTER_ALL_ACCESS it is
  // caught.
  access = MapGeneric(access, handle->server);
  if ((access & kAdminRights) && !UserIsAdministrator()) return Fail(ERROR_ACCESS_DENIED);
  handle->access = access;
  if (pDefault && pDefault->pDatatype) handle->datatype = pDefault->pDatatype;
  if (pDefault && pDefault->pDevMode && !DevModeBytes(pDefault->pDevMode, &handle->devmode))
    return Fail(ERROR_INVALID_PARAMETER);
  *phPrinter = qvplat::InsertHandle(handle);
  return TRUE;
}

BOOL ClosePrinter(HANDLE hPrinter) {
  auto handle = GetPrinterHandle(hPrinter);
  if (!handle) return FALSE;
  // A document still open is ended, as if EndDocPrinter had been called.
  bool open = false;
  {
    // The lock covers only the look at the job. A std::mutex can't be taken twice by one thread,
    // so it must be free again before EndDocPrinter works on the same handle.
    std::lock_guard<std::mutex> guard(handle->lock);
    open = handle->job != nullptr;
  }
  // This has to come before RemoveHandle, since EndDocPrinter is given the handle value and must
  // still be able to find it.
  if (open) EndDocPrinter(hPrinter);
  return qvplat::RemoveHandle(hPrinter) ? TRUE : FALSE;
}

BOOL GetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD cbBuf, LPDWORD pcbNeeded) {
  auto handle = GetPrinterHandle(hPrinter);
  if (!handle) return FALSE;
  if (handle->server) return Fail(ERROR_INVALID_HANDLE);
  const size_t fixed = FixedSize(Level);
  if (fixed == 0) return Fail(ERROR_INVALID_LEVEL);
  PrinterRecord record;
  // The handle only stores a name, so this fails when the printer has been deleted since it was
  // opened.
  if (!LoadRecord(handle->printerName, &record)) return Fail(ERROR_INVALID_PRINTER_NAME);
  // A printer without a devmode of its own gives the driver's default at
  // levels 2 and 8, as the host platform's spooler asks the driver for it.
  // The driver builds it with calls of its own that come back here: those
  // get the stored state, so that the request does not recurse.
  static thread_local bool askingDriver = false;
  // Level 2 prefers the user's devmode, so the driver is asked only when both are empty. Level 8
  // reports the printer's devmode alone, so a user's own does not stop the question there. The
  // flag is per thread, so a request on one thread does not keep others from asking.
  if ((Level == 2 || Level == 8) && record.globalDevMode.empty() && (Level == 8 || record.userDevMode.empty()) &&
      !askingDriver) {
    // What the driver returns goes into this call's copy of the record only. It is neither written
    // to the registry nor kept, so the driver is asked again next time. Without a provider the
    // devmode stays empty.
    if (qvplat::PrinterDriverProvider* driver = qvplat::RegisteredPrinterDriverProvider()) {
      askingDriver = true;
      std::vector<BYTE> devmode;
      // An exception must not get past this point: it would leave askingDriver set for the rest of
      // the thread's life, and the callers of this C interface don't expect one.
      try {
        devmode = driver->DefaultDevmode(record.name, hPrinter);
      } catch (...) {
        devmode.clear();
      }
      askingDriver = false;
      const DWORD lastError = GetLastError();
      // Only a devmode whose own sizes describe exactly its bytes is handed on.
      if (devmode.size() >= offsetof(DEVMODEW, dmFields)) {
        // The sizes are copied out because the vector is just bytes. The length test above makes
        // sure that both fields, which lie before dmFields, can be read. Sizes of 220 and 100 need
        // exactly 320 bytes; with 321 the result is dropped and the call goes on without a
        // devmode.
        WORD dmSize = 0, dmDriverExtra = 0;
        std::memcpy(&dmSize, devmode.data() + offsetof(DEVMODEW, dmSize), sizeof(WORD));
        std::memcpy(&dmDriverExtra, devmode.data() + offsetof(DEVMODEW, dmDriverExtra), sizeof(WORD));
        if (dmSize >= offsetof(DEVMODEW, dmFields) && size_t{dmSize} + dmDriverExtra == devmode.size())
          record.globalDevMode = std::move(devmode);
      }
      SetLastError(lastError);
    }
  }
  Packer packer(fixed);
  PackRecord(packer, 0, Level, record);
  return FinishPacked(packer, pPrinter, cbBuf, pcbNeeded);
}

BOOL EnumPrintersW(DWORD Flags, LPCWSTR Name, DWORD Level, LPBYTE pPrinterEnum, DWORD cbBuf, LPDWORD pcbNeeded,
                   LPDWORD pcReturned) {
  if (!pcbNeeded || !pcReturned) return Fail(ERROR_INVALID_PARAMETER);
  *pcReturned = 0;
  // Levels 8 and 9 have a size in FixedSize but serve GetPrinterW only, so they are refused here
  // by name.
  if (Level != 1 && Level != 2 && Level != 4 && Level != 5) return Fail(ERROR_INVALID_LEVEL);
  bool local = (Flags & PRINTER_ENUM_LOCAL) != 0;
  if (Flags & PRINTER_ENUM_NAME) {
    std::u16string printer;
    // Only this computer may be named. "\\<this computer>\Laser" leaves "Laser" in printer and is
    // refused, as is another computer's name.
    if (!SplitName(ToString(Name), &printer) || !printer.empty()) return Fail(ERROR_INVALID_NAME);
    local = true;
  }
  // Connections to other computers' printers: this spooler has none.
  std::vector<PrinterRecord> records;
  // Flags that ask for neither local printers nor a name leave the list empty, and the call
  // succeeds with a count of zero.
  if (local) {
    for (const auto& name : ListPrinters()) {
      PrinterRecord record;
      // A printer deleted between the listing and this read is left out and does not fail the
      // whole call.
      if (LoadRecord(name, &record)) records.push_back(std::move(record));
    }
  }
  const size_t fixed = FixedSize(Level);
  // Callers index the result as an array, so the structures lie side by side at the front. If one
  // takes 24 bytes, three printers need a fixed area of 72, with records at 0, 24 and 48.
  Packer packer(fixed * records.size());
  // The driver is not asked for a default here, so level 2 can show no devmode for a printer where
  // GetPrinterW gives one.
  for (size_t i = 0; i < records.size(); ++i) PackRecord(packer, i * fixed, Level, records[i]);
  // On failure, such as a buffer that is too small, the count stays at the zero set above.
  if (!FinishPacked(packer, pPrinterEnum, cbBuf, pcbNeeded)) return FALSE;
  *pcReturned = static_cast<DWORD>(records.size());
  return TRUE;
}

BOOL SetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD Command) {
  auto handle = GetPrinterHandle(hPrinter);
  if (!handle) return FALSE;
  if (handle->server) return Fail(ERROR_INVALID_HANDLE);
  // The per-user devmode belongs to the user; everything else needs the
  // right to administer the printer.
  if (Level != 9 && !CanAdminister(*handle)) return Fail(ERROR_ACCESS_DENIED);
  // Level 9 passes through here as well, although it writes to another key, so a user's devmode
  // can't be set for a printer that no longer exists.
  Key key = OpenPrinterKey(*handle, true);
  if (!key) return FALSE;

  if (Level == 0) {
    // Pause and resume change one bit of the stored status and keep the others: 0x400 becomes
    // 0x401 when paused and 0x400 again when resumed. A purge writes the status back unchanged.
    DWORD status = key.Dword(u"Status").value_or(0);
    switch (Command) {
      case PRINTER_CONTROL_PAUSE:
        status |= PRINTER_STATUS_PAUSED;
        break;
      case PRINTER_CONTROL_RESUME:
        status &= ~DWORD{PRINTER_STATUS_PAUSED};
        break;
      case PRINTER_CONTROL_PURGE:
        DeleteJobsOfPrinter(handle->printerName);
        break;
      case PRINTER_CONTROL_SET_STATUS:
        if (!pPrinter) return Fail(ERROR_INVALID_PARAMETER);
        // This replaces the whole status, the paused bit included. The copy avoids relying on the
        // alignment of a byte pointer.
        std::memcpy(&status, pPrinter, sizeof(DWORD));
        break;
      default:
        return Fail(ERROR_INVALID_PRINTER_COMMAND);
    }
    key.SetDword(u"Status", status);
    return TRUE;
  }
  if (!pPrinter) return Fail(ERROR_INVALID_PARAMETER);
  // Commands belong to level 0; the other levels take data only.
  if (Command != 0) return Fail(ERROR_INVALID_PRINTER_COMMAND);

  // Renaming is not supported, because the name is also the registry key and the link to jobs and
  // user devmodes. A caller may leave the name null or send back the current one in any case, as
  // happens when it returns a structure it got from GetPrinterW.
  auto sameName = [&](LPCWSTR name) { return !name || EqualNoCase(name, handle->printerName); };
  switch (Level) {
    case 1: {
      const auto* info = reinterpret_cast<const PRINTER_INFO_1W*>(pPrinter);
      if (!sameName(info->pName)) return Fail(ERROR_NOT_SUPPORTED);
      key.SetString(u"Description", ToString(info->pComment));
      return TRUE;
    }
    case 2: {
      const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(pPrinter);
      if (!sameName(info->pPrinterName)) return Fail(ERROR_NOT_SUPPORTED);
      DWORD rc = WriteLevel2(key, *info, false);
      return rc == ERROR_SUCCESS ? TRUE : Fail(rc);
    }
    case 4: {
      const auto* info = reinterpret_cast<const PRINTER_INFO_4W*>(pPrinter);
      if (!sameName(info->pPrinterName)) return Fail(ERROR_NOT_SUPPORTED);
      // LOCAL (0x40) is forced on and NETWORK (0x10) off, as level 2 does. A caller's 0x18 is
      // stored as 0x48.
      key.SetDword(u"Attributes", (info->Attributes | PRINTER_ATTRIBUTE_LOCAL) & ~DWORD{PRINTER_ATTRIBUTE_NETWORK});
      return TRUE;
    }
    case 5: {
      const auto* info = reinterpret_cast<const PRINTER_INFO_5W*>(pPrinter);
      if (!sameName(info->pPrinterName)) return Fail(ERROR_NOT_SUPPORTED);
      if (info->pPortName && *info->pPortName) {
        // Checked before anything is written, so an unknown port leaves the attributes and
        // timeouts alone too. A null or empty port keeps the stored one.
        if (!PortExists(info->pPortName)) return Fail(ERROR_UNKNOWN_PORT);
        key.SetString(u"Port", info->pPortName);
      }
      key.SetDword(u"Attributes", (info->Attributes | PRINTER_ATTRIBUTE_LOCAL) & ~DWORD{PRINTER_ATTRIBUTE_NETWORK});
      key.SetDword(u"dnsTimeout", info->DeviceNotSelectedTimeout);
      key.SetDword(u"txTimeout", info->TransmissionRetryTimeout);
      return TRUE;
    }
    case 8: {
      const auto* info = reinterpret_cast<const PRINTER_INFO_8W*>(pPrinter);
      if (!info->pDevMode) {
        // Deleting a devmode that isn't there counts as success, since the wanted state is
        // reached. GetPrinterW then goes back to asking the driver.
        LONG rc = key.DeleteValue(u"Default DevMode");
        return (rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND) ? TRUE : Fail(static_cast<DWORD>(rc));
      }
      std::vector<BYTE> devmode;
      if (!DevModeBytes(info->pDevMode, &devmode)) return Fail(ERROR_INVALID_PARAMETER);
      LONG rc = key.SetBinary(u"Default DevMode", devmode);
      return rc == ERROR_SUCCESS ? TRUE : Fail(static_cast<DWORD>(rc));
    }
    case 9: {
      const auto* info = reinterpret_cast<const PRINTER_INFO_9W*>(pPrinter);
      // Created if needed, because a user who has not yet set a devmode may have no such key.
      Key user = Key::Create(HKEY_CURRENT_USER, kPerUserDevModeKey);
      if (!user) return Fail(ERROR_ACCESS_DENIED);
      if (!info->pDevMode) {
        // With the user's devmode gone, level 2 falls back to the printer's own.
        LONG rc = user.DeleteValue(handle->printerName);
        return (rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND) ? TRUE : Fail(static_cast<DWORD>(rc));
      }
      std::vector<BYTE> devmode;
      if (!DevModeBytes(info->pDevMode, &devmode)) return Fail(ERROR_INVALID_PARAMETER);
      LONG rc = user.SetBinary(handle->printerName, devmode);
      return rc == ERROR_SUCCESS ? TRUE : Fail(static_cast<DWORD>(rc));
    }
    default:
      return Fail(ERROR_INVALID_LEVEL);
  }
}

HANDLE AddPrinterW(LPCWSTR pName, DWORD Level, LPBYTE pPrinter) {
  std::u16string server;
  if (!SplitName(ToString(pName), &server) || !server.empty()) {
    SetLastError(ERROR_INVALID_NAME);
    return nullptr;
  }
  if (Level != 2) {
    SetLastError(ERROR_INVALID_LEVEL);
    return nullptr;
  }
  if (!pPrinter) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (!UserIsAdministrator()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(pPrinter);
  const std::u16string name = ToString(info->pPrinterName);
  if (!ValidPrinterName(name)) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return nullptr;
  }
  // WriteLevel2 checks the port and driver again, but testing them here keeps an ordinary mistake
  // from creating a key that must then be taken away.
  if (!PortExists(ToString(info->pPortName))) {
    SetLastError(ERROR_UNKNOWN_PORT);
    return nullptr;
  }
  if (!DriverExists(ToString(info->pDriverName))) {
    SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
    return nullptr;
  }
  LONG rc = ERROR_SUCCESS;
  bool created = false;
  // Creating the key is also the test for an existing printer. Looking first and creating later
  // would let two callers adding the same name both believe they were first.
  Key key = Key::Create(HKEY_LOCAL_MACHINE, PrinterKeyPath(name), &rc, &created);
  if (!key) {
    SetLastError(static_cast<DWORD>(rc));
    return nullptr;
  }
  // This must return without the cleanup further down: the key belongs to a printer that is
  // already there, and DeleteTree would destroy it.
  if (!created) {
    SetLastError(ERROR_PRINTER_ALREADY_EXISTS);
    return nullptr;
  }
  key.SetString(u"Name", name);
  key.SetDword(u"Status", 0);
  DWORD error = WriteLevel2(key, *info, true);
  if (error == ERROR_SUCCESS) {
    Key data = Key::Create(key.get(), kPrinterDataKey, &rc);
    if (!data) error = static_cast<DWORD>(rc);
  }
  if (error != ERROR_SUCCESS) {
    // Our own key is let go before its tree is deleted. The cleanup makes a failed addition leave
    // no partial printer for ListPrinters to find.
    key = Key();
    DeleteTree(HKEY_LOCAL_MACHINE, PrinterKeyPath(name));
    SetLastError(error);
    return nullptr;
  }
  auto handle = std::make_shared<PrinterHandle>();
  handle->printerName = name;
  // Full access is given without a further check, since only an administrator gets this far.
  handle->access = PRINTER_ALL_ACCESS;
  return qvplat::InsertHandle(handle);
}

BOOL DeletePrinter(HANDLE hPrinter) {
  auto handle = GetPrinterHandle(hPrinter);
  if (!handle) return FALSE;
  if (handle->server) return Fail(ERROR_INVALID_HANDLE);
  // Judged by the rights granted when the handle was opened, not by who is calling now.
  if (!(handle->access & (kDeleteRight | PRINTER_ACCESS_ADMINISTER))) return Fail(ERROR_ACCESS_DENIED);
  if (!FindPrinter(handle->printerName)) return Fail(ERROR_INVALID_PRINTER_NAME);
  // The jobs go first, while the printer's key still exists; deleting the key is the last step,
  // and its result is the one reported.
  DeleteJobsOfPrinter(handle->printerName);
  if (Key user = Key::Open(HKEY_CURRENT_USER, kPerUserDevModeKey, true)) user.DeleteValue(handle->printerName);
  // The handle itself stays registered. Its owner must still call ClosePrinter, and other calls
  // that look up the printer through it fail with ERROR_INVALID_PRINTER_NAME.
  LONG rc = DeleteTree(HKEY_LOCAL_MACHINE, PrinterKeyPath(handle->printerName));
  return rc == ERROR_SUCCESS ? TRUE : Fail(static_cast<DWORD>(rc));
}

namespace qvplat::test {

// Takes effect at the next query, even for a printer whose record is kept, because the bits are
// added during packing. The value is shared by the whole process, so a test should set it back to
// 0 when done.
void SetReportedPrinterAttributes(DWORD attributes) { qvplat::spooler::ReportedAttributesSlot() = attributes; }

}  // namespace qvplat::test
