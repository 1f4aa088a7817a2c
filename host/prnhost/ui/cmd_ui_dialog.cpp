// prnhost ui dialog: opens one dialog of a resource DLL as a modal dialog with
// a recording dialog procedure (it ends the dialog on IDOK and IDCANCEL and
// answers nothing else), runs the --do actions, and prints the tree dump of
// the dialog as the last action found it, the messages the procedure saw and
// the line of each file dialog shown.
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "host/prnhost/errortext.h"
#include "host/prnhost/ui/cmd_ui_dialog.h"
#include "host/prnhost/ui/filedialog_line.h"
#include "host/prnhost/ui/ui_command.h"
#include "host/prnhost/ui/window_option.h"
#include "platform/gdi/gditest.h"
#include "platform/internal.h"
#include "platform/win32.h"

namespace prnhost {

// Shows one dialog template of a resource DLL modally, drives it with scripted actions and reports
// its windows and messages. Two callbacks do the work while DialogBoxParamW blocks: the input
// callback takes a snapshot and hands out the next action, and RecordingDialogProc logs messages
// and ends the dialog. Both write into one DialogRun on RunUiDialog's stack, which the procedure
// reaches through a global pointer, so pointer and callback are set just for the time of the
// dialog. With --printer the command is passed on to RunUiDialogForPrinter instead.
const char kUiDialogUsage[] =
    "--module PATH_OR_NAME --id N [--do ACTION]... [--tree FILE] [--png FILE] [--window]\n"
    "      Opens dialog N of a resource DLL (a host path, a module name, or a file of the\n"
    "      printer driver folder), runs the actions (click:ID rclick:ID check:ID\n"
    "      type:ID=TEXT key:NAME wait:MS), prints the window tree and the messages of\n"
    "      the dialog procedure; --png writes the dialog as a person would see it after\n"
    "      the last action. Exit code 3 when an action was impossible.\n"
    "or: prnhost ui dialog --printer NAME --name LAYOUT [--device]\n"
    "      [--caller defaults|preferences|application]\n"
    "      [--no-permission] [--set FEATURE=VALUE]... [--edit I,J,...] [--do ACTION]... [--trace]\n"
    "      [--tree FILE] [--png FILE] [--crop ID] [--snap-each DIR] [--tree-each DIR]\n"
    "      [--dpi 96|120|144] [--get FEATURE]... [--value FEATURE=FILE]... [--save] [--window]\n"
    "      Opens the printer's feature dialog LAYOUT as a control of its sheet opens it (the\n"
    "      caller's settings, --set applied first; --edit edits those special pages), runs the\n"
    "      actions of `ui show`, prints `result N` (1 OK, 2 Cancel), each --get feature after\n"
    "      the dialog and writes each --value feature's bytes; --save stores the settings;\n"
    "      --dpi is the screen's resolution.\n"
    "      Exit code 3 when an action was impossible, 4 when no dialog is made.";

namespace {

// The state of one run. next is the index of the action to hand out, and tree is overwritten each
// time input is asked for, so the last snapshot remains. pngWritten starts as true so that a run
// without --png does not count as a failed write.
struct DialogRun {
  std::vector<std::string> messages;
  std::vector<std::string> actions;
  size_t next = 0;
  std::string tree;
  std::string png;     // the file --png names, written before each action
  bool pngWritten = true;
};
// Not null only while the dialog of RunUiDialog is up; it points to a local variable there.
DialogRun* g_uiDialogRun = nullptr;

// WM_COMMAND shows its control and, when not zero, its notification code: wParam 0x030003E9 has
// the low word 1001 and the high word 768 and gives "WM_COMMAND(1001, 768)". Messages that are not
// in the table appear as hexadecimal numbers.
std::string UiDialogMessageName(UINT msg, WPARAM wParam) {
  struct Name {
    UINT msg;
    const char* name;
  };
  static const Name kNames[] = {
      {WM_SETFONT, "WM_SETFONT"},       {WM_INITDIALOG, "WM_INITDIALOG"}, {WM_DESTROY, "WM_DESTROY"},
      {WM_NCDESTROY, "WM_NCDESTROY"},   {WM_SHOWWINDOW, "WM_SHOWWINDOW"}, {WM_SETFOCUS, "WM_SETFOCUS"},
      {WM_KILLFOCUS, "WM_KILLFOCUS"},   {WM_CLOSE, "WM_CLOSE"},           {WM_CONTEXTMENU, "WM_CONTEXTMENU"},
      {WM_HELP, "WM_HELP"},             {WM_DRAWITEM, "WM_DRAWITEM"},     {WM_NOTIFY, "WM_NOTIFY"},
      {WM_TIMER, "WM_TIMER"},           {WM_ENABLE, "WM_ENABLE"},         {WM_CTLCOLORSTATIC, "WM_CTLCOLORSTATIC"},
      {WM_CTLCOLOREDIT, "WM_CTLCOLOREDIT"}, {WM_CTLCOLORBTN, "WM_CTLCOLORBTN"}, {WM_CTLCOLORDLG, "WM_CTLCOLORDLG"},
      {WM_LBUTTONDOWN, "WM_LBUTTONDOWN"}, {WM_LBUTTONUP, "WM_LBUTTONUP"}, {WM_RBUTTONDOWN, "WM_RBUTTONDOWN"},
      {WM_RBUTTONUP, "WM_RBUTTONUP"},   {WM_PAINT, "WM_PAINT"},       {WM_NEXTDLGCTL, "WM_NEXTDLGCTL"},
      {DM_GETDEFID, "DM_GETDEFID"},     {DM_SETDEFID, "DM_SETDEFID"},
  };
  if (msg == WM_COMMAND) {
    const WORD id = LOWORD(wParam);
    const std::string control = id == IDOK ? "IDOK" : id == IDCANCEL ? "IDCANCEL" : std::to_string(id);
    return "WM_COMMAND(" + control + (HIWORD(wParam) != 0 ? ", " + std::to_string(HIWORD(wParam)) : "") + ")";
  }
  for (const Name& n : kNames) {
    if (n.msg == msg) return n.name;
  }
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "0x%04X", msg);
  return buffer;
}

INT_PTR RecordingDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
  // Sizing and creation messages say nothing about the dialog's behaviour.
  if (msg == WM_NCCREATE || msg == WM_NCCALCSIZE || msg == WM_CREATE || msg == WM_SIZE || msg == WM_MOVE ||
      msg == WM_GETDLGCODE || msg == WM_NCHITTEST || msg == WM_GETTEXT || msg == WM_GETTEXTLENGTH ||
      msg == WM_SETTEXT || msg == WM_ERASEBKGND || msg == WM_CAPTURECHANGED || msg == WM_MOUSEACTIVATE) {
    return FALSE;
  }
  if (g_uiDialogRun != nullptr) g_uiDialogRun->messages.push_back(UiDialogMessageName(msg, wParam));
  // TRUE lets the dialog manager give the focus to the first control itself.
  if (msg == WM_INITDIALOG) return TRUE;
  if (msg == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    // EndDialog only marks the dialog as finished, and the control's id, 1 or 2, becomes the
    // result of DialogBoxParamW. Messages sent while the window is being destroyed still arrive
    // here and are recorded.
    EndDialog(dialog, LOWORD(wParam));
    return TRUE;
  }
  return FALSE;
}

// Tries the name as a host path if such a file exists, else as a module name, then in the printer
// driver folder and in its subfolder 3. On null the last error tells the caller why.
HMODULE LoadDialogModule(const std::string& name) {
  struct stat st;
  std::u16string windowsName = qvplat::FromUtf8(name);
  if (stat(name.c_str(), &st) == 0) windowsName = qvplat::WindowsPath(name);
  // Loaded as a data file, the module serves its resources only; its entry point is not run.
  if (HMODULE m = LoadLibraryExW(windowsName.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE)) return m;
  // A file that exists and cannot be loaded is reported as it is, not as
  // the driver folder's missing file of the same name.
  const DWORD error = GetLastError();
  if (error != ERROR_MOD_NOT_FOUND && error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) return nullptr;
  // A file of the installed printer drivers.
  BYTE folder[2 * MAX_PATH] = {};
  DWORD needed = 0;
  if (GetPrinterDriverDirectoryW(nullptr, nullptr, 1, folder, sizeof folder, &needed)) {
    const std::u16string base(reinterpret_cast<const WCHAR*>(folder));
    for (const std::u16string& sub : {std::u16string(u"\\"), std::u16string(u"\\3\\")}) {
      const std::u16string path = base + sub + windowsName;
      if (HMODULE m = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE)) return m;
      // The same rule as above: a file that is there but cannot be loaded ends the search with its
      // own error.
      if (GetLastError() != ERROR_MOD_NOT_FOUND) return nullptr;
    }
  }
  // The search has overwritten the last error, so the one for the name as given is put back for
  // the caller's message.
  SetLastError(error);
  return nullptr;
}

}  // namespace

// Gives other files access to the loader, which has internal linkage in the unnamed namespace.
HMODULE LoadResourceModule(const std::string& name) { return LoadDialogModule(name); }

int RunUiDialog(const Args& args) {
  if (args.Option("--printer")) return RunUiDialogForPrinter(args);
  const std::string moduleName = args.Require("--module");
  const std::string idText = args.Require("--id");
  DialogRun run;
  run.actions = args.OptionValues("--do");
  // The actions are checked before the module is loaded, so a malformed one does not surface
  // halfway through a dialog.
  for (const std::string& action : run.actions) {
    std::string error;
    if (!qvplat::test::ParseInputAction(action, &error)) throw UsageError{"--do " + action + ": " + error};
  }
  std::u16string idName;
  LPCWSTR id = nullptr;
  // A resource id is a number or a name. "12" becomes the integer id 12; "12x" also parses as 12
  // but uses two of three characters, which is an error, as are 0 and numbers above 65535. Text
  // that does not begin with a number makes stoul throw a logic_error and is taken as a name.
  try {
    size_t used = 0;
    const unsigned long number = std::stoul(idText, &used, 10);
    if (used != idText.size() || number == 0 || number > 0xFFFF) throw UsageError{"--id " + idText + " is no resource id"};
    id = MAKEINTRESOURCEW(number);
  } catch (const std::logic_error&) {
    // idName is declared outside the try block because id points into its text until the dialog
    // has been made.
    idName = qvplat::FromUtf8(idText);
    id = idName.c_str();
  }

  HMODULE module = LoadDialogModule(moduleName);
  if (module == nullptr) throw CommandError{"cannot load " + moduleName + ": " + SystemErrorText(GetLastError())};

  // The actions are served one by one, so that the tree can be taken just
  // before each: the last one shows the dialog as the user last saw it.
  if (const auto png = args.Option("--png")) {
    run.png = *png;
    // Stays false until the callback has written the picture, so a dialog that never asks for
    // input is reported as a picture not written.
    run.pngWritten = false;
  }
  // --window: the person's input once the actions are done (the picture is
  // the dialog as the actions left it).
  const std::unique_ptr<qvplat::display::WindowDisplay> display = OpenWindowDisplay(args);
  // False while scripted actions are served and true once a person takes over. The helpers below
  // and the input callback share it by reference, so they all see the change at once.
  bool live = false;
  const WindowMessageBoxes boxes(display.get(), [&live] { return live; });
  const WindowCommonDialogs choosers(display.get(), [&live] { return live; });
  // Runs each time the modal loop needs input. With two actions, the first two calls return them,
  // and a third shows what the second one did. If the last action closes the dialog there is no
  // further call, and the tree is the one from just before that action.
  qvplat::test::SetInputCallback([&run, &display, &live](HWND modal) -> std::optional<std::string> {
    run.tree = qvplat::test::WindowTree(modal);
    // The first call after the last action still finds live false, so the picture includes that
    // action's effect; later calls leave the file alone while a person works.
    if (!run.png.empty() && !live) run.pngWritten = qvplat::test::WritePng(modal, run.png);
    if (run.next >= run.actions.size()) {
      // Without a window display there is nobody to ask; returning nothing lets the dialog be
      // ended by the Escape key.
      if (!display) return std::nullopt;
      live = true;
      return display->Next(modal);
    }
    return run.actions[run.next++];
  });
  g_uiDialogRun = &run;
  const INT_PTR result = DialogBoxParamW(module, id, nullptr, &RecordingDialogProc, 0);
  // Both the pointer and the callback refer to locals of this function, so they are withdrawn as
  // soon as the dialog returns.
  g_uiDialogRun = nullptr;
  qvplat::test::SetInputCallback(nullptr);
  FreeLibrary(module);
  // The procedure ends the dialog with 1 or 2 only, so -1 means that it could not be made.
  if (result == -1) {
    std::string reasons;
    for (const std::string& r : qvplat::test::DialogCreationFailures()) {
      // The prefix is 11 characters long, so substr(11) keeps just the detail after it. This
      // reason replaces the general message, while the others are collected into it.
      if (r.rfind("too large: ", 0) == 0) throw CommandError{"dialog " + idText + " is too large (" + r.substr(11) + ")"};
      reasons += "\n  " + r;
    }
    throw CommandError{"dialog " + idText + " of " + moduleName + " cannot be made (" +
                       SystemErrorText(GetLastError()) + ")" + reasons};
  }

  const std::vector<qvplat::test::ModalEnding> endings = qvplat::test::ModalEndings();
  // The actions come through the callback; nothing left to do is the Escape key.
  static const char* const kSources[] = {"the script", "the actions", "the Escape key", "force"};
  // The number of the source is used as the index, so the order of the texts must follow that
  // enumeration. The last ending is taken because a dialog opened on top of this one ends before
  // it.
  const std::string ending = endings.empty() ? "?" : kSources[static_cast<int>(endings.back().source)];
  std::cout << "Result: " << result << " (ended by " << ending << ")\n\nWindows:\n" << run.tree << "\nMessages:\n";
  for (const std::string& m : run.messages) std::cout << "  " << m << "\n";
  for (const std::string& line : FileDialogLines()) std::cout << line << "\n";
  // The file gets the same tree text as the console, without the result and the messages.
  if (const auto tree = args.Option("--tree")) {
    std::ofstream out(*tree, std::ios::binary);
    out << run.tree;
    if (!out) throw CommandError{"cannot write " + *tree};
  }
  // Checked only after the report has been printed, so a picture that could not be written does
  // not cost the user the tree and the messages.
  if (!run.pngWritten) throw CommandError{"cannot write " + run.png + " (error " + std::to_string(GetLastError()) + ")"};
  const std::vector<qvplat::test::InputFailure> failures = qvplat::test::InputFailures();
  for (const auto& f : failures) std::cout << "Impossible: " << f.action << ": " << f.reason << "\n";
  return failures.empty() ? 0 : 3;
}

namespace {

const RegisterUiSubcommand kRegisterUiDialog{{"dialog", kUiDialogUsage, RunUiDialog}};

}  // namespace
}  // namespace prnhost
