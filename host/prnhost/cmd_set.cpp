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
#include "framework/storage/storagetypes.h"
#include "host/prnhost/answers.h"
#include "host/prnhost/command.h"
#include "host/prnhost/constraints.h"
#include "host/prnhost/optioncheck.h"
#include "host/prnhost/session.h"

namespace prnhost {
namespace {

// The user's own non-devmode values are read back for their preferences
// only while "PrinterPreference" is "True" in their DEVMODE: a change of one
// of them turns it on, or it would be saved and never read.
constexpr const char* kSetPrinterPreference = "PrinterPreference";

bool IsSetUserNonDevmodeValue(Qvpf::CDeviceModelMgr& manager, const std::string& feature,
                           Qvpf::SettingsOccasion occasion) {
  int32_t category = Qvpf::kCategoryNone;
  return occasion == 2 && manager.GetFeatureCategory(&category, feature) && category == Qvpf::kCategoryNonDev;
}

void PrintSetChanges(const std::vector<ConstraintSession::Change>& changes) {
  for (const auto& change : changes) {
    std::printf("  %s: %s -> %s\n", change.feature.c_str(), Printable(change.before).c_str(),
                Printable(change.after).c_str());
  }
}

int RunSet(const Args& args) {
  const std::string printer = args.Require("--printer");
  const Qvpf::SettingsOccasion occasion = Occasion(args);
  const bool yes = args.Flag("--yes");
  const bool no = args.Flag("--no");
  if (yes && no) throw UsageError{"--yes and --no exclude each other"};
  const auto pairs = SettingPairs(args.Positional({"--printer", "--occasion"}));
  if (yes || no) AnswerEveryQuestion(yes);

  size_t refused = 0;
  size_t lost = 0;
  {
    ManagerSession session(printer, occasion, true);
    Qvpf::CDeviceModelMgr& manager = session.Manager();
    // Every word is checked before anything changes.
    for (const auto& [feature, option] : pairs) {
      CheckOption(manager, feature, option);
      CheckStoredAt(manager, feature, occasion);
      if (feature == "SettingName") CheckFavoriteName(option);
    }
    ConstraintSession constraints(manager);
    for (const auto& [feature, option] : pairs) {
      const ConstraintSession::Outcome outcome = constraints.ChangeOption(feature, option);
      const std::string now = Current(manager, feature);
      std::string line = feature + "=" + Printable(option) + ": ";
      if (outcome.applied && now == option) {
        line += "applied";
      } else {
        ++refused;
        // A change that the action refused, or that the core or a rule took
        // back, leaves the option that is kept.
        line += outcome.applied ? "not applied" : "refused";
        if (!outcome.messages.empty()) line += " (message " + outcome.messages.back() + ")";
        line += ", kept " + Printable(now);
      }
      std::printf("%s\n", line.c_str());
      PrintSetChanges(outcome.changes);
      if (outcome.applied && now == option && IsSetUserNonDevmodeValue(manager, feature, occasion) &&
          Current(manager, kSetPrinterPreference) != "True") {
        const ConstraintSession::Outcome preference = constraints.ChangeOption(kSetPrinterPreference, "True");
        PrintSetChanges(preference.changes);
      }
    }
    session.Save();
    // What was saved is read back as the next command reads it, inside the
    // transaction, so that no other command's change comes between.
    std::fflush(stdout);
    {
      ManagerSession reread(printer, occasion, false);
      for (const auto& [feature, option] : pairs) {
        const std::string value = Current(manager, feature);
        const std::string stored = Current(reread.Manager(), feature);
        std::printf("%s=%s\n", feature.c_str(), Printable(stored).c_str());
        // A temporary value ("SettingName") is not stored to be read back.
        if (stored == value || StoringOccasions(manager, feature).empty()) continue;
        ++lost;
        std::fflush(stdout);
        std::fprintf(stderr, "prnhost set: %s was not stored: it reads back %s, not %s\n", feature.c_str(),
                     Printable(stored).c_str(), Printable(value).c_str());
      }
    }
    session.Commit();
  }
  if (lost != 0) return 1;
  if (refused != 0) {
    std::fflush(stdout);
    std::fprintf(stderr, "prnhost set: %zu of %zu changes not applied: what was applied is saved\n", refused,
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
                                        "back. Every FEATURE=OPTION is checked first: an unknown feature or\n"
                                        "option, a number outside the feature's range or a text too long for\n"
                                        "it changes nothing (exit code 2), nor does a feature that the occasion\n"
                                        "does not store (exit code 1). Exits with 1 when a change was refused\n"
                                        "or taken back (the kept option is printed) or does not read back.\n"
                                        "For the user's preferences (occasion 2) a non-devmode value turns on\n"
                                        "PrinterPreference, under which the user's own values apply.\n"
                                        "  --yes, --no     answer every question Yes (OK) or No (Cancel) instead\n"
                                        "                  of asking on the terminal\n") +
                                kOccasionHelp,
                            RunSet, std::vector<std::string>{"--printer=", "--occasion=", "--yes", "--no"}});

}  // namespace
}  // namespace prnhost
