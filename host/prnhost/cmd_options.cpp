// prnhost options, get and set: a printer's features as the device-model
// manager answers them (the description's features, then the core driver's),
// read and set through the manager and saved to the settings stores.
//
// Each command plays a driver session around one manager: the printer's
// core driver stand-in over its PPD (or GPD), the printer's DEVMODE for the
// occasion with the plug-in's private section (a fresh one when the stored
// DEVMODE has none of the current layout), the device description, then
// Initialize and LoadSettings for the occasion. `set` saves the stores for
// the occasion and writes the DEVMODE back: the per-user DEVMODE for the
// user's preferences (occasion 2), the printer's default DEVMODE otherwise.
// The core's printer settings (installable options) are kept in the
// printer's data as "HostCorePrinterSettings". No constraints are resolved.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "framework/manager/devicemodelmgr.h"
#include "framework/util/strutil.h"
#include "host/prnhost/command.h"
#include "host/prnhost/session.h"

namespace prnhost {
namespace {

// One driver session of a printer around one manager, with the settings
// loaded for the occasion.
class ManagerSession {
 public:
  ManagerSession(const std::string& printerName, Qvpf::SettingsOccasion occasion, bool forWriting)
      : session_(printerName, forWriting, occasion == 2), occasion_(occasion) {
    session_.Bind(manager_, true);
    manager_.LoadSettings(session_.Printer(), occasion_, true);
  }

  Qvpf::CDeviceModelMgr& Manager() { return manager_; }

  // Saves the stores for the occasion, the DEVMODE and the core's printer
  // settings.
  void Save() {
    if (!manager_.SaveSettings(session_.Printer(), occasion_))
      throw CommandError{"the settings stores could not be saved"};
    session_.SaveDevmode(occasion_ == 2);
  }

 private:
  DriverSession session_;
  Qvpf::SettingsOccasion occasion_;
  // Declared last: destroyed first, while the session's core lives.
  Qvpf::CDeviceModelMgr manager_;
};

Qvpf::SettingsOccasion Occasion(const Args& args) {
  const auto text = args.Option("--occasion");
  if (!text) return 0;
  DWORD value = 0;
  if (!Qvpf::ParseUnsigned(text->c_str(), value) || value > 6) throw UsageError{"--occasion takes 0 to 6"};
  return static_cast<Qvpf::SettingsOccasion>(value);
}

std::string DisplayName(Qvpf::CDeviceModelMgr& manager, const std::string& feature, const char* option) {
  std::u16string name;
  const bool ok = option ? manager.GetOptionDisplayNameString(feature, option, name)
                         : manager.GetFeatureDisplayNameString(feature, name);
  return ok ? Printable(Qvpf::WideToUtf8(name)) : "";
}

std::string Current(Qvpf::CDeviceModelMgr& manager, const std::string& feature, HRESULT* result = nullptr) {
  std::string option;
  const HRESULT hr = manager.GetOptionString(feature, option);
  if (result) *result = hr;
  return hr == S_OK ? option : std::string();
}

int RunOptions(const Args& args) {
  const std::string printer = args.Require("--printer");
  const Qvpf::SettingsOccasion occasion = Occasion(args);
  if (!args.Positional({"--printer", "--occasion"}).empty()) throw UsageError{"options takes no arguments"};
  ManagerSession session(printer, occasion, false);
  Qvpf::CDeviceModelMgr& manager = session.Manager();

  std::vector<std::string> features;
  manager.GetFeatureNames(features);
  std::printf("%zu features (%d from the description), occasion %d\n", features.size(), manager.CoreStartIndex(),
              occasion);
  for (size_t i = 0; i < features.size(); ++i) {
    const std::string& feature = features[i];
    HRESULT hr = S_OK;
    const std::string current = Current(manager, feature, &hr);
    const bool core = static_cast<int32_t>(i) >= manager.CoreStartIndex();
    std::printf("%s%s \"%s\" = %s\n", feature.c_str(), core ? " (core)" : "",
                DisplayName(manager, feature, nullptr).c_str(),
                hr == S_OK ? Printable(current).c_str() : ("- (" + HresultText(hr) + ")").c_str());
    std::vector<std::string> options;
    if (manager.GetOptionNames(feature, options, 0) != S_OK) continue;
    for (const std::string& option : options) {
      std::printf("  %c %s \"%s\"\n", hr == S_OK && option == current ? '*' : ' ', Printable(option).c_str(),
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
  int status = 0;
  for (const std::string& feature : features) {
    HRESULT hr = S_OK;
    const std::string option = Current(session.Manager(), feature, &hr);
    if (hr == S_OK) {
      std::printf("%s=%s\n", feature.c_str(), Printable(option).c_str());
    } else {
      std::fprintf(stderr, "prnhost get: %s cannot be read (%s)\n", feature.c_str(), HresultText(hr).c_str());
      status = 1;
    }
  }
  return status;
}

int RunSet(const Args& args) {
  const std::string printer = args.Require("--printer");
  const Qvpf::SettingsOccasion occasion = Occasion(args);
  const auto words = args.Positional({"--printer", "--occasion"});
  if (words.empty()) throw UsageError{"name at least one FEATURE=OPTION"};
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const std::string& word : words) {
    const size_t equals = word.find('=');
    if (equals == std::string::npos || equals == 0) throw UsageError{"not FEATURE=OPTION: " + word};
    pairs.emplace_back(word.substr(0, equals), word.substr(equals + 1));
  }

  ManagerSession session(printer, occasion, true);
  Qvpf::CDeviceModelMgr& manager = session.Manager();
  for (const auto& [feature, option] : pairs) {
    DWORD result = 0;
    const HRESULT hr = manager.SetOption(feature.c_str(), option.c_str(), &result);
    // Nothing is saved unless every pair was taken.
    if (hr == S_FALSE) throw CommandError{feature + " is locked to its customized default; nothing was saved"};
    if (hr != S_OK)
      throw CommandError{feature + "=" + option + " was refused (" + HresultText(hr) + "); nothing was saved"};
  }
  session.Save();
  for (const auto& [feature, option] : pairs) {
    std::printf("%s=%s\n", feature.c_str(), Printable(Current(manager, feature)).c_str());
  }
  return 0;
}

const char kOccasionHelp[] =
    "  --occasion N    the settings occasion, 0 to 6 (default 0, the device\n"
    "                  settings; 1 the printer's default document settings,\n"
    "                  2 the user's preferences, ...)\n";

const RegisterCommand kOptions({"options", "list a printer's features with their options and current values",
                                std::string("--printer NAME [--occasion N]\n\n"
                                            "Lists every feature the device-model manager shows: the description's\n"
                                            "features first, then the core driver's (marked \"(core)\"), each with\n"
                                            "its display name and current option, then its options, the current one\n"
                                            "marked \"*\". Settings are loaded for the occasion.\n") +
                                    kOccasionHelp,
                                RunOptions});

const RegisterCommand kGet({"get", "print the current option of features",
                            std::string("--printer NAME [--occasion N] FEATURE...\n\n"
                                        "Prints FEATURE=OPTION for each feature, read through the device-model\n"
                                        "manager (a feature that cannot be read is told on standard error and\n"
                                        "the command exits with 1).\n") +
                                kOccasionHelp,
                            RunGet});

const RegisterCommand kSet({"set", "set options of features and save them",
                            std::string("--printer NAME [--occasion N] FEATURE=OPTION...\n\n"
                                        "Sets each option through the device-model manager, in order, without\n"
                                        "resolving constraints, then saves the settings stores for the occasion\n"
                                        "and the DEVMODE (per user for occasion 2, else the printer's default).\n"
                                        "Nothing is saved when any option is refused. Prints FEATURE=OPTION as\n"
                                        "read back.\n") +
                                kOccasionHelp,
                            RunSet});

}  // namespace
}  // namespace prnhost
