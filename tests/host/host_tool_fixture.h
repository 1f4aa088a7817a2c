// The host tool run as a separate process on the test's system root, on a
// bare root or with the sample printer installed.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>

#include "platform/internal.h"
#include "platform/winspool.h"
#include "tests/support/platform_fixture.h"
#include "tests/support/sample_printer.h"

namespace prntest {

// The tool located in the build folder. `Base` makes the system root:
// PlatformTest for a bare root, SamplePrinterTest for one with the sample
// printer installed.
template <class Base>
class HostToolOn : public Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    if (this->IsSkipped()) return;
    build_ = TestProgramFolder().parent_path();
    tool_ = (build_ / "host" / "prnhost").string();
    if (!std::filesystem::exists(tool_)) GTEST_SKIP() << "prnhost is not built: " << tool_;
  }

  // Skips the test unless each file (a path in the build folder) is built;
  // the caller returns when IsSkipped().
  void RequireBuilt(std::initializer_list<const char*> files) const {
    for (const char* file : files)
      if (!std::filesystem::exists(build_ / file)) GTEST_SKIP() << file << " is not built";
  }

  // The shell command that runs the tool with the arguments on this root.
  std::string Command(const std::string& arguments) const {
    return "QV_SYSTEM_ROOT='" + this->Root() + "' '" + tool_ + "' " + arguments;
  }
  // The whole of a file the tool wrote (a tree dump, a job).
  static std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The line of a tree dump that starts (after its indent) with `start`;
  // empty when there is none.
  static std::string Line(const std::string& dump, const std::string& start) {
    const size_t at = dump.find(start);
    if (at == std::string::npos) return {};
    return dump.substr(at, dump.find('\n', at) - at);
  }
  // Runs the tool with the arguments; its output (both streams) and exit code.
  std::string Run(const std::string& arguments, int* status = nullptr) const {
    return prntest::RunShell(Command(arguments) + " 2>&1", status);
  }
  std::string RunOk(const std::string& arguments) const {
    int status = 0;
    const std::string out = Run(arguments, &status);
    EXPECT_EQ(status, 0) << arguments << "\n" << out;
    return out;
  }
  // Installs the build's sample model folder `model` (samples/MODEL) with
  // the built plug-ins, as the installer does.
  std::string InstallSample(const std::string& model = "qvc4510") const {
    return RunOk("install --model '" + (build_ / "samples" / model).string() + "' --plugins '" +
                 (build_ / "plugins").string() + "'");
  }

  const std::string printer_ = "--printer 'QV Color MFP C4510 PS'";
  std::filesystem::path build_;
  std::string tool_;
};

// The tool on a bare system root.
class HostToolRootTest : public HostToolOn<PlatformTest> {};

// The tool on a bare root where the build's sample model is installed with
// the built plug-ins, for commands that open its sheets.
class HostToolSampleSheetTest : public HostToolRootTest {
 protected:
  void SetUp() override {
    HostToolRootTest::SetUp();
    if (IsSkipped()) return;
    RequireBuilt({"plugins/prnui.so"});
    if (IsSkipped()) return;
    InstallSample();
  }
};

// The tool on a root with the sample printer installed.
class HostToolTest : public HostToolOn<SamplePrinterTest> {
 protected:
  void SetUp() override {
    HostToolOn::SetUp();
    if (IsSkipped()) return;
    Printer();  // the sample printer is installed
  }

  // Puts the built user-interface plug-in and the sample's job-owner helper
  // in the driver folder, where the printer's driver names them.
  void CopyUiPluginToDriver() const {
    const std::string driver = qvplat::HostPath(qvplat::DriverFolder());
    const auto overwrite = std::filesystem::copy_options::overwrite_existing;
    std::filesystem::copy_file(build_ / "plugins" / "prnui.so", driver + "/prnui.dll", overwrite);
    std::filesystem::copy_file(build_ / "plugins" / "qvjobown.so", driver + "/QVJOBOWN.DLL", overwrite);
  }
};

}  // namespace prntest
