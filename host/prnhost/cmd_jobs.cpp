// prnhost jobs: the jobs the spooler keeps, one line a job with its status
// words, size, document and status text, or a JSON array.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/prnhost/command.h"
#include "platform/internal.h"
#include "platform/win32.h"
#include "platform/winspool.h"

namespace prnhost {

// Declared outside the unnamed namespace below; inside it, the declaration would name a separate
// function local to this file.
std::string SpoolerErrorText(DWORD error);

namespace {

// The JOB_STATUS_ bits in lower-case words.
std::vector<std::string> JobStatusWords(DWORD status) {
  // The order of this table is the order of the words in the output, both in the text lines and in
  // the JSON list. A bit that has no row here yields no word.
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
  // The comma goes before each word but the first: printed and retained together give
  // "printed,retained".
  for (const auto& word : JobStatusWords(status)) text += (text.empty() ? "" : ",") + word;
  // "-" also stands for a status whose set bits all lack a row in the table.
  return text.empty() ? "-" : text;
}

namespace {

// A null pointer gives an empty string, since the spooler may leave fields such as pStatus null.
std::string JobsNarrow(const WCHAR* text) { return qvplat::ToUtf8(text ? std::u16string(text) : std::u16string()); }

// With --printer, returns just that name without checking that it exists; a wrong name shows up
// when OpenForJobs fails. Otherwise returns the names of the local printers.
std::vector<std::u16string> PrintersToList(const Args& args) {
  if (auto printer = args.Option("--printer")) return {qvplat::FromUtf8(*printer)};
  std::vector<std::u16string> names;
  DWORD needed = 0, count = 0;
  // Asks only for the size. With no printers needed stays 0, the second call is skipped and the
  // list is empty.
  EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 4, nullptr, 0, &needed, &count);
  std::vector<BYTE> buffer(needed);
  if (needed && EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 4, buffer.data(), needed, &needed, &count)) {
    const auto* info = reinterpret_cast<const PRINTER_INFO_4W*>(buffer.data());
    // pPrinterName points into buffer, which ends with this function, so each name is copied into
    // its own string.
    for (DWORD i = 0; i < count; ++i) names.emplace_back(info[i].pPrinterName);
  }
  return names;
}

// The printer's jobs at level 2, or CommandError with the handle closed.
std::vector<BYTE> PrinterJobs(HANDLE handle, const std::u16string& printer, DWORD* count) {
  // On success the handle stays open and remains the caller's to close; only the error path closes
  // it here.
  DWORD needed = 0;
  *count = 0;
  // Starts at job 0 with the largest possible count, so that every job is covered. An empty queue
  // needs no bytes, and count stays 0, so the callers' loops do not run.
  EnumJobsW(handle, 0, 0xFFFFFFFF, 2, nullptr, 0, &needed, count);
  std::vector<BYTE> buffer(needed);
  if (needed && !EnumJobsW(handle, 0, 0xFFFFFFFF, 2, buffer.data(), needed, &needed, count)) {
    // Saved first, because ClosePrinter may change the last error.
    const DWORD error = GetLastError();
    ClosePrinter(handle);
    throw CommandError{"cannot list the jobs of '" + qvplat::ToUtf8(printer) + "': " + SpoolerErrorText(error)};
  }
  // The records' string pointers lead into this buffer, so callers must keep it for as long as
  // they read the jobs. Returning the vector does not move its bytes.
  return buffer;
}

// Opens the printer with just the access the task needs: PRINTER_ACCESS_USE to list or delete
// jobs, PRINTER_ALL_ACCESS to change attributes. The caller closes the handle; on failure there is
// none to close.
HANDLE OpenForJobs(const std::u16string& printer, ACCESS_MASK access) {
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
  HANDLE handle = nullptr;
  if (!OpenPrinterW(printer.c_str(), &handle, &defaults))
    throw CommandError{"cannot open printer '" + qvplat::ToUtf8(printer) + "': " + SpoolerErrorText(GetLastError())};
  return handle;
}

// --keep-printed-jobs on|off: the printer's PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS.
int SetKeepPrinted(const std::u16string& printer, const std::string& value) {
  // Checked before the printer is opened, so a wrong value changes nothing.
  if (value != "on" && value != "off") throw UsageError{"--keep-printed-jobs is on or off"};
  HANDLE handle = OpenForJobs(printer, PRINTER_ALL_ACCESS);
  DWORD needed = 0;
  GetPrinterW(handle, 4, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed);
  bool ok = needed && GetPrinterW(handle, 4, buffer.data(), needed, &needed);
  if (ok) {
    auto* info = reinterpret_cast<PRINTER_INFO_4W*>(buffer.data());
    // Only this one bit changes; the other attributes go back as they were read. With 0x100 as the
    // bit, Attributes 0x40 becomes 0x140 for "on", and 0x140 becomes 0x40 for "off".
    if (value == "on")
      info->Attributes |= PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS;
    else
      info->Attributes &= ~DWORD{PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS};
    ok = SetPrinterW(handle, 4, buffer.data(), 0);
  }
  // Taken before ClosePrinter can overwrite it, and used only when one of the calls above failed.
  const DWORD error = GetLastError();
  ClosePrinter(handle);
  if (!ok)
    throw CommandError{"cannot set the attributes of '" + qvplat::ToUtf8(printer) + "': " + SpoolerErrorText(error)};
  std::printf("%s: keep-printed-jobs %s\n", qvplat::ToUtf8(printer).c_str(), value.c_str());
  return 0;
}

// --delete ID|printed|all over the printers listed.
int DeleteJobs(const std::vector<std::u16string>& printers, const std::string& which) {
  // 0 means that no single job was named and which is "printed" or "all". That works because 0 is
  // refused as a job number below.
  DWORD wanted = 0;
  if (which != "printed" && which != "all") {
    char* end = nullptr;
    const unsigned long value = which.empty() ? 0 : std::strtoul(which.c_str(), &end, 10);
    // The empty case is tested first, since end is then still null and must not be read. "12"
    // passes with end at the terminator, while "12x" stops at the 'x' and is refused. Signs are
    // refused by hand because strtoul accepts them.
    if (which.empty() || *end || value == 0 || value > 99999 || which[0] == '-' || which[0] == '+')
      throw UsageError{"--delete takes a job number, printed or all"};
    wanted = static_cast<DWORD>(value);
  }
  size_t deleted = 0;
  for (const auto& printer : printers) {
    HANDLE handle = OpenForJobs(printer, PRINTER_ACCESS_USE);
    DWORD count = 0;
    const std::vector<BYTE> buffer = PrinterJobs(handle, printer, &count);
    const auto* jobs = reinterpret_cast<const JOB_INFO_2W*>(buffer.data());
    for (DWORD i = 0; i < count; ++i) {
      const DWORD status = jobs[i].Status;
      // A job can be marked printed and still be in transfer; with PRINTED and PRINTING both set,
      // "printed" passes it over while "all" deletes it.
      const bool printed = (status & JOB_STATUS_PRINTED) && !(status & (JOB_STATUS_SPOOLING | JOB_STATUS_PRINTING));
      // With a number, only the id decides and the status plays no part. With "all", neither test
      // skips anything.
      if (wanted ? jobs[i].JobId != wanted : (which == "printed" && !printed)) continue;
      if (!SetJobW(handle, jobs[i].JobId, 0, nullptr, JOB_CONTROL_DELETE)) {
        // Jobs deleted before the failing one stay deleted, and the closing count is not printed.
        const DWORD error = GetLastError();
        ClosePrinter(handle);
        throw CommandError{"cannot delete job " + std::to_string(jobs[i].JobId) + ": " + SpoolerErrorText(error)};
      }
      ++deleted;
    }
    ClosePrinter(handle);
  }
  // Only a job named by number has to exist; "printed" and "all" with nothing to delete report
  // "deleted 0 jobs" and succeed.
  if (wanted && deleted == 0) throw CommandError{"no job " + which};
  std::printf("deleted %zu job%s\n", deleted, deleted == 1 ? "" : "s");
  return 0;
}

int RunJobs(const Args& args) {
  if (!args.Positional({"--printer", "--delete", "--keep-printed-jobs"}).empty())
    throw UsageError{"jobs takes options only"};
  // The options are tried in a fixed order: --keep-printed-jobs, then --delete, then the listing.
  // The first one present returns, so the later ones have no effect.
  if (auto keep = args.Option("--keep-printed-jobs")) {
    const auto printer = args.Option("--printer");
    if (!printer) throw UsageError{"--keep-printed-jobs needs --printer"};
    return SetKeepPrinted(qvplat::FromUtf8(*printer), *keep);
  }
  if (auto which = args.Option("--delete")) return DeleteJobs(PrintersToList(args), *which);
  const bool json = args.Flag("--json");
  std::string out = json ? "[" : "";
  // Kept across all printers, not reset for each, because their jobs form a single JSON array.
  bool first = true;
  for (const auto& printer : PrintersToList(args)) {
    HANDLE handle = OpenForJobs(printer, PRINTER_ACCESS_USE);
    DWORD count = 0;
    const std::vector<BYTE> buffer = PrinterJobs(handle, printer, &count);
    // The handle can go at once, since the records and their strings are in buffer. If PrinterJobs
    // throws, it has already closed the handle.
    ClosePrinter(handle);
    const auto* jobs = reinterpret_cast<const JOB_INFO_2W*>(buffer.data());
    for (DWORD i = 0; i < count; ++i) {
      const JOB_INFO_2W& job = jobs[i];
      const auto words = JobStatusWords(job.Status);
      if (json) {
        std::string list;
        for (const auto& word : words) list += (list.empty() ? "" : ", ") + JsonQuoted(word);
        // The separator precedes each object, so no comma is left after the last one. A job
        // without status words gets an empty list, not the "-" of the text form.
        out += std::string(first ? "\n" : ",\n") + "  {\"id\": " + std::to_string(job.JobId) + ", \"status\": [" +
               list + "], \"document\": " + JsonQuoted(JobsNarrow(job.pDocument)) +
               ", \"size\": " + std::to_string(job.Size) + ", \"pagesPrinted\": " + std::to_string(job.PagesPrinted) +
               ", \"statusText\": " + JsonQuoted(JobsNarrow(job.pStatus)) + "}";
      } else {
        // The text line gives TotalPages, whereas the JSON object gives PagesPrinted, so the two
        // page numbers may differ for the same job.
        out += std::to_string(job.JobId) + " \"" + JobsNarrow(job.pDocument) + "\" " + JobStatusText(job.Status) +
               " pages " + std::to_string(job.TotalPages) + " bytes " +
               std::to_string(job.Size) + " priority " + std::to_string(job.Priority);
        // The parentheses are left out for a null as well as for an empty status text.
        if (job.pStatus && *job.pStatus) out += " (" + JobsNarrow(job.pStatus) + ")";
        out += "\n";
      }
      first = false;
    }
  }
  // Without jobs the result is "[]" on one line; otherwise the closing bracket gets a line of its
  // own.
  if (json) out += first ? "]\n" : "\n]\n";
  // Everything is written at the end, so an error at a later printer leaves no half-finished list
  // or array on stdout.
  std::fputs(out.c_str(), stdout);
  return 0;
}

// Of the listing options only --json lacks the trailing "=", as it takes no value.
const RegisterCommand kJobs({"jobs", "list the spooler's jobs with their status",
                             "[--printer NAME] [--json] [--delete ID|printed|all] [--keep-printed-jobs on|off]\n\n"
                             "Lists the jobs of the printer NAME (default: every printer), one line a job:\n"
                             "  ID \"DOCUMENT\" STATUS pages N bytes B priority P [(STATUS TEXT)]\n"
                             "STATUS is its status words (the JOB_STATUS_ bits: printed, error,\n"
                             "deleting ...) separated by commas, or \"-\".\n"
                             "--json gives an array of objects with the keys \"id\", \"status\" (a list of\n"
                             "the words), \"document\", \"size\", \"pagesPrinted\" and \"statusText\".\n"
                             "--delete ID deletes that job with its spool file, --delete printed every\n"
                             "printed job that is not being sent, --delete all every job (of NAME, or of\n"
                             "every printer); it prints \"deleted N jobs\".\n"
                             "--keep-printed-jobs on|off (with --printer) sets whether the printer keeps its\n"
                             "printed jobs (PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS). A printer that does not keep\n"
                             "them removes each printed job with its spool file when its next job begins.",
                             RunJobs,
                             std::vector<std::string>{"--printer=", "--json", "--delete=", "--keep-printed-jobs="}, true});

}  // namespace
}  // namespace prnhost
