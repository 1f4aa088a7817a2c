// prnhost why: the explanation of one candidate option, as the property
// pages ask for it to show why an option is constrained: the strongest kind
// of the matching constraint entries, the message they name, the settings
// that cause it, the solutions they propose and the macro switches met; then
// the resolution of the change (every option it would set, the requested one
// included, with the customization locks of a customized driver) and
// whether it is possible. Nothing is changed or saved.
#include <cstdio>
#include <string>
#include <vector>

#include "framework/constraint/constraintlist.h"
#include "framework/constraint/cstlockrules.h"
#include "framework/datamgr/cstinterface.h"
#include "framework/manager/devicemodelmgr.h"
#include "host/prnhost/command.h"
#include "host/prnhost/constraints.h"
#include "host/prnhost/optioncheck.h"
#include "host/prnhost/session.h"

namespace prnhost {
namespace {

std::string KindText(int32_t kind) {
  const std::string keyword = Qvpf::ActionKindKeyword(kind);
  return std::to_string(kind) + (keyword.empty() ? "" : " " + keyword);
}

void PrintList(const char* title, const std::vector<Qvpf::ConstraintSolution>& list, bool withKind) {
  std::printf("%s:%s\n", title, list.empty() ? " none" : "");
  for (const Qvpf::ConstraintSolution& entry : list) {
    std::printf("  %s=%s%s\n", entry.feature.c_str(), Printable(entry.option).c_str(),
                withKind ? (" (" + KindText(entry.kind) + ")").c_str() : "");
  }
}

int RunWhy(const Args& args) {
  const std::string printer = args.Require("--printer");
  const Qvpf::SettingsOccasion occasion = Occasion(args);
  const auto words = args.Positional({"--printer", "--occasion"});
  if (words.size() != 1) throw UsageError{"name one FEATURE=OPTION"};
  const auto [feature, option] = SettingPairs(words).front();

  ManagerSession session(printer, occasion, false);
  Qvpf::CDeviceModelMgr& manager = session.Manager();
  CheckOption(manager, feature, option);
  ConstraintSession constraints(manager);
  Qvpf::ICstHandler* handler = constraints.Handler();

  std::printf("%s=%s (now %s)\n", feature.c_str(), Printable(option).c_str(),
              Printable(Current(manager, feature)).c_str());
  Qvpf::CWhyCstInfo why;
  handler->EvaluateOptionWithSwitches(nullptr, 0, feature, option, why);
  std::printf("kind: %s\n", KindText(why.GetKind()).c_str());
  std::printf("message: %s\n", why.GetMessageName().empty() ? "none" : why.GetMessageName().c_str());
  PrintList("causes", why.GetCauses(), true);
  PrintList("solutions", why.GetSolutions(), true);
  PrintList("macro switches", why.GetMacroSwitches(), false);

  Qvpf::CFinalSolutionsInfo final;
  const bool possible = Qvpf::ResolveChangeWithLayoutRules(handler, nullptr, 0, feature, option, final);
  // What the rules allow may still be taken back by the feature itself or
  // by the core (a feature the model hides keeps its one option): the final
  // set is tried on this session, which is never saved, so that the answer
  // is the one `set` gets.
  std::string kept;
  if (possible) {
    for (const Qvpf::ConstraintSolution& entry : final.GetSolutions())
      manager.SetOptionString(entry.feature, entry.option);
    if (const std::string now = Current(manager, feature); now != option) kept = now;
  }
  std::printf("resolution: %s%s%s\n", !possible ? "refused" : kept.empty() ? "possible" : "not kept",
              final.IsMessageNeeded() ? (final.GetMessageVariant() ? " (message 115)" : " (message 113)") : "",
              kept.empty() ? "" : (" (the model keeps " + Printable(kept) + ")").c_str());
  PrintList("final set", final.GetSolutions(), false);
  return 0;
}

const RegisterCommand kWhy({"why", "explain the constraints on one candidate option",
                            std::string("--printer NAME [--occasion N] FEATURE=OPTION\n\n"
                                        "Evaluates the candidate against the description's constraint arrays\n"
                                        "(forced, then normal) on the current settings and prints the kind, the\n"
                                        "message name, the causes, the solutions and the macro switches met; then\n"
                                        "resolves the change and prints whether it is possible and every option it\n"
                                        "would set; a change the rules allow but the feature or the core does not\n"
                                        "keep is \"not kept\". Nothing is changed or saved.\n") +
                                kOccasionHelp,
                            RunWhy, std::vector<std::string>{"--printer=", "--occasion="}, true});

}  // namespace
}  // namespace prnhost
