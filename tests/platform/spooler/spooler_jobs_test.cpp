// Raw jobs: the spool file's bytes, the job's record and its states, job
// control, and the faults WritePrinter can be made to show.
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <thread>

#include "tests/platform/spooler/spooler_fixture.h"

namespace prntest {
namespace {

// Runs print jobs from start to end and compares the spool file's bytes and the job's record with
// what was written. A document belongs to the handle that started it, so a second writer needs a
// handle of its own, while job queries and job control take an id and also work from another
// handle of the same printer. Starting yields the id, writes append bytes, and ending, aborting or
// closing settles what remains. The fixture's printer keeps printed jobs, which is why finished
// ones can still be read; one test turns that off. Two tests fork a child to check cancellation
// and numbering across processes.
class JobsTest : public SpoolerTest {
 protected:
  void SetUp() override {
    SpoolerTest::SetUp();
    // The fields run year, month, day of week, day, so this is 15 March 2024, 9:30. The clock is
    // set before a job starts so that its Submitted time can be compared.
    SYSTEMTIME start = {2024, 3, 0, 15, 9, 30, 0, 0};
    qvplat::test::UseTestClock(start);
    printer_ = Open();
    ASSERT_NE(printer_, nullptr);
  }

  // Returns the job id, or 0 when the start is refused. The parameters put the datatype before the
  // output file, while DOC_INFO_1W has them the other way round. A null datatype ends up as RAW in
  // the job's record.
  DWORD Start(const WCHAR* document, const WCHAR* datatype = nullptr, const WCHAR* output = nullptr) {
    DOC_INFO_1W doc = {const_cast<LPWSTR>(document), const_cast<LPWSTR>(output), const_cast<LPWSTR>(datatype)};
    return StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&doc));
  }
  // The count is handed back on failure as well, so a test can check that a refused write reports
  // 0 bytes.
  BOOL Write(const std::string& bytes, DWORD* written = nullptr) {
    DWORD count = 0;
    BOOL ok = WritePrinter(printer_, const_cast<char*>(bytes.data()), static_cast<DWORD>(bytes.size()), &count);
    if (written) *written = count;
    return ok;
  }
  // Use this only for a job that exists: TwoCalls records a failure if the size query gives
  // another error, so tests of missing jobs call GetJobW directly. The record's strings lie in the
  // returned buffer, which has to outlive their use.
  std::vector<BYTE> Job(DWORD id, DWORD level) {
    return TwoCalls([&](LPBYTE b, DWORD n, LPDWORD need) { return GetJobW(printer_, id, level, b, n, need); });
  }
  // A file that can't be opened reads as an empty string, so absence has to be checked with
  // SpoolFileExists.
  static std::string SpoolBytes(DWORD id) { return ReadHostFile(qvplat::HostPath(qvplat::SpoolFilePath(id))); }
  static bool SpoolFileExists(DWORD id) {
    std::error_code ec;
    return std::filesystem::exists(qvplat::HostPath(qvplat::SpoolFilePath(id)), ec);
  }

  HANDLE printer_ = nullptr;
};

TEST_F(JobsTest, AFinishedJobKeepsItsSpoolFileAndRecord) {
  // Both names are set before the job starts, since its record is expected to carry them.
  qvplat::test::SetUserName(u"alice");
  qvplat::test::SetComputerName(u"DESK7");
  const DWORD id = Start(u"Report.txt");
  ASSERT_NE(id, 0u) << GetLastError();
  // The id is padded with zeros to five digits: job 1 has the file 00001.SPL. The padding relies
  // on an id of at most five digits.
  EXPECT_EQ(qvplat::SpoolFilePath(id),
            u"C:\\Windows\\System32\\spool\\PRINTERS\\" +
                qvplat::FromUtf8(std::string(5 - std::to_string(id).size(), '0') + std::to_string(id)) + u".SPL");
  EXPECT_TRUE(StartPagePrinter(printer_));
  DWORD written = 0;
  ASSERT_TRUE(Write("%!PS-Adobe-3.0\n", &written));
  EXPECT_EQ(written, 15u);
  // The length is given because the text begins with a zero byte, at which a plain literal would
  // end. It checks that the data is counted, not treated as a string.
  ASSERT_TRUE(Write(std::string("\0\x01\xff", 3), &written));
  EXPECT_EQ(written, 3u);
  EXPECT_TRUE(EndPagePrinter(printer_));

  // While the document is written, the job is spooling and its size grows.
  auto spooling = Job(id, 2);
  const auto* j2 = reinterpret_cast<const JOB_INFO_2W*>(spooling.data());
  EXPECT_EQ(j2->Status, DWORD{JOB_STATUS_SPOOLING});
  // 15 bytes and then 3. The 9 bytes of the last write bring the finished job to 27.
  EXPECT_EQ(j2->Size, 18u);
  EXPECT_EQ(std::u16string(j2->pDriverName), kDriver);

  EXPECT_TRUE(StartPagePrinter(printer_));
  ASSERT_TRUE(Write("showpage\n"));
  EXPECT_TRUE(EndPagePrinter(printer_));
  ASSERT_TRUE(EndDocPrinter(printer_));
  EXPECT_EQ(SpoolBytes(id), std::string("%!PS-Adobe-3.0\n\0\x01\xff", 18) + "showpage\n");

  // The size query fails as the platform's does; the record holds the rest.
  DWORD needed = 0;
  EXPECT_FALSE(GetJobW(printer_, id, 1, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  auto done = Job(id, 1);
  const auto* j1 = reinterpret_cast<const JOB_INFO_1W*>(done.data());
  EXPECT_EQ(j1->JobId, id);
  EXPECT_EQ(std::u16string(j1->pPrinterName), kPrinter);
  EXPECT_EQ(std::u16string(j1->pDocument), u"Report.txt");
  EXPECT_EQ(std::u16string(j1->pUserName), u"alice");
  EXPECT_EQ(std::u16string(j1->pMachineName), u"\\\\DESK7");
  EXPECT_EQ(std::u16string(j1->pDatatype), u"RAW");
  EXPECT_EQ(j1->pStatus, nullptr);
  EXPECT_EQ(j1->Status, DWORD{JOB_STATUS_PRINTED | JOB_STATUS_COMPLETE});
  // Pages are counted from the two StartPagePrinter and EndPagePrinter pairs; the data itself
  // holds a single showpage.
  EXPECT_EQ(j1->TotalPages, 2u);
  // GetJobW leaves the position unspecified; EnumJobsW gives it.
  EXPECT_EQ(j1->Position, DWORD{JOB_POSITION_UNSPECIFIED});
  EXPECT_EQ(j1->Priority, 1u);
  EXPECT_EQ(j1->Submitted.wYear, 2024);
  EXPECT_EQ(j1->Submitted.wMonth, 3);
  EXPECT_EQ(j1->Submitted.wDay, 15);
  EXPECT_EQ(j1->Submitted.wHour, 9);
  EXPECT_EQ(j1->Submitted.wMinute, 30);
  // The temporary buffer lives to the end of this statement, so reading Size here is valid, but a
  // pointer kept from it would dangle.
  EXPECT_EQ(reinterpret_cast<const JOB_INFO_2W*>(Job(id, 2).data())->Size, 27u);

  // Another handle of the printer sees the job; another printer's does not.
  HANDLE other = Open(0, u"TEST PRINTER");
  // The finished record's buffer is reused as scratch space, so j1 must not be read after this.
  EXPECT_TRUE(GetJobW(other, id, 1, done.data(), static_cast<DWORD>(done.size()), &needed));
  EXPECT_FALSE(GetJobW(printer_, id + 1000, 1, done.data(), static_cast<DWORD>(done.size()), &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(JobsTest, CallsOutsideADocumentAreRefused) {
  // The 5 has to give way to 0: Write copies out its own count, which begins at 0, even when the
  // call fails.
  DWORD written = 5;
  EXPECT_FALSE(Write("data", &written));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SPL_NO_STARTDOC));
  EXPECT_EQ(written, 0u);
  EXPECT_FALSE(StartPagePrinter(printer_));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SPL_NO_STARTDOC));
  EXPECT_FALSE(EndDocPrinter(printer_));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SPL_NO_STARTDOC));
  EXPECT_FALSE(AbortPrinter(printer_));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SPL_NO_STARTDOC));

  // A start refused for its datatype leaves no document open, as the next Start on the same handle
  // succeeds.
  EXPECT_EQ(Start(u"Doc", u"NOT A TYPE"), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATATYPE));
  const DWORD id = Start(u"Doc");
  ASSERT_NE(id, 0u);
  // One handle holds one open document. The refused second start leaves the first one intact, so
  // EndDocPrinter still succeeds.
  EXPECT_EQ(Start(u"Second"), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_STATE));
  EXPECT_TRUE(EndDocPrinter(printer_));
  // The next document is the next job.
  EXPECT_EQ(Start(u"Third"), id + 1);
}

TEST_F(JobsTest, AnAbortedJobGoesAwayWithItsFile) {
  const DWORD id = Start(u"Doomed");
  ASSERT_NE(id, 0u);
  ASSERT_TRUE(Write("partial"));
  // The file exists before the document ends, which gives the check after the abort its meaning.
  EXPECT_TRUE(SpoolFileExists(id));
  ASSERT_TRUE(AbortPrinter(printer_));
  EXPECT_FALSE(SpoolFileExists(id));
  DWORD needed = 0;
  EXPECT_FALSE(GetJobW(printer_, id, 1, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // Aborting also closes the document on the handle, so a further write fails as if none had been
  // started.
  EXPECT_FALSE(Write("more"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SPL_NO_STARTDOC));
}

TEST_F(JobsTest, JobControlPausesCancelsAndDeletes) {
  const DWORD id = Start(u"Controlled");
  ASSERT_NE(id, 0u);
  // Copies Status out while the temporary buffer is still alive.
  auto status = [&](DWORD job) { return reinterpret_cast<const JOB_INFO_1W*>(Job(job, 1).data())->Status; };
  ASSERT_TRUE(SetJobW(printer_, id, 0, nullptr, JOB_CONTROL_PAUSE));
  // Pausing adds a flag beside SPOOLING, and resuming takes away just that flag.
  EXPECT_EQ(status(id), DWORD{JOB_STATUS_SPOOLING | JOB_STATUS_PAUSED});
  ASSERT_TRUE(SetJobW(printer_, id, 0, nullptr, JOB_CONTROL_RESUME));
  EXPECT_EQ(status(id), DWORD{JOB_STATUS_SPOOLING});

  // Level 1 sets the priority and the status text.
  auto record = Job(id, 1);
  auto* info = reinterpret_cast<JOB_INFO_1W*>(record.data());
  // Level 1 passes a whole record, so the job's current one is edited in place and sent back with
  // only the wanted fields changed.
  info->Priority = 99;
  info->pStatus = const_cast<LPWSTR>(u"Waiting for paper");
  info->Position = JOB_POSITION_UNSPECIFIED;
  ASSERT_TRUE(SetJobW(printer_, id, 1, record.data(), 0));
  auto updated = Job(id, 1);
  EXPECT_EQ(reinterpret_cast<const JOB_INFO_1W*>(updated.data())->Priority, 99u);
  EXPECT_EQ(std::u16string(reinterpret_cast<const JOB_INFO_1W*>(updated.data())->pStatus), u"Waiting for paper");
  // 99 was accepted above and 100 is refused, so 99 is the highest priority.
  info->Priority = 100;
  EXPECT_FALSE(SetJobW(printer_, id, 1, record.data(), 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRIORITY));

  // Cancelled while it is written: the writer is told, and the job goes
  // away when the document ends.
  HANDLE other = Open();
  ASSERT_TRUE(SetJobW(other, id, 0, nullptr, JOB_CONTROL_CANCEL));
  // Only the DELETING bit is compared, because other bits may be set beside it while the document
  // is still open.
  EXPECT_EQ(status(id) & JOB_STATUS_DELETING, DWORD{JOB_STATUS_DELETING});
  EXPECT_FALSE(Write("late"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINT_CANCELLED));
  // Ending still succeeds on a cancelled job, and it is this call that removes the record and the
  // file.
  ASSERT_TRUE(EndDocPrinter(printer_));
  DWORD needed = 0;
  EXPECT_FALSE(GetJobW(printer_, id, 1, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(SpoolFileExists(id));

  // A finished job is deleted at once, with its file.
  const DWORD done = Start(u"Done");
  ASSERT_TRUE(Write("bytes"));
  ASSERT_TRUE(EndDocPrinter(printer_));
  ASSERT_TRUE(SetJobW(printer_, done, 0, nullptr, JOB_CONTROL_DELETE));
  EXPECT_FALSE(SpoolFileExists(done));
  // The id is already unknown, so a second delete is refused like one for a job that never was.
  EXPECT_FALSE(SetJobW(printer_, done, 0, nullptr, JOB_CONTROL_DELETE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(JobsTest, NamedPropertiesStayWithTheJob) {
  qvplat::test::SetUserName(u"alice");
  const DWORD id = Start(u"Tagged");
  ASSERT_NE(id, 0u);
  ASSERT_TRUE(Write("bytes"));
  ASSERT_TRUE(EndDocPrinter(printer_));
  // SetJobNamedProperty returns the error code itself, so these checks compare the result and
  // don't read GetLastError.
  auto set = [&](const WCHAR* name, const PrintPropertyValue& value) {
    PrintNamedProperty property{const_cast<WCHAR*>(name), value};
    return SetJobNamedProperty(printer_, id, &property);
  };
  PrintPropertyValue text{};
  text.ePropertyType = kPropertyTypeString;
  text.value.propertyString = const_cast<PWSTR>(u"first");
  ASSERT_EQ(set(u"Tag", text), DWORD{ERROR_SUCCESS});
  // Setting a name again replaces its value: "first" must not come back below.
  text.value.propertyString = const_cast<PWSTR>(u"0123ABCD");
  ASSERT_EQ(set(u"Tag", text), DWORD{ERROR_SUCCESS});
  PrintPropertyValue number{};
  number.ePropertyType = kPropertyTypeInt64;
  // The number doesn't fit in 32 bits, so a value cut to that width would show.
  number.value.propertyInt64 = -5000000000LL;
  ASSERT_EQ(set(u"Count", number), DWORD{ERROR_SUCCESS});
  BYTE bytes[] = {0, 1, 0xFF};
  PrintPropertyValue blob{};
  blob.ePropertyType = kPropertyTypeBuffer;
  blob.value.propertyBlob = {sizeof(bytes), bytes};
  ASSERT_EQ(set(u"Blob", blob), DWORD{ERROR_SUCCESS});

  // Read back from another handle, names without regard to case.
  HANDLE other = Open();
  PrintPropertyValue got{};
  ASSERT_EQ(GetJobNamedPropertyValue(other, id, u"tag", &got), DWORD{ERROR_SUCCESS});
  ASSERT_EQ(got.ePropertyType, kPropertyTypeString);
  EXPECT_EQ(std::u16string(got.value.propertyString), u"0123ABCD");
  // String and buffer values are released by the caller. The integer sits in the value itself, so
  // got is reused after Count without a free.
  FreePrintPropertyValue(&got);
  ASSERT_EQ(GetJobNamedPropertyValue(other, id, u"Count", &got), DWORD{ERROR_SUCCESS});
  EXPECT_EQ(got.value.propertyInt64, -5000000000LL);
  ASSERT_EQ(GetJobNamedPropertyValue(other, id, u"Blob", &got), DWORD{ERROR_SUCCESS});
  ASSERT_EQ(got.value.propertyBlob.cbBuf, 3u);
  EXPECT_EQ(std::memcmp(got.value.propertyBlob.pBuf, bytes, 3), 0);
  FreePrintPropertyValue(&got);

  // Refusals: a missing name, a name or value too long, a type not kept,
  // another printer's or no job, another user's job without the right to
  // administer.
  EXPECT_EQ(GetJobNamedPropertyValue(other, id, u"None", &got), DWORD{ERROR_NOT_FOUND});
  const std::u16string longName(256, u'n');
  EXPECT_EQ(set(longName.c_str(), text), DWORD{ERROR_INVALID_PARAMETER});
  EXPECT_EQ(set(u"", text), DWORD{ERROR_INVALID_PARAMETER});
  // One byte more than 64 KiB (65536), which is refused; the three-byte Blob above was accepted.
  std::vector<BYTE> large(65537);
  blob.value.propertyBlob = {static_cast<DWORD>(large.size()), large.data()};
  EXPECT_EQ(set(u"Blob", blob), DWORD{ERROR_INVALID_PARAMETER});
  PrintPropertyValue devmode{};
  devmode.ePropertyType = kPropertyTypeDevMode;
  EXPECT_EQ(set(u"Devmode", devmode), DWORD{ERROR_NOT_SUPPORTED});
  PrintNamedProperty unnamed{nullptr, text};
  EXPECT_EQ(SetJobNamedProperty(printer_, id + 100, &unnamed), DWORD{ERROR_INVALID_PARAMETER});
  PrintNamedProperty elsewhere{const_cast<WCHAR*>(u"Tag"), text};
  EXPECT_EQ(SetJobNamedProperty(printer_, id + 100, &elsewhere), DWORD{ERROR_INVALID_PARAMETER});
  // Bob neither owns the job nor administers the printer: he may read the property but not set it.
  qvplat::test::SetUserName(u"bob");
  qvplat::test::SetSpoolerRights({false, false});
  HANDLE user = Open(PRINTER_ACCESS_USE);
  EXPECT_EQ(SetJobNamedProperty(user, id, &elsewhere), DWORD{ERROR_ACCESS_DENIED});
  EXPECT_EQ(GetJobNamedPropertyValue(user, id, u"Tag", &got), DWORD{ERROR_SUCCESS});
  FreePrintPropertyValue(&got);
  // The rights and the owner's name are put back before the job is deleted.
  qvplat::test::SetSpoolerRights({true, false});
  qvplat::test::SetUserName(u"alice");

  // The properties go with the job.
  ASSERT_TRUE(SetJobW(printer_, id, 0, nullptr, JOB_CONTROL_DELETE));
  EXPECT_EQ(GetJobNamedPropertyValue(other, id, u"Tag", &got), DWORD{ERROR_INVALID_PARAMETER});
}

TEST_F(JobsTest, AJobCancelledByAnotherProcessStopsItsWriter) {
  const DWORD id = Start(u"Long job");
  ASSERT_NE(id, 0u);
  ASSERT_TRUE(Write("first part"));
  pid_t child = fork();
  ASSERT_GE(child, 0);
  // The child must leave through _exit. Returning would run the rest of the test and the teardown
  // a second time, and a failed assertion here would not reach the parent, so the exit code
  // carries the result: 2 for the open, 3 for the cancel.
  if (child == 0) {
    HANDLE printer = nullptr;
    if (!OpenPrinterW(u"Test Printer", &printer, nullptr)) _exit(2);
    _exit(SetJobW(printer, id, 0, nullptr, JOB_CONTROL_CANCEL) ? 0 : 3);
  }
  int status = 0;
  // Waiting for the child first makes sure that the cancellation is stored before the pause below
  // begins.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  // The writer reads the job's state again within 50 ms.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(Write("second part"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINT_CANCELLED));
  ASSERT_TRUE(EndDocPrinter(printer_));
  EXPECT_FALSE(SpoolFileExists(id));
}

TEST_F(JobsTest, EnumJobsListsThePrintersJobsInOrder) {
  DWORD ids[3];
  for (int i = 0; i < 3; ++i) {
    ids[i] = Start(i == 0 ? u"one" : i == 1 ? u"two" : u"three");
    ASSERT_NE(ids[i], 0u);
    ASSERT_TRUE(EndDocPrinter(printer_));
  }
  DWORD needed = 0, count = 0;
  EXPECT_FALSE(EnumJobsW(printer_, 0, 10, 1, nullptr, 0, &needed, &count));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(EnumJobsW(printer_, 0, 10, 1, buffer.data(), needed, &needed, &count));
  ASSERT_EQ(count, 3u);
  const auto* jobs = reinterpret_cast<const JOB_INFO_1W*>(buffer.data());
  for (DWORD i = 0; i < 3; ++i) {
    EXPECT_EQ(jobs[i].JobId, ids[i]);
    // Positions count from 1 in the printer's queue, in the order the jobs were started.
    EXPECT_EQ(jobs[i].Position, i + 1);
  }
  EXPECT_EQ(std::u16string(jobs[2].pDocument), u"three");
  // From the second job on, at most one.
  ASSERT_TRUE(EnumJobsW(printer_, 1, 1, 1, buffer.data(), needed, &needed, &count));
  ASSERT_EQ(count, 1u);
  // The second enumeration wrote into the same buffer, so jobs[0] is now the job named "two".
  EXPECT_EQ(jobs[0].JobId, ids[1]);

  // The printer counts them; purging removes them.
  HANDLE admin = Open(PRINTER_ALL_ACCESS);
  auto info = TwoCalls([&](LPBYTE b, DWORD n, LPDWORD need) { return GetPrinterW(admin, 2, b, n, need); });
  EXPECT_EQ(reinterpret_cast<const PRINTER_INFO_2W*>(info.data())->cJobs, 3u);
  ASSERT_TRUE(SetPrinterW(admin, 0, nullptr, PRINTER_CONTROL_PURGE));
  // An empty list needs no space, so the call succeeds even with a null buffer. TwoCalls would
  // report a failure here, since it expects the first call to fail.
  EXPECT_TRUE(EnumJobsW(printer_, 0, 10, 1, nullptr, 0, &needed, &count));
  EXPECT_EQ(count, 0u);
  EXPECT_FALSE(SpoolFileExists(ids[0]));
}

// The printer's attributes through level 4, with `bits` set or cleared.
void SetAttributeBits(HANDLE admin, DWORD bits, bool on) {
  // The names of the level 4 record are stored in the same buffer, so 512 bytes are added for
  // them. One call then does, without a size query.
  std::vector<BYTE> info(sizeof(PRINTER_INFO_4W) + 512);
  DWORD needed = 0;
  ASSERT_TRUE(GetPrinterW(admin, 4, info.data(), static_cast<DWORD>(info.size()), &needed));
  auto* level4 = reinterpret_cast<PRINTER_INFO_4W*>(info.data());
  // Only the given bits change. The rest of the record goes back as it was read.
  level4->Attributes = on ? level4->Attributes | bits : level4->Attributes & ~bits;
  ASSERT_TRUE(SetPrinterW(admin, 4, info.data(), 0));
}

TEST_F(JobsTest, APrinterThatKeepsNoPrintedJobsRemovesThemAndCountsWhatIsLeft) {
  HANDLE admin = Open(PRINTER_ALL_ACCESS);
  SetAttributeBits(admin, PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS, false);
  // A fatal assertion inside SetAttributeBits returns only from that function, so the test has to
  // stop itself here.
  if (HasFatalFailure()) return;
  auto jobCount = [&] {
    auto info = TwoCalls([&](LPBYTE b, DWORD n, LPDWORD need) { return GetPrinterW(admin, 2, b, n, need); });
    return reinterpret_cast<const PRINTER_INFO_2W*>(info.data())->cJobs;
  };
  const DWORD first = Start(u"one");
  ASSERT_TRUE(Write("1"));
  ASSERT_TRUE(EndDocPrinter(printer_));
  // The printed job stays until the printer's next job begins.
  EXPECT_EQ(SpoolBytes(first), "1");
  EXPECT_EQ(jobCount(), 1u);
  // Starting this job is what removes the first one; ending the first had left it in place.
  const DWORD held = Start(u"two");
  EXPECT_FALSE(SpoolFileExists(first));
  DWORD needed = 0;
  EXPECT_FALSE(GetJobW(printer_, first, 1, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  ASSERT_TRUE(EndDocPrinter(printer_));
  // A job held (paused) is not done: it stays past the next job.
  ASSERT_TRUE(SetJobW(printer_, held, 0, nullptr, JOB_CONTROL_PAUSE));
  const DWORD third = Start(u"three");
  ASSERT_NE(third, 0u);
  EXPECT_TRUE(SpoolFileExists(held));
  // The held job and the third, which is still being written.
  EXPECT_EQ(jobCount(), 2u);
  ASSERT_TRUE(EndDocPrinter(printer_));
  // Resumed, the held job counts as printed again and could go at the next start, so the attribute
  // has to be set before the fourth job begins.
  ASSERT_TRUE(SetJobW(printer_, held, 0, nullptr, JOB_CONTROL_RESUME));
  // Kept jobs on: nothing printed goes any more.
  SetAttributeBits(admin, PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS, true);
  const DWORD fourth = Start(u"four");
  ASSERT_TRUE(EndDocPrinter(printer_));
  EXPECT_TRUE(SpoolFileExists(held));
  EXPECT_TRUE(SpoolFileExists(third));
  // The held job, the third and the fourth. An explicit delete still removes a job from a printer
  // that keeps its printed ones.
  EXPECT_EQ(jobCount(), 3u);
  ASSERT_TRUE(SetJobW(printer_, fourth, 0, nullptr, JOB_CONTROL_DELETE));
  EXPECT_EQ(jobCount(), 2u);
}

TEST_F(JobsTest, JobNumbersBeginAgainAtOneAndPassOverThoseInUse) {
  // The next number is the last five-digit one; number 1 is still taken.
  const DWORD one = Start(u"kept");
  // The test rests on this job holding number 1; with another number the wrap below would meet no
  // taken one.
  ASSERT_EQ(one, 1u);
  ASSERT_TRUE(EndDocPrinter(printer_));
  HKEY jobs = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Control\\Print\\Jobs", 0, KEY_WRITE,
                          &jobs), ERROR_SUCCESS);
  // After 99999 the count goes back to 1, which the kept job holds, so the next two jobs get 2 and
  // 3.
  const DWORD next = 99999;
  ASSERT_EQ(RegSetValueExW(jobs, u"NextJobId", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&next), sizeof(next)),
            ERROR_SUCCESS);
  RegCloseKey(jobs);
  std::vector<DWORD> ids;
  for (int i = 0; i < 3; ++i) {
    ids.push_back(Start(u"wrapped"));
    ASSERT_TRUE(EndDocPrinter(printer_));
  }
  EXPECT_EQ(ids, (std::vector<DWORD>{99999, 2, 3}));
}

TEST_F(JobsTest, TwoProcessesNeverShareAJobId) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  // The child spools ten jobs through its own handle while the parent spools ten, so both draw
  // numbers from the same printer at once. As assertions don't cross processes, it reports through
  // its exit code.
  if (child == 0) {
    HANDLE printer = nullptr;
    if (!OpenPrinterW(u"Test Printer", &printer, nullptr)) _exit(100);
    int code = 0;
    for (int i = 0; i < 10 && code == 0; ++i) {
      DOC_INFO_1W doc = {const_cast<LPWSTR>(u"child"), nullptr, nullptr};
      DWORD id = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc));
      DWORD written = 0;
      // The checks stop at the first failure: without an id nothing is written, and a failed write
      // is not followed by an end. The code then also ends the loop.
      if (!id || !WritePrinter(printer, const_cast<char*>("c"), 1, &written) || !EndDocPrinter(printer)) code = 101;
    }
    _exit(code);
  }
  std::vector<DWORD> mine;
  for (int i = 0; i < 10; ++i) {
    DWORD id = Start(u"parent");
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(Write("p"));
    ASSERT_TRUE(EndDocPrinter(printer_));
    mine.push_back(id);
  }
  int status = 0;
  // The listing below expects the child's jobs too, so it must wait until the child is done.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);

  DWORD needed = 0, count = 0;
  // Only needed matters here, so the expected failure for lack of space is not checked.
  EnumJobsW(printer_, 0, 100, 1, nullptr, 0, &needed, &count);
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(EnumJobsW(printer_, 0, 100, 1, buffer.data(), needed, &needed, &count));
  // Ten from each process. A shared number would show as a smaller count or as the wrong byte in a
  // spool file.
  ASSERT_EQ(count, 20u);
  const auto* jobs = reinterpret_cast<const JOB_INFO_1W*>(buffer.data());
  for (DWORD i = 0; i < count; ++i) {
    // Each job's file holds its own writer's byte.
    const bool parents = std::u16string(jobs[i].pDocument) == u"parent";
    EXPECT_EQ(SpoolBytes(jobs[i].JobId), parents ? "p" : "c") << jobs[i].JobId;
    if (i > 0) {
      // Strictly rising ids also rule out duplicates.
      EXPECT_LT(jobs[i - 1].JobId, jobs[i].JobId);
    }
  }
}

TEST_F(JobsTest, WriteFaultsGivePartialWritesAndFailures) {
  const DWORD id = Start(u"Faulty");
  ASSERT_NE(id, 0u);
  // The values are the most bytes a write takes, the number of the write that fails, and its
  // error. So the first write takes 4 of 8 bytes, the second takes 4, the third fails and the
  // fourth goes through.
  qvplat::test::SetWritePrinterFault({4, 3, ERROR_GEN_FAILURE});
  DWORD written = 0;
  ASSERT_TRUE(Write("abcdefgh", &written));
  // A partial write still returns TRUE. The caller has to compare the count and send the rest
  // again, as the next write does with "efgh".
  EXPECT_EQ(written, 4u);
  ASSERT_TRUE(Write("efgh", &written));
  EXPECT_EQ(written, 4u);
  EXPECT_FALSE(Write("ijkl", &written));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_GEN_FAILURE));
  EXPECT_EQ(written, 0u);
  ASSERT_TRUE(Write("ij", &written));
  ASSERT_TRUE(EndDocPrinter(printer_));
  // The failed write left nothing in the file: "abcd", "efgh" and "ij" join without a gap.
  EXPECT_EQ(SpoolBytes(id), "abcdefghij");
}

// The hooks and the cancellations are looked at only while one is set: a
// cleared fault or observer limits and reports nothing, and a job
// cancelled beside another stops only its own writer, until its document
// ends.
TEST_F(JobsTest, ClearedFaultsAndOtherJobsCancellationsLeaveAWriterAlone) {
  const DWORD id = Start(u"Mine");
  ASSERT_NE(id, 0u);
  int observed = 0;
  // The observer holds a reference to the local counter, so it must be cleared before the test
  // returns.
  qvplat::test::SetWritePrinterObserver([&](HANDLE, DWORD, DWORD, BOOL) { ++observed; });
  // A limit of 2 bytes with no failing write: "abcd" is cut to "ab", and "cdef" is sent after the
  // fault is cleared.
  qvplat::test::SetWritePrinterFault({2, 0, 0});
  DWORD written = 0;
  ASSERT_TRUE(Write("abcd", &written));
  EXPECT_EQ(written, 2u);
  qvplat::test::SetWritePrinterFault({});
  qvplat::test::SetWritePrinterObserver(nullptr);
  ASSERT_TRUE(Write("cdef", &written));
  EXPECT_EQ(written, 4u);
  // Only the first write ran while the observer was set.
  EXPECT_EQ(observed, 1);

  HANDLE other = Open();
  ASSERT_NE(other, nullptr);
  DOC_INFO_1W doc = {const_cast<LPWSTR>(u"Theirs"), nullptr, nullptr};
  const DWORD theirs = StartDocPrinterW(other, 1, reinterpret_cast<LPBYTE>(&doc));
  ASSERT_NE(theirs, 0u);
  // The cancellation is sent through the handle that writes its own job. That job must go on, and
  // only the writer of the cancelled id is stopped.
  ASSERT_TRUE(SetJobW(printer_, theirs, 0, nullptr, JOB_CONTROL_CANCEL));
  ASSERT_TRUE(Write("gh", &written));
  DWORD count = 0;
  char late[] = "late";
  EXPECT_FALSE(WritePrinter(other, late, 4, &count));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINT_CANCELLED));
  ASSERT_TRUE(EndDocPrinter(other));
  ClosePrinter(other);
  // Once the cancelled job has ended, nothing is left pending.
  ASSERT_TRUE(Write("ij", &written));
  ASSERT_TRUE(EndDocPrinter(printer_));
  EXPECT_EQ(SpoolBytes(id), "abcdefghij");
  EXPECT_FALSE(SpoolFileExists(theirs));
}

// Many small writes and a large one reach the spool file in their order,
// and the job's size counts every byte.
TEST_F(JobsTest, SmallWritesReachTheSpoolFileInOrder) {
  const DWORD id = Start(u"Chunks");
  ASSERT_NE(id, 0u);
  ASSERT_TRUE(StartPagePrinter(printer_));
  std::string expected;
  for (int i = 0; i < 300; ++i) {
    // Each chunk repeats one letter, and the letter changes from chunk to chunk, so swapped or
    // lost chunks would show in the comparison.
    const std::string chunk(512, static_cast<char>('a' + i % 26));
    ASSERT_TRUE(Write(chunk));
    expected += chunk;
  }
  // Sent in a single call after 300 writes of 512 bytes (153600 in all), so bytes held back from
  // the small writes must come out before it.
  const std::string large(100000, 'Z');
  DWORD written = 0;
  ASSERT_TRUE(Write(large, &written));
  EXPECT_EQ(written, large.size());
  expected += large;
  ASSERT_TRUE(Write("tail"));
  expected += "tail";
  ASSERT_TRUE(EndPagePrinter(printer_));
  // Read while the document is still open: by the end of the page, everything written so far must
  // be in the file.
  EXPECT_EQ(SpoolBytes(id), expected);
  // Data may also be written between pages, and it has to be in the file once the document has
  // ended.
  ASSERT_TRUE(Write("after the page"));
  expected += "after the page";
  ASSERT_TRUE(EndDocPrinter(printer_));
  EXPECT_EQ(SpoolBytes(id), expected);
  auto record = Job(id, 2);
  // 153600 + 100000 + 4 + 14 = 253618 bytes.
  EXPECT_EQ(reinterpret_cast<const JOB_INFO_2W*>(record.data())->Size, expected.size());
}

TEST_F(JobsTest, AnOutputFileReceivesTheDocument) {
  const DWORD id = Start(u"To file", u"RAW", u"C:\\out\\job.prn");
  ASSERT_NE(id, 0u);
  std::error_code ec;
  // The output folder is made only after the document has started, but before anything is written.
  std::filesystem::create_directories(qvplat::HostPath(u"C:\\out"), ec);
  ASSERT_TRUE(Write("file body"));
  ASSERT_TRUE(EndDocPrinter(printer_));
  EXPECT_EQ(ReadHostFile(qvplat::HostPath(u"C:\\out\\job.prn")), "file body");
  // The output file comes in addition to the spool file, which holds the same bytes.
  EXPECT_EQ(SpoolBytes(id), "file body");
}

TEST_F(JobsTest, ClosingThePrinterEndsAnOpenDocument) {
  HANDLE printer = nullptr;
  // Opened without the fixture's Open, which would record the handle for TearDown to close, while
  // this test closes it itself.
  ASSERT_TRUE(OpenPrinterW(kPrinter, &printer, nullptr));
  DOC_INFO_1W doc = {const_cast<LPWSTR>(u"Left open"), nullptr, nullptr};
  const DWORD id = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc));
  ASSERT_NE(id, 0u);
  DWORD written = 0;
  ASSERT_TRUE(WritePrinter(printer, const_cast<char*>("abc"), 3, &written));
  ASSERT_TRUE(ClosePrinter(printer));
  auto record = Job(id, 1);
  // Closing leaves the same state as EndDocPrinter would, and the bytes written so far are kept.
  // The record is read through the fixture's other handle.
  EXPECT_EQ(reinterpret_cast<const JOB_INFO_1W*>(record.data())->Status,
            DWORD{JOB_STATUS_PRINTED | JOB_STATUS_COMPLETE});
  EXPECT_EQ(SpoolBytes(id), "abc");
}

}  // namespace
}  // namespace prntest
