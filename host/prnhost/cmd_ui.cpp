// prnhost ui: the user interface without a screen. Each subcommand has a
// function of its own; this file only dispatches.
#include <string>

#include "host/prnhost/cmd_ui_dialog.h"
#include "host/prnhost/command.h"

namespace prnhost {
namespace {

int RunUi(const Args& args) {
  const std::vector<std::string> words = args.Positional({"--module", "--id", "--do", "--tree"});
  if (words.empty()) throw UsageError{"a subcommand is required"};
  if (words[0] == "dialog") return RunUiDialog(args);
  throw UsageError{"unknown subcommand '" + words[0] + "'"};
}

const RegisterCommand kUi({"ui", "open the driver's user interface without a screen",
                           std::string("SUBCOMMAND ...\n\nSubcommands:\n  ") + kUiDialogUsage, RunUi});

}  // namespace
}  // namespace prnhost
