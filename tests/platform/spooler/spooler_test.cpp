// The spooler's printers, access rights, drivers and ports.
#include <atomic>
#include <cstring>
#include <filesystem>
#include <map>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include "tests/platform/spooler/spooler_fixture.h"

namespace prntest {
namespace {

// Turns a null pointer into the text "(null)", because building a std::u16string from null is
// undefined. A field that is unexpectedly null then fails its comparison with readable text
// instead of crashing the test run.
std::u16string Str(const WCHAR* text) { return text ? std::u16string(text) : std::u16string(u"(null)"); }

// Splits a list of zero-terminated strings that ends with an empty string. The step is the length
// plus one: for "ab", "c" and the final zero, p moves by 3, then by 2, then stands on the zero and
// the loop ends. A null list gives an empty vector. The closing zero must be there, or the walk
// runs on past the list.
std::vector<std::u16string> MultiSz(const WCHAR* list) {
  std::vector<std::u16string> out;
  for (const WCHAR* p = list; p && *p; p += std::char_traits<char16_t>::length(p) + 1) out.emplace_back(p);
  return out;
}

TEST_F(SpoolerTest, GetPrinterReportsEveryLevelWithTheSizeQuery) {
  HANDLE printer = Open();
  ASSERT_NE(printer, nullptr);
  // Fixes the printer and leaves buffer, size and needed size to TwoCalls. The bytes it returns
  // must be kept in a named variable, as one and two are below: the structure at their start holds
  // pointers to strings in the same buffer, and they dangle once the buffer is gone.
  auto call = [&](DWORD level) {
    return TwoCalls([&](LPBYTE b, DWORD n, LPDWORD need) { return GetPrinterW(printer, level, b, n, need); });
  };

  auto one = call(1);
  const auto* i1 = reinterpret_cast<const PRINTER_INFO_1W*>(one.data());
  EXPECT_EQ(Str(i1->pName), kPrinter);
  // The description is three fields joined by commas. The last one is empty here, which is why the
  // expected text ends with a comma.
  EXPECT_EQ(Str(i1->pDescription), u"Test Printer,Test Driver PS,");

  auto two = call(2);
  const auto* i2 = reinterpret_cast<const PRINTER_INFO_2W*>(two.data());
  EXPECT_EQ(i2->pServerName, nullptr);
  EXPECT_EQ(Str(i2->pPrinterName), kPrinter);
  EXPECT_EQ(Str(i2->pPortName), kPort);
  EXPECT_EQ(Str(i2->pDriverName), kDriver);
  EXPECT_EQ(Str(i2->pPrintProcessor), u"winprint");
  EXPECT_EQ(Str(i2->pDatatype), u"RAW");
  EXPECT_EQ(i2->pDevMode, nullptr);
  // The whole mask is compared, so an additional attribute fails the test just as a missing one
  // does. Level 5 below tests a single bit instead.
  EXPECT_EQ(i2->Attributes,
            DWORD{PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_ENABLE_BIDI | PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS});
  // The strings lie inside the caller's buffer, after the structure.
  const BYTE* name = reinterpret_cast<const BYTE*>(i2->pPrinterName);
  EXPECT_GE(name, two.data() + sizeof(PRINTER_INFO_2W));
  EXPECT_LT(name, two.data() + two.size());

  auto four = call(4);
  EXPECT_EQ(Str(reinterpret_cast<const PRINTER_INFO_4W*>(four.data())->pPrinterName), kPrinter);
  auto five = call(5);
  const auto* i5 = reinterpret_cast<const PRINTER_INFO_5W*>(five.data());
  EXPECT_EQ(Str(i5->pPortName), kPort);
  EXPECT_TRUE(i5->Attributes & PRINTER_ATTRIBUTE_LOCAL);

  // With a null buffer a supported level would fail with ERROR_INSUFFICIENT_BUFFER.
  // ERROR_INVALID_LEVEL therefore shows that the level is judged before the size.
  DWORD needed = 0;
  EXPECT_FALSE(GetPrinterW(printer, 3, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
  // One byte short of the size is still too small.
  std::vector<BYTE> shortBuffer(five.size() - 1);
  EXPECT_FALSE(GetPrinterW(printer, 5, shortBuffer.data(), static_cast<DWORD>(shortBuffer.size()), &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  // After the failure needed holds the full size, not the one byte that was lacking, so a caller
  // can allocate that amount and call again. This also ties the size of the buffer from TwoCalls
  // to the exact need.
  EXPECT_EQ(needed, five.size());
}

TEST_F(SpoolerTest, OpenPrinterFindsNamesWithoutRegardToCase) {
  EXPECT_NE(Open(0, u"test PRINTER"), nullptr);
  // A printer may also be named with its server in front. The prefix is built from this computer's
  // own name at run time, so the test does not depend on the machine it runs on.
  std::u16string full = u"\\\\" + qvplat::ComputerName() + u"\\Test Printer";
  EXPECT_NE(Open(0, full.c_str()), nullptr);

  // Starts with a value that is not null, so that the null check below proves the failed open
  // wrote to the handle. Had it started as null, that check would pass even if nothing was stored.
  HANDLE handle = reinterpret_cast<HANDLE>(1);
  EXPECT_FALSE(OpenPrinterW(u"No Such Printer", &handle, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
  EXPECT_EQ(handle, nullptr);
  // The part after the server name is an existing printer, so it is the foreign server name that
  // makes this open fail.
  EXPECT_FALSE(OpenPrinterW(u"\\\\OTHERHOST\\Test Printer", &handle, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));

  // The local server itself.
  HANDLE server = nullptr;
  // A null name opens the server, and the handle is real although no printer stands behind it.
  // GetPrinterW has to be tried before the close: afterwards ERROR_INVALID_HANDLE would tell no
  // more than that the handle was closed.
  ASSERT_TRUE(OpenPrinterW(static_cast<LPWSTR>(nullptr), &server, nullptr));
  DWORD needed = 0;
  EXPECT_FALSE(GetPrinterW(server, 2, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_TRUE(ClosePrinter(server));
  // The first close ended the handle's life, so a second close of the same value is reported as an
  // error and not quietly accepted.
  EXPECT_FALSE(ClosePrinter(server));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(SpoolerTest, AccessRightsFollowTheUserAndTheRequest) {
  // One combination of user and requested access. canWrite is the expected outcome for both
  // SetPrinterDataW and SetPrinterW, and it is not looked at when opens is false, because the loop
  // moves on before any write.
  struct Case {
    bool administrator;
    ACCESS_MASK access;  // 0: no PRINTER_DEFAULTS
    bool opens;
    bool canWrite;
  };
  // Both the user and the request limit a handle. An administrator who asks for nothing or for
  // PRINTER_ACCESS_USE gets a handle that cannot write, and a plain user who asks for
  // administration is refused at the open instead of receiving a weaker handle.
  const Case cases[] = {
      {true, 0, true, false},
      {true, PRINTER_ACCESS_USE, true, false},
      {true, PRINTER_ACCESS_ADMINISTER, true, true},
      {true, PRINTER_ALL_ACCESS, true, true},
      {true, 0x10000000 /* GENERIC_ALL */, true, true},
      {false, 0, true, false},
      {false, PRINTER_ACCESS_USE, true, false},
      {false, PRINTER_ACCESS_ADMINISTER, false, false},
      {false, PRINTER_ALL_ACCESS, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "administrator " << c.administrator << " access " << std::hex << c.access);
    // The rights have to be in place before Open, since the row also describes whether the open
    // itself succeeds.
    qvplat::test::SetSpoolerRights({c.administrator, false});
    HANDLE printer = Open(c.access);
    EXPECT_EQ(printer != nullptr, c.opens);
    if (!printer) {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
      continue;
    }
    DWORD value = 7;
    // SetPrinterDataW returns its error code directly, unlike SetPrinterW below, which returns a
    // BOOL. The final 4 is the size of the DWORD in bytes.
    DWORD rc = SetPrinterDataW(printer, u"Probe", REG_DWORD, reinterpret_cast<LPBYTE>(&value), 4);
    EXPECT_EQ(rc, c.canWrite ? DWORD{ERROR_SUCCESS} : DWORD{ERROR_ACCESS_DENIED});
    // Reading needs no more than use.
    DWORD type = 0, needed = 0;
    // The exact result is left open on purpose: "Probe" exists only once a row with write access
    // has stored it, and the null buffer may be too small for it. What counts is that the read is
    // not denied.
    EXPECT_NE(GetPrinterDataW(printer, u"Probe", &type, nullptr, 0, &needed), DWORD{ERROR_ACCESS_DENIED});
    PRINTER_INFO_4W info4 = {nullptr, nullptr, 0};
    // Comparing with FALSE turns the BOOL into a bool, so any nonzero success value matches
    // canWrite.
    EXPECT_EQ(SetPrinterW(printer, 4, reinterpret_cast<LPBYTE>(&info4), 0) != FALSE, c.canWrite);
  }
}

TEST_F(SpoolerTest, EnumPrintersListsLocalPrintersInTheirOrder) {
  // Zeroing the record leaves the optional pointers null, and name, port and driver are enough to
  // add a printer. The casts drop const because the Win32 structure declares its strings as
  // writable.
  PRINTER_INFO_2W info = {};
  info.pPrinterName = const_cast<LPWSTR>(u"Second Printer");
  info.pPortName = const_cast<LPWSTR>(kPort);
  info.pDriverName = const_cast<LPWSTR>(kDriver);
  HANDLE added = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
  ASSERT_NE(added, nullptr);
  // AddPrinterW returns an open handle to the new printer. Closing it frees the handle and leaves
  // the printer installed, as the listing below relies on.
  ClosePrinter(added);
  // The same name again, in other letters.
  info.pPrinterName = const_cast<LPWSTR>(u"SECOND printer");
  EXPECT_EQ(AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info)), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINTER_ALREADY_EXISTS));

  DWORD needed = 0, count = 0;
  EXPECT_FALSE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 4, nullptr, 0, &needed, &count));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  // A lower bound is used because the printers' names follow the two fixed records in the same
  // buffer, and the total depends on their length.
  EXPECT_GE(needed, 2 * sizeof(PRINTER_INFO_4W));
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 4, buffer.data(), needed, &needed, &count));
  // This must stop the test when it fails, since records[1] is read below and would lie outside
  // the returned records if there were just one.
  ASSERT_EQ(count, 2u);
  const auto* records = reinterpret_cast<const PRINTER_INFO_4W*>(buffer.data());
  EXPECT_EQ(Str(records[0].pPrinterName), kPrinter);
  EXPECT_EQ(Str(records[1].pPrinterName), u"Second Printer");
  EXPECT_EQ(records[1].pServerName, nullptr);

  // No connections to other computers' printers.
  EXPECT_TRUE(EnumPrintersW(PRINTER_ENUM_CONNECTIONS, nullptr, 4, nullptr, 0, &needed, &count));
  EXPECT_EQ(needed, 0u);
  EXPECT_EQ(count, 0u);

  // Deleting a printer needs administrative access, so the handle is opened with
  // PRINTER_ALL_ACCESS instead of the default.
  HANDLE second = Open(PRINTER_ALL_ACCESS, u"Second Printer");
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(DeletePrinter(second));
  EXPECT_EQ(Open(0, u"Second Printer"), nullptr);
  // The handle outlives the printer but finds nothing.
  EXPECT_FALSE(GetPrinterW(second, 4, nullptr, 0, &needed));
  // The error concerns the name and not the handle: the handle is still open, but the printer it
  // refers to can no longer be found.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
}

TEST_F(SpoolerTest, AddPrinterChecksItsParts) {
  struct Case {
    const WCHAR* name;
    const WCHAR* port;
    const WCHAR* driver;
    DWORD error;
  };
  // Each row spoils one part and keeps the other two valid, so the expected error can come from
  // that part alone. A backslash divides server from printer in a full name, and a comma divides
  // the fields of the level 1 description.
  const Case cases[] = {
      {u"", kPort, kDriver, ERROR_INVALID_PRINTER_NAME},
      {u"With\\Backslash", kPort, kDriver, ERROR_INVALID_PRINTER_NAME},
      {u"With,Comma", kPort, kDriver, ERROR_INVALID_PRINTER_NAME},
      {u"Fine", u"NOPORT:", kDriver, ERROR_UNKNOWN_PORT},
      {u"Fine", kPort, u"No Driver", ERROR_UNKNOWN_PRINTER_DRIVER},
  };
  for (const Case& c : cases) {
    PRINTER_INFO_2W info = {};
    info.pPrinterName = const_cast<LPWSTR>(c.name);
    info.pPortName = const_cast<LPWSTR>(c.port);
    info.pDriverName = const_cast<LPWSTR>(c.driver);
    EXPECT_EQ(AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info)), nullptr);
    EXPECT_EQ(GetLastError(), c.error) << U8(c.name);
  }
  // The same call with good parts, made as a plain user. The name is still free, because the rows
  // above that used it failed, so the missing right is the sole reason for the refusal.
  qvplat::test::SetSpoolerRights({false, false});
  PRINTER_INFO_2W info = {};
  info.pPrinterName = const_cast<LPWSTR>(u"Fine");
  info.pPortName = const_cast<LPWSTR>(kPort);
  info.pDriverName = const_cast<LPWSTR>(kDriver);
  EXPECT_EQ(AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info)), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST_F(SpoolerTest, DevmodesOfLevelsTwoEightAndNineStayApart) {
  HANDLE admin = Open(PRINTER_ALL_ACCESS);
  ASSERT_NE(admin, nullptr);
  // Builds a DEVMODEW followed by extra bytes of driver data. The buffer is first filled with 0xA5
  // and then the structure part is zeroed, which leaves the marker in the driver data. dmSize and
  // dmDriverExtra must both be right, since together they tell a reader how many bytes belong to
  // the record.
  auto makeDevmode = [](SHORT paper, WORD extra) {
    std::vector<BYTE> bytes(sizeof(DEVMODEW) + extra, 0xA5);
    auto* dm = reinterpret_cast<DEVMODEW*>(bytes.data());
    std::memset(dm, 0, sizeof(DEVMODEW));
    dm->dmSize = sizeof(DEVMODEW);
    dm->dmDriverExtra = extra;
    dm->dmPaperSize = paper;
    return bytes;
  };
  // Returns the paper size found at a level, or -1 when the level has no devmode. Level 9 is read
  // through PRINTER_INFO_8W, which works because both structures consist of one devmode pointer.
  // With 16 bytes of driver data extra[15] is checked, so a copy that ends early is noticed.
  auto paperOf = [&](HANDLE h, DWORD level) -> int {
    auto buffer = TwoCalls([&](LPBYTE b, DWORD n, LPDWORD need) { return GetPrinterW(h, level, b, n, need); });
    const DEVMODEW* dm = level == 2 ? reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data())->pDevMode
                                    : reinterpret_cast<const PRINTER_INFO_8W*>(buffer.data())->pDevMode;
    if (!dm) return -1;
    const BYTE* extra = reinterpret_cast<const BYTE*>(dm) + dm->dmSize;
    EXPECT_TRUE(dm->dmDriverExtra == 0 || extra[dm->dmDriverExtra - 1] == 0xA5);
    return dm->dmPaperSize;
  };
  auto global = makeDevmode(DMPAPER_A4, 16);
  PRINTER_INFO_8W info8 = {reinterpret_cast<DEVMODEW*>(global.data())};
  ASSERT_TRUE(SetPrinterW(admin, 8, reinterpret_cast<LPBYTE>(&info8), 0));
  EXPECT_EQ(paperOf(admin, 8), DMPAPER_A4);
  // Setting level 8 does not create a per-user devmode, so level 9 stays empty and level 2 falls
  // back to the global one.
  EXPECT_EQ(paperOf(admin, 9), -1);
  EXPECT_EQ(paperOf(admin, 2), DMPAPER_A4);

  // A user without administrator rights sets the per-user devmode only.
  qvplat::test::SetSpoolerRights({false, false});
  // Opened after the rights were lowered and without asking for access, so this handle carries
  // what a plain user gets.
  HANDLE user = Open();
  auto mine = makeDevmode(DMPAPER_LETTER, 4);
  PRINTER_INFO_9W info9 = {reinterpret_cast<DEVMODEW*>(mine.data())};
  EXPECT_TRUE(SetPrinterW(user, 9, reinterpret_cast<LPBYTE>(&info9), 0));
  EXPECT_FALSE(SetPrinterW(user, 8, reinterpret_cast<LPBYTE>(&info8), 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(paperOf(user, 9), DMPAPER_LETTER);
  // Still A4: the Letter devmode just stored at level 9 did not reach the global one.
  EXPECT_EQ(paperOf(user, 8), DMPAPER_A4);
  // Level 2 shows the user's own devmode when there is one.
  EXPECT_EQ(paperOf(user, 2), DMPAPER_LETTER);
  // A null devmode at level 9 removes the user's own setting. Level 2 then shows the global A4
  // again instead of reporting no devmode.
  PRINTER_INFO_9W none = {nullptr};
  EXPECT_TRUE(SetPrinterW(user, 9, reinterpret_cast<LPBYTE>(&none), 0));
  EXPECT_EQ(paperOf(user, 2), DMPAPER_A4);
}

// The spooler keeps the records it read while the registry stays as it
// was: a change by another process, a change of a driver's key and a change
// of the user each show in the next read.
TEST_F(SpoolerTest, KeptRecordsFollowChangesOfOtherProcessesAndUsers) {
  HANDLE printer = Open(PRINTER_ALL_ACCESS);
  ASSERT_NE(printer, nullptr);
  // Makes a fresh read at each call. Where the result is used as a temporary, it lives until the
  // end of the full expression, and Str copies the text within that time.
  auto level2 = [&] {
    return TwoCalls([&](LPBYTE b, DWORD n, LPDWORD need) { return GetPrinterW(printer, 2, b, n, need); });
  };
  auto helpFile = [&] {
    auto buffer =
        TwoCalls([&](LPBYTE b, DWORD n, LPDWORD need) { return GetPrinterDriverW(printer, nullptr, 3, b, n, need); });
    return Str(reinterpret_cast<const DRIVER_INFO_3W*>(buffer.data())->pHelpFile);
  };
  EXPECT_EQ(Str(reinterpret_cast<const PRINTER_INFO_2W*>(level2().data())->pLocation), u"");
  // Two reads before the change give the spooler a record to keep and to answer from. Without them
  // the reads after the child's change could not show that a kept record is replaced.
  const std::u16string oldHelp = helpFile();
  EXPECT_EQ(helpFile(), oldHelp);

  // The child has its own copy of this process's memory, so nothing it does there reaches the
  // records kept here. The registry is what carries its change back to the parent.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Writes one string value and reports success. It opens the key without creating it, so a
    // wrong path fails. The size is in bytes and includes the final zero: "Upstairs" has 8
    // characters, which gives (8 + 1) * 2 = 18.
    auto set = [](const std::u16string& path, const char16_t* name, const std::u16string& text) {
      HKEY key = nullptr;
      if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return false;
      const LONG rc = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                     static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)));
      RegCloseKey(key);
      return rc == ERROR_SUCCESS;
    };
    const bool ok =
        set(std::u16string(u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\") + kPrinter, u"Location",
            u"Upstairs") &&
        set(std::u16string(u"SYSTEM\\CurrentControlSet\\Control\\Print\\Environments\\Windows x64\\Drivers\\"
                           u"Version-3\\") +
                kDriver,
            u"Help File", u"other.chm");
    // Leaves at once, without exit handlers or the flushing of output buffers inherited from the
    // parent. A plain return would let the child carry on with the remaining tests.
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  // Waiting makes sure both values are written before the parent reads again. The next check tells
  // a normal exit with status 0 from a crash or a failed write.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(Str(reinterpret_cast<const PRINTER_INFO_2W*>(level2().data())->pLocation), u"Upstairs");
  EXPECT_NE(helpFile(), oldHelp);
  // The registry received a bare name but the driver record gives a path, so the part after the
  // last backslash is compared.
  EXPECT_EQ(helpFile().substr(helpFile().rfind(u'\\') + 1), u"other.chm");

  // A devmode of this user's own, then another user, who has none.
  std::vector<BYTE> mine(sizeof(DEVMODEW), 0);
  auto* dm = reinterpret_cast<DEVMODEW*>(mine.data());
  dm->dmSize = sizeof(DEVMODEW);
  dm->dmPaperSize = DMPAPER_LETTER;
  PRINTER_INFO_9W info9 = {dm};
  ASSERT_TRUE(SetPrinterW(printer, 9, reinterpret_cast<LPBYTE>(&info9), 0));
  // Kept in a variable because seen points into this buffer and is used in the checks that follow.
  const std::vector<BYTE> kept = level2();
  const DEVMODEW* seen = reinterpret_cast<const PRINTER_INFO_2W*>(kept.data())->pDevMode;
  ASSERT_NE(seen, nullptr);
  EXPECT_EQ(seen->dmPaperSize, DMPAPER_LETTER);
  qvplat::test::SetUserName(u"another");
  auto other = level2();
  seen = reinterpret_cast<const PRINTER_INFO_2W*>(other.data())->pDevMode;
  // Either outcome is right for the second user: no devmode at all, or one with a different paper.
  // What must not appear is the Letter setting stored for the first user.
  EXPECT_TRUE(seen == nullptr || seen->dmPaperSize != DMPAPER_LETTER);
}

TEST_F(SpoolerTest, GetPrinterDriverGivesFullPathsInTheDriverFolder) {
  HANDLE printer = Open();
  ASSERT_NE(printer, nullptr);
  auto one =
      TwoCalls([&](LPBYTE b, DWORD n, LPDWORD need) { return GetPrinterDriverW(printer, nullptr, 1, b, n, need); });
  EXPECT_EQ(Str(reinterpret_cast<const DRIVER_INFO_1W*>(one.data())->pName), kDriver);

  auto three =
      TwoCalls([&](LPBYTE b, DWORD n, LPDWORD need) { return GetPrinterDriverW(printer, nullptr, 3, b, n, need); });
  const auto* d3 = reinterpret_cast<const DRIVER_INFO_3W*>(three.data());
  // The driver folder depends on the environment and on the driver version, hence x64 and 3. The
  // expected paths below are this prefix plus the bare file name.
  const std::u16string folder = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\";
  EXPECT_EQ(d3->cVersion, 3u);
  EXPECT_EQ(Str(d3->pEnvironment), u"Windows x64");
  EXPECT_EQ(Str(d3->pDriverPath), folder + u"drv.dll");
  EXPECT_EQ(Str(d3->pDataFile), folder + u"model.ppd");
  EXPECT_EQ(Str(d3->pConfigFile), folder + u"ui.dll");
  EXPECT_EQ(Str(d3->pHelpFile), folder + u"help.chm");
  EXPECT_EQ(Str(d3->pMonitorName), u"Test Language Monitor");
  EXPECT_EQ(d3->pDefaultDataType, nullptr);
  const auto dependent = MultiSz(d3->pDependentFiles);
  // Must hold before the list is indexed. Entry 1 is checked further down by reading the copied
  // file, which proves that the path leads to real contents.
  ASSERT_EQ(dependent.size(), 3u);
  EXPECT_EQ(dependent[0], folder + u"model.cfg");
  EXPECT_EQ(dependent[2], folder + u"help.chm");
  // The files were copied there.
  EXPECT_EQ(ReadHostFile(qvplat::HostPath(dependent[1])), "contents of model.kwl");

  auto two =
      TwoCalls([&](LPBYTE b, DWORD n, LPDWORD need) { return GetPrinterDriverW(printer, nullptr, 2, b, n, need); });
  EXPECT_EQ(Str(reinterpret_cast<const DRIVER_INFO_2W*>(two.data())->pConfigFile), folder + u"ui.dll");

  // The narrow form: the same paths in the ANSI code page.
  auto narrow =
      TwoCalls([&](LPBYTE b, DWORD n, LPDWORD need) { return GetPrinterDriverA(printer, nullptr, 3, b, n, need); });
  const auto* a3 = reinterpret_cast<const DRIVER_INFO_3A*>(narrow.data());
  // The narrow list also consists of several strings, and EXPECT_STREQ stops at the first zero, so
  // this compares its first entry.
  EXPECT_STREQ(a3->pDependentFiles, "C:\\Windows\\System32\\spool\\drivers\\x64\\3\\model.cfg");
  EXPECT_STREQ(a3->pDataFile, "C:\\Windows\\System32\\spool\\drivers\\x64\\3\\model.ppd");

  DWORD needed = 0;
  // No driver is installed for this environment. The error names the driver although the buffer is
  // null, so the lookup comes before any question of size.
  EXPECT_FALSE(GetPrinterDriverW(printer, u"Windows NT x86", 3, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNKNOWN_PRINTER_DRIVER));

  auto directory = TwoCalls(
      [&](LPBYTE b, DWORD n, LPDWORD need) { return GetPrinterDriverDirectoryW(nullptr, nullptr, 1, b, n, need); });
  // The directory call gives the folder of the environment, without the version and without a
  // final backslash. DriverFolder goes one level deeper and includes the version, so it needs just
  // the backslash to equal folder.
  EXPECT_EQ(Str(reinterpret_cast<const WCHAR*>(directory.data())), u"C:\\Windows\\System32\\spool\\drivers\\x64");
  EXPECT_EQ(Str(qvplat::DriverFolder().c_str()) + u"\\", folder);
}

TEST_F(SpoolerTest, AddPrinterDriverRefusesMissingFilesAndBadRecords) {
  // One record serves the whole test and is changed step by step, so the outcome of each call can
  // be traced to the last change.
  DRIVER_INFO_3W driver = {};
  driver.cVersion = 3;
  driver.pName = const_cast<LPWSTR>(u"Other Driver");
  driver.pDriverPath = const_cast<LPWSTR>(u"C:\\model\\drv.dll");
  driver.pDataFile = const_cast<LPWSTR>(u"C:\\model\\missing.ppd");
  driver.pConfigFile = const_cast<LPWSTR>(u"C:\\model\\ui.dll");
  EXPECT_FALSE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&driver)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

  // Bare names are taken from the driver folder, where the first driver put them.
  driver.pDataFile = const_cast<LPWSTR>(u"model.ppd");
  EXPECT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&driver))) << GetLastError();

  driver.pEnvironment = const_cast<LPWSTR>(u"Windows 4.0");
  EXPECT_FALSE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&driver)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ENVIRONMENT));
  // Back to the default environment, or the next call would fail for the environment and not for
  // the missing configuration file.
  driver.pEnvironment = nullptr;
  driver.pConfigFile = nullptr;
  EXPECT_FALSE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&driver)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

  // The fixture's printer uses this driver, so it cannot be deleted. The second driver has no
  // printer and goes, and its name is matched without regard to case.
  EXPECT_FALSE(DeletePrinterDriverW(nullptr, nullptr, kDriver));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINTER_DRIVER_IN_USE));
  EXPECT_TRUE(DeletePrinterDriverW(nullptr, nullptr, u"other DRIVER"));
}

TEST_F(SpoolerTest, PortsOfTheThreeMonitors) {
  qvplat::SpoolerPort usb;
  usb.name = u"USB001";
  ASSERT_TRUE(qvplat::AddSpoolerPort(usb));
  qvplat::SpoolerPort tcp;
  tcp.name = u"IP_printer.example";
  tcp.address = u"192.168.7.8";
  tcp.portNumber = 9101;
  ASSERT_TRUE(qvplat::AddSpoolerPort(tcp));
  // The third port goes through the Win32 call, which names its monitor explicitly, while the
  // first two use the platform's own AddSpoolerPort.
  PORT_INFO_1W lpt = {const_cast<LPWSTR>(u"LPT1:")};
  ASSERT_TRUE(AddPortExW(nullptr, 1, reinterpret_cast<LPBYTE>(&lpt), u"Local Port"));
  EXPECT_FALSE(qvplat::AddSpoolerPort(usb));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));

  DWORD needed = 0, count = 0;
  EXPECT_FALSE(EnumPortsW(nullptr, 2, nullptr, 0, &needed, &count));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(EnumPortsW(nullptr, 2, buffer.data(), needed, &needed, &count));
  // The three ports added here and the one the fixture's printer uses.
  ASSERT_EQ(count, 4u);
  const auto* ports = reinterpret_cast<const PORT_INFO_2W*>(buffer.data());
  std::map<std::u16string, std::u16string> monitors;
  // Collected by name so that the checks do not depend on the order of the ports. A port that is
  // missing yields an empty monitor name, which fails its comparison.
  for (DWORD i = 0; i < count; ++i) monitors[Str(ports[i].pPortName)] = Str(ports[i].pMonitorName);
  EXPECT_EQ(monitors[kPort], u"TCPMON.DLL");
  EXPECT_EQ(monitors[u"IP_printer.example"], u"TCPMON.DLL");
  EXPECT_EQ(monitors[u"USB001"], u"USBMON.DLL");
  EXPECT_EQ(monitors[u"LPT1:"], u"localspl.dll");

  std::u16string address;
  DWORD number = 0;
  ASSERT_TRUE(qvplat::GetTcpPortAddress(kPort, &address, &number));
  EXPECT_EQ(address, u"10.0.0.5");
  EXPECT_EQ(number, 9100u);
  ASSERT_TRUE(qvplat::GetTcpPortAddress(u"IP_printer.example", &address, &number));
  EXPECT_EQ(address, u"192.168.7.8");
  EXPECT_EQ(number, 9101u);
  // A USB port has no network address, so the call fails instead of returning an empty one.
  EXPECT_FALSE(qvplat::GetTcpPortAddress(u"USB001", &address, &number));

  // The status travels from SetPortW to GetSpoolerPortStatus by port name, so setting it for a
  // name that was never added ends in ERROR_UNKNOWN_PORT.
  PORT_INFO_3W status = {PORT_STATUS_PAPER_OUT, nullptr, PORT_STATUS_TYPE_WARNING};
  EXPECT_TRUE(SetPortW(nullptr, u"USB001", 3, reinterpret_cast<LPBYTE>(&status)));
  qvplat::SpoolerPortStatus seen;
  ASSERT_TRUE(qvplat::GetSpoolerPortStatus(u"USB001", &seen));
  EXPECT_EQ(seen.status, DWORD{PORT_STATUS_PAPER_OUT});
  EXPECT_EQ(seen.severity, DWORD{PORT_STATUS_TYPE_WARNING});
  EXPECT_FALSE(SetPortW(nullptr, u"USB999", 3, reinterpret_cast<LPBYTE>(&status)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNKNOWN_PORT));

  // The port is busy because a printer prints to it. LPT1: has no printer and can be deleted.
  EXPECT_FALSE(DeletePortW(nullptr, nullptr, kPort));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BUSY));
  EXPECT_TRUE(DeletePortW(nullptr, nullptr, u"LPT1:"));
}

// A port's status, severity and text are one state: a reader on another
// thread sees the pair one SetPortW call set, never the status of one call
// with the severity of the other.
TEST_F(SpoolerTest, APortsStatusAndSeverityAreSetAndReadTogether) {
  qvplat::SpoolerPort usb;
  usb.name = u"USB001";
  ASSERT_TRUE(qvplat::AddSpoolerPort(usb));
  std::atomic<bool> done{false};
  std::thread setter([&] {
    // Odd rounds set paper out with a warning, even rounds offline with an error. The two pairs
    // have no value in common, so a reader that sees paper out with an error has caught halves of
    // two calls.
    for (int i = 0; i < 300; ++i) {
      PORT_INFO_3W info = i % 2 ? PORT_INFO_3W{PORT_STATUS_PAPER_OUT, nullptr, PORT_STATUS_TYPE_WARNING}
                                : PORT_INFO_3W{PORT_STATUS_OFFLINE, nullptr, PORT_STATUS_TYPE_ERROR};
      EXPECT_TRUE(SetPortW(nullptr, u"USB001", 3, reinterpret_cast<LPBYTE>(&info)));
    }
    done = true;
  });
  int mixed = 0, reads = 0;
  // Reads for as long as the setter runs, so the number of reads varies with scheduling. The
  // failure message gives it to show how many chances there were to catch a mixed pair.
  while (!done) {
    qvplat::SpoolerPortStatus seen;
    ASSERT_TRUE(qvplat::GetSpoolerPortStatus(u"USB001", &seen));
    ++reads;
    if (seen.status == 0) continue;  // before the first call
    const bool paperOut = seen.status == PORT_STATUS_PAPER_OUT && seen.severity == PORT_STATUS_TYPE_WARNING;
    const bool offline = seen.status == PORT_STATUS_OFFLINE && seen.severity == PORT_STATUS_TYPE_ERROR;
    if (!paperOut && !offline) ++mixed;
  }
  // The thread uses done by reference, so it has to end before that variable goes out of scope.
  // Destroying a thread that was not joined would also terminate the program.
  setter.join();
  EXPECT_EQ(mixed, 0) << "of " << reads << " reads";
}

}  // namespace
}  // namespace prntest
