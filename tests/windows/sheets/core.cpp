// The core driver's user-interface DLL as far as the spooler calls it when a
// printer of the driver is added or its defaults are asked for: the
// printer's configuration file is the core's, the UI plug-in one of its
// dependent files, as on the platform. Each call prints one line.
#include <cstdio>
#include <cstring>

#include "platform/win32.h"
#include "platform/wstring.h"

#include <winddiui.h>

namespace {

// The header DrvDocumentPropertySheets receives without a sheet (the
// toolchain's headers lack it); the layout is the platform's documented one.
struct DocumentPropertyHeader {
  WORD cbSize;
  WORD Reserved;
  HANDLE hPrinter;
  LPWSTR pszPrinterName;
  PDEVMODEW pdmIn;
  PDEVMODEW pdmOut;
  DWORD cbOut;
  DWORD fMode;
};

// The default devmode of this core: the public part alone.
void FillDefault(DEVMODEW* out, LPCWSTR device) {
  std::memset(out, 0, sizeof(DEVMODEW));
  out->dmSize = sizeof(DEVMODEW);
  out->dmSpecVersion = DM_SPECVERSION;
  out->dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_DEFAULTSOURCE | DM_COLOR;
  out->dmOrientation = DMORIENT_PORTRAIT;
  out->dmPaperSize = DMPAPER_LETTER;
  out->dmCopies = 1;
  out->dmDefaultSource = DMBIN_AUTO;
  out->dmColor = DMCOLOR_COLOR;
  if (device != nullptr) lstrcpynW(out->dmDeviceName, device, CCHDEVICENAME);
}

}  // namespace

extern "C" {

__declspec(dllexport) BOOL WINAPI DrvPrinterEvent(LPWSTR, INT event, DWORD, LPARAM) {
  std::printf("core: DrvPrinterEvent %d\n", event);
  return TRUE;
}

__declspec(dllexport) LONG WINAPI DrvDocumentPropertySheets(PPROPSHEETUI_INFO info, LPARAM lParam) {
  std::printf("core: DrvDocumentPropertySheets %s\n", info == nullptr ? "without a sheet" : "with a sheet");
  if (info != nullptr) return -1;
  auto* header = reinterpret_cast<DocumentPropertyHeader*>(lParam);
  if (header == nullptr) return -1;
  if (header->fMode == 0 || header->pdmOut == nullptr) return sizeof(DEVMODEW);
  FillDefault(header->pdmOut, header->pszPrinterName);
  return 1;
}

__declspec(dllexport) LONG WINAPI DrvDevicePropertySheets(PPROPSHEETUI_INFO, LPARAM) {
  std::printf("core: DrvDevicePropertySheets\n");
  return -1;
}

__declspec(dllexport) DWORD WINAPI DrvDeviceCapabilities(HANDLE, PWSTR, WORD capability, PVOID, PDEVMODEW) {
  std::printf("core: DrvDeviceCapabilities %u\n", capability);
  return capability == DC_DRIVER ? 0x0400 : static_cast<DWORD>(GDI_ERROR);
}

__declspec(dllexport) BOOL WINAPI DrvConvertDevMode(LPTSTR, PDEVMODEW, PDEVMODEW, PLONG, DWORD) {
  std::printf("core: DrvConvertDevMode\n");
  return FALSE;
}

__declspec(dllexport) BOOL WINAPI DrvUpgradePrinter(DWORD, LPBYTE) { return TRUE; }

__declspec(dllexport) BOOL WINAPI DevQueryPrintEx(PDEVQUERYPRINT_INFO) { return TRUE; }

}  // extern "C"
