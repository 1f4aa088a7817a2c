// prnhost jobs: the jobs the spooler keeps, one line a job with its status
// words, size, document and status text, or a JSON array.
#include <cstdio>
#include <string>
#include <vector>

#include "host/prnhost/command.h"
#include "platform/internal.h"
#include "platform/win32.h"
#include "platform/winspool.h"

namespace prnhost {

std::string SpoolerErrorText(DWORD error);

namespace {

// The JOB_STATUS_ bits in lower-case words.
std::vector<std::string> JobStatusWords(DWORD status) {
  static const std::pair<DWORD, const char*> kWords[] = {
      {JOB_STATUS_PAUSED, "paused"},
      {JOB_STATUS_ERROR, "error"},
      {JOB_STATUS_DELETING, "deleting"},
      {JOB_STATUS_SPOOLING, "spooling"},
      {JOB_STATUS_PRINTING, "printing"},
      {JOB_STATUS_OFFLINE, "offline"},
      {JOB_STATUS_PAPEROUT, "paperout"},
      {JOB_STATUS_PRINTED, "printed"},
      {JOB_STATUS_DELETED, "deleted"},
      {JOB_STATUS_BLOCKED_DEVQ, "blocked"},
      {JOB_STATUS_USER_INTERVENTION, "user-intervention"},
      {JOB_STATUS_RESTART, "restart"},
      {JOB_STATUS_COMPLETE, "complete"},
      {JOB_STATUS_RETAINED, "retained"},
      {JOB_STATUS_RENDERING_LOCALLY, "rendering-locally"},
  };
  std::vector<std::string> words;
  for (const auto& [bit, word] : kWords)
    if (status & bit) words.push_back(word);
  return words;
}

}  // namespace

// The status words separated by commas, "-" for none.
std::string JobStatusText(DWORD status) {
  std::string text;
  for (const auto& word : JobStatusWords(status)) text += (text.empty() ? "" : ",") + word;
  return text.empty() ? "-" : text;
}

namespace {

std::string JobsNarrow(const WCHAR* text) { return qvplat::ToUtf8(text ? std::u16string(text) : std::u16string()); }

std::vector<std::u16string> PrintersToList(const Args& args) {
  if (auto printer = args.Option("--printer")) return {qvplat::FromUtf8(*printer)};
  std::vector<std::u16string> names;
  DWORD needed = 0, count = 0;
  EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 4, nullptr, 0, &needed, &count);
  std::vector<BYTE> buffer(needed);
  if (needed && EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 4, buffer.data(), needed, &needed, &count)) {
    const auto* info = reinterpret_cast<const PRINTER_INFO_4W*>(buffer.data());
    for (DWORD i = 0; i < count; ++i) names.emplace_back(info[i].pPrinterName);
  }
  return names;
}

int RunJobs(const Args& args) {
  if (!args.Positional({"--printer"}).empty()) throw UsageError{"jobs takes options only"};
  const bool json = args.Flag("--json");
  std::string out = json ? "[" : "";
  bool first = true;
  for (const auto& printer : PrintersToList(args)) {
    HANDLE handle = nullptr;
    if (!OpenPrinterW(printer.c_str(), &handle, nullptr))
      throw CommandError{"cannot open printer '" + qvplat::ToUtf8(printer) + "': " + SpoolerErrorText(GetLastError())};
    DWORD needed = 0, count = 0;
    EnumJobsW(handle, 0, 0xFFFFFFFF, 2, nullptr, 0, &needed, &count);
    std::vector<BYTE> buffer(needed);
    if (needed && !EnumJobsW(handle, 0, 0xFFFFFFFF, 2, buffer.data(), needed, &needed, &count)) count = 0;
    ClosePrinter(handle);
    const auto* jobs = reinterpret_cast<const JOB_INFO_2W*>(buffer.data());
    for (DWORD i = 0; i < count; ++i) {
      const JOB_INFO_2W& job = jobs[i];
      const auto words = JobStatusWords(job.Status);
      if (json) {
        std::string list;
        for (const auto& word : words) list += (list.empty() ? "" : ", ") + JsonQuoted(word);
        out += std::string(first ? "\n" : ",\n") + "  {\"id\": " + std::to_string(job.JobId) + ", \"status\": [" +
               list + "], \"document\": " + JsonQuoted(JobsNarrow(job.pDocument)) +
               ", \"size\": " + std::to_string(job.Size) + ", \"pagesPrinted\": " + std::to_string(job.PagesPrinted) +
               ", \"statusText\": " + JsonQuoted(JobsNarrow(job.pStatus)) + "}";
      } else {
        out += std::to_string(job.JobId) + " \"" + JobsNarrow(job.pDocument) + "\" " + JobStatusText(job.Status) +
               " pages " + std::to_string(job.TotalPages) + " bytes " +
               std::to_string(job.Size) + " priority " + std::to_string(job.Priority);
        if (job.pStatus && *job.pStatus) out += " (" + JobsNarrow(job.pStatus) + ")";
        out += "\n";
      }
      first = false;
    }
  }
  if (json) out += first ? "]\n" : "\n]\n";
  std::fputs(out.c_str(), stdout);
  return 0;
}

const RegisterCommand kJobs({"jobs", "list the spooler's jobs with their status",
                             "[--printer NAME] [--json]\n\n"
                             "Lists the jobs of the printer NAME (default: every printer), one line a job:\n"
                             "  ID \"DOCUMENT\" STATUS pages N bytes B priority P [(STATUS TEXT)]\n"
                             "STATUS is its status words (the JOB_STATUS_ bits: printed, error,\n"
                             "deleting ...) separated by commas, or \"-\".\n"
                             "--json gives an array of objects with the keys \"id\", \"status\" (a list of\n"
                             "the words), \"document\", \"size\", \"pagesPrinted\" and \"statusText\".",
                             RunJobs, std::nullopt, true});

}  // namespace
}  // namespace prnhost
