// prnhost special-pages on the installed sample: the summary page's calls
// over the printer's settings, stored, and printed as the job's ticket.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/host/host_tool_fixture.h"
#include "tests/support/platform_fixture.h"

namespace {

namespace fs = std::filesystem;

// The sample installed by the host tool, with the built plug-ins, so that
// its jobs are rendered.
class SpecialPagesCommandTest : public prntest::HostToolRootTest {
 protected:
  void SetUp() override {
    HostToolRootTest::SetUp();
    if (IsSkipped()) return;
    RequireBuilt({"plugins/prnrender.so"});
    if (IsSkipped()) return;
    InstallSample();
  }
  static bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
};

TEST_F(SpecialPagesCommandTest, CoversFromTheSummaryReachTheJob) {
  const std::string added = RunOk("special-pages " + printer_ +
                                  " --set CoverOptions=FrontOnly --set CoverPrintingOptions=Printed covers --save");
  EXPECT_TRUE(Has(added, "load: changed\nlist: 0 elements, mode 0\n"));
  EXPECT_TRUE(Has(added, "covers: true\nlist: 1 elements, mode 1\n  1 front-cover \"Front Cover\" \"Cover\" \"Printed; "));
  EXPECT_TRUE(Has(added, "state: delete=no delete-all=yes edit=no undo=yes up=no down=no insert=yes exception=yes\n"));

  // Stored: a later session reads it, and the button changes run on it.
  const std::string later = RunOk("special-pages " + printer_ + " delete-all undo");
  EXPECT_TRUE(Has(later, "load: changed\nlist: 1 elements, mode 0\n  1 front-cover selected "));
  EXPECT_TRUE(Has(later, "delete-all: true\nlist: 0 elements, mode 6\n"));
  EXPECT_TRUE(Has(later, "undo: true\nlist: 1 elements, mode 7\n"));

  const std::string job = (fs::path(Root()) / "job.prn").string();
  RunOk("print " + printer_ + " --user --set JobType=NormalPrint --out '" + job + "'");
  std::ifstream in(job, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(Has(bytes, "<cover-type syntax=\"keyword\">print-front</cover-type>"));
}

TEST_F(SpecialPagesCommandTest, RefusesWhatItCannotRun) {
  int status = 0;
  EXPECT_TRUE(Has(Run("special-pages " + printer_ + " shuffle", &status), "unknown operation 'shuffle'"));
  EXPECT_EQ(status, 2);
  Run("special-pages " + printer_ + " --set SpecialPagesSummary=zz", &status);
  EXPECT_EQ(status, 2);
  Run("special-pages --printer 'No Such Printer'", &status);
  EXPECT_EQ(status, 1);
  // A malformed stored value shows as an empty list.
  const std::string text = RunOk("special-pages " + printer_ + " --set SpecialPagesSummary=0100000005");
  EXPECT_TRUE(Has(text, "list: 0 elements, mode 0\n"));
}

}  // namespace
