// prnhost ui show (and click, select, type, script): the printer's document
// or device property sheet opened through the core driver's sheet, the
// given user actions carried out on it, the innermost window written as a
// picture and a tree dump, then the sheet cancelled (or closed with OK,
// which stores what it changed).
//
// An action `select:"NAME"=CHOICE` (NAME not a number) picks the tree line
// of the item NAME on the current page, then CHOICE in its list; `snap:FILE`
// writes the picture at that point, `tree:FILE` the tree dump. --crop ID
// narrows every picture to one control of the innermost window; --snap-each
// DIR writes one picture before the first action and one after each (00.png,
// 01.png, ...), and --tree-each DIR the tree dumps of the same moments
// (00.txt, 01.txt, ...).
// --caller defaults titles the sheet as the printing-defaults dialog;
// --no-permission opens it over a use-only handle without the permission to
// change settings (otherwise the printer is opened with full rights);
// --ok stores the devmode whenever the sheet ends with OK; --dpi gives the
// screen's resolution for the run (96, 120 or 144); --trace prints the menus
// shown, the help viewer's calls, the shell's and the processes started
// (`shell: VERB "FILE" "PARAMETERS"`, VERB "-" for the default one;
// `process: "COMMAND LINE"`), the tips shown and the modal dialogs that
// ended inside the sheet (message boxes among them), one line each. Each
// file dialog and colour or font chooser shown prints its line, with or
// without --trace, in trace order.
// Exit codes: 3 when an action could not be done (the reason printed), 4
// when the sheet does not open.
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "framework/util/strutil.h"
#include "host/core/core_provider.h"
#include "host/core/core_sheets.h"
#include "host/prnhost/session.h"
#include "host/prnhost/ui/filedialog_line.h"
#include "host/prnhost/ui/ui_command.h"
#include "host/prnhost/ui/user_actions.h"
#include "host/prnhost/ui/window_option.h"
#include "platform/commctrl.h"
#include "platform/gdi/gditest.h"
#include "platform/gdi/printerdriver.h"
#include "platform/htmlhelp.h"
#include "platform/winprocess.h"
#include "platform/winshell.h"

namespace prnhost {
namespace {

constexpr const char16_t* kShowSettingsKey = u"PrinterDriverData";
constexpr const char16_t* kShowSettingsValue = u"HostCorePrinterSettings";

bool IsNumber(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// snap:FILE and tree:FILE (`kind`), which write what the window shows and
// are no user actions.
bool IsSnapshot(const std::string& action, const char* kind) { return action.rfind(kind, 0) == 0; }

std::u16string TreeText(HWND tree, HTREEITEM item) {
  WCHAR buffer[260] = {};
  TVITEMW tv{};
  tv.mask = TVIF_TEXT;
  tv.hItem = item;
  tv.pszText = buffer;
  tv.cchTextMax = 260;
  SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
  return buffer;
}

// The line of the tree whose text is "NAME: ..." (or NAME), depth first.
std::u16string FindTreeLine(HWND tree, HTREEITEM item, const std::u16string& name) {
  for (; item != nullptr;
       item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)))) {
    const std::u16string text = TreeText(tree, item);
    if (text == name || text.rfind(name + u": ", 0) == 0) return text;
    const auto child = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item)));
    const std::u16string found = FindTreeLine(tree, child, name);
    if (!found.empty()) return found;
  }
  return {};
}

// A visible control with that id below `window`, depth first (pages of a
// sheet that are not shown may hold the same ids); else any with it.
HWND FindControl(HWND window, int id) {
  HWND hidden = nullptr;
  std::vector<HWND> pending{window};
  while (!pending.empty()) {
    HWND at = pending.back();
    pending.pop_back();
    std::vector<HWND> children;
    for (HWND c = GetWindow(at, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) children.push_back(c);
    for (auto it = children.rbegin(); it != children.rend(); ++it) pending.push_back(*it);
    if (at == window || GetDlgCtrlID(at) != id) continue;
    if (IsWindowVisible(at)) return at;
    if (hidden == nullptr) hidden = at;
  }
  return hidden;
}

// The items of a shown menu: each "TEXT", with '*' in front when checked
// and '~' when disabled, '-' for a separator, a sub-menu as "TEXT" [ITEMS].
std::string MenuItemsText(const std::vector<qvplat::test::MenuRecordItem>& items) {
  std::string text;
  for (const qvplat::test::MenuRecordItem& item : items) {
    if (!text.empty()) text += ", ";
    if (item.type & MFT_SEPARATOR) {
      text += "-";
      continue;
    }
    if (item.state & MFS_CHECKED) text += "*";
    if (item.state & MFS_DISABLED) text += "~";
    text += "\"" + Qvpf::WideToUtf8(item.text) + "\"";
    if (item.popup) text += " [" + MenuItemsText(item.sub) + "]";
  }
  return text;
}

// The platform's records of the menus shown, of the help viewer's calls, of
// the shell's and process calls, of the tips shown and of the modal loops
// that ended, as trace lines. The records are collected before each user
// action and when the sheet has ended, so the lines follow the actions that
// caused them; within one action the menus come first (what they run
// follows), then the help calls, then the shell's and process calls in the
// order they were made, then the tips, then the dialogs in the order they
// ended, file dialogs among them.
struct CallTrace {
  size_t menusSeen = 0;
  size_t helpSeen = 0;
  size_t tipsSeen = 0;
  size_t endingsSeen = 0;
  size_t filesSeen = 0;
  std::vector<std::string> lines;
  std::vector<std::string> fileLines;  // printed without --trace too
  // The shell's and process calls as they are made, until collected.
  std::vector<std::string> startLines;

  void Reset() {
    startLines.clear();
    qvplat::test::SetShellExecuteObserver([this](const qvplat::test::ShellExecuteCall& call) {
      startLines.push_back("shell: " + (call.verb.empty() ? std::string("-") : Qvpf::WideToUtf8(call.verb)) + " \"" +
                           Qvpf::WideToUtf8(call.file) + "\" \"" + Qvpf::WideToUtf8(call.parameters) + "\"");
    });
    qvplat::test::SetCreateProcessObserver([this](const qvplat::test::CreateProcessCall& call) {
      // A call without a command line names its program only.
      const std::u16string& line = call.commandLine.empty() ? call.application : call.commandLine;
      startLines.push_back("process: \"" + Qvpf::WideToUtf8(line) + "\"");
    });
    qvplat::test::ClearHtmlHelpCalls();
    qvplat::test::ClearShownTips();
    qvplat::test::ClearModalEndings();
    qvplat::test::ClearFileDialogs();
    menusSeen = qvplat::test::RecordedMenus().size();
    helpSeen = tipsSeen = endingsSeen = filesSeen = 0;
    lines.clear();
    fileLines.clear();
  }
  // The file dialogs and choosers that ended before the modal loop
  // `ending` did.
  void CollectFileDialogs(const std::vector<CommonDialogLine>& files, size_t ending) {
    for (; filesSeen < files.size() && files[filesSeen].endingsBefore <= ending; ++filesSeen) {
      lines.push_back(files[filesSeen].text);
      fileLines.push_back(lines.back());
    }
  }
  // `sheetEnded`: the sheet's own loop, the outermost, ended last; it is
  // the `sheet` line's, not a dialog's.
  void Collect(bool sheetEnded = false) {
    const std::vector<qvplat::test::MenuRecord> menus = qvplat::test::RecordedMenus();
    for (; menusSeen < menus.size(); ++menusSeen) {
      const qvplat::test::MenuRecord& menu = menus[menusSeen];
      lines.push_back("menu: " + MenuItemsText(menu.entries) + " -> " +
                      (menu.chosen != 0 ? "\"" + Qvpf::WideToUtf8(menu.chosenText) + "\"" : std::string("none")));
    }
    const std::vector<qvplat::test::HtmlHelpCall> calls = qvplat::test::HtmlHelpCalls();
    for (; helpSeen < calls.size(); ++helpSeen) {
      const qvplat::test::HtmlHelpCall& call = calls[helpSeen];
      // HH_GET_WIN_HANDLE only asks; it is no call a user sees.
      if (call.command == HH_DISPLAY_TOPIC) lines.push_back("help: display \"" + Qvpf::WideToUtf8(call.file) + "\"");
      if (call.command == HH_CLOSE_ALL) lines.push_back("help: close all");
    }
    lines.insert(lines.end(), startLines.begin(), startLines.end());
    startLines.clear();
    const std::vector<std::u16string> tips = qvplat::test::ShownTips();
    for (; tipsSeen < tips.size(); ++tipsSeen) lines.push_back("tip: \"" + Qvpf::WideToUtf8(tips[tipsSeen]) + "\"");
    const std::vector<qvplat::test::ModalEnding> endings = qvplat::test::ModalEndings();
    const size_t dialogs = sheetEnded && endings.size() > endingsSeen ? endings.size() - 1 : endings.size();
    const std::vector<CommonDialogLine> files = CommonDialogLines();
    for (; endingsSeen < dialogs; ++endingsSeen) {
      CollectFileDialogs(files, endingsSeen);
      const qvplat::test::ModalEnding& ending = endings[endingsSeen];
      // A pop-up menu's loop is no dialog.
      if (ending.className == u"#32768") continue;
      lines.push_back("dialog: \"" + Qvpf::WideToUtf8(ending.title) + "\" -> " +
                      std::to_string(static_cast<long long>(ending.result)));
    }
    CollectFileDialogs(files, endingsSeen);
  }
};

struct ShowRun {
  std::deque<std::string> actions;
  std::string png, tree, snapEach, treeEach;
  std::optional<int> crop;
  bool ok = false;
  bool written = false;
  int snaps = 0;
  bool halfway = false;
  std::string failure;
  CallTrace trace;
  // With --window: the person's input once the actions are done.
  std::function<std::optional<std::string>(HWND)> live;

  // The tree dump of the innermost window into a file.
  void Dump(HWND window, const std::string& path) {
    std::ofstream out(path, std::ios::trunc);
    out << qvplat::test::WindowTree(window);
    if (!out) failure = "cannot write " + path;
  }

  // The picture of the innermost window, or of its control `crop`. While
  // a pop-up menu is tracked the innermost window is the menu's owner, a
  // page of a sheet, say: the picture is of its top-level window, as a
  // person sees it.
  void Picture(HWND window, const std::string& path) {
    if (HWND root = GetAncestor(window, GA_ROOT)) window = root;
    HWND target = window;
    if (crop) {
      target = FindControl(window, *crop);
      if (target == nullptr) {
        failure = "--crop " + std::to_string(*crop) + ": no control " + std::to_string(*crop) + " in the window";
        return;
      }
    }
    if (!qvplat::test::WritePng(target, path)) failure = "cannot write " + path;
  }

  void Write(HWND window) {
    written = true;
    if (!png.empty()) Picture(window, png);
    if (!tree.empty()) Dump(window, tree);
  }

  // The next action for the innermost modal window.
  std::optional<std::string> Next(HWND modal) {
    trace.Collect();
    if (!failure.empty() || !qvplat::test::InputFailures().empty()) return std::nullopt;
    if (live && written && actions.empty()) return live(modal);
    // With --snap-each: 00.png as the window opened, NN.png after action NN
    // (the modal loop asks for the next action once the last one has been
    // handled, so a dialog it opened is `modal`); --tree-each the same as
    // NN.txt.
    if ((!snapEach.empty() || !treeEach.empty()) && !std::exchange(halfway, false)) {
      char name[16];
      std::snprintf(name, sizeof name, "%02d", snaps++);
      if (!snapEach.empty()) Picture(modal, (std::filesystem::path(snapEach) / (std::string(name) + ".png")).string());
      if (!treeEach.empty()) Dump(modal, (std::filesystem::path(treeEach) / (std::string(name) + ".txt")).string());
      if (!failure.empty()) return std::nullopt;
    }
    // snap:FILE takes the picture now, tree:FILE writes the tree dump now;
    // neither is a user action.
    while (!actions.empty() && (IsSnapshot(actions.front(), "snap:") || IsSnapshot(actions.front(), "tree:"))) {
      const std::string path = actions.front().substr(5);
      if (IsSnapshot(actions.front(), "snap:")) Picture(modal, path);
      else Dump(modal, path);
      actions.pop_front();
      if (!failure.empty()) return std::nullopt;
    }
    if (actions.empty()) {
      if (!written) Write(modal);
      if (live) return live(modal);  // the person's OK or Cancel, not --ok's
      if (ok) {
        ok = false;
        return std::string("click:1");
      }
      return std::nullopt;
    }
    std::string action = actions.front();
    actions.pop_front();
    if (action.rfind("select:", 0) != 0) return action;
    const size_t eq = action.find('=', 7);
    if (eq == std::string::npos) return action;
    std::string name = action.substr(7, eq - 7);
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
    if (IsNumber(name)) return action;
    // An item of the tree page by its name.
    HWND page = reinterpret_cast<HWND>(SendMessageW(modal, PSM_GETCURRENTPAGEHWND, 0, 0));
    HWND treeView = page != nullptr ? GetDlgItem(page, IDD_TREEVIEW_TREE) : nullptr;
    const std::u16string line =
        treeView != nullptr
            ? FindTreeLine(treeView, reinterpret_cast<HTREEITEM>(SendMessageW(treeView, TVM_GETNEXTITEM, TVGN_ROOT, 0)),
                           Qvpf::Utf8ToWide(name))
            : std::u16string();
    if (line.empty()) {
      failure = action + ": no item \"" + name + "\" on the current page";
      return std::nullopt;
    }
    actions.push_front("select:" + std::to_string(IDD_TREEVIEW_SELECTION) + "=" + action.substr(eq + 1));
    halfway = true;  // one action of the user's, done in two
    return "select:" + std::to_string(IDD_TREEVIEW_TREE) + "=" + Qvpf::WideToUtf8(line);
  }
};

int RunShowWith(const Args& args, std::vector<std::string> actions) {
  // The screen's resolution for the run, set before anything reads it; 96
  // unless --dpi says otherwise, also after another command of a batch.
  const std::string dpi = args.Option("--dpi").value_or("96");
  if (dpi != "96" && dpi != "120" && dpi != "144") throw UsageError{"--dpi is 96, 120 or 144"};
  qvplat::test::SetScreenDpi(std::stoi(dpi));
  // The sheet's printer is opened as the printers folder opens it, with the
  // caller's full rights; --no-permission keeps the use-only handle.
  const bool noPermission = args.Flag("--no-permission");
  UiDriver driver(args.Require("--printer"), !noPermission);
  // The printer's information context answers from the host's core, as the
  // spooler's printer driver does: the device-settings page lists the
  // printer's device fonts from it.
  const core::PsTrace fontTrace;
  core::CoreDriverProvider provider(PrinterCoreOpener(), fontTrace);
  qvplat::RegisterPrinterDriverProvider(&provider);
  struct Unregister {
    ~Unregister() { qvplat::RegisterPrinterDriverProvider(nullptr); }
  } unregister;
  const bool device = args.Flag("--device");
  const std::string caller = args.Option("--caller").value_or("defaults");
  if (caller != "defaults" && caller != "preferences" && caller != "application")
    throw UsageError{"--caller is defaults, preferences or application"};
  const bool noPlugin = args.Flag("--no-plugin");
  ShowRun run;
  if (const auto page = args.Option("--page")) {
    if (!IsNumber(*page)) throw UsageError{"--page takes a tab number"};
    run.actions.push_back("page:" + *page);
    // The sheet opens at that page: 00 is taken once it shows, and NN still
    // follows the NN-th action given.
    run.halfway = true;
  }
  for (const std::string& a : actions) {
    std::string error;
    if (IsSnapshot(a, "snap:") || IsSnapshot(a, "tree:")) {
      if (a.size() == 5) throw UsageError{"bad action \"" + a + "\": " + a.substr(0, 4) + " takes a FILE"};
      run.actions.push_back(a);
      continue;
    }
    const size_t eq = a.find('=');
    const bool byName = a.rfind("select:", 0) == 0 && eq != std::string::npos && !IsNumber(a.substr(7, eq - 7));
    if (!byName && !qvplat::test::ParseInputAction(a, &error)) throw UsageError{"bad action \"" + a + "\": " + error};
    run.actions.push_back(a);
  }
  run.png = args.Option("--png").value_or("");
  run.tree = args.Option("--tree").value_or("");
  run.ok = args.Flag("--ok");
  run.snapEach = args.Option("--snap-each").value_or("");
  if (const auto crop = args.Option("--crop")) {
    DWORD id = 0;
    if (!Qvpf::ParseUnsigned(crop->c_str(), id) || id > 0xFFFF) throw UsageError{"--crop takes a control id"};
    run.crop = static_cast<int>(id);
  }
  run.treeEach = args.Option("--tree-each").value_or("");
  for (const std::string& folder : {run.snapEach, run.treeEach}) {
    if (folder.empty()) continue;
    std::error_code made;
    std::filesystem::create_directories(folder, made);
    if (made) throw CommandError{"cannot make " + folder + ": " + made.message()};
  }

  std::vector<BYTE> devmode = driver.StoredDevmode(caller == "preferences");
  core::CoreDriver& core = driver.Core();
  HANDLE printer = driver.Printer();
  core::UiPlugin* plugin = nullptr;
  if (!noPlugin) {
    driver.Start();
    plugin = &driver.Plugin();
    DWORD size = 0;
    plugin->RequestSize(core, printer, size);
    if (FAILED(plugin->BringIntoLine(core, printer, driver.Name(), devmode)))
      throw CommandError{"the devmode cannot be brought into line"};
  } else {
    devmode = core.ValidateDevmode(reinterpret_cast<const DEVMODEW*>(devmode.data()), static_cast<DWORD>(devmode.size()));
  }
  // The printing defaults and the printing preferences both come with
  // DM_USER_DEFAULT (the plug-in tells them apart by the sheet's title); an
  // application's document properties without it.
  DWORD flags = caller == "application" ? 0 : DM_USER_DEFAULT;
  // A handle that may not change the printer's settings opens its device
  // sheet and its printing defaults without the permission to change them.
  if (noPermission || (!driver.FullRights() && (device || caller == "defaults")))
    flags |= device ? DPS_NOPERMISSION : DM_NOPERMISSION;
  const bool trace = args.Flag("--trace");

  // The sheet's owner: a hidden window titled as the host's printer folder
  // names the printer.
  HWND owner = CreateWindowExW(0, u"Static", driver.Name().c_str(), WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                               nullptr, nullptr);
  const std::unique_ptr<qvplat::display::WindowDisplay> display = OpenWindowDisplay(args);
  run.live = WindowInput(display.get());
  const WindowMessageBoxes boxes(display.get(), [&run] { return run.live && run.written && run.actions.empty(); });
  const WindowCommonDialogs choosers(display.get(), [&run] { return run.live && run.actions.empty(); });
  qvplat::test::SetInputCallback([&run](HWND modal) { return run.Next(modal); });
  core::CoreSheet sheet(core, plugin, printer, driver.Name(), device, devmode, flags);
  // The printing defaults are the platform's dialog of that title, which is
  // how the plug-in tells them from an application's document properties.
  const std::u16string title =
      driver.Name() + (device                    ? u" Properties"
                       : caller == "preferences" ? u" Printing Preferences"
                       : caller == "defaults"    ? u" Printing Defaults"
                                                 : u" Document Properties");
  run.trace.Reset();
  const LONG shown = sheet.Show(owner, title);
  qvplat::test::SetInputCallback(nullptr);
  qvplat::test::SetShellExecuteObserver(nullptr);
  qvplat::test::SetCreateProcessObserver(nullptr);
  if (owner != nullptr) DestroyWindow(owner);
  if (shown < 0) {
    std::fprintf(stderr, "prnhost ui show: the sheet does not open (%d)\n", static_cast<int>(shown));
    return 4;
  }
  const std::vector<qvplat::test::InputFailure> failures = qvplat::test::InputFailures();
  if (!failures.empty() || !run.failure.empty()) {
    for (const auto& f : failures) std::printf("impossible: %s: %s\n", f.action.c_str(), f.reason.c_str());
    if (!run.failure.empty()) std::printf("impossible: %s\n", run.failure.c_str());
    return 3;
  }
  run.trace.Collect(true);
  for (const std::string& line : trace ? run.trace.lines : run.trace.fileLines) std::printf("%s\n", line.c_str());
  std::printf("sheet %s\n", shown == CPSUI_OK ? "ok" : "cancelled");
  // The plug-in's pages change its private section of the sheet's devmode
  // in place, so OK stores the devmode whether or not the core's own page
  // merged anything.
  if (shown == CPSUI_OK) {
    // Storing the printer's settings takes a handle that may administer it.
    HANDLE admin = nullptr;
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (caller != "preferences" && !OpenPrinterW(driver.Name().c_str(), &admin, &all))
      throw CommandError{"the printer cannot be opened to store its settings (error " + std::to_string(GetLastError()) + ")"};
    if (admin != nullptr) printer = admin;
    struct Closer {
      HANDLE h;
      ~Closer() {
        if (h != nullptr) ClosePrinter(h);
      }
    } closer{admin};
    if (device) {
      const std::vector<BYTE> settings = core.SavePrinterSettings();
      const DWORD rc = SetPrinterDataExW(printer, kShowSettingsKey, kShowSettingsValue, REG_BINARY,
                                         const_cast<BYTE*>(settings.data()), static_cast<DWORD>(settings.size()));
      if (rc != ERROR_SUCCESS) throw CommandError{"the printer's settings cannot be stored (error " + std::to_string(rc) + ")"};
    } else if (caller != "application") {
      PRINTER_INFO_8W info{reinterpret_cast<DEVMODEW*>(devmode.data())};  // level 9 has the same shape
      if (!SetPrinterW(printer, caller == "preferences" ? 9 : 8, reinterpret_cast<LPBYTE>(&info), 0))
        throw CommandError{"the devmode cannot be stored (error " + std::to_string(GetLastError()) + ")"};
    }
    std::printf("settings stored\n");
  }
  return 0;
}

const std::vector<std::string> kShowValueOptions{"--printer", "--caller", "--page", "--png",
                                                 "--crop",    "--tree",   "--snap-each", "--do",
                                                 "--dpi",     "--tree-each"};

int RunShow(const Args& args) { return RunShowWith(args, args.OptionValues("--do")); }

int RunOneAction(const Args& args, const std::string& verb) {
  const auto words = args.Positional(kShowValueOptions);
  if (words.size() != 1) throw UsageError{verb + " takes one argument (" + (verb == "click" ? "ID" : "ID=VALUE") + ")"};
  std::vector<std::string> actions = args.OptionValues("--do");
  actions.push_back(verb + ":" + words.front());
  return RunShowWith(args, actions);
}

int RunClick(const Args& args) { return RunOneAction(args, "click"); }
int RunSelect(const Args& args) { return RunOneAction(args, "select"); }
int RunType(const Args& args) { return RunOneAction(args, "type"); }

int RunScript(const Args& args) {
  const auto words = args.Positional(kShowValueOptions);
  if (words.size() != 1) throw UsageError{"script takes one FILE"};
  std::istringstream in(ReadInputFile(words.front()));
  std::vector<std::string> actions;
  for (std::string line; std::getline(in, line);) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (line.empty() || line.front() == '#') continue;
    actions.push_back(line);
  }
  return RunShowWith(args, actions);
}

const std::string kShowOptions =
    "--printer NAME [--device] [--caller defaults|preferences|application] [--page N] [--do ACTION]... "
    "[--png FILE] [--crop ID] [--tree FILE] [--snap-each DIR] [--tree-each DIR] [--ok] [--no-permission] [--trace] "
    "[--no-plugin] [--dpi 96|120|144] [--window]";

const std::string kShowExplanation =
    "      Opens the printer's document sheet (with --device its device sheet) through the core\n"
    "      driver's sheet, titled as --caller's dialog is, on tab --page N, and does the actions\n"
    "      in order. After the last, --png writes the innermost window as a person sees it and\n"
    "      --tree its window tree; then the sheet is cancelled (--ok: closed with OK, which\n"
    "      stores what it changed). --snap-each DIR writes 00.png as the sheet opens and NN.png\n"
    "      once action NN has been handled, --tree-each DIR the trees NN.txt of the same\n"
    "      moments; --crop ID narrows the pictures to one control. --dpi is the screen's\n"
    "      resolution; --no-permission opens the sheet without the right to change settings;\n"
    "      --no-plugin shows the core's pages alone; --trace prints the menus, help calls,\n"
    "      programs started, tips and dialogs that ended; --window shows the sheet on the X\n"
    "      display once the actions are done. Exit code 3 when an action could not be done, 4\n"
    "      when the sheet does not open.";

// The options of show and of the subcommands that run it, as declared.
const std::vector<std::string> kShowDeclared{
    "--printer=", "--caller=", "--page=", "--png=", "--crop=",          "--tree=",  "--snap-each=",
    "--do=",      "--dpi=",    "--tree-each=", "--device", "--ok", "--no-permission", "--trace",
    "--no-plugin", "--window"};

const RegisterUiSubcommand kRegisterUiShow{{"show", kShowOptions, RunShow, kShowExplanation, kShowDeclared}};
const RegisterUiSubcommand kRegisterUiClick{
    {"click", kShowOptions + " ID", RunClick,
     "      `prnhost ui show` with click:ID as the last action: a click on control ID.\n" + kShowExplanation,
     kShowDeclared}};
const RegisterUiSubcommand kRegisterUiSelect{
    {"select", kShowOptions + " ID=N|TEXT", RunSelect,
     "      `prnhost ui show` with select:ID=N|TEXT as the last action: item TEXT (else the Nth)\n"
     "      of list, combo box or tree ID chosen.\n" +
         kShowExplanation,
     kShowDeclared}};
const RegisterUiSubcommand kRegisterUiType{
    {"type", kShowOptions + " ID=TEXT", RunType,
     "      `prnhost ui show` with type:ID=TEXT as the last action: TEXT typed into control ID.\n" +
         kShowExplanation,
     kShowDeclared}};
const RegisterUiSubcommand kRegisterUiScript{
    {"script", kShowOptions + " FILE", RunScript,
     "      `prnhost ui show` with the actions of FILE, one a line (empty lines and lines that\n"
     "      start with # left out).\n" +
         kShowExplanation,
     kShowDeclared}};

}  // namespace

UserActionRun RunWithUserActions(const Args& args, const std::function<void()>& open) {
  ShowRun run;
  for (const std::string& a : args.OptionValues("--do")) {
    std::string error;
    const size_t eq = a.find('=');
    const bool named = a.rfind("select:", 0) == 0 && eq != std::string::npos && !IsNumber(a.substr(7, eq - 7));
    if (a == "snap:" || a == "tree:") throw UsageError{"bad action \"" + a + "\": " + a.substr(0, 4) + " takes a FILE"};
    if (!IsSnapshot(a, "snap:") && !IsSnapshot(a, "tree:") && !named && !qvplat::test::ParseInputAction(a, &error))
      throw UsageError{"bad action \"" + a + "\": " + error};
    run.actions.push_back(a);
  }
  // The last action of a dialog usually closes it: the picture and the tree
  // are taken before each action, so the last ones show what it acted on.
  const std::string png = args.Option("--png").value_or("");
  const std::string tree = args.Option("--tree").value_or("");
  run.snapEach = args.Option("--snap-each").value_or("");
  if (const auto crop = args.Option("--crop")) {
    DWORD id = 0;
    if (!Qvpf::ParseUnsigned(crop->c_str(), id) || id > 0xFFFF) throw UsageError{"--crop takes a control id"};
    run.crop = static_cast<int>(id);
  }
  run.treeEach = args.Option("--tree-each").value_or("");
  for (const std::string& folder : {run.snapEach, run.treeEach}) {
    if (folder.empty()) continue;
    std::error_code made;
    std::filesystem::create_directories(folder, made);
    if (made) throw CommandError{"cannot make " + folder + ": " + made.message()};
  }
  const std::unique_ptr<qvplat::display::WindowDisplay> display = OpenWindowDisplay(args);
  run.live = WindowInput(display.get());
  const WindowMessageBoxes boxes(display.get(), [&run] { return run.live && run.written && run.actions.empty(); });
  const WindowCommonDialogs choosers(display.get(), [&run] { return run.live && run.actions.empty(); });
  qvplat::test::SetInputCallback([&](HWND modal) -> std::optional<std::string> {
    if (run.live && run.written && run.actions.empty()) return run.Next(modal);  // the person's turn
    if (run.failure.empty() && !png.empty()) run.Picture(modal, png);
    if (run.failure.empty() && !tree.empty()) run.Dump(modal, tree);
    return run.Next(modal);
  });
  run.trace.Reset();
  open();
  qvplat::test::SetInputCallback(nullptr);
  UserActionRun outcome;
  for (const auto& f : qvplat::test::InputFailures()) outcome.impossible.push_back(f.action + ": " + f.reason);
  if (!run.failure.empty()) outcome.impossible.push_back(run.failure);
  run.trace.Collect(true);
  outcome.traceLines = run.trace.lines;
  outcome.fileLines = run.trace.fileLines;
  return outcome;
}

}  // namespace prnhost
