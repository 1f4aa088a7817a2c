// The steps of installing a printer on a test's system root, shared by the
// fixtures that install one: a model's files written under C:\model, a
// version-3 driver over them, a port and the printer on it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

#include "platform/internal.h"
#include "platform/win32.h"
#include "platform/winspool.h"

namespace prntest {

// Writes each named file under C:\model, holding "contents of NAME".
inline void WriteModelFiles(std::initializer_list<const char*> names) {
  for (const char* name : names) {
    const std::string path = qvplat::HostPath(WString(WSTR("C:\\model\\")) + qvplat::FromUtf8(name));
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << "contents of " << name;
  }
}

// What a fixture's driver names besides C:\model\drv.dll, model.ppd and
// ui.dll (null: not named).
struct ModelDriver {
  const WCHAR* name = nullptr;
  const WCHAR* helpFile = nullptr;
  const WCHAR* dependentFiles = nullptr;  // a multi-string
  const WCHAR* monitor = nullptr;
};

inline ::testing::AssertionResult AddModelDriver(const ModelDriver& model) {
  DRIVER_INFO_3W driver = {};
  driver.cVersion = 3;
  driver.pName = const_cast<LPWSTR>(model.name);
  driver.pDriverPath = const_cast<LPWSTR>(WSTR("C:\\model\\drv.dll"));
  driver.pDataFile = const_cast<LPWSTR>(WSTR("C:\\model\\model.ppd"));
  driver.pConfigFile = const_cast<LPWSTR>(WSTR("C:\\model\\ui.dll"));
  driver.pHelpFile = const_cast<LPWSTR>(model.helpFile);
  driver.pDependentFiles = const_cast<LPWSTR>(model.dependentFiles);
  driver.pMonitorName = const_cast<LPWSTR>(model.monitor);
  if (!AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&driver)))
    return ::testing::AssertionFailure() << "AddPrinterDriverW: " << GetLastError();
  return ::testing::AssertionSuccess();
}

// A port of the spooler's port monitor with nothing but its name.
inline ::testing::AssertionResult AddNamedPort(const WCHAR* name) {
  qvplat::SpoolerPort port;
  port.name = name;
  if (!qvplat::AddSpoolerPort(port)) return ::testing::AssertionFailure() << "AddSpoolerPort: " << GetLastError();
  return ::testing::AssertionSuccess();
}

// The printer on an existing port and driver, printed through "winprint".
inline ::testing::AssertionResult AddPrinterOn(const WCHAR* printer, const WCHAR* port, const WCHAR* driver,
                                               DWORD attributes = 0) {
  PRINTER_INFO_2W info = {};
  info.pPrinterName = const_cast<LPWSTR>(printer);
  info.pPortName = const_cast<LPWSTR>(port);
  info.pDriverName = const_cast<LPWSTR>(driver);
  info.pPrintProcessor = const_cast<LPWSTR>(WSTR("winprint"));
  info.Attributes = attributes;
  HANDLE added = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
  if (added == nullptr) return ::testing::AssertionFailure() << "AddPrinterW: " << GetLastError();
  ClosePrinter(added);
  return ::testing::AssertionSuccess();
}

}  // namespace prntest
