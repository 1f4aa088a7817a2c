// prnhost ui browse: the plug-in's open-file or save-file wrapper over the
// printer's data manager, set up from the options and shown once; the
// --do actions answer it (file:PATH chooses, file: cancels). Prints the
// dialog's line, the result and the current directory afterwards.
// Exit codes: 3 when an action was impossible (or left undone: nothing but
// the dialog takes actions here), 2 for a malformed argument, 1 when the
// printer cannot be had.
#include <cstdio>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "framework/datamgr/datamgr.h"
#include "framework/util/strutil.h"
#include "host/prnhost/session.h"
#include "host/prnhost/ui/filedialog_line.h"
#include "host/prnhost/ui/ui_command.h"
#include "platform/win32.h"
#include "ui/display/filedlg/commopenfiledlg.h"
#include "ui/display/filedlg/commsavefiledlg.h"

namespace prnhost {
namespace {

// Opens the plug-in's open or save dialog once over a printer session and reports what came back.
// ReadOptions turns the arguments into one BrowseOptions and rejects malformed ones before the
// printer is opened; RunBrowse then builds the dialog class asked for, with SetUpBrowse doing the
// part both classes share. The queue of actions links script and dialog: an input callback takes
// file: answers from its front while the dialog is up, and whatever remains afterwards is reported
// and turns the exit code into 3.
const char kBrowseUsage[] =
    "--printer NAME open|save [--title TEXT] [--folder PATH] [--create-folder] [--filter NAME=PATTERN]... "
    "[--flags N] [--name FILE] [--do ACTION]...\n"
    "      Shows the plug-in's open-file or save-file dialog once over the printer's data\n"
    "      manager: the item-based kind on Windows 6.0 and later, the classic one before\n"
    "      (QV_OS_VERSION chooses). --create-folder (open only) makes a missing folder;\n"
    "      --name (save only) proposes a file name; --flags is decimal or 0x hexadecimal.\n"
    "      The actions answer the dialog: file:PATH chooses PATH, file: cancels. Prints\n"
    "      the \"file dialog:\" line, then \"result: true folder ... name ...\" or\n"
    "      \"result: false\", then the current directory. Exit code 3 when an action was\n"
    "      impossible or left undone.";

struct BrowseOptions {
  bool save = false;
  std::optional<std::u16string> title, folder, name;
  std::vector<Qvpf::FileFilter> filters;
  std::optional<DWORD> flags;
  bool createFolder = false;
  std::vector<std::string> actions;
};

// The digit limits keep the sum far inside 64 bits: eight hexadecimal digits cannot pass
// 0xFFFFFFFF, and ten decimal ones reach 9999999999 at most, which the range check after the loop
// then refuses. For "0x1F" the digits are "1F", so n goes 1, then 1 * 16 + 15 = 31. A bare "0x"
// leaves no digits and is a usage error.
DWORD FlagsValue(const std::string& text) {
  DWORD value = 0;
  const bool hex = text.rfind("0x", 0) == 0 || text.rfind("0X", 0) == 0;
  const std::string digits = hex ? text.substr(2) : text;
  if (digits.empty() || digits.size() > (hex ? 8u : 10u)) throw UsageError{"--flags takes N (decimal or 0x hexadecimal)"};
  unsigned long long n = 0;
  for (char c : digits) {
    int d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    // Letters count only after a 0x prefix; in decimal text d stays -1 and the argument is
    // refused.
    if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    if (d < 0) throw UsageError{"--flags takes N (decimal or 0x hexadecimal)"};
    n = n * (hex ? 16 : 10) + static_cast<unsigned>(d);
  }
  if (n > 0xFFFFFFFFull) throw UsageError{"--flags is a 32-bit number"};
  value = static_cast<DWORD>(n);
  return value;
}

BrowseOptions ReadOptions(const Args& args) {
  BrowseOptions o;
  // The list names the options that carry a value, so that a value is not mistaken for the dialog
  // word; --create-folder is read as a flag and is not in it.
  const std::vector<std::string> words =
      args.Positional({"--printer", "--title", "--folder", "--filter", "--flags", "--name", "--do"});
  if (words.size() != 1 || (words[0] != "open" && words[0] != "save")) throw UsageError{"name the dialog: open or save"};
  o.save = words[0] == "save";
  if (auto t = args.Option("--title")) o.title = Qvpf::Utf8ToWide(*t);
  if (auto f = args.Option("--folder")) o.folder = Qvpf::Utf8ToWide(*f);
  if (auto n = args.Option("--name")) {
    if (!o.save) throw UsageError{"--name is for the save dialog"};
    o.name = Qvpf::Utf8ToWide(*n);
  }
  o.createFolder = args.Flag("--create-folder");
  if (o.createFolder && o.save) throw UsageError{"--create-folder is for the open dialog (the save dialog always makes its folder)"};
  for (const std::string& filter : args.OptionValues("--filter")) {
    // The split is at the first '=', so a later one stays in the pattern: "Text=*.txt" gives the
    // name "Text" and the pattern "*.txt". A missing name (eq == 0) or a missing pattern (eq is
    // the last position) is refused.
    const size_t eq = filter.find('=');
    if (eq == std::string::npos || eq == 0 || eq + 1 == filter.size())
      throw UsageError{"--filter takes NAME=PATTERN, not \"" + filter + "\""};
    o.filters.push_back({Qvpf::Utf8ToWide(filter.substr(0, eq)), Qvpf::Utf8ToWide(filter.substr(eq + 1))});
  }
  if (auto f = args.Option("--flags")) o.flags = FlagsValue(*f);
  o.actions = args.OptionValues("--do");
  // Only the form is checked here. A well-formed action that is not a file: one passes, stays in
  // the queue during the run and is reported as impossible at the end.
  for (const std::string& action : o.actions) {
    std::string error;
    if (!qvplat::test::ParseInputAction(action, &error)) throw UsageError{"bad action \"" + action + "\": " + error};
  }
  return o;
}

// A template because it needs nothing of the two dialog classes but these four setters. An option
// that was not given makes no call, which leaves the dialog's own setting in place.
template <class Dialog>
void SetUpBrowse(Dialog& dialog, const BrowseOptions& o) {
  if (o.title) dialog.SetTitle(*o.title);
  if (o.folder) dialog.SetInitialDir(*o.folder);
  if (o.flags) dialog.SetFlags(*o.flags);
  for (const Qvpf::FileFilter& f : o.filters) dialog.AddFilter(f.name, f.pattern);
}

int RunBrowse(const Args& args) {
  const BrowseOptions o = ReadOptions(args);
  ManagerSession session(args.Require("--printer"), Qvpf::SettingsOccasion{0}, false);
  // The dialogs get the facade's address, and the facade gets the session's manager. Both are
  // declared ahead of the dialog blocks and so outlive the dialogs.
  Qvpf::CDataMgr facade;
  facade.SetDeviceModelMgr(&session.Manager());

  // The user's answers, one a time, as the dialog asks; an action that is
  // not for a file dialog is left for a window beneath, of which there is none.
  std::deque<std::string> actions(o.actions.begin(), o.actions.end());
  // Only the front of the queue is looked at, so an action of another kind also holds back the
  // ones behind it: with "click:5" then "file:a" the dialog gets no answer, both stay queued and
  // both are reported.
  qvplat::test::SetInputCallback([&actions](HWND) -> std::optional<std::string> {
    if (actions.empty() || actions.front().rfind("file:", 0) != 0) return std::nullopt;
    std::string next = actions.front();
    actions.pop_front();
    return next;
  });
  // The owner a button's dialog would give: a hidden window of this process.
  HWND owner = CreateWindowExW(0, u"Static", u"prnhost", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  // The item-based dialogs are COM objects, so the apartment must exist before one is made. The
  // result is kept because only a successful call, S_FALSE included, has to be balanced by
  // CoUninitialize.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  qvplat::test::ClearFileDialogs();
  std::u16string folder, name;
  bool chosen = false;
  // Each dialog lives in its own block, so its destructor has run before CoUninitialize and before
  // the owner window is destroyed.
  if (o.save) {
    Qvpf::CCommSaveFileDlg dialog(owner, &facade);
    SetUpBrowse(dialog, o);
    if (o.name) dialog.SetFileName(*o.name);
    chosen = dialog.Show(folder, name);
  } else {
    Qvpf::CCommOpenFileDlg dialog(owner, &facade);
    SetUpBrowse(dialog, o);
    dialog.m_createFolder = o.createFolder;
    chosen = dialog.Show(folder, name);
  }
  if (SUCCEEDED(com)) CoUninitialize();
  // The callback refers to the local queue and must not stay registered once this function
  // returns.
  qvplat::test::SetInputCallback(nullptr);
  if (owner != nullptr) DestroyWindow(owner);

  for (const std::string& line : FileDialogLines()) std::printf("%s\n", line.c_str());
  if (chosen) {
    std::printf("result: true folder \"%s\" name \"%s\"\n", Printable(Qvpf::WideToUtf8(folder)).c_str(),
                Printable(Qvpf::WideToUtf8(name)).c_str());
  } else {
    std::printf("result: false\n");
  }
  // A file dialog can change the current directory of the process, so it is read after the dialog
  // has closed.
  std::printf("current directory: \"%s\"\n", Printable(Qvpf::WideToUtf8(Qvpf::CurrentDirectory())).c_str());

  // Two sources make one list: failures recorded while the input was served, and actions still
  // queued. Either kind gives 3; a dialog that was merely cancelled prints "result: false" and
  // still gives 0.
  std::vector<qvplat::test::InputFailure> failures = qvplat::test::InputFailures();
  for (const std::string& action : actions) failures.push_back({action, "no window takes it"});
  for (const auto& f : failures) std::printf("impossible: %s: %s\n", f.action.c_str(), f.reason.c_str());
  return failures.empty() ? 0 : 3;
}

const RegisterUiSubcommand kRegisterUiBrowse{{"browse", kBrowseUsage, RunBrowse}};

}  // namespace
}  // namespace prnhost
