// The PostScript-side helpers: the module context, the trace file, the
// printer DLL and the job-owner helper library (the sample's QVJOBOWN.DLL
// and a fixture that answers without a terminator).
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "jobheader/jobinfo.h"
#include "platform/internal.h"
#include "platform/testhooks.h"
#include "platform/winsock.h"
#include "framework/plugin/jobownerhelper.h"
#include "framework/plugin/printerdll.h"
#include "framework/plugin/psmodulecontext.h"
#include "framework/plugin/pstrace.h"
#include "tests/jobheader/jobheader_fixture.h"

namespace jobheadertest {
namespace {

namespace fs = std::filesystem;

// Tests the PostScript-side helpers with plug-in files copied into C:\plug. The module context is
// shared state: InitPsModuleContext records the loaded module's folder and file name, tracing
// follows the context's level and logs under the module's name, and the printer DLL and the
// job-owner library are looked for in that folder. SetUp therefore resets the context, fixes the
// clock, places and loads the plug-in and only then initialises the context. The tests go on to
// set options or place further files before they call a helper.
class PsCommonTest : public JobHeaderTest {
 protected:
  void SetUp() override {
    // The base fixture comes first because the C: paths below need the system root it sets up.
    JobHeaderTest::SetUp();
    Qvps::ResetPsModuleContext();
    SYSTEMTIME at = {};
    at.wYear = 2026;
    at.wMonth = 12;
    at.wDay = 15;
    at.wHour = 8;
    at.wMinute = 9;
    at.wSecond = 10;
    // A fixed clock makes the stamps in the trace file predictable.
    qvplat::test::UseTestClock(at);
    CreateDirectoryW(WSTR("C:\\plug"), nullptr);
    Place("psplugin.dll", WSTR("psplugin.dll"));
    plugin_ = LoadLibraryW(WSTR("C:\\plug\\psplugin.dll"));
    ASSERT_NE(plugin_, nullptr) << GetLastError();
    ASSERT_TRUE(Qvps::InitPsModuleContext(plugin_));
  }
  void TearDown() override {
    // Clears the context so that the next test does not inherit this module, its trace level or a
    // loaded printer DLL.
    Qvps::ResetPsModuleContext();
    JobHeaderTest::TearDown();
  }

  // A fixture file copied into C:\plug under `name` (a fresh file each time).
  static void Place(const std::string& fixture, const WString& name) {
    const fs::path from = fixture == "qvjobown.so" ? fs::path(QV_PLUGIN_DIR) / fixture
                                                   : fs::path(QV_JOBHEADER_FIXTURE_DIR) / fixture;
    const std::string to = qvplat::HostPath(WSTR("C:\\plug\\") + name);
    // copy_file fails when the target exists, so the old file is removed first. The copy is then a
    // new file and does not overwrite one that may still be loaded.
    fs::remove(to);
    fs::copy_file(from, to);
  }
  std::string TraceFile() {
    WCHAR temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    // Binary mode keeps the \r\n line ends for the comparison. A log that was not written reads as
    // an empty string.
    std::ifstream in(qvplat::HostPath(WString(temp) + WSTR("psplugin.dll.log")), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::string Owner(Qvps::CJobOwnerHelper& helper, size_t size = 64) {
    // The preset text tells two failures apart: <false:> means the helper emptied the buffer,
    // <false:stale> that it returned without touching it.
    char out[64] = "stale";
    return helper.GetJobOwnerString(out, size) ? std::string(out) : "<false:" + std::string(out) + ">";
  }

  HMODULE plugin_ = nullptr;
};

TEST_F(PsCommonTest, ModuleContextSplitsTheModulePath) {
  const Qvps::PsModuleContext& context = Qvps::GetPsModuleContext();
  EXPECT_EQ(context.module, plugin_);
  EXPECT_EQ(context.folder, WSTR("C:\\plug\\"));
  EXPECT_EQ(context.fileName, WSTR("psplugin.dll"));
  EXPECT_EQ(context.traceLevel, Qvps::kTraceNone);
  // A handle that is no loaded module makes the call fail, and the folder from the earlier call
  // must not linger.
  EXPECT_FALSE(Qvps::InitPsModuleContext(reinterpret_cast<HMODULE>(0x123450000)));
  EXPECT_TRUE(Qvps::GetPsModuleContext().folder.empty());
}

TEST_F(PsCommonTest, TraceWritesTheLevelsFromTheContextsLevelUp) {
  EXPECT_EQ(Qvps::DebugTrace(Qvps::kTraceAssert, "f.cpp", 1, "F", "off"), 0);
  EXPECT_EQ(TraceFile(), "");
  Qvps::GetPsModuleContext().traceLevel = Qvps::kTraceWarn;
  // The threshold is inclusive: with the level at warn, 3, 4 and 5 of these six calls reach the
  // file. Empty file and function names leave no place in the line.
  for (int level = 0; level <= 5; ++level) Qvps::DebugTrace(level, "", 0, "", "level %d", level);
  // A null format gives -1 and writes no line, which the comparison of the whole file confirms.
  EXPECT_EQ(Qvps::DebugTrace(Qvps::kTraceError, "x", 1, "F", nullptr), -1);
  Qvps::DebugTrace(Qvps::kTraceError, "C:\\src\\x\\file.cpp", 12, "F", "%s", "hello");
  Qvps::DebugTrace(Qvps::kTraceWarn, nullptr, 0, nullptr, "ends in a line feed\n");
  // The 300 characters are cut to 243, which together with the 12 of "QVPS[WARN]: " makes 255; the
  // stamp comes on top of that.
  Qvps::DebugTrace(Qvps::kTraceWarn, nullptr, 0, nullptr, "%s", std::string(300, 'x').c_str());
  const std::string stamp = "2026/12/15 08:09:10 ";
  EXPECT_EQ(TraceFile(), stamp + "QVPS[WARN]: level 3\r\n" + stamp + "QVPS[ERROR]: level 4\r\n" + stamp +
                             "QVPS[ASSERT]: level 5\r\n" + stamp + "QVPS[ERROR]: file.cpp(12): F: hello\r\n" + stamp +
                             "QVPS[WARN]: ends in a line feed\r\n" + stamp + "QVPS[WARN]: " + std::string(243, 'x') +
                             "\r\n");
}

TEST_F(PsCommonTest, TraceFileThatIsALinkIsNotFollowed) {
  WCHAR temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  const std::string link = qvplat::HostPath(WString(temp) + WSTR("psplugin.dll.log"));
  const std::string target = Root() + "/elsewhere.txt";
  // The target does not exist, so a write through the link would create it and the last check
  // would notice.
  fs::create_symlink(target, link);
  Qvps::GetPsModuleContext().traceLevel = Qvps::kTraceInfo;
  Qvps::AppendTraceLine("secret");
  EXPECT_FALSE(fs::exists(target));
}

TEST_F(PsCommonTest, PrinterDllNeedsItsEntryAndIsKeptOnceFound) {
  Qvps::GetPsModuleContext().traceLevel = Qvps::kTraceError;
  EXPECT_EQ(Qvps::BuildPrinterDllPath(WSTR("QVPRN")), WSTR("C:\\plug\\QVPRN.mbw"));
  // Nothing has been placed under that path yet. Error 126 is the Windows code for a module that
  // was not found.
  EXPECT_FALSE(Qvps::LoadPrinterPluginDll());
  EXPECT_NE(TraceFile().find("QVPS[ERROR]: coremain("), std::string::npos) << TraceFile();
  EXPECT_NE(TraceFile().find("LoadPrinterPluginDll: Cannot load the Printer DLL [name = C:\\plug\\QVPRN.mbw, err = 126]."),
            std::string::npos)
      << TraceFile();

  Place("qvjobown.so", WSTR("QVPRN.mbw"));  // loads, has no "VelqFunction"
  EXPECT_FALSE(Qvps::LoadPrinterPluginDll());
  // The library stays recorded although its entry is missing, so a non-null printerDll does not
  // mean that it can be used; printerDllEntry tells that.
  EXPECT_NE(Qvps::GetPsModuleContext().printerDll, nullptr);
  EXPECT_FALSE(Qvps::LoadPrinterPluginDll());
  // The next call frees the one without the entry and loads the new file.
  Place("pshelperfix.so", WSTR("QVPRN.mbw"));
  EXPECT_TRUE(Qvps::LoadPrinterPluginDll());
  EXPECT_NE(Qvps::GetPsModuleContext().printerDllEntry, nullptr);
  EXPECT_TRUE(Qvps::LoadPrinterPluginDll());

  // A module without string 2 has no printer DLL.
  Qvps::ResetPsModuleContext();
  Place("qvjobown.so", WSTR("QVJOBOWN.DLL"));
  Qvps::InitPsModuleContext(LoadLibraryW(WSTR("C:\\plug\\QVJOBOWN.DLL")));
  EXPECT_FALSE(Qvps::LoadPrinterPluginDll());
}

TEST_F(PsCommonTest, JobOwnerTextByTheAccountModesSuffix) {
  Place("qvjobown.so", WSTR("QVJOBOWN.DLL"));
  manager_.globals["*JobOwnerDLL:"] = "QVJOBOWN.DLL";
  {
    // No AccountMode is given, so the _User options apply and the None for the administrator has
    // no effect.
    manager_.options = {{"SpecifyJobOwnerName_User", "LoginName"}, {"SpecifyJobOwnerName_Admin", "None"}};
    Qvps::CJobOwnerHelper helper(&manager_);
    EXPECT_EQ(Owner(helper), "ann\\DESK7");
    // "ann\DESK7" needs 10 bytes with its terminator. With 5 the call fails and the buffer comes
    // back empty, not cut.
    EXPECT_EQ(Owner(helper, 5), "<false:>");  // the answer does not fit
  }
  {
    manager_.options = {{"AccountMode", "Administrator"},
                        {"SpecifyJobOwnerName_Admin", "EnterName"},
                        {"JobOwnerName_Admin", "Boss"},
                        {"SpecifyJobOwnerName_User", "LoginName"}};
    Qvps::CJobOwnerHelper helper(&manager_);
    EXPECT_EQ(Owner(helper), "Boss");
  }
  {
    // EnterName without a JobOwnerName_User leaves nothing to return. The helper gives up before
    // it loads the library, hence the untouched buffer.
    manager_.options = {{"SpecifyJobOwnerName_User", "EnterName"}};
    Qvps::CJobOwnerHelper helper(&manager_);
    EXPECT_EQ(Owner(helper), "<false:stale>");
    EXPECT_FALSE(helper.IsLoaded());
  }
  {
    manager_.options = {{"SpecifyJobOwnerName_User", "None"}};
    Qvps::CJobOwnerHelper helper(&manager_);
    EXPECT_EQ(Owner(helper), "<false:>");
    ASSERT_TRUE(qvplat::test::SetLocalHost("DESK7", {"10.1.2.3"}));
    char address[64] = {};
    // None switches off the owner text alone; the same helper still delivers the host address.
    EXPECT_TRUE(helper.GetHostAddressString(address, sizeof(address)));
    EXPECT_EQ(std::string(address), "@HADR=10.1.2.3");
  }
}

TEST_F(PsCommonTest, HelperLibraryIsAPlainNameOfTheModulesFolderAndItsAnswersMustBeTerminated) {
  Place("qvjobown.so", WSTR("QVJOBOWN.DLL"));
  manager_.options = {{"SpecifyJobOwnerName_User", "LoginName"}};
  for (const char* name : {"", "..\\plug\\QVJOBOWN.DLL", "C:\\plug\\QVJOBOWN.DLL", "sub/QVJOBOWN.DLL", ".."}) {
    // For the empty name the keyword stays unset. The second and third names lead to the very file
    // placed above, so they are refused for their form and not because a file is missing.
    if (*name) manager_.globals["*JobOwnerDLL:"] = name;
    Qvps::CJobOwnerHelper helper(&manager_);
    EXPECT_FALSE(helper.Load()) << name;
  }
  Place("pshelperfix.so", WSTR("BAD.DLL"));
  manager_.globals["*JobOwnerDLL:"] = "BAD.DLL";
  Qvps::CJobOwnerHelper helper(&manager_);
  // This library leaves out the terminator, so its answers are refused even though it loads, and
  // the owner buffer is emptied.
  EXPECT_EQ(Owner(helper), "<false:>");
  char address[16];
  EXPECT_FALSE(helper.GetHostAddressString(address, sizeof(address)));

  // The block takes the helper's texts when they are sound.
  manager_.globals["*JobOwnerDLL:"] = "QVJOBOWN.DLL";
  ASSERT_TRUE(qvplat::test::SetLocalHost("DESK7", {"10.1.2.3"}));
  // The LoginName option from the start of the test still holds, which is why the block receives
  // the user and host as owner text.
  info_->SetHelperEntries();
  EXPECT_EQ(info_->GetStringA(Qvpf::kHelperOwnerText), "ann\\DESK7");
  EXPECT_EQ(info_->GetStringA(Qvpf::kHelperHostAddress), "@HADR=10.1.2.3");
}

}  // namespace
}  // namespace jobheadertest
