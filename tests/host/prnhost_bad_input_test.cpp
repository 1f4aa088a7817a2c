// The host tool under bad input: documents with bytes that are not UTF-8, a
// damaged resource DLL and a spool folder that is gone. Each ends with
// words that say what happened.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/internal.h"
#include "platform/winspool.h"
#include "tests/host/host_tool_fixture.h"

namespace {

namespace fs = std::filesystem;

class PrnhostBadInputTest : public prntest::HostToolTest {
 protected:
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = Root() + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  static bool Has(const std::string& out, const std::string& text) { return out.find(text) != std::string::npos; }
};

TEST_F(PrnhostBadInputTest, PrintWarnsOfBytesThatAreNotUtf8AndEscapesThemInMessages) {
  int status = 0;
  const std::string text = Write("cafe.txt", "page\ntext 36 36 12 Caf\xE9 au lait\n");
  std::string out = Run("print " + printer_ + " '" + text + "'", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_TRUE(Has(out, "cafe.txt:2: warning: bytes that are not UTF-8 are printed as ?: text 36 36 12 Caf\\xE9 au lait"))
      << out;
  const std::string bad = Write("bad.txt", "bogus\xFF\xFE 1\n");
  out = Run("print " + printer_ + " '" + bad + "'", &status);
  EXPECT_EQ(status, 2) << out;
  EXPECT_TRUE(Has(out, "bad.txt:1: unknown statement bogus\\xFF\\xFE")) << out;
  EXPECT_FALSE(Has(out, "\xFF")) << out;
}

TEST_F(PrnhostBadInputTest, FailuresNameWhatHappenedOnce) {
  int status = 0;
  // A resource DLL cut short exists: it is damaged, not missing.
  const std::string driverFolder = qvplat::HostPath(qvplat::DriverFolder());
  std::ifstream in(driverFolder + "/QVC4510R.DLL", std::ios::binary);
  std::string dll((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(dll.size(), 4096u);
  dll.resize(dll.size() / 3);
  const std::string cut = Write("cut.dll", dll);
  std::string out = Run("ui dialog --module '" + cut + "' --id 1000", &status);
  EXPECT_EQ(status, 1) << out;
  EXPECT_TRUE(Has(out, "damaged or not a module")) << out;
  EXPECT_FALSE(Has(out, "error 126")) << out;

  // The spool folder is gone (a file in its place): StartDocW names it.
  const std::string spool = fs::path(qvplat::HostPath(qvplat::SpoolFilePath(1))).parent_path().string();
  fs::remove_all(spool);
  std::ofstream(spool) << "x";
  out = Run("print " + printer_, &status);
  EXPECT_EQ(status, 1) << out;
  EXPECT_TRUE(Has(out, "StartDocW failed: error ")) << out;
  EXPECT_TRUE(Has(out, "the spool folder " + spool + " is not a folder")) << out;
  fs::remove(spool);
  fs::create_directories(spool);
}

}  // namespace
