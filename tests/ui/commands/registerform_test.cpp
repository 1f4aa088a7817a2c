// The form-registration job on the sample printer's spooler, over a device
// model answering from tables: the form file's body, the spool job it
// makes, and the failures that abort it.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "framework/datamgr/datamgr.h"
#include "jobheader/jclmaker.h"
#include "platform/internal.h"
#include "platform/testhooks.h"
#include "platform/winspool.h"
#include "tests/support/fake_devicemodelmgr.h"
#include "tests/support/sample_printer.h"
#include "tests/ui/docevent/printtime/pageguard_support.h"
#include "ui/commands/formfile.h"
#include "ui/commands/registerform.h"
#include "ui/docevent/printtime/pageguardclient.h"
#include "ui/docevent/printtime/pageguardjob.h"

namespace {

namespace fs = std::filesystem;
using Qvpf::CQvFormFile;
using Qvpf::CUICmd_RegisterForm;

// These tests put form files together from one head, body and tail, run them through the command
// or straight through FindFormBody, and compare the result byte for byte with the parts they were
// made of. Register keeps the command it ran in the fixture, and Header and Trailer make their
// text from that command's job information, so they are called after Register and speak for the
// latest run. New spool jobs are told from older ones by their IDs. Write faults, observers and
// accounting services are installed outside the fixture object, so a test that sets one affects
// later runs until it is replaced.
constexpr char kFormUel[] = "\x1B%-12345X";
// The head ends with its language line, so a body appended to it begins at byte 51: 9 for the exit
// sequence, 10 for the JOB line and 32 for the language line.
const std::string kFormHead = std::string(kFormUel) + "@PJL JOB\r\n@PJL ENTER LANGUAGE=POSTSCRIPT\r\n";
const std::string kFormBody = "%!PS\n/Helvetica findfont 12 scalefont setfont 72 700 moveto (Form) show showpage\n";
// The tail opens with the exit sequence, which makes the body end exactly where the tail begins.
// It is 19 bytes long, a length the 1,024-byte cases calculate with.
const std::string kFormTail = std::string(kFormUel) + "@PJL EOJ\r\n";

class FormManager : public prntest::FakeDeviceModelMgr {
 public:
  std::u16string filter = u"*.prn";
  // For a feature other than the browse filter it returns false and leaves the name as it was.
  bool GetFeatureDisplayNameString(const std::string& feature, std::u16string& name) override {
    if (feature != "FormBrowseFilter") return false;
    name = filter;
    return true;
  }
};

// Jobs copies these values out of the spooler's buffer and the spool file, so they stay usable
// after the job itself has changed or gone.
struct FormJob {
  DWORD id = 0;
  std::string document;
  DWORD status = 0;
  std::string bytes;
};

class RegisterFormTest : public prntest::SamplePrinterTest {
 protected:
  void SetUp() override {
    prntest::SamplePrinterTest::SetUp();
    SYSTEMTIME at = {};
    at.wYear = 2026;
    at.wMonth = 3;
    at.wDay = 5;
    at.wHour = 9;
    at.wMinute = 7;
    // The clock stands still because Header and Trailer are made a second time after the job was
    // sent: anything in them that depends on the time must come out the same as in the spooled
    // bytes.
    qvplat::test::UseTestClock(at);
    // The result is not looked at, since a directory left by an earlier test serves as well.
    CreateDirectoryW(u"C:\\forms", nullptr);
    manager_.printer = Printer();
    facade_.SetDeviceModelMgr(&manager_);
  }
  void TearDown() override {
    // The services may hold lambdas that refer to a test's local variables, as in AccountSettings.
    // They have to be dropped before another test could call them.
    Qvpf::SetFormAccountingServices({});
    prntest::SamplePrinterTest::TearDown();
  }

  // A form file under C:\forms.
  std::u16string Form(const std::u16string& name, const std::string& bytes) {
    const std::u16string path = u"C:\\forms\\" + name;
    // The stream is a temporary that closes at the end of this statement, so the bytes are on disk
    // before the path is returned. Binary mode keeps each CR LF and 0 byte as given, and an
    // existing file of that name is replaced.
    std::ofstream(qvplat::HostPath(path), std::ios::binary) << bytes;
    return path;
  }
  // The command over the path; the spool jobs it made.
  bool Register(const std::u16string& path, std::vector<FormJob>* jobs = nullptr) {
    // The jobs present beforehand are remembered by ID, so several runs within one test each
    // report just their own job. The list is filled after a failed run too, which is how a test
    // sees that an aborted job is gone.
    std::set<DWORD> before;
    for (const FormJob& job : Jobs()) before.insert(job.id);
    // This replaces the previous command, and with it the job information that Header and Trailer
    // read.
    command_ = std::make_unique<CUICmd_RegisterForm>(&facade_, nullptr, path);
    const bool sent = command_->Execute() != 0;
    if (jobs != nullptr) {
      jobs->clear();
      for (const FormJob& job : Jobs())
        if (!before.count(job.id)) jobs->push_back(job);
    }
    return sent;
  }
  std::vector<FormJob> Jobs() {
    DWORD needed = 0;
    DWORD count = 0;
    // The first call has no buffer and only learns the size needed; the second one fills it. When
    // nothing is needed or the second call fails, the count is set to 0 and the loop below never
    // touches the buffer.
    EnumJobsW(Printer(), 0, 0xFFFFFFFF, 2, nullptr, 0, &needed, &count);
    std::vector<BYTE> buffer(needed ? needed : 1);
    if (needed == 0 || !EnumJobsW(Printer(), 0, 0xFFFFFFFF, 2, buffer.data(), needed, &needed, &count)) count = 0;
    std::vector<FormJob> jobs;
    const auto* info = reinterpret_cast<const JOB_INFO_2W*>(buffer.data());
    for (DWORD i = 0; i < count; ++i) {
      // The content is read from the job's spool file. If that file cannot be opened, the job is
      // still listed, with empty bytes.
      std::ifstream in(qvplat::HostPath(qvplat::SpoolFilePath(info[i].JobId)), std::ios::binary);
      jobs.push_back({info[i].JobId, prntest::Narrow(info[i].pDocument ? info[i].pDocument : u""), info[i].Status,
                      std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())});
    }
    return jobs;
  }
  // The header and trailer the maker makes for the command's job.
  std::string Header() {
    Qvpf::CJclMaker maker(&manager_, &command_->JobInfo());
    std::string header;
    maker.MakeHeader(header);
    return header;
  }
  std::string Trailer() {
    Qvpf::CJclMaker maker(&manager_, &command_->JobInfo());
    std::string trailer;
    maker.MakeTrailer(trailer);
    return trailer;
  }

  // Members are destroyed in reverse order, so the command goes before the facade and the facade
  // before the manager it points to. Keep this order when adding members.
  FormManager manager_;
  Qvpf::CDataMgr facade_;
  std::unique_ptr<CUICmd_RegisterForm> command_;
};

TEST_F(RegisterFormTest, FindFormBody) {
  // The longest line a file may have before its language line: 1,024 characters pass with either
  // LF or CR LF after them, while one more makes the whole search fail.
  const std::string line1024(1024, 'x');
  struct Case {
    const char* name;
    std::string bytes;
    bool found;
    Qvpf::FormFileKind kind;
    std::string body;  // the bytes from the body start to the body end
  } cases[] = {
      {"language line", kFormHead + kFormBody + kFormTail, true, Qvpf::kFormFileLanguage, kFormBody},
      {"compact line", std::string(kFormUel) + "@PJL JOB\r\n@PL>PS\n" + kFormBody + kFormTail, true, Qvpf::kFormFileCompact, kFormBody},
      {"last exit counts", kFormHead + kFormBody + kFormUel + "inner\n" + kFormTail, true, Qvpf::kFormFileLanguage,
       kFormBody + kFormUel + "inner\n"},
      {"job-information end after the exit", kFormHead + kFormBody + kFormTail + "@PJL COMMENT QVJOBINFO END\r\n", true,
       Qvpf::kFormFileWithTail, kFormBody},
      {"job-information end before the exit", kFormHead + kFormBody + "\n@PJL COMMENT QVJOBINFO END\r\n" + kFormTail, true,
       Qvpf::kFormFileLanguage, kFormBody + "\n@PJL COMMENT QVJOBINFO END\r\n"},
      {"line of 1,024 bytes", line1024 + "\n" + kFormHead + kFormBody + kFormTail, true, Qvpf::kFormFileLanguage, kFormBody},
      {"line of 1,024 bytes and CR LF", line1024 + "\r\n" + kFormHead + kFormBody + kFormTail, true, Qvpf::kFormFileLanguage,
       kFormBody},
      {"line of 1,025 bytes", line1024 + "x\n" + kFormHead + kFormBody + kFormTail, false, Qvpf::kFormFileUnknown, ""},
      {"only the header's exit", kFormHead + kFormBody, false, Qvpf::kFormFileUnknown, ""},
      {"no language line", std::string(kFormUel) + "@PJL JOB\r\n" + kFormBody + kFormTail, false, Qvpf::kFormFileUnknown, ""},
      {"no exit in the last 1,024 bytes", kFormHead + kFormBody + kFormTail + std::string(1024, ' '), false,
       Qvpf::kFormFileUnknown, ""},
      {"exit within the last 1,024 bytes", kFormHead + kFormBody + kFormTail + std::string(1024 - kFormTail.size(), ' '), true,
       Qvpf::kFormFileLanguage, kFormBody},
      {"0 byte after the exit", kFormHead + kFormBody + kFormTail + std::string(1, '\0'), false, Qvpf::kFormFileUnknown, ""},
      {"0 byte before the exit", kFormHead + kFormBody + std::string(1, '\0') + kFormTail, true, Qvpf::kFormFileLanguage,
       kFormBody + std::string(1, '\0')},
      {"empty file", "", false, Qvpf::kFormFileUnknown, ""},
  };
  for (const Case& c : cases) {
    const std::u16string path = Form(u"case.prn", c.bytes);
    CQvFormFile file;
    ASSERT_TRUE(file.Open(path.c_str(), 0, u".prn"));
    EXPECT_EQ(Qvpf::FindFormBody(file), c.found) << c.name;
    // In a row that expects no body, the kind and body columns are not compared.
    if (!c.found) continue;
    EXPECT_EQ(file.Kind(), c.kind) << c.name;
    EXPECT_EQ(file.FileSize(), c.bytes.size()) << c.name;
    // The body end is exclusive. In the first row the body starts at 51 and ends at 132, which
    // gives the 81 bytes of the sample body in a file of 151.
    EXPECT_EQ(c.bytes.substr(file.BodyStart(), file.BodyEnd() - file.BodyStart()), c.body) << c.name;
    EXPECT_EQ(file.ReadByte(), static_cast<unsigned char>(c.bytes[0])) << c.name;  // back at the start
  }
  CQvFormFile missing;
  EXPECT_FALSE(missing.Open(u"C:\\forms\\none.prn", 0, u".prn"));
  // A file that was never opened is answered with false.
  EXPECT_FALSE(Qvpf::FindFormBody(missing));
}

TEST_F(RegisterFormTest, AFileOfFourGibibytesIsRefused) {
  const std::u16string path = Form(u"big.prn", kFormHead + kFormBody);
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // The high half of the position is 1 and the low half 0, so the tail is written at byte
  // 4,294,967,296. The file then has a proper head and a proper exit in its last bytes, which
  // leaves its size as the reason for the refusal.
  LONG high = 1;
  ASSERT_NE(SetFilePointer(h, 0, &high, FILE_BEGIN), INVALID_SET_FILE_POINTER);
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(h, kFormTail.data(), static_cast<DWORD>(kFormTail.size()), &written, nullptr));  // sparse
  // The handle was opened without sharing, so it has to be closed before the form file can open
  // the same path.
  CloseHandle(h);
  CQvFormFile file;
  ASSERT_TRUE(file.Open(path.c_str(), 0, u".prn"));
  EXPECT_FALSE(Qvpf::FindFormBody(file));
}

TEST_F(RegisterFormTest, FormNames) {
  // Form does not create directories, so the one used by the second row has to exist first.
  CreateDirectoryW(u"C:\\forms\\b", nullptr);
  struct Case {
    std::u16string file;
    std::u16string extension;
    std::u16string name;
  } cases[] = {
      {u"Invoice.prn", u".prn", u"Invoice"},
      {u"b\\Invoice.ps", u".ps", u"Invoice.ps"},  // not four characters
      {u"Invoice.prn.txt", u".prn", u"Invoice.prn.txt"},
      {u"Invoice.PRN", u".prn", u"Invoice.PRN"},
      {u"Invoice.prn", u"", u"Invoice.prn"},
  };
  // The name is the part after the last backslash. The extension is cut only when it stands at the
  // very end, in the same case, and is four characters long with its dot; otherwise the file name
  // is kept whole.
  for (const Case& c : cases) {
    const std::u16string path = Form(c.file, "x");
    CQvFormFile file;
    ASSERT_TRUE(file.Open(path.c_str(), 0, c.extension));
    EXPECT_EQ(prntest::Narrow(file.GetFormName()), prntest::Narrow(c.name)) << prntest::Narrow(path);
  }
  // A file that does not open keeps no extension; an empty path gives an
  // empty name.
  CQvFormFile missing;
  EXPECT_FALSE(missing.Open(u"C:\\forms\\none.prn", 0, u".prn"));
  EXPECT_EQ(prntest::Narrow(missing.GetFormName()), "none.prn");
  CQvFormFile empty;
  EXPECT_FALSE(empty.Open(u"", 0, u".prn"));
  EXPECT_TRUE(empty.GetFormName().empty());
}

TEST_F(RegisterFormTest, TheFormIsSentUnderAFreshHeaderAndTrailer) {
  std::vector<FormJob> jobs;
  ASSERT_TRUE(Register(Form(u"Invoice.prn", kFormHead + kFormBody + kFormTail), &jobs));
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].document, "Invoice");
  // The status is a set of flags, so just the printed bit is tested.
  EXPECT_TRUE(jobs[0].status & JOB_STATUS_PRINTED);
  const std::string header = Header();
  ASSERT_FALSE(header.empty());
  // Of the file's own head and tail nothing is sent: the body alone goes between the newly made
  // header and trailer.
  EXPECT_EQ(jobs[0].bytes, header + kFormBody + Trailer());

  Qvpf::CJobInfo& info = command_->JobInfo();
  EXPECT_EQ(info.GetStringA(Qvpf::kJobTypeName), "Form");
  EXPECT_EQ(info.GetShort(Qvpf::kPagesPerSide), 1);
  EXPECT_EQ(info.GetStringA(Qvpf::kDocumentName), "Invoice");
  EXPECT_EQ(info.GetStringA(Qvpf::kDestinationName), "Invoice");
  EXPECT_EQ(info.GetStringA(Qvpf::kPrinterName), "QV Color MFP C4510 PS");
  EXPECT_EQ(info.GetStringA(Qvpf::kPortName), "USB001");
}

TEST_F(RegisterFormTest, AFileWhoseTailEndsTheJobIsSentWithoutATrailer) {
  const std::string tail = kFormTail + "@PJL COMMENT QVJOBINFO END\r\n";
  std::vector<FormJob> jobs;
  ASSERT_TRUE(Register(Form(u"Tail.prn", kFormHead + kFormBody + tail), &jobs));
  ASSERT_EQ(jobs.size(), 1u);
  // The file's own tail takes the trailer's place and goes out whole, although the body end that
  // FindFormBody reports for such a file lies before it.
  EXPECT_EQ(jobs[0].bytes, Header() + kFormBody + tail);
}

// A body of several read blocks, its length no multiple of the chunk: every
// byte in order, one WritePrinter of at most 512 bytes for each chunk.
TEST_F(RegisterFormTest, ALargeBodyGoesOutInChunksOfItsRule) {
  std::string body;
  // The numbered lines make a swapped or repeated chunk show in the comparison. The loop stops
  // after 8,583 lines with 204,882 bytes, which is 400 full chunks of 512 and a last one of 82.
  for (int i = 0; body.size() < 200 * 1024 + 77; ++i) body += "% line " + std::to_string(i) + " of the form\n";
  std::vector<DWORD> asked;
  qvplat::test::SetWritePrinterObserver([&](HANDLE, DWORD size, DWORD, BOOL) { asked.push_back(size); });
  std::vector<FormJob> jobs;
  // The result is kept instead of asserted at once, because the observer refers to a local vector
  // and must be removed before a failed assertion can leave the test.
  const bool sent = Register(Form(u"Large.prn", kFormHead + body + kFormTail), &jobs);
  qvplat::test::SetWritePrinterObserver({});
  ASSERT_TRUE(sent);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].bytes, Header() + body + Trailer());
  // The header, the body's chunks, the trailer.
  ASSERT_EQ(asked.size(), 2 + (body.size() + 511) / 512);
  // The first and last entries are the header and trailer, each sent in one write. With 403
  // writes, entries 1 to 400 must be 512 bytes and entry 401 the remaining 82; a body that is a
  // multiple of 512 would break this calculation.
  for (size_t i = 1; i + 1 < asked.size(); ++i)
    EXPECT_EQ(asked[i], i + 2 < asked.size() ? 512u : body.size() % 512) << i;
}

TEST_F(RegisterFormTest, TheDocumentNameIsMadeSafeForTheHeader) {
  CUICmd_RegisterForm command(&facade_, nullptr, u"C:\\forms\\x.prn");
  // The job information is filled directly, without running the command, so no file has to exist.
  // The quote, the CR and the LF each become one space, which keeps the length of the name.
  ASSERT_TRUE(command.FillJobInfo(command.JobInfo(), u"In\"vo\rice\n"));
  EXPECT_EQ(command.JobInfo().GetStringA(Qvpf::kDocumentName), "In vo ice ");
  EXPECT_EQ(command.JobInfo().GetStringA(Qvpf::kDestinationName), "In vo ice ");
}

// Every failure after the job was started aborts it: it is deleted, and
// the command reports false.
TEST_F(RegisterFormTest, FailuresAbortTheJob) {
  struct Case {
    const char* name;
    std::string bytes;
    // The second number picks the write that fails. The sample body fits in one chunk, so write 1
    // is the header, 2 the body and 3 the trailer. The first number, 16 in the row for partial
    // writes, makes writes fall short, and that counts as a failure too.
    qvplat::test::WritePrinterFault write;
    DWORD endPageError;
  } cases[] = {
      {"no form in the file", "%!PS\nshowpage\n", {}, 0},
      {"empty body", kFormHead + kFormTail, {}, 0},
      {"header refused", kFormHead + kFormBody + kFormTail, {0, 1, ERROR_GEN_FAILURE}, 0},
      {"body write refused", kFormHead + kFormBody + kFormTail, {0, 2, ERROR_DISK_FULL}, 0},
      {"trailer refused", kFormHead + kFormBody + kFormTail, {0, 3, ERROR_GEN_FAILURE}, 0},
      {"partial writes", kFormHead + kFormBody + kFormTail, {16, 0, 0}, 0},
      {"page cannot end", kFormHead + kFormBody + kFormTail, {}, ERROR_GEN_FAILURE},
  };
  for (const Case& c : cases) {
    // Both faults are set in every round, so an empty value also clears what the row before had
    // installed.
    qvplat::test::SetWritePrinterFault(c.write);
    qvplat::test::SetEndPagePrinterFault(c.endPageError);
    std::vector<FormJob> jobs;
    EXPECT_FALSE(Register(Form(u"Bad.prn", c.bytes), &jobs)) << c.name;
    // The aborted job went away with its spool file.
    EXPECT_TRUE(jobs.empty()) << c.name;
  }
  // The rounds use EXPECT only, so a failing row cannot skip this clean-up.
  qvplat::test::SetWritePrinterFault({});
  qvplat::test::SetEndPagePrinterFault(0);
  // A file that does not open: refused when its body is looked for.
  std::vector<FormJob> jobs;
  EXPECT_FALSE(Register(u"C:\\forms\\missing.prn", &jobs));
  EXPECT_TRUE(jobs.empty());
}

TEST_F(RegisterFormTest, AccountSettings) {
  const std::u16string path = Form(u"Invoice.prn", kFormHead + kFormBody + kFormTail);
  // The accounting component is not installed: the form job goes on.
  manager_.options["AccountingSystem"] = "UseTool";
  EXPECT_TRUE(Register(path));
  // Going on without the component also means that no account dialog is reported as done.
  EXPECT_FALSE(command_->AccountDialogDone());

  // The user-details pop-up, when the settings ask for it.
  manager_.options["AccountingSystem"] = "Standard";
  EXPECT_TRUE(Register(path));  // no pop-up asked for
  std::string askedFor;
  // The answers are dialog results: 2 is IDCANCEL and 1 is IDOK. The lambda below captures the
  // variable by reference, so assigning it later changes the answer without installing the
  // services again.
  int answer = 2;
  Qvpf::FormAccountingServices services;
  services.needsUserDetailsPopup = [&](Qvpf::IDeviceModelMgr*, const std::string& jobType) {
    askedFor = jobType;
    return true;
  };
  services.showUserDetailsDialog = [&](Qvpf::IDataMgr*, HWND) { return answer; };
  Qvpf::SetFormAccountingServices(services);
  std::vector<FormJob> jobs;
  EXPECT_FALSE(Register(path, &jobs));
  EXPECT_EQ(askedFor, "Form");
  EXPECT_TRUE(jobs.empty());  // refused before any document is started
  answer = 1;
  EXPECT_TRUE(Register(path, &jobs));
  EXPECT_EQ(jobs.size(), 1u);
}

TEST_F(RegisterFormTest, TheDocumentMonitorIsToldOfTheFormJob) {
  uitest::PageguardLibrary library;
  library.Install();
  const std::u16string path = Form(u"Invoice.prn", kFormHead + kFormBody + kFormTail);
  // Not supported, or switched off: the library is never bound.
  manager_.options["UseDocumentMonitor"] = "On";
  EXPECT_TRUE(Register(path));
  manager_.globals["*CapSupport_PAGEWATCH:"] = "True";
  manager_.options["UseDocumentMonitor"] = "Off";
  EXPECT_TRUE(Register(path));
  // The first run had the option on but no support, the second had support but the option off.
  // Both conditions are needed before the library is called at all.
  EXPECT_EQ(library.Log(), "");

  manager_.options["UseDocumentMonitor"] = "On";
  EXPECT_TRUE(Register(path));
  // The library is started and released once before the run that does the work. In that second run
  // the settings are handed over first, then exec starts the monitor, and the release comes last.
  EXPECT_EQ(library.Log(), "init(0);uninit;init(0);jobid;clientid;setex;exec;uninit;");
  // The client ID and the job ID are stored in the job information as one string joined by a dot.
  EXPECT_EQ(command_->JobInfo().GetStringA(Qvpf::kJobClientId), "CLIENT7.JOB42");
  const std::vector<unsigned char> data = library.Data();
  // Two records lie one behind the other, 608 and 812 bytes long. The size is asserted because the
  // copy below reads the kind at offset 4 of the second one, byte 612 of the whole.
  ASSERT_EQ(data.size(), 608u + 812u);
  uint32_t kind = 0;
  std::memcpy(&kind, data.data() + 608 + 4, 4);
  EXPECT_EQ(kind, Qvpf::kPageguardKindForm);

  // A failed job does not start the monitor.
  library.Configure("CLIENT7", "JOB43");
  qvplat::test::SetWritePrinterFault({0, 2, ERROR_GEN_FAILURE});
  EXPECT_FALSE(Register(path));
  // The one difference from the successful run is the absent exec: the library is still released,
  // and so the user count returns to 0.
  EXPECT_EQ(library.Log(), "init(0);uninit;init(0);jobid;clientid;setex;uninit;");
  EXPECT_EQ(Qvpf::PageguardUserCount(), 0);
}

TEST_F(RegisterFormTest, PrinterInfoOfLevelFour) {
  Qvpf::PrinterInfoBuffer record;
  // The record starts with a buffer in place to show that initialising releases it.
  // InitPrinterInfo4 sets the level and leaves the buffer empty; the data comes with
  // LoadPrinterInfo.
  record.buffer.reset(new BYTE[4]);
  Qvpf::InitPrinterInfo4(record, Printer());
  EXPECT_EQ(record.buffer, nullptr);
  EXPECT_EQ(record.level, 4u);
  ASSERT_TRUE(Qvpf::LoadPrinterInfo(record));
  EXPECT_EQ(std::u16string(reinterpret_cast<const PRINTER_INFO_4W*>(record.buffer.get())->pPrinterName), kPrinter);
}

}  // namespace
