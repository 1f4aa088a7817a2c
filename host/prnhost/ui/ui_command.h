// prnhost ui: the user-interface plug-in driven as the core driver drives it,
// through the host's plug-in caller (host/core/ui_plugin.h). Each subcommand
// lives in a file of its own and registers itself here.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/core/core_driver.h"
#include "host/core/ui_plugin.h"
#include "host/prnhost/command.h"
#include "platform/win32.h"

namespace Qvpf {
class CDeviceModelMgr;
}

namespace prnhost {

struct UiSubcommand {
  std::string name;
  std::string usage;  // after "prnhost ui NAME "
  int (*run)(const Args& args);
  // What `prnhost ui NAME --help` says after the usage (empty when the
  // usage explains itself).
  std::string explanation = {};
  // The options the subcommand knows, spelt as Command::options; when
  // given, any other option is a usage error before the subcommand runs.
  std::optional<std::vector<std::string>> options = std::nullopt;
};

std::map<std::string, UiSubcommand>& UiSubcommands();

struct RegisterUiSubcommand {
  explicit RegisterUiSubcommand(UiSubcommand subcommand) {
    UiSubcommands()[subcommand.name] = std::move(subcommand);
  }
};

// One printer as its core driver meets the plug-in: the printer opened, the
// core stand-in over its data file, the plug-in loaded from its
// configuration file. Throws CommandError.
class UiDriver {
 public:
  // The printer opened for use only.
  explicit UiDriver(const std::string& printerName);
  // With `fullRights`, opened as the printers folder opens a printer for its
  // sheets: with all the rights the spooler grants the caller (full rights
  // for an administrator), else for use only.
  UiDriver(const std::string& printerName, bool fullRights);
  ~UiDriver();
  UiDriver(const UiDriver&) = delete;
  UiDriver& operator=(const UiDriver&) = delete;

  HANDLE Printer() const { return printer_; }
  // Whether the handle may administer the printer (and write its data).
  bool FullRights() const { return fullRights_; }
  const std::u16string& Name() const { return name_; }
  core::CoreDriver& Core() { return *core_; }
  core::UiPlugin& Plugin() { return *plugin_; }
  // The object made and the core's helper published.
  void Start();
  // The printer's stored devmode (the user's with `user`, else the
  // printer's), else the core's default devmode.
  std::vector<BYTE> StoredDevmode(bool user);

 private:
  HANDLE printer_ = nullptr;
  bool fullRights_ = false;
  std::u16string name_;
  std::unique_ptr<core::CoreDriver> core_;
  // Declared last: the plug-in goes before the core it holds.
  std::unique_ptr<core::UiPlugin> plugin_;
};

// Any "--" word of the subcommand's that is not one of its value options
// `known` is a usage error.
void RequireKnownOptions(const Args& args, const std::vector<std::string>& known);
// Each pair set through the device model manager without constraint
// resolution, as `ui layout` loads the settings; a refused one fails the
// command.
void SetWithoutResolution(Qvpf::CDeviceModelMgr& manager,
                          const std::vector<std::pair<std::string, std::string>>& pairs);

// A whole devmode from a file: at least the public fields up to
// dmDriverExtra, and dmSize + dmDriverExtra bytes (more are dropped).
std::vector<BYTE> ReadDevmodeFile(const std::string& path);
void WriteDevmodeFile(const std::string& path, const std::vector<BYTE>& devmode);

}  // namespace prnhost
