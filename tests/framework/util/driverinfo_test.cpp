#include "framework/util/driverinfo.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/util/spoolerinfo.h"
#include "tests/framework/util/printer_fixture.h"

namespace {

using namespace Qvpf;

TEST(HasFileExtension, ComparesTheTextFromTheLastDot) {
  struct Case {
    const char16_t* path;
    const char16_t* extension;
    bool expected;
  };
  const Case cases[] = {
      {u"C:\\drv\\model.CFG", u".cfg", true},
      {u"C:\\drv\\model.cfg", u".CFG", true},
      {u"C:\\drv.d\\model", u".cfg", false},   // the last dot lies in the folder name
      {u"C:\\drv\\model", u".cfg", false},      // no dot at all
      {u"C:\\drv\\model.kwlm", u".kwl", false}, // the whole rest must match
      {u"C:\\drv\\model.kwl", u".kwlm", false},
      {u"C:\\drv\\model.tar.cfg", u".cfg", true},
      {u"C:\\drv\\model.", u".", true},
      {u"C:\\drv\\model.\u00c4", u".\u00e4", false},  // no folding beyond A-Z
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
  EXPECT_EQ(std::u16string(level3->pName), kDriver);
  EXPECT_EQ(std::u16string(level3->pHelpFile), qvplat::DriverFolder() + u"\\help.chm");
  info.Release();
  EXPECT_EQ(info.GetInfo(), nullptr);
  EXPECT_EQ(info.GetSize(), 0u);
  info.Load(printer, 1);
  EXPECT_NE(info.GetInfo(), nullptr);

  CDriverInfo1 none(nullptr);
  EXPECT_EQ(none.GetInfo(), nullptr);
  EXPECT_EQ(GetPrinterDriverName(nullptr), u"");
}

TEST_F(DriverInfoTest, FindDependentFileGivesTheFirstMatchAsAFullPath) {
  HANDLE printer = Open(PRINTER_ACCESS_USE);
  const std::u16string folder = qvplat::DriverFolder() + u"\\";
  struct Case {
    const char16_t* extension;
    std::u16string expected;
  };
  const Case cases[] = {
      {u".cfg", folder + u"Model.CFG"},
      {u".kwl", folder + u"model.kwl"},
      {u".kwlm", folder + u"model.kwlm"},
      {u".CHM", folder + u"help.chm"},
      {u".kwlc", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(FindDependentFile(printer, c.extension), c.expected) << qvplat::ToUtf8(c.extension);
  EXPECT_EQ(FindDependentFile(nullptr, u".cfg"), u"");
}

TEST_F(DriverInfoTest, ADriverWithoutDependentFilesFindsNothing) {
  DRIVER_INFO_3W driver = {};
  driver.cVersion = 3;
  driver.pName = const_cast<LPWSTR>(u"Bare Driver");
  driver.pDriverPath = const_cast<LPWSTR>(u"C:\\model\\drv.dll");
  driver.pDataFile = const_cast<LPWSTR>(u"C:\\model\\model.ppd");
  driver.pConfigFile = const_cast<LPWSTR>(u"C:\\model\\ui.dll");
  ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&driver))) << GetLastError();
  PRINTER_INFO_2W info = {};
  info.pPrinterName = const_cast<LPWSTR>(u"Bare Printer");
  info.pPortName = const_cast<LPWSTR>(kPort);
  info.pDriverName = const_cast<LPWSTR>(u"Bare Driver");
  info.pPrintProcessor = const_cast<LPWSTR>(u"winprint");
  HANDLE printer = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
  ASSERT_NE(printer, nullptr) << GetLastError();
  EXPECT_EQ(FindDependentFile(printer, u".cfg"), u"");
  EXPECT_EQ(GetPrinterDriverName(printer), u"Bare Driver");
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
  EXPECT_EQ(std::u16string(reinterpret_cast<PRINTER_INFO_2W*>(record.buffer.get())->pPrinterName), kPrinter);
  record.level = 1;
  ASSERT_TRUE(LoadPrinterInfo(record)) << "a reload replaces the buffer";
  EXPECT_NE(reinterpret_cast<PRINTER_INFO_1W*>(record.buffer.get())->pName, nullptr);
  record.level = 77;
  EXPECT_FALSE(LoadPrinterInfo(record));
  EXPECT_EQ(record.buffer, nullptr) << "the old buffer is gone";

  DOC_INFO_1W doc = {const_cast<LPWSTR>(u"Report"), nullptr, const_cast<LPWSTR>(u"RAW")};
  DWORD jobId = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc));
  ASSERT_NE(jobId, 0u) << GetLastError();
  JobInfoBuffer job;
  job.printer = printer;
  job.jobId = jobId;
  job.level = 1;
  ASSERT_TRUE(LoadJobInfo(job));
  const auto* level1 = reinterpret_cast<JOB_INFO_1W*>(job.buffer.get());
  EXPECT_EQ(level1->JobId, jobId);
  EXPECT_EQ(std::u16string(level1->pDocument), u"Report");
  FreeInfoBuffer(job);
  EXPECT_EQ(job.buffer, nullptr);
  job.jobId = jobId + 100;
  EXPECT_FALSE(LoadJobInfo(job));
  EndDocPrinter(printer);
  FreeInfoBuffer(record);
}

}  // namespace
