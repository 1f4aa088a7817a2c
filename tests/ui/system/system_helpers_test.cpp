// The system helpers of the sheets: caller classification and titles, the
// status program's command line and counter, ShellExecuteW, and the
// platform's print-UI resources.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "framework/feature/systemfeatures.h"
#include "framework/storage/userregistry.h"
#include "framework/util/osversion.h"
#include "platform/internal.h"
#include "platform/testhooks.h"
#include "platform/win32.h"
#include "tests/support/sample_printer.h"
#include "ui/system/bidiexe.h"
#include "ui/system/callerkind.h"
#include "ui/system/systemuiinfo.h"

namespace {

class SystemHelpersTest : public prntest::SamplePrinterTest {
 protected:
  // Both helpers keep what they found about the system between calls. Dropping it before each test
  // keeps a version set by one test, such as the 5.1 below, from deciding the result of another.
  void SetUp() override {
    prntest::SamplePrinterTest::SetUp();
    Qvpf::ForgetCallerClassVersion();
    Qvpf::ForgetVistaOrLater();
  }
  OEMUIPSPARAM Parameters(DWORD flags) {
    OEMUIPSPARAM p{};
    p.cbSize = sizeof(p);
    p.hPrinter = Printer();
    p.dwFlags = flags;
    return p;
  }
};

// With no window there is no title to look at, so the sheet kind and the flags alone decide: a
// device sheet gives 0, DM_USER_DEFAULT gives 2, DM_NOPERMISSION gives 3 and printing gives 4.
// Only the denied sheet is asserted to refuse changes.
TEST_F(SystemHelpersTest, OccasionsWithoutAWindow) {
  OEMUIPSPARAM userDefault = Parameters(DM_USER_DEFAULT), plain = Parameters(0), denied = Parameters(DM_NOPERMISSION);
  Qvpf::CSystemUIInfo device(nullptr, &plain, nullptr, Qvpf::kUiKindDevice);
  Qvpf::CSystemUIInfo defaults(nullptr, &userDefault, nullptr, Qvpf::kUiKindDocument);
  Qvpf::CSystemUIInfo application(nullptr, &denied, nullptr, Qvpf::kUiKindDocument);
  Qvpf::CPrintingUIInfo printing(Printer());
  int32_t match = -1;
  EXPECT_EQ(device.GetCallerKind(nullptr), 0);
  EXPECT_EQ(defaults.GetCallerKind(nullptr, &match), 2);
  EXPECT_EQ(match, Qvpf::kTitleNone);
  EXPECT_EQ(application.GetCallerKind(nullptr), 3);
  EXPECT_FALSE(application.MayChangeSettings());
  EXPECT_TRUE(defaults.MayChangeSettings());
  EXPECT_EQ(printing.GetCallerKind(nullptr), 4);
  EXPECT_EQ(printing.GetPrinterName(), kPrinter);
}

// The same DM_USER_DEFAULT flag that gives 2 without a window gives 1 here. The title stands on
// the page's parent, not on the page itself or the top window, so the search has to climb from the
// window it is given.
TEST_F(SystemHelpersTest, PrintingDefaultsDialogTitleMakesTheOccasionOne) {
  HWND top = CreateWindowExW(0, u"Static", u"Printer", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
  HWND dialog = CreateWindowExW(0, u"Static", u"QV Color MFP C4510 PS Printing Defaults", WS_CHILD, 0, 0, 300, 200,
                                top, nullptr, nullptr, nullptr);
  HWND page = CreateWindowExW(0, u"Static", u"page", WS_CHILD, 0, 0, 100, 100, dialog, nullptr, nullptr, nullptr);
  ASSERT_NE(page, nullptr);
  OEMUIPSPARAM userDefault = Parameters(DM_USER_DEFAULT);
  Qvpf::CSystemUIInfo sheet(nullptr, &userDefault, nullptr, Qvpf::kUiKindDocument);
  int32_t match = 0;
  EXPECT_EQ(sheet.GetCallerKind(page, &match), 1);
  EXPECT_EQ(match, Qvpf::kTitleSystem);  // the platform's own title
  // Destroying the top window destroys the dialog and the page with it.
  DestroyWindow(top);
}

// A printer name may itself contain the title. With the name "QV Printing Defaults", a text that
// holds the title once does not match, while one that holds it twice does, since one occurrence
// belongs to the name.
TEST_F(SystemHelpersTest, TitleRules) {
  const std::u16string title = u"Printing Defaults";
  EXPECT_TRUE(Qvpf::IsTitleMatch(u"X Printing Defaults", title, u"QV PS", 2));
  EXPECT_FALSE(Qvpf::IsTitleMatch(u"Printing Defaults Printing", title, u"QV Printing Defaults", 0));
  EXPECT_TRUE(
      Qvpf::IsTitleMatch(u"QV Printing Defaults Printing Defaults", title, u"QV Printing Defaults", 3));
}

TEST_F(SystemHelpersTest, PrintingDefaultsTitleUnderEachRule) {
  std::u16string title;
  // Version 10: the user's language folder, the prefixed string.
  ASSERT_TRUE(Qvpf::GetPrintingDefaultsTitle(title));
  EXPECT_EQ(title, u"Printing Defaults");
  // Version 5.1: the system folder's module.
  qvplat::test::SetOsVersion(5, 1, 2600);
  ASSERT_TRUE(Qvpf::GetPrintingDefaultsTitle(title));
  EXPECT_EQ(title, u"Printing Defaults");
  // The MUI fallback of the configured id; ids that are not plain build no path.
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Control Panel\\Desktop", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &key, nullptr),
            ERROR_SUCCESS);
  // The passes share one registry value, each overwriting the last, and all run under the version
  // 5.1 set above.
  for (const auto& [id, found] : {std::pair<std::u16string, bool>{u"409", true}, {u"0411", false},
                                  {u"..\\..", false}, {u"04090", false}}) {
    // The size of a REG_SZ value is in bytes and includes the terminator: "409" is (3 + 1) * 2 =
    // 8.
    RegSetValueExW(key, u"MultiUILanguageID", 0, REG_SZ, reinterpret_cast<const BYTE*>(id.c_str()),
                   static_cast<DWORD>((id.size() + 1) * 2));
    EXPECT_EQ(Qvpf::GetPrintingDefaultsTitle(title), found) << qvplat::ToUtf8(id);
  }
  RegCloseKey(key);
}

// Builds a command line and splits it again, so the quoting is judged by the name that comes back.
// An inner quote must be escaped, and a backslash at the end must be doubled or it would escape
// the closing quote.
TEST_F(SystemHelpersTest, StatusProgramParametersSurviveTheSplitting) {
  EXPECT_EQ(Qvpf::CBidiExe::BuildParameters(u"A", true), u"\"A\" -u");
  for (const std::u16string name : {u"Office \"North\" 2", u"a\\\"b", u"ends\\"}) {
    // CommandLineToArgvW reads the first word as the program name under different quoting rules,
    // so a placeholder goes first and the printer name is argv[1].
    const std::u16string line = u"prog " + Qvpf::CBidiExe::BuildParameters(name, false);
    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(line.c_str(), &count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(std::u16string(argv[1]), name);
    LocalFree(argv);
  }
}

// The count goes from 0 to 2 and back to 0. A decrement at 0 reports failure and leaves the value
// there, still readable; a DWORD that went below would wrap to a huge count.
TEST_F(SystemHelpersTest, ReferenceCounterNeverGoesBelowZero) {
  const Qvpf::PrinterUserSubKey key{Printer(), Qvpf::kPrinterBidiKey};
  DWORD value = 0;
  EXPECT_FALSE(Qvpf::DecrementBidiReferenceCounter(key));
  EXPECT_TRUE(Qvpf::IncrementBidiReferenceCounter(key));
  EXPECT_TRUE(Qvpf::IncrementBidiReferenceCounter(key));
  ASSERT_TRUE(Qvpf::ReadBidiReferenceCounter(key, value));
  EXPECT_EQ(value, 2u);
  EXPECT_TRUE(Qvpf::DecrementBidiReferenceCounter(key));
  EXPECT_TRUE(Qvpf::DecrementBidiReferenceCounter(key));
  EXPECT_FALSE(Qvpf::DecrementBidiReferenceCounter(key));
  ASSERT_TRUE(Qvpf::ReadBidiReferenceCounter(key, value));
  EXPECT_EQ(value, 0u);
  // A value of another type is unreadable: counted as 0 by the increment.
  Qvpf::WritePrinterUserString(Printer(), Qvpf::kPrinterBidiKey, u"ReferenceCounter", u"5");
  EXPECT_FALSE(Qvpf::ReadBidiReferenceCounter(key, value));
  EXPECT_FALSE(Qvpf::DecrementBidiReferenceCounter(key));
  EXPECT_TRUE(Qvpf::IncrementBidiReferenceCounter(key));
  ASSERT_TRUE(Qvpf::ReadBidiReferenceCounter(key, value));
  EXPECT_EQ(value, 1u);
}

TEST_F(SystemHelpersTest, ShellExecuteStartsProgramsAndRecordsTheRest) {
  const std::string script = qvplat::HostPath(u"C:\\qvstatus.sh");
  const std::string log = qvplat::HostPath(u"C:\\args.txt");
  {
    // The script prints each argument in its own brackets, so a wrong split shows in the log. The
    // inner scope closes the file before it is run.
    std::ofstream out(script);
    out << "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done > '" << log << "'\n";
  }
  chmod(script.c_str(), 0755);
  HINSTANCE started = ShellExecuteW(nullptr, nullptr, u"C:\\qvstatus.sh", u"\"Office \\\"A\\\"\" -u", nullptr, SW_SHOW);
  // ShellExecuteW reports success by a value above 32; lower values are error codes.
  EXPECT_GT(reinterpret_cast<INT_PTR>(started), 32);
  // The program runs on its own, so the log is read only after it has ended.
  ASSERT_TRUE(qvplat::test::WaitForShellPrograms(10000));
  std::ifstream in(log);
  std::string args((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(args, "[Office \"A\"][-u]");
  EXPECT_EQ(reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, u"open", u"https://example.invalid/", u"", u"", SW_SHOW)),
            42);
  // The verb is refused although the same file was started above, and the refused call is still
  // recorded as the third.
  EXPECT_EQ(reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, u"print", u"C:\\qvstatus.sh", nullptr, nullptr, SW_SHOW)),
            SE_ERR_NOASSOC);
  const auto calls = qvplat::test::ShellExecuteCalls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_TRUE(calls[0].started);
  EXPECT_FALSE(calls[1].started);
  EXPECT_EQ(calls[2].verb, u"print");
}

TEST_F(SystemHelpersTest, PreferredUiLanguageIsTheConfiguredLocale) {
  HMODULE kernel = GetModuleHandleW(u"Kernel32.dll");
  ASSERT_NE(kernel, nullptr);
  ASSERT_NE(GetProcAddress(kernel, "GetUserPreferredUILanguages"), nullptr);
  ULONG count = 0, chars = 0;
  // A null buffer only asks for the size. The result is a list closed by an extra null: "en-US"
  // takes 5 characters, its terminator and the list's end make 7.
  ASSERT_TRUE(GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, nullptr, &chars));
  EXPECT_EQ(chars, 7u);
  char16_t buffer[8] = {};
  // Three characters cannot hold the seven needed, so the call must fail with the matching error
  // and not cut the list short.
  chars = 3;
  EXPECT_FALSE(GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, buffer, &chars));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  chars = 8;
  ASSERT_TRUE(GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, buffer, &chars));
  EXPECT_EQ(std::u16string(buffer), u"en-US");
}

}  // namespace
