// What the tool cannot do it refuses, with the reason and a non-zero exit
// code, and it leaves nothing behind: one table over the commands.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/host/host_tool_fixture.h"

namespace {

namespace fs = std::filesystem;

class PrnhostRefusalsTest : public prntest::HostToolSampleSheetTest {
 protected:
  static bool Has(const std::string& out, const std::string& text) { return out.find(text) != std::string::npos; }
};

TEST_F(PrnhostRefusalsTest, EachRefusalNamesItsReasonAndFails) {
  const std::string folder = Root() + "/a folder";
  fs::create_directories(folder);
  std::ofstream(Root() + "/plain.prn", std::ios::binary) << "%!PS\nshowpage\n";
  const std::string p = printer_ + " ";
  const std::string longName(70, 'x');
  const std::string longText(300, 'W');
  const struct {
    std::string arguments;
    int status;
    std::string said;
  } cases[] = {
      // Options a subcommand does not know.
      {"ui info " + p + "--bogus", 2, "prnhost ui info: unknown option --bogus\nusage: prnhost ui info --printer NAME"},
      {"ui job-attributes " + p + "--bogus", 2, "unknown option --bogus\nusage: prnhost ui job-attributes "},
      {"ui show " + p + "--bogus", 2, "unknown option --bogus\nusage: prnhost ui show "},
      {"ui script " + p + "--bogus x", 2, "unknown option --bogus\nusage: prnhost ui script "},
      // Favorites.
      {"favorites " + p + "save ''", 1, "cannot save \"\": a favorite needs a name"},
      {"favorites " + p + "save " + longName, 1,
       "cannot save \"" + std::string(40, 'x') + "...\" (70 characters): a favorite's name holds at most 63"},
      {"favorites " + p + "save Standard", 1, "cannot save \"Standard\": it is a built-in favorite"},
      {"favorites " + p + "export Standard '" + folder + "'", 1, "cannot write " + folder + ": it is a folder"},
      {"favorites " + p + "export Standard '" + folder + "/no/f.kvt'", 1, "there is no folder " + folder + "/no"},
      {"favorites " + p + "apply Nobody", 1, "cannot apply \"Nobody\": there is no such favorite"},
      {"favorites " + p + "rename Nobody Other", 1, "cannot rename \"Nobody\": there is no such favorite"},
      {"favorites " + p + "rename Standard Other", 1, "cannot rename \"Standard\": it is a built-in favorite"},
      {"favorites " + p + "delete Standard", 1, "cannot delete \"Standard\": it is a built-in favorite"},
      {"favorites " + p + "import '" + Root() + "/none.kvt'", 1, "cannot read " + Root() + "/none.kvt: no such file"},
      {"favorites " + p + "import '" + folder + "'", 1, "cannot read " + folder + ": it is a folder"},
      // Files a command writes or sends.
      {"print " + p + "--tree '" + folder + "'", 1, "cannot write " + folder + ": it is a folder"},
      {"register-form " + p + "'" + Root() + "/plain.prn'", 1, "plain.prn: it holds no language line"},
      // Special pages that place nothing.
      {"special-pages " + p + "--set ExceptionPages=99999 exceptions", 1,
       "exceptions placed nothing: ExceptionPages \"99999\": page 99999 is past the greatest page"},
      // A value that does not fit, quoted by its start.
      {"watermarks " + p + "--set wmText=" + longText + " save Mine", 2,
       "--set wmText=" + std::string(40, 'W') + "... (300 characters): the value does not fit; wmText holds at "
       "most 64 characters"},
      // A value the store has nowhere to write.
      {"settings " + p + "save --occasion 6 --set DocPropFileName=/tmp/dp.ini", 1,
       "\"DocPropFileName\" names no file in the temporary folder"},
      // A path with its own root and --root naming another.
      {"registry --root HKLM 'HKCU\\Software\\T' --set v --type sz x", 2, "begins with another root than --root HKLM"},
  };
  const std::string before = RunOk("registry HKCU") + RunOk("registry HKLM\\\\SYSTEM");
  for (const auto& c : cases) {
    int status = 0;
    const std::string out = Run(c.arguments, &status);
    EXPECT_EQ(status, c.status) << c.arguments << "\n" << out;
    EXPECT_TRUE(Has(out, c.said)) << c.arguments << "\n" << out;
    // A refusal repeats no long value whole.
    EXPECT_FALSE(Has(out, longText)) << c.arguments;
  }
  // Nothing was stored, written or spooled.
  EXPECT_EQ(RunOk("registry HKCU") + RunOk("registry HKLM\\\\SYSTEM"), before);
  EXPECT_EQ(RunOk("jobs"), "");
  EXPECT_FALSE(fs::exists("/tmp/dp.ini"));
}

// A path that begins with the root that --root names is used as it stands.
TEST_F(PrnhostRefusalsTest, APathWithItsOwnRootIsNotPutUnderItAgain) {
  RunOk("registry --root HKCU 'HKCU\\Software\\T' --set v --type sz x");
  EXPECT_EQ(RunOk("registry 'HKCU\\Software\\T'"), "[HKCU\\Software\\T]\n  \"v\" = REG_SZ \"x\"\n");
  int status = 0;
  Run("registry 'HKCU\\HKCU\\Software\\T'", &status);
  EXPECT_EQ(status, 1);
}

}  // namespace
