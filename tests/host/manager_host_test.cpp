// The device-model manager over the host's core drivers and the sample
// printer: the feature set merged with the sample PPD's features, routing to
// the real PostScript core, the Unidrv core, and the host tool's options,
// get and set commands run as separate processes on the test's system root.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "framework/devmode/privatedevmode.h"
#include "framework/manager/devicemodelmgr.h"
#include "host/core/core_driver.h"
#include "tests/host/core_test_support.h"
#include "tests/host/host_tool_fixture.h"
#include "tests/support/sample_printer.h"

namespace {

using prnhost::core::CoreDriver;

bool Contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

std::string Option(Qvpf::CDeviceModelMgr& manager, const char* feature) {
  std::string option;
  return manager.GetOptionString(feature, option) == S_OK ? option : "<fails>";
}

class ManagerHostTest : public prntest::SamplePrinterTest {
 protected:
  void SetUp() override {
    prntest::SamplePrinterTest::SetUp();
    Qvpf::SetCoreDriverKind(Qvpf::kCoreNone);
  }
  void TearDown() override {
    Qvpf::SetCoreDriverKind(Qvpf::kCoreNone);
    prntest::SamplePrinterTest::TearDown();
  }
};

TEST_F(ManagerHostTest, SampleOverThePostScriptCore) {
  std::string error;
  auto core = CoreDriver::OpenPostScript(prntest::SamplePpd(), error);
  ASSERT_NE(core, nullptr) << error;
  std::vector<BYTE> devmode = core->DefaultDevmode(kPrinter);

  Qvpf::CDeviceModelMgr manager;
  manager.SetPrinterHandle(Printer());
  manager.SetDeviceDescription(Description());
  manager.SetPublicDevmode(prntest::Dm(devmode));
  manager.SetCoreHelperPS(core->HelperPS());
  ASSERT_EQ(manager.Initialize(true), S_OK);
  EXPECT_EQ(Qvpf::CoreIsPostScript(), 1);

  // Every keyword the description maps exists in the sample PPD: all the
  // description's features are listed, then the PPD's own that none maps.
  std::vector<std::string> declared;
  Description()->GetValueStrings(nullptr, declared, "*Feature:", false);
  std::vector<std::string> names;
  ASSERT_EQ(manager.GetFeatureNames(names), S_OK);
  ASSERT_EQ(manager.CoreStartIndex(), static_cast<int32_t>(declared.size()));
  const std::vector<std::string> coreNames(names.begin() + manager.CoreStartIndex(), names.end());
  EXPECT_TRUE(Contains(coreNames, "OptionalTrays"));
  // PageRegion and Collate are mapped by the description's own invocation
  // features.
  for (const char* mapped :
       {"PageSize", "PageRegion", "InputSlot", "MediaType", "ColorModel", "Resolution", "Duplex", "Collate"})
    EXPECT_FALSE(Contains(coreNames, mapped)) << mapped;
  for (const std::string& name : coreNames) EXPECT_NE(name[0], '%') << name;

  // A description feature mapped onto the core sets the core's feature.
  ASSERT_EQ(manager.SetOptionString("PaperSize", "A4"), S_OK);
  std::string coreOption;
  ASSERT_EQ(core->GetOption(nullptr, 0, "PageSize", coreOption), S_OK);
  EXPECT_EQ(coreOption, "A4");
  EXPECT_EQ(Option(manager, "PageSize"), "A4");
  // Core settings without an object go to the core.
  EXPECT_EQ(manager.SetOptionInt("%PSMemory", 8192), S_OK);
  int32_t memory = 0;
  EXPECT_EQ(manager.GetOptionInt("%PSMemory", memory), S_OK);
  EXPECT_EQ(memory, 8192);
  EXPECT_EQ(Option(manager, "PluginType"), "PScript");
}

TEST_F(ManagerHostTest, SampleOverTheUnidrvCore) {
  std::string error;
  auto core = CoreDriver::OpenUnidrv(prntest::SampleGpd(), error);
  ASSERT_NE(core, nullptr) << error;
  Qvpf::CDeviceModelMgr manager;
  manager.SetPrinterHandle(Printer());
  manager.SetDeviceDescription(Description());
  manager.SetCoreHelperUni(core->HelperUni());
  ASSERT_EQ(manager.Initialize(true), S_OK);
  EXPECT_EQ(Qvpf::CoreIsPostScript(), 0);
  EXPECT_EQ(Option(manager, "PluginType"), "UniDrv");
  // No "*GPDKeywordMap:" in the sample: nothing maps, nothing is dropped.
  std::vector<std::string> declared;
  Description()->GetValueStrings(nullptr, declared, "*Feature:", false);
  EXPECT_EQ(manager.CoreStartIndex(), static_cast<int32_t>(declared.size()));
  const auto& listed = manager.ListedFeatures();
  EXPECT_NE(std::find(listed.begin(), listed.end(), "TrueTypeFont"), listed.end());
}

using HostCommandsTest = prntest::HostToolTest;

TEST_F(HostCommandsTest, SetIsKeptAcrossProcessesPerOccasion) {
  const std::string listing = RunOk("options " + printer_);
  EXPECT_NE(listing.find("PaperSize \"Paper Size\" = Letter"), std::string::npos) << listing;
  EXPECT_NE(listing.find("OptionalTrays (core)"), std::string::npos);

  const std::string set = RunOk("set " + printer_ + " PaperSize=A4 Copies=3 OptionalTrays=TwoTrays");
  EXPECT_NE(set.find("PaperSize=A4: applied\n  PaperSize: Letter -> A4\n"), std::string::npos) << set;
  // The description's own invocation features follow the core's page size.
  EXPECT_NE(set.find("  kwlPageRegion: Letter -> A4\n  kwlPageSize: Letter -> A4\n"), std::string::npos)
      << set;
  EXPECT_NE(set.find("\nPaperSize=A4\nCopies=3\nOptionalTrays=TwoTrays\n"), std::string::npos) << set;
  EXPECT_EQ(RunOk("get " + printer_ + " PaperSize Copies OptionalTrays PageSize"),
            "PaperSize=A4\nCopies=3\nOptionalTrays=TwoTrays\nPageSize=A4\n");
  // The user's preferences are a DEVMODE of their own.
  RunOk("set " + printer_ + " --occasion 2 PaperSize=A5");
  EXPECT_EQ(RunOk("get " + printer_ + " --occasion 2 PaperSize"), "PaperSize=A5\n");
  EXPECT_EQ(RunOk("get " + printer_ + " PaperSize"), "PaperSize=A4\n");

  // The printer's default DEVMODE carries the plug-in's private section.
  DWORD needed = 0;
  GetPrinterW(Printer(), 8, nullptr, 0, &needed);
  ASSERT_GT(needed, sizeof(PRINTER_INFO_8W));
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(GetPrinterW(Printer(), 8, buffer.data(), needed, &needed));
  const DEVMODEW* devmode = reinterpret_cast<const PRINTER_INFO_8W*>(buffer.data())->pDevMode;
  ASSERT_NE(devmode, nullptr);
  EXPECT_EQ(devmode->dmCopies, 3);
  const auto location = Qvpf::LocateOemPrivateDevmode(
      devmode, static_cast<size_t>(buffer.data() + buffer.size() - reinterpret_cast<const BYTE*>(devmode)),
      Qvpf::kCorePostScript);
  EXPECT_EQ(location.status, Qvpf::PrivateDevmodeStatus::kFound);
}

TEST_F(HostCommandsTest, UnknownOptionChangesNothingAndMistakesAreReported) {
  int status = 0;
  const std::string out = Run("set " + printer_ + " Copies=4 Resolution=300dpi", &status);
  EXPECT_EQ(status, 2) << out;
  EXPECT_NE(out.find("Resolution has no option 300dpi (its options: DPI600, DPI1200)"), std::string::npos) << out;
  EXPECT_EQ(RunOk("get " + printer_ + " Copies Resolution"), "Copies=1\nResolution=DPI600\n");

  Run("get " + printer_ + " NoSuchFeature", &status);
  EXPECT_EQ(status, 2);
  Run("set " + printer_ + " PaperSize", &status);
  EXPECT_EQ(status, 2);
  Run("get " + printer_ + " --occasion 9 PaperSize", &status);
  EXPECT_EQ(status, 2);
}

// A SELECTIONCHANGE asks before it changes the options the candidate
// depends on; No leaves everything as it was, Yes applies and saves them.
TEST_F(HostCommandsTest, SetAsksBeforeDependentChanges) {
  RunOk("set " + printer_ + " Duplex=DuplexLongEdge");
  int status = 0;
  std::string out = Run("set " + printer_ + " --no MediaType=Transparency", &status);
  EXPECT_EQ(status, 1) << out;
  EXPECT_NE(out.find("MediaType=Transparency: refused (message 08)"), std::string::npos) << out;
  EXPECT_NE(out.find("\"Confirm Setting Change\""), std::string::npos) << out;
  EXPECT_NE(out.find("answered No"), std::string::npos) << out;
  EXPECT_EQ(RunOk("get " + printer_ + " MediaType Duplex"), "MediaType=Plain\nDuplex=DuplexLongEdge\n");

  out = RunOk("set " + printer_ + " --yes MediaType=Transparency");
  EXPECT_NE(out.find("MediaType=Transparency: applied\n  Duplex: DuplexLongEdge -> None\n"), std::string::npos)
      << out;
  EXPECT_EQ(RunOk("get " + printer_ + " MediaType Duplex"), "MediaType=Transparency\nDuplex=None\n");
  Run("set " + printer_ + " --yes --no Copies=2", &status);
  EXPECT_EQ(status, 2);
}

// The print-time check derives "OutputBin" from the finishing options with
// the library's own output-bin rules; the sample's bins and its finisher,
// which is the PPD's "FinisherUnit", are consistent with the core's.
TEST_F(HostCommandsTest, PrintCheckDerivesTheOutputBin) {
  RunOk("set " + printer_ + " Finisher=DFinisher Stacker=True OutputMethod=LargeStack");
  std::string out = RunOk("print-check " + printer_);
  EXPECT_NE(out.find("output bin from the finishing options: FinisherTray\n"), std::string::npos) << out;
  EXPECT_NE(out.find("  OutputBin: Auto -> FinisherTray\n"), std::string::npos) << out;
  EXPECT_EQ(RunOk("get " + printer_ + " Finisher FinisherUnit"), "Finisher=DFinisher\nFinisherUnit=DFinisher\n");

  // By the finisher alone the tray is the printer's: "Auto" stays; a tray
  // set by hand gives way to the D finisher's stacker top tray.
  RunOk("set " + printer_ + " OutputMethod=None");
  out = RunOk("print-check " + printer_);
  EXPECT_NE(out.find("output bin from the finishing options: Auto, as loaded\n"), std::string::npos) << out;
  RunOk("set " + printer_ + " OutputBin=CenterTray");
  out = RunOk("print-check " + printer_);
  EXPECT_NE(out.find("output bin from the finishing options: HCSTopTray\n"), std::string::npos) << out;
  RunOk("set " + printer_ + " OutputMethod=MailBin3");
  out = RunOk("print-check " + printer_);
  EXPECT_NE(out.find("output bin from the finishing options: MainBin3\n"), std::string::npos) << out;

  // Without a finisher the core refuses the finisher's bins: what it kept is
  // shown.
  RunOk("set " + printer_ + " OutputMethod=LargeStack Finisher=None");
  out = RunOk("print-check " + printer_);
  EXPECT_NE(out.find("output bin from the finishing options: FinisherTray (not kept: it reads "), std::string::npos)
      << out;
}

// A binary description file that fails validation adds nothing; describe
// names it with the reason and shows the rest.
TEST_F(HostCommandsTest, DescribeNamesARefusedBinaryFileAndItsReason) {
  const std::filesystem::path folder = std::filesystem::path(Root()) / "describe";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "good.kwl") << "*Feature: Kept\n";
  std::ofstream(folder / "bad.kwlb", std::ios::binary) << std::string(64, '\0');
  int status = 0;
  const std::string out =
      Run("describe --file '" + (folder / "good.kwl").string() + "' '" + (folder / "bad.kwlb").string() + "'", &status);
  EXPECT_EQ(status, 1) << out;
  EXPECT_NE(out.find("*Feature: Kept\n"), std::string::npos) << out;
  EXPECT_NE(out.find("bad.kwlb is not a valid binary description file: the header size or the node table's offset "
                     "is not 44; it adds nothing"),
            std::string::npos)
      << out;
}

TEST_F(HostCommandsTest, WhyExplainsACandidate) {
  const std::string out = RunOk("why " + printer_ + " JobType=Fax");
  EXPECT_NE(out.find("kind: 5 NOTALLOW\n"), std::string::npos) << out;
  // The kit's absence alone: the forced grey rule of a fax needs the kit.
  EXPECT_NE(out.find("causes:\n  FaxKit2=False (0 NORMAL)\nsolutions:"), std::string::npos) << out;
  EXPECT_NE(out.find("resolution: refused"), std::string::npos) << out;
  EXPECT_EQ(RunOk("get " + printer_ + " JobType"), "JobType=NormalPrint\n");
}

// prnhost ui dialog: the sample's dialog 1000 from the installed driver's
// resource DLL, with the actions, the tree and the recorded messages.
TEST_F(HostCommandsTest, UiDialogRunsADialogOfTheResourceDll) {
  const std::string treeFile = Root() + "/tree.txt";
  std::string out = RunOk("ui dialog --module QVC4510R.DLL --id 1000 --do click:1 --tree '" + treeFile + "'");
  EXPECT_NE(out.find("Result: 1 (ended by the actions)"), std::string::npos) << out;
  const size_t init = out.find("  WM_INITDIALOG\n");
  const size_t ok = out.find("  WM_COMMAND(IDOK)\n", init);
  const size_t destroy = out.find("  WM_DESTROY\n", ok);
  EXPECT_NE(init, std::string::npos) << out;
  EXPECT_NE(ok, std::string::npos) << out;
  EXPECT_NE(destroy, std::string::npos) << out;
  std::ifstream tree(treeFile);
  const std::string dump((std::istreambuf_iterator<char>(tree)), std::istreambuf_iterator<char>());
  EXPECT_NE(dump.find("  Static #3802 \"\" (11, 42, 324 x 23)"), std::string::npos) << dump;
  EXPECT_NE(out.find(dump), std::string::npos) << out;

  // Nothing to do: the Escape key ends it.
  EXPECT_NE(RunOk("ui dialog --module QVC4510R.DLL --id 1000").find("Result: 2 (ended by the Escape key)"),
            std::string::npos);
  int status = 0;
  out = Run("ui dialog --module QVC4510R.DLL --id 1001 --do click:99999 --do type:1002=x", &status);
  EXPECT_EQ(status, 3) << out;
  EXPECT_NE(out.find("Impossible: click:99999: missing: no control 99999"), std::string::npos) << out;
  out = Run("ui dialog --module QVC4510R.DLL --id 1000 --do jump:1", &status);
  EXPECT_EQ(status, 2) << out;
  out = Run("ui dialog --module QVC4510R.DLL --id 4242", &status);
  EXPECT_EQ(status, 1) << out;
}

}  // namespace
