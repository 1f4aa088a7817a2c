// The favorites area of the PCL sample's Paper/Output tab as a person uses
// it through prnhost ui show: the favorites listed, one picked and applied,
// and the save dialog refusing names and storing a new favorite.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "tests/host/host_tool_fixture.h"
#include "tests/host/png_picture.h"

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

// Each favorite of the combo is drawn with its picture before its name: the
// built-ins with the one their "*Bitmap:" names, a user favorite with the
// user favorites' own.
TEST_F(UiFavoritesCommandTest, ComboDrawsEachFavoritesPicture) {
  RunOk("favorites " + pcl_ + " save Mine");
  const std::string dir = Root();
  std::string dump;
  Show("--crop 3101 --do 'snap:" + dir + "/standard.png' --do 'select:3101=2 Pages per Sheet' --do 'snap:" + dir +
           "/twoup.png' --do select:3101=Mine --do 'snap:" + dir + "/mine.png'",
       dump);
  // The colours of the picture's columns, left of the name.
  auto picture = [&](const std::string& name) {
    const prntest::PngPicture png = prntest::PngPicture::Read(dir + "/" + name + ".png");
    std::set<std::vector<unsigned char>> colours;
    std::vector<unsigned char> columns;
    for (int y = 2; y + 2 < png.height; ++y)
      for (int x = 2; x < 18 && x < png.width; ++x) {
        const auto* p = &png.rgb[(static_cast<size_t>(y) * static_cast<size_t>(png.width) + static_cast<size_t>(x)) * 3];
        colours.insert({p[0], p[1], p[2]});
        columns.insert(columns.end(), p, p + 3);
      }
    EXPECT_GT(colours.size(), 2u) << name << ": no picture before the name";
    return columns;
  };
  const std::vector<unsigned char> standard = picture("standard"), twoUp = picture("twoup"), mine = picture("mine");
  EXPECT_NE(standard, twoUp);
  EXPECT_NE(standard, mine);
}

TEST_F(UiFavoritesCommandTest, SaveDialogRefusesTakenNamesAndStoresANewOne) {
  std::string dump;
  // A built-in name is refused as the built-in entry's; the dialog stays
  // open and is cancelled.
  std::string out = Show("--do click:3104 --do 'type:58001=Standard' --do click:1 --do click:2", dump);
  EXPECT_TRUE(Has(out, "message box \"Name Reserved\"")) << out;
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

// The favorites edit dialog: what the list and the buttons show, the tree
// of a favorite, renames kept only by OK, a delete that Cancel does not
// undo, and a favorite exported and imported again through ".kvt" files.
TEST_F(UiFavoritesCommandTest, EditDialogRenamesDeletesExportsAndImports) {
  std::string dump;
  RunOk("set " + pcl_ + " --occasion 2 Copies=3");
  Show("--do click:3104 --do 'type:58001=Three' --do click:1 --ok", dump);
  RunOk("set " + pcl_ + " --occasion 2 Copies=1");
  // Built-in "Standard" selected first: its name, comment, Delete, Export
  // and Up are disabled. The tree shows a favorite's own copies in an
  // expanded branch.
  Show("--do click:3105", dump);
  EXPECT_TRUE(Has(Line(dump, "48001"), "sel=0 items=[*\"Standard\"")) << dump;
  for (const char* id : {"48002", "48004", "48006", "48007", "48008"})
    EXPECT_TRUE(Has(Line(dump, id), "disabled")) << id << "\n" << dump;
  EXPECT_FALSE(Has(Line(dump, "48005"), "disabled")) << dump;
  Show("--do click:3105 --do 'select:48001=Three'", dump);
  EXPECT_TRUE(Has(Line(dump, "48009"), "\"Paper/Output\",>\"*Copies : 3\"")) << Line(dump, "48009");
  // A rename and a move are kept only by OK.
  const std::string rename = "--do click:3105 --do 'select:48001=Three' --do click:48008 --do key:Shift+Tab "
                             "--do 'type:48007=Four' --do click:48002 ";
  const std::string before = RunOk("favorites " + pcl_ + " list");
  Show(rename + "--do click:2", dump);
  EXPECT_EQ(RunOk("favorites " + pcl_ + " list"), before);
  Show(rename + "--do click:1", dump);
  std::string list = RunOk("favorites " + pcl_ + " list");
  EXPECT_TRUE(Has(list, "2 \"Four\" user")) << list;
  EXPECT_EQ(RunOk("favorites " + pcl_ + " values Four Copies"), "Copies=3 stored\n");
  // Export writes a ".kvt" file under the cleaned name chosen.
  const std::string file = Root() + "/four";
  Show("--do click:3105 --do 'select:48001=Four' --do click:48006 --do 'file:Z:" + file + "'", dump);
  ASSERT_TRUE(std::filesystem::exists(file + ".kvt"));
  // A confirmed delete stays after Cancel.
  Show("--do click:3105 --do 'select:48001=Four' --do click:48004 --do click:2", dump);
  EXPECT_FALSE(Has(RunOk("favorites " + pcl_ + " list"), "Four"));
  // Another model's file is refused with the dialog offered again; the
  // exported one comes back, and OK stores it.
  std::ifstream in(file + ".kvt", std::ios::binary);
  std::string bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>{});
  std::string model, other;
  for (char c : std::string("QV Mono Laser P4510 PCL")) model += std::string{c, '\0'};
  for (char c : std::string("QV Other Model 9999 PCL")) other += std::string{c, '\0'};
  bytes.replace(bytes.find(model), model.size(), other);
  std::ofstream(Root() + "/other.kvt", std::ios::binary) << bytes;
  std::string out = Show("--do click:3105 --do click:48005 --do 'file:Z:" + Root() + "/other.kvt' --do 'file:Z:" + file +
                             ".kvt' --do click:1",
                         dump);
  EXPECT_TRUE(Has(out, "message box \"Favorites File\"")) << out;
  EXPECT_EQ(RunOk("favorites " + pcl_ + " values Four Copies"), "Copies=3 stored\n");
}

// The save dialog proposes the shown favorite's name, selected so that
// typing replaces it, and its comment.
TEST_F(UiFavoritesCommandTest, SaveDialogProposesTheShownFavoriteWithItsComment) {
  RunOk("favorites " + pcl_ + " --comment 'the second' save F2");
  const std::string out = RunOk("ui dialog " + pcl_ + " --set FavoriteCurrentSelName=F2 --name DLG_D058_SaveSetting"
                                " --do type:1001=F3 --do click:1 --get FavoriteNameSelect --get FavoriteCommentSave");
  EXPECT_TRUE(Has(out, "FavoriteNameSelect=F3\nFavoriteCommentSave=the second\n")) << out;
}

// A named setting deleted in the save dialog stays deleted: Save then has
// no name to store it under.
TEST_F(UiFavoritesCommandTest, PostScriptSaveAfterDeleteStoresNothing) {
  RequireBuilt({"plugins/prnrender.so"});
  if (IsSkipped()) return;
  RunOk("install --model '" + (build_ / "samples" / "qvc4510").string() + "' --plugins '" +
        (build_ / "plugins").string() + "'");
  const std::string show = "ui show --printer 'QV Color MFP C4510 PS' --caller preferences --page 4 --do click:3104 ";
  RunOk(show + "--do 'type:18001=A2' --do click:1");
  const std::string tree = Root() + "/save.txt";
  // The name typed and left, so that Delete takes it; after the delete,
  // Save is refused for want of a name.
  std::string out = RunOk(show + "--do 'type:18001=A2' --do key:Tab --do click:18002 --do click:1");
  const size_t confirmed = out.find("message box \"Confirm Delete\"");
  ASSERT_NE(confirmed, std::string::npos) << out;
  EXPECT_NE(out.find("message box", confirmed + 1), std::string::npos) << out;
  RunOk(show + "--tree '" + tree + "'");
  std::ifstream in(tree, std::ios::binary);
  const std::string dump(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>{});
  ASSERT_TRUE(Has(Line(dump, "18001"), "\"(None)\"")) << dump;
  EXPECT_FALSE(Has(Line(dump, "18001"), "\"A2\"")) << dump;
}

// The edit dialog's list shows each import, rename, move and delete at
// once, with the selection on the entry the name box and buttons act on.
TEST_F(UiFavoritesCommandTest, EditDialogListFollowsEveryChange) {
  std::ofstream(Root() + "/imp.kvt", std::ios::binary)
      << "[Header]\r\nModel Name=QV Mono Laser P4510 PCL\r\nSel Name=Imp\r\n[Copies]\r\nKeyword=3\r\n";
  const std::string imported = "--do click:3105 --do click:48005 --do 'file:Z:" + Root() + "/imp.kvt' ";
  std::string dump;
  Show(imported + "", dump);
  EXPECT_TRUE(Has(Line(dump, "48001"), "sel=0 items=[*\"Standard\",\"2 Pages per Sheet\",\"Previous Settings\",\"Imp\"]"))
      << dump;
  Show(imported + "--do 'select:48001=Imp' --do click:48008 --do key:Shift+Tab --do 'type:48007=Renamed' "
                  "--do click:48002",
       dump);
  EXPECT_TRUE(Has(Line(dump, "48001"),
                  "sel=2 items=[\"Standard\",\"2 Pages per Sheet\",*\"Renamed\",\"Previous Settings\"]"))
      << dump;
  EXPECT_TRUE(Has(Line(dump, "48007"), "\"Renamed\"")) << dump;
  Show(imported + "--do 'select:48001=Imp' --do click:48004", dump);
  EXPECT_TRUE(Has(Line(dump, "48001"), "sel=0 items=[*\"Standard\",\"2 Pages per Sheet\",\"Previous Settings\"]"))
      << dump;
  EXPECT_TRUE(Has(Line(dump, "48007"), "\"Standard\"")) << dump;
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
