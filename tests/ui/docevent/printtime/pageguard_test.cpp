// The document-monitor binding and the job record, against the tests' own
// client library.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "jobheader/jobinfo.h"
#include "platform/testhooks.h"
#include "tests/support/fake_devicemodelmgr.h"
#include "tests/support/platform_fixture.h"
#include "tests/ui/docevent/printtime/pageguard_support.h"
#include "ui/docevent/printtime/pageguardclient.h"
#include "ui/docevent/printtime/pageguardjob.h"

namespace {

using Qvpf::CPageguardJob;

// Checks the client binding functions and CPageguardJob through their return values, the library's
// own log of calls and the bytes that reached it. Most tests install a fixture library, fill the
// CJobInfo entries, take a job through Open and often Send, and then read the handed-over data at
// fixed offsets with DwordAt and TextAt. The count of client users is shared by all jobs, so every
// job and every direct binding has to be released by the end of a test, which the teardown checks.
uint32_t DwordAt(const std::vector<unsigned char>& bytes, size_t at) {
  uint32_t value = 0;
  std::memcpy(&value, bytes.data() + at, 4);
  return value;
}
// A field that is full and has no terminator yields its whole size, so the read stays within the
// field.
std::string TextAt(const std::vector<unsigned char>& bytes, size_t at, size_t size) {
  const char* text = reinterpret_cast<const char*>(bytes.data() + at);
  return std::string(text, strnlen(text, size));
}

class PageguardTest : public prntest::PlatformTest {
 protected:
  void SetUp() override {
    prntest::PlatformTest::SetUp();
    info_ = std::make_unique<Qvpf::CJobInfo>(&manager_);
  }
  void TearDown() override {
    // Jobs that are locals of a test body are gone by now, so a count above zero means that a
    // Close, a destructor or a failed Open kept its user.
    EXPECT_EQ(Qvpf::PageguardUserCount(), 0);
    info_.reset();
    prntest::PlatformTest::TearDown();
  }
  void Entries(const std::string& jobType) {
    info_->SetStringA(Qvpf::kDocumentName, "Invoice");
    info_->SetStringA(Qvpf::kPrinterName, "QV Color MFP C4510 PS");
    info_->SetStringA(Qvpf::kUserName, "ann");
    info_->SetStringA(Qvpf::kPortName, "USB001");
    info_->SetStringA(Qvpf::kDestinationName, "Invoice");
    // An empty type leaves the entry unset, which is a different case from a type stored as text.
    if (!jobType.empty()) info_->SetStringA(Qvpf::kJobTypeName, jobType);
  }

  uitest::PageguardLibrary library_;
  prntest::FakeDeviceModelMgr manager_;
  std::unique_ptr<Qvpf::CJobInfo> info_;
};

TEST_F(PageguardTest, WithoutTheMonitorNothingBinds) {
  EXPECT_EQ(Qvpf::InitPageguardClient(0), nullptr);
  // Null is accepted by the release, the exec and the id call alike while nothing is bound; the
  // two with a result return 0.
  EXPECT_EQ(Qvpf::ReleasePageguardClient(nullptr), 0);
  Qvpf::PageguardExec(nullptr);
  char id[64] = {};
  EXPECT_EQ(Qvpf::PageguardCreateJobId(nullptr, id), 0);
  CPageguardJob job;
  EXPECT_FALSE(job.Open(info_.get(), &manager_));
  EXPECT_FALSE(job.IsOpen());
  EXPECT_FALSE(job.Send());
}

TEST_F(PageguardTest, UsersAreCountedAndTheLastReleaseUnloads) {
  library_.Install();
  void* first = Qvpf::InitPageguardClient(0);
  ASSERT_NE(first, nullptr);
  void* second = Qvpf::InitPageguardClient(0);
  EXPECT_EQ(Qvpf::PageguardUserCount(), 2);
  // A release that reaches the library gives 7; the one after the unbinding below gives 0.
  EXPECT_EQ(Qvpf::ReleasePageguardClient(first), 7);
  EXPECT_EQ(Qvpf::PageguardUserCount(), 1);
  Qvpf::PageguardExec(second);
  EXPECT_EQ(Qvpf::ReleasePageguardClient(second), 7);
  EXPECT_EQ(Qvpf::PageguardUserCount(), 0);
  // Unbound again: nothing reaches the library.
  Qvpf::PageguardExec(second);
  EXPECT_EQ(Qvpf::ReleasePageguardClient(second), 0);
  // Each user has its own init and uninit in the library. The exec and the release made after the
  // count fell to zero leave no trace here.
  EXPECT_EQ(library_.Log(), "init(0);init(0);uninit;exec;uninit;");
}

TEST_F(PageguardTest, AnIncompleteLibraryIsNotKept) {
  library_.Install("pgdclient_incomplete.so");
  EXPECT_EQ(Qvpf::InitPageguardClient(0), nullptr);
  EXPECT_EQ(Qvpf::PageguardUserCount(), 0);
  // The log can still be read because library_ holds its own handle on the module.
  EXPECT_EQ(library_.Log(), "");  // never initialised
}

TEST_F(PageguardTest, ALibraryThatDoesNotInitialiseIsNotKept) {
  library_.Install();
  library_.Configure("C", "J", /*initOk=*/false);
  EXPECT_EQ(Qvpf::InitPageguardClient(0), nullptr);
  EXPECT_EQ(Qvpf::PageguardUserCount(), 0);
  // An init that failed is not paired with an uninit.
  EXPECT_EQ(library_.Log(), "init(0);");
}

TEST_F(PageguardTest, TheInstalledFileMustExist) {
  library_.Install();
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, Qvpf::kPageguardKey, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  // Only the key's default value changes. The library file and the value that names it are still
  // in place, so the missing file alone must stop the binding.
  const std::u16string missing = u"C:\\pgd\\gone.exe";
  RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(missing.c_str()),
                 static_cast<DWORD>((missing.size() + 1) * 2));
  RegCloseKey(key);
  EXPECT_EQ(Qvpf::InitPageguardClient(0), nullptr);
}

TEST_F(PageguardTest, ConstructedRecordHoldsOnlyTheFixedValues) {
  CPageguardJob job;
  std::vector<unsigned char> expected(1496, 0);
  // Pairs of byte offset and 32-bit value. The 608 at offset 8 and the 812 at 616 are the sizes of
  // the two blocks: the job block fills 8 to 616, and the destination block starts right there.
  const uint32_t fixed[][2] = {{8, 608}, {12, 1}, {16, 3}, {20, 11}, {616, 812}};
  for (const auto& [at, value] : fixed) std::memcpy(expected.data() + at, &value, 4);
  EXPECT_EQ(std::vector<unsigned char>(job.Bytes(), job.Bytes() + 1496), expected);
}

TEST_F(PageguardTest, TheLibraryGetsTheRecordAndEntryTenTheJobClientId) {
  library_.Install();
  Entries("Form");
  manager_.options["StapleInMenu"] = "Staple1";
  CPageguardJob job;
  ASSERT_TRUE(job.Open(info_.get(), &manager_));
  EXPECT_EQ(info_->GetStringA(Qvpf::kJobClientId), "CLIENT7.JOB42");
  ASSERT_TRUE(job.Send());
  EXPECT_TRUE(job.Accepted());

  const std::vector<unsigned char> data = library_.Data();
  ASSERT_EQ(data.size(), 608u + 812u);
  // The library sees the record's own bytes: the job block, then the
  // destination block that its pointer leads to.
  EXPECT_EQ(std::memcmp(data.data(), job.Bytes() + 8, 600), 0);
  // The data starts with the job block, 8 bytes into the record, so offset 608 in the data is
  // offset 616 in the record.
  EXPECT_EQ(std::memcmp(data.data() + 608, job.Bytes() + 616, 812), 0);
  // The text fields follow one another: 16 + 260 = 276 for the printer, and 276 + 256 = 532 for
  // the user.
  EXPECT_EQ(TextAt(data, 16, 260), "USB001");
  EXPECT_EQ(TextAt(data, 276, 256), "QV Color MFP C4510 PS");
  EXPECT_EQ(TextAt(data, 532, 64), "ann");
  // From here on, offsets count from the destination block, which begins at 608 in the data.
  EXPECT_EQ(DwordAt(data, 608 + 4), Qvpf::kPageguardKindForm);
  EXPECT_EQ(TextAt(data, 608 + 12, 260), "USB001");
  EXPECT_EQ(TextAt(data, 608 + 272, 64), "JOB42");
  EXPECT_EQ(TextAt(data, 608 + 336, 260), "Invoice");
  EXPECT_EQ(DwordAt(data, 608 + 660), 1u);
  EXPECT_EQ(TextAt(data, 608 + 732, 80), "Invoice");
  EXPECT_EQ(std::string(job.ClientId()), "CLIENT7");
  job.Close();
  EXPECT_FALSE(job.IsOpen());
  // The job identifier is asked for before the client identifier, and Close gives the one uninit
  // that matches the init made by Open.
  EXPECT_EQ(library_.Log(), "init(0);jobid;clientid;setex;uninit;");
}

TEST_F(PageguardTest, IdentifiersMustEndWithinTheirFields) {
  library_.Install();
  Entries("");
  // 63 characters and a zero just fill a 64-byte field; with 64 characters there is no room left
  // for the zero.
  const std::string c63(63, 'c');
  const std::string j63(63, 'j');
  library_.Configure(c63.c_str(), j63.c_str());
  {
    CPageguardJob job;
    ASSERT_TRUE(job.Open(info_.get(), &manager_));
    EXPECT_EQ(info_->GetStringA(Qvpf::kJobClientId), c63 + "." + j63);  // 128 bytes with the terminator
  }
  info_->SetStringA(Qvpf::kJobClientId, "before");
  const std::string c64(64, 'c');
  // Each pair makes one identifier too long and leaves the other at its limit, so both lengths
  // have to be checked.
  for (const auto& [client, jobId] : {std::pair{c64, j63}, std::pair{c63, std::string(64, 'j')}}) {
    library_.Configure(client.c_str(), jobId.c_str());
    CPageguardJob job;
    EXPECT_FALSE(job.Open(info_.get(), &manager_));
    EXPECT_FALSE(job.IsOpen());
    // A failed Open must not touch the entry, not even with the identifier that did fit.
    EXPECT_EQ(info_->GetStringA(Qvpf::kJobClientId), "before");
  }
  library_.Configure("c", "j", true, /*idsOk=*/false);
  CPageguardJob job;
  EXPECT_FALSE(job.Open(info_.get(), &manager_));
  // The client identifier is not asked for once the job identifier is refused. The uninit is there
  // while the job still exists, so Open itself releases the client when it fails. Only this last
  // round is logged, which means that Configure starts the log afresh.
  EXPECT_EQ(library_.Log(), "init(0);jobid;uninit;");
}

// The kind that entry 17 and the fax lines give.
TEST_F(PageguardTest, JobKinds) {
  library_.Install();
  // A fax line counts when the full @DESE= prefix stands at the start of any line, here also after
  // a CR LF, and it then overrides the job type: SecurePrint becomes a fax. A prefix cut short or
  // moved by one space changes nothing.
  struct Case {
    const char* jobType;
    const char* faxLines;
    uint32_t kind;
  } cases[] = {
      {"", "", Qvpf::kPageguardKindPrint},
      {"Normal", "", Qvpf::kPageguardKindPrint},
      {"SecurePrint", "", Qvpf::kPageguardKindSecure},
      {"SamplePrint", "", Qvpf::kPageguardKindSample},
      {"DelayedPrint", "", Qvpf::kPageguardKindDelayed},
      {"Form", "", Qvpf::kPageguardKindForm},
      {"SaveToMailBox", "", Qvpf::kPageguardKindMailBox},
      {"Fax", "", Qvpf::kPageguardKindFax},
      {"Normal", "@PJL SET JOBATTR=\"@DESE=0123\"\n", Qvpf::kPageguardKindFax},
      {"SecurePrint", "@PJL SET JOBATTR=\"@FCHN=x\"\r\n@PJL SET JOBATTR=\"@DESE=9", Qvpf::kPageguardKindFax},
      {"Normal", "@PJL SET JOBATTR=\"@DES", Qvpf::kPageguardKindPrint},
      {"Normal", " @PJL SET JOBATTR=\"@DESE=1\"", Qvpf::kPageguardKindPrint},
  };
  for (const Case& c : cases) {
    // Entries does not write an empty job type, so a reused record could carry the type of an
    // earlier case into this one.
    info_ = std::make_unique<Qvpf::CJobInfo>(&manager_);
    Entries(c.jobType);
    info_->SetStringA(Qvpf::kFaxLines, c.faxLines);
    // The job type decides about this text, not the resulting kind: Normal with a @DESE= line
    // becomes a fax and still keeps it.
    info_->SetStringA(Qvpf::kFaxLine1, "line one");
    CPageguardJob job;
    ASSERT_TRUE(job.Open(info_.get(), &manager_));
    EXPECT_EQ(job.Destination().jobKind, c.kind) << c.jobType << " / " << c.faxLines;
    // A fax job's document-monitor lines stay empty.
    EXPECT_EQ(std::string(job.Destination().faxLine1), std::string(c.jobType) == "Fax" ? "" : "line one");
  }
}

TEST_F(PageguardTest, DelayedJobsGetTheDelayUntilTheNextTime) {
  SYSTEMTIME at = {};
  at.wYear = 2026;
  at.wMonth = 12;
  at.wDay = 15;
  at.wHour = 8;
  at.wMinute = 9;
  at.wSecond = 10;
  qvplat::test::UseTestClock(at);
  qvplat::test::LocaleSettings locale;
  locale.utcOffsetMinutes = 60;  // local 09:09:10
  qvplat::test::SetLocale(locale);
  library_.Install();
  Entries("DelayedPrint");
  // The time is packed as hour << 8 | minute and is meant in local time. From 09:09:10 to 10:30:00
  // are 1 h 20 min 50 s, or 4850 seconds; 07:00 lies 7750 seconds back, so the next one is 86400 -
  // 7750 = 78650 seconds away.
  struct Case {
    int time;
    uint32_t delay;
  } cases[] = {
      {(10 << 8) | 30, 4850},                // today 10:30 local
      {(9 << 8) | 9, 0},                     // this minute: its moment has passed, no wait
      {(7 << 8) | 0, 86400 - 7750},          // tomorrow 07:00 local
      {0x10000 | (10 << 8) | 30, 4850},      // only the low 16 bits count
      {(25 << 8) | 0, 0},                    // no such time of day
  };
  for (const Case& c : cases) {
    manager_.options["DelayedPrintTime"] = std::to_string(c.time);
    CPageguardJob job;
    ASSERT_TRUE(job.Open(info_.get(), &manager_));
    ASSERT_TRUE(job.Send());
    EXPECT_EQ(job.Destination().delay, c.delay) << c.time;
    // The hand-over time is in UTC seconds since 1970, so the 60-minute offset that shifts the
    // delay must not show in it.
    EXPECT_EQ(job.Destination().handOverTime, 1797322150u);  // 2026-12-15 08:09:10 UTC
  }
  // Another kind gets no delay.
  info_->SetStringA(Qvpf::kJobTypeName, "Normal");
  CPageguardJob job;
  ASSERT_TRUE(job.Open(info_.get(), &manager_));
  ASSERT_TRUE(job.Send());
  EXPECT_EQ(job.Destination().delay, 0u);
}

TEST_F(PageguardTest, WithoutTheExtendedEntryTheOldLayoutIsHandedOver) {
  library_.Install("pgdclient_old.so");
  Entries("SecurePrint");
  // This line turns the secure job into a fax, which the destination kind at offset 540 shows
  // below.
  info_->SetStringA(Qvpf::kFaxLines, "@PJL SET JOBATTR=\"@DESE=5\"");
  info_->SetStringA(Qvpf::kFaxLine1, "first");
  info_->SetStringA(Qvpf::kFaxLine2, "second");
  CPageguardJob job;
  ASSERT_TRUE(job.Open(info_.get(), &manager_));
  ASSERT_TRUE(job.Send());
  const std::vector<unsigned char> data = library_.Data();
  // 536 bytes of job block and 660 of destination block.
  ASSERT_EQ(data.size(), 1196u);
  EXPECT_EQ(DwordAt(data, 0), 1u);
  EXPECT_EQ(DwordAt(data, 4), 2u);   // the job block's 3
  EXPECT_EQ(DwordAt(data, 8), 11u);
  EXPECT_EQ(TextAt(data, 12, 260), "USB001");
  EXPECT_EQ(TextAt(data, 272, 256), "QV Color MFP C4510 PS");
  // The destination block starts here with its own size; it is shorter than the 812 bytes of the
  // extended layout.
  EXPECT_EQ(DwordAt(data, 536), 660u);
  EXPECT_EQ(DwordAt(data, 540), 1u);  // a fax destination
  EXPECT_EQ(DwordAt(data, 544), job.Destination().handOverTime);
  EXPECT_EQ(TextAt(data, 536 + 12, 260), "USB001");
  EXPECT_EQ(TextAt(data, 536 + 272, 64), "JOB42");
  EXPECT_EQ(TextAt(data, 536 + 336, 260), "Invoice");
  // Two 32-byte fields close the block: 596 + 32 = 628 and 628 + 32 = 660.
  EXPECT_EQ(TextAt(data, 536 + 596, 32), "first");
  EXPECT_EQ(TextAt(data, 536 + 628, 32), "second");
  EXPECT_NE(library_.Log().find("set;at(536);"), std::string::npos) << library_.Log();
}

}  // namespace
