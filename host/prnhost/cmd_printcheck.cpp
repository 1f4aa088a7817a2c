// prnhost print-check: the check the rendering plug-in's manager runs when a
// document starts printing, run on a printer's current settings: the
// settings loaded for print time, "OutputBin" derived from the finishing
// options, the description's rules for "Printing" = "START" resolved and
// their solutions applied. Prints the derived output bin, the solutions and
// the options they change; nothing is saved.
//
// The driver session is the rendering side's: the printer's core driver
// stand-in over its PPD (or GPD), the printer's DEVMODE (the user's with
// --user) with the plug-in's private section (a fresh one with every
// devmode feature at its default when the stored DEVMODE has none of the
// current layout), the device description, then Initialize for rendering.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "framework/constraint/cstrecords.h"
#include "framework/manager/devicemodelmgr.h"
#include "host/prnhost/command.h"
#include "host/prnhost/session.h"

namespace prnhost {
namespace {

// The manager of the check: records the solution set it applies and the
// name each pair is set under.
class CheckManager : public Qvpf::CDeviceModelMgr {
 public:
  struct Applied {
    std::string feature;
    std::string option;
    std::string setUnder;
  };
  std::vector<Applied> applied;
  bool solutionsApplied = false;
  // Set while the check runs: the output bin that the output-bin rules set
  // before the solutions are applied.
  bool checking = false;
  std::string derivedBin;

  HRESULT SetOptionString(const std::string& feature, const std::string& option) override {
    if (checking && !solutionsApplied && feature == "OutputBin") derivedBin = option;
    return Qvpf::CDeviceModelMgr::SetOptionString(feature, option);
  }

  bool ApplyFinalSolutions(Qvpf::CFinalSolutionsInfo& solutions) override {
    solutionsApplied = true;
    for (const Qvpf::ConstraintSolution& pair : solutions.GetSolutions()) {
      applied.push_back({pair.feature, pair.option, PrintTimeSettingName(pair.feature)});
    }
    return Qvpf::CDeviceModelMgr::ApplyFinalSolutions(solutions);
  }
};

int RunPrintCheck(const Args& args) {
  const std::string printer = args.Require("--printer");
  if (!args.Positional({"--printer"}).empty()) throw UsageError{"print-check takes no arguments"};
  DriverSession session(printer, false, args.Flag("--user"));
  CheckManager manager;  // destroyed before the session's core
  session.Bind(manager, false);

  // The settings as printing starts, then the check.
  manager.LoadSettings(session.Printer(), 4, false);
  const std::unique_ptr<Qvpf::SettingsMap> before = manager.CreateSettingsMap();
  manager.checking = true;
  const bool ok = manager.RunPrintTimeConstraints();
  manager.checking = false;
  const std::unique_ptr<Qvpf::SettingsMap> after = manager.CreateSettingsMap();

  std::printf("print-time check of %s%s\n", printer.c_str(),
              session.FreshSection() ? " (a fresh private section: devmode features at their defaults)" : "");
  // The output bin the finishing options call for, and whether it stayed.
  auto bin = after->find("OutputBin");
  const std::string kept = bin == after->end() ? std::string("-") : Printable(bin->second);
  if (manager.derivedBin.empty()) {
    std::printf("output bin from the finishing options: %s, as loaded\n", kept.c_str());
  } else {
    const std::string derived = Printable(manager.derivedBin);
    std::printf("output bin from the finishing options: %s%s\n", derived.c_str(),
                derived == kept ? "" : (" (not kept: it reads " + kept + ")").c_str());
  }
  if (!manager.solutionsApplied) {
    if (!manager.RefreshConstraints()) {
      throw CommandError{"no constraint handler could be made over the printer's description"};
    }
    std::printf("the check stopped before any solution was applied%s\n",
                ok ? "" : " (the output-bin rules call for more than one change)");
  } else {
    std::printf("solutions:%s\n", manager.applied.empty() ? " none" : "");
    for (const auto& pair : manager.applied) {
      const bool pseudo = pair.feature == "Printing" && pair.setUnder == "%Printing";
      std::printf("  %s=%s%s\n", pair.feature.c_str(), Printable(pair.option).c_str(),
                  pseudo                          ? " (the request itself, not set)"
                  : pair.setUnder != pair.feature ? (" (set as " + pair.setUnder + ")").c_str()
                                                  : "");
    }
  }
  size_t changes = 0;
  for (const auto& [feature, option] : *after) {
    auto was = before->find(feature);
    if (was != before->end() && was->second == option) continue;
    if (changes++ == 0) std::printf("options changed:\n");
    std::printf("  %s: %s -> %s\n", feature.c_str(), was == before->end() ? "-" : Printable(was->second).c_str(),
                Printable(option).c_str());
  }
  if (changes == 0) std::printf("no options change\n");
  return 0;
}

const RegisterCommand kPrintCheck(
    {"print-check", "run the print-time constraint check on a printer's settings",
     "--printer NAME [--user]\n\n"
     "Runs what the rendering plug-in runs when a document starts printing: the\n"
     "settings are loaded for print time, \"OutputBin\" is derived from the finishing\n"
     "options and the description's rules for \"Printing\" = \"START\" are resolved and\n"
     "applied. Prints the output bin the finishing options call for, the solutions\n"
     "(with the name a core setting is set under) and every listed feature whose\n"
     "option they change. Works on the printer's default DEVMODE, or the user's with\n"
     "--user; nothing is saved.\n",
     RunPrintCheck, std::vector<std::string>{"--printer=", "--user"}});

}  // namespace
}  // namespace prnhost
