// Printer drivers: installing a driver's record and files in the driver
// folder, and the DRIVER_INFO levels that report them as full paths.
#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>

#include "platform/registry/registry_dump.h"
#include "platform/spooler/spooler_internal.h"
#include "platform/win32.h"

namespace qvplat::spooler {
namespace {

// The last component of a platform path.
std::u16string FileName(std::u16string_view path) {
  // Both slash directions count as separators. A path that ends in one gives an empty name, which
  // ValidFileName then refuses.
  size_t slash = path.find_last_of(u"\\/");
  return std::u16string(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
}

// A colon counts as well, so a text with a drive letter is taken as a path and not looked up in
// the driver folders.
bool IsPath(std::u16string_view text) { return text.find_first_of(u"\\/:") != std::u16string_view::npos; }

// No environment means the default one. Otherwise only the spooler's single environment is
// accepted, without regard to case.
bool EnvironmentOk(LPCWSTR environment) {
  return !environment || !*environment || EqualNoCase(environment, kEnvironment);
}

// The name is joined to the driver folder, so `.` and `..` are refused: they would name that
// folder or its parent instead of a file in it.
bool ValidFileName(std::u16string_view name) {
  if (name.empty() || name == u"." || name == u"..") return false;
  for (char16_t c : name)
    if (c < 0x20 || c == u'<' || c == u'>' || c == u'"' || c == u'|' || c == u'?' || c == u'*') return false;
  return true;
}

// Brings one of the driver's files into the driver folder: a full path is
// copied there (unless it already is that file); a bare name must be in the
// driver folder already, or in the driver directory above it, from where it
// is copied. Returns the file's name in the driver folder.
DWORD InstallFile(std::u16string_view given, DWORD flags, std::u16string* installed) {
  const std::u16string name = FileName(given);
  if (!ValidFileName(name)) return ERROR_INVALID_PARAMETER;
  namespace fs = std::filesystem;
  const std::string target = HostPath(JoinKey(kDriverFolder, name));
  if (target.empty()) return ERROR_INVALID_PARAMETER;
  std::u16string source;
  if (IsPath(given)) {
    source = std::u16string(given);
  } else {
    std::error_code ec;
    // A bare name that is already in the driver folder is accepted as it is, without looking at
    // the copy flags or at a possibly newer file in the directory above.
    if (fs::is_regular_file(target, ec)) {
      *installed = name;
      return ERROR_SUCCESS;
    }
    source = JoinKey(kDriverDirectory, name);
  }
  const std::string from = HostPath(source);
  std::error_code ec;
  if (from.empty() || !fs::is_regular_file(from, ec)) return ERROR_FILE_NOT_FOUND;
  // A failure here is not tested on its own: the copy below then fails as well and sets `ec`
  // again.
  fs::create_directories(fs::path(target).parent_path(), ec);
  // Must precede the copy, because copy_file reports an error when source and target are the same
  // file. This happens when a caller passes the full path of a file already in the driver folder.
  if (fs::exists(target, ec) && fs::equivalent(from, target, ec)) {
    *installed = name;
    return ERROR_SUCCESS;
  }
  // With this flag a target that is as new as the source or newer is kept and still counts as
  // installed. Without it the target is overwritten whatever its age.
  if ((flags & APD_COPY_NEW_FILES) && fs::exists(target, ec) &&
      fs::last_write_time(target, ec) >= fs::last_write_time(from, ec)) {
    *installed = name;
    return ERROR_SUCCESS;
  }
  fs::copy_file(from, target, fs::copy_options::overwrite_existing, ec);
  if (ec) return ERROR_ACCESS_DENIED;
  *installed = name;
  return ERROR_SUCCESS;
}

// For `a`, NUL, `b`, NUL, NUL the pointer moves by 2 from `a` to `b`, by 2 again to the last NUL,
// and stops with two entries. The list must end in that second NUL, since nothing else bounds the
// scan. A null list gives no entries.
std::vector<std::u16string> SplitMulti(LPCWSTR list) {
  std::vector<std::u16string> out;
  if (!list) return out;
  // A double-NUL list; the scan stops at the empty string that ends it.
  for (const WCHAR* p = list; *p; p += std::char_traits<char16_t>::length(p) + 1) out.emplace_back(p);
  return out;
}

// What the spooler records about a driver.
struct DriverRecord {
  std::u16string name;
  DWORD version = 3;
  std::u16string driverPath;
  std::u16string dataFile;
  std::u16string configFile;
  std::u16string helpFile;
  std::vector<std::u16string> dependentFiles;
  std::u16string monitor;
  std::u16string datatype;
};

// A driver's record, kept per name while the registry's state stays the
// same (as the printers' records are): a run of the device configuration
// asks for it every time, each time ten registry reads.
struct KeptDriver {
  qvplat::RegistryState state;
  DriverRecord record;
};
// Bounds the memory used by kept records. Reaching the limit empties the whole map, which costs no
// more than reading the drivers again.
constexpr size_t kMaxKeptDrivers = 32;
std::mutex& KeptDriversLock() {
  static std::mutex lock;
  return lock;
}
// Use only with KeptDriversLock held. The map is allocated once and never freed, so no destructor
// runs on it at exit while another thread may still be using it. Its keys compare by exact case,
// so two spellings of one driver name take two entries.
std::map<std::u16string, KeptDriver>& KeptDrivers() {
  static auto* kept = new std::map<std::u16string, KeptDriver>;
  return *kept;
}

bool ReadDriver(const std::u16string& name, DriverRecord* record);

// Returns a kept record if the registry state has not changed since it was read, and otherwise
// reads the registry through ReadDriver. An empty name is refused at once, because joined to the
// drivers key it would not name a driver.
bool LoadDriver(const std::u16string& name, DriverRecord* record) {
  if (name.empty()) return false;
  const qvplat::RegistryState now = qvplat::CurrentRegistryState();
  if (now.Keepable()) {
    std::lock_guard<std::mutex> guard(KeptDriversLock());
    auto it = KeptDrivers().find(name);
    // A stale entry is not removed here; a successful read below replaces it if the new record can
    // be kept.
    if (it != KeptDrivers().end() && it->second.state == now) {
      *record = it->second.record;
      return true;
    }
  }
  // The state is taken before the read and compared after it. If the registry changed in between,
  // the record may mix old and new values: it is still returned to this caller but not kept, so
  // later calls do not get it.
  const qvplat::RegistryState before = qvplat::SettledRegistryState();
  if (!ReadDriver(name, record)) return false;
  if (before.Keepable() && qvplat::CurrentRegistryState() == before) {
    std::lock_guard<std::mutex> guard(KeptDriversLock());
    auto& kept = KeptDrivers();
    // The size is tested before the insertion, so the map never holds more than 32 records. With
    // 32 present, even refreshing one of them clears the rest.
    if (kept.size() >= kMaxKeptDrivers) kept.clear();
    kept.insert_or_assign(name, KeptDriver{before, *record});
  }
  return true;
}

// Fails only when the driver's key does not open. Missing values get defaults, so a sparse record
// still loads: the name falls back to the key name, the version to 3, and the texts to empty. Each
// field is assigned, so nothing from an earlier use of `record` remains.
bool ReadDriver(const std::u16string& name, DriverRecord* record) {
  Key key = Key::Open(HKEY_LOCAL_MACHINE, JoinKey(kDriversKey, name), false);
  if (!key) return false;
  record->name = key.String(u"Name").value_or(name);
  record->version = key.Dword(u"Version").value_or(3);
  record->driverPath = key.String(u"Driver").value_or(u"");
  record->dataFile = key.String(u"Data File").value_or(u"");
  record->configFile = key.String(u"Configuration File").value_or(u"");
  record->helpFile = key.String(u"Help File").value_or(u"");
  record->dependentFiles = key.MultiString(u"Dependent Files");
  record->monitor = key.String(u"Monitor").value_or(u"");
  record->datatype = key.String(u"Datatype").value_or(u"");
  return true;
}

// A recorded file name as the full path the DRIVER_INFO levels report; an
// empty name gives no path.
std::optional<std::u16string> FullPath(const std::u16string& name) {
  if (name.empty()) return std::nullopt;
  return JoinKey(kDriverFolder, name);
}

// The driver of the printer behind a handle.
bool DriverOfHandle(HANDLE hPrinter, LPCWSTR environment, DriverRecord* record) {
  auto handle = GetPrinterHandle(hPrinter);
  if (!handle) return false;
  if (handle->server) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  if (!EnvironmentOk(environment)) {
    SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
    return false;
  }
  Key key = OpenPrinterKey(*handle, false);
  if (!key) return false;
  if (!LoadDriver(key.String(u"Printer Driver").value_or(u""), record)) {
    SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
    return false;
  }
  return true;
}

// The length is passed explicitly, so `size` counts no NUL and the string has exactly the
// converted bytes. A failed conversion gives an empty string.
std::string Narrow(const std::u16string& text) {
  if (text.empty()) return std::string();
  int size = WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(size > 0 ? static_cast<size_t>(size) : 0, '\0');
  if (size > 0)
    WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
  return out;
}

}  // namespace

}  // namespace qvplat::spooler

using namespace qvplat::spooler;

// The folder that InstallFile copies into, as opposed to the directory above it that
// GetPrinterDriverDirectoryW reports.
std::u16string qvplat::DriverFolder() { return std::u16string(kDriverFolder); }

// Validates everything it can first, then installs the files, and writes the registry record last.
// A record is therefore written only once each file it names is in the driver folder.
BOOL AddPrinterDriverExW(LPCWSTR pName, DWORD Level, LPBYTE pDriverInfo, DWORD dwFileCopyFlags) {
  if (pName && *pName) {
    // Only this computer's own spooler.
    std::u16string name(pName);
    if (!(name.size() > 2 && name[0] == u'\\' && name[1] == u'\\' &&
          EqualNoCase(name.substr(2), qvplat::ComputerName())))
      return Fail(ERROR_INVALID_NAME);
  }
  if (Level != 2 && Level != 3) return Fail(ERROR_INVALID_LEVEL);
  if (!pDriverInfo) return Fail(ERROR_INVALID_PARAMETER);
  if (!UserIsAdministrator()) return Fail(ERROR_ACCESS_DENIED);
  // DRIVER_INFO_3 begins with the fields of DRIVER_INFO_2.
  const auto* info2 = reinterpret_cast<const DRIVER_INFO_2W*>(pDriverInfo);
  // Null for level 2, where the caller's structure ends after the shared fields. The level 3
  // fields must be read through this pointer only after testing it.
  const auto* info3 = Level == 3 ? reinterpret_cast<const DRIVER_INFO_3W*>(pDriverInfo) : nullptr;
  const std::u16string name = ToString(info2->pName);
  // The name becomes one registry key under the drivers key. A backslash would split it into
  // nested keys, and 255 characters is the limit for a key name.
  if (name.empty() || name.size() > 255 || name.find(u'\\') != std::u16string::npos)
    return Fail(ERROR_INVALID_PARAMETER);
  if (!EnvironmentOk(info2->pEnvironment)) return Fail(ERROR_INVALID_ENVIRONMENT);
  if (info2->cVersion != 3) return Fail(ERROR_INVALID_PARAMETER);
  if (!info2->pDriverPath || !*info2->pDriverPath || !info2->pDataFile || !*info2->pDataFile || !info2->pConfigFile ||
      !*info2->pConfigFile)
    return Fail(ERROR_INVALID_PARAMETER);

  DriverRecord record;
  record.name = name;
  // `rc` carries the first failure: each later step runs only while it is still ERROR_SUCCESS, so
  // the error returned belongs to the first file that could not be installed.
  DWORD rc = InstallFile(info2->pDriverPath, dwFileCopyFlags, &record.driverPath);
  if (rc == ERROR_SUCCESS) rc = InstallFile(info2->pDataFile, dwFileCopyFlags, &record.dataFile);
  if (rc == ERROR_SUCCESS) rc = InstallFile(info2->pConfigFile, dwFileCopyFlags, &record.configFile);
  if (info3) {
    if (rc == ERROR_SUCCESS && info3->pHelpFile && *info3->pHelpFile)
      rc = InstallFile(info3->pHelpFile, dwFileCopyFlags, &record.helpFile);
    for (const auto& file : SplitMulti(info3->pDependentFiles)) {
      if (rc != ERROR_SUCCESS) break;
      std::u16string installed;
      rc = InstallFile(file, dwFileCopyFlags, &installed);
      record.dependentFiles.push_back(installed);
    }
    record.monitor = ToString(info3->pMonitorName);
    record.datatype = ToString(info3->pDefaultDataType);
  }
  if (rc != ERROR_SUCCESS) return Fail(rc);

  LONG error = ERROR_SUCCESS;
  // An existing driver of this name is updated in place. Empty fields are written too, so that a
  // help file or monitor from an earlier installation does not survive in the record.
  Key key = Key::Create(HKEY_LOCAL_MACHINE, JoinKey(kDriversKey, name), &error);
  if (!key) return Fail(static_cast<DWORD>(error));
  key.SetString(u"Name", name);
  key.SetDword(u"Version", 3);
  key.SetString(u"Driver", record.driverPath);
  key.SetString(u"Data File", record.dataFile);
  key.SetString(u"Configuration File", record.configFile);
  key.SetString(u"Help File", record.helpFile);
  key.SetMultiString(u"Dependent Files", record.dependentFiles);
  key.SetString(u"Monitor", record.monitor);
  key.SetString(u"Datatype", record.datatype);
  return TRUE;
}

// The plain call has no flags parameter, so it uses the mode in which files already as new or
// newer are kept.
BOOL AddPrinterDriverW(LPCWSTR pName, DWORD Level, LPBYTE pDriverInfo) {
  return AddPrinterDriverExW(pName, Level, pDriverInfo, APD_COPY_NEW_FILES);
}

// Deletes only the registry record; the driver's files stay in the driver folder. Every printer is
// checked first, without regard to case, because a printer that still named the driver would
// afterwards fail in DriverOfHandle.
BOOL DeletePrinterDriverW(LPCWSTR pName, LPCWSTR pEnvironment, LPCWSTR pDriverName) {
  if (pName && *pName) return Fail(ERROR_INVALID_NAME);
  if (!EnvironmentOk(pEnvironment)) return Fail(ERROR_INVALID_ENVIRONMENT);
  if (!UserIsAdministrator()) return Fail(ERROR_ACCESS_DENIED);
  DriverRecord record;
  if (!LoadDriver(ToString(pDriverName), &record)) return Fail(ERROR_UNKNOWN_PRINTER_DRIVER);
  for (const auto& printer : ListPrinters()) {
    Key key = Key::Open(HKEY_LOCAL_MACHINE, PrinterKeyPath(printer), false);
    if (key && EqualNoCase(key.String(u"Printer Driver").value_or(u""), record.name))
      return Fail(ERROR_PRINTER_DRIVER_IN_USE);
  }
  LONG rc = DeleteTree(HKEY_LOCAL_MACHINE, JoinKey(kDriversKey, record.name));
  return rc == ERROR_SUCCESS ? TRUE : Fail(static_cast<DWORD>(rc));
}

// The structure comes first in the packed block and the texts it points to are added by field
// offset. The level is tested before the handle, so a bad level is reported even for a bad handle.
BOOL GetPrinterDriverW(HANDLE hPrinter, LPCWSTR pEnvironment, DWORD Level, LPBYTE pDriverInfo, DWORD cbBuf,
                       LPDWORD pcbNeeded) {
  if (Level < 1 || Level > 3) return Fail(ERROR_INVALID_LEVEL);
  DriverRecord r;
  if (!DriverOfHandle(hPrinter, pEnvironment, &r)) return FALSE;
  const std::u16string environment(kEnvironment);
  if (Level == 1) {
    Packer packer(sizeof(DRIVER_INFO_1W));
    packer.String(offsetof(DRIVER_INFO_1W, pName), r.name);
    return FinishPacked(packer, pDriverInfo, cbBuf, pcbNeeded);
  }
  Packer packer(Level == 2 ? sizeof(DRIVER_INFO_2W) : sizeof(DRIVER_INFO_3W));
  DRIVER_INFO_3W fixed = {};
  fixed.cVersion = r.version;
  // Only the version is set through the fixed part; the pointers start as null and are filled by
  // the packer calls below. Level 2 needs its own structure, since writing the longer level 3 one
  // would run past the space reserved for it.
  if (Level == 2) {
    DRIVER_INFO_2W two = {};
    two.cVersion = r.version;
    packer.PutFixed(0, two);
  } else {
    packer.PutFixed(0, fixed);
  }
  // DRIVER_INFO_2 and _3 share their first six fields.
  packer.String(offsetof(DRIVER_INFO_3W, pName), r.name);
  packer.String(offsetof(DRIVER_INFO_3W, pEnvironment), environment);
  auto driver = FullPath(r.driverPath), data = FullPath(r.dataFile), config = FullPath(r.configFile);
  // A file that is not recorded is passed as null rather than as an empty text.
  packer.String(offsetof(DRIVER_INFO_3W, pDriverPath), driver ? &*driver : nullptr);
  packer.String(offsetof(DRIVER_INFO_3W, pDataFile), data ? &*data : nullptr);
  packer.String(offsetof(DRIVER_INFO_3W, pConfigFile), config ? &*config : nullptr);
  if (Level == 3) {
    auto help = FullPath(r.helpFile);
    packer.String(offsetof(DRIVER_INFO_3W, pHelpFile), help ? &*help : nullptr);
    // The list laid out as the packer lays out a list of texts, in one
    // buffer: a driver names dozens of files, and a run of the device
    // configuration asks for them every time.
    if (!r.dependentFiles.empty()) {
      std::u16string all;
      for (const auto& file : r.dependentFiles) {
        all += kDriverFolder;
        if (!file.empty()) all += u'\\';
        all += file;
        all += u'\0';
      }
      all += u'\0';
      // The size is in bytes and includes the NUL after each path and the extra one that ends the
      // list. With no dependent files the whole block is skipped and no text is added.
      packer.Bytes(offsetof(DRIVER_INFO_3W, pDependentFiles), all.data(), all.size() * sizeof(char16_t),
                   sizeof(char16_t), false);
    }
    packer.String(offsetof(DRIVER_INFO_3W, pMonitorName), r.monitor.empty() ? nullptr : &r.monitor);
    packer.String(offsetof(DRIVER_INFO_3W, pDefaultDataType), r.datatype.empty() ? nullptr : &r.datatype);
  }
  return FinishPacked(packer, pDriverInfo, cbBuf, pcbNeeded);
}

// Has the same layout steps as the wide call with the ANSI structures. The texts are converted
// before packing, so the needed size reflects their ANSI length, which in a multi-byte code page
// can differ from the character count.
BOOL GetPrinterDriverA(HANDLE hPrinter, LPCSTR pEnvironment, DWORD Level, LPBYTE pDriverInfo, DWORD cbBuf,
                       LPDWORD pcbNeeded) {
  if (Level < 1 || Level > 3) return Fail(ERROR_INVALID_LEVEL);
  std::u16string environment;
  if (pEnvironment && *pEnvironment) {
    int size = MultiByteToWideChar(CP_ACP, 0, pEnvironment, -1, nullptr, 0);
    if (size <= 0) return Fail(ERROR_INVALID_PARAMETER);
    environment.assign(static_cast<size_t>(size), u'\0');
    MultiByteToWideChar(CP_ACP, 0, pEnvironment, -1, environment.data(), size);
    environment.resize(static_cast<size_t>(size - 1));
  }
  DriverRecord r;
  if (!DriverOfHandle(hPrinter, environment.empty() ? nullptr : environment.c_str(), &r)) return FALSE;
  if (Level == 1) {
    Packer packer(sizeof(DRIVER_INFO_1A));
    const std::string name = Narrow(r.name);
    packer.Narrow(offsetof(DRIVER_INFO_1A, pName), &name);
    return FinishPacked(packer, pDriverInfo, cbBuf, pcbNeeded);
  }
  Packer packer(Level == 2 ? sizeof(DRIVER_INFO_2A) : sizeof(DRIVER_INFO_3A));
  DRIVER_INFO_2A fixed = {};
  fixed.cVersion = r.version;
  // The level 2 structure serves both levels here, because the version lies in the part they
  // share. The level 3 offsets used below for the first fields are valid for level 2 for the same
  // reason.
  packer.PutFixed(0, fixed);
  // Joins first and converts the full path in one go; an empty name gives no path, as in FullPath.
  auto narrowPath = [](const std::u16string& file) {
    return file.empty() ? std::optional<std::string>()
                        : std::optional<std::string>(Narrow(JoinKey(kDriverFolder, file)));
  };
  const std::string name = Narrow(r.name), env = Narrow(std::u16string(kEnvironment));
  const auto driver = narrowPath(r.driverPath), data = narrowPath(r.dataFile), config = narrowPath(r.configFile);
  packer.Narrow(offsetof(DRIVER_INFO_3A, pName), &name);
  packer.Narrow(offsetof(DRIVER_INFO_3A, pEnvironment), &env);
  packer.Narrow(offsetof(DRIVER_INFO_3A, pDriverPath), driver ? &*driver : nullptr);
  packer.Narrow(offsetof(DRIVER_INFO_3A, pDataFile), data ? &*data : nullptr);
  packer.Narrow(offsetof(DRIVER_INFO_3A, pConfigFile), config ? &*config : nullptr);
  if (Level == 3) {
    const auto help = narrowPath(r.helpFile);
    packer.Narrow(offsetof(DRIVER_INFO_3A, pHelpFile), help ? &*help : nullptr);
    std::vector<std::string> dependent;
    for (const auto& file : r.dependentFiles) dependent.push_back(Narrow(JoinKey(kDriverFolder, file)));
    packer.NarrowMulti(offsetof(DRIVER_INFO_3A, pDependentFiles), dependent, true);
    const std::string monitor = Narrow(r.monitor), datatype = Narrow(r.datatype);
    // The test is on the wide text, so a field is null exactly when the record has nothing for it.
    packer.Narrow(offsetof(DRIVER_INFO_3A, pMonitorName), r.monitor.empty() ? nullptr : &monitor);
    packer.Narrow(offsetof(DRIVER_INFO_3A, pDefaultDataType), r.datatype.empty() ? nullptr : &datatype);
  }
  return FinishPacked(packer, pDriverInfo, cbBuf, pcbNeeded);
}

// Reports the directory in which InstallFile looks for bare names that are not in the driver
// folder yet. An installer can thus copy its files here and then pass only their names to
// AddPrinterDriverW.
BOOL GetPrinterDriverDirectoryW(LPCWSTR pName, LPCWSTR pEnvironment, DWORD Level, LPBYTE pDriverDirectory, DWORD cbBuf,
                                LPDWORD pcbNeeded) {
  if (pName && *pName) {
    std::u16string name(pName);
    if (!(name.size() > 2 && name[0] == u'\\' && name[1] == u'\\' &&
          EqualNoCase(name.substr(2), qvplat::ComputerName())))
      return Fail(ERROR_INVALID_NAME);
  }
  if (!EnvironmentOk(pEnvironment)) return Fail(ERROR_INVALID_ENVIRONMENT);
  if (Level != 1) return Fail(ERROR_INVALID_LEVEL);
  if (!pcbNeeded) return Fail(ERROR_INVALID_PARAMETER);
  const std::u16string folder(kDriverDirectory);
  // In bytes with the NUL, so a folder of 10 characters needs 22. The size is stored before the
  // buffer test, which lets a first call with a null buffer ask for it.
  const DWORD needed = static_cast<DWORD>((folder.size() + 1) * 2);
  *pcbNeeded = needed;
  if (!pDriverDirectory || cbBuf < needed) return Fail(ERROR_INSUFFICIENT_BUFFER);
  std::memcpy(pDriverDirectory, folder.c_str(), needed);
  return TRUE;
}
