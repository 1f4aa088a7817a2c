// The job-information block: layout, serialised form, string accessors,
// pop-up answers and the fill at the start of a document.
#include <cstring>
#include <string>
#include <vector>

#include "framework/util/storedpassword.h"
#include "jobheader/jobinfo.h"
#include "platform/internal.h"
#include "platform/testhooks.h"
#include "platform/winsock.h"
#include "tests/jobheader/jobheader_fixture.h"
#include "tests/support/sample_printer.h"

namespace jobheadertest {
namespace {

using Qvpf::CJobInfo;

// Exercises the job-information block from its raw bytes up to the spooler. The block starts with
// a DWORD and 20-byte descriptors giving each entry's index, type, size and offset; setters fill
// entries, and Serialize writes the set ones behind a 16-byte header for Deserialize to read back.
// Hand-built blobs give Deserialize malformed input. Later tests set options, user and host names
// first and then call Fill or SetAccountData, which read them at the time of the call. The last
// two tests work on a sample printer with an open spool job.
DWORD JobInfoBlockDword(const CJobInfo& info, size_t at) {
  DWORD value;
  // Copying the bytes avoids reading a DWORD through a pointer that may not be aligned.
  std::memcpy(&value, info.Block() + at, sizeof(value));
  return value;
}

// A serialised block built by hand: the header and raw entries.
struct HandMadeJobBlob {
  // Four header DWORDs, then the entries back to back without padding.
  std::vector<BYTE> bytes;
  DWORD count = 0;
  // The version is a parameter so that a test can build a header that Deserialize refuses. The
  // third DWORD, at byte 8, is the entry count; it starts at zero and Entry keeps it current.
  explicit HandMadeJobBlob(DWORD version = Qvpf::kJobInfoVersion) {
    Put(Qvpf::kJobInfoMagic);
    Put(version);
    Put(0);
    Put(0);
  }
  void Put(DWORD value) {
    const BYTE* p = reinterpret_cast<const BYTE*>(&value);
    bytes.insert(bytes.end(), p, p + 4);
  }
  // Appends index, type and byte count, 12 bytes in all, and then the data exactly as given, so
  // wrong types, wrong sizes and missing terminators go in unchecked. Returning the object lets
  // calls be chained, also on a temporary.
  HandMadeJobBlob& Entry(DWORD index, DWORD type, const std::string& data) {
    Put(index);
    Put(type);
    Put(static_cast<DWORD>(data.size()));
    bytes.insert(bytes.end(), data.begin(), data.end());
    ++count;
    // The header was written first, so the count is patched in place, after the increment: two
    // entries leave 2 at byte 8.
    std::memcpy(bytes.data() + 8, &count, 4);
    return *this;
  }
};

using JobInfoTest = JobHeaderTest;

TEST_F(JobInfoTest, BlockLayoutAndTheSerialisedSizeOfAFreshBlock) {
  DWORD sum = 0;
  // Starts at 1 because descriptor 0 is the empty one, and includes the last index, hence <=.
  for (int i = 1; i <= Qvpf::kJobInfoEntryCount; ++i) sum += Qvpf::kJobInfoTable[i].size;
  EXPECT_EQ(sum, Qvpf::kJobInfoDataSize);
  EXPECT_EQ(JobInfoBlockDword(*info_, 0), 29882u);
  // Descriptor i at 4 + 20 i: index, type, size, offset; descriptor 0 empty.
  EXPECT_EQ(JobInfoBlockDword(*info_, 4 + 12), 0u);
  // Entry 2's descriptor begins at byte 4 + 40 = 44 and its offset field lies 12 bytes further, at
  // 56. The offset found there, 4, counts from the start of the data, since byte 4 of the block
  // itself belongs to descriptor 0.
  EXPECT_EQ(JobInfoBlockDword(*info_, 4 + 20 * 2), 2u);
  EXPECT_EQ(JobInfoBlockDword(*info_, 4 + 20 * 2 + 12), 4u);
  EXPECT_EQ(JobInfoBlockDword(*info_, 4 + 20 * 33 + 8), 261u);
  // The last entry's 261-byte slot ends at 29194, so it starts at 28933.
  EXPECT_EQ(JobInfoBlockDword(*info_, 4 + 20 * 33 + 12), 29194u - 261u);
  // Entries 3, 5 and 16 are set by the defaults.
  EXPECT_EQ(info_->GetStringA(Qvpf::kUserName), "ann");
  EXPECT_EQ(info_->GetStringA(Qvpf::kHostName), "DESK7");
  std::vector<BYTE> buffer(40000);
  // Strings are written at their stored length with the terminator, not at slot size: "ann" takes
  // 4 bytes and "DESK7" 6. With 12 bytes in front of each entry, the 536-byte entry and the
  // 16-byte header, the total is 598.
  EXPECT_EQ(info_->Serialize(buffer.data(), 40000), 16u + (12 + 536) + (12 + 4) + (12 + 6));
}

TEST_F(JobInfoTest, SerialisingIntoATooSmallBufferWritesNothingAndARoundTripKeepsTheEntries) {
  info_->SetDword(Qvpf::kJobId, 41);
  info_->SetStringA(Qvpf::kDocumentName, "Report");
  info_->SetShort(Qvpf::kPagesPerSide, 4);
  std::vector<BYTE> buffer(40000, 0xCD);
  const DWORD needed = info_->Serialize(buffer.data(), 40000);
  // One byte short is the tightest failing case. The 0xCD pattern would show a partly written
  // header or entry, so the size has to be settled before the first byte goes out.
  std::vector<BYTE> small(needed - 1, 0xCD);
  EXPECT_EQ(info_->Serialize(small.data(), needed - 1), 0u);
  EXPECT_EQ(small, std::vector<BYTE>(needed - 1, 0xCD));

  CJobInfo received(&manager_);
  // The exact length is passed, not the buffer's 40000, so the reader has to manage without spare
  // bytes.
  ASSERT_TRUE(received.Deserialize(buffer.data(), needed));
  EXPECT_EQ(received.GetDword(Qvpf::kJobId), 41u);
  EXPECT_EQ(received.GetStringA(Qvpf::kDocumentName), "Report");
  EXPECT_EQ(received.GetShort(Qvpf::kPagesPerSide), 4);
  EXPECT_EQ(received.Serialize(small.data(), needed - 1), 0u);
  std::vector<BYTE> again(40000);
  EXPECT_EQ(received.Serialize(again.data(), 40000), needed);
  // Equal bytes show that order, types and sizes of the entries survive the trip too. The
  // comparison stops at needed because the rest of the two buffers was filled differently.
  EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + needed, again.begin()));
}

TEST_F(JobInfoTest, DeserializeRejectsAWrongHeaderAndSkipsEntriesThatDisagreeWithTheTable) {
  // 30 is 16 header bytes, 12 in front of the entry and 2 of data. The temporary blob lives until
  // the end of the full expression, so its bytes are valid during the call.
  EXPECT_FALSE(info_->Deserialize(HandMadeJobBlob(1).Entry(2, 4, std::string("x\0", 2)).bytes.data(), 30));
  HandMadeJobBlob wrongMagic;
  wrongMagic.bytes[0] ^= 1;
  EXPECT_FALSE(info_->Deserialize(wrongMagic.bytes.data(), static_cast<DWORD>(wrongMagic.bytes.size())));

  HandMadeJobBlob blob;
  // The strings are built with explicit lengths so that their terminators count as data. Index 0
  // is the empty descriptor and 34 is one past the last entry, so both bounds are tried. The good
  // entry comes last to show that a refused one is stepped over and the reading goes on.
  blob.Entry(2, 4, std::string(299, 'a') + '\0')          // larger than its slot
      .Entry(4, 4, std::string(257, 'b'))                  // no terminator
      .Entry(7, 2, std::string("USB\0", 4))                // wrong type
      .Entry(1, 2, std::string("\x05\0", 2))               // wrong size
      .Entry(0, 4, std::string("z\0", 2))                  // no such index
      .Entry(34, 4, std::string("z\0", 2))
      .Entry(11, 4, std::string("Box 3\0", 6));            // a good one
  // Bad entries do not fail the call, unlike the wrong version and magic above.
  ASSERT_TRUE(info_->Deserialize(blob.bytes.data(), static_cast<DWORD>(blob.bytes.size())));
  for (int skipped : {2, 4, 7, 1}) EXPECT_FALSE(info_->IsSet(skipped)) << skipped;
  EXPECT_EQ(info_->GetStringA(Qvpf::kDestinationName), "Box 3");

  // Data that runs past the given length ends the reading.
  HandMadeJobBlob cut;
  cut.Entry(11, 4, std::string("Box 9\0", 6));
  CJobInfo other(&manager_);
  // The blob has 16 + 12 + 6 = 34 bytes and 33 are declared, so the entry's data would end one
  // byte too late. The call still succeeds and leaves the entry unset.
  EXPECT_TRUE(other.Deserialize(cut.bytes.data(), static_cast<DWORD>(cut.bytes.size() - 1)));
  EXPECT_FALSE(other.IsSet(Qvpf::kDestinationName));
}

TEST_F(JobInfoTest, StringAccessorsCountCharactersAndReportWhatWasStored) {
  // The longest name that fits: with its terminator it fills 261 places, and the reading buffer
  // needs just as many, so 260 fails below.
  const std::string name(260, 'n');
  ASSERT_TRUE(info_->SetStringA(Qvpf::kDocumentName, name));
  WCHAR buffer[261];
  ASSERT_TRUE(info_->GetStringW(Qvpf::kDocumentName, buffer, 261));
  EXPECT_EQ(WString(buffer).size(), 260u);
  EXPECT_FALSE(info_->GetStringW(Qvpf::kDocumentName, buffer, 260));

  // A string that is too long is refused whole; the old value stays and nothing is cut.
  EXPECT_FALSE(info_->SetStringW(Qvpf::kDocumentName, WString(261, WCH('x'))));
  EXPECT_EQ(info_->GetStringA(Qvpf::kDocumentName), name);
  EXPECT_FALSE(info_->SetStringW(Qvpf::kPagesPerSide, WSTR("2")));
  EXPECT_FALSE(info_->SetBytes(Qvpf::kDocumentName, nullptr, 1));
  EXPECT_TRUE(info_->SetStringW(Qvpf::kDocumentName, WSTR("Caf\u00e9")));
  // The accented letter is stored as the single byte 0xE9, so the entry size is four characters
  // plus the terminator, where UTF-8 would need 6 bytes.
  EXPECT_EQ(info_->GetStringA(Qvpf::kDocumentName), "Caf\xe9");
  EXPECT_EQ(info_->GetEntrySize(Qvpf::kDocumentName), 5u);
}

TEST_F(JobInfoTest, PopupAnswersNeedTheirFlagAndTheFirstFiveAnAccountRecordNotFromTheTool) {
  info_->SetStringA(27, "owner");
  info_->SetStringA(33, "doc");
  WCHAR buffer[261] = {};
  // Two answers are stored but no flag is set yet: a stored text alone is not enough.
  for (int i = 27; i <= 33; ++i) EXPECT_FALSE(info_->GetPopupTextW(i, buffer, 261)) << i;
  // Bit n of the flags stands for entry 27 + n, and 0x41 has bits 0 and 6 set.
  info_->SetShort(Qvpf::kPopupFlags, 0x41);  // entries 27 and 33
  EXPECT_TRUE(info_->GetPopupTextW(27, buffer, 261));
  EXPECT_EQ(WString(buffer), WSTR("owner"));
  EXPECT_FALSE(info_->GetPopupTextW(28, buffer, 261));
  Qvpf::JobAccountRecord record = {};
  // Entry 27 is still flagged, so its refusal now comes from this record flag. Entry 33 lies
  // outside the first five, 27 to 31, and is still answered.
  record.flags = Qvpf::kAccountFromTool;
  info_->SetBytes(Qvpf::kAccountRecord, &record, sizeof(record));
  EXPECT_FALSE(info_->GetPopupTextW(27, buffer, 261));
  EXPECT_TRUE(info_->GetPopupTextW(33, buffer, 261));
  EXPECT_EQ(WString(buffer), WSTR("doc"));
}

TEST_F(JobInfoTest, FillTakesTheUserHostAddressAndPagesPerSide) {
  // Four pages up times the booklet's two give the 8 pages per side expected below.
  manager_.options = {{"MultipleUp", "4Up"}, {"PageLayout", "Booklet"}, {"VeilStamping", "On"},
                      {"MailNotify", "On"},  {"EMailAddress", "ann@example.org"}};
  ASSERT_TRUE(qvplat::test::SetLocalHost("DESK7", {"10.1.2.3"}));
  // Ideographic and plain spaces: a blank name counts as missing and becomes UnknownUser.
  qvplat::test::SetUserName(WSTR("\u3000 \u3000"));
  EXPECT_TRUE(info_->Fill(nullptr));
  EXPECT_EQ(info_->GetStringA(Qvpf::kUserName), "UnknownUser");
  EXPECT_EQ(info_->GetStringA(Qvpf::kHostName), "DESK7");
  EXPECT_EQ(info_->GetStringA(Qvpf::kVeilAddress), "10.1.2.3");
  EXPECT_EQ(info_->GetShort(Qvpf::kPagesPerSide), 8);
  EXPECT_EQ(info_->GetStringA(Qvpf::kJobTypeName), "NormalPrint");
  EXPECT_EQ(info_->GetStringA(Qvpf::kMailAddress), "ann@example.org");

  // SYSTEM without a spool job: no user is known.
  qvplat::test::SetUserName(WSTR("system"));
  // These options lack MultipleUp and VeilStamping, so pages per side falls back to 1 and the
  // address stays unset although the host still has one.
  manager_.options = {{"JobType", "SecurePrint"}};
  CJobInfo second(&manager_);
  second.Fill(nullptr);
  EXPECT_EQ(second.GetStringA(Qvpf::kUserName), "UnknownUser");
  EXPECT_EQ(second.GetShort(Qvpf::kPagesPerSide), 1);
  EXPECT_FALSE(second.IsSet(Qvpf::kVeilAddress));
  EXPECT_EQ(second.GetStringA(Qvpf::kJobTypeName), "SecurePrint");
}

TEST_F(JobInfoTest, AccountRecordTakesTheModesNamesEncodedPasswordsAndPopupValues) {
  manager_.options = {{"AccountMode", "Administrator"},
                      {"JobOwnerName_Admin", "Ann Admin"},
                      {"JobOwnerName_User", "wrong"},
                      {"BillingID_Admin", std::string(33, 'b')},
                      {"JobOwnerNamePassword_Admin", "1234"},
                      {"AccountPopup_Admin", "On"},
                      {"SpecifyJobOwnerName_Admin", "EnterName"},
                      {"AccountSpecify", "BillingID"},
                      {"BillingID_Popup", "B-7"}};
  // Administrator selects the options ending in _Admin, so the _User name must not show up. The
  // password is stored encoded, which is why the expected value is encoded too. The billing ID
  // that is too long is dropped, not cut.
  info_->SetAccountData();
  Qvpf::JobAccountRecord record;
  ASSERT_TRUE(info_->GetAccountRecord(record));
  EXPECT_EQ(record.flags, Qvpf::kAccountPopup | Qvpf::kAccountEnterName);
  EXPECT_EQ(WString(record.ownerName), WSTR("Ann Admin"));
  EXPECT_EQ(WString(record.billingId), WSTR(""));  // 33 characters do not fit
  EXPECT_EQ(WString(record.ownerPassword), Qvpf::Utf8ToWide(Qvpf::EncodeStoredPassword("1234")));
  EXPECT_EQ(WString(record.popupBillingId), WSTR("B-7"));
  EXPECT_EQ(info_->GetStringA(Qvpf::kOwnerName), "Ann Admin");
}

// The pop-up of an accounting that accepts every ID asks for all of them:
// each answer goes into the record, whichever ID the pop-up requires; with
// one ID accepted only that one's answers do.
TEST_F(JobInfoTest, APopupAskingForEveryIdKeepsEveryAnswer) {
  for (const char* selection : {"UseAll", "BillingID"}) {
    SCOPED_TRACE(selection);
    // A zeroed record at the start of each round keeps the UseAll answers from showing up in the
    // BillingID round.
    info_->SetBytes(Qvpf::kAccountRecord, std::string(sizeof(Qvpf::JobAccountRecord), '\0').data(),
                    sizeof(Qvpf::JobAccountRecord));
    manager_.options = {{"AccountMode", "User"},
                        {"AccountIDSelection", selection},
                        {"AccountSpecify", "BillingID"},
                        {"JobOwnerName_Popup", "alice"},
                        {"JobOwnerNamePassword_Popup", "pw12"},
                        {"AccountID_Popup", "A42"},
                        {"BillingID_Popup", "B7"},
                        {"BillingIDPassword_Popup", "bp"}};
    info_->SetAccountData();
    Qvpf::JobAccountRecord record;
    ASSERT_TRUE(info_->GetAccountRecord(record));
    // In the BillingID round the owner name, its password and the account ID are expected empty,
    // while the billing ID and its password are expected in both rounds.
    const bool every = std::string(selection) == "UseAll";
    EXPECT_EQ(WString(record.popupOwnerName), every ? WSTR("alice") : WSTR(""));
    EXPECT_EQ(WString(record.popupAccountId), every ? WSTR("A42") : WSTR(""));
    EXPECT_EQ(WString(record.popupOwnerPassword),
              every ? Qvpf::Utf8ToWide(Qvpf::EncodeStoredPassword("pw12")) : WString());
    EXPECT_EQ(WString(record.popupBillingId), WSTR("B7"));
    EXPECT_EQ(WString(record.popupBillingPassword), Qvpf::Utf8ToWide(Qvpf::EncodeStoredPassword("bp")));
  }
}

// Built on the sample printer and not on JobHeaderTest, so each test makes its own manager and
// block.
class JobInfoSpoolerTest : public prntest::SamplePrinterTest {};

TEST_F(JobInfoSpoolerTest, PrinterAndJobDataComeFromTheSpooler) {
  qvplat::test::SetComputerName(WSTR("DESK7"));
  // Longer than the 260 characters the entry can hold. The name from the spooler is cut to fit,
  // where SetStringW would refuse it.
  const WString document(300, WCH('d'));
  DOC_INFO_1W doc = {const_cast<LPWSTR>(document.c_str()), nullptr, nullptr};
  const DWORD job = StartDocPrinterW(Printer(), 1, reinterpret_cast<LPBYTE>(&doc));
  ASSERT_NE(job, 0u);
  HeaderManager manager;
  CJobInfo info(&manager);
  EXPECT_TRUE(info.SetPrinterJobData(Printer(), job));
  EXPECT_EQ(info.GetStringA(Qvpf::kDocumentName), std::string(260, 'd'));
  EXPECT_EQ(info.GetStringA(Qvpf::kPrinterName), "QV Color MFP C4510 PS");
  EXPECT_EQ(info.GetStringA(Qvpf::kPortName), "USB001");
  EXPECT_EQ(info.GetStringA(Qvpf::kHostName), "DESK7");
  EXPECT_EQ(info.GetDword(Qvpf::kJobId), job);
  // The job stays open until its data has been read; after that a number 100 higher must be
  // reported as a failure.
  EndDocPrinter(Printer());
  EXPECT_FALSE(info.SetPrinterJobData(Printer(), job + 100));
}

TEST_F(JobInfoSpoolerTest, AProcessRunningAsSystemNamesTheSpoolJobsUser) {
  // The machine's default log-on user is someone else again.
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, WSTR("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon"), 0,
                            nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const WString logon = WSTR("bob");
  // The size is in bytes and includes the terminator: "bob" takes (3 + 1) * 2 = 8.
  RegSetValueExW(key, WSTR("DefaultUserName"), 0, REG_SZ, reinterpret_cast<const BYTE*>(logon.c_str()),
                 static_cast<DWORD>((logon.size() + 1) * 2));
  RegCloseKey(key);
  // The job belongs to the user current when it is started, so carol owns it; the loop then
  // changes the process's user and leaves the job alone.
  qvplat::test::SetUserName(WSTR("carol"));
  DOC_INFO_1W doc = {const_cast<LPWSTR>(WSTR("Report")), nullptr, nullptr};
  const DWORD job = StartDocPrinterW(Printer(), 1, reinterpret_cast<LPBYTE>(&doc));
  ASSERT_NE(job, 0u);
  const struct {
    const WCHAR* process;
    const char* written;
  } cases[] = {{WSTR("SYSTEM"), "carol"}, {WSTR("system"), "carol"}, {WSTR("dave"), "dave"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(qvplat::ToUtf8(c.process));
    qvplat::test::SetUserName(c.process);
    HeaderManager manager;
    CJobInfo info(&manager);
    // The job number has to be in the block before Fill, which needs it to find the spool job and
    // its user.
    info.SetDword(Qvpf::kJobId, job);
    EXPECT_TRUE(info.Fill(Printer()));
    EXPECT_EQ(info.GetStringA(Qvpf::kUserName), c.written);
  }
  EndDocPrinter(Printer());
}

}  // namespace
}  // namespace jobheadertest
