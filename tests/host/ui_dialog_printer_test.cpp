// prnhost ui dialog --printer over the installed sample: a feature dialog
// opened without its tab, driven, read back and stored; a custom form saved
// and deleted in its dialog; the print margins dialog's six entries; a name
// that makes no dialog; the About box with the installed plug-in's version;
// and prnhost ui strings on the model's resource DLL.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

#include "tests/host/host_tool_fixture.h"
#include "tests/support/platform_fixture.h"

namespace {

namespace fs = std::filesystem;

class UiDialogPrinterTest : public prntest::HostToolRootTest {
 protected:
  void SetUp() override {
    HostToolRootTest::SetUp();
    if (IsSkipped()) return;
    InstallSample();
  }
  static bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
};

TEST_F(UiDialogPrinterTest, TheAddCoversDialogStoresTheCoversItWasGiven) {
  const std::string value = (fs::path(Root()) / "summary.bin").string();
  const std::string snaps = (fs::path(Root()) / "snaps").string();
  const std::string out = RunOk("ui dialog " + printer_ +
                                " --name DLG_D035_AddCovers"
                                " --do 'select:3511=Front and Back Covers' --do click:1 --trace"
                                " --snap-each '" + snaps + "' --get CoverOptions"
                                " --get IsOpenAddCoversDialog --value 'SpecialPagesSummary=" + value + "' --save");
  EXPECT_TRUE(Has(out, "result 1\nCoverOptions=Both\nIsOpenAddCoversDialog=False\n")) << out;
  EXPECT_TRUE(Has(out, "settings stored\n")) << out;
  EXPECT_EQ(fs::file_size(value), 8283u);
  EXPECT_TRUE(fs::exists(fs::path(snaps) / "00.png"));
  EXPECT_TRUE(fs::exists(fs::path(snaps) / "01.png"));

  // Stored: the list of a later session has both covers, which editing
  // loads (and cancelling keeps).
  const std::string later = RunOk("special-pages " + printer_);
  EXPECT_TRUE(Has(later, "list: 2 elements")) << later;
  const std::string edited = RunOk("ui dialog " + printer_ + " --name DLG_D035_AddCovers --edit 1 --get CoverOptions");
  EXPECT_TRUE(Has(edited, "result 2\nCoverOptions=Both\n")) << edited;
}

// The separator locations typed in their dialog, stored and printed: the
// job's separator pages are the sorted list.
TEST_F(UiDialogPrinterTest, SeparatorLocationsTypedInTheirDialogReachTheJob) {
  const std::string out = RunOk("ui dialog " + printer_ +
                                " --name DLG_D008_SeparatorsCovers --do type:8601=12,5,,300 --do click:1"
                                " --get SeparatorLocation01 --get SeparatorLocation03 --get SeparatorLocation04"
                                " --get IsOpenSeparatorsCoversDialog --save");
  EXPECT_TRUE(Has(out, "result 1\nSeparatorLocation01=5\nSeparatorLocation03=300\nSeparatorLocation04=0\n"
                       "IsOpenSeparatorsCoversDialog=False\n"))
      << out;
  const std::string job = (fs::path(Root()) / "job.prn").string();
  RunOk("print " + printer_ + " --user --set QVIntSheet=Plain --out '" + job + "'");
  EXPECT_TRUE(Has(ReadFile(job), "/SeparatorPages[5 12 300]")) << ReadFile(job).substr(0, 2000);
}

// Ticked and typed in the separators dialog, the separators reach the job
// without any other setting: the separator sheet follows the check box.
TEST_F(UiDialogPrinterTest, SeparatorsTickedInTheirDialogReachTheJob) {
  const std::string out = RunOk("ui dialog " + printer_ +
                                " --name DLG_D008_SeparatorsCovers --do check:8602 --do type:8601=3,5 --do click:1"
                                " --get QVIntSheet --save");
  EXPECT_TRUE(Has(out, "result 1\nQVIntSheet=Plain\n")) << out;
  const std::string job = (fs::path(Root()) / "job.prn").string();
  RunOk("print " + printer_ + " --user --out '" + job + "'");
  EXPECT_TRUE(Has(ReadFile(job), "IntSheet Plain\r\n1 dict dup/SeparatorPages[3 5]put")) << ReadFile(job).substr(0, 2000);
  // Unticked (a click), the job carries none.
  RunOk("ui dialog " + printer_ + " --name DLG_D008_SeparatorsCovers --do click:8602 --do click:1 --save");
  RunOk("print " + printer_ + " --user --out '" + job + "'");
  EXPECT_FALSE(Has(ReadFile(job), "SeparatorPages"));
}

// A cover's and an insert's paper source chosen in their select-paper
// menus (a tray's paper, the inserter tray) reaches the ticket with the
// cover's printing: a blank cover is a cover sheet, not "no-cover".
TEST_F(UiDialogPrinterTest, CoversAndInsertsFromTheirSourcesReachTheTicket) {
  const std::string covers = RunOk("ui dialog " + printer_ +
                                   " --name DLG_D035_AddCovers --do 'select:3511=Front Cover' --do 'select:3514=Blank'"
                                   " --do click:3513 --do 'menu:A4, White, Plain Paper' --do click:1"
                                   " --get SPPaperSize --get SPTray8Inserter --save");
  EXPECT_TRUE(Has(covers, "result 1\nSPPaperSize=A4\nSPTray8Inserter=Off\n")) << covers;
  const std::string inserts = RunOk("ui dialog " + printer_ +
                                    " --name DLG_D036_AddInserts --do type:8102=2 --do click:8106"
                                    " --do 'menu:Inserter Tray' --do click:1 --get SPTray8Inserter --save");
  EXPECT_TRUE(Has(inserts, "result 1\nSPTray8Inserter=On\n")) << inserts;
  const std::string job = (fs::path(Root()) / "job.prn").string();
  RunOk("print " + printer_ + " --user --out '" + job + "'");
  const std::string ticket = ReadFile(job).substr(0, ReadFile(job).find("</zpif>"));
  EXPECT_TRUE(Has(ticket, "<cover-front syntax=\"collection\">\r\n\t\t\t<cover-type syntax=\"keyword\">print-none"
                          "</cover-type>\r\n\t\t\t<media-col syntax=\"collection\">\r\n\t\t\t\t"
                          "<media-type syntax=\"keyword\">stationery</media-type>"))
      << ticket;
  EXPECT_TRUE(Has(ticket, "<x-dimension syntax=\"integer\">21000</x-dimension>")) << ticket;
  EXPECT_TRUE(Has(ticket, "<insert-after-page-number syntax=\"integer\">2</insert-after-page-number>"
                          "\r\n\t\t\t\t<insert-count syntax=\"integer\">1</insert-count>"
                          "\r\n\t\t\t\t<media-col syntax=\"collection\">"
                          "\r\n\t\t\t\t\t<media-type syntax=\"name\">interposer</media-type>"))
      << ticket;
}

TEST_F(UiDialogPrinterTest, ANameWithoutADialogAndAnUnknownPrinter) {
  int status = 0;
  const std::string none = Run("ui dialog " + printer_ + " --name DLG_D099_Nothing", &status);
  EXPECT_EQ(status, 4) << none;
  EXPECT_TRUE(Has(none, "result 0\n")) << none;
  // A dialog with a class of its own that this printer's layout lacks is
  // not made either, where it ended the tool.
  const std::string lacked = Run("ui dialog " + printer_ + " --name DLG_D058_SaveSetting", &status);
  EXPECT_EQ(status, 4) << lacked;
  Run("ui dialog --printer 'No Such Printer' --name DLG_D035_AddCovers", &status);
  EXPECT_EQ(status, 1);
  const std::string impossible =
      Run("ui dialog " + printer_ + " --name DLG_D035_AddCovers --do click:4242", &status);
  EXPECT_EQ(status, 3) << impossible;
}

// The plug-in's code linked into the command reads its own resources from
// the printer's installed plug-in, as it does inside that module.
TEST_F(UiDialogPrinterTest, TheAboutBoxShowsTheInstalledPluginsVersion) {
  const std::string tree = (fs::path(Root()) / "about.txt").string();
  const std::string out = RunOk("ui dialog " + printer_ + " --name DLG_D029_About --tree '" + tree + "'");
  EXPECT_TRUE(Has(out, "result 2\n")) << out;
  const std::string dump = ReadFile(tree);
  EXPECT_TRUE(Has(dump, "\"Printer driver\\nVersion 6.4.3.0 (")) << dump;
  EXPECT_TRUE(Has(dump, "\"Written for this project\\nCore driver 6.4.3.0\\n")) << dump;
  EXPECT_TRUE(Has(dump, "Static #3801 \"\" (0, 0, 345 x 65) image=set")) << dump;
}

TEST_F(UiDialogPrinterTest, StringsArePrintedByTheirIds) {
  const std::string out = RunOk("ui strings --module QVC4510R.DLL 54210 54103 3 1");
  EXPECT_EQ(out, "54210 \"No Change\"\n54103 \"Edit Special Pages\"\n3 \":\"\n1 none\n");
  int status = 0;
  Run("ui strings --module QVC4510R.DLL x", &status);
  EXPECT_EQ(status, 2);
}

}  // namespace

namespace {

class UiMixedSizeDialogTest : public prntest::HostToolRootTest {
 protected:
  static bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
};

TEST_F(UiMixedSizeDialogTest, TheMixedSizeAndFinishingPreviewsArePictured) {
  if (IsSkipped()) return;
  InstallSample();
  const std::string mix = (fs::path(Root()) / "mix.png").string();
  const std::string out = RunOk("ui dialog " + printer_ +
                                " --name DLG_D010_MixedSizeSettings --do check:8331 --do click:2 --png '" + mix +
                                "' --crop 8335 --get IsOpenMixSizeDialog --get EnableMixSizePrint");
  // Cancelled: the flag lowered, the switch as it was.
  EXPECT_TRUE(Has(out, "result 2\nIsOpenMixSizeDialog=False\nEnableMixSizePrint=False\n")) << out;
  EXPECT_GT(fs::file_size(mix), 0u);
  const std::string finishing = (fs::path(Root()) / "finishing.png").string();
  RunOk("ui dialog " + printer_ + " --name DLG_D060_TransparencySeparators --do click:2 --png '" + finishing +
        "' --crop 8341");
  EXPECT_GT(fs::file_size(finishing), 0u);
  // The QDN variant of the PCL model shows the layered preview.
  InstallSample("qvp4510-qdn");
  const std::string layered = (fs::path(Root()) / "layered.png").string();
  const std::string qdn = RunOk("ui dialog --printer 'QV Mono Laser P4510 QDN' --name DLG_D010_MixedSizeSettings"
                                " --do check:8331 --do click:1 --png '" + layered +
                                "' --crop 8335 --get PDLKind --get IsOpenMixSizeDialog");
  EXPECT_TRUE(Has(qdn, "result 1\nPDLKind=QDN\nIsOpenMixSizeDialog=False\n")) << qdn;
  EXPECT_GT(fs::file_size(layered), 0u);
  // The other size is the big partner of the document's paper.
  const std::string tree = (fs::path(Root()) / "mixed.txt").string();
  for (const auto& [paper, partner] : {std::pair<std::string, std::string>{"Letter", "Tabloid"}, {"A4", "A3"}}) {
    RunOk("set --printer 'QV Mono Laser P4510 QDN' --occasion 1 PaperSize=" + paper);
    RunOk("ui dialog --printer 'QV Mono Laser P4510 QDN' --name DLG_D010_MixedSizeSettings --do click:2 --tree '" +
          tree + "'");
    EXPECT_TRUE(Has(Slurp(tree), "Static #8332 \"" + partner + "\" ")) << paper << "\n" << Slurp(tree);
  }
}

// A form saved in the custom paper forms dialog is a shared form of the
// printer and one of its paper sizes; deleted there, it is gone from both.
TEST_F(UiDialogPrinterTest, AFormSavedInTheDialogIsAPaperAndDeletedThereIsGone) {
  // The sample printer starts with 20 shared forms, so the new one is row
  // 20. The name is typed before the proposed one ("New Form"), which the
  // Delete key then removes; the width follows the proposed one, which
  // backspaces remove.
  std::string deletes;
  for (int i = 0; i < 8; ++i) deletes += " --do key:delete";
  const std::string saved = RunOk("ui dialog " + printer_ + " --name DLG_D052_CustomForm --do 'click:20472'" +
                                  " --do 'type:20491=Wide Poster'" + deletes + " --do 'type:20464=" +
                                  std::string(8, '\b') + "9.84' --do click:20476");
  EXPECT_FALSE(Has(saved, "message box")) << saved;
  const std::string forms = RunOk("custom-forms " + printer_ + " list");
  EXPECT_TRUE(Has(forms, "Wide Poster")) << forms;
  EXPECT_TRUE(Has(forms, "249.9 x 297")) << forms;
  EXPECT_TRUE(Has(RunOk("paper " + printer_), "Wide Poster"));

  const std::string deleted = RunOk("ui dialog " + printer_ +
                                    " --name DLG_D052_CustomForm --do 'select:20484=20' --do click:20477"
                                    " --answer yes");
  EXPECT_TRUE(Has(deleted, "delete the form \"Wide Poster\"?\": answered Yes")) << deleted;
  EXPECT_FALSE(Has(RunOk("custom-forms " + printer_ + " list"), "Wide Poster"));
  EXPECT_FALSE(Has(RunOk("paper " + printer_), "Wide Poster"));
}

// From the printer's properties the dialog only manages the stored forms:
// no OK, and Cancel reads "Close" and still closes it.
TEST_F(UiDialogPrinterTest, TheCustomFormsDialogOfTheDeviceSheetHasOnlyClose) {
  const std::string tree = (fs::path(Root()) / "forms.txt").string();
  const std::string out =
      RunOk("ui dialog " + printer_ + " --name DLG_D052_CustomForm --device --tree '" + tree + "' --do click:2");
  EXPECT_TRUE(Has(out, "result 2")) << out;
  const std::string dump = ReadFile(tree);
  const auto line = [&dump](const std::string& start) {
    const size_t at = dump.find(start);
    return at == std::string::npos ? std::string() : dump.substr(at, dump.find('\n', at) - at);
  };
  const std::string ok = line("Button #1 "), close = line("Button #2 ");
  EXPECT_TRUE(Has(ok, "\"OK\"") && Has(ok, ") hidden disabled")) << dump;
  EXPECT_TRUE(Has(close, "\"Close\" (") && !Has(close, "hidden") && !Has(close, "disabled")) << dump;
}

// The print margins dialog lists the six entries, each by its paper, and
// the general margins; the edits are bound to the selected entry, the last
// one included (the sample shows inches: 0.50 in. is 12.7 mm, and 4.5 mm
// shows as 0.18 in.); an entry given another paper is listed by it.
TEST_F(UiDialogPrinterTest, TheMarginsDialogEditsEachOfItsSixEntries) {
  const std::string tree = (fs::path(Root()) / "margins.txt").string();
  const std::string out = RunOk("ui dialog " + printer_ +
                                " --name DLG_D071_PrintMargins --set SpecifyMargins=On"
                                " --set MarginsEntryList=MarginsEntry6_PaperSize --set MarginsEntry6_PaperSize=A4"
                                " --set MarginsEntry6_Bottom=45 --do 'type:7104=\b\b\b\b0.50' --do click:1"
                                " --get MarginsEntry6_Left --get MarginsEntry1_Left --tree '" + tree + "'");
  EXPECT_TRUE(Has(out, "result 1\nMarginsEntry6_Left=127\nMarginsEntry1_Left=0\n")) << out;
  std::string shown = ReadFile(tree);
  EXPECT_TRUE(Has(shown, "sel=5 items=[\"Letter\",\"Not Defined\",\"Not Defined\",\"Not Defined\",\"Not Defined\","
                         "*\"A4\",\"All Other Sizes\"]")) << shown;
  EXPECT_TRUE(Has(shown, "Edit #7113 \"0.18\"")) << shown;

  RunOk("ui dialog " + printer_ + " --name DLG_D071_PrintMargins --set SpecifyMargins=On"
        " --set MarginsEntryList=MarginsEntry2_PaperSize --do 'select:7102=Legal' --tree '" + tree + "'");
  shown = ReadFile(tree);
  EXPECT_TRUE(Has(shown, "sel=1 items=[\"Letter\",*\"Legal\",\"Not Defined\"")) << shown;
}

// A fixed paper without a paper code (the sample's "QV..." papers) cannot
// be kept by an entry: the dialog does not offer it, and `set` refuses it
// with the reason and keeps the entry's paper, where a coded paper and a
// spooler form of the same paper are offered and kept.
TEST_F(UiDialogPrinterTest, TheMarginsPapersAreThoseAnEntryCanKeep) {
  const std::string tree = (fs::path(Root()) / "margins.txt").string();
  RunOk("ui dialog " + printer_ + " --name DLG_D071_PrintMargins --set SpecifyMargins=On"
        " --set MarginsEntryList=MarginsEntry2_PaperSize --tree '" + tree + "'");
  const std::string list = Line(Slurp(tree), "ComboBox #7102");
  EXPECT_TRUE(Has(list, "\"Legal\",")) << list;
  EXPECT_TRUE(Has(list, "\"QV Envelope Com-9 (3.8 x 8.8 in.)\"")) << list;  // the spooler's form
  EXPECT_FALSE(Has(list, "\"QV Envelope Com-9\"")) << list;  // the fixed paper, which has no code

  RunOk("set " + printer_ + " MarginsEntry1_PaperSize=Legal");
  int status = 0;
  const std::string out = Run("set " + printer_ + " MarginsEntry1_PaperSize=QVEnvCom9", &status);
  EXPECT_NE(status, 0) << out;
  EXPECT_TRUE(Has(out, "MarginsEntry1_PaperSize=QVEnvCom9: QVEnvCom9 has no paper code, so a margins entry cannot "
                       "keep it")) << out;
  EXPECT_EQ(RunOk("get " + printer_ + " MarginsEntry1_PaperSize"), "MarginsEntry1_PaperSize=Legal\n");
  RunOk("set " + printer_ + " MarginsEntry1_PaperSize=QVC_132");
  EXPECT_EQ(RunOk("get " + printer_ + " MarginsEntry1_PaperSize"), "MarginsEntry1_PaperSize=QVC_132\n");
}

}  // namespace

// The trim width as shown: half the standard paper's long edge (Letter,
// 279.4 mm) less the stored 1.0 mm, with its range in the sheet's unit;
// OK keeps that long edge for when trimming is off.
namespace {

class UiBookletDialogsTest : public prntest::HostToolRootTest {
 protected:
  void SetUp() override {
    HostToolRootTest::SetUp();
    if (IsSkipped()) return;
    InstallSample();
  }
};

TEST_F(UiBookletDialogsTest, TheTrimWidthAndItsRangeInTheCurrentUnit) {
  const std::string tree = (fs::path(Root()) / "trim.txt").string();
  const std::string png = (fs::path(Root()) / "trim.png").string();
  const std::string out = RunOk("ui dialog " + printer_ +
                                " --name DLG_D059_TrimmerSquareFold --set BookletTrim=On --tree '" + tree +
                                "' --png '" + png + "' --do click:1 --get TrimWidthLongEdgeSize --get Units");
  EXPECT_NE(out.find("result 1\nTrimWidthLongEdgeSize=2794\nUnits=Inches\n"), std::string::npos) << out;
  std::ifstream in(tree, std::ios::binary);
  const std::string dump((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(dump.find("Edit #5902 \"5.46\""), std::string::npos) << dump;
  EXPECT_NE(dump.find("Static #5905 \"(5.30 to 5.50 in)\""), std::string::npos) << dump;
  // The unit label beside the box.
  EXPECT_NE(dump.find("Static #5904 \"in.\""), std::string::npos) << dump;
  EXPECT_TRUE(fs::exists(png));
}

// On the QDN printer a poster mode that leaves the zoomed page too large
// for its sheets warns, and the change stays.
TEST_F(UiBookletDialogsTest, APosterModeThatLeavesTheZoomedPageTooLargeWarnsAndStays) {
  InstallSample("qvp4510-qdn");
  const std::string out = RunOk(
      "ui dialog --printer 'QV Mono Laser P4510 QDN' --name DLG_D061_PosterBooklet --set PageLayout=Poster"
      " --set ApplicationZoom=On --set SpecifyZoomValue=400 --set PosterMode=1x2"
      " --do 'select:6125=2 x 2 Sheets' --do click:1 --answer ok --get PosterMode");
  EXPECT_NE(out.find("message box \"Poster\": \"With Poster set to 2 x 2 Sheets the zoomed page is larger"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("Zoom: 400\": answered OK"), std::string::npos) << out;
  EXPECT_EQ(out.find("Page Layout:"), std::string::npos) << out;
  EXPECT_NE(out.find("result 1\nPosterMode=2x2\n"), std::string::npos) << out;
}

}  // namespace
