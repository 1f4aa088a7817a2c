// prnhost register-form: the register-form button of the settings tab,
// without its dialogs. The printer's settings are read as "prnhost get"
// reads them, changed for this job only by --set; the form file is sent to
// the printer by the form-registration command, and the spool jobs it made
// are listed.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "framework/datamgr/datamgr.h"
#include "framework/manager/devicemodelmgr.h"
#include "framework/util/strutil.h"
#include "host/prnhost/command.h"
#include "host/prnhost/session.h"
#include "platform/internal.h"
#include "platform/win32.h"
#include "platform/winspool.h"
#include "ui/commands/registerform.h"

namespace prnhost {
namespace {

namespace fs = std::filesystem;

struct SpoolJob {
  DWORD id = 0;
  std::string document;
  DWORD status = 0;
  DWORD size = 0;
};

std::vector<SpoolJob> PrinterJobs(HANDLE printer) {
  DWORD needed = 0;
  DWORD count = 0;
  EnumJobsW(printer, 0, 0xFFFFFFFF, 2, nullptr, 0, &needed, &count);
  std::vector<BYTE> buffer(needed ? needed : 1);
  if (needed == 0 || !EnumJobsW(printer, 0, 0xFFFFFFFF, 2, buffer.data(), needed, &needed, &count)) count = 0;
  std::vector<SpoolJob> jobs;
  const auto* info = reinterpret_cast<const JOB_INFO_2W*>(buffer.data());
  for (DWORD i = 0; i < count; ++i)
    jobs.push_back({info[i].JobId, info[i].pDocument ? Qvpf::WideToUtf8(info[i].pDocument) : std::string(),
                    info[i].Status, info[i].Size});
  return jobs;
}

// Why the form-registration command refuses a form file, or "" when it
// takes it: the rules by which it finds the page description, said for a
// person (the command itself only answers that it failed).
std::string WhyNotAForm(const std::string& bytes) {
  constexpr size_t kLineMax = 1024;
  constexpr size_t kTailMax = 1024;
  const std::string_view universalExit = "\x1B%-12345X";
  size_t at = 0;
  for (size_t number = 1;; ++number) {
    const size_t end = bytes.find('\n', at);
    if (end == std::string::npos)
      return "it holds no language line (\"@PJL ENTER LANGUAGE=\" or \"@PL>\") before the page description";
    size_t length = end - at;
    if (length > kLineMax && !(length == kLineMax + 1 && bytes[end - 1] == '\r'))
      return "line " + std::to_string(number) + " before the language line is longer than " +
             std::to_string(kLineMax) + " bytes";
    const std::string_view line(bytes.data() + at, length);
    at = end + 1;
    if (line.starts_with("@PL>") || line.starts_with("@PJL ENTER LANGUAGE=")) break;
  }
  if (bytes.size() > 0xFFFFFFFFull) return "it is 4 GiB or larger";
  const size_t tail = bytes.size() - std::min(bytes.size(), kTailMax);
  for (size_t i = bytes.size(); i-- > tail;) {
    if (bytes[i] == '\0') return "a 0 byte stands after its last universal exit";
    if (bytes.compare(i, universalExit.size(), universalExit) == 0) return {};
  }
  return "its last " + std::to_string(kTailMax) + " bytes hold no universal exit (the page description's end)";
}

int RunRegisterForm(const Args& args) {
  const std::string printerName = args.Require("--printer");
  const Qvpf::SettingsOccasion occasion = Occasion(args);
  const std::vector<std::string> sets = args.OptionValues("--set");
  const std::vector<std::string> files = args.Positional({"--printer", "--occasion", "--set"});
  if (files.size() != 1) throw UsageError{"register-form takes one form file"};
  const std::string file = files.front();
  // A file the command would refuse is refused here, with the reason.
  if (const std::string why = WhyNotAForm(ReadInputFile(file)); !why.empty())
    throw Failure("cannot register " + file, why);

  ManagerSession session(printerName, occasion, false);
  Qvpf::CDeviceModelMgr& manager = session.Manager();
  // For this job only: nothing is saved.
  SetForThisJob(manager, sets);
  const HMODULE plugin = LoadUiPlugin(session.Printer());
  Qvpf::CDataMgr facade;
  facade.SetDeviceModelMgr(&manager);

  std::set<DWORD> before;
  for (const SpoolJob& job : PrinterJobs(session.Printer())) before.insert(job.id);
  bool sent = false;
  {
    Qvpf::CUICmd_RegisterForm command(&facade, nullptr, qvplat::WindowsPath(fs::absolute(file).string()));
    sent = command.Execute() != 0;
  }
  FreeLibrary(plugin);

  std::printf("RegisterForm: %s\n", sent ? "true" : "false");
  for (const SpoolJob& job : PrinterJobs(session.Printer())) {
    if (before.count(job.id)) continue;
    const char* state = (job.status & JOB_STATUS_DELETED)   ? "deleted"
                        : (job.status & JOB_STATUS_PRINTED) ? "printed"
                                                            : "spooling";
    std::printf("job %u \"%s\" %s %u bytes\n", job.id, Printable(job.document).c_str(), state, job.size);
  }
  return sent ? 0 : 1;
}

const RegisterCommand kRegisterForm(
    {"register-form", "send a form file to the printer as a form-registration job",
     std::string("--printer NAME [--occasion N] [--set FEATURE=OPTION]... FILE\n\n"
                 "Plays the register-form button of the settings tab: the printer's\n"
                 "settings as 'get' reads them, each --set applied for this job only\n"
                 "(nothing is saved), then FILE (a print job saved to a file) sent as\n"
                 "one raw job of job type \"Form\": a job header made afresh, the file's\n"
                 "page description (from after its language line to its last universal\n"
                 "exit) and the trailer. Prints \"RegisterForm: true\" or \"false\", then\n"
                 "each spool job the command made: its id, document, whether it was\n"
                 "printed or deleted, and its size. Exit code 1 when the job failed.\n") +
         kOccasionHelp,
     RunRegisterForm, std::vector<std::string>{"--printer=", "--occasion=", "--set="}});

}  // namespace
}  // namespace prnhost
