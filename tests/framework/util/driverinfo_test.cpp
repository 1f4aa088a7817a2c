#include "framework/util/driverinfo.h"
#include "platform/wstring.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/util/spoolerinfo.h"
#include "tests/framework/util/printer_fixture.h"

namespace {

using namespace Qvpf;

TEST(HasFileExtension, ComparesTheTextFromTheLastDot) {
  struct Case {
    const WCHAR* path;
    const WCHAR* extension;
    bool expected;
  };
  const Case cases[] = {
      {WSTR("C:\\drv\\model.CFG"), WSTR(".cfg"), true},
      {WSTR("C:\\drv\\model.cfg"), WSTR(".CFG"), true},
      {WSTR("C:\\drv.d\\model"), WSTR(".cfg"), false},   // the last dot lies in the folder name
      {WSTR("C:\\drv\\model"), WSTR(".cfg"), false},      // no dot at all
      {WSTR("C:\\drv\\model.kwlm"), WSTR(".kwl"), false}, // the whole rest must match
      {WSTR("C:\\drv\\model.kwl"), WSTR(".kwlm"), false},
      {WSTR("C:\\drv\\model.tar.cfg"), WSTR(".cfg"), true},
      {WSTR("C:\\drv\\model."), WSTR("."), true},
      {WSTR("C:\\drv\\model.\u00c4"), WSTR(".\u00e4"), false},  // no folding beyond A-Z
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HasFileExtension(c.path, c.extension), c.expected)
        << qvplat::ToUtf8(c.path) << " / " << qvplat::ToUtf8(c.extension);
  }
}

class DriverInfoTest : public prntest::InstalledPrinterTest {};

TEST_F(DriverInfoTest, LevelsOneAndThreeDescribeTheInstalledDriver) {
  HANDLE printer = Open(PRINTER_ACCESS_USE);
  EXPECT_EQ(GetPrinterDriverName(printer), kDriver);
  CDriverInfo3 info(printer);
  ASSERT_NE(info.GetInfo(), nullptr);
  const auto* level3 = reinterpret_cast<const DRIVER_INFO_3W*>(info.GetInfo());
  EXPECT_EQ(WString(level3->pName), kDriver);
  EXPECT_EQ(WString(level3->pHelpFile), qvplat::DriverFolder() + WSTR("\\help.chm"));
  info.Release();
  EXPECT_EQ(info.GetInfo(), nullptr);
  EXPECT_EQ(info.GetSize(), 0u);
  info.Load(printer, 1);
  EXPECT_NE(info.GetInfo(), nullptr);

  CDriverInfo1 none(nullptr);
  EXPECT_EQ(none.GetInfo(), nullptr);
  EXPECT_EQ(GetPrinterDriverName(nullptr), WSTR(""));
}

TEST_F(DriverInfoTest, FindDependentFileGivesTheFirstMatchAsAFullPath) {
  HANDLE printer = Open(PRINTER_ACCESS_USE);
  const WString folder = qvplat::DriverFolder() + WSTR("\\");
  struct Case {
    const WCHAR* extension;
    WString expected;
  };
  const Case cases[] = {
      {WSTR(".cfg"), folder + WSTR("Model.CFG")},
      {WSTR(".kwl"), folder + WSTR("model.kwl")},
      {WSTR(".kwlm"), folder + WSTR("model.kwlm")},
      {WSTR(".CHM"), folder + WSTR("help.chm")},
      {WSTR(".kwlc"), WSTR("")},
  };
  for (const Case& c : cases) EXPECT_EQ(FindDependentFile(printer, c.extension), c.expected) << qvplat::ToUtf8(c.extension);
  EXPECT_EQ(FindDependentFile(nullptr, WSTR(".cfg")), WSTR(""));
}

TEST_F(DriverInfoTest, ADriverWithoutDependentFilesFindsNothing) {
  DRIVER_INFO_3W driver = {};
  driver.cVersion = 3;
  driver.pName = const_cast<LPWSTR>(WSTR("Bare Driver"));
  driver.pDriverPath = const_cast<LPWSTR>(WSTR("C:\\model\\drv.dll"));
  driver.pDataFile = const_cast<LPWSTR>(WSTR("C:\\model\\model.ppd"));
  driver.pConfigFile = const_cast<LPWSTR>(WSTR("C:\\model\\ui.dll"));
  ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&driver))) << GetLastError();
  PRINTER_INFO_2W info = {};
  info.pPrinterName = const_cast<LPWSTR>(WSTR("Bare Printer"));
  info.pPortName = const_cast<LPWSTR>(kPort);
  info.pDriverName = const_cast<LPWSTR>(WSTR("Bare Driver"));
  info.pPrintProcessor = const_cast<LPWSTR>(WSTR("winprint"));
  HANDLE printer = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
  ASSERT_NE(printer, nullptr) << GetLastError();
  EXPECT_EQ(FindDependentFile(printer, WSTR(".cfg")), WSTR(""));
  EXPECT_EQ(GetPrinterDriverName(printer), WSTR("Bare Driver"));
  ClosePrinter(printer);
}

// ---------------------------------------------------------------------------
// Printer and job records

TEST_F(DriverInfoTest, PrinterAndJobRecordsHoldTheSpoolersInformation) {
  HANDLE printer = Open(PRINTER_ACCESS_USE);
  PrinterInfoBuffer record;
  record.printer = printer;
  record.level = 2;
  ASSERT_TRUE(LoadPrinterInfo(record));
  EXPECT_EQ(WString(reinterpret_cast<PRINTER_INFO_2W*>(record.buffer.get())->pPrinterName), kPrinter);
  record.level = 1;
  ASSERT_TRUE(LoadPrinterInfo(record)) << "a reload replaces the buffer";
  EXPECT_NE(reinterpret_cast<PRINTER_INFO_1W*>(record.buffer.get())->pName, nullptr);
  record.level = 77;
  EXPECT_FALSE(LoadPrinterInfo(record));
  EXPECT_EQ(record.buffer, nullptr) << "the old buffer is gone";

  DOC_INFO_1W doc = {const_cast<LPWSTR>(WSTR("Report")), nullptr, const_cast<LPWSTR>(WSTR("RAW"))};
  DWORD jobId = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc));
  ASSERT_NE(jobId, 0u) << GetLastError();
  JobInfoBuffer job;
  job.printer = printer;
  job.jobId = jobId;
  job.level = 1;
  ASSERT_TRUE(LoadJobInfo(job));
  const auto* level1 = reinterpret_cast<JOB_INFO_1W*>(job.buffer.get());
  EXPECT_EQ(level1->JobId, jobId);
  EXPECT_EQ(WString(level1->pDocument), WSTR("Report"));
  FreeInfoBuffer(job);
  EXPECT_EQ(job.buffer, nullptr);
  job.jobId = jobId + 100;
  EXPECT_FALSE(LoadJobInfo(job));
  EndDocPrinter(printer);
  FreeInfoBuffer(record);
}

}  // namespace
