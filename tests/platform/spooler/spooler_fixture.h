// A system root with one installed printer, for the spooler's tests: a
// driver whose files come from C:\model, a raw TCP port and the printer.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/internal.h"
#include "platform/testhooks.h"
#include "platform/win32.h"
#include "platform/winspool.h"
#include "tests/support/installed_printer.h"
#include "tests/support/platform_fixture.h"

namespace prntest {

inline std::string U8(const std::u16string& text) { return qvplat::ToUtf8(text); }

// Writes a host file (creating its folder).
inline void WriteHostFile(const std::string& path, const std::string& content) {
  std::string folder = path.substr(0, path.find_last_of('/'));
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  std::ofstream(path, std::ios::binary) << content;
}

inline std::string ReadHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class SpoolerTest : public PlatformTest {
 protected:
  static constexpr const WCHAR* kPrinter = u"Test Printer";
  static constexpr const WCHAR* kDriver = u"Test Driver PS";
  static constexpr const WCHAR* kPort = u"IP_10.0.0.5";

  void SetUp() override {
    PlatformTest::SetUp();
    WriteModelFiles({"drv.dll", "model.ppd", "ui.dll", "help.chm", "model.cfg", "model.kwl"});
    static const WCHAR kDependent[] = u"C:\\model\\model.cfg\0C:\\model\\model.kwl\0C:\\model\\help.chm\0";
    ASSERT_TRUE(AddModelDriver({kDriver, u"C:\\model\\help.chm", kDependent, u"Test Language Monitor"}));
    ASSERT_TRUE(AddNamedPort(kPort));
    // The printer keeps its printed jobs, so that the tests read the jobs
    // they spool; the removal of printed jobs has tests of its own.
    ASSERT_TRUE(AddPrinterOn(kPrinter, kPort, kDriver,
                             PRINTER_ATTRIBUTE_ENABLE_BIDI | PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS));
  }

  // Opens the printer with the given access (0: no PRINTER_DEFAULTS).
  HANDLE Open(ACCESS_MASK access = 0, const WCHAR* name = kPrinter) {
    HANDLE handle = nullptr;
    PRINTER_DEFAULTSW defaults = {nullptr, nullptr, access};
    if (!OpenPrinterW(name, &handle, access ? &defaults : nullptr)) return nullptr;
    handles_.push_back(handle);
    return handle;
  }

  void TearDown() override {
    for (HANDLE handle : handles_) ClosePrinter(handle);
    PlatformTest::TearDown();
  }

  // The two-call pattern of the Get calls: the size, then the data.
  template <class Call>
  static std::vector<BYTE> TwoCalls(Call call) {
    DWORD needed = 0;
    EXPECT_FALSE(call(nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    std::vector<BYTE> buffer(needed);
    DWORD again = 0;
    EXPECT_TRUE(call(buffer.data(), needed, &again)) << GetLastError();
    EXPECT_EQ(again, needed);
    return buffer;
  }

  std::vector<HANDLE> handles_;
};

}  // namespace prntest
