// prnhost job-header: what the document events and the rendering plug-in do
// at the start and the end of one job, without an application. The
// printer's settings are read as "prnhost get" reads them, changed for this
// job only by --set; a spool job is started; the job-information block is
// filled, carried through its serialised form as it travels between the
// plug-ins, and the job header, the body and the trailer are written to the
// job.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "framework/manager/devicemodelmgr.h"
#include "framework/util/strutil.h"
#include "host/prnhost/command.h"
#include "host/prnhost/session.h"
#include "jobheader/jclmaker.h"
#include "jobheader/jobinfo.h"
#include "platform/internal.h"
#include "platform/win32.h"
#include "platform/winspool.h"
#include "framework/plugin/psmodulecontext.h"

namespace prnhost {

// Finds the driver's UI plug-in through the spooler's level 3 driver information, loads the DLL
// named by pConfigFile and sets up the PostScript module context on it. The caller owns the
// returned module; RunJobHeader frees it once the job has ended.
HMODULE LoadUiPlugin(HANDLE printer) {
  DWORD needed = 0;
  // This call passes no buffer and serves only to learn the size needed; its return value is
  // ignored on purpose.
  GetPrinterDriverW(printer, nullptr, 3, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed ? needed : 1);
  if (needed == 0 || !GetPrinterDriverW(printer, nullptr, 3, buffer.data(), needed, &needed))
    throw CommandError{"the printer's driver cannot be read (" + std::to_string(GetLastError()) + ")"};
  // The structure's string pointers lead into buffer, so the path is copied while buffer is alive.
  // A null pConfigFile becomes an empty string, as a string cannot be built from a null pointer.
  const auto* driver = reinterpret_cast<const DRIVER_INFO_3W*>(buffer.data());
  const std::u16string config = driver->pConfigFile ? driver->pConfigFile : u"";
  HMODULE module = LoadLibraryW(config.c_str());
  if (module == nullptr)
    throw CommandError{"the UI plug-in " + qvplat::ToUtf8(config) + " cannot be loaded (" +
                       std::to_string(GetLastError()) + ")"};
  // Reset comes before Init, and both come after the null check, so a failed load leaves the
  // existing context untouched.
  Qvps::ResetPsModuleContext();
  Qvps::InitPsModuleContext(module);
  return module;
}

namespace {

namespace fs = std::filesystem;

std::string ReadJobBody(const std::string& path) { return ReadInputFile(path); }

// Each line without its line end, control bytes as \xHH.
void PrintJobLines(const std::string& title, const std::string& text) {
  // The size counts the raw bytes, line ends included, before any trimming or escaping.
  std::printf("%s %zu bytes\n", title.c_str(), text.size());
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // The next start is fixed before end is moved back over a '\r'. For "AB\r\nC" the '\n' is at
    // 3, so next is 4, end drops to 2 and "AB" is printed; the second round finds no '\n' and
    // prints "C".
    const size_t next = end == std::string::npos ? text.size() : end + 1;
    if (end == std::string::npos) end = text.size();
    // Without end > start, an empty line would look at the byte before its own start, which for
    // the first line lies outside the text.
    if (end > start && text[end - 1] == '\r') --end;
    std::printf("| %s\n", Printable(text.substr(start, end - start)).c_str());
    start = next;
  }
}

void PrintJobInfoEntries(const Qvpf::CJobInfo& info, DWORD serialized) {
  // Entry numbers start at 1 and include kJobInfoEntryCount itself.
  for (int i = 1; i <= Qvpf::kJobInfoEntryCount; ++i) {
    if (!info.IsSet(i)) continue;
    const DWORD type = info.GetEntryType(i);
    std::string value;
    if (type == Qvpf::kJobInfoShort) value = std::to_string(info.GetShort(i));
    if (type == Qvpf::kJobInfoDword) value = std::to_string(info.GetDword(i));
    // A record's content is not shown, only this word; its length still appears in the size
    // column.
    if (type == Qvpf::kJobInfoRecord) value = "record";
    if (type == Qvpf::kJobInfoString) value = "\"" + Printable(info.GetStringA(i)) + "\"";
    std::printf("entry %d %u %u %s\n", i, type, info.GetEntrySize(i), value.c_str());
  }
  std::printf("serialized %u bytes\n", serialized);
}

// Writes all the bytes, calling again for the rest when WritePrinter takes only a part. An empty
// string makes no call, so a job without a body passes through unharmed.
void WriteJobBytes(HANDLE printer, const std::string& bytes) {
  size_t at = 0;
  while (at < bytes.size()) {
    DWORD written = 0;
    // A successful call that wrote 0 bytes counts as a failure, because at would not advance and
    // the loop would never end.
    if (!WritePrinter(printer, const_cast<char*>(bytes.data() + at), static_cast<DWORD>(bytes.size() - at), &written) ||
        written == 0)
      throw CommandError{"WritePrinter failed (" + std::to_string(GetLastError()) + ")"};
    at += written;
  }
}

// Runs the command in a fixed order: options and body file, printer session, spool job, job
// information, then header, body and trailer. Whatever can be settled from the command line is
// settled before the job is started.
int RunJobHeader(const Args& args) {
  const std::string printerName = args.Require("--printer");
  const Qvpf::SettingsOccasion occasion = Occasion(args);
  const std::vector<std::string> sets = args.OptionValues("--set");
  const auto body = args.Option("--body");
  const auto out = args.Option("--out");
  const bool info = args.Flag("--info");
  // The names listed are the options that take a value, so that their values are not counted as
  // arguments; --info takes none and is left out.
  if (!args.Positional({"--printer", "--occasion", "--set", "--document", "--body", "--out"}).empty())
    throw UsageError{"job-header takes no arguments"};
  const std::string bodyBytes = body ? ReadJobBody(*body) : std::string();
  std::string document = args.Option("--document").value_or("");
  // An empty --document counts as not given. With --body out/page.ps the job is then named
  // "page.ps".
  if (document.empty()) document = body ? fs::path(*body).filename().string() : "prnhost job";

  ManagerSession session(printerName, occasion, false);
  Qvpf::CDeviceModelMgr& manager = session.Manager();
  // For this job only: nothing is saved.
  SetForThisJob(manager, sets);

  HANDLE printer = session.Printer();
  const HMODULE plugin = LoadUiPlugin(printer);
  // doc below holds bare pointers into documentWide and outputFile, so both must be locals that
  // outlive the StartDocPrinterW call.
  const std::u16string documentWide = Qvpf::Utf8ToWide(document);
  std::u16string outputFile;
  // Made absolute first, so that a relative --out is resolved against this process's current
  // directory.
  if (out) outputFile = qvplat::WindowsPath(fs::absolute(*out).string());
  DOC_INFO_1W doc = {const_cast<LPWSTR>(documentWide.c_str()), out ? const_cast<LPWSTR>(outputFile.c_str()) : nullptr,
                     nullptr};
  // Returns the job's number, or 0 on failure, in which case there is no job to abort.
  const DWORD jobId = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc));
  if (jobId == 0) throw CommandError{"StartDocPrinterW failed (" + std::to_string(GetLastError()) + ")"};
  std::printf("job %u \"%s\"\n", jobId, Printable(document).c_str());
  std::printf("spool %s\n", qvplat::HostPath(qvplat::SpoolFilePath(jobId)).c_str());

  // The block as the document events fill it, and as the rendering side
  // reads it back.
  Qvpf::CJobInfo filled(&manager);
  // The number exists only once the job is started, which is why the block is filled after
  // StartDocPrinterW and not before.
  filled.SetDword(Qvpf::kJobId, jobId);
  filled.Fill(printer);
  std::vector<BYTE> blob(Qvpf::kJobInfoBlockSize + 1024);
  // Returns the bytes used, with 0 taken as failure; only that many are handed to Deserialize, not
  // the whole blob with its 1024 bytes of room beyond the block size.
  const DWORD serialized = filled.Serialize(blob.data(), static_cast<DWORD>(blob.size()));
  Qvpf::CJobInfo received(&manager);
  if (serialized == 0 || !received.Deserialize(blob.data(), serialized)) {
    // The job is already started here, so it is cancelled before the error is thrown.
    AbortPrinter(printer);
    throw CommandError{"the job information cannot be carried over"};
  }
  if (info) PrintJobInfoEntries(received, serialized);

  // Built on received, not filled, so the header and trailer show what came through the serialised
  // form.
  Qvpf::CJclMaker maker(&manager, &received);
  std::string header;
  std::string trailer;
  maker.MakeHeader(header);
  maker.MakeTrailer(trailer);
  // Both strings are complete before the first write, and the order of these three calls is the
  // order of the bytes in the job. The body goes out unchanged.
  WriteJobBytes(printer, header);
  WriteJobBytes(printer, bodyBytes);
  WriteJobBytes(printer, trailer);
  if (!EndDocPrinter(printer)) throw CommandError{"EndDocPrinter failed (" + std::to_string(GetLastError()) + ")"};
  FreeLibrary(plugin);

  // Printed after EndDocPrinter has succeeded, so these lines appear only for a job that was
  // written to its end.
  PrintJobLines("header", header);
  std::printf("body %zu bytes\n", bodyBytes.size());
  PrintJobLines("trailer", trailer);
  return 0;
}

// In the option list a trailing "=" marks an option that takes a value. A new one must also be
// added to the Positional call in RunJobHeader.
const RegisterCommand kJobHeader(
    {"job-header", "write one job with the job header and trailer around a body",
     std::string("--printer NAME [--occasion N] [--set FEATURE=OPTION]... [--document NAME]\n"
                 "       [--body FILE] [--out FILE] [--info]\n\n"
                 "Plays the start and the end of one job: the printer's settings as 'get'\n"
                 "reads them, each --set applied for this job only (nothing is saved), a\n"
                 "spool job named by --document (default: the body's file name, else\n"
                 "\"prnhost job\"), the job information filled and carried through its\n"
                 "serialised form, then the header, the bytes of --body and the trailer\n"
                 "written to the job. --out also copies the job to FILE. Prints the job, its\n"
                 "spool file, the header and trailer lines (control bytes as \\xHH) and\n"
                 "with --info the entries of the job information.\n") +
         kOccasionHelp,
     RunJobHeader,
     std::vector<std::string>{"--printer=", "--occasion=", "--set=", "--document=", "--body=", "--out=", "--info"}});

}  // namespace
}  // namespace prnhost
