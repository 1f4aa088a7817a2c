// prnhost set: options changed as a person changes them at the property
// pages. Each FEATURE=OPTION goes, in order, through the data-manager facade
// to the action of its constraint kind: the option and every option it
// depends on are set silently, after an informative message, after a
// question, or the change is refused with a message. Every option that
// changes is printed. Then the settings stores for the occasion and the
// DEVMODE are saved with whatever was applied.
//
// Message boxes are answered by --answer options, on the terminal, or by
// --yes / --no for every box the --answer options leave.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "framework/manager/devicemodelmgr.h"
#include "host/prnhost/answers.h"
#include "host/prnhost/command.h"
#include "host/prnhost/constraints.h"
#include "host/prnhost/session.h"

namespace prnhost {
namespace {

int RunSet(const Args& args) {
  const std::string printer = args.Require("--printer");
  const Qvpf::SettingsOccasion occasion = Occasion(args);
  const bool yes = args.Flag("--yes");
  const bool no = args.Flag("--no");
  if (yes && no) throw UsageError{"--yes and --no exclude each other"};
  const auto pairs = SettingPairs(args.Positional({"--printer", "--occasion"}));
  if (yes || no) AnswerEveryQuestion(yes);

  ManagerSession session(printer, occasion, true);
  Qvpf::CDeviceModelMgr& manager = session.Manager();
  ConstraintSession constraints(manager);
  size_t refused = 0;
  for (const auto& [feature, option] : pairs) {
    const ConstraintSession::Outcome outcome = constraints.ChangeOption(feature, option);
    std::string line = feature + "=" + Printable(option) + ": ";
    if (outcome.applied) {
      line += "applied";
    } else {
      ++refused;
      line += "refused";
      if (!outcome.messages.empty()) line += " (message " + outcome.messages.back() + ")";
    }
    std::printf("%s\n", line.c_str());
    for (const auto& change : outcome.changes) {
      std::printf("  %s: %s -> %s\n", change.feature.c_str(), Printable(change.before).c_str(),
                  Printable(change.after).c_str());
    }
  }
  session.Save();
  for (const auto& [feature, option] : pairs) {
    std::printf("%s=%s\n", feature.c_str(), Printable(Current(manager, feature)).c_str());
  }
  if (refused != 0) {
    std::fprintf(stderr, "prnhost set: %zu of %zu changes refused; what was applied is saved\n", refused,
                 pairs.size());
    return 1;
  }
  return 0;
}

const RegisterCommand kSet({"set", "change options under the constraints and save them",
                            std::string("--printer NAME [--occasion N] [--yes | --no] FEATURE=OPTION...\n\n"
                                        "Changes each option in order as the property pages do: the constraint\n"
                                        "action of the candidate sets it and the options it depends on, silently,\n"
                                        "after a message, after a question, or refuses it with a message (its\n"
                                        "number is printed). Prints every option that changes, saves the settings\n"
                                        "stores for the occasion and the DEVMODE (per user for occasion 2, else\n"
                                        "the printer's default) with what was applied, then FEATURE=OPTION as read\n"
                                        "back. Exits with 1 when any change was refused.\n"
                                        "  --yes, --no     answer every question Yes (OK) or No (Cancel) instead\n"
                                        "                  of asking on the terminal\n") +
                                kOccasionHelp,
                            RunSet});

}  // namespace
}  // namespace prnhost
