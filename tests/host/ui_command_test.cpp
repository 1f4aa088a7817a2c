// prnhost driving the built user-interface plug-in as the core driver does:
// the module's exports, the printer event at installation, and the ui
// commands over the PostScript sample, its customized site variant and the
// PCL model on the Unidrv core. Each test installs into its own system root.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <random>
#include <string>
#include <vector>

#include "framework/devmode/privatedevmode.h"
#include "host/core/ui_plugin.h"
#include "platform/internal.h"
#include "platform/winspool.h"
#include "tests/host/core_test_support.h"
#include "tests/host/host_tool_fixture.h"
#include "tests/support/platform_fixture.h"
#include "tests/support/sample_printer.h"

namespace {

namespace fs = std::filesystem;

// Each test runs the built command-line tool against a fresh root and compares its printed text
// and exit status. Only the module, memory-limit and handed-devmode tests partly go around the
// tool's usual run helper. A test has to install its sample before it names that printer, and
// files handed to the tool or written by it go under the same root.
class UiCommandTest : public prntest::HostToolRootTest {
 protected:
  // A skip raised inside the base SetUp only returns from that function, so it has to be checked
  // here before anything more is required of the build.
  void SetUp() override {
    HostToolRootTest::SetUp();
    if (IsSkipped()) return;
    RequireBuilt({"plugins/prnui.so"});
  }

  // Returns what the installation printed, so a test can check the event and form lines of the
  // installation itself.
  std::string Install(const std::string& model) { return InstallSample(model); }
  // Splits the text at newlines and keeps the lines that start with the prefix; rfind at position
  // 0 is a starts-with test. The empty default prefix matches every line. The newline itself is
  // dropped, so expected lines are written without it.
  static std::vector<std::string> Lines(const std::string& text, const std::string& prefix = "") {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
      if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    return lines;
  }
  static bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
  // The string is written by its length, so zero bytes inside it survive. The temporary stream is
  // closed at the end of its statement, which leaves the file complete before the path is handed
  // to a command.
  std::string WriteFile(const std::string& name, const std::string& bytes) {
    const std::string path = Root() + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // The quotes belong to the value: these pieces are pasted into shell command lines, and the
  // printer names contain spaces.
  const std::string ps_ = "--printer 'QV Color MFP C4510 PS'";
  const std::string site_ = "--printer 'QV Color MFP C4510 PS Site'";
  const std::string pcl_ = "--printer 'QV Mono Laser P4510 PCL'";
};

TEST_F(UiCommandTest, ModuleExportsItsEntryPointsAndCarriesItsVersionAndManifest) {
  const std::string module = (build_ / "plugins" / "prnui.so").string();
  int status = 0;
  const std::string out = prntest::RunShell("nm -D --defined-only '" + module + "' 2>/dev/null", &status);
  // The export list is compared only if nm ran successfully; without it the rest of the test still
  // checks the version and the manifest.
  if (status == 0) {
    std::vector<std::string> names;
    // The symbol name is the last column of an nm line, so everything after the last space is
    // taken. nm sorts by name, which is why the expected list is alphabetical and a new export has
    // to be put in its sorted place.
    for (const std::string& line : Lines(out)) names.push_back(line.substr(line.rfind(' ') + 1));
    EXPECT_EQ(names, (std::vector<std::string>{"DllCanUnloadNow", "DllGetClassObject", "DllMain",
                                               "QvModuleResourceImage", "QvModuleResourceImageSize"}));
  }
  const std::u16string path = qvplat::WindowsPath(module);
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
  ASSERT_GT(size, 0u);
  std::vector<BYTE> block(size);
  ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, block.data()));
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  // The returned pointer points into block, so block has to stay alive and unchanged while fixed
  // is read.
  ASSERT_TRUE(VerQueryValueW(block.data(), u"\\", reinterpret_cast<LPVOID*>(&fixed), &length));
  // Each half holds two 16-bit numbers, high word first: 0x00060004 is 6.4 and 0x00030000 is 3.0,
  // together version 6.4.3.0.
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00060004u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0x00030000u);

  // Loading as a data file gives access to the resources without running the module's entry point.
  HMODULE data = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(data, nullptr);
  // Resource type 24 is the manifest type, and 2 is the identifier used for a manifest that
  // belongs to a DLL.
  HRSRC manifest = FindResourceW(data, MAKEINTRESOURCEW(2), MAKEINTRESOURCEW(24));
  ASSERT_NE(manifest, nullptr);
  // Resource bytes carry no terminating zero, so the length comes from SizeofResource. The text is
  // copied here because the resource memory goes away with FreeLibrary.
  const std::string text(static_cast<const char*>(LockResource(LoadResource(data, manifest))),
                         SizeofResource(data, manifest));
  EXPECT_TRUE(Has(text, "Microsoft.Windows.Common-Controls")) << text;
  FreeLibrary(data);
}

TEST_F(UiCommandTest, InstallRaisesTheInitializeEvent) {
  EXPECT_TRUE(Has(Install("qvc4510"), "PrinterEvent INITIALIZE: 0x00000000\n"));
  const std::string data = RunOk("printer-data " + ps_ + " list");
  // The expected text stops at the colon on purpose, so whatever follows it in the value is left
  // unchecked.
  EXPECT_TRUE(Has(data, "UserEntrySubPath                 sz        \"Software\\QV\\QV Color MFP C4510\\QV Color MFP C4510 PS:"));
  // The main model stores 0 here; the site variant's test expects 2 for the same value.
  EXPECT_TRUE(Has(data, "CustomizedDriver                 dword     0 (0x00000000)"));
}

TEST_F(UiCommandTest, InstallAddsTheModelsOwnPaperSizesAsPrinterForms) {
  EXPECT_TRUE(Has(Install("qvc4510"), "  printer forms  20 added\n"));
  const std::vector<std::string> names = {
      "QV Postcard",         "QV Double Postcard", "QV Index Card 3 x 5", "QV Index Card 4 x 6", "QV Index Card 5 x 8",
      "QV Photo 4 x 6",      "QV Photo 5 x 7",     "QV Photo 8 x 10",     "QV Banner 210 x 900", "QV Banner 297 x 1200",
      "QV Tab Letter",       "QV Tab A4",          "QV Envelope Monarch", "QV Envelope Com-9",   "QV Envelope C6",
      "QV Envelope B5",      "QV SRA3",            "QV SRA4",             "QV 12 x 18",          "QV 8K"};
  const std::string forms = RunOk("forms " + ps_);
  std::vector<std::string> printerForms;
  for (const std::string& line : Lines(forms)) {
    // Columns are fixed: the name fills 32 characters from column 7, one space follows, and the
    // form's kind starts at column 40. The length test comes first because compare throws when its
    // start lies beyond the end of a line, as it would for short headings.
    if (line.size() < 50 || line.compare(40, 8, "printer ") != 0) continue;
    std::string name = line.substr(7, 32);
    // Strips the padding of the name column. For a blank column find_last_not_of gives npos, which
    // wraps to 0 when 1 is added, so the whole name is erased.
    name.erase(name.find_last_not_of(' ') + 1);
    printerForms.push_back(name);
  }
  // Comparing whole vectors checks the order as well as the names, so a reordered form list fails
  // too.
  EXPECT_EQ(printerForms, names) << forms;
  // The sizes the forms database has already stay its own.
  EXPECT_EQ(Lines(forms, "    9  A4 ").size(), 1u) << forms;
  // Sizes are listed in thousandths of a millimetre: 297 mm becomes 297000 and 1200 mm becomes
  // 1200000. The last four numbers are the printable rectangle, here the full sheet.
  EXPECT_TRUE(Has(forms, "  QV Banner 297 x 1200             printer   297000 x 1200000  0, 0, 297000, 1200000\n"))
      << forms;
  // The driver's form names make them the printer's common forms.
  const std::string common = RunOk("custom-forms " + ps_ + " list");
  EXPECT_TRUE(Has(common, "common forms: 20 of at most 64\n")) << common;
  EXPECT_TRUE(Has(common, "  QV Postcard                      100 x 148 ")) << common;
  // A second printer of the model finds them there.
  const std::string second = RunOk("install --name Second --model '" + (build_ / "samples" / "qvc4510").string() +
                                   "' --plugins '" + (build_ / "plugins").string() + "'");
  EXPECT_FALSE(Has(second, "printer forms")) << second;
  // The count of indented lines before and after the second installation has to agree, which
  // catches forms added twice even if the installation does not report them.
  EXPECT_EQ(Lines(RunOk("forms " + ps_), "  ").size(), Lines(forms, "  ").size());
}

TEST_F(UiCommandTest, InfoShowsTheEntrysAnswers) {
  Install("qvc4510");
  // The whole output is compared, so the order of the probes counts too. The failures are the
  // standard COM ones: 0x80040111 class not available, 0x80004002 no such interface, 0x80040110 no
  // aggregation. Error 122 means the buffer is too small, and 4 is then the size of the DWORD
  // wanted. DllCanUnloadNow answers 1 (S_FALSE) while an object or a lock is held and 0 after both
  // are released.
  EXPECT_EQ(RunOk("ui info " + ps_),
            "DllGetClassObject foreign class: 0x80040111\n"
            "DllGetClassObject IUnknown: 0x00000000\n"
            "DllGetClassObject other interface: 0x80004002\n"
            "CreateInstance aggregation: 0x80040110\n"
            "CreateInstance IPrintOemUI2: 0x00000000\n"
            "GetInfo 1: 0x00000000 value 0x51565046\n"
            "GetInfo 3: 0x00000000 value 0x64030000\n"
            "GetInfo 5: 0x00000000 value 0x00000001\n"
            "GetInfo 4: 0x80004005 error 50 needed 0\n"
            "GetInfo 2: 0x80004005 error 87\n"
            "GetInfo 1 short: 0x80004005 error 122 needed 4\n"
            "PublishDriverInterface 1: 0x00000000 asked IPrintCoreHelperPS\n"
            "PublishDriverInterface 2: 0x00000000 asked IPrintCoreUI2\n"
            "PublishDriverInterface 3: 0x80004005 asked nothing\n"
            "DllCanUnloadNow alive: 0x00000001\n"
            "DllCanUnloadNow locked: 0x00000001\n"
            "DllCanUnloadNow released: 0x00000000\n");
}

TEST_F(UiCommandTest, DevmodeRequestsThroughThePlugin) {
  Install("qvc4510");
  const std::string out = (fs::path(Root()) / "default.dm").string();
  // The default devmode is saved because the merge below takes it as input; the two requests form
  // one sequence.
  const std::string built = RunOk("ui devmode " + ps_ + " default --out '" + out + "'");
  // Index 1 is the second line that starts with OEMDM_, so the output has another request's line
  // ahead of the default one.
  EXPECT_EQ(Lines(built, "OEMDM_")[1], "OEMDM_DEFAULT: 0x00000000");
  // Signature and version are the values the info command reports for GetInfo 1 and 3. The pending
  // mark is 1 in a fresh default and has dropped to 0 after the merge below.
  EXPECT_TRUE(Has(built, " signature 0x51565046 version 0x64030000 copies same pending 1 letter 1\n"));
  EXPECT_TRUE(Has(built, "core SetOptions(devmode,resolve=0,Resolution=600dpi)\n"));

  const std::string merged = RunOk("ui devmode " + ps_ + " merge --in '" + out + "'");
  EXPECT_TRUE(Has(merged, "OEMDM_MERGE: 0x00000000\n"));
  EXPECT_TRUE(Has(merged, " pending 0 letter 1\n"));
  EXPECT_TRUE(Has(merged, "core SetOptions(devmode,resolve=1,PageSize=Letter)\n"));
  EXPECT_TRUE(Has(RunOk("ui devmode " + ps_ + " size"), "OEMDM_SIZE: 0x00000000 size "));

  std::ofstream(fs::path(Root()) / "short.dm") << "too short";
  int status = 0;
  // Exit status 1 stands for input that cannot be used; the unknown request below ends with 2, as
  // a mistake in the command line does.
  EXPECT_TRUE(Has(Run("ui devmode " + ps_ + " convert --in '" + Root() + "/short.dm'", &status), "too short"));
  EXPECT_EQ(status, 1);
  EXPECT_TRUE(Has(Run("ui devmode " + ps_ + " squeeze", &status), "unknown request 'squeeze'"));
  EXPECT_EQ(status, 2);
}

TEST_F(UiCommandTest, CollationFallsToTheSpoolerWithoutStorage) {
  Install("qvc4510");
  // With the hard disk in its installed state the plug-in leaves the number of copies alone. Once
  // HardDisk is False it sets 1. Both calls succeed, so only the printed number tells the cases
  // apart.
  EXPECT_EQ(RunOk("ui job-attributes " + ps_), "QueryJobAttributes: 0x00000000 dwDrvNumberOfCopies untouched\n");
  RunOk("set " + ps_ + " HardDisk=False");
  EXPECT_EQ(RunOk("ui job-attributes " + ps_), "QueryJobAttributes: 0x00000000 dwDrvNumberOfCopies 1\n");
  // 0x80004001 is E_NOTIMPL: the plug-in answers this event as one it does not handle, unlike the
  // initialize event.
  EXPECT_EQ(RunOk("ui printer-event " + ps_ + " cache-refresh"), "PrinterEvent CACHE_REFRESH: 0x80004001\n");
}

TEST_F(UiCommandTest, SiteVariantWritesItsCustomizedDefaults) {
  Install("qvc4510");
  Install("qvc4510-site");
  EXPECT_TRUE(Has(RunOk("printer-data " + site_ + " list"), "CustomizedDriver                 dword     2"));
  const std::string first = (fs::path(Root()) / "first.dm").string();
  // No input is given here, so this merge starts from a new devmode; its result is stored as the
  // input and base of the later merge.
  const std::string merged = RunOk("ui devmode " + site_ + " merge --out '" + first + "'");
  // dmOrientation 2 is landscape and 1 is portrait, the value the main model's printer is checked
  // for at the end.
  EXPECT_TRUE(Has(merged, "dmOrientation 2 "));
  EXPECT_TRUE(Has(merged, "dmPrintQuality 1200 "));
  EXPECT_TRUE(Has(merged, "dmYResolution 1200 "));
  EXPECT_TRUE(Has(merged, "core SetOptions(devmode,resolve=1,InputSlot=Tray2)\n"));
  // A later merge brings back the locked tray only.
  const std::string later = RunOk("ui devmode " + site_ + " merge --in '" + first + "' --base '" + first + "'");
  EXPECT_TRUE(Has(later, "core SetOptions(devmode,resolve=1,InputSlot=Tray2)\n"));
  // Only the tray may be set again. If orientation or paper size turned up here, each merge would
  // overwrite what the user had chosen since the first one.
  EXPECT_FALSE(Has(later, "Landscape"));
  EXPECT_FALSE(Has(later, "PageSize"));
  // The main model's printer keeps its own default section.
  EXPECT_TRUE(Has(RunOk("ui devmode " + ps_ + " merge"), "dmOrientation 1 "));
}

// A new document of the customized driver starts from the customized
// defaults, in every occasion and in the job; a stored choice then stands.
TEST_F(UiCommandTest, SiteVariantStartsNewDocumentsFromItsCustomizedDefaults) {
  Install("qvc4510");
  Install("qvc4510-site");
  // The three occasions are separate stores of settings, so each is read on its own; the number is
  // added to the failure message to tell which one differs.
  for (const char* occasion : {"0", "1", "2"})
    EXPECT_EQ(RunOk("get " + site_ + " --occasion " + occasion + " Orientation Resolution InputBin"),
              "Orientation=Landscape\nResolution=DPI1200\nInputBin=Tray2\n")
        << occasion;
  const std::string job = (fs::path(Root()) / "job.ps").string();
  // The job is printed before any setting is stored, so its landscape and 1200 dpi can come only
  // from the customized defaults.
  RunOk("print " + site_ + " --postscript '" + job + "'");
  const std::string postscript = Slurp(job);
  EXPECT_TRUE(Has(postscript, "%%Orientation: Landscape\n"));
  EXPECT_TRUE(Has(postscript, "<</HWResolution[1200 1200]>>setpagedevice"));
  RunOk("set " + site_ + " --occasion 1 Orientation=Portrait");
  // Storing one choice must not disturb the others: orientation changes to portrait while the
  // resolution stays at the customized 1200.
  EXPECT_EQ(RunOk("get " + site_ + " --occasion 1 Orientation Resolution"), "Orientation=Portrait\nResolution=DPI1200\n");
  // The main model's printer keeps the core's defaults.
  EXPECT_EQ(RunOk("get " + ps_ + " Orientation Resolution"), "Orientation=Portrait\nResolution=DPI600\n");
}

TEST_F(UiCommandTest, PclModelOnTheUnidrvCore) {
  EXPECT_TRUE(Has(Install("qvp4510"), "PrinterEvent INITIALIZE: 0x00000000\n"));
  const std::string info = RunOk("ui info " + pcl_);
  // On this core the plug-in asks for the PostScript helper first and then for the Unidrv one. On
  // the PostScript core the first question is enough, so the second name does not appear there.
  EXPECT_TRUE(Has(info, "PublishDriverInterface 1: 0x00000000 asked IPrintCoreHelperPS IPrintCoreHelperUni\n"));
  // IPrintCoreUI2 is asked for but not obtained on this core, so the call fails with E_FAIL where
  // the PostScript printer gets success.
  EXPECT_TRUE(Has(info, "PublishDriverInterface 2: 0x80004005 asked IPrintCoreUI2\n"));
  const std::string merged = RunOk("ui devmode " + pcl_ + " merge");
  // The keyword is PaperSize here, while the PostScript core is given PageSize.
  EXPECT_TRUE(Has(merged, "core SetOptions(devmode,resolve=1,PaperSize=Letter)\n"));
  EXPECT_TRUE(Has(merged, "dmICMIntent 1 "));
  EXPECT_EQ(RunOk("ui job-attributes " + pcl_), "QueryJobAttributes: 0x80004001 dwDrvNumberOfCopies untouched\n");
}

TEST_F(UiCommandTest, InitializeStoresTheUnidrvDefaultFontTable) {
  Install("qvp4510");
  Install("qvc4510");
  // Courier New -> COURIER.ZFM, Times New Roman -> CGTIMES.ZFM and Arial ->
  // SWISS721.ZFM (the later of its two fonts), in name order.
  auto wide = [](const std::string& text) {
    // Builds the listing of a zero-terminated UTF-16 little-endian string: each character gives
    // its own byte and a 00, and the closing 00 00 is the terminator. This works for ASCII names
    // only, since the high byte is always written as zero.
    std::string hex;
    // One character needs six places, such as " 41 00" for A, plus the terminating zero, so eight
    // are enough.
    char byte[8];
    // The loop variable is unsigned so that a byte above 0x7F would not be sign-extended and
    // printed with leading ff digits.
    for (unsigned char c : text) {
      std::snprintf(byte, sizeof(byte), " %02x 00", c);
      hex += byte;
    }
    return hex + " 00 00";
  };
  // The table is a run of font name and file name pairs, each string with its own terminator, and
  // one more terminator ends the list.
  const std::string expected = wide("Arial") + wide("SWISS721.ZFM") + wide("Courier New") + wide("COURIER.ZFM") +
                               wide("Times New Roman") + wide("CGTIMES.ZFM") + " 00 00";
  EXPECT_EQ(RunOk("printer-data " + pcl_ + " get FontSubTable"), "FontSubTable binary" + expected + "\n");
  // Every byte takes three characters in the listing, so a third of the length is the byte count.
  // The strings have 6+13+12+12+16+12 = 71 characters with their terminators, 72 with the final
  // one, and two bytes each make 144, which is 0x90.
  EXPECT_EQ(RunOk("printer-data " + pcl_ + " get FontSubTableSize"),
            "FontSubTableSize dword " + std::to_string(expected.size() / 3) + " (0x00000090)\n");
  int status = 0;
  // The PostScript printer, installed in the same root, must have no such value; a missing value
  // ends with status 1.
  EXPECT_TRUE(Has(Run("printer-data " + ps_ + " get FontSubTable", &status), "not found"));
  EXPECT_EQ(status, 1);
}

TEST_F(UiCommandTest, FontSubstitutionCommandPlaysTheDeviceSettingsList) {
  Install("qvp4510");
  Install("qvc4510");
  // The second pair is in double quotes because the apostrophe in Don't would end a single-quoted
  // shell word. Without --save the separate run below would not see the edits.
  RunOk("font-substitution " + pcl_ + " --set 'Tahoma=CG Times' --set \"Arial=Don't Substitute\" --save");
  const std::string pcl = RunOk("font-substitution " + pcl_);
  EXPECT_TRUE(Has(pcl, "variant: unidrv\n"
                       "choices: \"Don't Substitute\" \"Courier\" \"CG Times\" \"Univers\" \"Swiss 721\" "
                       "\"Letter Gothic\"\n"
                       "  \"Arial\" -> \"Don't Substitute\"\n"
                       "  \"Courier New\" -> \"Courier\"\n"));
  EXPECT_TRUE(Has(pcl, "  \"Tahoma\" -> \"CG Times\"\n"));
  // The defaults come back; the edit of Tahoma stays, as Load keeps entries.
  const std::string defaults = RunOk("font-substitution " + pcl_ + " --defaults");
  EXPECT_TRUE(Has(defaults, "  \"Arial\" -> \"Swiss 721\"\n"));
  EXPECT_FALSE(Has(defaults, "  \"Tahoma\" -> \"Don't Substitute\"\n"));
  // The PostScript core's table, with the PPD's fonts as the choices.
  const std::string ps = RunOk("font-substitution " + ps_ + " --set Tahoma=Courier");
  EXPECT_TRUE(Has(ps, "variant: postscript\nchoices: \"Don't Substitute\" \"Courier\" \"Courier-Bold\""));
  EXPECT_TRUE(Has(ps, "\"Times-Roman\"\n"));
  EXPECT_TRUE(Has(ps, "  \"Tahoma\" -> \"Courier\"\n"));
  int status = 0;
  // A pair without an equals sign is a command-line mistake and gives 2; a printer that does not
  // exist gives 1.
  Run("font-substitution " + pcl_ + " --set NoEquals", &status);
  EXPECT_EQ(status, 2);
  Run("font-substitution --printer 'No Such Printer'", &status);
  EXPECT_EQ(status, 1);
}

// In this process: the host's caller loads the installed module and brings a
// devmode with a foreign section into line, as the core does with a devmode
// it is handed.
TEST_F(UiCommandTest, CallerBringsAHandedDevmodeIntoLine) {
  Install("qvc4510");
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterW(u"QV Color MFP C4510 PS", &printer, nullptr));
  {
    // The inner block destroys the plug-in first and then the core, in reverse order of
    // declaration, before the printer handle is closed after it.
    std::string error;
    auto core = prnhost::core::CoreDriver::OpenPostScript(prntest::SamplePpd(), error);
    ASSERT_NE(core, nullptr) << error;
    auto plugin = prnhost::core::UiPlugin::Load(printer, error);
    ASSERT_NE(plugin, nullptr) << error;
    ASSERT_EQ(plugin->Start(*core), S_OK);
    DWORD size = 0;
    // The size of the plug-in's private section has to be known first: it is needed to find the
    // section, to overwrite it and to read its header.
    ASSERT_EQ(plugin->RequestSize(*core, printer, size), S_OK);
    std::vector<BYTE> handed = core->DefaultDevmode(u"QV Color MFP C4510 PS");
    // The handed devmode's own public choices and core settings.
    const PRINT_FEATURE_OPTION choices[] = {{"Collate", "False"}, {"Duplex", "DuplexTumble"}};
    DWORD written = 0, result = 0;
    ASSERT_EQ(core->HelperPS()->SetOptions(reinterpret_cast<DEVMODEW*>(handed.data()),
                                           static_cast<DWORD>(handed.size()), TRUE, choices, 2, &written, &result),
              S_OK);
    reinterpret_cast<DEVMODEW*>(handed.data())->dmCopies = 3;
    BYTE* foreign = prnhost::core::UiPlugin::SectionOf(*core, handed, size);
    ASSERT_NE(foreign, nullptr);
    // Overwriting the whole section, header included, makes it unrecognizable as the driver's own
    // while the public fields and the core's settings stay valid.
    std::memset(foreign, 0x5A, size);
    ASSERT_EQ(plugin->BringIntoLine(*core, printer, u"QV Color MFP C4510 PS", handed), S_OK);
    // The section is looked up again, since a pointer taken earlier would be stale if the vector's
    // storage had moved.
    const BYTE* section = prnhost::core::UiPlugin::SectionOf(*core, handed, size);
    ASSERT_NE(section, nullptr);
    EXPECT_TRUE(Qvpf::HasCurrentHeader(section, size));
    EXPECT_EQ(Qvpf::ReadOemPrivateHeader(section, size).size, size);
    // No defaults may be left pending, otherwise a later merge could still treat this devmode as
    // new.
    EXPECT_EQ(Qvpf::ReadOemPrivateHeader(section, size).defaultsPending, 0);
    const auto* kept = reinterpret_cast<const DEVMODEW*>(handed.data());
    EXPECT_EQ(kept->dmCollate, DMCOLLATE_FALSE);
    EXPECT_EQ(kept->dmCopies, 3);
    PCSTR duplex = nullptr;
    // Duplex is read through the core's helper, which checks the core's settings and not only the
    // public fields tested above.
    ASSERT_EQ(core->HelperPS()->GetOption(kept, static_cast<DWORD>(handed.size()), "Duplex", &duplex), S_OK);
    EXPECT_STREQ(duplex, "DuplexTumble");
  }
  ClosePrinter(printer);
}

TEST_F(UiCommandTest, DevmodeInputIsDescribedAsItIs) {
  Install("qvc4510");
  int status = 0;
  // The driver's own devmode: nothing to say.
  const std::string own = Root() + "/own.dm";
  std::string out = Run("ui devmode " + ps_ + " default --out '" + own + "'", &status);
  ASSERT_EQ(status, 0) << out;
  out = Run("ui devmode " + ps_ + " convert --in '" + own + "'", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_FALSE(Has(out, "input:")) << out;

  // 300 bytes are more than the 72 the message names, so the file is refused for its dmSize of 0
  // and not for its length.
  std::string zero(300, '\0');
  out = Run("ui devmode " + ps_ + " convert --in '" + WriteFile("zero.dm", zero) + "'", &status);
  EXPECT_EQ(status, 1) << out;
  EXPECT_TRUE(Has(out, "is not a devmode: its dmSize is 0, less than the 72 bytes")) << out;

  // 1 MiB of random bytes whose dmSize happens to pass.
  std::mt19937 random(48);
  std::string noise(1 << 20, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  // dmSize is the 16-bit field at offset 68, after the 64-byte device name and two other 16-bit
  // fields. Low byte 220 and high byte 0 give 220, the size of a full DEVMODEW.
  noise[68] = static_cast<char>(220);
  noise[69] = 0;
  out = Run("ui devmode " + ps_ + " convert --in '" + WriteFile("noise.dm", noise) + "'", &status);
  // Unlike the all-zero file, this one passes the size check, so the command succeeds with the
  // defaults and says so in its output.
  EXPECT_EQ(status, 0) << out;
  EXPECT_TRUE(Has(out, "input: not a devmode of this driver (")) << out;
  EXPECT_TRUE(Has(out, "); the defaults were used")) << out;
}

TEST_F(UiCommandTest, TooLittleMemoryEndsWithAMessageNotAnAbort) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's shadow memory does not fit under a memory limit";
#endif
  Install("qvc4510");
  // A devmode file far larger than the memory the tool may take (a sparse
  // file: nothing is written to disk).
  const std::string huge = Root() + "/huge.dm";
  { std::ofstream(huge, std::ios::binary) << ""; }
  // The file has to exist before it can be resized, hence the empty write above. 1 << 28 is
  // 268435456 bytes, or 256 MiB.
  fs::resize_file(huge, std::uintmax_t{1} << 28);
  int status = 0;
  // The command line is put together by hand because the limit and the tool have to share one
  // shell. That means the system root is passed explicitly and the error output is joined to the
  // text that is checked.
  const std::string command = "QV_SYSTEM_ROOT='" + Root() + "' '" + tool_ + "' ui devmode " + ps_ + " convert --in '" +
                              huge + "' 2>&1";
  // ulimit counts in KiB, so 300000 is about 293 MiB of address space. Holding the 256 MiB file
  // would leave some 37 MiB for everything else. The limit binds this shell and its children only,
  // not the test process.
  const std::string out = prntest::RunShell("ulimit -v 300000; " + command, &status);
  // Status 1 is an orderly exit; an abort would show up as a different status and without the
  // message.
  EXPECT_EQ(status, 1) << out;
  EXPECT_TRUE(Has(out, "prnhost ui: not enough memory")) << out;
}

}  // namespace
