// A system root with one installed printer for the framework's printer
// tests: a driver whose files come from C:\model, a raw TCP port and the
// printer, opened with the access a test asks for.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/internal.h"
#include "platform/win32.h"
#include "platform/winspool.h"
#include "tests/support/installed_printer.h"
#include "tests/support/platform_fixture.h"

namespace prntest {

class InstalledPrinterTest : public PlatformTest {
 protected:
  static constexpr const WCHAR* kPrinter = WSTR("Util Printer");
  static constexpr const WCHAR* kDriver = WSTR("Util Driver PS");
  static constexpr const WCHAR* kPort = WSTR("IP_10.0.0.9");

  void SetUp() override {
    PlatformTest::SetUp();
    WriteModelFiles({"drv.dll", "model.ppd", "ui.dll", "help.chm", "Model.CFG", "model.kwl", "model.kwlm"});
    static const WCHAR kDependent[] =
        WSTR("C:\\model\\model.kwl\0C:\\model\\Model.CFG\0C:\\model\\help.chm\0C:\\model\\model.kwlm\0");
    ASSERT_TRUE(AddModelDriver({kDriver, WSTR("C:\\model\\help.chm"), kDependent}));
    ASSERT_TRUE(AddNamedPort(kPort));
    ASSERT_TRUE(AddPrinterOn(kPrinter, kPort, kDriver));
  }

  void TearDown() override {
    for (HANDLE handle : handles_) ClosePrinter(handle);
    PlatformTest::TearDown();
  }

  // The printer opened with `access`; PRINTER_ACCESS_USE cannot change its
  // data.
  HANDLE Open(ACCESS_MASK access = PRINTER_ALL_ACCESS) {
    HANDLE handle = nullptr;
    PRINTER_DEFAULTSW defaults = {nullptr, nullptr, access};
    EXPECT_TRUE(OpenPrinterW(kPrinter, &handle, &defaults)) << GetLastError();
    if (handle) handles_.push_back(handle);
    return handle;
  }

  // The raw bytes and type of a value under "PrinterDriverData[\sub-key]".
  static bool RawValue(HANDLE printer, const WString& key, const WString& name, DWORD* type,
                       std::vector<BYTE>* data) {
    DWORD needed = 0;
    DWORD rc = GetPrinterDataExW(printer, key.c_str(), name.c_str(), type, nullptr, 0, &needed);
    if (rc != ERROR_MORE_DATA && rc != ERROR_SUCCESS) return false;
    data->assign(needed, 0);
    return GetPrinterDataExW(printer, key.c_str(), name.c_str(), type, data->data(), needed, &needed) ==
           ERROR_SUCCESS;
  }

  static DWORD PutRaw(HANDLE printer, const WString& key, const WString& name, DWORD type,
                      const std::vector<BYTE>& data) {
    return SetPrinterDataExW(printer, key.c_str(), name.c_str(), type, const_cast<LPBYTE>(data.data()),
                             static_cast<DWORD>(data.size()));
  }

  static std::vector<BYTE> Utf16Bytes(const WString& units) {
    std::vector<BYTE> bytes;
    for (WCHAR c : units) {
      bytes.push_back(static_cast<BYTE>(c & 0xff));
      bytes.push_back(static_cast<BYTE>(c >> 8));
    }
    return bytes;
  }

  std::vector<HANDLE> handles_;
};

}  // namespace prntest
