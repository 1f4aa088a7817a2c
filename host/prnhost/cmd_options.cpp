// prnhost options and get: a printer's features as the device-model manager
// answers them (the description's features, then the core driver's).
//
// Each command plays a driver session around one manager: the printer's
// core driver stand-in over its PPD (or GPD), the printer's DEVMODE for the
// occasion with the plug-in's private section (a fresh one when the stored
// DEVMODE has none of the current layout), the device description, then
// Initialize and LoadSettings for the occasion (ManagerSession).
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "framework/manager/devicemodelmgr.h"
#include "framework/util/strutil.h"
#include "host/prnhost/command.h"
#include "host/prnhost/optioncheck.h"
#include "host/prnhost/session.h"

namespace prnhost {
namespace {

std::string DisplayName(Qvpf::CDeviceModelMgr& manager, const std::string& feature, const char* option) {
  std::u16string name;
  const bool ok = option ? manager.GetOptionDisplayNameString(feature, option, name)
                         : manager.GetFeatureDisplayNameString(feature, name);
  return ShownDisplayName(ok ? Qvpf::WideToUtf8(name) : "");
}

int RunOptions(const Args& args) {
  const std::string printer = args.Require("--printer");
  const Qvpf::SettingsOccasion occasion = Occasion(args);
  if (!args.Positional({"--printer", "--occasion"}).empty()) throw UsageError{"options takes no arguments"};
  ManagerSession session(printer, occasion, false);
  Qvpf::CDeviceModelMgr& manager = session.Manager();
  // The options each feature keeps are tried on a session of their own, so
  // that the trials' derived changes never reach what is listed.
  ManagerSession trials(printer, occasion, false);
  Qvpf::CDeviceModelMgr& trial = trials.Manager();

  std::vector<std::string> features;
  manager.GetFeatureNames(features);
  std::printf("%zu features (%d from the description), occasion %d\n%s\n", features.size(),
              manager.CoreStartIndex(), occasion, kUnknownDisplayNames);
  for (size_t i = 0; i < features.size(); ++i) {
    const std::string& feature = features[i];
    HRESULT hr = S_OK;
    const std::string current = Current(manager, feature, &hr);
    const bool core = static_cast<int32_t>(i) >= manager.CoreStartIndex();
    std::printf("%s%s %s = %s\n", feature.c_str(), core ? " (core)" : "",
                DisplayName(manager, feature, nullptr).c_str(),
                hr == S_OK ? ShownValue(current).c_str() : ("- (" + HresultText(hr) + ")").c_str());
    std::vector<std::string> options;
    if (manager.GetOptionNames(feature, options, 0) != S_OK) continue;
    // A feature the model hides keeps its one option whatever is set (as
    // `why` finds it): only that option is offered. Each other option is
    // tried on the trial session, which is never saved, and the current one
    // put back; the core's features are left alone, as the core resolves its
    // conflicts on every change.
    if (!core && hr == S_OK && options.size() > 1) {
      bool anyKept = false;
      for (const std::string& option : options) {
        if (option == current) continue;
        trial.SetOptionString(feature, option);
        anyKept = Current(trial, feature) == option;
        trial.SetOptionString(feature, current);
        if (anyKept) break;
      }
      if (!anyKept) options = {current};
    }
    for (const std::string& option : options) {
      std::printf("  %c %s %s\n", hr == S_OK && option == current ? '*' : ' ', Printable(option).c_str(),
                  DisplayName(manager, feature, option.c_str()).c_str());
    }
  }
  return 0;
}

int RunGet(const Args& args) {
  const std::string printer = args.Require("--printer");
  const Qvpf::SettingsOccasion occasion = Occasion(args);
  const auto features = args.Positional({"--printer", "--occasion"});
  if (features.empty()) throw UsageError{"name at least one FEATURE"};
  ManagerSession session(printer, occasion, false);
  for (const std::string& feature : features) CheckFeatureName(session.Manager(), feature);
  int status = 0;
  for (const std::string& feature : features) {
    HRESULT hr = S_OK;
    const std::string option = Current(session.Manager(), feature, &hr);
    if (hr == S_OK) {
      std::printf("%s=%s\n", feature.c_str(), Printable(option).c_str());
    } else {
      std::fprintf(stderr, "prnhost get: %s cannot be read: the manager answers %s\n", feature.c_str(),
                   HresultText(hr).c_str());
      status = 1;
    }
  }
  return status;
}

const RegisterCommand kOptions({"options", "list a printer's features with their options and current values",
                                std::string("--printer NAME [--occasion N]\n\n"
                                            "Lists every feature the device-model manager shows: the description's\n"
                                            "features first, then the core driver's (marked \"(core)\"), each with\n"
                                            "its display name and current option, then its options, the current one\n"
                                            "marked \"*\". Settings are loaded for the occasion.\n") +
                                    kOccasionHelp,
                                RunOptions, std::vector<std::string>{"--printer=", "--occasion="}, true});

const RegisterCommand kGet({"get", "print the current option of features",
                            std::string("--printer NAME [--occasion N] FEATURE...\n\n"
                                        "Prints FEATURE=OPTION for each feature, read through the device-model\n"
                                        "manager (a feature that cannot be read is told on standard error and\n"
                                        "the command exits with 1).\n") +
                                kOccasionHelp,
                            RunGet, std::vector<std::string>{"--printer=", "--occasion="}, true});

}  // namespace
}  // namespace prnhost
