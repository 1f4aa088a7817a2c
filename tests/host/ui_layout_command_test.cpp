// prnhost ui layout over the installed sample printer, and over a copy of
// the sample model folder whose layout file was compiled from another
// layout: the hierarchies, nodes and adapters as the plug-in reads them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/host/host_tool_fixture.h"

namespace {

namespace fs = std::filesystem;

// Installs a model folder, runs the host tool's layout command on the resulting printer and
// compares the printed text, whole where order matters and by fragments elsewhere. Install has to
// come before a query, because the queries read the installed printer and not the folder.
// TrialModel feeds Install with a private copy of the sample whose compiled layout has been
// replaced, which is why SetUp demands the layout compiler. Exit statuses for bad arguments are
// checked with Run.
class UiLayoutCommandTest : public prntest::HostToolRootTest {
 protected:
  void SetUp() override {
    HostToolRootTest::SetUp();
    // A skip in the base SetUp returns only from that function, so without this test the code
    // would go on to RequireBuilt in a test already skipped.
    if (IsSkipped()) return;
    RequireBuilt({"host/kwlc"});
  }
  void Install(const fs::path& model) {
    // The single quotes keep a path with spaces as one argument.
    RunOk("install --model '" + model.string() + "' --plugins '" + (build_ / "plugins").string() + "'");
  }
  // A copy of the sample model folder with its layout compiled from `text`.
  fs::path TrialModel(const std::string& text) {
    // The copy lies under the test's own root, so the build tree that other tests install from is
    // not altered.
    const fs::path folder = fs::path(Root()) / "trial-model";
    // Existing files are not overwritten but make the copy throw, so a test can call this once for
    // its root.
    fs::copy(build_ / "samples" / "qvc4510", folder, fs::copy_options::recursive);
    const fs::path source = fs::path(Root()) / "trial-layout.kwl";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // source before the compiler reads it.
    std::ofstream(source) << text;
    int status = 0;
    // The compiler writes over the copy's qvc4510.kwlb, so the folder keeps the rest of the model
    // and only its compiled layout differs. Its error stream is joined to the output, so a failed
    // compile shows its reason in the message below.
    const std::string out = prntest::RunShell("'" + (build_ / "host" / "kwlc").string() + "' -o '" +
                                                  (folder / "qvc4510.kwlb").string() + "' '" + source.string() +
                                                  "' 2>&1",
                                              &status);
    // A fatal ASSERT cannot be used in a function that returns a value, so after a failed compile
    // the test still goes on to install the folder.
    EXPECT_EQ(status, 0) << out;
    return folder;
  }
};

TEST_F(UiLayoutCommandTest, SampleHierarchiesNodesAndAdapters) {
  Install(build_ / "samples" / "qvc4510");
  // The whole output is compared, so order counts. The tabs line keeps the layout's order,
  // starting with TAB_T013_Basic, while the top-levels line is sorted by name and includes
  // dialogs. The hierarchy line follows the tab order again, with dialogs after the tab they
  // belong to, as DLG_D021_ColorProfiles after TAB_T009_Color, and ends with the two DEVPROP tabs.
  EXPECT_EQ(RunOk("ui layout " + printer_),
            "tabs DOCPROP: TAB_T013_Basic TAB_T006_LayoutWatermark TAB_T016_TrayOutput TAB_T003_PaperOutput "
            "TAB_T015_Finishing TAB_T010_SpecialPages TAB_T005_Graphics TAB_T009_Color TAB_T014_WatermarkForm TAB_T007_Advanced "
            "TAB_T012_Fax\n"
            "top-levels DOCPROP: CTAB_C002_ProFileSettings CTAB_C004_EdgeErase DLG_D001_Accounting "
            "DLG_D002_SecurePrint DLG_D003_SamplePrint DLG_D004_EdgeErase DLG_D005_SaveToMailbox DLG_D006_DelayedPrint "
            "DLG_D018_SaveSetting DLG_D019_LoadSetting "
            "DLG_D021_ColorProfiles DLG_D024_PrintPosition DLG_D029_About "
            "DLG_D030_EnterUserDetails DLG_D043_SpecifyPage DLG_D044_SpecifyCollate DLG_D047_CreateBackgroundForm "
            "DLG_D092_PrivateMailBox DLG_D093_PublicMailBox TAB_T003_PaperOutput "
            "TAB_T005_Graphics TAB_T006_LayoutWatermark TAB_T007_Advanced TAB_T009_Color TAB_T010_SpecialPages TAB_T012_Fax "
            "TAB_T013_Basic "
            "TAB_T014_WatermarkForm TAB_T015_Finishing TAB_T016_TrayOutput\n"
            "tabs DEVPROP: TAB_T001_Configuration TAB_T008_AdvancedConfiguration\n"
            "top-levels DEVPROP: TAB_T001_Configuration TAB_T008_AdvancedConfiguration\n"
            "hierarchy: TAB_T013_Basic DLG_D002_SecurePrint DLG_D003_SamplePrint DLG_D005_SaveToMailbox DLG_D006_DelayedPrint "
            "DLG_D047_CreateBackgroundForm DLG_D092_PrivateMailBox DLG_D093_PublicMailBox DLG_D001_Accounting "
            "DLG_D030_EnterUserDetails DLG_D004_EdgeErase CTAB_C004_EdgeErase TAB_T006_LayoutWatermark "
            "DLG_D024_PrintPosition "
            "TAB_T016_TrayOutput TAB_T003_PaperOutput DLG_D018_SaveSetting DLG_D019_LoadSetting "
            "TAB_T015_Finishing TAB_T010_SpecialPages "
            "TAB_T005_Graphics TAB_T009_Color DLG_D021_ColorProfiles CTAB_C002_ProFileSettings "
            "TAB_T014_WatermarkForm TAB_T007_Advanced DLG_D029_About DLG_D043_SpecifyPage DLG_D044_SpecifyCollate "
            "TAB_T012_Fax TAB_T001_Configuration TAB_T008_AdvancedConfiguration\n");
  // Hierarchy names are case-sensitive: docprop is refused where DOCPROP works. Neither that
  // refusal nor the unknown node Nope stops the command, which still prints the other node and
  // both adapters. For Copies, the length limit 1..3 matches the value limit 1..999, whose largest
  // number has three digits.
  EXPECT_EQ(RunOk("ui layout " + printer_ + " --hierarchy docprop CMB_T013_PaperSize Nope --adapter Orientation "
                  "--adapter Copies"),
            "tabs docprop: invalid_argument \"CRootInterpreter::EnumTabs\"\n"
            "top-levels docprop: invalid_argument \"CRootInterpreter::EnumTopLevels\"\n"
            "node CMB_T013_PaperSize: type 9 level 2\n"
            "  resource: \"QVC4510R.DLL\" 1111\n"
            "  title: none\n"
            "  name: none\n"
            "  feature: PaperSize\n"
            "  features: PaperSize\n"
            "  help topic: \"basic.htm\"\n"
            "  controls: none\n"
            "  controls in document order: none\n"
            "node Nope: invalid_argument \"CLayoutHandler::GetLayoutTypeID()\"\n"
            "adapter Orientation: CDspInfo_Select \"Orientation\" state 0 current 0\n"
            "  option 0 Portrait \"Portrait\" state 0\n"
            "  option 1 Landscape \"Landscape\" state 0\n"
            "  visible 2 next 1\n"
            "adapter Copies: CDspInfo_Value \"Copies\" state 0 value 1\n"
            "  limits length 1..3 value 1..999\n");
  // TAB_T013_Basic is a DOCPROP tab, yet it is found with DEVPROP chosen: --hierarchy narrows the
  // tab lists, not the lookup of a node by name.
  const std::string tab = RunOk("ui layout " + printer_ + " --hierarchy DEVPROP TAB_T013_Basic");
  EXPECT_NE(tab.find("node TAB_T013_Basic: type 1 level 1\n  resource: \"QVC4510R.DLL\" 1100\n  title: none\n"
                     "  name: \"QVC4510R.DLL\" 1100\n"),
            std::string::npos)
      << tab;
  // The list goes on after these four names; the space at the end makes sure the fourth is matched
  // as a complete name.
  EXPECT_NE(tab.find("  controls: RBN_T013_Orientation TXT_T013_PaperSizeZoomInfo TXT_T013_Unknown TXT_T013_PaperSizeTitle "), std::string::npos)
      << tab;

  // Status 2 stands for a malformed command line, here an unknown option and a --set without an
  // equals sign. Status 1 stands for a well-formed one that fails, here for a printer that does
  // not exist.
  int status = 0;
  Run("ui layout " + printer_ + " --bogus", &status);
  EXPECT_EQ(status, 2);
  Run("ui layout " + printer_ + " --set NoEquals", &status);
  EXPECT_EQ(status, 2);
  Run("ui layout --printer 'No Such Printer'", &status);
  EXPECT_EQ(status, 1);
}

// A model's author tries a layout without rebuilding the sample: the copy
// installs and is read as the new layout, whose switch block follows --set.
TEST_F(UiLayoutCommandTest, TrialLayoutOfACopiedModelFolder) {
  // Only Landscape has a case of its own, so any other orientation falls to the default branch and
  // gives PaperSize.
  Install(TrialModel(
      "*LayoutHierarchy: DOCPROP\n{\n  *Tab: TAB_T099_Trial\n}\n"
      "*Tab: TAB_T099_Trial\n{\n  *ComboBox: CMB_T099_Follow\n  {\n    *Switch: Orientation\n    {\n"
      "      *Case: Landscape\n      {\n        *Feature: Duplex\n      }\n"
      "      *Default: any\n      {\n        *Feature: PaperSize\n      }\n    }\n  }\n}\n"));
  // Without --set the printer's current orientation decides, and that is Portrait on the sample.
  const std::string portrait = RunOk("ui layout " + printer_ + " CMB_T099_Follow");
  EXPECT_NE(portrait.find("tabs DOCPROP: TAB_T099_Trial\n"), std::string::npos) << portrait;
  // The trial text declares no DEVPROP hierarchy, and that reads as an empty list, not as an
  // error.
  EXPECT_NE(portrait.find("tabs DEVPROP: none\n"), std::string::npos) << portrait;
  // The feature line names the branch the switch takes now, while the features line gathers those
  // of both branches, Duplex and PaperSize, whichever is taken.
  EXPECT_NE(portrait.find("  feature: PaperSize\n  features: Duplex PaperSize\n"), std::string::npos) << portrait;
  const std::string landscape = RunOk("ui layout " + printer_ + " --set Orientation=Landscape CMB_T099_Follow");
  EXPECT_NE(landscape.find("  feature: Duplex\n"), std::string::npos) << landscape;
  // The sample's own layout is gone.
  const std::string old = RunOk("ui layout " + printer_ + " TAB_T013_Basic");
  EXPECT_NE(old.find("node TAB_T013_Basic: invalid_argument"), std::string::npos) << old;
}

}  // namespace
