// prnhost stand-in install|remove NAME: puts a stand-in of one of the maker's
// components (built into $B/standins) into the system root as the
// component's own installer would, or takes it away again.
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/prnhost/command.h"
#include "platform/internal.h"
#include "platform/win32.h"
#include "platform/winspool.h"

namespace prnhost {
namespace {

namespace fs = std::filesystem;

// Where each stand-in goes.
constexpr char16_t kAccountingClassKey[] = u"CLSID\\{824E6F1C-1045-493A-8AEF-A386411DCA30}";
// CopyIn creates the folder and then copies to the full path, so this constant must stay the
// parent of kAccountingServer. The same holds for kMonitorFolder and the two monitor files below.
constexpr char16_t kAccountingFolder[] = u"C:\\Program Files\\QvAccounting";
constexpr char16_t kAccountingServer[] = u"C:\\Program Files\\QvAccounting\\QVACCT.DLL";
constexpr char16_t kMonitorKey[] = u"SOFTWARE\\Tolva\\Lumenpoint\\Client\\Pageguard";
constexpr char16_t kMonitorFolder[] = u"C:\\Program Files\\Lumenpoint\\Pageguard";
constexpr char16_t kMonitorProgram[] = u"C:\\Program Files\\Lumenpoint\\Pageguard\\Pageguard.exe";
constexpr char16_t kMonitorLibrary[] = u"C:\\Program Files\\Lumenpoint\\Pageguard\\PGDAPI.DLL";
// The fax helper's file when no installed description names one.
constexpr char kDefaultFaxHelper[] = "QVDFAX.DLL";

// The order is the order of preference, since FindStandin takes the first hit: --from, then
// QV_PLUGIN_PATH, then the folders near the running program.
std::vector<fs::path> StandinFolders(const Args& args) {
  std::vector<fs::path> out;
  auto addList = [&](const std::string& list) {
    size_t start = 0;
    // The loop may run once with start at the very end, after a trailing colon; that piece is
    // empty and dropped. "a::b" likewise gives just a and b.
    while (start <= list.size()) {
      const size_t colon = list.find(':', start);
      const std::string item = list.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
      if (!item.empty()) out.emplace_back(item);
      if (colon == std::string::npos) break;
      start = colon + 1;
    }
  };
  if (auto from = args.Option("--from")) addList(*from);
  if (const char* env = std::getenv("QV_PLUGIN_PATH"); env != nullptr && *env != '\0') addList(env);
  char self[4096] = {};
  // readlink adds no terminator and returns the length, which is why the text is built from the
  // count. If it fails, the two folders below are simply left out.
  const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
  if (length > 0) {
    const fs::path folder = fs::path(std::string(self, static_cast<size_t>(length))).parent_path();
    // For a program at /opt/x/bin/prnhost this gives /opt/x/standins and then /opt/x/bin/standins.
    out.push_back(folder.parent_path() / "standins");
    out.push_back(folder / "standins");
  }
  return out;
}

std::string LowerFileName(std::string text) {
  // The cast to unsigned char is needed because tolower is undefined for negative values, which
  // bytes above 0x7F can be.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The built stand-in for a component file: "NAME.DLL" is looked for as
// itself and as "name.so".
fs::path FindStandin(const std::vector<fs::path>& folders, const std::string& fileName) {
  std::vector<std::string> names{fileName};
  const std::string lower = LowerFileName(fileName);
  // "QVACCT.DLL" adds "qvacct.so" as a second name. A name without the .dll ending is looked for
  // only as it stands.
  if (lower.size() > 4 && lower.compare(lower.size() - 4, 4, ".dll") == 0)
    names.push_back(lower.substr(0, lower.size() - 4) + ".so");
  // Folders are the outer loop, so an earlier folder wins with either name over a later one. With
  // the error code passed in, an unreadable folder counts as not having the file.
  for (const fs::path& folder : folders)
    for (const std::string& name : names) {
      std::error_code ec;
      if (fs::is_regular_file(folder / name, ec)) return folder / name;
    }
  std::string tried;
  for (const fs::path& folder : folders) tried += "\n  " + folder.string();
  throw CommandError{"no " + names.back() + " in the stand-in folders (--from, QV_PLUGIN_PATH, standins):" + tried};
}

void CopyIn(const fs::path& source, const std::u16string& folder, const std::u16string& target) {
  // An error in creating the folder is not looked at here; it shows when the copy fails.
  std::error_code ec;
  fs::create_directories(qvplat::HostPath(folder), ec);
  const std::u16string from = qvplat::WindowsPath(fs::absolute(source).string());
  // FALSE lets the copy replace an existing file, so an install can be repeated.
  if (!CopyFileW(from.c_str(), target.c_str(), FALSE))
    throw CommandError{"cannot copy " + source.string() + " to " + qvplat::ToUtf8(target) + " (error " +
                       std::to_string(GetLastError()) + ")"};
  std::printf("copied %s to %s\n", source.string().c_str(), qvplat::ToUtf8(target).c_str());
}

void SetText(HKEY key, LPCWSTR name, const std::u16string& text) {
  // The size is in bytes and includes the terminating null: "Apartment" has 9 characters and is
  // written as 20 bytes. A null name writes the key's default value.
  const LSTATUS rc = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                    static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR)));
  if (rc != ERROR_SUCCESS) throw CommandError{"cannot write a registry value (error " + std::to_string(rc) + ")"};
}

HKEY CreateKey(HKEY root, const std::u16string& path) {
  HKEY key = nullptr;
  // Opens the key when it exists already, which also lets an install be repeated. The caller has
  // to close the returned handle.
  const LSTATUS rc = RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
  if (rc != ERROR_SUCCESS)
    throw CommandError{"cannot create " + qvplat::ToUtf8(path) + " (error " + std::to_string(rc) + ")"};
  return key;
}

void RemoveFile(const std::u16string& path) {
  // A file that cannot be deleted is passed over without a message, so the output lists just what
  // was removed and removing something not installed is no error.
  if (DeleteFileW(path.c_str())) std::printf("removed %s\n", qvplat::ToUtf8(path).c_str());
}

void RemoveKey(HKEY root, const char* rootName, const std::u16string& path) {
  // The whole tree has to go, because the accounting class keeps its values in a subkey. The
  // root's name is only printed and must match the root that is passed.
  if (RegDeleteTreeW(root, path.c_str()) == ERROR_SUCCESS)
    std::printf("removed %s\\%s\n", rootName, qvplat::ToUtf8(path).c_str());
}

// The file that an installed description names with "*DFaxDLL:", or the
// sample's name when none does.
std::string FaxHelperName() {
  std::error_code ec;
  const std::string folder = qvplat::HostPath(qvplat::DriverFolder());
  // If the folder cannot be read, the loop does not run and the default name is returned. The
  // order of the entries is unspecified, so when descriptions name different helpers, the first
  // usable one met decides.
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    if (!entry.is_regular_file(ec) || LowerFileName(entry.path().extension().string()) != ".kwl") continue;
    std::ifstream in(entry.path());
    std::string line;
    while (std::getline(in, line)) {
      const size_t at = line.find("*DFaxDLL:");
      if (at == std::string::npos) continue;
      // The number 9 is the length of "*DFaxDLL:". From the rest, ' "ABC.DLL"', the quotes are
      // found at 1 and 9, and the 7 characters between them are the name. A line without both
      // quotes is passed over.
      std::string value = line.substr(at + 9);
      const size_t open = value.find('"');
      const size_t close = open == std::string::npos ? std::string::npos : value.find('"', open + 1);
      if (close == std::string::npos) continue;
      value = value.substr(open + 1, close - open - 1);
      // Only a plain file name: the helper lives in the driver folder.
      if (!value.empty() && value.find_first_of("\\/:") == std::string::npos && value != "." && value != "..")
        return value;
    }
  }
  return kDefaultFaxHelper;
}

void InstallAccounting(const std::vector<fs::path>& folders) {
  CopyIn(FindStandin(folders, "QVACCT.DLL"), kAccountingFolder, kAccountingServer);
  // COM reads the path of an in-process server from the default value of InprocServer32 below the
  // class key.
  HKEY key = CreateKey(HKEY_CLASSES_ROOT, std::u16string(kAccountingClassKey) + u"\\InprocServer32");
  SetText(key, nullptr, kAccountingServer);
  SetText(key, u"ThreadingModel", u"Apartment");
  RegCloseKey(key);
  std::printf("registered HKCR\\%s\n", qvplat::ToUtf8(kAccountingClassKey).c_str());
}

void InstallDocMonitor(const std::vector<fs::path>& folders) {
  // The library is installed under another name than it is looked for. This step also creates the
  // folder that the program file is written into next, so it must stay first.
  CopyIn(FindStandin(folders, "QVPGDMON.DLL"), kMonitorFolder, kMonitorLibrary);
  // The monitor's program: the binding only tests that it exists.
  std::ofstream(qvplat::HostPath(kMonitorProgram)) << "document monitor stand-in\n";
  HKEY key = CreateKey(HKEY_LOCAL_MACHINE, kMonitorKey);
  SetText(key, nullptr, kMonitorProgram);
  SetText(key, u"PgdApi", kMonitorLibrary);
  RegCloseKey(key);
  std::printf("registered HKLM\\%s\n", qvplat::ToUtf8(kMonitorKey).c_str());
}

void InstallFaxHelper(const std::vector<fs::path>& folders) {
  // Removal asks FaxHelperName again instead of remembering this name, so it deletes the file that
  // the descriptions name at that time.
  const std::string name = FaxHelperName();
  CopyIn(FindStandin(folders, name), qvplat::DriverFolder(), qvplat::DriverFolder() + u"\\" + qvplat::FromUtf8(name));
}

int RunStandin(const Args& args) {
  const std::vector<std::string> words = args.Positional({"--from"});
  if (words.size() != 2) throw UsageError{"give install or remove and one stand-in"};
  const std::string& action = words[0];
  const std::string& name = words[1];
  // Action and name are both checked before anything is touched; the last else of each chain below
  // can therefore only mean the fax helper.
  if (action != "install" && action != "remove") throw UsageError{"unknown action '" + action + "'"};
  if (name != "accounting" && name != "doc-monitor" && name != "fax-helper")
    throw UsageError{"unknown stand-in '" + name + "' (accounting, doc-monitor or fax-helper)"};
  if (action == "install") {
    // The folders are gathered only for an install, as a removal needs no source file.
    const std::vector<fs::path> folders = StandinFolders(args);
    if (name == "accounting")
      InstallAccounting(folders);
    else if (name == "doc-monitor")
      InstallDocMonitor(folders);
    else
      InstallFaxHelper(folders);
    return 0;
  }
  if (name == "accounting") {
    // The key is removed before the file, so the registration does not point at a deleted server
    // in between.
    RemoveKey(HKEY_CLASSES_ROOT, "HKCR", kAccountingClassKey);
    RemoveFile(kAccountingServer);
  } else if (name == "doc-monitor") {
    RemoveKey(HKEY_LOCAL_MACHINE, "HKLM", kMonitorKey);
    RemoveFile(kMonitorLibrary);
    RemoveFile(kMonitorProgram);
  } else {
    RemoveFile(qvplat::DriverFolder() + u"\\" + qvplat::FromUtf8(FaxHelperName()));
  }
  return 0;
}

const RegisterCommand kStandin(
    {"stand-in", "install or remove a stand-in of one of the maker's components",
     "install|remove accounting|doc-monitor|fax-helper [--from DIRS]\n\n"
     "The printer plug-ins call three components of the printer maker that the\n"
     "package does not ship. Their stand-ins (built into $B/standins) answer\n"
     "from the INI file named by QV_STANDIN_SCRIPT and log every call to the\n"
     "file named by QV_STANDIN_LOG; the fax helper's phone book is the only\n"
     "window they show.\n"
     "  accounting   the accounting component: its COM class registered in\n"
     "               HKCR with the in-process server QVACCT.DLL\n"
     "  doc-monitor  the document monitor: its HKLM key, the file its default\n"
     "               value names and its client library (\"PgdApi\")\n"
     "  fax-helper   the fax helper: the file that the installed description's\n"
     "               \"*DFaxDLL:\" names, put into the driver folder\n"
     "The stand-ins are looked for in DIRS (separated by ':'), QV_PLUGIN_PATH\n"
     "and the standins folder beside prnhost's folder, as NAME.DLL or name.so.\n"
     "remove undoes an install.",
     RunStandin, std::vector<std::string>{"--from="}});

}  // namespace
}  // namespace prnhost
