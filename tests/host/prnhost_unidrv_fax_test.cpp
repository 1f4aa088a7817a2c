// A fax job on the PCL sample model through prnhost print on the Unidrv
// core, with the fax helper stand-in in the driver folder: the helper's
// dialog with the model's own key, and the cover sheet handed to the
// renderer stand-in as PCL XL in the render data.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/host/host_tool_fixture.h"

namespace {

namespace fs = std::filesystem;

class PrnhostUnidrvFaxTest : public prntest::HostToolTest {
 protected:
  void SetUp() override {
    prntest::HostToolTest::SetUp();
    if (IsSkipped()) return;
    RequireBuilt({"plugins/prnui.so", "standins/qvdfax.so"});
    if (IsSkipped()) return;
    InstallSample("qvp4510");
    RunOk("stand-in install fax-helper --from '" + (build_ / "standins").string() + "'");
    log_ = Root() + "/standin.log";
    script_ = Root() + "/standin.ini";
    setenv("QV_STANDIN_LOG", log_.c_str(), 1);
    setenv("QV_STANDIN_SCRIPT", script_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("QV_STANDIN_LOG");
    unsetenv("QV_STANDIN_SCRIPT");
    prntest::HostToolTest::TearDown();
  }
  void Script(const std::string& fax) {
    std::ofstream(script_, std::ios::binary) << "[fax]\n" << fax << "[unidrv]\nblocks=00\n";
  }
  std::vector<std::string> Log() {
    std::vector<std::string> lines;
    std::ifstream in(log_, std::ios::binary);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::remove(log_.c_str());
    return lines;
  }
  std::string Print(const std::string& options, int* status) {
    return Run("print --printer 'QV Mono Laser P4510 PCL' --out '" + Root() + "/fax.prn' " + options, status);
  }
  static std::string Record(const std::vector<std::string>& log, const std::string& prefix) {
    for (const std::string& line : log)
      if (line.rfind(prefix, 0) == 0) return line;
    return std::string();
  }

  std::string log_, script_;
};

TEST_F(PrnhostUnidrvFaxTest, FaxKitAndUnitAreStoredAsPrinterData) {
  for (const char* feature : {"FaxKit2", "FaxModule"}) {
    const std::string set = RunOk(std::string("set --printer 'QV Mono Laser P4510 PCL' ") + feature + "=True");
    EXPECT_NE(set.find(std::string(feature) + ": False -> True"), std::string::npos) << set;
    const std::string got = RunOk(std::string("get --printer 'QV Mono Laser P4510 PCL' --occasion 1 ") + feature);
    EXPECT_NE(got.find(std::string(feature) + "=True"), std::string::npos) << got;
  }
  const std::string layout = RunOk("layout --printer 'QV Mono Laser P4510 PCL'");
  EXPECT_NE(layout.find("category 1 PRINTERDATA (FeatureDataCache_PrinterData): 2 records"), std::string::npos)
      << layout;
}

TEST_F(PrnhostUnidrvFaxTest, FaxJobHandsTheCoverSheetToTheRendererAsPclXl) {
  RunOk("set --printer 'QV Mono Laser P4510 PCL' FaxKit2=True");
  Script("answer=1\ntext=0311112222\ncover=1\npaper=0\nrecipientKind=1\nrecipients=A,B\n"
         "comment=Please call back\n");
  int status = -1;
  std::string printed = Print("--set JobType=Fax --set PaperSize=A4", &status);
  ASSERT_EQ(status, 0) << printed;
  std::vector<std::string> log = Log();
  EXPECT_EQ(Record(log, "fax: SetHelpFax "), "fax: SetHelpFax C:\\Windows\\System32\\spool\\drivers\\x64\\3\\qvp4510.chm");
  const std::string call = Record(log, "fax: StartDocFaxEx ");
  EXPECT_NE(call.find(" key Software\\QV Print Driver\\QV Mono Laser P4510\\Fax"), std::string::npos) << call;
  // No PostScript flag on this printer.
  EXPECT_EQ(call.find("flags 0x3"), std::string::npos) << call;
  // The buffer's header (used bytes and capacity), then the PCL XL framing
  // of an A4 portrait cover sheet: orientation, paper size, media source,
  // BeginPage.
  const std::string cover = Record(log, "unirender: record 0x2003 ");
  ASSERT_FALSE(cover.empty()) << printed;
  const size_t data = cover.find(" bytes ");
  ASSERT_NE(data, std::string::npos) << cover;
  const std::string hex = cover.substr(data + 7);
  ASSERT_GE(hex.size(), 16u + 28u) << cover;
  EXPECT_EQ(hex.substr(16, 28), "C000F828C002F825C001F8264361") << cover;
  const auto word = [&hex](size_t at) {
    unsigned long v = 0;
    for (int i = 3; i >= 0; --i) v = v * 256 + std::stoul(hex.substr(at + 2 * static_cast<size_t>(i), 2), nullptr, 16);
    return v;
  };
  EXPECT_GT(word(0), 14u) << cover;
  EXPECT_LE(word(0), word(8)) << cover;

  // A job that is not a fax asks neither the helper nor draws a cover sheet.
  printed = Print("", &status);
  ASSERT_EQ(status, 0) << printed;
  log = Log();
  EXPECT_TRUE(Record(log, "fax: ").empty());
  EXPECT_TRUE(Record(log, "unirender: record 0x2003 ").empty());
}

TEST_F(PrnhostUnidrvFaxTest, DocumentPaperFollowsItsForm) {
  // The paper of one job is taken as asked, whatever the stored paper.
  for (const char* paper : {"A4", "Legal", "Letter"}) {
    int status = -1;
    const std::string printed = Print(std::string("--set PaperSize=") + paper, &status);
    EXPECT_EQ(status, 0) << paper << "\n" << printed;
  }
}

TEST_F(PrnhostUnidrvFaxTest, WithoutTheFaxKitTheJobPrintsNormally) {
  Script("answer=1\ntext=0311112222\ncover=1\npaper=0\n");
  int status = -1;
  const std::string printed = Print("--set JobType=Fax", &status);
  ASSERT_EQ(status, 0) << printed;
  const std::vector<std::string> log = Log();
  EXPECT_TRUE(Record(log, "fax: ").empty());
  EXPECT_TRUE(Record(log, "unirender: record 0x2003 ").empty());
}

}  // namespace
