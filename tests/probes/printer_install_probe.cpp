// Whether a printer of the sample model can be installed in a Wine prefix as
// the installer installs it (the files in the driver folder, the driver,
// then the printer on a port), so that a plug-in finds its description
// through the printer's driver. Built by hand:
//   x86_64-w64-mingw32-g++ -O1 -static printer_install_probe.cpp -lwinspool
// and run under wine64 with the sample's PPD and the UI plug-in as arguments.
#include <windows.h>
#include <winspool.h>

#include <cstdio>
#include <string>

namespace {

std::wstring Wide(const char* text) {
  std::wstring out;
  for (const char* c = text; *c; ++c) out += static_cast<wchar_t>(*c == '/' ? '\\' : *c);
  return out;
}

std::wstring FileName(const std::wstring& path) { return path.substr(path.find_last_of(L'\\') + 1); }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  wchar_t folder[MAX_PATH] = {};
  DWORD needed = 0;
  BOOL ok = GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(folder), sizeof(folder), &needed);
  std::printf("GetPrinterDriverDirectoryW %d %ls\n", ok, folder);
  std::wstring files[2] = {Wide(argv[1]), Wide(argv[2])};
  for (const std::wstring& file : files) {
    const std::wstring target = std::wstring(folder) + L"\\" + FileName(file);
    std::printf("CopyFileW %ls: %d (%lu)\n", target.c_str(), CopyFileW(file.c_str(), target.c_str(), FALSE),
                GetLastError());
  }
  std::wstring name = L"QV Color MFP C4510 PS", env = L"Windows x64", ppd = FileName(files[0]),
               ui = FileName(files[1]), dependent = ui + L'\0' + L'\0';
  DRIVER_INFO_3W driver{};
  driver.cVersion = 3;
  driver.pName = name.data();
  driver.pEnvironment = env.data();
  driver.pDriverPath = ui.data();
  driver.pDataFile = ppd.data();
  // The configuration module is the core's user interface, which Wine loads
  // and calls at AddPrinterW; none exists here, so the data file stands in.
  driver.pConfigFile = ppd.data();
  driver.pDependentFiles = dependent.data();
  SetLastError(0);
  ok = AddPrinterDriverExW(nullptr, 3, reinterpret_cast<LPBYTE>(&driver), APD_COPY_NEW_FILES);
  std::printf("AddPrinterDriverExW %d (%lu)\n", ok, GetLastError());
  std::wstring port = L"FILE:", processor = L"winprint", raw = L"RAW";
  PRINTER_INFO_2W info{};
  info.pPrinterName = name.data();
  info.pPortName = port.data();
  info.pDriverName = name.data();
  info.pPrintProcessor = processor.data();
  info.pDatatype = raw.data();
  info.Attributes = PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_ENABLE_BIDI;
  SetLastError(0);
  HANDLE added = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
  std::printf("AddPrinterW %p (%lu)\n", added, GetLastError());
  if (added) ClosePrinter(added);
  HANDLE printer = nullptr;
  ok = OpenPrinterW(name.data(), &printer, nullptr);
  std::printf("OpenPrinterW %d (%lu)\n", ok, GetLastError());
  if (!ok) return 1;
  BYTE buffer[4096];
  ok = GetPrinterDriverW(printer, nullptr, 3, buffer, sizeof(buffer), &needed);
  if (ok) {
    const auto* got = reinterpret_cast<DRIVER_INFO_3W*>(buffer);
    std::printf("GetPrinterDriverW data %ls config %ls driver %ls\n", got->pDataFile, got->pConfigFile,
                got->pDriverPath);
  } else {
    std::printf("GetPrinterDriverW failed (%lu)\n", GetLastError());
  }
  DWORD value = 0x1234, type = 0, size = 0;
  std::printf("SetPrinterDataW %lu\n", SetPrinterDataW(printer, const_cast<wchar_t*>(L"Probe"), REG_BINARY,
                                                       reinterpret_cast<LPBYTE>(&value), 4));
  value = 0;
  std::printf("GetPrinterDataW %lu value %lx type %lu size %lu\n",
              GetPrinterDataW(printer, const_cast<wchar_t*>(L"Probe"), &type, reinterpret_cast<LPBYTE>(&value), 4,
                              &size),
              value, type, size);
  value = 0;
  size = 0;
  std::printf("GetPrinterDataExW %lu value %lx type %lu size %lu\n",
              GetPrinterDataExW(printer, L"PrinterDriverData", L"Probe", &type, reinterpret_cast<LPBYTE>(&value), 4,
                                &size),
              value, type, size);
  size = 0;
  std::printf("GetPrinterDataW sized %lu size %lu\n",
              GetPrinterDataW(printer, const_cast<wchar_t*>(L"Probe"), &type, nullptr, 0, &size), size);
  HKEY key = nullptr;
  std::printf("printer key %ld\n",
              RegOpenKeyExW(HKEY_LOCAL_MACHINE,
                            L"System\\CurrentControlSet\\control\\Print\\Printers\\QV Color MFP C4510 PS", 0, KEY_READ,
                            &key));
  ClosePrinter(printer);
  return 0;
}
