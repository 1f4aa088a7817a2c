// The sample's job header as the host-platform harness asks it of the DLL
// under Wine (tests/support/job_rows.h), asked here of the built module over
// the sample printer and the host's PostScript core.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "tests/ps/render_fixture.h"
#include "tests/support/job_rows.h"

namespace pstest {
namespace {

class RenderJobRowsTest : public RenderPluginTest {};

TEST_F(RenderJobRowsTest, TheSampleJobStartsWithTheSharedLines) {
  Load();
  std::string error;
  auto core = prnhost::core::CoreDriver::OpenPostScript(prntest::SamplePpd(), error);
  ASSERT_NE(core, nullptr) << error;
  IPrintOemPS2* object = Make();
  ASSERT_NE(object, nullptr);
  DWORD job = 0;
  {
    prntest::jobrows::JobSequence sequence(object, *core, Open(), kPrinter);
    std::string failed;
    job = sequence.Run(WSTR("Report"), nullptr, failed);
    EXPECT_EQ(failed, "");
  }
  object->Release();
  ASSERT_NE(job, 0u);
  std::ifstream file(qvplat::HostPath(qvplat::SpoolFilePath(job)), std::ios::binary);
  const std::string spool((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const std::vector<std::string> lines = prntest::jobrows::JobLines(spool);
  EXPECT_EQ(lines, std::vector<std::string>(std::begin(prntest::jobrows::kHeaderLines),
                                            std::end(prntest::jobrows::kHeaderLines)));
  EXPECT_EQ(prntest::jobrows::JobEnd(spool), prntest::jobrows::kEnd);
}

}  // namespace
}  // namespace pstest
