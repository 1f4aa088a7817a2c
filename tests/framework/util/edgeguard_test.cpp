// The guard at the plug-ins' edges: whatever the body throws becomes the
// edge's failure answer and one line on the debugger output naming the edge.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "framework/util/edgeguard.h"
#include "tests/support/platform_fixture.h"

namespace {

TEST(EdgeGuard, AThrownBodyGivesTheFailureAndNamesTheEdge) {
  prntest::DebugCapture capture;
  EXPECT_EQ(Qvpf::GuardEdge("GetInfo", -1, [] { return 7; }), 7);
  EXPECT_EQ(Qvpf::GuardEdge("GetInfo", -1, []() -> int { throw std::invalid_argument("no node"); }), -1);
  EXPECT_EQ(Qvpf::GuardEdge("DllMain", 0, []() -> int { throw 42; }), 0);
  bool ran = false;
  Qvpf::GuardEdgeVoid("Shutdown", [&] {
    ran = true;
    throw std::bad_alloc();
  });
  EXPECT_TRUE(ran);
  std::string lines;
  for (const std::string& line : capture.Lines()) lines += line;
  EXPECT_NE(lines.find("exception stopped at GetInfo: no node"), std::string::npos) << lines;
  EXPECT_NE(lines.find("exception stopped at DllMain: an exception of no standard type"), std::string::npos) << lines;
  EXPECT_NE(lines.find("exception stopped at Shutdown"), std::string::npos) << lines;
}

}  // namespace
