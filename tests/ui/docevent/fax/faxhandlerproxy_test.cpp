// The fax helper proxy and the start-of-document fax dialog over the sample
// printer, with the fax helper stand-in in the driver folder: where the
// helper is loaded from, the flags, the data folder and its key, the
// exchange buffer, the packed cover-sheet record and what a fax job keeps.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "framework/description/resourcehandler.h"
#include "framework/storage/userregistry.h"
#include "framework/util/strutil.h"
#include "platform/internal.h"
#include "platform/winerror.h"
#include "platform/winfile.h"
#include "platform/winmodule.h"
#include "platform/winshell.h"
#include "tests/ui/adc/adc_test_support.h"
#include "tests/ui/ui_test_support.h"
#include "ui/docevent/core/doceventps.h"
#include "ui/docevent/core/rendersenddata.h"
#include "ui/docevent/fax/faxhandlerproxy.h"
#include "ui/drawing/faxcoversheet.h"
#include "ui/docevent/printtime/printtimefacade.h"
#include "ui/entry/module.h"
#include "ui/system/systemuiinfo.h"

namespace uitest {
namespace {

namespace fs = std::filesystem;

constexpr char16_t kDriverFolder[] = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3";
constexpr char16_t kFaxKey[] = u"Software\\QV Print Driver\\QV Color MFP C4510\\Fax";

fs::path HelperModule() { return prntest::TestProgramFolder().parent_path() / "standins" / "qvdfax.so"; }

// A UI context without a help file.
class NoHelpUIInfo : public Qvpf::CPrintingUIInfo {
 public:
  using CPrintingUIInfo::CPrintingUIInfo;
  bool GetHelpFilePath(std::u16string& path) override {
    path.clear();
    return false;
  }
};

class FaxProxyTest : public PluginObjectTest {
 protected:
  void SetUp() override {
    PluginObjectTest::SetUp();
    if (!fs::exists(HelperModule())) GTEST_SKIP() << "the fax helper stand-in is not built";
    Qvpf::CResourceAccess::ReleaseShared();
    Start();
    Size();
    ASSERT_EQ(Default(devmode_), S_OK);
    event_ = std::make_unique<Qvpf::CDocEventPS>(Printer());
    ASSERT_GT(event_->SetDevmodeCopy(reinterpret_cast<const DEVMODEW*>(devmode_.data()), false), 0);
    event_->Dispatch(DOCUMENTEVENT_CREATEDCPOST, nullptr, 0, nullptr, 0, nullptr, core_->Helper());
    ASSERT_EQ(event_->BindDeviceModel(), 1);
    event_->JobInfo().SetDeviceModel(&event_->Model());
    // The helper in the driver folder, and this plug-in's module there too.
    const fs::path drivers = qvplat::HostPath(kDriverFolder);
    fs::copy_file(HelperModule(), drivers / "QVDFAX.DLL", fs::copy_options::overwrite_existing);
    fs::copy_file(HelperModule(), drivers / "QVSELF.DLL", fs::copy_options::overwrite_existing);
    self_ = LoadLibraryW(reinterpret_cast<LPCWSTR>((std::u16string(kDriverFolder) + u"\\QVSELF.DLL").c_str()));
    ASSERT_NE(self_, nullptr);
    prnui::SetModuleHandle(self_);
    log_ = Root() + "/standin.log";
    script_ = Root() + "/standin.ini";
    setenv("QV_STANDIN_LOG", log_.c_str(), 1);
    setenv("QV_STANDIN_SCRIPT", script_.c_str(), 1);
    Script("answer=1\ntext=0311112222\\nSales desk\\n0311112222,0322223333\n");
  }
  void TearDown() override {
    event_.reset();
    prnui::SetModuleHandle(nullptr);
    if (self_ != nullptr) FreeLibrary(self_);
    unsetenv("QV_STANDIN_LOG");
    unsetenv("QV_STANDIN_SCRIPT");
    Qvpf::CResourceAccess::ReleaseShared();
    PluginObjectTest::TearDown();
  }
  void Script(const std::string& fax) { std::ofstream(script_) << "[fax]\n" << fax; }
  // The stand-in's log lines since the last call.
  std::vector<std::string> Log() {
    std::vector<std::string> lines;
    std::ifstream in(log_);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::remove(log_.c_str());
    return lines;
  }
  void FaxJob() {
    ASSERT_EQ(event_->Model().SetOptionString("FaxModule", "True"), S_OK);
    event_->JobInfo().SetStringA(Qvpf::kJobTypeName, "Fax");
  }

  std::vector<BYTE> devmode_;
  std::unique_ptr<Qvpf::CDocEventPS> event_;
  HMODULE self_ = nullptr;
  std::string log_, script_;
};

TEST(FaxFlagsTest, FlagsFollowTheTable) {
  struct Case {
    const char* pdl;
    const char* phonebook;
    const char* defaultPaper;
    uint32_t plain;
    uint32_t extended;
  };
  const Case cases[] = {
      {"PS", "True", "Letter", 0x32, 0x3E},
      {"PS", "False", "A4", 0x30, 0x34},
      {"PCL", "True", "A4", 0x22, 0x26},
      {"PCL", "False", "Letter", 0x20, 0x2C},
      {nullptr, nullptr, nullptr, 0x20, 0x24},  // nothing readable
  };
  for (const Case& c : cases) {
    adctest::FakeDataMgr data;
    if (c.pdl != nullptr) data.current["PDLKind"] = c.pdl;
    if (c.phonebook != nullptr) data.current["PhonebookExpansion"] = c.phonebook;
    if (c.defaultPaper != nullptr) data.featureAttributes[{"PaperSize", "DefaultOption"}] = {c.defaultPaper};
    Qvpf::CDFaxHandlerProxy proxy(nullptr, &data);
    EXPECT_EQ(proxy.GetFaxFlags(), c.plain) << (c.pdl ? c.pdl : "-");
    EXPECT_EQ(proxy.GetFaxFlagsEx(), c.extended) << (c.pdl ? c.pdl : "-");
    // No device model: nothing is loaded and nothing runs.
    std::string text;
    bool cancelled = false;
    EXPECT_EQ(proxy.RunStartDocFax(nullptr, text, cancelled), 0);
    EXPECT_FALSE(cancelled);
  }
}

TEST(FaxExchangeTextTest, TextEndsAtItsZeroOrAtTheBufferEnd) {
  std::vector<BYTE> buffer(Qvpf::kFaxExchangeSize, 'x');
  EXPECT_EQ(Qvpf::ReadFaxExchangeText(buffer.data(), buffer.size()).size(), Qvpf::kFaxExchangeSize - 1);
  buffer[3] = 0;
  EXPECT_EQ(Qvpf::ReadFaxExchangeText(buffer.data(), buffer.size()), "xxx");
  EXPECT_EQ(Qvpf::ReadFaxExchangeText(nullptr, 10), "");
}

TEST_F(FaxProxyTest, FaxJobRunsTheExtendedDialogAndKeepsItsResult) {
  FaxJob();
  Script(
      "answer=1\ntext=0311112222\\nSales desk\\n0311112222,0322223333\ncover=1\npaper=0\nrecipientKind=1\n"
      "recipients=A,B,C\ncomment=Call back\nsenderBlock=1\nsender1=Office\nitemA=0300000000\n");
  EXPECT_EQ(event_->ConfirmUserDetails(), 1);
  const std::vector<std::string> log = Log();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0], "fax: SetHelpFax C:\\Windows\\System32\\spool\\drivers\\x64\\3\\qvc4510.chm");
  // PostScript, extended, and Letter (the en-US locale's default paper).
  EXPECT_EQ(log[1], "fax: StartDocFaxEx flags 0x3C key Software\\QV Print Driver\\QV Color MFP C4510\\Fax");
  EXPECT_EQ(log[2], "fax: free");
  // The model watches pages: the first two lines go to the monitor's entries.
  EXPECT_EQ(event_->JobInfo().GetStringA(Qvpf::kFaxLine1), "0311112222");
  EXPECT_EQ(event_->JobInfo().GetStringA(Qvpf::kFaxLine2), "Sales desk");
  EXPECT_EQ(event_->JobInfo().GetStringA(Qvpf::kFaxLines), "0311112222,0322223333");
  // The data folder exists and the per-user key names it.
  std::u16string folder;
  ASSERT_TRUE(Qvpf::CCurrentUserRegAccess(kFaxKey).ReadString(u"", folder));
  EXPECT_EQ(folder, u"C:\\Users\\Public\\Documents\\QV Color MFP C4510\\Fax") << prntest::Narrow(folder);
  EXPECT_TRUE(fs::is_directory(qvplat::HostPath(folder)));
  // The cover-sheet record makes the render data's page record.
  Qvpf::CRenderSendData builder;
  EXPECT_EQ(event_->AddFaxCoverSheetRecord(builder), 1);
}

TEST_F(FaxProxyTest, ExtendedDialogPacksTheRecordAndKeepsOnlyTheLast) {
  Qvpf::CPrintTimeFacade facade(event_->Model().GetDeviceDescription(), event_->Model());
  Qvpf::CPrintingUIInfo ui(Printer());
  Qvpf::CDFaxHandlerProxy proxy(&ui, facade.DataMgr());
  ASSERT_NE(proxy.Binding(), nullptr);
  ASSERT_EQ(proxy.Binding()->bound, 1);
  EXPECT_NE(proxy.Binding()->uiPhonebook, nullptr);
  std::vector<BYTE> record;
  std::string text;
  bool cancelled = false;
  Script("answer=1\ntext=first\ncover=1\nrecipientKind=1\nrecipients=A,BC\n");
  ASSERT_EQ(proxy.RunStartDocFaxEx(nullptr, text, record, cancelled), 1);
  EXPECT_EQ(text, "first");
  // 72 + (4 + 6 + 2), every other pointer null.
  ASSERT_EQ(record.size(), 84u);
  const auto* head = reinterpret_cast<const Qvpf::FaxJobRecord*>(record.data());
  EXPECT_EQ(Qvpf::FaxJobRecord::GetRecipients(*head), (std::vector<std::u16string>{u"A", u"BC"}));
  EXPECT_EQ(head->comment, nullptr);
  Script("answer=1\ntext=second\ncover=2\nrecipientKind=2\nrecipient=Front desk\n");
  ASSERT_EQ(proxy.RunStartDocFaxEx(nullptr, text, record, cancelled), 1);
  head = reinterpret_cast<const Qvpf::FaxJobRecord*>(record.data());
  EXPECT_EQ(head->coverSheet, 2u);
  EXPECT_TRUE(Qvpf::FaxJobRecord::GetRecipients(*head).empty());
  EXPECT_EQ(std::u16string(head->singleRecipient), u"Front desk");
  EXPECT_FALSE(cancelled);
  Log();
  // The phone book over the same key.
  EXPECT_TRUE(proxy.ShowPhonebook(nullptr));
  EXPECT_EQ(Log().back(), "fax: uiPhonebook key Software\\QV Print Driver\\QV Color MFP C4510\\Fax");
  // The plain call, with its flags and the same key.
  ASSERT_EQ(proxy.RunStartDocFax(nullptr, text, cancelled), 1);
  const std::vector<std::string> log = Log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[1].rfind("fax: StartDocFax flags 0x30 key Software\\QV Print Driver", 0), 0u) << log[1];
}

TEST_F(FaxProxyTest, AnswersOtherThanOneFailTheJob) {
  FaxJob();
  // 0: cancelled by the user.
  Script("answer=0\ntext=ignored\n");
  SetLastError(0);
  EXPECT_EQ(event_->ConfirmUserDetails(), -1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINT_CANCELLED));
  EXPECT_FALSE(event_->JobInfo().IsSet(Qvpf::kFaxLines));
  // 2: a failure, neither cancelled nor with text.
  Script("answer=2\ntext=ignored\n");
  SetLastError(0);
  EXPECT_EQ(event_->ConfirmUserDetails(), -1);
  EXPECT_NE(GetLastError(), static_cast<DWORD>(ERROR_PRINT_CANCELLED));
  EXPECT_FALSE(event_->JobInfo().IsSet(Qvpf::kFaxLines));
  EXPECT_EQ(Log().size(), 4u);
}

TEST_F(FaxProxyTest, OneTimeFaxFileIsUsedWithoutTheHelper) {
  FaxJob();
  char16_t temp[512] = {};
  const DWORD n = GetTempPathW(512, reinterpret_cast<LPWSTR>(temp));
  const std::u16string path = std::u16string(temp, n) + u"fax-once.txt";
  std::ofstream(qvplat::HostPath(path)) << "0399999999";
  ASSERT_EQ(event_->Model().SetOptionString("FileNameOneTime", Qvpf::WideToUtf8(path)), S_OK);
  EXPECT_EQ(event_->ConfirmUserDetails(), 1);
  EXPECT_EQ(event_->JobInfo().GetStringA(Qvpf::kFaxLines), "0399999999");
  EXPECT_FALSE(fs::exists(qvplat::HostPath(path)));
  EXPECT_TRUE(Log().empty());
  // The largest file entry 22 holds is used; one byte more is not (and the
  // helper's dialog runs instead).
  std::ofstream(qvplat::HostPath(path)) << std::string(25711, 'a');
  EXPECT_EQ(event_->ConfirmUserDetails(), 1);
  EXPECT_EQ(event_->JobInfo().GetStringA(Qvpf::kFaxLines).size(), 25711u);
  EXPECT_TRUE(Log().empty());
  std::ofstream(qvplat::HostPath(path)) << std::string(25712, 'a');
  EXPECT_EQ(event_->ConfirmUserDetails(), 1);
  EXPECT_TRUE(fs::exists(qvplat::HostPath(path)));
  EXPECT_EQ(Log().size(), 3u);
  // A file in the model's fax data folder is taken too.
  char16_t common[MAX_PATH] = {};
  ASSERT_TRUE(SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_COMMON_DOCUMENTS, nullptr, 0, reinterpret_cast<LPWSTR>(common))));
  const std::u16string inFolder = std::u16string(common) + u"\\QV Color MFP C4510\\Fax\\once.txt";
  fs::create_directories(fs::path(qvplat::HostPath(inFolder)).parent_path());
  std::ofstream(qvplat::HostPath(inFolder)) << "0388888888";
  ASSERT_EQ(event_->Model().SetOptionString("FileNameOneTime", Qvpf::WideToUtf8(inFolder)), S_OK);
  EXPECT_EQ(event_->ConfirmUserDetails(), 1);
  EXPECT_EQ(event_->JobInfo().GetStringA(Qvpf::kFaxLines), "0388888888");
  EXPECT_FALSE(fs::exists(qvplat::HostPath(inFolder)));
}

TEST_F(FaxProxyTest, HelperIsLoadedOnlyBesideThePlugIn) {
  Qvpf::CPrintTimeFacade facade(event_->Model().GetDeviceDescription(), event_->Model());
  Qvpf::CPrintingUIInfo ui(Printer());
  // Without a module of its own the plug-in loads nothing (never from the
  // program's folder or the search path).
  prnui::SetModuleHandle(nullptr);
  {
    Qvpf::CDFaxHandlerProxy proxy(&ui, facade.DataMgr());
    EXPECT_EQ(proxy.Binding()->bound, 0);
  }
  // A plug-in in a folder without the helper: the copy in the system folder
  // is not taken.
  const fs::path system = qvplat::HostPath(u"C:\\Windows\\System32");
  fs::copy_file(HelperModule(), system / "QVDFAX.DLL", fs::copy_options::overwrite_existing);
  fs::create_directories(system / "elsewhere");
  fs::copy_file(HelperModule(), system / "elsewhere" / "QVSELF.DLL", fs::copy_options::overwrite_existing);
  HMODULE other = LoadLibraryW(reinterpret_cast<LPCWSTR>(u"C:\\Windows\\System32\\elsewhere\\QVSELF.DLL"));
  ASSERT_NE(other, nullptr);
  prnui::SetModuleHandle(other);
  {
    Qvpf::CDFaxHandlerProxy proxy(&ui, facade.DataMgr());
    EXPECT_EQ(proxy.Binding()->bound, 0);
    std::string text;
    bool cancelled = false;
    EXPECT_EQ(proxy.RunStartDocFax(nullptr, text, cancelled), 0);
  }
  prnui::SetModuleHandle(self_);
  FreeLibrary(other);
  EXPECT_TRUE(Log().empty());
}

TEST_F(FaxProxyTest, NoHelpFileOrNoDataFolderStopsTheCalls) {
  Qvpf::CPrintTimeFacade facade(event_->Model().GetDeviceDescription(), event_->Model());
  std::string text;
  std::vector<BYTE> record;
  bool cancelled = false;
  {
    NoHelpUIInfo ui(Printer());
    Qvpf::CDFaxHandlerProxy proxy(&ui, facade.DataMgr());
    EXPECT_EQ(proxy.SetHelpFile(), 0);
    EXPECT_EQ(proxy.RunStartDocFax(nullptr, text, cancelled), 0);
    EXPECT_EQ(proxy.RunStartDocFaxEx(nullptr, text, record, cancelled), 0);
    EXPECT_FALSE(proxy.ShowPhonebook(nullptr));
    EXPECT_TRUE(Log().empty());
  }
  // A file where the model's data folder should be: no folder, no key.
  char16_t common[MAX_PATH] = {};
  ASSERT_TRUE(SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_COMMON_DOCUMENTS, nullptr, 0, reinterpret_cast<LPWSTR>(common))));
  const fs::path blocker = fs::path(qvplat::HostPath(common)) / "QV Color MFP C4510";
  fs::remove_all(blocker);
  std::ofstream(blocker) << "not a folder";
  Qvpf::CPrintingUIInfo ui(Printer());
  Qvpf::CDFaxHandlerProxy proxy(&ui, facade.DataMgr());
  EXPECT_EQ(proxy.PrepareDataFolder(), u"");
  // The extended call does not run; the plain one runs with an empty key.
  EXPECT_EQ(proxy.RunStartDocFaxEx(nullptr, text, record, cancelled), 0);
  EXPECT_TRUE(record.empty());
  EXPECT_EQ(proxy.RunStartDocFax(nullptr, text, cancelled), 1);
  const std::vector<std::string> log = Log();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[2], "fax: StartDocFax flags 0x30 key ");
  fs::remove(blocker);
  // A folder that cannot be made counts as none; one that is there already
  // is used.
  qvplat::test::SetShCreateDirectoryFailure(ERROR_ACCESS_DENIED);
  EXPECT_EQ(proxy.PrepareDataFolder(), u"");
  qvplat::test::SetShCreateDirectoryFailure(ERROR_ALREADY_EXISTS);
  EXPECT_EQ(proxy.PrepareDataFolder(), kFaxKey);
  qvplat::test::SetShCreateDirectoryFailure(0);
}

}  // namespace
}  // namespace uitest
