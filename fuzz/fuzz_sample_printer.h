// The sample printer as the installer leaves it, for the fuzz targets that
// drive the plug-ins over it: the model's files in the driver folder (the
// PPD as the data file), a port and the printer, on the target's own root.
#pragma once

#include <filesystem>
#include <string>

#include "fuzz/fuzz_root.h"
#include "platform/internal.h"
#include "platform/win32.h"
#include "platform/winspool.h"

namespace qvfuzz {

// Installs the sample model of `modelDir` as `printer` on the root `rootName`
// and opens it with full access.
inline HANDLE InstallSamplePrinter(const char* rootName, const char16_t* printer,
                                   const std::filesystem::path& modelDir) {
  namespace fs = std::filesystem;
  FuzzRoot(rootName);
  const std::u16string driverFolder = qvplat::DriverFolder();
  fs::create_directories(qvplat::HostPath(driverFolder));
  std::u16string dependent;
  for (const auto& entry : fs::directory_iterator(modelDir)) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_regular_file() || name == "model.ini") continue;
    const std::u16string wide = qvplat::FromUtf8(name);
    fs::copy_file(entry.path(), qvplat::HostPath(driverFolder + u"\\" + wide), fs::copy_options::overwrite_existing);
    if (name != "qvc4510.ppd") dependent += wide + u'\0';
  }
  dependent += u'\0';
  // The plug-ins are the process's own code: the files only stand for them,
  // as the driver's installation names them.
  for (const char16_t* plugin : {u"prnui.dll", u"prnrender.dll"})
    fs::copy_file(modelDir / "qvc4510.ppd", qvplat::HostPath(driverFolder + u"\\" + plugin),
                  fs::copy_options::overwrite_existing);
  DRIVER_INFO_3W driver = {};
  driver.cVersion = 3;
  driver.pName = const_cast<LPWSTR>(printer);
  driver.pDriverPath = const_cast<LPWSTR>(u"prnrender.dll");
  driver.pDataFile = const_cast<LPWSTR>(u"qvc4510.ppd");
  driver.pConfigFile = const_cast<LPWSTR>(u"prnui.dll");
  driver.pDependentFiles = dependent.data();
  if (!AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&driver))) __builtin_trap();
  qvplat::SpoolerPort port;
  port.name = u"USB001";
  if (!qvplat::AddSpoolerPort(port)) __builtin_trap();
  PRINTER_INFO_2W info = {};
  info.pPrinterName = const_cast<LPWSTR>(printer);
  info.pPortName = const_cast<LPWSTR>(u"USB001");
  info.pDriverName = const_cast<LPWSTR>(printer);
  info.pPrintProcessor = const_cast<LPWSTR>(u"winprint");
  info.Attributes = PRINTER_ATTRIBUTE_LOCAL;
  HANDLE added = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
  if (added == nullptr) __builtin_trap();
  ClosePrinter(added);
  HANDLE opened = nullptr;
  PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterW(printer, &opened, &defaults)) __builtin_trap();
  return opened;
}

}  // namespace qvfuzz
