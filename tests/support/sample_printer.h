// A system root with the sample printer installed as the installer leaves
// it: every file of the built sample model folder in the driver folder (the
// PPD as the data file, the other files dependent files), the port and the
// printer "QV Color MFP C4510 PS". The description, the resource DLLs and
// the forms registry are loaded afresh for each test.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "framework/description/devicedescription.h"
#include "platform/win32.h"
#include "platform/winspool.h"
#include "tests/support/platform_fixture.h"

namespace prntest {

// The folder of the running test program, and the built sample model folder
// beside it (<build>/samples/qvc4510).
std::filesystem::path TestProgramFolder();
std::filesystem::path SampleModelFolder();

class SamplePrinterTest : public PlatformTest {
 protected:
  static constexpr const WCHAR* kPrinter = WSTR("QV Color MFP C4510 PS");
  static constexpr const WCHAR* kDriver = WSTR("QV Color MFP C4510 PS");

  void SetUp() override;
  void TearDown() override;

  // The printer opened with `access` (kept open until the test ends).
  HANDLE Open(ACCESS_MASK access = PRINTER_ALL_ACCESS);
  // The printer opened for all access, opened once per test.
  HANDLE Printer();
  // The sample description, loaded through the process-wide loader.
  Qvpf::CDeviceDescription_PlugIn* Description();
  // The node of the top-level "*Feature:" entry of that name (index 0 when
  // there is none).
  Qvpf::NodeHandle FeatureNode(const char* feature);

 private:
  std::vector<HANDLE> handles_;
  HANDLE printer_ = nullptr;
};

}  // namespace prntest
