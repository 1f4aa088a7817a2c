// An exception page's duplex, chosen as the add-exceptions dialog stores it,
// reaches the job's ticket as the same choice: the user-interface plug-in
// encodes it and the rendering plug-in decodes it with one table.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/host/host_tool_fixture.h"

namespace spduplex {

class SpecialPagesDuplexTest : public prntest::HostToolRootTest {
 protected:
  void SetUp() override {
    HostToolRootTest::SetUp();
    if (IsSkipped()) return;
    RequireBuilt({"plugins/prnrender.so"});
    if (IsSkipped()) return;
    InstallSample();
  }
};

struct DuplexCase {
  const char* option;
  const char* pages;
  const char* sides;  // the ticket's value; null: no <sides> (the job's own)
};

TEST_F(SpecialPagesDuplexTest, EveryExceptionDuplexReachesTheTicketAsChosen) {
  const std::vector<DuplexCase> cases = {
      {"None", "2", nullptr},
      {"DuplexLongEdge", "4", "two-sided-long-edge"},
      {"DuplexShortEdge", "6", "two-sided-short-edge"},
      {"Simplex", "8", "one-sided"},
  };
  for (const DuplexCase& c : cases)
    RunOk("special-pages " + printer_ + " --set ExceptionPages=" + c.pages + " --set ExceptionDuplex=" + c.option +
          " exceptions --save");

  const std::string job = Root() + "/job.prn";
  RunOk("print " + printer_ + " --user --set JobType=NormalPrint --out '" + job + "'");
  std::ifstream in(job, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const DuplexCase& c : cases) {
    SCOPED_TRACE(c.option);
    // The override of the exception's page, up to the next one.
    const std::string range = std::string("<lower-bound syntax=\"integer\">") + c.pages + "</lower-bound>";
    const size_t at = bytes.find(range);
    ASSERT_NE(at, std::string::npos) << bytes.substr(0, 4000);
    const size_t end = bytes.find("</value>\r\n\t\t\t<value", at);
    const std::string entry = bytes.substr(at, end == std::string::npos ? std::string::npos : end - at);
    const size_t sides = entry.find("<sides");
    if (c.sides == nullptr) {
      EXPECT_EQ(sides, std::string::npos) << entry;
    } else {
      EXPECT_NE(entry.find(std::string("<sides syntax=\"keyword\">") + c.sides + "</sides>"), std::string::npos)
          << entry;
    }
  }
}

}  // namespace spduplex
