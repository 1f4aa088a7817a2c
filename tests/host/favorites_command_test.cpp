// prnhost favorites on installed sample printers: favorites saved, listed,
// applied with their messages, and exchanged as favorites files between
// printers of the same and of other models.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/host/host_tool_fixture.h"

namespace {

namespace fs = std::filesystem;

class FavoritesCommandTest : public prntest::HostToolRootTest {
 protected:
  void SetUp() override {
    HostToolRootTest::SetUp();
    if (IsSkipped()) return;
    RequireBuilt({"plugins/prnui.so"});
  }
  void Install(const fs::path& model) {
    RunOk("install --model '" + model.string() + "' --plugins '" + (build_ / "plugins").string() + "'");
  }
  std::string Favorites(const std::string& printer, const std::string& arguments) {
    return RunOk("favorites --printer '" + printer + "' " + arguments);
  }
  static bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

  const std::string ps_ = "QV Color MFP C4510 PS";
};

TEST_F(FavoritesCommandTest, SavesAppliesAndExchangesFavorites) {
  Install(build_ / "samples" / "qvc4510");
  EXPECT_EQ(Favorites(ps_, "list"),
            "0 \"Standard\" builtin\n1 \"2 Pages per Sheet\" builtin comment \"Two pages on each sheet\"\n"
            "2 \"Previous Settings\" builtin\n");
  EXPECT_TRUE(Has(Favorites(ps_, "keys"), "\nMultipleUp\n"));
  EXPECT_EQ(Favorites(ps_, "--set MultipleUp=4Up --set SecurePrintPasscode=1234 --comment \"$(printf 'a\\r\\nb')\" "
                           "save Mine"),
            "save: true\n");
  EXPECT_TRUE(Has(Favorites(ps_, "list"), "\n3 \"Mine\" user comment \"a / b\"\n"));
  EXPECT_EQ(Favorites(ps_, "values Mine MultipleUp Orientation"), "MultipleUp=4Up stored\nOrientation=Portrait default\n");
  EXPECT_TRUE(Has(Favorites(ps_, "--answer ok --get MultipleUp apply Mine"), "apply: true\nMultipleUp=4Up\n"));
  EXPECT_TRUE(Has(Favorites(ps_, "--answer ok --get MultipleUp apply '2 Pages per Sheet'"), "MultipleUp=2Up\n"));

  const std::string file = Root() + "/mine.kvt";
  EXPECT_EQ(Favorites(ps_, "export Mine '" + file + "'"), "export: true\n");
  const std::string imported = Favorites(ps_, "import '" + file + "'");
  EXPECT_TRUE(Has(imported, "for this model: true\nread: true\nname \"Mine\"\ncomment \"a / b\"\n")) << imported;
  EXPECT_TRUE(Has(imported, "\nMultipleUp=4Up\n"));
  EXPECT_TRUE(Has(imported, "\nSecurePrintPasscode=1234\n"));

  EXPECT_EQ(Favorites(ps_, "rename Mine Yours"), "rename: true\n");
  EXPECT_EQ(Favorites(ps_, "delete Yours"), "delete: true\n");
}

// A driver whose name has 32 characters or more exchanges files too: the
// model name is read and compared whole.
TEST_F(FavoritesCommandTest, ALongDriverNameImportsItsOwnFiles) {
  const fs::path model = fs::path(Root()) / "long-model";
  fs::copy(build_ / "samples" / "qvc4510", model, fs::copy_options::recursive);
  const std::string name = "QV Color MFP C4510 PS With A Long Driver Name";
  std::ifstream in(model / "model.ini");
  std::string manifest((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  for (const std::string key : {"DriverName=", "PrinterName="}) {
    const size_t at = manifest.find(key) + key.size();
    manifest.replace(at, manifest.find('\n', at) - at, name);
  }
  std::ofstream(model / "model.ini") << manifest;
  Install(model);
  const std::string file = Root() + "/long.kvt";
  EXPECT_EQ(Favorites(name, "--set Copies=2 save Two"), "save: true\n");
  EXPECT_EQ(Favorites(name, "export Two '" + file + "'"), "export: true\n");
  EXPECT_TRUE(Has(Favorites(name, "import '" + file + "'"), "for this model: true\nread: true\nname \"Two\"\n"));
}

// The customized site variant offers "Standard" and "Previous Settings" only,
// reports a stored value that its customization forbids, and its files carry
// a customize id that other drivers refuse.
TEST_F(FavoritesCommandTest, TheCustomizedVariantKeepsItsCustomization) {
  Install(build_ / "samples" / "qvc4510");
  Install(build_ / "samples" / "qvc4510-site");
  const std::string site = "QV Color MFP C4510 PS Site";
  EXPECT_EQ(Favorites(site, "list"), "0 \"Standard\" builtin\n1 \"Previous Settings\" builtin\n");
  // The customization refuses the value; a store that another driver wrote
  // holds it.
  EXPECT_EQ(Favorites(site, "save Mine"), "save: true\n");
  const std::string keys = RunOk("registry 'Software\\QV\\QV Color MFP C4510'");
  const std::string tail = "\\Favorite\\004d0069006e0065]";
  const size_t end = keys.find(tail, keys.find("[HKCU\\Software\\QV\\QV Color MFP C4510\\" + site + ":"));
  ASSERT_NE(end, std::string::npos) << keys;
  const size_t begin = keys.rfind("[HKCU\\", end) + 6;
  RunOk("registry '" + keys.substr(begin, end + tail.size() - 1 - begin) + "' --set InputBin --type sz Tray1");
  const std::string applied = Favorites(site, "--answer ok --get InputBin apply Mine");
  EXPECT_TRUE(Has(applied, "Some settings of the favorite could not be applied.")) << applied;
  EXPECT_TRUE(Has(applied, "InputBin=Tray2\n")) << applied;

  const std::string file = Root() + "/site.kvt";
  EXPECT_EQ(Favorites(site, "export Mine '" + file + "'"), "export: true\n");
  EXPECT_TRUE(Has(Favorites(site, "import '" + file + "'"), "for this model: true\n"));
  EXPECT_EQ(Favorites(ps_, "import '" + file + "'"), "for this model: false\n");
}

// Header and footer settings locked for the user: a favorite whose print
// switch differs applies none of its header and footer values, and once the
// user confirms it no longer holds them.
TEST_F(FavoritesCommandTest, LockedHeaderFooterValuesLeaveTheFavorite) {
  Install(build_ / "samples" / "qvp4510");
  const std::string pcl = "QV Mono Laser P4510 PCL";
  EXPECT_EQ(Favorites(pcl, "--set HFDateToPrint=On save Dated"), "save: true\n");
  const std::string kept = Favorites(pcl, "--set IsEnableChangeHF=True --answer cancel --get HFDateToPrint apply Dated");
  EXPECT_TRUE(Has(kept, "message box \"Apply Favorite\"")) << kept;
  EXPECT_TRUE(Has(kept, "HFDateToPrint=Off\n")) << kept;
  EXPECT_EQ(Favorites(pcl, "values Dated HFDateToPrint"), "HFDateToPrint=On stored\n");
  Favorites(pcl, "--set IsEnableChangeHF=True --answer ok apply Dated");
  EXPECT_EQ(Favorites(pcl, "values Dated HFDateToPrint"), "HFDateToPrint=Off default\n");
}

TEST_F(FavoritesCommandTest, RefusesWhatItCannotRun) {
  Install(build_ / "samples" / "qvc4510");
  int status = 0;
  EXPECT_TRUE(Has(Run("favorites --printer '" + ps_ + "' shuffle", &status), "unknown action 'shuffle'"));
  EXPECT_EQ(status, 2);
  Run("favorites --printer '" + ps_ + "' rename Mine", &status);
  EXPECT_EQ(status, 2);
  Run("favorites --printer '" + ps_ + "' values Nobody Copies", &status);
  EXPECT_EQ(status, 1);
  // A file that is no favorites file.
  std::ofstream(Root() + "/junk.kvt") << "junk";
  EXPECT_EQ(Favorites(ps_, "import '" + Root() + "/junk.kvt'"), "for this model: false\n");
}

}  // namespace
