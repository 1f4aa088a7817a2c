// prnhost bidi: the calls that the printer's configuration page makes for
// the maker's bidirectional status program: its per-user values, the
// preparation of its command line and its start.
#include <cstdio>
#include <string>

#include "framework/datamgr/datamgr.h"
#include "framework/util/strutil.h"
#include "host/prnhost/command.h"
#include "host/prnhost/session.h"
#include "ui/system/bidiexe.h"

namespace prnhost {

namespace {

// Plays the calls in a fixed order: the option checks, which throw before the printer is opened,
// then the settings write, then the start of the program. Both steps reach the printer through one
// CDataMgr that is lent the session's manager. Each call's result is printed as it comes and stops
// nothing that follows.
int RunBidi(const Args& args) {
  const bool writeSettings = args.Flag("--write-settings");
  const bool launch = args.Flag("--launch");
  const bool update = args.Flag("--update");
  if (!writeSettings && !launch) throw UsageError{"name --write-settings, --launch or both"};
  // With --write-settings --update the first check passes, so this one is needed to refuse it.
  if (update && !launch) throw UsageError{"--update goes with --launch"};
  ManagerSession session(args.Require("--printer"), 0, false);
  Qvpf::CDataMgr facade;
  // The facade gets the address of the session's manager, so the session is declared first and
  // destroyed last.
  facade.SetDeviceModelMgr(&session.Manager());
  if (writeSettings) {
    const bool written =
        Qvpf::WritePrinterBidiSettings(Qvpf::PrinterUserSubKey{session.Printer(), Qvpf::kPrinterBidiKey}, &facade);
    std::printf("WritePrinterBidiSettings: %s\n", written ? "true" : "false");
  }
  if (launch) {
    Qvpf::CBidiExe program;
    const bool prepared = program.Prepare(&facade);
    std::printf("Prepare: %s path %s\n", prepared ? "true" : "false",
                Printable(Qvpf::WideToUtf8(program.ProgramPath())).c_str());
    // Launch is called even when Prepare gave false, so both results show.
    const bool launched = program.Launch(update);
    std::printf("Launch: %s\n", launched ? "true" : "false");
  }
  facade.SetDeviceModelMgr(nullptr);
  // A printed "false" still ends in 0; a script must read the output lines.
  return 0;
}

const RegisterCommand kRegisterBidi{
    {"bidi", "play the configuration page's calls for the status program",
     "--printer NAME [--write-settings] [--launch [--update]]\n"
     "--write-settings writes the status program's per-user values of the\n"
     "printer (\"Printer Bidi\"); --launch prepares the program's command\n"
     "line from \"*BidiEXE:\" and starts it (with \" -u\" after --update).",
     RunBidi}};

}  // namespace
}  // namespace prnhost
