// prnhost send: despools a job through the port's monitors, as the spooler
// does when it prints: a file given on the command line is spooled as a new
// job first, or --job names a job the spooler keeps. The command waits for
// the job to be reported printed.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "host/prnhost/command.h"
#include "host/prnhost/errortext.h"
#include "host/prnhost/jobtable.h"
#include "langmon/lmnames.h"
#include "platform/internal.h"
#include "platform/win32.h"
#include "platform/winspool.h"

namespace prnhost {

std::string SpoolerErrorText(DWORD error);

namespace {

std::u16string SendWide(const std::string& text) { return qvplat::FromUtf8(text); }

DWORD SpoolFile(const std::u16string& printer, const std::string& path, const std::u16string& document) {
  const std::string data = ReadInputFile(path);
  HANDLE handle = nullptr;
  if (!OpenPrinterW(printer.c_str(), &handle, nullptr))
    throw CommandError{"cannot open printer: " + SpoolerErrorText(GetLastError())};
  std::u16string doc = document, datatype = u"RAW";
  DOC_INFO_1W info{doc.data(), nullptr, datatype.data()};
  const DWORD id = StartDocPrinterW(handle, 1, reinterpret_cast<LPBYTE>(&info));
  DWORD written = 0;
  const bool ok =
      id && WritePrinter(handle, const_cast<char*>(data.data()), static_cast<DWORD>(data.size()), &written) &&
      written == data.size() && EndDocPrinter(handle);
  const DWORD error = GetLastError();
  if (!ok && id) AbortPrinter(handle);
  ClosePrinter(handle);
  if (!ok) throw CommandError{"cannot spool " + path + ": " + SpoolerErrorText(error)};
  return id;
}

bool JobPrinted(const std::u16string& printer, DWORD id) {
  HANDLE handle = nullptr;
  if (!OpenPrinterW(printer.c_str(), &handle, nullptr)) return false;
  DWORD needed = 0;
  GetJobW(handle, id, 1, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed);
  const bool printed = needed && GetJobW(handle, id, 1, buffer.data(), needed, &needed) &&
                       (reinterpret_cast<const JOB_INFO_1W*>(buffer.data())->Status & JOB_STATUS_PRINTED);
  ClosePrinter(handle);
  return printed;
}

// Whether the monitor's status threads are running, as its last published
// "PrinterExtStatus" (bit 0x10) tells the manager stand-in.
bool StatusThreadsRunning(const std::u16string& printer) {
  std::u16string name = printer;
  for (auto& c : name)
    if (c == u'\\') c = u',';
  const std::u16string key = std::u16string(qvlm::kStatusMonitorKey) + u"\\Records\\" + name;
  DWORD value = 0, size = sizeof(value), type = 0;
  if (RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), u"PrinterExtStatus", RRF_RT_ANY, &type, &value, &size) != 0)
    return false;
  return (value & 0x10) != 0;
}

long SecondsOption(const Args& args, const char* name, long fallback) {
  auto text = args.Option(name);
  if (!text) return fallback;
  char* end = nullptr;
  const long value = std::strtol(text->c_str(), &end, 10);
  if (text->empty() || *end || value < 0 || value > 86400) throw UsageError{std::string(name) + " is 0 to 86400"};
  return value;
}

int RunSend(const Args& args) {
  const std::vector<std::string> files =
      args.Positional({"--printer", "--document", "--wait", "--job", "--linger"});
  const long lingerSeconds = SecondsOption(args, "--linger", 10);
  const std::u16string printer = SendWide(args.Require("--printer"));
  const auto jobOption = args.Option("--job");
  if (jobOption ? !files.empty() : files.size() != 1) throw UsageError{"send takes one FILE, or --job ID"};
  long waitSeconds = 60;
  if (auto wait = args.Option("--wait")) {
    char* end = nullptr;
    waitSeconds = std::strtol(wait->c_str(), &end, 10);
    if (wait->empty() || *end || waitSeconds < 0 || waitSeconds > 86400) throw UsageError{"--wait is 0 to 86400"};
  }
  DWORD id = 0;
  if (jobOption) {
    char* end = nullptr;
    const unsigned long value = std::strtoul(jobOption->c_str(), &end, 10);
    if (jobOption->empty() || *end || value == 0 || value > 99999) throw UsageError{"--job is a job number"};
    id = static_cast<DWORD>(value);
  } else {
    std::string document = args.Option("--document").value_or(files[0]);
    id = SpoolFile(printer, files[0], SendWide(document));
  }

  // One time limit for the whole send: the despool and the wait for the
  // job's report share it, so that a printer that stops taking data ends
  // the command within --wait seconds.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(waitSeconds);
  qvplat::DespoolOptions options;
  options.timeLimitMs = static_cast<DWORD>(waitSeconds) * 1000;
  // A job whose sender died may have reached a network printer whole: its
  // job table, asked by the identifier the monitor sent the job under,
  // tells whether it has printed it already.
  std::string identifier;
  JobTableAnswer tableAnswer = JobTableAnswer::kNotAsked;
  options.printedOnDevice = [&](DWORD job, const std::u16string& port) {
    identifier = RecordedJobClientId(printer, job);
    tableAnswer = AskJobTable(port, identifier);
    return tableAnswer == JobTableAnswer::kDone;
  };
  qvplat::DespoolResult result;
  const bool sent = qvplat::DespoolJob(printer, id, options, &result);
  if (result.refused && result.error == ERROR_BUSY) {
    qvplat::ShutdownMonitors();
    std::printf("job %u is being printed\n", id);
    return 1;
  }
  std::printf("job %u\n", id);
  if (auto document = args.Option("--document")) std::printf("  document  %s\n", document->c_str());
  if (!result.port.empty()) std::printf("  port      %s\n", qvplat::ToUtf8(result.port).c_str());
  if (!result.monitor.empty()) std::printf("  monitor   %s\n", qvplat::ToUtf8(result.monitor).c_str());
  std::printf("  bytes     %llu\n", static_cast<unsigned long long>(result.bytesSent));
  if (tableAnswer != JobTableAnswer::kNotAsked)
    std::printf("  printer's job table: %s %s\n", identifier.c_str(), JobTableAnswerText(tableAnswer));
  if (result.doneOnPrinter) {
    qvplat::ShutdownMonitors();
    std::printf("job %u: printed (%s)\n", id, qvplat::ToUtf8(result.statusText).c_str());
    return 0;
  }
  bool printed = sent && result.printed;
  while (sent && !printed && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    printed = JobPrinted(printer, id);
  }
  // The port stays open, as in a spooler that keeps running, until the
  // monitor's status threads have ended by themselves (they switch the
  // device's status messages off) or the linger time has passed.
  const auto lingerEnd = std::chrono::steady_clock::now() + std::chrono::seconds(lingerSeconds);
  while (sent && StatusThreadsRunning(printer) && std::chrono::steady_clock::now() < lingerEnd)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  qvplat::ShutdownMonitors();
  if (printed) {
    std::printf("job %u: printed\n", id);
    return 0;
  }
  // A refusal, a time-out and a text that names no failed call ("no such
  // job") say what happened in words of their own; only a failed call's
  // error number gets the system's words.
  const bool namesCall = result.statusText.find(u"failed: error ") != std::u16string::npos;
  const bool ownWords =
      result.refused || result.error == ERROR_TIMEOUT || (!result.statusText.empty() && !namesCall);
  const std::string reason = sent       ? "not reported printed within " + std::to_string(waitSeconds) + " s"
                             : ownWords ? qvplat::ToUtf8(result.statusText)
                                        : WithSystemErrorText(qvplat::ToUtf8(result.statusText), result.error);
  std::printf("job %u: not printed: %s\n", id, reason.c_str());
  return 1;
}

const RegisterCommand kSend(
    {"send", "send a job through the port's monitors to the printer",
     "--printer NAME [--document TEXT] [--wait SECONDS] [--linger SECONDS] FILE\n"
     "       send --printer NAME --job ID [--wait SECONDS] [--linger SECONDS]\n\n"
     "Spools FILE as a new job of the printer (document name TEXT, default the\n"
     "file's name), or takes the kept job ID, and sends it through the printer's\n"
     "language monitor and the port's port monitor, as the spooler despools a job.\n"
     "Prints the job's number, document, port and monitor and the bytes sent, then\n"
     "waits for the job to be reported printed: \"job N: printed\" (exit 0) or\n"
     "\"job N: not printed: REASON\" (exit 1). --wait SECONDS (default 60) bounds the\n"
     "whole send, the bytes going out and the wait for the report: a printer that\n"
     "stops taking data ends it with \"the printer stopped taking data\". A job that\n"
     "was not printed stays with the spooler and can be sent again with --job.\n"
     "Only a whole job is sent: a job that is not complete, or whose spool file is\n"
     "missing or short, is refused and nothing is sent. One sender at a time: a job\n"
     "another process is sending gives \"job N is being printed\" (exit 1); jobs of\n"
     "one port from several processes go one after the other.\n"
     "A job whose sender ended before it was reported printed (\"interrupted\") is\n"
     "first looked up in a network printer's job table by SNMP, by the identifier\n"
     "the language monitor sent it under: a job the printer lists as done is\n"
     "\"job N: printed (found done on the printer, not sent again)\" and nothing is\n"
     "sent; otherwise it is sent again.\n"
     "The port is then kept open until the monitor's status threads have ended\n"
     "(at most --linger SECONDS, default 10), as a spooler that keeps running does.",
     RunSend});

}  // namespace
}  // namespace prnhost
