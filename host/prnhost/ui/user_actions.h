// The user actions of `prnhost ui show` for a command that opens its modal
// windows another way (`prnhost ui dialog --printer`): --do (the input
// driver's actions, with `snap:FILE`, `tree:FILE` and `select:"NAME"=CHOICE`), --png,
// --tree, --crop and --snap-each, and the trace lines of --trace.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/prnhost/command.h"

namespace prnhost {

struct UserActionRun {
  // "ACTION: REASON" of each action that could not be done.
  std::vector<std::string> impossible;
  // The trace lines, and the file dialogs' lines among them.
  std::vector<std::string> traceLines;
  std::vector<std::string> fileLines;
};

// Checks the actions and options (UsageError), then runs `open`, which
// shows the modal windows the actions are served to; the innermost window
// as the last action found it goes to --png and --tree. The outermost
// window's own ending is no trace line.
UserActionRun RunWithUserActions(const Args& args, const std::function<void()>& open);

}  // namespace prnhost
