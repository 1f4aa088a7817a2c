// prnhost ui sheet, ui caps and bidi over the installed sample printer.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/internal.h"
#include "platform/win32.h"
#include "tests/host/host_tool_fixture.h"
#include "tests/support/platform_fixture.h"
#include "tests/support/sample_printer.h"

namespace {

// Drives property sheets, capability queries and the status program through the host tool and
// reads the trace each command prints. Where the trace is not proof enough, the tests look at what
// was left behind: files in the user's temporary folder, the devmode the spooler returns, the size
// of a raw file, or the arguments a started program received. The fixture adds nothing to its
// base, so the tests start from the sample printer, and the PCL test installs its own model first.
class UiSheetCommandTest : public prntest::HostToolSampleSheetTest {};

TEST_F(UiSheetCommandTest, TwoDocumentSheetsCountUpAndDown) {
  const std::string out = RunOk("ui sheet " + printer_ + " --kind document --sheets 2");
  // Error 87 is the system's invalid parameter code, so a wrong version has to be refused with a
  // reason, not just with 0.
  EXPECT_NE(out.find("bad version: 0 error 87"), std::string::npos) << out;
  EXPECT_NE(out.find("CommonUIProp: 0x00000000 items 0"), std::string::npos) << out;
  // The counter is shared by the document sheets: it reads 1 and 2 as they open, then 1 and 0 as
  // they are destroyed.
  EXPECT_NE(out.find("sheet 1 INIT: 0 pages 11\nReferenceCounter 1\n"), std::string::npos) << out;
  EXPECT_NE(out.find("sheet 2 INIT: 0 pages 11\nReferenceCounter 2\n"), std::string::npos) << out;
  EXPECT_NE(out.find("sheet 1 GET_INFO_HEADER: 0 title \"OEM UI Page\""), std::string::npos) << out;
  // The second sheet opens over the first one's window and closes before
  // it. The plug-in's own tabs hide the core's tree page.
  EXPECT_NE(out.find("sheet 1 GET_INFO_HEADER: 0 title \"OEM UI Page\"\nsheet 1 shown: 11 tabs\n"
                     "page 1 Basic template 1100 module QVC4510R.DLL\n"
                     "page 1 Layout template 1200 module QVC4510R.DLL\n"
                     "page 1 Tray/Output template 3400 module QVC4510R.DLL\n"
                     "page 1 Paper/Output template 3000 module QVC4510R.DLL\n"
                     "page 1 Finishing template 1300 module QVC4510R.DLL\n"
                     "page 1 Special Pages template 5000 module QVC4510R.DLL\n"
                     "page 1 Graphics template 3300 module QVC4510R.DLL\n"
                     "page 1 Color template 6000 module QVC4510R.DLL\n"
                     "page 1 Watermark/Form template 9140 module QVC4510R.DLL\n"
                     "page 1 Advanced template 0 module prnhost\n"
                     "page 1 Fax template 1250 module QVC4510R.DLL\nsheet 2 INIT"),
            std::string::npos)
      << out;
  // One fragment spans the end of sheet 2 and the start of sheet 1's closing, because separate
  // searches would not prove that order.
  EXPECT_NE(out.find("sheet 2 SET_RESULT: 0 result 0x00000000\nsheet 2 DESTROY: 0\nReferenceCounter 1\n"
                     "sheet 1 SET_RESULT"),
            std::string::npos)
      << out;
  // The counter is printed twice after the last destroy and has to read 0 both times, so nothing
  // may count it down again.
  EXPECT_NE(out.find("sheet 1 DESTROY: 0\nReferenceCounter 0\nReferenceCounter 0\n"), std::string::npos) << out;
}

TEST_F(UiSheetCommandTest, ApplicationSheetKeepsItsOwnTemporaryFile) {
  const std::string first = Root() + "/first.dm", second = Root() + "/second.dm";
  RunOk("ui sheet " + printer_ + " --kind document --out '" + first + "'");
  // Lists the user's temporary folder under the test root; the iterator throws if that folder does
  // not exist. Its order is unspecified, which does not matter while the folder holds a single
  // file.
  auto tempFiles = [&] {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Root() + "/drive_c/Users/" +
                                                                 qvplat::ToUtf8(qvplat::UserName()) +
                                                                 "/AppData/Local/Temp"))
      names.push_back(entry.path().filename().string());
    return names;
  };
  const auto made = tempFiles();
  // This has to be fatal, since front() on an empty vector is undefined.
  ASSERT_EQ(made.size(), 1u);
  // Searching backwards from position 0 can match only there, so this tests that the name begins
  // with qv.
  EXPECT_EQ(made.front().rfind("qv", 0), 0u);
  // The devmode names that file now: the next sheet writes it again.
  RunOk("ui sheet " + printer_ + " --kind document --in '" + first + "' --out '" + second + "'");
  // An equal list means that the second run neither added a file nor replaced the first by one of
  // another name.
  EXPECT_EQ(tempFiles(), made);
  EXPECT_TRUE(std::filesystem::exists(second));
}

// Level 9 of the printer information is the user's own default devmode, which stays null until
// something stores one. The lambda asks the spooler directly, so the result does not rest on the
// command's own report.
TEST_F(UiSheetCommandTest, PrintingPreferencesAreStoredAsTheUsersDevmode) {
  auto userDevmode = [] {
    HANDLE printer = nullptr;
    if (!OpenPrinterW(const_cast<LPWSTR>(u"QV Color MFP C4510 PS"), &printer, nullptr)) return false;
    // The first call passes no buffer and serves only to learn the size. If it reports nothing,
    // needed stays 0 and the size check below gives false.
    DWORD needed = 0;
    GetPrinterW(printer, 9, nullptr, 0, &needed);
    std::vector<BYTE> info(needed);
    // The order matters: the size is checked first and the call has to succeed before the buffer
    // is read as a PRINTER_INFO_9W.
    const bool found = needed >= sizeof(PRINTER_INFO_9W) && GetPrinterW(printer, 9, info.data(), needed, &needed) &&
                       reinterpret_cast<PRINTER_INFO_9W*>(info.data())->pDevMode != nullptr;
    ClosePrinter(printer);
    return found;
  };
  // Without this check, a devmode that was there from the start would let the last expectation
  // pass.
  EXPECT_FALSE(userDevmode());
  const std::string out = RunOk("ui sheet " + printer_ + " --kind document --user-default --no-permission");
  EXPECT_NE(out.find("sheet 1 SET_RESULT: 0 result 0x00000000"), std::string::npos) << out;
  EXPECT_TRUE(userDevmode());
}

TEST_F(UiSheetCommandTest, DeviceSheetLeavesTheCounterAlone) {
  const std::string out = RunOk("ui sheet " + printer_ + " --kind device");
  // A device sheet shows no counter value at all, unlike a document sheet, which would read 1
  // here.
  EXPECT_NE(out.find("sheet 1 INIT: 0 pages 2\nReferenceCounter none\n"), std::string::npos) << out;
  // The device settings' tree page is the platform's own template.
  EXPECT_NE(out.find("page 1 Configuration template 1400 module QVC4510R.DLL\n"
                     "page 1 Device Settings template 0 module prnhost\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("sheet 1 SET_RESULT: 0 result 0x00000000"), std::string::npos) << out;
}

TEST_F(UiSheetCommandTest, LastReleaseEndsASheetWithoutDestroy) {
  const std::string out = RunOk("ui sheet " + printer_ + " --kind document --no-destroy");
  // The missing line shows that the option took effect; otherwise the final 0 could come from an
  // ordinary destroy.
  EXPECT_EQ(out.find("DESTROY"), std::string::npos) << out;
  EXPECT_NE(out.find("ReferenceCounter 1\n"), std::string::npos) << out;
  // The object's last release ended the sheet.
  EXPECT_EQ(out.substr(out.size() - 19), "ReferenceCounter 0\n") << out;
}

TEST_F(UiSheetCommandTest, CapabilityCountAndList) {
  const std::string out = RunOk("ui caps " + printer_ + " DC_PAPERNAMES");
  EXPECT_NE(out.find("DeviceCapabilities DC_PAPERNAMES count: "), std::string::npos) << out;
  const std::string bins = RunOk("ui caps " + printer_ + " DC_BINS");
  // 0x80004001 is E_NOTIMPL: the plug-in leaves this query unanswered on the PostScript sample,
  // and the command reports that without failing.
  EXPECT_NE(bins.find("DeviceCapabilities DC_BINS count: 0x80004001"), std::string::npos) << bins;
}

TEST_F(UiSheetCommandTest, PclModelListsResolutionsAndBins) {
  RunOk("install --model '" + (build_ / "samples" / "qvp4510").string() + "' --plugins '" +
        (build_ / "plugins").string() + "'");
  // The inherited printer_ names the other sample, so the PCL printer is selected by its own name.
  const std::string pcl = "--printer 'QV Mono Laser P4510 PCL'";
  // The capability is asked for twice, first for the count and then for the list, and both have to
  // give 3, one for each pair of resolutions.
  EXPECT_EQ(RunOk("ui caps " + pcl + " DC_ENUMRESOLUTIONS"),
            "DeviceCapabilities DC_ENUMRESOLUTIONS count: 0x0004DC01 result 3\n"
            "DeviceCapabilities DC_ENUMRESOLUTIONS list: 0x0004DC01 result 3\n300 300\n600 600\n1200 1200\n");
  const std::string raw = Root() + "/bins.raw";
  const std::string bins = RunOk("ui caps " + pcl + " --raw '" + raw + "' DC_BINNAMES");
  EXPECT_NE(bins.find("list: 0x0004DC01 result 5\n\"Form Source\"\n\"Auto Select\"\n"), std::string::npos) << bins;
  // A bin name takes a fixed field of 24 UTF-16 characters, 48 bytes, however short the name, so
  // five bins fill 240 bytes.
  EXPECT_EQ(std::filesystem::file_size(raw), 5u * 48u);
  // Comparing the whole output proves that --count-only leaves out the list call.
  EXPECT_EQ(RunOk("ui caps " + pcl + " --count-only DC_BINS"), "DeviceCapabilities DC_BINS count: 0x0004DC01 result 5\n");
  EXPECT_EQ(RunOk("ui caps " + pcl + " DC_COLORDEVICE"), "DeviceCapabilities DC_COLORDEVICE count: 0x00000000 result 0\n");
}

TEST_F(UiSheetCommandTest, BidiSettingsAndTheStatusProgram) {
  // Without the maker's program nothing starts.
  std::string out = RunOk("bidi " + printer_ + " --write-settings --launch");
  EXPECT_NE(out.find("WritePrinterBidiSettings: true\n"), std::string::npos) << out;
  // The path is worked out even though no program is there yet; only the launch itself fails.
  EXPECT_NE(out.find("Prepare: true path C:\\Windows\\System32\\spool\\drivers\\x64\\3\\qvstatus.exe\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("Launch: false\n"), std::string::npos) << out;
  // A program of the test's own at that path records its arguments.
  const std::string folder = Root() + "/drive_c/Windows/System32/spool/drivers/x64/3/";
  {
    // The inner block closes the stream before the launch, so the script is complete and no longer
    // open for writing when it is run.
    std::ofstream program(folder + "qvstatus.exe");
    // Each argument is put in brackets, so a printer name split at its spaces would show up as
    // several pairs.
    program << "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done > '" << folder << "args.txt'\n";
  }
  // A newly written file has no execute permission, and the launch needs it.
  std::filesystem::permissions(folder + "qvstatus.exe", std::filesystem::perms::owner_all);
  out = RunOk("bidi " + printer_ + " --launch --update");
  EXPECT_NE(out.find("Launch: true\n"), std::string::npos) << out;
  std::string args;
  // The launched program runs on its own, so its file may be missing or still empty at first. Both
  // read as an empty string and lead to another try after 10 ms, for about two seconds at most.
  for (int i = 0; i < 200 && args.empty(); ++i) {
    std::ifstream in(folder + "args.txt");
    args.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (args.empty()) usleep(10000);
  }
  // The name with its spaces arrives as one argument, and --update arrives as -u after it.
  EXPECT_EQ(args, "[QV Color MFP C4510 PS][-u]");
}

}  // namespace
