// prnhost ui SUBCOMMAND: the dispatcher and what the subcommands share.
#include <cstdio>
#include <cstring>
#include <fstream>

#include "host/prnhost/session.h"
#include "host/prnhost/ui/ui_command.h"
#include "platform/internal.h"
#include "platform/winspool.h"

namespace prnhost {

// The map is a function-local static, made on the first call, so code that runs during static
// initialisation can already use it whatever the order of the translation units. Being a std::map,
// it lists the subcommands sorted by name.
std::map<std::string, UiSubcommand>& UiSubcommands() {
  static std::map<std::string, UiSubcommand> subcommands;
  return subcommands;
}

UiDriver::UiDriver(const std::string& printerName) : UiDriver(printerName, false) {}

// Leaves the object with an open printer, its core and a loaded plug-in, or throws; the plug-in
// object itself is only made by Start.
UiDriver::UiDriver(const std::string& printerName, bool fullRights) : name_(qvplat::FromUtf8(printerName)) {
  // A sheet's settings that live in the printer's data are written through
  // the sheet's own handle, which the spooler refuses to a handle opened for
  // use only; a caller without the rights keeps the use-only handle.
  if (fullRights) {
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    fullRights_ = OpenPrinterW(name_.c_str(), &printer_, &all) != FALSE;
    // Only a refusal for lack of rights falls through to the use-only open below; another error,
    // such as an unknown printer name, ends here.
    if (!fullRights_ && GetLastError() != ERROR_ACCESS_DENIED)
      throw CommandError{"cannot open the printer " + printerName + " (error " + std::to_string(GetLastError()) + ")"};
  }
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
  if (!fullRights_ && !OpenPrinterW(name_.c_str(), &printer_, &defaults))
    throw CommandError{"cannot open the printer " + printerName + " (error " + std::to_string(GetLastError()) + ")"};
  // A constructor that throws does not get its destructor run, so the handle has to be closed here
  // before the error goes on.
  try {
    core_ = OpenPrinterCore(printer_);
    std::string error;
    plugin_ = core::UiPlugin::Load(printer_, error);
    // Load answers failure with a null pointer and a text; thrown inside the try, it takes the
    // same path that closes the handle.
    if (plugin_ == nullptr) throw CommandError{"the plug-in cannot be loaded: " + error};
  } catch (...) {
    ClosePrinter(printer_);
    throw;
  }
}

// The order matters: Start publishes the core to the plug-in, so the plug-in goes before the core,
// and the printer handle both were opened from is closed last.
UiDriver::~UiDriver() {
  plugin_.reset();
  core_.reset();
  if (printer_) ClosePrinter(printer_);
}

// The plug-in object must exist before the core is published to it; when Create fails, nothing is
// published.
void UiDriver::Start() {
  const HRESULT hr = plugin_->Create();
  if (FAILED(hr)) throw CommandError{"the plug-in object cannot be made (" + HresultText(hr) + ")"};
  plugin_->Publish(*core_);
}

// Falls back step by step while the result is empty: the user's (level 9) if asked for, the
// printer's (level 8), then the core's default. Without `user` the search starts at level 8, so
// per-user settings are not looked at.
std::vector<BYTE> UiDriver::StoredDevmode(bool user) {
  std::vector<BYTE> devmode = user ? StoredPrinterDevmode(printer_, 9) : std::vector<BYTE>();
  if (devmode.empty()) devmode = StoredPrinterDevmode(printer_, 8);
  if (devmode.empty()) devmode = core_->DefaultDevmode(name_);
  return devmode;
}

// Returns exactly dmSize + dmDriverExtra bytes or throws. With dmSize 220 and dmDriverExtra 100, a
// file of 400 bytes is cut to 320 and one of 300 bytes is refused.
std::vector<BYTE> ReadDevmodeFile(const std::string& path) {
  const std::string file = ReadInputFile(path);
  std::vector<BYTE> bytes(file.begin(), file.end());
  // The part before dmFields, 72 bytes, holds both size fields, so it is the least that must be
  // there before they can be read.
  constexpr size_t kFixed = offsetof(DEVMODEW, dmFields);
  if (bytes.size() < kFixed)
    throw CommandError{path + " is too short for a devmode (" + std::to_string(bytes.size()) + " bytes, at least " +
                       std::to_string(kFixed) + ")"};
  DEVMODEW head{};
  // Copied into a zeroed local since the file may be shorter than a whole DEVMODEW; only the
  // fields within the first kFixed bytes are meaningful in `head`.
  std::memcpy(&head, bytes.data(), kFixed);
  // Both fields are 16 bits wide, so the sum is at most 131070 and cannot overflow size_t.
  const size_t total = static_cast<size_t>(head.dmSize) + head.dmDriverExtra;
  if (head.dmSize < kFixed)
    throw CommandError{path + " is not a devmode: its dmSize is " + std::to_string(head.dmSize) +
                       ", less than the " + std::to_string(kFixed) + " bytes every devmode begins with"};
  if (total > bytes.size())
    throw CommandError{path + " holds " + std::to_string(bytes.size()) + " bytes, fewer than its dmSize (" +
                       std::to_string(head.dmSize) + ") + dmDriverExtra (" + std::to_string(head.dmDriverExtra) +
                       ")"};
  // Bytes after the private section are dropped, so the vector's size agrees with the sizes in its
  // header.
  bytes.resize(total);
  return bytes;
}

// Replaces an existing file. A stream that failed to open also fails the write, so the one test
// after it covers both.
void WriteDevmodeFile(const std::string& path, const std::vector<BYTE>& devmode) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(devmode.data()), static_cast<std::streamsize>(devmode.size()));
  if (!out) throw CommandError{"cannot write " + path};
}

namespace {

// Each entry starts with a line break, so the list can be appended straight after a message's
// colon.
std::string UiSubcommandNames() {
  std::string names;
  for (const auto& [name, subcommand] : UiSubcommands()) names += "\n  prnhost ui " + name + " " + subcommand.usage;
  return names;
}

// The first word picks the subcommand and the rest become its own Args. An option in first place
// counts as a missing name: "prnhost ui --x" gets the list of subcommands, not "unknown
// subcommand".
int RunUi(const Args& args) {
  const std::vector<std::string>& words = args.Words();
  if (words.empty() || words.front().rfind("--", 0) == 0)
    throw UsageError{"name a subcommand:" + UiSubcommandNames()};
  auto it = UiSubcommands().find(words.front());
  if (it == UiSubcommands().end())
    throw UsageError{"unknown subcommand '" + words.front() + "'; the subcommands:" + UiSubcommandNames()};
  const UiSubcommand& subcommand = it->second;
  std::vector<std::string> rest(words.begin() + 1, words.end());
  try {
    // Where the subcommand declares its options, they are checked before it runs, so a wrong one
    // is reported before any of its work is done.
    if (subcommand.options) CheckOptions(*subcommand.options, rest);
    return subcommand.run(Args(std::move(rest)));
  } catch (UsageError& e) {
    // A usage error that already names a subcommand keeps its name and synopsis; otherwise they
    // are filled in from the entry that was run.
    if (e.subcommand.empty()) {
      e.subcommand = subcommand.name;
      // Only the usage's first line. Without a line break find gives npos, and substr then takes
      // the whole text.
      e.synopsis = subcommand.usage.substr(0, subcommand.usage.find('\n'));
    }
    // Rethrows the caught object itself, which was caught by reference, so the fields set above
    // travel with it.
    throw;
  }
}

// The help of `prnhost ui SUBCOMMAND --help`: the subcommand's usage, and
// for those that run user actions the actions they take.
std::string UiSubcommandHelp(const std::vector<std::string>& words) {
  // No name to explain gives an empty text. A single dash is enough here, so "-h" is not looked up
  // as a subcommand.
  if (words.empty() || words.front().rfind("-", 0) == 0) return {};
  auto it = UiSubcommands().find(words.front());
  if (it == UiSubcommands().end())
    return "prnhost ui: there is no subcommand '" + words.front() + "'; the subcommands:" + UiSubcommandNames() + "\n";
  std::string help = "usage: prnhost ui " + it->second.name + " " + it->second.usage + "\n";
  if (!it->second.explanation.empty()) help += it->second.explanation + "\n";
  const std::string& name = it->second.name;
  // The action list is added when the usage text mentions "--do" or for the four names given here;
  // rewording a usage so that "--do" disappears also drops the list from that subcommand's help.
  if (it->second.usage.find("--do") != std::string::npos || name == "click" || name == "select" || name == "type" ||
      name == "script") {
    help +=
        "\nUser actions (--do ACTION, repeatable, done in order; IDs are control ids of the\n"
        "innermost window):\n"
        "  click:ID  rclick:ID  dblclick:ID[=ITEM]  check:ID  hover:ID\n"
        "  select:ID=N|TEXT (an item by its text, else its index; select:\"NAME\"=CHOICE on a tree page)\n"
        "  type:ID=TEXT  key:NAME (Tab, Shift+Tab, Enter, Escape, Space, F1, Up, Down, Left, Right,\n"
        "    Home, End, PageUp, PageDown, Delete, Back, Alt+X)\n"
        "  spin:ID=+N|-N  slide:ID=N  drag:ID=X1,Y1,X2,Y2  wheel:ID=+N|-N (notches, + away from the user)\n"
        "  page:N (tab N of a sheet, from 1)  menu:ID|TEXT  file:PATH  color:0xBBGGRR\n"
        "  font:POINTS[,FACE][,bold][,italic]  wait:MS  snap:FILE (a picture now; no user action)\n"
        "  tree:FILE (the tree dump now; no user action)\n"
        "Each picture and tree of an action is taken once the action has been handled: a\n"
        "dialog it opened is the innermost window.\n";
  }
  return help;
}

// Constructed at namespace scope, during static initialisation. RunUi and UiSubcommandHelp look
// names up in the same map, so a subcommand entered there is both run and explained without a
// change here; only the text above names them by hand.
const RegisterCommand kRegisterUi{
    {"ui", "drive the user-interface plug-in as the core driver does",
     "SUBCOMMAND ...\n"
     "The plug-in is loaded from the printer's configuration file and reached\n"
     "through its class factory. Subcommands (\"prnhost ui\" alone lists them\n"
     "with their arguments): info, devmode, printer-event, job-attributes and\n"
     "caps, the plug-in's requests; layout and classes, which print how the\n"
     "plug-in reads the layout section and makes its controls; strings, the\n"
     "texts of a resource DLL; dialog, which opens a dialog of a resource DLL\n"
     "or a printer's feature dialog without a screen; browse, the plug-in's file\n"
     "dialog; sheet, the plug-in's sheets as the core driver opens them; and\n"
     "show (with click, select, type and script), which opens the printer's\n"
     "property sheet through the core driver's sheet.\n"
     "'prnhost ui SUBCOMMAND --help' explains a subcommand.",
     RunUi, std::nullopt, false, &UiSubcommandHelp}};

}  // namespace
}  // namespace prnhost
