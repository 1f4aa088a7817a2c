// The host tool run as a separate process on the test's system root, with
// the sample printer installed.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/support/sample_printer.h"

namespace prntest {

class HostToolTest : public SamplePrinterTest {
 protected:
  void SetUp() override {
    SamplePrinterTest::SetUp();
    tool_ = (TestProgramFolder().parent_path() / "host" / "prnhost").string();
    if (!std::filesystem::exists(tool_)) GTEST_SKIP() << "prnhost is not built: " << tool_;
    Printer();  // the sample printer is installed
  }

  // The shell command that runs the tool with the arguments on this root.
  std::string Command(const std::string& arguments) const {
    return "QV_SYSTEM_ROOT='" + Root() + "' '" + tool_ + "' " + arguments;
  }
  // Runs the tool with the arguments; its output (both streams) and exit code.
  std::string Run(const std::string& arguments, int* status) const {
    return prntest::RunShell(Command(arguments) + " 2>&1", status);
  }
  std::string RunOk(const std::string& arguments) const {
    int status = 0;
    const std::string out = Run(arguments, &status);
    EXPECT_EQ(status, 0) << arguments << "\n" << out;
    return out;
  }

  const std::string printer_ = "--printer 'QV Color MFP C4510 PS'";
  std::string tool_;
};

}  // namespace prntest
