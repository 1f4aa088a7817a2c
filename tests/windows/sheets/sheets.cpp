// The UI plug-in's document sheet shown through the platform's own common
// property sheets, this program playing the core driver's part, so that each
// page can be pictured beside the stand-in's picture of the same page.
//
//   sheets install MODEL PLUGINS COREUI
//                          installs the sample driver (the model folder, the
//                          plug-in DLLs' folder, the core's user-interface
//                          DLL) and a printer of it on FILE:
//   sheets show DIR PAGES CORE-MODEL
//                          opens the printer's document sheet; for each page
//                          1..PAGES selects it, writes DIR\ready.txt (page
//                          number and the sheet's screen rectangle) and waits
//                          for DIR\taken.txt, which the picture taker writes;
//                          then cancels the sheet.
// Every step prints one line, so that a run under Wine says where it stopped.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "host/core/core_driver.h"
#include "platform/win32.h"
#include "platform/wstring.h"
#include "tests/support/core_model_file.h"
#include "tests/windows/harness/sample_install.h"

namespace {

const WCHAR* const kPrinterName = harness::kSamplePrinter;

// What the core holds for one sheet: the host's PostScript core over the
// sample's model, the plug-in, the devmode in the core's layout and the
// parameters handed to the plug-in.
struct Core {
  std::unique_ptr<prnhost::core::CoreDriver> driver;
  HANDLE printer = nullptr;
  HMODULE module = nullptr;
  IPrintOemUI2* plugin = nullptr;
  std::vector<BYTE> devmode;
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
  // The plug-in is the dependent file the core's .ini would name.
  WString driver, plugin;
  if (!harness::InstalledDriverFiles(core.printer, driver, plugin)) {
    std::printf("show: the driver's files are not found, error %lu\n", GetLastError());
    return false;
  }
  core.module = LoadLibraryW(plugin.c_str());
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

// The core over the model file, published to the plug-in as the PostScript
// core publishes it (twice), and its default devmode with the plug-in's
// default section (OEMDM_SIZE, then OEMDM_DEFAULT).
bool DefaultDevmode(Core& core, const std::string& modelFile) {
  prnhost::core::CoreModel model;
  std::string error;
  if (!prntest::coremodel::ReadFile(modelFile, model, error)) {
    std::printf("show: the core model does not read (%s)\n", error.c_str());
    return false;
  }
  core.driver = prnhost::core::CoreDriver::FromModel(std::move(model));
  core.plugin->PublishDriverInterface(core.driver->Published());
  core.plugin->PublishDriverInterface(core.driver->Published());
  OEMDMPARAM parameters{};
  parameters.cbSize = sizeof(parameters);
  parameters.hPrinter = core.printer;
  parameters.hModule = core.module;
  if (core.plugin->DevMode(OEMDM_SIZE, &parameters) != S_OK) {
    std::printf("show: OEMDM_SIZE failed\n");
    return false;
  }
  core.driver->SetPluginPrivateSize(parameters.cbBufSize);
  using CoreText = decltype(prnhost::core::CoreOption::displayText);
  core.devmode = core.driver->DefaultDevmode(CoreText(reinterpret_cast<const CoreText::value_type*>(kPrinterName)));
  const WORD coreSize = core.driver->CorePrivateSize();
  std::vector<BYTE> input(core.devmode.begin(), core.devmode.begin() + sizeof(DEVMODEW) + coreSize);
  reinterpret_cast<DEVMODEW*>(input.data())->dmDriverExtra = coreSize;
  parameters.pPublicDMIn = reinterpret_cast<DEVMODEW*>(input.data());
  parameters.pPublicDMOut = reinterpret_cast<DEVMODEW*>(core.devmode.data());
  parameters.pOEMDMOut = core.devmode.data() + sizeof(DEVMODEW) + coreSize;
  const HRESULT hr = core.plugin->DevMode(OEMDM_DEFAULT, &parameters);
  if (hr != S_OK) {
    std::printf("show: OEMDM_DEFAULT failed, 0x%08lx\n", static_cast<unsigned long>(hr));
    return false;
  }
  std::printf("show: default devmode, section of %lu bytes\n", parameters.cbBufSize);
  return true;
}

// The sheet's callback as the plug-in calls it: each call and Wine's answer
// printed, so that a run says which page the sheet took.
PFNCOMPROPSHEET g_sheetFunction = nullptr;
LONG_PTR CALLBACK TracedSheetFunction(HANDLE sheet, UINT function, LPARAM lParam1, LPARAM lParam2) {
  const LONG_PTR answer = g_sheetFunction(sheet, function, lParam1, lParam2);
  std::printf("show: plug-in sheet call %u -> %lld (error %lu)", function, static_cast<long long>(answer),
              GetLastError());
  if (function == CPSFUNC_ADD_PROPSHEETPAGEW && lParam1 != 0) {
    const auto* page = reinterpret_cast<const PROPSHEETPAGEW*>(lParam1);
    std::printf(", page flags 0x%lx template %llu", page->dwFlags,
                static_cast<unsigned long long>(reinterpret_cast<ULONG_PTR>(page->pszTemplate)));
  }
  std::printf("\n");
  std::fflush(stdout);
  return answer;
}

LONG Forward(Core& core, PPROPSHEETUI_INFO info, LPARAM lParam) {
  if (info->Reason == PROPSHEETUI_REASON_INIT) {
    core.parameters.cbSize = sizeof(OEMUIPSPARAM);
    core.parameters.poemuiobj = core.driver->BeginUISession(reinterpret_cast<PDEVMODEW>(core.devmode.data()),
                                                            static_cast<DWORD>(core.devmode.size()));
    core.parameters.hPrinter = core.printer;
    core.parameters.pPrinterName = core.printerName.data();
    core.parameters.hModule = core.module;
    core.parameters.pPublicDM = reinterpret_cast<PDEVMODEW>(core.devmode.data());
    core.parameters.pOEMDM = core.devmode.data() + sizeof(DEVMODEW) + core.driver->CorePrivateSize();
    core.pluginInfo = *info;
    core.pluginInfo.lParamInit = reinterpret_cast<LPARAM>(&core.parameters);
    g_sheetFunction = info->pfnComPropSheet;
    core.pluginInfo.pfnComPropSheet = &TracedSheetFunction;
    core.started = true;
  }
  if (!core.started) return 1;
  core.pluginInfo.Reason = info->Reason;
  const HRESULT hr = core.plugin->DocumentPropertySheets(&core.pluginInfo, lParam);
  if (info->Reason == PROPSHEETUI_REASON_DESTROY) {
    core.started = false;
    core.driver->EndUISession();
  }
  return static_cast<LONG>(hr);
}

// The core's sheet function: the plug-in's pages alone (the core's own tree
// page is not the subject of the comparison).
LONG CALLBACK CoreSheets(PPROPSHEETUI_INFO info, LPARAM lParam) {
  Core& core = g_core;
  std::printf("show: sheet reason %d\n", info->Reason);
  std::fflush(stdout);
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
    std::printf("show: page %d ready, %lld tabs, tab \"%ls\"\n", page,
                static_cast<long long>(tabs != nullptr ? SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0) : -1), tab);
    std::fflush(stdout);
    for (int i = 0; i < 600 && !FileExists(taken); ++i) Sleep(100);
  }
  PostMessageW(sheet, WM_COMMAND, IDCANCEL, 0);
  return 0;
}

int Show(const WString& folder, int pages, const std::string& modelFile) {
  Core& core = g_core;
  core.folder = folder;
  core.pages = pages;
  if (!OpenPrinterW(core.printerName.data(), &core.printer, nullptr)) {
    std::printf("show: OpenPrinterW failed, error %lu\n", GetLastError());
    return 1;
  }
  if (!LoadPlugin(core) || !DefaultDevmode(core, modelFile)) return 1;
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
  if (argc == 5 && WString(argv[1]) == WSTR("install")) {
    const bool installed = harness::InstallSamplePrinter({argv[2], argv[3], argv[4]});
    std::printf(installed ? "install: printer present\n" : "install: failed\n");
    return installed ? 0 : 1;
  }
  if (argc == 5 && WString(argv[1]) == WSTR("show")) {
    std::string modelFile;
    for (const WCHAR* c = argv[4]; *c; ++c) modelFile += static_cast<char>(*c);
    return Show(argv[2], _wtoi(argv[3]), modelFile);
  }
  std::printf("usage: sheets install MODEL PLUGINS COREUI | sheets show DIR PAGES CORE-MODEL\n");
  return 2;
}
