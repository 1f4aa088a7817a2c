// The PostScript core's job: the DSC order and the core settings through the
// core alone (the sample printer's driver file in the test root is no code
// module), the call order of a rendering plug-in (the tests' recorder), and
// the printer device contexts of the platform's GDI reaching the core.
// Ghostscript renders every job.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "host/core/ps_provider.h"
#include "platform/internal.h"
#include "tests/host/booklet_sides.h"
#include "tests/host/core_test_support.h"
#include "tests/support/sample_printer.h"

namespace {

using prnhost::core::CoreDriver;
using prnhost::core::PsDevice;
using prnhost::core::PsTrace;

// The error stream joins the output because Ghostscript's complaints are part of what the callers
// search. The exit status is not kept here, so a failing command shows only through its text.
std::string PsJobRun(const std::string& command) {
  return prntest::RunShell(command + " 2>&1");
}

// The search moves on by one character after a match, so overlapping matches count too: "aa" is
// found twice in "aaa".
size_t PsJobCount(const std::string& text, const std::string& what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

// Whether the lines appear in this order (others may come between).
::testing::AssertionResult PsJobInOrder(const std::string& text, const std::vector<std::string>& lines) {
  // The offset just behind the last match. A line listed twice therefore needs two separate
  // occurrences, as "showpage" does for a job of two sheets.
  size_t at = 0;
  for (const std::string& line : lines) {
    const size_t found = text.find(line, at);
    if (found == std::string::npos)
      return ::testing::AssertionFailure() << "\"" << line << "\" missing after offset " << at << "\n" << text;
    at = found + line.size();
  }
  return ::testing::AssertionSuccess();
}

// Fixture that prints whole jobs through a PsDevice and hands back the spool file's bytes. A test
// fills settings_ first, then calls Print, which opens a new device for each job; the bytes are
// checked as text and passed to ExpectSheets for rendering. Tests that need a failing call or no
// document at all use Open and drive the device themselves.
class PsCoreJobTest : public prntest::SamplePrinterTest {
 protected:
  // Pairs of feature and option, applied in list order each time a device is opened. A change made
  // after Open does not reach that device, only the next one.
  std::vector<std::pair<std::string, std::string>> settings_;
  // Gathers the trace lines of every device of one test; nothing empties it between two prints.
  std::vector<std::string> trace_;
  PsTrace tracer_{{"calls", "inject", "hooks", "writes"}, [this](const std::string& line) { trace_.push_back(line); }};
  // Loaded once at the first need and kept until TearDown. The log is read after the device is
  // gone, so the module has to outlive the devices that call into it.
  HMODULE recorder_ = nullptr;
  DWORD job_ = 0;

  void TearDown() override {
    if (recorder_ != nullptr) FreeLibrary(recorder_);
    SamplePrinterTest::TearDown();
  }

  // Makes a new core on each call, because a device takes ownership of the one it is given. On
  // failure the expectation is recorded and null is returned.
  std::unique_ptr<CoreDriver> Core() {
    std::string error;
    auto core = CoreDriver::OpenPostScript(prntest::SamplePpd(), error);
    EXPECT_NE(core, nullptr) << error;
    return core;
  }

  // The default devmode with the settings applied through the core's helper.
  std::vector<BYTE> Devmode(CoreDriver& core) {
    // The options are written into this buffer in place, so its full size goes along with each
    // call.
    std::vector<BYTE> dm = core.DefaultDevmode(kPrinter);
    for (const auto& [feature, option] : settings_) {
      DWORD result = 0;
      // One feature a call, so that a refused option is reported under its own name and the
      // remaining ones are still tried.
      EXPECT_EQ(core.SetOptions(reinterpret_cast<DEVMODEW*>(dm.data()), static_cast<DWORD>(dm.size()), true,
                                {{feature, option}}, result),
                S_OK)
          << feature;
    }
    return dm;
  }

  // The recorder must be loaded before this is called. The text is copied into a string, so it no
  // longer depends on the module's own buffer.
  std::string Recorded() {
    auto log = reinterpret_cast<const char* (*)()>(reinterpret_cast<void (*)()>(GetProcAddress(recorder_, "PsRecorderLog")));
    return log != nullptr ? log() : "";
  }

  // Builds a core and the devmode from settings_, then gives the core away to the new device. The
  // devmode has to be finished before the move, since core is empty afterwards.
  std::unique_ptr<PsDevice> Open(bool withRecorder) {
    auto core = Core();
    std::vector<BYTE> dm = Devmode(*core);
    std::string error;
    std::unique_ptr<PsDevice> device;
    if (withRecorder) {
      // A test may have loaded the recorder already to prepare it; that same module is used again,
      // so what the test set in it holds for this device.
      if (recorder_ == nullptr) recorder_ = LoadLibraryW(qvplat::WindowsPath(QV_PSRECORDER_MODULE).c_str());
      EXPECT_NE(recorder_, nullptr) << GetLastError();
      device = PsDevice::CreateWithModule(Printer(), kPrinter, std::move(core), recorder_,
                                          reinterpret_cast<DEVMODEW*>(dm.data()), tracer_, error);
    } else {
      device = PsDevice::Create(Printer(), kPrinter, std::move(core), reinterpret_cast<DEVMODEW*>(dm.data()), tracer_,
                                error);
    }
    EXPECT_NE(device, nullptr) << error;
    return device;
  }

  // Prints `pages` pages (a frame, a grey box and a line each, or what
  // `draw` draws) and returns the spool file's bytes. `before` runs before
  // each StartPage.
  std::string Print(int pages, bool withRecorder = false,
                    const std::function<void(PsDevice&, int)>& before = nullptr,
                    const std::function<void(PsDevice&, int)>& draw = nullptr) {
    auto device = Open(withRecorder);
    if (device == nullptr) return {};
    DOC_INFO_1W info{const_cast<LPWSTR>(u"Report"), nullptr, nullptr};
    // The spooler's job number comes first because the device's StartDoc is given it. It stays in
    // job_ so that a test can look for it after printing.
    job_ = StartDocPrinterW(Printer(), 1, reinterpret_cast<LPBYTE>(&info));
    EXPECT_NE(job_, 0u) << GetLastError();
    EXPECT_TRUE(device->StartDoc(u"Report", job_));
    for (int page = 1; page <= pages; ++page) {
      // Runs while no page is open, which is where the tests reset the device between two pages.
      if (before) before(*device, page);
      EXPECT_TRUE(device->StartPage());
      if (draw) {
        draw(*device, page);
      } else {
        // Indexes 8 and 10 are HORZRES and VERTRES, the printable size in device pixels. The frame
        // has a pen and no fill, the box after it a fill and no pen.
        const LONG w = device->DeviceCaps(8), h = device->DeviceCaps(10);
        EXPECT_TRUE(device->Rectangle(0, 0, w, h, std::nullopt, 0, 4));
        EXPECT_TRUE(device->Rectangle(100, 300, 500, 700, 0x808080, std::nullopt, 0));
        EXPECT_TRUE(device->Text(100, 100, u"Arial", -100, u"Page " + qvplat::FromUtf8(std::to_string(page)), 0));
      }
      EXPECT_TRUE(device->EndPage());
    }
    // The device ends its document before the spooler's is closed, since EndDoc still writes: the
    // trailer, and for a booklet all of its pages.
    EXPECT_TRUE(device->EndDoc());
    EXPECT_TRUE(EndDocPrinter(Printer()));
    // Destroying the device here lets the plug-in see its last calls, such as the final Release,
    // before a test reads the recorder's log.
    device.reset();
    return SpoolFile(job_);
  }

  // A job without a spool file yields an empty string rather than a failure, so callers that need
  // content have to check for it.
  static std::string SpoolFile(DWORD job) {
    std::ifstream in(qvplat::HostPath(qvplat::SpoolFilePath(job)), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

  // Ghostscript over the job; the bbox device writes one %%HiResBoundingBox
  // line a sheet.
  std::string Render(const std::string& job) {
    const std::string path = Root() + "/job.ps";
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before Ghostscript opens it. Each render overwrites the one before.
    std::ofstream(path, std::ios::binary) << job;
    return PsJobRun("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=bbox -sOutputFile=/dev/null '" + path + "'");
  }
  // Counts printed sheets, not "%%Page:" comments: with several pages on a sheet the two numbers
  // differ. Both the count and the absence of "Error" are needed, as the exit status is not looked
  // at.
  void ExpectSheets(const std::string& job, size_t sheets) {
    const std::string gs = Render(job);
    EXPECT_EQ(PsJobCount(gs, "%%HiResBoundingBox"), sheets) << gs;
    EXPECT_EQ(gs.find("Error"), std::string::npos) << gs;
  }
};

TEST_F(PsCoreJobTest, JobFollowsTheDscOrder) {
  const std::string job = Print(2);
  ASSERT_EQ(job.rfind("%!PS-Adobe-3.0\n", 0), 0u) << job.substr(0, 100);
  EXPECT_TRUE(PsJobInOrder(
      job, {"%!PS-Adobe-3.0\n", "%%Title: Report\n", "%%DocumentSuppliedResources: (atend)\n", "%%Pages: (atend)\n",
            "%%EndComments\n", "%%BeginDefaults\n", "%%EndDefaults\n", "%%BeginProlog\n", "/featurebegin{",
            "/featurecleanup{", "stopped", "/mysetup", "/startpage{", "/colspRefresh{", "%%EndProlog\n",
            "%%BeginSetup\n", "%%BeginFeature: *PageSize Letter", "%%EndSetup\n", "%%Page: 1 1\n",
            "%%BeginPageSetup\n", "startpage\n", "mysetup concat colspRefresh\n", "%%EndPageSetup\n", "(Page 1)",
            "showpage\n", "%%PageTrailer\n", "%%Page: 2 2\n", "(Page 2)", "showpage\n", "%%Trailer\n",
            "%%DocumentSuppliedResources: procset QVCoreProcs 1.0 0\n", "%%Pages: 2\n", "%%EOF\n"}));
  // The ordered list above lets other lines come between, so it would not notice a second page
  // size; this count does.
  EXPECT_EQ(PsJobCount(job, "%%BeginFeature: *PageSize"), 1u) << "the setup alone sends the page size";
  EXPECT_EQ(job.find("*PageRegion"), std::string::npos);
  ExpectSheets(job, 2);
}

TEST_F(PsCoreJobTest, ProcedureFailuresInsideFeatureBracketsAreNoErrors) {
  // A printer-resident procedure that is missing stops only its bracket.
  const std::string job = Print(1);
  const size_t setup = job.find("%%EndSetup");
  ASSERT_NE(setup, std::string::npos);
  std::string broken = job;
  // The call to an undefined name goes in just before "%%EndSetup", where the prolog has already
  // defined featurebegin and featurecleanup. If the error got out of the bracket, Ghostscript
  // would report it and the page would be lost.
  broken.insert(setup, "featurebegin{\nnoSuchPrinterProcedure\n}featurecleanup\n");
  ExpectSheets(broken, 1);
}

TEST_F(PsCoreJobTest, PagesPerSheetLaysLogicalPagesOnSheets) {
  // Five pages fill five divided by the cells, rounded up: two to a sheet gives 3 sheets, four
  // gives 2, and from six on a single sheet holds them all.
  const struct {
    const char* perSheet;
    size_t sheets;
  } cases[] = {{"1", 5}, {"2", 3}, {"4", 2}, {"6", 1}, {"9", 1}, {"16", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.perSheet);
    settings_ = {{"%PagePerSheet", c.perSheet}};
    const std::string job = Print(5);
    // The DSC comments go on counting logical pages, five in each case, while showpage comes once
    // for each sheet, also for a last sheet that is not full.
    EXPECT_EQ(PsJobCount(job, "%%Page: "), 5u);
    EXPECT_EQ(PsJobCount(job, "showpage\n"), c.sheets);
    EXPECT_NE(job.find("%%Pages: 5\n"), std::string::npos);
    ExpectSheets(job, c.sheets);
  }
}

TEST_F(PsCoreJobTest, TwoUpSheetsAreReadTurned) {
  settings_ = {{"%PagePerSheet", "2"}};
  const std::string job = Print(2);
  // Both cells of the sheet: the first in the lower half of the paper's
  // printable area (12 points from the edge), the second in the upper half
  // from its middle, each turned by 90 degrees.
  EXPECT_NE(job.find("userdict /nupmatrix [0 0.6275 -0.6275 0 554.4712 11.9991]"), std::string::npos) << job;
  // The numbers follow from Letter, 612 by 792 points, with 12 points left at each edge. Half the
  // printable height is 384, and 384 / 612 gives the scale 0.6275. The turned page is then 497
  // points across, centred in the 588 between 12 and 600, which puts its edge at about 554.5. The
  // second cell starts at 12 + 384 = 396.
  EXPECT_NE(job.find("userdict /nupmatrix [0 0.6275 -0.6275 0 554.4712 396]"), std::string::npos) << job;
  ExpectSheets(job, 1);
}

TEST_F(PsCoreJobTest, EpsOutputIsOnePageWithBoundingBox) {
  settings_ = {{"%OutputFormat", "EPS"}};
  // Three pages are drawn and each call on them succeeds, yet only one page may reach the file.
  const std::string job = Print(3);
  ASSERT_EQ(job.rfind("%!PS-Adobe-3.0 EPSF-3.0\n", 0), 0u);
  // The box encloses the printable area of 12 to 600 by 12 to 780 points, one point further out on
  // each side.
  EXPECT_NE(job.find("%%BoundingBox: 11 11 601 781\n"), std::string::npos) << job.substr(0, 400);
  EXPECT_EQ(PsJobCount(job, "%%Page: "), 1u);
  EXPECT_EQ(job.find("setpagedevice"), std::string::npos) << "an EPS file sets no device";
  ExpectSheets(job, 1);
}

TEST_F(PsCoreJobTest, CtrlDComesBeforeAndAfterTheJob) {
  for (const bool before : {false, true}) {
    for (const bool after : {false, true}) {
      settings_ = {{"%CtrlDBefore", before ? "True" : "False"}, {"%CtrlDAfter", after ? "True" : "False"}};
      const std::string job = Print(1);
      // front() and back() below are undefined on an empty string, so an empty job has to end the
      // test here.
      ASSERT_FALSE(job.empty());
      EXPECT_EQ(job.front() == '\x04', before);
      EXPECT_EQ(job.back() == '\x04', after);
      // The leading control character takes offset 0 and moves the header to offset 1.
      EXPECT_EQ(job.find("%!PS-Adobe-3.0\n"), before ? 1u : 0u);
      ExpectSheets(job, 1);
    }
  }
}

TEST_F(PsCoreJobTest, LandscapeTurnsTheDeviceAndThePage) {
  settings_ = {{"%Orientation", "Landscape"}};
  // This device is only asked for its measures and never starts a document. It is released before
  // Print opens another one on the same printer.
  auto device = Open(false);
  ASSERT_NE(device, nullptr);
  EXPECT_GT(device->DeviceCaps(8), device->DeviceCaps(10));    // HORZRES > VERTRES
  EXPECT_EQ(device->DeviceCaps(110), 6600);                     // PHYSICALWIDTH: 11 in at 600 dpi
  EXPECT_EQ(device->DeviceCaps(111), 5100);
  device.reset();
  const std::string job = Print(1);
  EXPECT_NE(job.find("%%Orientation: Landscape\n"), std::string::npos);
  // 0.12 is 72 / 600, from device pixels to points. With zeros in the first and fourth places the
  // matrix exchanges the two axes, which is the turn of the page.
  EXPECT_NE(job.find("userdict /mysetup [0 0.12 0.12 0 "), std::string::npos);
  ExpectSheets(job, 1);
}

TEST_F(PsCoreJobTest, ResetSendsWhatChangedAtThePage) {
  auto core = Core();
  // Differs from the job's own devmode in the page size alone, so that nothing else should be sent
  // at the reset. It is made outside the callback and lives until the job is done.
  std::vector<BYTE> a4 = Devmode(*core);
  DWORD result = 0;
  ASSERT_EQ(core->SetOptions(reinterpret_cast<DEVMODEW*>(a4.data()), static_cast<DWORD>(a4.size()), true,
                             {{"PageSize", "A4"}}, result),
            S_OK);
  const std::string job = Print(3, false, [&](PsDevice& device, int page) {
    if (page == 2) {
      // An ASSERT inside a lambda leaves only the lambda; the job goes on printing and the checks
      // below still run.
      ASSERT_TRUE(device.Reset(reinterpret_cast<DEVMODEW*>(a4.data())));
    }
  });
  const size_t page2 = job.find("%%Page: 2 2"), page3 = job.find("%%Page: 3 3");
  ASSERT_NE(page3, std::string::npos);
  // Cut out so that the page size is looked for in page 2 alone; the setup holds a page size
  // feature of its own.
  const std::string second = job.substr(page2, page3 - page2);
  EXPECT_TRUE(PsJobInOrder(second, {"%%BeginPageSetup", "%%BeginFeature: *PageSize A4", "startpage", "%%EndPageSetup"}));
  EXPECT_EQ(job.find("%%BeginFeature", page3), std::string::npos) << "page 3 changes nothing";
  ExpectSheets(job, 3);
}

TEST_F(PsCoreJobTest, SpoolerFaultsFailTheCallAndPartialWritesLoseNothing) {
  const std::string whole = Print(2);
  // This fault makes the spooler take less than it is offered. The job must come out byte for byte
  // as without it, which shows that no remainder is dropped or sent twice.
  qvplat::test::SetWritePrinterFault({7, 0, ERROR_WRITE_FAULT});
  EXPECT_EQ(Print(2), whole) << "written again after every partial write";
  qvplat::test::SetWritePrinterFault({});

  // Print expects every call to succeed, so the failing page is driven by hand from here on.
  auto device = Open(false);
  ASSERT_NE(device, nullptr);
  DOC_INFO_1W info{const_cast<LPWSTR>(u"Report"), nullptr, nullptr};
  const DWORD job = StartDocPrinterW(Printer(), 1, reinterpret_cast<LPBYTE>(&info));
  ASSERT_TRUE(device->StartDoc(u"Report", job));
  qvplat::test::SetWritePrinterFault({0, 2, ERROR_WRITE_FAULT});
  EXPECT_FALSE(device->StartPage());
  // Read directly after the failed call, before another call can replace the last error.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_WRITE_FAULT));
  qvplat::test::SetWritePrinterFault({});
  // Follows the order of a normal end: first the device lets go of its document, then the
  // spooler's job is aborted.
  EXPECT_TRUE(device->AbortDoc());
  AbortPrinter(Printer());
}

TEST_F(PsCoreJobTest, RecorderSeesThePlatformsCallOrder) {
  // The devmode is the device's own, unchanged. Even so the reset has to run through a new
  // EnablePDEV, ResetPDEV and DisablePDEV, which the list below expects between the two pages.
  const std::string job = Print(2, true, [](PsDevice& device, int page) {
    if (page == 2) {
      std::vector<BYTE> dm = device.Devmode();
      ASSERT_TRUE(device.Reset(reinterpret_cast<DEVMODEW*>(dm.data())));
    }
  });
  const std::string log = Recorded();
  // Repeated entries stand for repeated calls: commands 101, 102 and 105 appear once for each
  // page. The document's number is known because Print has stored it in job_.
  EXPECT_TRUE(PsJobInOrder(
      log, {"GetInfo 1\n", "GetInfo 2\n", "GetInfo 3\n", "GetInfo 5\n", "PublishDriverInterface helper\n",
            "PublishDriverInterface core\n", "DevMode 1\n", "DevMode 2\n", "DevMode 3\n", "DevMode 4\n",
            "EnableDriver\n", "GetPDEVAdjustment 1 16 area\n", "EnablePDEV printer set devmode 220 section R\n",
            "hook DrvStartDoc " + std::to_string(job_) + "\n", "Command 1\n", "WritePrinter", "Command 12\n",
            "Command 14\n", "WritePrinter 17\n", "DrvWriteSpoolBuf 17\n", "Command 15\n", "Command 16\n",
            "Command 17\n", "Command 101\n", "Command 102\n", "Command 105\n", "hook DrvSendPage\n",
            // The reset before page 2.
            "GetPDEVAdjustment 1 16 area\n", "EnablePDEV", "ResetPDEV\n", "DisablePDEV\n", "Command 101\n",
            "Command 102\n", "Command 105\n", "hook DrvSendPage\n", "hook DrvEndDoc 0\n", "Command 6\n",
            "Command 20\n", "DisablePDEV\n", "DisableDriver\n", "Release 0\n"}));
  EXPECT_EQ(log.find("no pdev"), std::string::npos) << "every hook's SURFOBJ leads to the DEVOBJ";
  EXPECT_NE(job.find("%%BeginProlog\n%recorder prolog\n"), std::string::npos) << "written back through the plug-in";
  // The trace of the same calls.
  std::string lines;
  // The lines arrive without an end of line; joining them lets the same ordered search run over
  // the trace.
  for (const std::string& line : trace_) lines += line + "\n";
  EXPECT_TRUE(PsJobInOrder(lines,
                           {"calls: GetInfo(1) -> 0x00000000 0x51565046", "calls: EnableDriver(0x00020000) -> 0x00000000 hooks 32,24,35,34",
                            "hooks: DrvStartDoc -> TRUE, core called", "inject: 1 BEGINSTREAM -> 0x00000000",
                            "writes: core ", "inject: 105 SHOWPAGE -> 0x00000000",
                            "hooks: DrvSendPage -> TRUE, core called", "inject: 20 ENDSTREAM -> 0x00000000",
                            "hooks: DrvEndDoc -> TRUE, core called", "calls: Release -> 0x00000000 0"}));
  ExpectSheets(job, 2);
}

TEST_F(PsCoreJobTest, SettingsChangedInThePluginsStartDocReachTheJob) {
  // Loaded ahead of Print because the change has to be placed in the module before StartDoc runs;
  // Open then uses this module instead of loading one.
  recorder_ = LoadLibraryW(qvplat::WindowsPath(QV_PSRECORDER_MODULE).c_str());
  ASSERT_NE(recorder_, nullptr);
  auto set = reinterpret_cast<void (*)(const char*, const char*)>(
      reinterpret_cast<void (*)()>(GetProcAddress(recorder_, "PsRecorderSetAtStartDoc")));
  ASSERT_NE(set, nullptr);
  set("%PagePerSheet", "2");
  // settings_ is empty, so the device opens with the default layout and the two pages a sheet can
  // come only from the plug-in. Four pages then make two sheets.
  const std::string job = Print(4, true);
  set("", "");
  EXPECT_NE(Recorded().find("SetOptions %PagePerSheet ok"), std::string::npos) << Recorded();
  EXPECT_EQ(PsJobCount(job, "showpage\n"), 2u);
  ExpectSheets(job, 2);
}

// The platform's printer device contexts with the host's provider.
TEST_F(PsCoreJobTest, PrinterDeviceContextsReachTheCore) {
  // Registered below by its address, so it has to outlive every use of the device context; it is
  // taken out again only after DeleteDC.
  prnhost::core::PsDriverProvider provider(
      [](HANDLE, std::string& error) {
        auto core = CoreDriver::OpenPostScript(prntest::SamplePpd(), error);
        return core;
      },
      tracer_);
  qvplat::RegisterPrinterDriverProvider(&provider);
  HDC dc = CreateDCW(u"WINSPOOL", kPrinter, nullptr, nullptr);
  ASSERT_NE(dc, nullptr) << GetLastError();
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 600);
  EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), 5100);
  EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETX), 100);
  const std::u16string out = qvplat::WindowsPath(Root() + "/gdi.prn");
  // Holds only pointers, so the path string has to stay alive until StartDocW has run.
  DOCINFOW info{sizeof(DOCINFOW), u"GDI job", out.c_str(), nullptr, 0};
  const int job = StartDocW(dc, &info);
  ASSERT_GT(job, 0) << GetLastError();
  ASSERT_GT(StartPage(dc), 0);
  HPEN pen = CreatePen(PS_SOLID, 8, 0);
  SelectObject(dc, pen);
  // Without a brush Rectangle draws its outline alone, which is why the job is searched for
  // "rectstroke".
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  EXPECT_TRUE(Rectangle(dc, 0, 0, GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES)));
  EXPECT_TRUE(MoveToEx(dc, 0, 0, nullptr));
  EXPECT_TRUE(LineTo(dc, 600, 600));
  EXPECT_TRUE(TextOutW(dc, 300, 300, u"GDI", 3));
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_GT(EndDoc(dc), 0);
  // A pen must not be deleted while it is selected into a device context, so a stock pen takes its
  // place first.
  SelectObject(dc, GetStockObject(BLACK_PEN));
  DeleteObject(pen);
  EXPECT_TRUE(DeleteDC(dc));
  qvplat::RegisterPrinterDriverProvider(nullptr);
  // StartDocW answers the spooler's job number, which leads to the spool file just as job_ does
  // for the other tests.
  const std::string bytes = SpoolFile(static_cast<DWORD>(job));
  EXPECT_TRUE(PsJobInOrder(bytes, {"%%Title: (GDI job)", "rectstroke", "lineto stroke", "(GDI) qvtext", "showpage"}));
  ExpectSheets(bytes, 1);
}

// ---------------------------------------------------------------------------
// The core's booklet

TEST(PsBookletOrder, SidesNestTheFoldedSheets) {
  using Sides = std::vector<std::array<int, 2>>;
  // 0 stands for a blank half. Five pages are laid out as eight, {8,1} {2,7} {6,3} {4,5}, and the
  // missing 6, 7 and 8 turn into 0. No pages give no sides at all.
  const struct {
    int pages;
    Sides sides;
  } cases[] = {{0, {}},
               {1, {{0, 1}, {0, 0}}},
               {2, {{0, 1}, {2, 0}}},
               {4, {{4, 1}, {2, 3}}},
               {5, {{0, 1}, {2, 0}, {0, 3}, {4, 5}}},
               {8, {{8, 1}, {2, 7}, {6, 3}, {4, 5}}}};
  for (const auto& c : cases) EXPECT_EQ(prnhost::core::psjob::BookletSides(c.pages), c.sides) << c.pages;
  // A label names only the halves that carry a page, left before right, and a side with none is
  // called "blank".
  EXPECT_EQ(prnhost::core::psjob::BookletLabel({8, 1}), "8,1");
  EXPECT_EQ(prnhost::core::psjob::BookletLabel({0, 3}), "3");
  EXPECT_EQ(prnhost::core::psjob::BookletLabel({0, 0}), "blank");
}

// Booklet jobs of the core alone, each page a grey of its own with a black
// mark at its top left corner, rendered at 20 dots an inch.
class PsCoreBookletTest : public PsCoreJobTest {
 protected:
  // Pages 1 to 8 give 65 to 240, each 25 apart, so they are distinct from each other, from the
  // black mark and from white paper. Page 9 would give 265, more than a byte holds.
  static int Grey(int page) { return 40 + 25 * page; }  // pixel value, up to 8 pages
  std::string PrintBooklet(int pages) {
    return Print(pages, false, nullptr, [](PsDevice& device, int page) {
      const LONG w = device.DeviceCaps(8), h = device.DeviceCaps(10);
      const DWORD g = static_cast<DWORD>(Grey(page));
      // The same value in all three colour bytes keeps the page a pure grey, whichever order the
      // bytes are read in.
      EXPECT_TRUE(device.Rectangle(0, 0, w, h, g | g << 8 | g << 16, std::nullopt, 0));
      // Drawn after the grey so that it lies on top. Being in one corner only, it shows which way
      // up the page landed.
      EXPECT_TRUE(device.Rectangle(0, 0, w / 4, h / 8, 0, std::nullopt, 0));
    });
  }
  // The sides Ghostscript draws, each read as its two halves.
  std::vector<std::array<prntest::BookletHalf, 2>> Sides(const std::string& job, int pages) {
    const std::string path = Root() + "/booklet.ps";
    std::ofstream(path, std::ios::binary) << job;
    const std::string drawn =
        PsJobRun("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pgmraw -r20 -sOutputFile=- '" + path + "'");
    EXPECT_EQ(drawn.find("Error"), std::string::npos) << drawn.substr(0, 400);
    std::vector<int> greys;
    // The list starts with page 1 at index 0 and covers only the pages this job has.
    for (int page = 1; page <= pages; ++page) greys.push_back(Grey(page));
    std::vector<std::array<prntest::BookletHalf, 2>> sides;
    for (const prntest::GreySide& side : prntest::ReadGreySides(drawn)) {
      EXPECT_LT(side.width, side.height) << "the paper is fed as it lies";
      sides.push_back(prntest::ReadBookletSide(side, greys));
    }
    return sides;
  }
};

// The pages' count rounded up to four, two to a side in the order that reads
// on when the stack is folded, each page upright on a side read landscape,
// blank pages at the end; one DSC page a side, printed on both sides of the
// sheet turned about its short edge.
TEST_F(PsCoreBookletTest, PagesLieOnTheSidesInFoldedOrder) {
  const struct {
    int pages;
    bool landscape;
    std::vector<std::array<int, 2>> sides;
    std::vector<std::string> labels;
  } cases[] = {{4, false, {{4, 1}, {2, 3}}, {"4,1", "2,3"}},
               {5, false, {{0, 1}, {2, 0}, {0, 3}, {4, 5}}, {"1", "2", "3", "4,5"}},
               {1, false, {{0, 1}, {0, 0}}, {"1", "blank"}},
               {4, true, {{4, 1}, {2, 3}}, {"4,1", "2,3"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.pages) + (c.landscape ? " landscape" : " portrait") + " pages");
    settings_ = {{"%PagePerSheet", "Booklet"}, {"%Orientation", c.landscape ? "Landscape" : "Portrait"}};
    const std::string job = PrintBooklet(c.pages);
    const size_t sideCount = c.sides.size();
    EXPECT_NE(job.find("%%Pages: " + std::to_string(sideCount) + "\n"), std::string::npos);
    EXPECT_EQ(PsJobCount(job, "%%Page: "), sideCount);
    EXPECT_EQ(PsJobCount(job, "showpage\n"), sideCount);
    std::vector<std::string> order;
    // The label comes first and the side's own number second: the last side of the five-page job
    // reads "%%Page: 4,5 4".
    for (size_t s = 0; s < sideCount; ++s) order.push_back("%%Page: " + c.labels[s] + " " + std::to_string(s + 1) + "\n");
    EXPECT_TRUE(PsJobInOrder(job, order));
    // Expected for portrait and landscape pages alike, as the side is read landscape in both
    // cases.
    EXPECT_NE(job.find("%%Orientation: Landscape\n"), std::string::npos);
    EXPECT_TRUE(PsJobInOrder(job, {"%%BeginSetup", "%%BeginFeature: *Duplex DuplexTumble\n", "%%EndSetup"}));
    const auto sides = Sides(job, c.pages);
    ASSERT_EQ(sides.size(), sideCount);
    for (size_t s = 0; s < sideCount; ++s) {
      for (int cell = 0; cell < 2; ++cell) {
        SCOPED_TRACE("side " + std::to_string(s + 1) + (cell == 0 ? " left" : " right"));
        const prntest::BookletHalf& half = sides[s][static_cast<size_t>(cell)];
        EXPECT_EQ(half.page, c.sides[s][static_cast<size_t>(cell)]);
        // A blank half has no mark to judge by and is reported as not upright, so true is expected
        // only where a page lies.
        EXPECT_EQ(half.upright, half.page != 0);
        EXPECT_LT(half.stray, 20) << "nothing of another page";
      }
    }
  }
}

// What the plug-in writes at a page's injection points stays with that
// page wherever its side is; a booklet set by the plug-in's own StartDoc
// work (the print-time pass) prints as one, and the plug-in reads the
// booklet's duplex from then on.
TEST_F(PsCoreBookletTest, PluginsPageInjectionsStayWithTheirPages) {
  recorder_ = LoadLibraryW(qvplat::WindowsPath(QV_PSRECORDER_MODULE).c_str());
  ASSERT_NE(recorder_, nullptr);
  auto set = reinterpret_cast<void (*)(const char*, const char*)>(
      reinterpret_cast<void (*)()>(GetProcAddress(recorder_, "PsRecorderSetAtStartDoc")));
  ASSERT_NE(set, nullptr);
  set("%PagePerSheet", "Booklet");
  const std::string job = Print(3, true);
  set("", "");
  // The plug-in's view at command 101 comes after its StartDoc, so it must already find the duplex
  // that the booklet brought with it.
  EXPECT_NE(Recorded().find("Command 101\nDuplex DuplexTumble\n"), std::string::npos) << Recorded();
  // Three pages are rounded up to four, giving the sides {4,1} and {2,3}; page 4 is blank, so the
  // labels are "1" and "2,3". Pages 2 and 3 share a side, yet each injection stands directly
  // before its own page's text.
  EXPECT_TRUE(PsJobInOrder(job, {"%%Page: 1 1\n", "%recorder page 1\n", "(Page 1)", "showpage\n",
                                 "%%Page: 2,3 2\n", "%recorder page 2\n", "(Page 2)", "%recorder page 3\n",
                                 "(Page 3)", "showpage\n", "%%Trailer"}));
  // The ordered search would pass over a repeated injection; the count shows that moving the pages
  // copied none twice.
  EXPECT_EQ(PsJobCount(job, "%recorder page "), 3u);
  ExpectSheets(job, 2);
}

// A printer that cannot print on both sides keeps its duplex: the booklet
// is still imposed.
TEST_F(PsCoreBookletTest, WithoutTwoSidedPrintingTheDuplexStays) {
  // The options are applied in this order, so the booklet is chosen when the duplex unit is
  // already gone.
  settings_ = {{"DuplexUnit", "False"}, {"%PagePerSheet", "Booklet"}};
  const std::string job = Print(4);
  EXPECT_NE(job.find("%%BeginFeature: *Duplex None\n"), std::string::npos);
  EXPECT_EQ(job.find("DuplexTumble"), std::string::npos);
  EXPECT_NE(job.find("%%Pages: 2\n"), std::string::npos);
  ExpectSheets(job, 2);
}

// The pages wait for the document's end: the spooler sees no byte of them
// before EndDoc, where its failure fails the call as any write does; split
// writes lose nothing; an aborted booklet leaves nothing of its pages.
TEST_F(PsCoreBookletTest, PagesReachTheSpoolerAtTheEndAndItsFaultsFailTheCall) {
  settings_ = {{"%PagePerSheet", "Booklet"}};
  const std::string whole = Print(4);
  qvplat::test::SetWritePrinterFault({7, 0, ERROR_WRITE_FAULT});
  EXPECT_EQ(Print(4), whole);
  qvplat::test::SetWritePrinterFault({});
  // Pages longer than the pieces they are copied back in come back whole.
  const std::string longPages = Print(2, false, nullptr, [](PsDevice& device, int page) {
    // The line length depends on the page, 100 or 200, so the order check below can tell whose
    // lines it has found.
    for (LONG x = 0; x < 2000; ++x) ASSERT_TRUE(device.Line(x, 0, x, 100 * page, 0, 1));
  });
  EXPECT_EQ(PsJobCount(longPages, " lineto stroke\n"), 4000u);
  EXPECT_TRUE(PsJobInOrder(longPages, {"1999 0 moveto 1999 100 lineto", "%%Page: 2 2", "0 0 moveto 0 200 lineto",
                                       "1999 0 moveto 1999 200 lineto", "%%Trailer"}));
  ExpectSheets(longPages, 2);

  // Both cases run alike until the last step: the same pages are held back, then one document is
  // ended while writes fail and the other is aborted.
  for (const bool abort : {false, true}) {
    SCOPED_TRACE(abort ? "aborted" : "failed");
    auto device = Open(false);
    ASSERT_NE(device, nullptr);
    DOC_INFO_1W info{const_cast<LPWSTR>(u"Report"), nullptr, nullptr};
    const DWORD job = StartDocPrinterW(Printer(), 1, reinterpret_cast<LPBYTE>(&info));
    ASSERT_TRUE(device->StartDoc(u"Report", job));
    for (int page = 1; page <= 3; ++page) {
      ASSERT_TRUE(device->StartPage());
      // The job's beginning is out; from now on any write fails.
      if (page == 1) qvplat::test::SetWritePrinterFault({0, 1, ERROR_WRITE_FAULT});
      // These calls succeed although writes would fail by now, which shows that the page is kept
      // back and not sent.
      EXPECT_TRUE(device->Text(100, 100, u"Arial", -100, u"Kept", 0));
      EXPECT_TRUE(device->EndPage());
    }
    if (abort) {
      EXPECT_TRUE(device->AbortDoc());
    } else {
      // The first moment the kept pages go to the spooler, so the fault set at page 1 shows up
      // only here.
      EXPECT_FALSE(device->EndDoc());
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_WRITE_FAULT));
    }
    // Cleared before the device is destroyed, so that neither the clean-up nor the next round runs
    // under the fault.
    qvplat::test::SetWritePrinterFault({});
    device.reset();
    // Looked at before AbortPrinter gives up the job, since a spool file that no longer exists
    // would also read as empty and prove nothing.
    EXPECT_EQ(SpoolFile(job).find("(Kept)"), std::string::npos);
    EXPECT_TRUE(AbortPrinter(Printer()));
  }
}

}  // namespace
