// The favorites area of the PCL sample's Paper/Output tab as a person uses
// it through prnhost ui show: the favorites listed, one picked and applied,
// and the save dialog refusing names and storing a new favorite.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/host/host_tool_fixture.h"

namespace {

class UiFavoritesCommandTest : public prntest::HostToolRootTest {
 protected:
  void SetUp() override {
    HostToolRootTest::SetUp();
    if (IsSkipped()) return;
    RequireBuilt({"plugins/prnui.so"});
    if (IsSkipped()) return;
    RunOk("install --model '" + (build_ / "samples" / "qvp4510").string() + "' --plugins '" +
          (build_ / "plugins").string() + "'");
  }
  // The Paper/Output tab of the user's preferences after the actions; the
  // tool's output, and the tree dump in `dump`.
  std::string Show(const std::string& actions, std::string& dump) {
    const std::string tree = Root() + "/tree.txt";
    const std::string out =
        RunOk("ui show " + pcl_ + " --caller preferences --page 1 " + actions + " --tree '" + tree + "'");
    std::ifstream in(tree, std::ios::binary);
    dump.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return out;
  }
  // The dump's line of the control with that id.
  static std::string Line(const std::string& dump, const std::string& id) {
    const size_t at = dump.find("#" + id + " ");
    if (at == std::string::npos) return {};
    return dump.substr(at, dump.find('\n', at) - at);
  }
  static bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

  const std::string pcl_ = "--printer 'QV Mono Laser P4510 PCL'";
};

TEST_F(UiFavoritesCommandTest, ComboListsAndAppliesTheFavorites) {
  std::string dump;
  std::string out = Show("", dump);
  const std::string combo = Line(dump, "3101");
  EXPECT_TRUE(Has(combo, "\"Standard\",\"2 Pages per Sheet\",\"Previous Settings\"")) << combo << "\n" << dump;
  for (const char* id : {"3102", "3103", "3104", "3105"}) EXPECT_FALSE(Line(dump, id).empty()) << id << "\n" << dump;
  // The favorites picture is drawn: its item grows from the template's
  // 36 x 26 to the picture's 48 x 32.
  EXPECT_TRUE(Has(Line(dump, "3102"), "48 x 32")) << Line(dump, "3102");
  // The built-in favorite applies its own values; the sheet's apply keeps
  // what was applied as the favorite "Previous Settings".
  out = Show("--do 'select:3101=2 Pages per Sheet' --ok", dump);
  EXPECT_TRUE(Has(Line(dump, "3101"), "2 Pages per Sheet")) << out << dump;
  EXPECT_EQ(RunOk("favorites " + pcl_ + " values 'Previous Settings' MultipleUp Copies"),
            "MultipleUp=2Up stored\nCopies=1 default\n");
}

TEST_F(UiFavoritesCommandTest, SaveDialogRefusesTakenNamesAndStoresANewOne) {
  std::string dump;
  // A built-in name and an empty one are refused; the dialog stays open and
  // is cancelled.
  std::string out = Show("--do click:3104 --do 'type:58001=Standard' --do click:1 --do click:2", dump);
  EXPECT_TRUE(Has(out, "message box \"Invalid Name\"")) << out;
  out = Show("--do click:3104 --do 'type:58001=Mine' --do 'type:58002=my comment' --do click:1", dump);
  EXPECT_FALSE(Has(out, "message box")) << out;
  EXPECT_TRUE(Has(Line(dump, "3101"), "\"Mine\"")) << dump;
  const std::string list = RunOk("favorites " + pcl_ + " list");
  EXPECT_TRUE(Has(list, "3 \"Mine\" user comment \"my comment\"")) << list;
  // Saving under the stored name is refused with its own message.
  out = Show("--do click:3104 --do 'type:58001=Mine' --do click:1 --do click:2", dump);
  EXPECT_TRUE(Has(out, "message box \"Name in Use\": \"Favorite \"Mine\" already exists.")) << out;
  EXPECT_EQ(RunOk("favorites " + pcl_ + " list"), list);
}

// The PostScript printer keeps named settings: one saved with the save
// dialog is listed and loaded by the load dialog, and deleting the last one
// disables the tab's load button again.
TEST_F(UiFavoritesCommandTest, PostScriptNamedSettingsSaveLoadAndDelete) {
  RequireBuilt({"plugins/prnrender.so"});
  if (IsSkipped()) return;
  RunOk("install --model '" + (build_ / "samples" / "qvc4510").string() + "' --plugins '" +
        (build_ / "plugins").string() + "'");
  const std::string ps = "--printer 'QV Color MFP C4510 PS'";
  const std::string tree = Root() + "/ps.txt";
  auto show = [&](const std::string& actions) {
    const std::string out = RunOk("ui show " + ps + " --caller preferences --page 4 " + actions + " --tree '" + tree + "'");
    std::ifstream in(tree, std::ios::binary);
    return out + std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  RunOk("set " + ps + " --occasion 2 MultipleUp=4Up Copies=3");
  std::string out = show("--do click:3104 --do 'type:18001=Four' --do click:1");
  RunOk("set " + ps + " --occasion 2 MultipleUp=None Copies=1");
  out = show("--do click:3106 --do 'select:19001=Four' --do click:1 --ok");
  EXPECT_FALSE(Has(Line(out, "3106"), "disabled")) << out;
  // The sheet's OK keeps what was loaded, the copies of the public part
  // (whose box sits on a page left behind) as well as the plug-in's
  // settings, and a job printed with the user's settings follows them.
  EXPECT_EQ(RunOk("get " + ps + " --occasion 2 MultipleUp Copies"), "MultipleUp=4Up\nCopies=3\n");
  std::ofstream(Root() + "/doc.txt") << "page\ntext 72 72 24 One\n";
  RunOk("print " + ps + " --user --out '" + Root() + "/job.prn' '" + Root() + "/doc.txt'");
  std::ifstream in(Root() + "/job.prn", std::ios::binary);
  const std::string job(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>{});
  EXPECT_TRUE(Has(job, "<</NumCopies 3>>setpagedevice")) << job.substr(0, 2000);
  // Ghostscript prints the copies: three sheets of the one page.
  const std::filesystem::path sheets = Root() + "/sheets";
  std::filesystem::create_directories(sheets);
  int status = 0;
  const std::string gs = prntest::RunShell("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pgmraw -r10 -sOutputFile='" +
                                               (sheets / "p%d.pgm").string() + "' '" + Root() + "/job.prn' 2>&1",
                                           &status);
  EXPECT_EQ(status, 0) << gs;
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(sheets), std::filesystem::directory_iterator{}), 3)
      << gs;
  // The load dialog lists the name; its delete button removes it, and with
  // nothing stored the tab's load button is disabled again.
  out = show("--do click:3106 --do 'select:19001=Four' --do click:19002 --do click:2");
  EXPECT_TRUE(Has(out, "message box \"Confirm Delete\": \"Do you want to delete \"Four\"?\"")) << out;
  EXPECT_TRUE(Has(Line(out, "3106"), "disabled")) << out;
}

}  // namespace
