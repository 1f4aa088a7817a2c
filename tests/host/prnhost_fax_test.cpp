// prnhost print of fax jobs on the sample printer with the fax helper
// stand-in in the driver folder: the helper's calls and flags, a cancelled
// or failed dialog, the one-time fax file, and the cover sheet that the
// helper's record asks for, rendered by Ghostscript as the job's first page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/internal.h"
#include "platform/winfile.h"
#include "tests/host/host_tool_fixture.h"

namespace {

namespace fs = std::filesystem;

// One page of Ghostscript's ppmraw output.
struct FaxPage {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> pixels;
};

bool ReadFaxPage(const std::string& path, FaxPage& page) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int most = 0;
  in >> magic >> std::ws;
  while (in.peek() == '#') {
    std::string comment;
    std::getline(in, comment);
  }
  in >> page.width >> page.height >> most;
  in.get();
  page.pixels.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return magic == "P6" && page.width > 0 && page.height > 0 &&
         page.pixels.size() >= static_cast<size_t>(page.width) * page.height * 3;
}

class FaxHostTest : public prntest::HostToolTest {
 protected:
  void SetUp() override {
    HostToolTest::SetUp();
    if (IsSkipped()) return;
    helper_ = build_ / "standins" / "qvdfax.so";
    RequireBuilt({"plugins/prnui.so", "plugins/prnrender.so", "standins/qvdfax.so"});
    if (IsSkipped()) return;
    InstallSample();
    RunOk("stand-in install fax-helper --from '" + helper_.parent_path().string() + "'");
    // The fax kit the job type needs.
    RunOk("set " + printer_ + " FaxKit2=True");
    log_ = Root() + "/standin.log";
    script_ = Root() + "/standin.ini";
    setenv("QV_STANDIN_LOG", log_.c_str(), 1);
    setenv("QV_STANDIN_SCRIPT", script_.c_str(), 1);
    Script("answer=1\ntext=0311112222\n");
  }
  void TearDown() override {
    unsetenv("QV_LOCALE_LANGID");
    unsetenv("QV_STANDIN_LOG");
    unsetenv("QV_STANDIN_SCRIPT");
    HostToolTest::TearDown();
  }
  void Script(const std::string& fax) { std::ofstream(script_) << "[fax]\n" << fax; }
  std::vector<std::string> Log() {
    std::vector<std::string> lines;
    std::ifstream in(log_);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::remove(log_.c_str());
    return lines;
  }
  std::string Print(const std::string& options, int expected) {
    int status = 0;
    const std::string out = Run("print " + printer_ + " --out '" + Root() + "/fax.prn' " + options, &status);
    EXPECT_EQ(status, expected) << options << "\n" << out;
    return out;
  }

  fs::path helper_;
  std::string log_, script_;
};

TEST_F(FaxHostTest, FaxJobCallsTheExtendedDialogWithItsFlags) {
  // PostScript and the extended call; the default paper is the locale's:
  // A4 in Germany, Letter in the United States.
  setenv("QV_LOCALE_LANGID", "de-DE", 1);
  Print("--set JobType=Fax", 0);
  const std::string key = " key Software\\QV Print Driver\\QV Color MFP C4510\\Fax";
  std::vector<std::string> log = Log();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0], "fax: SetHelpFax C:\\Windows\\System32\\spool\\drivers\\x64\\3\\qvc4510.chm");
  EXPECT_EQ(log[1], "fax: StartDocFaxEx flags 0x34" + key);
  EXPECT_EQ(log[2], "fax: free");
  RunOk("set " + printer_ + " PhonebookExpansion=True");
  Print("--set JobType=Fax", 0);
  log = Log();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[1], "fax: StartDocFaxEx flags 0x36" + key);
  unsetenv("QV_LOCALE_LANGID");
  Print("--set JobType=Fax", 0);
  log = Log();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[1], "fax: StartDocFaxEx flags 0x3E" + key);
  // A normal job does not ask the helper.
  Print("", 0);
  EXPECT_TRUE(Log().empty());
}

TEST_F(FaxHostTest, CancelledDialogFailsTheDocument) {
  Script("answer=0\n");
  std::string out = Print("--set JobType=Fax", 1);
  EXPECT_NE(out.find("StartDocW failed: error 63"), std::string::npos) << out;
  // Any other answer fails it too (the platform's StartDocW reports every
  // refused document with the cancel code).
  Script("answer=2\n");
  out = Print("--set JobType=Fax", 1);
  EXPECT_NE(out.find("StartDocW failed"), std::string::npos) << out;
}

TEST_F(FaxHostTest, OneTimeFaxFileIsUsedAndDeletedWithoutTheHelper) {
  char16_t temp[512] = {};
  const DWORD n = GetTempPathW(512, reinterpret_cast<LPWSTR>(temp));
  ASSERT_GT(n, 0u);
  const std::u16string path = std::u16string(temp, n) + u"fax-once.txt";
  const std::string host = qvplat::HostPath(path);
  fs::create_directories(fs::path(host).parent_path());
  std::ofstream(host) << "0399999999";
  std::string utf8;
  for (char16_t c : path) utf8.push_back(static_cast<char>(c));
  Print("--set JobType=Fax --set 'FileNameOneTime=" + utf8 + "'", 0);
  EXPECT_FALSE(fs::exists(host));
  EXPECT_TRUE(Log().empty());
}

TEST_F(FaxHostTest, CoverSheetIsTheJobsFirstPage) {
  Script(
      "answer=1\ntext=0311112222\ncover=1\npaper=0\nrecipientKind=1\nrecipients=A,B,C\n"
      "comment=Please call back before noon\nsenderBlock=1\nsender1=Front Office\nsender2=12 Harbour Road\n");
  Print("--set JobType=Fax", 0);
  std::ifstream in(Root() + "/fax.prn", std::ios::binary);
  const std::string job((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // After the job header, before the job's own PostScript.
  const size_t header = job.find("@PJL ENTER LANGUAGE=POSTSCRIPT");
  const size_t cover = job.find("%%DFax Cover Sheet\r\n");
  const size_t document = job.find("%!PS-Adobe", header);
  ASSERT_NE(header, std::string::npos);
  ASSERT_NE(cover, std::string::npos);
  ASSERT_NE(document, std::string::npos);
  EXPECT_LT(header, cover);
  EXPECT_LT(cover, document);
  const std::string page = job.substr(cover, document - cover);
  for (const char* line : {"<</PageSize [595 842]>>setpagedevice\r\n", "0 842 translate\r\n", "1.00 -1.00 scale\r\n",
                           "0.12 0.12 scale\r\n", "showpage\r\n", "restore\r\n"})
    EXPECT_NE(page.find(line), std::string::npos) << line;

  if (std::system("gs --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no Ghostscript";
  const std::string pages = Root() + "/fax-%d.ppm";
  const std::string command = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=ppmraw -r72 -sOutputFile='" + pages +
                              "' '" + Root() + "/fax.prn' > /dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  // The sample document has two pages: one more comes out.
  EXPECT_TRUE(fs::exists(Root() + "/fax-3.ppm"));
  EXPECT_FALSE(fs::exists(Root() + "/fax-4.ppm"));
  FaxPage first;
  ASSERT_TRUE(ReadFaxPage(Root() + "/fax-1.ppm", first));
  ASSERT_EQ(first.width, 595);
  ASSERT_EQ(first.height, 842);
  int left = first.width, right = -1, top = first.height;
  for (int y = 0; y < first.height; ++y)
    for (int x = 0; x < first.width; ++x) {
      const unsigned char* p = &first.pixels[(static_cast<size_t>(y) * first.width + x) * 3];
      if (p[0] < 128 && p[1] < 128 && p[2] < 128) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
      }
    }
  ASSERT_GE(right, 0) << "no marks on the cover page";
  EXPECT_NEAR(left, 36, 4);   // half an inch in
  EXPECT_GE(left, 29);        // nothing in the left 0.4 inch
  EXPECT_NEAR(top, 108, 8);   // 1.5 inches down
  EXPECT_LE(right, 36 + 504); // within the seven-inch box
}

}  // namespace
