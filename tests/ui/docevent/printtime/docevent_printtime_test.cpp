// The STARTDOC checks of the document events on the sample printer: the
// messages they show, what the answers do, and the cancel code.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/winerror.h"
#include "platform/winfile.h"
#include "platform/winsync.h"
#include "framework/description/resourcehandler.h"
#include "framework/util/strutil.h"
#include "platform/winshell.h"
#include "platform/winuser.h"
#include "framework/plugin/privateescapes.h"
#include "tests/ui/docevent/accounting/accounting_support.h"
#include "tests/ui/docevent/printtime/pageguard_support.h"
#include "tests/ui/ui_test_support.h"
#include "ui/docevent/core/doceventps.h"
#include "ui/drawing/faxcoversheet.h"
#include "ui/docevent/fax/onetimefax.h"
#include "ui/docevent/printtime/printtimefacade.h"
#include "ui/docevent/core/rendersenddata.h"
#include "ui/docevent/accounting/webbrowser.h"

namespace uitest {
namespace {

// Each test drives one document event through its STARTDOC steps. SetUp builds it from the
// printer's default devmode and binds the model, Job gives it options and a job type, and Boxes
// collects what the step under test showed. SetUp must finish first, since Job writes to the bound
// model.
class PrintTimeCheckTest : public PluginObjectTest {
 protected:
  void SetUp() override {
    PluginObjectTest::SetUp();
    // Modules loaded before this test's platform reset are gone.
    Qvpf::CResourceAccess::ReleaseShared();
    Start();
    Size();
    ASSERT_EQ(Default(devmode_), S_OK);
    event_ = std::make_unique<Qvpf::CDocEventPS>(Printer());
    // The devmode bytes must have been filled by Default above, because the event takes its copy
    // from them here.
    ASSERT_GT(event_->SetDevmodeCopy(reinterpret_cast<const DEVMODEW*>(devmode_.data()), false), 0);
    // The core's helper binds the model.
    event_->Dispatch(DOCUMENTEVENT_CREATEDCPOST, nullptr, 0, nullptr, 0, nullptr, core_->Helper());
    // The result of Dispatch is not looked at, so these asserts are what stops a test whose event
    // has no private section or no bound model.
    ASSERT_NE(event_->PrivateSection(), nullptr);
    ASSERT_EQ(event_->BindDeviceModel(), 1);
    ASSERT_TRUE(event_->Model().IsInitialized());
    std::string type;
    ASSERT_EQ(event_->Model().GetOptionString("JobType", type), S_OK);
    // The job information gets a pointer to the event's own model. Both are reached through
    // event_, so neither may be used after TearDown resets it.
    event_->JobInfo().SetDeviceModel(&event_->Model());
    // Boxes shown while setting up would otherwise be counted by the first Boxes call of a test.
    qvplat::test::ClearMessageBoxes();
  }
  void TearDown() override {
    // The event goes first, while the shared resources and the base fixture it was built on still
    // exist.
    event_.reset();
    Qvpf::CResourceAccess::ReleaseShared();
    PluginObjectTest::TearDown();
  }
  // Options go to the model, but the job type goes only to the job information. Options set by an
  // earlier call in the same test stay in force until they are set again, and several tests rely
  // on that.
  void Job(const std::string& jobType, const std::vector<std::pair<const char*, const char*>>& options) {
    for (const auto& [feature, option] : options)
      ASSERT_EQ(event_->Model().SetOptionString(feature, option), S_OK) << feature;
    event_->JobInfo().SetStringA(Qvpf::kJobTypeName, jobType);
  }
  // The captions and texts of the boxes shown since the last call.
  std::vector<std::u16string> Boxes() {
    std::vector<std::u16string> shown;
    for (const auto& record : qvplat::test::RecordedMessageBoxes())
      shown.push_back(record.request.caption + u"|" + record.request.text);
    qvplat::test::ClearMessageBoxes();
    return shown;
  }

  std::vector<BYTE> devmode_;
  std::unique_ptr<Qvpf::CDocEventPS> event_;
};

TEST_F(PrintTimeCheckTest, ShortPasscodeAsksAndCancelFailsWithTheCancelCode) {
  // Three digits against a minimum of four is what brings up the box.
  Job("SecurePrint", {{"SecurePrintUserID", "alice"}, {"SecurePrintPasscode", "123"}, {"MinDigitPasscode", "4"}});
  // The answer has to be queued beforehand, because the box is shown and answered inside
  // ConfirmUserDetails.
  qvplat::test::ScriptMessageBoxAnswers(std::vector<int>{IDCANCEL});
  // Clearing the last error first proves that the cancel code below was set by this call.
  SetLastError(0);
  EXPECT_EQ(event_->ConfirmUserDetails(), -1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINT_CANCELLED));
  const std::vector<std::u16string> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  // "Held Job" is eight characters and the bar that Boxes adds is the ninth, so this compares the
  // whole caption.
  EXPECT_EQ(boxes[0].substr(0, 9), u"Held Job|");
  // OK: the job goes on as a normal print.
  qvplat::test::ScriptMessageBoxAnswers(std::vector<int>{IDOK});
  EXPECT_EQ(event_->ConfirmUserDetails(), 1);
  // Accepting rewrites the job type in the job information, so the next Job call has to set
  // SecurePrint again for the passcode to matter.
  EXPECT_EQ(event_->JobInfo().GetStringA(Qvpf::kJobTypeName), "NormalPrint");
  EXPECT_EQ(Boxes().size(), 1u);
  // Long enough, or no minimum: no box.
  Job("SecurePrint", {{"SecurePrintPasscode", "1234"}});
  // The minimum of 4 and the user id alice remain from the first Job call, so this is the boundary
  // case: four digits are enough for a minimum of four.
  EXPECT_EQ(event_->ConfirmUserDetails(), 1);
  Job("SecurePrint", {{"SecurePrintPasscode", ""}, {"MinDigitPasscode", "0"}});
  EXPECT_EQ(event_->ConfirmUserDetails(), 1);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(PrintTimeCheckTest, SecureAndSampleJobsNeedAUserId) {
  for (const char* type : {"SamplePrint", "SecurePrint"}) {
    Job(type, {{"SecurePrintUserID", ""}});
    EXPECT_EQ(event_->ConfirmUserDetails(), -1) << type;
    // Boxes also empties the record, so the second job type is counted from zero.
    EXPECT_EQ(Boxes().size(), 1u) << type;
  }
  // A normal job is not asked.
  Job("NormalPrint", {});
  EXPECT_EQ(event_->ConfirmUserDetails(), 1);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(PrintTimeCheckTest, MailboxZeroFailsAndTheDefaultsPass) {
  Job("SaveToMailBox", {{"MailboxNumber", "0"}});
  EXPECT_EQ(event_->RunPrintTimeChecks(), -1);
  EXPECT_EQ(Boxes().size(), 1u);
  Job("SaveToMailBox", {{"MailboxNumber", "3"}});
  EXPECT_EQ(event_->RunPrintTimeChecks(), 1);
  Job("NormalPrint", {});
  EXPECT_EQ(event_->RunPrintTimeChecks(), 1);
  // Covers both passing runs above, since the last Boxes call came after the refused mailbox 0.
  EXPECT_TRUE(Boxes().empty());
  // An account selection that needs an owner name, without one.
  Job("NormalPrint", {{"SelectAccountingID", "UserID"}});
  EXPECT_EQ(event_->RunPrintTimeChecks(), -1);
  EXPECT_EQ(Boxes().size(), 1u);
}

TEST_F(PrintTimeCheckTest, CoverSheetRecordGoesWithThePage) {
  Qvpf::CRenderSendData none;
  // With no cover sheet data set, the answer is -1 and not an empty record.
  EXPECT_EQ(event_->AddFaxCoverSheetRecord(none), -1);
  Qvpf::FaxJobRecord head{};
  head.coverSheet = 1;
  head.recipientKind = 2;
  head.singleRecipient = u"Front desk";
  // The block is sized from the filled record, so the fields of head must be set before this line.
  std::vector<BYTE> block(Qvpf::FaxJobRecord::PackedSize(head));
  ASSERT_TRUE(Qvpf::FaxJobRecord::Pack(head, block.data(), static_cast<uint32_t>(block.size())));
  event_->SetCoverSheetData(std::move(block));
  Qvpf::CRenderSendData builder;
  EXPECT_EQ(event_->AddFaxCoverSheetRecord(builder), 1);
  DWORD size = 0;
  const BYTE* blob = nullptr;
  ASSERT_NE(builder.GetBlob(&size, &blob), 0u);
  // The size is passed explicitly because the blob is binary, and a copy that stopped at the first
  // zero byte would lose most of it.
  const std::string bytes(reinterpret_cast<const char*>(blob), size);
  const uint32_t type = Qvpf::kRecordFaxCoverSheet;
  // Looks for the four raw bytes of the record type. The fields checked below are read relative to
  // where they are found.
  const size_t at = bytes.find(std::string(reinterpret_cast<const char*>(&type), 4));
  ASSERT_NE(at, std::string::npos);
  // The record holds the whole page block: used count, capacity, then the
  // capacity and 4 bytes more. (This process has no printer device
  // contexts, so the page itself is empty here.)
  uint32_t size2 = 0, used = 0, capacity = 0;
  // After the type come the size at +4, the used count at +8 and the capacity at +12. They are
  // copied out because a position found by a byte search need not be aligned.
  std::memcpy(&size2, bytes.data() + at + 4, 4);
  std::memcpy(&used, bytes.data() + at + 8, 4);
  std::memcpy(&capacity, bytes.data() + at + 12, 4);
  // The 12 is the two 4-byte counts plus the 4 extra bytes, so a capacity of 100 would give a size
  // of 112.
  EXPECT_EQ(size2, capacity + 12);
  EXPECT_EQ(used, 0u);
  // A record whose first word is 0 asks for no cover sheet.
  std::vector<BYTE> off(sizeof(Qvpf::FaxJobRecord), 0);
  event_->SetCoverSheetData(std::move(off));
  Qvpf::CRenderSendData second;
  EXPECT_EQ(event_->AddFaxCoverSheetRecord(second), -1);
}

// GetTempPathW returns the length without the terminator and a path that ends in a backslash, so
// callers append file names directly. A failure returns 0 and gives an empty string.
std::u16string TempFolder() {
  char16_t buffer[512] = {};
  const DWORD n = GetTempPathW(512, reinterpret_cast<LPWSTR>(buffer));
  return std::u16string(buffer, n);
}

// Replaces an existing file and succeeds only if all bytes were written. An empty text counts as
// success and leaves a file of length 0. The handle is closed before returning, so the code under
// test can open or delete the file.
bool WriteText(const std::u16string& path, const std::string& text) {
  HANDLE file = CreateFileW(reinterpret_cast<LPCWSTR>(path.c_str()), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const BOOL ok = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
  return ok && written == text.size();
}

// True for folders as well as files, since only the presence of attributes is checked.
bool Exists(const std::u16string& path) {
  return GetFileAttributesW(reinterpret_cast<LPCWSTR>(path.c_str())) != INVALID_FILE_ATTRIBUTES;
}

TEST_F(PrintTimeCheckTest, OneTimeFaxFileIsUsedOnlyInsideTheTemporaryFolder) {
  const std::u16string temp = TempFolder();
  ASSERT_FALSE(temp.empty());
  const std::u16string inside = temp + u"onetime.fax";
  ASSERT_TRUE(WriteText(inside, "0123456\nBob\n"));
  const std::string insideUtf8 = Qvpf::WideToUtf8(inside);
  Job("Fax", {{"FileNameOneTime", insideUtf8.c_str()}});
  EXPECT_TRUE(event_->ReadOneTimeFaxFile());
  EXPECT_EQ(event_->JobInfo().GetStringA(Qvpf::kFaxLines), "0123456\nBob\n");
  // A fax file that was read is also deleted, so a second read of the same path would find
  // nothing.
  EXPECT_FALSE(Exists(inside));
  // Outside the folder, through "..", an empty file or a folder: left alone.
  const std::u16string outside = u"C:\\onetime.fax";
  ASSERT_TRUE(WriteText(outside, "x"));
  const std::u16string empty = temp + u"empty.fax";
  ASSERT_TRUE(WriteText(empty, ""));
  // The ".." path begins with the temporary folder's own text but leads out of it, so comparing
  // prefixes alone would accept it. The last path names the folder itself.
  for (const std::u16string& path : {outside, temp + u"..\\onetime.fax", empty, temp + u"."}) {
    const std::string utf8 = Qvpf::WideToUtf8(path);
    Job("Fax", {{"FileNameOneTime", utf8.c_str()}});
    EXPECT_FALSE(event_->ReadOneTimeFaxFile()) << utf8;
  }
  EXPECT_TRUE(Exists(outside));
  EXPECT_TRUE(Exists(empty));
  EXPECT_TRUE(Qvpf::IsPathInsideFolder(temp + u"A\\b.txt", temp));
  EXPECT_FALSE(Qvpf::IsPathInsideFolder(temp, temp));
}

TEST_F(PrintTimeCheckTest, DocumentMonitorIsProbedThenGivenTheJob) {
  // Not installed: nothing happens and the job goes on.
  event_->RunPageguard();
  PageguardLibrary library;
  library.Install();
  library.Configure("client-1", "job-1");
  Job("NormalPrint", {{"UseDocumentMonitor", "Off"}});
  event_->RunPageguard();
  // With the monitor off the library is only probed: one init and one uninit, and no exec.
  EXPECT_EQ(library.Log(), "init(0);uninit;");
  Job("NormalPrint", {{"UseDocumentMonitor", "On"}});
  event_->RunPageguard();
  const std::string log = library.Log();
  // The log keeps growing over both runs, so it must start with the probe of the "Off" run
  // followed by the first init of the "On" run. Searching backwards from position 0 makes this a
  // test of the beginning.
  EXPECT_EQ(log.rfind("init(0);uninit;init(0);", 0), 0u) << log;
  EXPECT_NE(log.find("exec;uninit;"), std::string::npos) << log;
}

TEST_F(PrintTimeCheckTest, FormJobOnALocalQueueGoesOnWithoutAsking) {
  Job("Form", {});
  EXPECT_FALSE(event_->IsFormJobOnSharedNetworkQueue());
  EXPECT_TRUE(event_->CheckFormJobOnSharedQueue());
  EXPECT_TRUE(Boxes().empty());
}

// The scheme may be in either case but must be http or https, the host must not be empty, and a
// blank, tab or delete character anywhere refuses the address.
TEST(WebAddress, OnlyPlainHttpAndHttpsAddressesAreOpened) {
  struct Case {
    const char* url;
    bool openable;
  } cases[] = {{"https://accounts.example/u", true}, {"HTTP://host", true},          {"http://", false},
               {"https:///path", false},             {"file:///etc/passwd", false}, {"javascript:alert(1)", false},
               {"https://a.example/x y", false},     {"https://a.example/\t", false}, {"calc.exe", false},
               {"", false},                          {"https://a.example/\x7f", false}};
  for (const Case& c : cases) EXPECT_EQ(Qvpf::IsOpenableWebAddress(c.url), c.openable) << c.url;
}

TEST_F(PrintTimeCheckTest, WebPageOpensWithTheEncodedUserOrIsRefused) {
  qvplat::test::ClearShellExecuteCalls();
  Job("NormalPrint", {{"SpecifyURL", "https://accounts.example/u"}});
  event_->JobInfo().SetStringA(Qvpf::kUserName, "bob smith");
  event_->LaunchWebBrowser();
  auto calls = qvplat::test::ShellExecuteCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].verb, u"open");
  // The user name is added as the qvid query value, with the space in "bob smith" encoded as a
  // plus.
  EXPECT_EQ(calls[0].file, u"https://accounts.example/u?qvid=bob+smith");
  // An unknown user, or an address that is not a web address: nothing.
  qvplat::test::ClearShellExecuteCalls();
  event_->JobInfo().SetStringA(Qvpf::kUserName, "UnknownUser");
  EXPECT_FALSE(event_->LaunchWebBrowser());
  // A usable name is put back so that the address is the only reason left for the refusal.
  event_->JobInfo().SetStringA(Qvpf::kUserName, "bob");
  Job("NormalPrint", {{"SpecifyURL", "file:///bin/sh"}});
  EXPECT_FALSE(event_->LaunchWebBrowser());
  EXPECT_TRUE(qvplat::test::ShellExecuteCalls().empty());
}

}  // namespace
}  // namespace uitest

namespace uitest {
namespace {

// The accounting component's dialog at STARTDOC and what the job
// information takes from it at STARTDOCPOST.
class AccountingPrintTimeTest : public PrintTimeCheckTest {
 protected:
  // Being a member, it is built before SetUp and destroyed after TearDown, so it outlives the
  // event that calls it.
  FakeAccountingComponent component_;
};

TEST_F(AccountingPrintTimeTest, DialogDetailsBecomeTheJobsAccountAndWebUser) {
  component_.Reply({"UserID=bob", "Password=pass", "AccountID=A-7"});
  Job("NormalPrint", {{"AccountingSystem", "UseTool"}, {"SpecifyURL", "https://accounts.example/u"}});
  EXPECT_EQ(event_->ConfirmUserDetails(), 1);
  EXPECT_TRUE(event_->AccountingAccepted());
  EXPECT_EQ(std::u16string(event_->UserDetails().userId), u"bob");
  ASSERT_EQ(component_.calls.size(), 5u);
  // Must follow ConfirmUserDetails, because the account record checked below is filled from the
  // details accepted there.
  event_->FillJobInfo(7);
  EXPECT_EQ(event_->JobInfo().GetDword(Qvpf::kJobId), 7u);
  Qvpf::JobAccountRecord record{};
  ASSERT_TRUE(event_->JobInfo().GetAccountRecord(record));
  EXPECT_NE(record.flags & Qvpf::kAccountFromTool, 0u);
  EXPECT_EQ(std::u16string(record.ownerName), u"bob");
  EXPECT_EQ(std::u16string(record.accountId), u"A-7");
  EXPECT_EQ(std::u16string(record.ownerPassword), std::u16string(event_->UserDetails().password));
  // The reply holds no billing line, so the field stays empty.
  EXPECT_EQ(record.billingId[0], 0);
  qvplat::test::ClearShellExecuteCalls();
  EXPECT_TRUE(event_->LaunchWebBrowser());
  const auto calls = qvplat::test::ShellExecuteCalls();
  ASSERT_EQ(calls.size(), 1u);
  // The test sets no user name itself, so "bob" can only have come from the dialog's reply.
  EXPECT_EQ(calls[0].file, u"https://accounts.example/u?qvid=bob");
}

TEST_F(AccountingPrintTimeTest, CancelFailsWithTheCancelCodeAndComIsLeftAsFound) {
  Job("NormalPrint", {{"AccountingSystem", "UseTool"}});
  // In this test 1 stands for a cancel, 3 for another refusal and 0 for acceptance.
  component_.dialogAnswer = 1;
  SetLastError(0);
  EXPECT_EQ(event_->ConfirmUserDetails(), -1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINT_CANCELLED));
  EXPECT_FALSE(event_->AccountingAccepted());
  // A refusal that is not a cancel leaves no cancel code.
  component_.dialogAnswer = 3;
  SetLastError(0);
  EXPECT_EQ(event_->ConfirmUserDetails(), -1);
  EXPECT_NE(GetLastError(), static_cast<DWORD>(ERROR_PRINT_CANCELLED));
  // A thread in the multithreaded apartment uses COM as it is and keeps it.
  component_.dialogAnswer = 0;
  component_.Reply({"UserID=mt"});
  // S_OK also shows that the earlier calls left COM uninitialized on this thread. An apartment
  // left open would give S_FALSE or a changed mode error here.
  ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
  EXPECT_EQ(event_->ConfirmUserDetails(), 1);
  EXPECT_EQ(std::u16string(event_->UserDetails().userId), u"mt");
  void* object = nullptr;
  // Creating an object still works only if ConfirmUserDetails did not close the apartment that the
  // test opened.
  EXPECT_EQ(CoCreateInstance(Qvpf::kAccountingComponentClass, nullptr, CLSCTX_INPROC_SERVER,
                             Qvpf::kAccountingComponentInterface, &object),
            S_OK);
  // The object must be released before CoUninitialize ends the apartment it lives in.
  static_cast<IUnknown*>(object)->Release();
  CoUninitialize();
  // Not installed: the step is skipped.
  component_.installed = false;
  // Calls from the earlier runs are dropped, so an empty list proves that the last run made none.
  component_.calls.clear();
  EXPECT_EQ(event_->ConfirmUserDetails(), 1);
  EXPECT_TRUE(component_.calls.empty());
}

TEST_F(PrintTimeCheckTest, OutputDestinationNamesTheMailboxFormOrOutput) {
  Job("SaveToMailBox", {{"MailboxNumber", "3"}});
  EXPECT_TRUE(event_->FillOutputDestination());
  EXPECT_EQ(event_->JobInfo().GetStringA(Qvpf::kDestinationName), "Mailbox Number No. 3");
  Job("Form", {{"FormName", "Invoice"}});
  EXPECT_TRUE(event_->FillOutputDestination());
  EXPECT_EQ(event_->JobInfo().GetStringA(Qvpf::kDestinationName), "Invoice");
  Job("NormalPrint", {{"OutputMethod", "FaceUp"}});
  EXPECT_TRUE(event_->FillOutputDestination());
  // The destination is the display name "Face Up", not the option name "FaceUp".
  EXPECT_EQ(event_->JobInfo().GetStringA(Qvpf::kDestinationName), "Face Up");
  // Without the user's own default settings there is no mailbox method.
  EXPECT_FALSE(event_->ApplyUserMailboxMethod());
  EXPECT_FALSE(event_->JobInfo().IsSet(Qvpf::kOutputMethod));
}

}  // namespace
}  // namespace uitest
