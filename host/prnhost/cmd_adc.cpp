// prnhost adc: automatic device configuration as its callers run it: the
// data initialisation of a page (mode 3, or --mode 1/2), the configuration
// tab's button (--report) and its link to the local status program
// (--web-monitor). The run works on the printer's data manager as the
// plug-in's object holds it (the facade over the manager with the layout
// handler, the constraint handler and the resources), with no owner window;
// every option the run sets is printed, and what it set is saved for the
// device settings (occasion 0).
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "framework/constraint/csthandler.h"
#include "framework/datamgr/datamgr.h"
#include "framework/description/resourcehandler.h"
#include "framework/manager/devicemodelmgr.h"
#include "framework/util/strutil.h"
#include "host/prnhost/command.h"
#include "host/prnhost/session.h"
#include "platform/winspool.h"
#include "ui/adc/adcinfocontrol.h"
#include "ui/display/layout/layouthandler.h"

namespace prnhost {
namespace {

// The facade, telling every option that is set through it.
class ReportingFacade : public Qvpf::CDataMgr {
 public:
  HRESULT SetOptionString(const std::string& feature, const std::string& option) override {
    std::printf("set %s = %s\n", feature.c_str(), Printable(option).c_str());
    ++sets_;
    return Qvpf::CDataMgr::SetOptionString(feature, option);
  }
  HRESULT SetOptionWide(const std::string& feature, const std::u16string& option) override {
    std::printf("set %s = %s\n", feature.c_str(), Printable(Qvpf::WideToUtf8(option)).c_str());
    ++sets_;
    return Qvpf::CDataMgr::SetOptionWide(feature, option);
  }
  int Sets() const { return sets_; }

 private:
  int sets_ = 0;
};

int RunAdc(const Args& args) {
  const std::string printerName = args.Require("--printer");
  const bool report = args.Flag("--report");
  const bool webMonitor = args.Flag("--web-monitor");
  const bool fromMonitor = args.Flag("--monitor");
  const auto modeText = args.Option("--mode");
  if (!args.Positional({"--printer", "--mode", "--set"}).empty()) throw UsageError{"adc takes no arguments"};
  if ((report ? 1 : 0) + (webMonitor ? 1 : 0) + (modeText ? 1 : 0) > 1)
    throw UsageError{"give one of --mode, --report and --web-monitor"};
  WORD mode = 3;
  if (modeText) {
    if (*modeText != "1" && *modeText != "2" && *modeText != "3") throw UsageError{"--mode is 1, 2 or 3"};
    mode = static_cast<WORD>(std::stoi(*modeText));
  }
  const std::vector<std::string> sets = args.OptionValues("--set");
  // The "LM_" values come from the language monitor at the printer's port,
  // as the spooler hands a bidirectional printer's reads to it. The ports
  // opened for them close once the session below has ended (its registry
  // transaction would hold up the monitor's threads on their way out).
  struct MonitorsAtEnd {
    bool used;
    ~MonitorsAtEnd() {
      if (used) qvplat::ShutdownMonitors();
    }
  } monitorsAtEnd{fromMonitor};
  if (fromMonitor) qvplat::UseMonitorDataRouter();

  ManagerSession session(printerName, 0, true);
  Qvpf::CDeviceModelMgr& manager = session.Manager();
  SetForThisJob(manager, sets);
  Qvpf::CDeviceDescription_PlugIn* description = manager.GetDeviceDescription();
  if (description == nullptr) throw CommandError{"the printer's device description could not be loaded"};
  Qvpf::CLayoutHandler layout;
  layout.Initialize(description, &manager);
  Qvpf::CResourceHandler resources(description->GetBaseDirectory());
  std::unique_ptr<Qvpf::ICstHandler> handler(Qvpf::CreateConstraintHandler(description, &manager));
  if (!handler) throw CommandError{"no constraint handler could be made"};
  handler->RefreshConstrainedFeatures();
  ReportingFacade facade;
  facade.SetDeviceModelMgr(&manager);
  facade.SetLayoutHandler(&layout);
  facade.SetResourceHandler(&resources);
  facade.SetCstHandler(handler.get());
  facade.SetPrinterHandle(manager.GetPrinterHandle());

  Qvpf::CADCInfomationControl control(nullptr, &facade);
  if (webMonitor) {
    std::printf("LaunchLocalWebMonitor: %s\n", control.LaunchLocalWebMonitor() ? "true" : "false");
    return 0;
  }
  std::printf("interface %s\n", control.IsLocalADCAllowed() ? "local" : "network");
  std::string address;
  if (report) {
    const DWORD result = control.RunAndReport(address);
    std::printf("RunAndReport: %u\n", result);
  } else {
    const DWORD result = control.Run(mode, address);
    std::printf("Run mode %u: %u\n", mode, result);
  }
  std::printf("address \"%s\"\n", Printable(address).c_str());
  if (facade.Sets() > 0) {
    session.Save();
    session.Commit();
  }
  return 0;
}

const RegisterCommand kAdc(
    {"adc", "read the printer's installed options and tray papers into its settings",
     "--printer NAME [--mode 1|2|3 | --report | --web-monitor] [--monitor] [--set FEATURE=OPTION]...\n\n"
     "Runs automatic device configuration over the printer's settings, after each\n"
     "--set: --mode 3 (the default) as a page initialising its data, 1 and 2 as the\n"
     "modes that read the printer's address back, --report as the configuration\n"
     "tab's button (mode 1, then the outcome in the bidirectional feature and\n"
     "\"ADCResult\"). Prints the interface (local through the language monitor, or\n"
     "network through the model's device-configuration library), every option the\n"
     "run sets as 'set FEATURE = OPTION', the run's result and the address text,\n"
     "and saves the device settings when anything was set. --web-monitor starts\n"
     "the model's local status program for the printer instead. With --monitor\n"
     "the local interface's \"LM_\" values are read from the language monitor at\n"
     "the printer's port (its device), as the spooler passes a bidirectional\n"
     "printer's reads on; without it they come from the printer's data. The\n"
     "library's SNMP port is QV_SNMP_PORT (default 161).",
     RunAdc, std::vector<std::string>{"--printer=", "--mode=", "--report", "--web-monitor", "--monitor", "--set="}});

}  // namespace
}  // namespace prnhost
