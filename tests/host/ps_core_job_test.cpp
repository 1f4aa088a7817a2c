// The PostScript core's job through the core alone (the sample printer's
// driver file in the test root is no code module): the DSC order, the core
// settings, Ghostscript rendering every job.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/core/ps_device.h"
#include "platform/internal.h"
#include "tests/host/core_test_support.h"
#include "tests/support/sample_printer.h"

namespace {

using prnhost::core::CoreDriver;
using prnhost::core::PsDevice;
using prnhost::core::PsTrace;

std::string PsJobRun(const std::string& command) {
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return "<cannot run>";
  std::string out;
  std::array<char, 4096> buffer;
  size_t n;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
  pclose(pipe);
  return out;
}

size_t PsJobCount(const std::string& text, const std::string& what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

class PsCoreJobTest : public prntest::SamplePrinterTest {
 protected:
  // Settings of the job's devmode, set through the core's helper.
  std::vector<std::pair<std::string, std::string>> settings_;
  std::vector<std::string> trace_;
  PsTrace tracer_{{"calls", "inject", "hooks", "writes"}, [this](const std::string& line) { trace_.push_back(line); }};

  std::unique_ptr<CoreDriver> Core() {
    std::string error;
    auto core = CoreDriver::OpenPostScript(prntest::SamplePpd(), error);
    EXPECT_NE(core, nullptr) << error;
    return core;
  }

  std::vector<BYTE> Devmode(CoreDriver& core) {
    std::vector<BYTE> dm = core.DefaultDevmode(kPrinter);
    for (const auto& [feature, option] : settings_) {
      DWORD result = 0;
      EXPECT_EQ(core.SetOptions(reinterpret_cast<DEVMODEW*>(dm.data()), static_cast<DWORD>(dm.size()), true,
                                {{feature, option}}, result),
                S_OK)
          << feature;
    }
    return dm;
  }

  // Prints `pages` pages (a frame and a line each); the spool file's bytes.
  std::string Print(int pages, const std::function<void(PsDevice&, int)>& between = nullptr) {
    HANDLE printer = Printer();
    DOC_INFO_1W info{const_cast<LPWSTR>(u"Report"), nullptr, nullptr};
    auto core = Core();
    std::vector<BYTE> dm = Devmode(*core);
    std::string error;
    auto device = PsDevice::Create(printer, kPrinter, std::move(core), reinterpret_cast<DEVMODEW*>(dm.data()),
                                   tracer_, error);
    EXPECT_NE(device, nullptr) << error;
    if (device == nullptr) return {};
    EXPECT_FALSE(device->HasPlugin());
    const DWORD job = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&info));
    EXPECT_NE(job, 0u) << GetLastError();
    EXPECT_TRUE(device->StartDoc(u"Report", job));
    for (int page = 1; page <= pages; ++page) {
      if (between) between(*device, page);
      EXPECT_TRUE(device->StartPage());
      const LONG w = device->DeviceCaps(8), h = device->DeviceCaps(10);
      EXPECT_TRUE(device->Rectangle(0, 0, w, h, std::nullopt, 0, 4));
      EXPECT_TRUE(device->Rectangle(100, 300, 500, 700, 0x808080, std::nullopt, 0));
      EXPECT_TRUE(device->Text(100, 100, u"Arial", -100, u"Page " + qvplat::FromUtf8(std::to_string(page)), 0));
      EXPECT_TRUE(device->EndPage());
    }
    EXPECT_TRUE(device->EndDoc());
    EXPECT_TRUE(EndDocPrinter(printer));
    device.reset();
    std::ifstream in(qvplat::HostPath(qvplat::SpoolFilePath(job)), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

  // Ghostscript's bbox device over the job: its output (one %%BoundingBox
  // line a sheet).
  std::string Render(const std::string& job, const std::string& device = "bbox") {
    const std::string path = Root() + "/job.ps";
    std::ofstream(path, std::ios::binary) << job;
    return PsJobRun("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=" + device + " -sOutputFile=/dev/null '" + path + "'");
  }
};

TEST_F(PsCoreJobTest, CoreAloneWritesDscJobGhostscriptRenders) {
  const std::string job = Print(2);
  ASSERT_EQ(job.rfind("%!PS-Adobe-3.0\n", 0), 0u) << job.substr(0, 100);
  std::printf("%s", job.c_str());
  const std::string gs = Render(job);
  EXPECT_EQ(PsJobCount(gs, "%%HiResBoundingBox"), 2u) << gs;
  EXPECT_EQ(gs.find("Error"), std::string::npos) << gs;
}

}  // namespace
