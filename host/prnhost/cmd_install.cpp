// prnhost install: installs a printer from a model folder of the host file
// system, as the platform's printer installation does: the driver's files go
// into the driver folder, the driver and the port are added, then the printer.
// The folder's manifest "model.ini" names the driver, the printer's default
// name and the files' roles (docs/platform.md, "Spooler").
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/core/core_forms.h"
#include "host/prnhost/command.h"
#include "host/prnhost/session.h"
#include "host/prnhost/ui/ui_command.h"
#include "langmon/lmnames.h"
#include "platform/internal.h"
#include "platform/win32.h"
#include "platform/winspool.h"

namespace prnhost {

// Turns a model folder into an installed printer. Manifest parses model.ini, Installer maps each
// role it names to one source file, and RunInstall copies these files and adds the driver, the
// port, the optional language monitor and the printer, in that order. Failures before the printer
// exists are thrown and end the command, without taking back the steps already done. A repeated
// install passes over what is already there, and only a newly added printer gets its forms and the
// initialize event.
std::string SpoolerErrorText(DWORD error);

namespace {

namespace fs = std::filesystem;

std::string LowerCase(std::string text) {
  // The cast matters because std::tolower is undefined for negative char values, which bytes above
  // 127 can be.
  for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Text of blanks alone gives an empty string. Trimming '\r' as well lets a manifest with CRLF line
// ends parse like one with LF.
std::string TrimBlanks(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return std::string();
  const size_t last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// The added comma flushes the last word. Runs of separators yield no empty words, so "a.dll,
// b.dll" gives two names. A blank separates too, so a name in such a list cannot contain one.
std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> out;
  std::string word;
  for (char c : text + ",") {
    if (c == ',' || c == ' ' || c == '\t') {
      if (!word.empty()) out.push_back(word);
      word.clear();
    } else {
      word.push_back(c);
    }
  }
  return out;
}

// The manifest: sections and keys without regard to case.
class Manifest {
 public:
  explicit Manifest(const fs::path& path) {
    std::ifstream in(path);
    if (!in) throw CommandError{"cannot read " + path.string()};
    std::string line, section;
    int number = 0;
    while (std::getline(in, line)) {
      ++number;
      line = TrimBlanks(line);
      // Only a whole line can be a remark; a ';' or '#' after a value stays part of the value.
      if (line.empty() || line[0] == ';' || line[0] == '#') continue;
      if (line.front() == '[') {
        if (line.back() != ']') throw CommandError{path.string() + ":" + std::to_string(number) + ": bad section line"};
        // Dropping two characters removes both brackets, so "[ Driver ]" becomes "driver". Section
        // names are folded here, and Get must fold its argument the same way.
        section = LowerCase(TrimBlanks(line.substr(1, line.size() - 2)));
        continue;
      }
      const size_t equals = line.find('=');
      if (equals == std::string::npos || section.empty())
        throw CommandError{path.string() + ":" + std::to_string(number) + ": expected key=value in a section"};
      // The value may itself contain '=', since the line is cut at the first one. Entries are
      // appended, so a section that appears twice is merged and a repeated key is kept in file
      // order.
      entries_[section].emplace_back(TrimBlanks(line.substr(0, equals)), TrimBlanks(line.substr(equals + 1)));
    }
  }
  // A missing section, a missing key and an empty value all come back as an empty string, so
  // callers cannot tell them apart. Of a repeated key the first one wins.
  std::string Get(const std::string& section, const std::string& key) const {
    auto it = entries_.find(LowerCase(section));
    if (it == entries_.end()) return std::string();
    for (const auto& [k, v] : it->second)
      if (LowerCase(k) == LowerCase(key)) return v;
    return std::string();
  }
  // An empty value counts as missing, so what this returns is never empty.
  std::string Require(const std::string& section, const std::string& key) const {
    std::string value = Get(section, key);
    if (value.empty()) throw CommandError{"model.ini has no " + key + "= in [" + section + "]"};
    return value;
  }

 private:
  // Maps the lower-case section name to its pairs in file order; keys keep their spelling and are
  // folded when compared.
  std::map<std::string, std::vector<std::pair<std::string, std::string>>> entries_;
};

bool HasWildcard(const std::string& text) { return text.find_first_of("*?") != std::string::npos; }

// Shell-style matching of a file name, without regard to case.
bool Matches(const std::string& pattern, const std::string& name) {
  // star is the place of the latest '*' and mark the name position where its run ends. On a
  // mismatch the '*' takes one character more and matching resumes behind it. With "*.ppd" and
  // "a.b.ppd", the first dot matches but 'b' fails against 'p', so the '*' grows until it covers
  // "a.b" and ".ppd" fits the rest.
  const std::string p = LowerCase(pattern), n = LowerCase(name);
  size_t pi = 0, ni = 0, star = std::string::npos, mark = 0;
  while (ni < n.size()) {
    if (pi < p.size() && (p[pi] == '?' || p[pi] == n[ni])) {
      ++pi;
      ++ni;
    } else if (pi < p.size() && p[pi] == '*') {
      // At first the '*' takes no characters, so it can also match an empty run.
      star = pi++;
      mark = ni;
    } else if (star != std::string::npos) {
      pi = star + 1;
      // Only the latest '*' has to be retried: giving an earlier one more characters could not
      // lead to a match that this one misses.
      ni = ++mark;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  // The name is used up here, so it matches only if nothing but stars was left in the pattern.
  return pi == p.size();
}

// A file of the driver: its name in the driver folder and where it comes from.
struct DriverFile {
  // This can differ from the source's file name: a file found under a [Sources] name is still
  // installed under the name the manifest's role uses.
  std::string name;
  fs::path source;
};

// Finds files but copies none; the functions below copy what Resolve returns. The list of the
// model folder is read once, in the constructor, so files added later are not seen by patterns.
class Installer {
 public:
  Installer(const fs::path& folder, const Manifest& manifest, std::vector<fs::path> pluginFolders)
      : folder_(folder), manifest_(manifest), pluginFolders_(std::move(pluginFolders)) {
    // Only regular files directly in the folder count; subfolders are not entered.
    for (const auto& entry : fs::directory_iterator(folder_))
      if (entry.is_regular_file()) folderFiles_.push_back(entry.path().filename().string());
    // Directory iteration has no fixed order. Sorting makes the list of dependent files and the
    // printout the same on each run.
    std::sort(folderFiles_.begin(), folderFiles_.end(),
              [](const std::string& a, const std::string& b) { return LowerCase(a) < LowerCase(b); });
  }

  const std::vector<std::string>& FolderFiles() const { return folderFiles_; }

  // The file a role names: a pattern chooses one file of the model folder;
  // a name is looked up in the model folder, then in the plug-in folders,
  // under the source names [Sources] gives it.
  std::optional<DriverFile> Resolve(const std::string& value, const std::string& role, bool required) const {
    // A role without a value is an error only if it is required; an optional one gives an empty
    // result.
    if (value.empty()) {
      if (required) throw CommandError{"model.ini names no " + role};
      return std::nullopt;
    }
    if (HasWildcard(value)) {
      std::vector<std::string> found;
      for (const auto& file : folderFiles_)
        if (Matches(value, file)) found.push_back(file);
      // An ambiguous pattern is refused even for an optional role, as picking one file would
      // depend on sort order.
      if (found.size() > 1)
        throw CommandError{role + " '" + value + "' matches more than one file of " + folder_.string()};
      if (found.empty()) {
        if (required) throw CommandError{"no file of " + folder_.string() + " matches " + role + " '" + value + "'"};
        return std::nullopt;
      }
      // A pattern has no name of its own to install under, so the file keeps the name it has in
      // the folder.
      return DriverFile{found[0], folder_ / found[0]};
    }
    // With "x.dll=a.so, b.so" in [Sources], a.so and then b.so are looked for, and the one found
    // is installed as x.dll. The name x.dll itself is tried only when [Sources] has no entry for
    // it.
    std::vector<std::string> sources = SplitList(manifest_.Get("Sources", value));
    if (sources.empty()) sources.push_back(value);
    std::vector<fs::path> places = {folder_};
    places.insert(places.end(), pluginFolders_.begin(), pluginFolders_.end());
    // Folders form the outer loop, so the second source name in the model folder wins over the
    // first one in a plug-in folder.
    for (const auto& place : places)
      for (const auto& source : sources)
        if (auto path = FindIn(place, source)) return DriverFile{value, *path};
    if (!required) return std::nullopt;
    std::string searched;
    for (const auto& place : places) searched += "\n  " + place.string();
    throw CommandError{role + " '" + value + "' (" + Join(sources) + ") was not found in:" + searched +
                       "\n(--plugins DIR names the folder of the built plug-ins)"};
  }

 private:
  static std::optional<fs::path> FindIn(const fs::path& place, const std::string& name) {
    // With an error code, a folder that does not exist or cannot be opened simply holds no match,
    // so a stale entry in the plug-in path does not stop the search.
    std::error_code ec;
    // The exact spelling is tried first; the scan behind it finds names that differ only in case,
    // which a host file system may keep apart.
    if (fs::is_regular_file(place / name, ec)) return place / name;
    for (const auto& entry : fs::directory_iterator(place, ec))
      if (entry.is_regular_file(ec) && LowerCase(entry.path().filename().string()) == LowerCase(name))
        return entry.path();
    return std::nullopt;
  }
  static std::string Join(const std::vector<std::string>& words) {
    std::string out;
    for (const auto& w : words) out += (out.empty() ? "" : ", ") + w;
    return out;
  }

  fs::path folder_;
  // A reference, so the manifest must outlive the installer; RunInstall declares it first.
  const Manifest& manifest_;
  std::vector<fs::path> pluginFolders_;
  std::vector<std::string> folderFiles_;
};

// The order is the search order of Resolve: --plugins, then the environment variable, then the
// program's own folder. An earlier folder therefore overrides a later one.
std::vector<fs::path> PluginFolders(const Args& args) {
  std::vector<fs::path> out;
  auto addList = [&](const std::string& list) {
    size_t start = 0;
    // Start may equal the size, as after the colon of "a:", where substr still gives a valid empty
    // item. Empty items are dropped, so "a::b" gives a and b.
    while (start <= list.size()) {
      size_t colon = list.find(':', start);
      std::string item = list.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
      if (!item.empty()) out.emplace_back(item);
      if (colon == std::string::npos) break;
      start = colon + 1;
    }
  };
  if (auto plugins = args.Option("--plugins")) addList(*plugins);
  if (const char* env = std::getenv("QV_PLUGIN_PATH"); env && *env) addList(env);
  char self[4096] = {};
  // readlink writes no terminator, so the string is built from the returned length. If it fails,
  // the program's folder is just left out.
  const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
  if (length > 0) out.push_back(fs::path(std::string(self, static_cast<size_t>(length))).parent_path());
  return out;
}

std::u16string W(const std::string& text) { return qvplat::FromUtf8(text); }

// The file is stored under its role name, not the source's name. FALSE lets CopyFileW overwrite,
// which a repeated install needs to refresh the files.
void CopyIntoDriverFolder(const DriverFile& file) {
  const std::u16string target = qvplat::DriverFolder() + u"\\" + W(file.name);
  // The source may be relative to the working directory, so it is made absolute before it is
  // turned into a platform path.
  const std::u16string source = qvplat::WindowsPath(fs::absolute(file.source).string());
  if (!CopyFileW(source.c_str(), target.c_str(), FALSE))
    throw CommandError{"cannot copy " + file.source.string() + " into the driver folder (error " +
                       std::to_string(GetLastError()) + ")"};
}

// The language monitor and status monitoring: the driver's monitor module
// goes into the system folder and is registered under the manifest's
// monitor name; the manager stand-in goes there under the manager's module
// name; the driver is registered for status monitoring.
const std::u16string kSystemFolderForMonitors = u"C:\\Windows\\System32";

void CopyIntoSystemFolder(const DriverFile& file, const std::string& name) {
  std::error_code ec;
  // The error code is not read: if the folder could not be made, the copy below fails and reports
  // it.
  fs::create_directories(qvplat::HostPath(kSystemFolderForMonitors), ec);
  const std::u16string target = kSystemFolderForMonitors + u"\\" + W(name);
  const std::u16string source = qvplat::WindowsPath(fs::absolute(file.source).string());
  if (!CopyFileW(source.c_str(), target.c_str(), FALSE))
    throw CommandError{"cannot copy " + file.source.string() + " into the system folder (error " +
                       std::to_string(GetLastError()) + ")"};
}

// Copies the module before it registers the monitor that names it, and returns the module's name
// for the final printout. A monitor that is already registered is accepted, so installing again
// works.
std::string InstallLanguageMonitor(const Manifest& manifest, const Installer& installer, const std::string& monitor) {
  std::string module = manifest.Get("Model", "MonitorModule");
  if (module.empty()) module = "prnlangmon.dll";
  // The result can be dereferenced because a required role either gives a file or throws.
  const DriverFile file = *installer.Resolve(module, "MonitorModule", true);
  CopyIntoSystemFolder(file, module);
  // The structure holds plain writable pointers, so these strings must be variables that live
  // through the call.
  std::u16string wName = W(monitor), wModule = W(module);
  MONITOR_INFO_2W info{wName.data(), nullptr, wModule.data()};
  if (!AddMonitorW(nullptr, 2, reinterpret_cast<LPBYTE>(&info)) &&
      GetLastError() != ERROR_PRINT_MONITOR_ALREADY_INSTALLED)
    throw CommandError{"cannot add monitor '" + monitor + "': " + SpoolerErrorText(GetLastError())};
  return module;
}

// The manager is optional: if it is found in none of the folders, nothing is copied and the
// installation goes on.
void InstallStatusManager(const Installer& installer) {
  const std::string module = qvplat::ToUtf8(qvlm::kManagerModule);
  if (auto file = installer.Resolve(module, "status-monitor manager", false)) CopyIntoSystemFolder(*file, module);
}

// The key for the driver is itself the registration, as no value is written here. RegCreateKeyExW
// also makes missing parent keys and opens an existing key, so a second install succeeds.
void RegisterStatusMonitoring(const std::string& driverName) {
  const std::u16string path = std::u16string(qvlm::kStatusPrintersKey) + u"\\" + W(driverName) + u"\\" +
                              std::u16string(qvlm::kStatusVariablesKey);
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    throw CommandError{"cannot register the driver for status monitoring"};
  RegCloseKey(key);
}

// A loopback HOST:PORT for a USB port's virtual device.
std::u16string CheckedDevice(const std::string& device, const std::string& portName) {
  // Taken from the last colon. Without one, host stays empty and end stays null, and the check
  // below refuses the text.
  const size_t colon = device.rfind(':');
  const std::string host = colon == std::string::npos ? std::string() : device.substr(0, colon);
  char* end = nullptr;
  const unsigned long number = colon == std::string::npos ? 0 : std::strtoul(device.c_str() + colon + 1, &end, 10);
  // A stray character after the digits leaves *end set, and an empty port parses as 0, so
  // "localhost:80x" and "localhost:" are both refused.
  if ((host != "127.0.0.1" && host != "localhost") || !end || *end || number == 0 || number > 65535)
    throw UsageError{"--device takes 127.0.0.1:PORT (a loopback address only)"};
  if (LowerCase(portName).rfind("usb", 0) != 0) throw UsageError{"--device needs a USB port (--port USBnnn)"};
  return W("127.0.0.1:" + std::to_string(number));
}

struct MonitoringSetup {
  // Empty when the manifest names no monitor; the printout then leaves out the monitor line.
  std::string monitorModule;
};

// Everything of the language monitor that installing a printer adds.
MonitoringSetup InstallMonitoring(const Manifest& manifest, const Installer& installer, const std::string& driverName,
                                  const std::string& monitor) {
  MonitoringSetup setup;
  // Without a monitor name none of the three steps runs, so the status manager and the registry
  // key depend on it too.
  if (monitor.empty()) return setup;
  setup.monitorModule = InstallLanguageMonitor(manifest, installer, monitor);
  InstallStatusManager(installer);
  RegisterStatusMonitoring(driverName);
  return setup;
}

int RunInstall(const Args& args) {
  if (!args.Positional({"--model", "--name", "--port", "--address", "--port-number", "--plugins", "--device"}).empty())
    throw UsageError{"install takes options only"};
  const fs::path folder = args.Require("--model");
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) throw CommandError{"model folder " + folder.string() + " does not exist"};
  std::optional<fs::path> manifestPath;
  // The manifest is searched by folded name, so "Model.INI" is found as well.
  for (const auto& entry : fs::directory_iterator(folder, ec))
    if (LowerCase(entry.path().filename().string()) == "model.ini") manifestPath = entry.path();
  if (!manifestPath) throw CommandError{folder.string() + " has no model.ini (the model folder's manifest)"};
  const Manifest manifest(*manifestPath);
  Installer installer(folder, manifest, PluginFolders(args));

  const std::string driverName = manifest.Require("Model", "DriverName");
  // The name comes from --name, then PrinterName, then the driver's name. An empty --name replaces
  // the manifest's value and so ends at the driver's name.
  std::string printerName = args.Option("--name").value_or(manifest.Get("Model", "PrinterName"));
  if (printerName.empty()) printerName = driverName;
  std::string portName = args.Option("--port").value_or(manifest.Get("Model", "Port"));
  if (portName.empty()) portName = "USB001";
  const std::string monitor = manifest.Get("Model", "Monitor");
  const std::string datatype = manifest.Get("Model", "DefaultDataType");

  // The files and their roles.
  const DriverFile driverFile = *installer.Resolve(manifest.Get("Driver", "DriverPath"), "DriverPath", true);
  const DriverFile dataFile = *installer.Resolve(manifest.Get("Driver", "DataFile"), "DataFile", true);
  const DriverFile configFile = *installer.Resolve(manifest.Get("Driver", "ConfigFile"), "ConfigFile", true);
  // Optional: without a help file the driver record gets a null pointer and the printout has no
  // line for it.
  const auto helpFile = installer.Resolve(manifest.Get("Driver", "HelpFile"), "HelpFile", false);
  std::vector<DriverFile> dependent;
  // Tells whether a name already has one of the three main roles, so that it is not listed again
  // as a dependent file.
  auto primary = [&](const std::string& name) {
    return LowerCase(name) == LowerCase(driverFile.name) || LowerCase(name) == LowerCase(dataFile.name) ||
           LowerCase(name) == LowerCase(configFile.name);
  };
  for (const auto& file : installer.FolderFiles())
    if (LowerCase(file) != "model.ini" && !primary(file)) dependent.push_back({file, folder / file});
  // These come after the folder's own files and may lie in a plug-in folder. Each one is required,
  // so a missing one stops the installation before any file is copied.
  for (const auto& extra : SplitList(manifest.Get("Driver", "Dependent"))) {
    DriverFile file = *installer.Resolve(extra, "dependent file", true);
    if (!primary(file.name)) dependent.push_back(file);
  }

  // Into the driver folder.
  fs::create_directories(qvplat::HostPath(qvplat::DriverFolder()), ec);
  // The pointers refer to elements of dependent, so nothing may be added to that vector from here
  // on: growing could move them.
  std::vector<const DriverFile*> all = {&driverFile, &dataFile, &configFile};
  for (const auto& file : dependent) all.push_back(&file);
  for (const DriverFile* file : all) CopyIntoDriverFolder(*file);

  // Windows expects a multi-string, each name ended by a null and the list by one more: "a.dll"
  // and "b.dll" become a.dll\0b.dll\0\0.
  std::u16string dependentList;
  for (const auto& file : dependent) dependentList += W(file.name) + u'\0';
  dependentList += u'\0';
  // The records below store raw pointers into these strings, so they are named variables that
  // outlive the calls. wDriver is used again for the printer record.
  std::u16string wDriver = W(driverName), wDriverFile = W(driverFile.name), wData = W(dataFile.name),
                 wConfig = W(configFile.name), wHelp = helpFile ? W(helpFile->name) : std::u16string(),
                 wMonitor = W(monitor), wDatatype = W(datatype);
  // Zeroed first, so fields not set here, such as the environment, stay null.
  DRIVER_INFO_3W info = {};
  // Version 3 is the user-mode driver model, the same 3 that ends the driver folder's path.
  info.cVersion = 3;
  info.pName = wDriver.data();
  info.pDriverPath = wDriverFile.data();
  info.pDataFile = wData.data();
  info.pConfigFile = wConfig.data();
  info.pHelpFile = helpFile ? wHelp.data() : nullptr;
  info.pDependentFiles = dependentList.data();
  // A null pointer, not an empty string, says that the driver has no monitor; the data type below
  // follows the same rule.
  info.pMonitorName = monitor.empty() ? nullptr : wMonitor.data();
  info.pDefaultDataType = datatype.empty() ? nullptr : wDatatype.data();
  if (!AddPrinterDriverExW(nullptr, 3, reinterpret_cast<LPBYTE>(&info), APD_COPY_NEW_FILES))
    throw CommandError{"cannot add driver '" + driverName + "': " + SpoolerErrorText(GetLastError())};

  // The port.
  qvplat::SpoolerPort port;
  port.name = W(portName);
  port.address = W(args.Option("--address").value_or(""));
  if (auto number = args.Option("--port-number")) {
    // The whole text must be a number: "9100x" stops at 'x' and is refused, as are 0 and 65536.
    // Without the option the port keeps the structure's default.
    char* end = nullptr;
    const unsigned long value = std::strtoul(number->c_str(), &end, 10);
    if (number->empty() || *end || value == 0 || value > 65535) throw UsageError{"--port-number is 1 to 65535"};
    port.portNumber = static_cast<DWORD>(value);
  }
  const auto device = args.Option("--device");
  if (device) port.device = CheckedDevice(*device, portName);
  port.snmpEnabled = !args.Flag("--no-snmp");
  // A port that already exists is no error, and portAdded records the difference for the steps
  // below. The last error must be read before another call changes it.
  bool portAdded = qvplat::AddSpoolerPort(port);
  if (!portAdded && GetLastError() != ERROR_ALREADY_EXISTS)
    throw CommandError{"cannot add port '" + portName + "': " + SpoolerErrorText(GetLastError())};
  // A new port got the device with its record. An existing one was not touched by the add, so the
  // device is attached separately.
  if (!portAdded && device && !qvplat::SetUsbPortDevice(port.name, port.device))
    throw CommandError{"cannot attach the device to port '" + portName + "': " + SpoolerErrorText(GetLastError())};
  const MonitoringSetup monitoring = InstallMonitoring(manifest, installer, driverName, monitor);

  // The printer; an existing printer of the same driver keeps its settings
  // and gets the driver's new files.
  std::u16string wPrinter = W(printerName), wPort = W(portName), wProcessor = u"winprint";
  PRINTER_INFO_2W printer = {};
  printer.pPrinterName = wPrinter.data();
  printer.pPortName = wPort.data();
  printer.pDriverName = wDriver.data();
  printer.pPrintProcessor = wProcessor.data();
  // Two-way communication is switched on only with a language monitor, which is what carries it.
  printer.Attributes = monitor.empty() ? 0 : PRINTER_ATTRIBUTE_ENABLE_BIDI;
  bool updated = false;
  // The handle is closed at once, since only the adding matters here. In the else branch
  // GetLastError still belongs to AddPrinterW because nothing runs in between.
  if (HANDLE handle = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&printer))) {
    ClosePrinter(handle);
  } else if (GetLastError() == ERROR_PRINTER_ALREADY_EXISTS) {
    HANDLE existing = nullptr;
    std::string existingDriver;
    if (OpenPrinterW(wPrinter.c_str(), &existing, nullptr)) {
      DWORD needed = 0;
      // Asks only for the size. If that fails, needed stays 0 and the reading below is skipped.
      GetPrinterW(existing, 2, nullptr, 0, &needed);
      std::vector<BYTE> buffer(needed);
      if (needed && GetPrinterW(existing, 2, buffer.data(), needed, &needed)) {
        const auto* p2 = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
        // The name points into the buffer, so it is copied out before the buffer goes.
        existingDriver = qvplat::ToUtf8(p2->pDriverName ? std::u16string(p2->pDriverName) : std::u16string());
      }
      ClosePrinter(existing);
    }
    // If the printer could not be opened or read, existingDriver is still empty. It cannot equal
    // driverName, which Require never returns empty, so the command stops instead of treating the
    // printer as its own.
    if (LowerCase(existingDriver) != LowerCase(driverName))
      throw CommandError{"printer '" + printerName + "' already exists with driver '" + existingDriver +
                         "' (--name gives the new printer another name)"};
    updated = true;
  } else {
    throw CommandError{"cannot add printer '" + printerName + "': " + SpoolerErrorText(GetLastError())};
  }

  std::printf("%s printer \"%s\"\n", updated ? "Updated" : "Installed", printerName.c_str());
  std::printf("  driver         %s\n", driverName.c_str());
  std::printf("  port           %s%s\n", portName.c_str(), portAdded ? " (added)" : "");
  if (device) std::printf("  device         %s\n", qvplat::ToUtf8(port.device).c_str());
  if (!monitoring.monitorModule.empty())
    std::printf("  monitor        %s (%s)\n", monitor.c_str(), monitoring.monitorModule.c_str());
  std::printf("  driver folder  %s\n", qvplat::ToUtf8(qvplat::DriverFolder()).c_str());
  std::printf("  driver file    %s\n  data file      %s\n  config file    %s\n", driverFile.name.c_str(),
              dataFile.name.c_str(), configFile.name.c_str());
  if (helpFile) std::printf("  help file      %s\n", helpFile->name.c_str());
  for (const auto& file : dependent) std::printf("  dependent      %s\n", file.name.c_str());
  // As the spooler does for a printer it added: the driver's printer event,
  // the core's first (its paper sizes become printer forms), then the
  // plug-in's. Its failure does not undo the installation.
  if (!updated) {
    // Only CommandError is caught, for instance when the driver cannot be used here; it becomes a
    // message, and the command still returns 0.
    try {
      UiDriver driver(printerName);
      DWORD formError = ERROR_SUCCESS;
      // Some forms can be added while another fails, so the count and the error are reported
      // independently.
      const std::vector<std::u16string> forms = core::AddPrinterForms(driver.Printer(), driver.Core().Model(), formError);
      if (!forms.empty()) std::printf("  printer forms  %zu added\n", forms.size());
      if (formError != ERROR_SUCCESS)
        std::fprintf(stderr, "prnhost install: a printer form was not added: %s\n", SpoolerErrorText(formError).c_str());
      driver.Start();
      const HRESULT hr = driver.Plugin().PrinterEvent(driver.Name(), PRINTER_EVENT_INITIALIZE);
      // The result is only printed; a failing HRESULT does not change the exit code.
      std::printf("PrinterEvent INITIALIZE: %s\n", HresultText(hr).c_str());
    } catch (const CommandError& e) {
      std::fprintf(stderr, "prnhost install: PrinterEvent INITIALIZE not raised: %s\n", e.message.c_str());
    }
  }
  return 0;
}

// The names ending in '=' are the same seven that RunInstall passes to Positional, so a new option
// with a value belongs in both lists.
const RegisterCommand kInstall(
    {"install", "install a printer from a model folder",
     "--model FOLDER [--name PRINTER] [--port PORT] [--address ADDRESS] [--port-number N] [--no-snmp]\n"
     "        [--device HOST:PORT] [--plugins DIRS]\n\n"
     "Installs a printer from the model folder FOLDER of the host file system. The\n"
     "folder's manifest model.ini names the driver, the printer's default name and\n"
     "the driver's files: its driver, data (PPD), configuration and help files.\n"
     "Every file of the folder goes into the driver folder\n"
     "C:\\Windows\\System32\\spool\\drivers\\x64\\3; the ones without another role\n"
     "become the driver's dependent files. Files that the folder does not hold\n"
     "(the plug-in libraries) are taken from the folders DIRS (separated by ':'),\n"
     "from QV_PLUGIN_PATH and from prnhost's own folder.\n"
     "  --name PRINTER    the printer's name (default: the manifest's PrinterName)\n"
     "  --port PORT       the port: IP_<address> (a raw TCP port, port number 9100\n"
     "                    unless --port-number is given; --address overrides the\n"
     "                    address), USB001 and the like, or a local port such as\n"
     "                    LPT1:, or a platform path such as C:\\out\\job.prn for a\n"
     "                    file port (default: the manifest's Port, else USB001)\n"
     "  --no-snmp         a new IP_ port's printer is not asked by SNMP (its\n"
     "                    \"SNMP Enabled\" is 0): no status, and no SNMP wait\n"
     "  --device HOST:PORT  attaches the virtual USB device at HOST:PORT (127.0.0.1\n"
     "                    only) to the USB port, also to an existing one\n"
     "When the manifest names a language monitor, its module (MonitorModule=,\n"
     "default prnlangmon.dll) and the status-monitor manager go into the system\n"
     "folder, the monitor is registered and the driver takes part in status\n"
     "monitoring.\n"
     "Installing again over a printer of the same driver refreshes the driver's\n"
     "files and keeps the printer's settings. A new printer gets the driver's\n"
     "PRINTER_EVENT_INITIALIZE through the user-interface plug-in.",
     RunInstall, std::vector<std::string>{"--model=", "--name=", "--port=", "--address=", "--port-number=", "--plugins=",
                                     "--device=", "--no-snmp"}});

}  // namespace
}  // namespace prnhost
