// The sample printer "QV Color MFP C4510 PS" installed in the Wine prefix as
// the platform installs a PostScript driver: the rendering plug-in as the
// driver, the PPD as the data file, the core's user-interface DLL as the
// configuration file (the spooler loads and calls it when the printer is
// added), and the model's description files, its resource DLL and the UI
// plug-in as dependent files, where the plug-in finds them. The spooler
// records the files but copies none of them into its driver folder, so they
// are copied there here, over older copies.
#pragma once

#include <cstdio>
#include <vector>

#include "platform/win32.h"
#include "platform/wstring.h"

namespace harness {

inline constexpr const WCHAR* kSamplePrinter = WSTR("QV Color MFP C4510 PS");

// The folders the files come from: the model folder (description files,
// PPD, the resource DLL when it was built), the plug-in DLLs and the core's
// user-interface DLL. Prints one line for each step that fails.
struct SampleFiles {
  WString model, plugins, coreUi;
};

inline bool FileExists(const WString& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

inline bool InstallSamplePrinter(const SampleFiles& files) {
  static const WCHAR* const kModelFiles[] = {
      WSTR("qvc4510.kwl"),  WSTR("qvc4510.kwlb"), WSTR("qvc4510.kwlm"), WSTR("qvc4510.kwls"),
      WSTR("qvc4510.kwlt"), WSTR("qvc4510.cfg"),  WSTR("QVC4510R.DLL"),
  };
  std::vector<WString> dependent;
  WIN32_FIND_DATAW found{};
  HANDLE find = FindFirstFileW((files.model + WSTR("\\*.kwi")).c_str(), &found);
  if (find != INVALID_HANDLE_VALUE) {
    do dependent.push_back(files.model + WSTR("\\") + found.cFileName);
    while (FindNextFileW(find, &found));
    FindClose(find);
  }
  for (const WCHAR* name : kModelFiles)
    if (FileExists(files.model + WSTR("\\") + name)) dependent.push_back(files.model + WSTR("\\") + name);
  dependent.push_back(files.plugins + WSTR("\\prnui.dll"));
  WString driverPath = files.plugins + WSTR("\\prnrender.dll");
  WString dataFile = files.model + WSTR("\\qvc4510.ppd");
  WString configFile = files.coreUi;
  WString helpFile = files.model + WSTR("\\qvc4510.chm");

  WCHAR folder[MAX_PATH] = {};
  DWORD needed = 0;
  if (!GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(folder), sizeof(folder), &needed)) {
    std::printf("install: GetPrinterDriverDirectoryW failed, error %lu\n", GetLastError());
    return false;
  }
  const WString target = WString(folder) + WSTR("\\3\\");
  CreateDirectoryW(target.c_str(), nullptr);
  auto place = [&](const WString& source) {
    const WString copy = target + source.substr(source.rfind(WCH('\\')) + 1);
    if (CopyFileW(source.c_str(), copy.c_str(), FALSE)) return true;
    std::printf("install: %ls not copied, error %lu\n", source.c_str(), GetLastError());
    return false;
  };
  bool copied = true;
  for (const WString* file : {&driverPath, &dataFile, &configFile, &helpFile}) copied = place(*file) && copied;
  for (const WString& file : dependent) copied = place(file) && copied;
  if (!copied) return false;

  HANDLE existing = nullptr;
  if (OpenPrinterW(const_cast<LPWSTR>(kSamplePrinter), &existing, nullptr)) {
    ClosePrinter(existing);
    return true;
  }
  WString list;
  for (const WString& file : dependent) {
    list += file;
    list.push_back(0);
  }
  list.push_back(0);
  WString name = kSamplePrinter;
  WString dataType = WSTR("RAW");
  DRIVER_INFO_3W driver{};
  driver.cVersion = 3;
  driver.pName = name.data();
  driver.pDriverPath = driverPath.data();
  driver.pDataFile = dataFile.data();
  driver.pConfigFile = configFile.data();
  driver.pHelpFile = helpFile.data();
  driver.pDependentFiles = list.data();
  driver.pDefaultDataType = dataType.data();
  if (!AddPrinterDriverExW(nullptr, 3, reinterpret_cast<LPBYTE>(&driver), APD_COPY_NEW_FILES)) {
    std::printf("install: AddPrinterDriverExW failed, error %lu\n", GetLastError());
    return false;
  }
  WString port = WSTR("FILE:");
  WString processor = WSTR("winprint");
  PRINTER_INFO_2W printer{};
  printer.pPrinterName = name.data();
  printer.pPortName = port.data();
  printer.pDriverName = name.data();
  printer.pPrintProcessor = processor.data();
  printer.pDatatype = dataType.data();
  HANDLE added = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&printer));
  if (added == nullptr) {
    std::printf("install: AddPrinterW failed, error %lu\n", GetLastError());
    return false;
  }
  ClosePrinter(added);
  return true;
}

// The driver file and the UI plug-in (the dependent file prnui.dll) of the
// installed printer, as the core finds them; false when the spooler gives
// no driver record or the record names no UI plug-in.
inline bool InstalledDriverFiles(HANDLE printer, WString& driver, WString& uiPlugin) {
  DWORD needed = 0;
  GetPrinterDriverW(printer, nullptr, 3, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed);
  if (needed < sizeof(DRIVER_INFO_3W) || !GetPrinterDriverW(printer, nullptr, 3, buffer.data(), needed, &needed))
    return false;
  const auto* info = reinterpret_cast<const DRIVER_INFO_3W*>(buffer.data());
  driver = info->pDriverPath != nullptr ? info->pDriverPath : WSTR("");
  uiPlugin.clear();
  for (const WCHAR* p = info->pDependentFiles; p != nullptr && *p != 0; p += lstrlenW(p) + 1) {
    const WString file = p;
    if (file.size() >= 9 && lstrcmpiW(file.c_str() + file.size() - 9, WSTR("prnui.dll")) == 0) uiPlugin = file;
  }
  return !uiPlugin.empty();
}

}  // namespace harness
