// The UI plug-in's document sheet shown through the platform's own common
// property sheets, this program playing the core driver's part, so that each
// page can be pictured beside the stand-in's picture of the same page.
//
//   sheets install STAGE   installs the sample driver from the folder STAGE
//                          (the model's files and the plug-in DLLs) and a
//                          printer of it on FILE:
//   sheets show DIR PAGES  opens the printer's document sheet; for each page
//                          1..PAGES selects it, writes DIR\ready.txt (page
//                          number and the sheet's screen rectangle) and waits
//                          for DIR\taken.txt, which the picture taker writes;
//                          then cancels the sheet.
// Every step prints one line, so that a run under Wine says where it stopped.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win32.h"
#include "platform/wstring.h"

namespace {

const WCHAR kDriverName[] = WSTR("QV Color MFP C4510 PS");
const WCHAR kPrinterName[] = WSTR("QV Color MFP C4510 PS");

// The files of the sample model the description loader finds through the
// driver's dependent files, and the UI plug-in: the configuration file is
// the core's (sheetscore.dll), which the spooler loads and calls itself.
const WCHAR* const kDependent[] = {
    WSTR("qvc4510.kwl"),  WSTR("qvc4510.kwlb"), WSTR("qvc4510.kwlm"), WSTR("qvc4510.kwls"),
    WSTR("qvc4510.kwlt"), WSTR("qvc4510.cfg"),  WSTR("QVC4510R.DLL"), WSTR("prnui.dll"),
};

int Install(const WString& stage) {
  HANDLE existing = nullptr;
  if (OpenPrinterW(const_cast<LPWSTR>(kPrinterName), &existing, nullptr)) {
    ClosePrinter(existing);
    std::printf("install: printer present\n");
    return 0;
  }
  WString dependent;
  // The description's include files (*.kwi) are dependent files too.
  WIN32_FIND_DATAW found{};
  HANDLE find = FindFirstFileW((stage + WSTR("\\*.kwi")).c_str(), &found);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      dependent += stage + WSTR("\\") + found.cFileName;
      dependent.push_back(0);
    } while (FindNextFileW(find, &found));
    FindClose(find);
  }
  for (const WCHAR* name : kDependent) {
    dependent += stage + WSTR("\\") + name;
    dependent.push_back(0);
  }
  dependent.push_back(0);
  WString driverPath = stage + WSTR("\\prnrender.dll");
  WString dataFile = stage + WSTR("\\qvc4510.ppd");
  WString configFile = stage + WSTR("\\sheetscore.dll");
  WString helpFile = stage + WSTR("\\qvc4510.chm");
  WString name = kDriverName;
  WString dataType = WSTR("RAW");
  DRIVER_INFO_3W driver{};
  driver.cVersion = 3;
  driver.pName = name.data();
  driver.pDriverPath = driverPath.data();
  driver.pDataFile = dataFile.data();
  driver.pConfigFile = configFile.data();
  driver.pHelpFile = helpFile.data();
  driver.pDependentFiles = dependent.data();
  driver.pDefaultDataType = dataType.data();
  if (!AddPrinterDriverExW(nullptr, 3, reinterpret_cast<LPBYTE>(&driver), APD_COPY_NEW_FILES)) {
    std::printf("install: AddPrinterDriverExW failed, error %lu\n", GetLastError());
    return 1;
  }
  std::printf("install: driver added\n");
  // The spooler records the driver's files in its driver folder; where it
  // answered without copying them there, they are copied here.
  WCHAR folder[MAX_PATH] = {};
  DWORD needed = 0;
  if (!GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(folder), sizeof(folder), &needed)) {
    std::printf("install: GetPrinterDriverDirectoryW failed, error %lu\n", GetLastError());
    return 1;
  }
  int copied = 0;
  int present = 0;
  auto place = [&](const WString& source) {
    const size_t slash = source.rfind(WCH('\\'));
    const WString target = WString(folder) + WSTR("\\3\\") + source.substr(slash + 1);
    if (GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES) {
      ++present;
      return;
    }
    if (CopyFileW(source.c_str(), target.c_str(), TRUE)) ++copied;
  };
  for (const WString* file : {&driverPath, &dataFile, &configFile, &helpFile}) place(*file);
  for (const WCHAR* p = dependent.c_str(); *p != 0; p += lstrlenW(p) + 1) place(p);
  std::printf("install: %d files in the driver folder, %d copied by the harness\n", present, copied);
  WString printerName = kPrinterName;
  WString port = WSTR("FILE:");
  WString processor = WSTR("winprint");
  PRINTER_INFO_2W printer{};
  printer.pPrinterName = printerName.data();
  printer.pPortName = port.data();
  printer.pDriverName = name.data();
  printer.pPrintProcessor = processor.data();
  printer.pDatatype = dataType.data();
  HANDLE added = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&printer));
  if (added == nullptr) {
    std::printf("install: AddPrinterW failed, error %lu\n", GetLastError());
    return 1;
  }
  ClosePrinter(added);
  std::printf("install: printer added\n");
  return 0;
}

// What the core holds for one sheet: the plug-in, the devmode (public part,
// then the plug-in's section; this core keeps no private part of its own)
// and the parameters handed to the plug-in.
struct Core {
  HANDLE printer = nullptr;
  HMODULE module = nullptr;
  IPrintOemUI2* plugin = nullptr;
  std::vector<BYTE> devmode;
  OEMUIOBJ uiObject{};
  OEMUIPSPARAM parameters{};
  PROPSHEETUI_INFO pluginInfo{};
  WString printerName = kPrinterName;
  WString title = WString(kPrinterName) + WSTR(" Printing Preferences");
  bool started = false;
  WString folder;
  int pages = 0;
};

Core g_core;

bool LoadPlugin(Core& core) {
  DWORD needed = 0;
  GetPrinterDriverW(core.printer, nullptr, 3, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed);
  if (needed == 0 || !GetPrinterDriverW(core.printer, nullptr, 3, buffer.data(), needed, &needed)) {
    std::printf("show: GetPrinterDriverW failed, error %lu\n", GetLastError());
    return false;
  }
  // The plug-in is the dependent file the core's .ini would name.
  const auto* driver = reinterpret_cast<const DRIVER_INFO_3W*>(buffer.data());
  WString plugin;
  for (const WCHAR* p = driver->pDependentFiles; p != nullptr && *p != 0; p += lstrlenW(p) + 1) {
    const WString file = p;
    if (file.size() >= 9 && lstrcmpiW(file.c_str() + file.size() - 9, WSTR("prnui.dll")) == 0) plugin = file;
  }
  core.module = plugin.empty() ? nullptr : LoadLibraryW(plugin.c_str());
  if (core.module == nullptr) {
    std::printf("show: LoadLibraryW of the plug-in failed, error %lu\n", GetLastError());
    return false;
  }
  auto getClassObject = reinterpret_cast<LPFNGETCLASSOBJECT>(GetProcAddress(core.module, "DllGetClassObject"));
  IClassFactory* factory = nullptr;
  HRESULT hr = getClassObject != nullptr
                   ? getClassObject(CLSID_OEMUI, IID_IClassFactory, reinterpret_cast<void**>(&factory))
                   : E_FAIL;
  void* object = nullptr;
  if (SUCCEEDED(hr)) hr = factory->CreateInstance(nullptr, IID_IPrintOemUI2, &object);
  if (factory != nullptr) factory->Release();
  if (FAILED(hr) || object == nullptr) {
    std::printf("show: no plug-in object, 0x%08lx\n", static_cast<unsigned long>(hr));
    return false;
  }
  core.plugin = static_cast<IPrintOemUI2*>(object);
  std::printf("show: plug-in loaded\n");
  return true;
}

// The default devmode: the core's public part, then the plug-in's default
// section, as the core asks for it (OEMDM_SIZE, then OEMDM_DEFAULT).
bool DefaultDevmode(Core& core) {
  OEMDMPARAM parameters{};
  parameters.cbSize = sizeof(parameters);
  parameters.hPrinter = core.printer;
  parameters.hModule = core.module;
  if (core.plugin->DevMode(OEMDM_SIZE, &parameters) != S_OK) {
    std::printf("show: OEMDM_SIZE failed\n");
    return false;
  }
  const DWORD section = parameters.cbBufSize;
  DEVMODEW input{};
  input.dmSize = sizeof(DEVMODEW);
  input.dmSpecVersion = DM_SPECVERSION;
  input.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_DEFAULTSOURCE | DM_COLOR | DM_DUPLEX | DM_COLLATE;
  input.dmOrientation = DMORIENT_PORTRAIT;
  input.dmPaperSize = DMPAPER_LETTER;
  input.dmCopies = 1;
  input.dmDefaultSource = DMBIN_AUTO;
  input.dmColor = DMCOLOR_COLOR;
  input.dmDuplex = DMDUP_SIMPLEX;
  input.dmCollate = DMCOLLATE_TRUE;
  lstrcpynW(input.dmDeviceName, kPrinterName, CCHDEVICENAME);
  core.devmode.assign(sizeof(DEVMODEW) + section, 0);
  std::memcpy(core.devmode.data(), &input, sizeof(input));
  auto* out = reinterpret_cast<DEVMODEW*>(core.devmode.data());
  out->dmDriverExtra = static_cast<WORD>(section);
  parameters.pPublicDMIn = &input;
  parameters.pPublicDMOut = out;
  parameters.pOEMDMOut = core.devmode.data() + sizeof(DEVMODEW);
  parameters.cbBufSize = section;
  const HRESULT hr = core.plugin->DevMode(OEMDM_DEFAULT, &parameters);
  if (hr != S_OK) {
    // The plug-in's feature list joins its description's features to the
    // core's PPD features, read through the IPrintCoreHelperPS the core
    // publishes; this core publishes none yet, so the model cannot be made.
    std::printf("show: OEMDM_DEFAULT failed, 0x%08lx (no core helper published)\n", static_cast<unsigned long>(hr));
    return false;
  }
  std::printf("show: default devmode, section of %lu bytes\n", section);
  return true;
}

LONG Forward(Core& core, PPROPSHEETUI_INFO info, LPARAM lParam) {
  if (info->Reason == PROPSHEETUI_REASON_INIT) {
    core.uiObject.cbSize = sizeof(OEMUIOBJ);
    core.parameters.cbSize = sizeof(OEMUIPSPARAM);
    core.parameters.poemuiobj = &core.uiObject;
    core.parameters.hPrinter = core.printer;
    core.parameters.pPrinterName = core.printerName.data();
    core.parameters.hModule = core.module;
    core.parameters.pPublicDM = reinterpret_cast<PDEVMODEW>(core.devmode.data());
    core.parameters.pOEMDM = core.devmode.data() + sizeof(DEVMODEW);
    core.pluginInfo = *info;
    core.pluginInfo.lParamInit = reinterpret_cast<LPARAM>(&core.parameters);
    core.started = true;
  }
  if (!core.started) return 1;
  core.pluginInfo.Reason = info->Reason;
  const HRESULT hr = core.plugin->DocumentPropertySheets(&core.pluginInfo, lParam);
  if (info->Reason == PROPSHEETUI_REASON_DESTROY) core.started = false;
  return static_cast<LONG>(hr);
}

// The core's sheet function: the plug-in's pages alone (the core's own tree
// page is not the subject of the comparison).
LONG CALLBACK CoreSheets(PPROPSHEETUI_INFO info, LPARAM lParam) {
  Core& core = g_core;
  switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT: {
      const LONG result = Forward(core, info, lParam);
      const LONG_PTR count = info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_GET_PAGECOUNT, 0, 0);
      std::printf("show: plug-in INIT %ld, %ld pages\n", result, static_cast<long>(count));
      std::fflush(stdout);
      info->Result = CPSUI_CANCEL;
      return 1;
    }
    case PROPSHEETUI_REASON_GET_INFO_HEADER: {
      auto* header = reinterpret_cast<PPROPSHEETUI_INFO_HEADER>(lParam);
      Forward(core, info, lParam);
      if (header != nullptr) header->pTitle = core.title.data();
      return 1;
    }
    case PROPSHEETUI_REASON_SET_RESULT:
    case PROPSHEETUI_REASON_DESTROY:
      Forward(core, info, lParam);
      return 1;
    default:
      return 0;
  }
}

bool FileExists(const WString& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The picture side: once the sheet's frame exists, each page is made
// current, painted and announced; the taker answers through a file.
DWORD WINAPI Conductor(LPVOID) {
  HWND sheet = nullptr;
  for (int i = 0; i < 600 && sheet == nullptr; ++i) {
    sheet = FindWindowW(WSTR("#32770"), g_core.title.c_str());
    if (sheet == nullptr) Sleep(100);
  }
  if (sheet == nullptr) {
    std::printf("show: the sheet did not open\n");
    std::fflush(stdout);
    return 1;
  }
  SetWindowPos(sheet, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE);
  for (int page = 1; page <= g_core.pages; ++page) {
    SendMessageW(sheet, PSM_SETCURSEL, static_cast<WPARAM>(page - 1), 0);
    Sleep(1500);
    RedrawWindow(sheet, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
    Sleep(500);
    RECT r{};
    GetWindowRect(sheet, &r);
    RECT client{};
    GetClientRect(sheet, &client);
    POINT origin{0, 0};
    ClientToScreen(sheet, &origin);
    WCHAR tab[128] = {};
    HWND tabs = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = tab;
    item.cchTextMax = 127;
    if (tabs != nullptr) SendMessageW(tabs, TCM_GETITEMW, static_cast<WPARAM>(page - 1), reinterpret_cast<LPARAM>(&item));
    const WString taken = g_core.folder + WSTR("\\taken.txt");
    DeleteFileW(taken.c_str());
    const WString ready = g_core.folder + WSTR("\\ready.txt");
    const WString part = ready + WSTR(".part");
    if (FILE* f = _wfopen(part.c_str(), WSTR("w"))) {
      // Page, window rectangle, client origin and size, tab label.
      std::fprintf(f, "%d %ld %ld %ld %ld %ld %ld %ld %ld %ls\n", page, r.left, r.top, r.right - r.left,
                   r.bottom - r.top, origin.x, origin.y, client.right, client.bottom, tab);
      std::fclose(f);
      MoveFileExW(part.c_str(), ready.c_str(), MOVEFILE_REPLACE_EXISTING);
    }
    std::printf("show: page %d ready\n", page);
    std::fflush(stdout);
    for (int i = 0; i < 600 && !FileExists(taken); ++i) Sleep(100);
  }
  PostMessageW(sheet, WM_COMMAND, IDCANCEL, 0);
  return 0;
}

int Show(const WString& folder, int pages) {
  Core& core = g_core;
  core.folder = folder;
  core.pages = pages;
  if (!OpenPrinterW(core.printerName.data(), &core.printer, nullptr)) {
    std::printf("show: OpenPrinterW failed, error %lu\n", GetLastError());
    return 1;
  }
  if (!LoadPlugin(core) || !DefaultDevmode(core)) return 1;
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  HANDLE conductor = CreateThread(nullptr, 0, &Conductor, nullptr, 0, nullptr);
  DWORD result = 0;
  const LONG shown = CommonPropertySheetUIW(nullptr, &CoreSheets, 0, &result);
  std::printf("show: CommonPropertySheetUIW %ld, result %lu\n", shown, result);
  WaitForSingleObject(conductor, 5000);
  core.plugin->Release();
  ClosePrinter(core.printer);
  return shown >= 0 ? 0 : 1;
}

}  // namespace

int wmain(int argc, WCHAR** argv) {
  if (argc >= 3 && WString(argv[1]) == WSTR("install")) return Install(argv[2]);
  if (argc >= 4 && WString(argv[1]) == WSTR("show")) return Show(argv[2], _wtoi(argv[3]));
  std::printf("usage: sheets install STAGE | sheets show DIR PAGES\n");
  return 2;
}
