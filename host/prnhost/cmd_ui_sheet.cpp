// prnhost ui sheet: the core driver's property-sheet sequence for the
// plug-in's document or device sheets, with the host as the common
// property sheet (pages and results recorded), and the counter of open
// document sheets that the sequence leaves in the printer's per-user key.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "framework/storage/userregistry.h"
#include "framework/util/strutil.h"
#include "host/prnhost/session.h"
#include "host/prnhost/ui_command.h"

namespace prnhost {

namespace {

// Drives a plug-in's property sheets through their whole life and prints each answer, so that the
// page list, the results and the stored counter can be compared between runs. After one call with
// an unknown version and one sizing call, all sheets are initialised first; a second pass then
// asks each for its header, sets its result and destroys it. The sheets share one UI session and
// printer handle, but each has its own plug-in object and devmode copy. The counter is printed
// after every step that may change it, as "none" unless it is a four-byte DWORD.
void PrintSheetCounter(HANDLE printer) {
  std::u16string path;
  DWORD value = 0, type = 0, size = sizeof(value);
  HKEY key = nullptr;
  bool read = false;
  if (Qvpf::GetPrinterUserKeyPath(printer, path) &&
      RegOpenKeyExW(HKEY_CURRENT_USER, (path + u"\\Printer Bidi").c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS) {
    read = RegQueryValueExW(key, u"ReferenceCounter", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) ==
               ERROR_SUCCESS &&
           type == REG_DWORD && size == sizeof(value);
    RegCloseKey(key);
  }
  if (read)
    std::printf("ReferenceCounter %u\n", static_cast<unsigned>(value));
  else
    std::printf("ReferenceCounter none\n");
}

// Once filled, a sheet points into itself: info.lParamInit holds the address of parameters, and
// parameters points into the devmode buffer. It must therefore not be copied or moved, nor its
// devmode resized, while the plug-in may use it.
struct UiSheet {
  IPrintOemUI2* object = nullptr;
  core::ComPropSheetRecorder recorder;
  std::vector<BYTE> devmode;
  OEMUIPSPARAM parameters{};
  PROPSHEETUI_INFO info{};
};

// Reuses the sheet's one info block for every reason, so whatever the plug-in stores there during
// INIT is still present in the later calls. The meaning of lParam depends on the reason: a header,
// a result block or 0.
LONG CallSheet(UiSheet& sheet, bool document, WORD reason, LPARAM lParam) {
  sheet.info.Reason = reason;
  return document ? sheet.object->DocumentPropertySheets(&sheet.info, lParam)
                  : sheet.object->DevicePropertySheets(&sheet.info, lParam);
}

int RunUiSheet(const Args& args) {
  UiDriver driver(args.Require("--printer"));
  const std::string kind = args.Require("--kind");
  if (kind != "document" && kind != "device") throw UsageError{"--kind is document or device"};
  const bool document = kind == "document";
  const bool user = args.Flag("--user");
  const bool userDefault = args.Flag("--user-default");
  const bool noPermission = args.Flag("--no-permission");
  const bool noDestroy = args.Flag("--no-destroy");
  const auto inPath = args.Option("--in");
  const auto outPath = args.Option("--out");
  int sheets = 1;
  if (const auto count = args.Option("--sheets")) {
    DWORD value = 0;
    if (!Qvpf::ParseUnsigned(count->c_str(), value) || value < 1 || value > 64) throw UsageError{"--sheets is 1 to 64"};
    sheets = static_cast<int>(value);
  }
  // A file given with --in wins, and --user then has no effect, since it does no more than choose
  // which stored devmode is read.
  std::vector<BYTE> devmode = inPath ? ReadDevmodeFile(*inPath) : driver.StoredDevmode(user);

  driver.Start();
  core::CoreDriver& core = driver.Core();
  core::UiPlugin& plugin = driver.Plugin();
  HANDLE printer = driver.Printer();
  DWORD size = 0;
  plugin.RequestSize(core, printer, size);
  // The devmode is adjusted before the session takes its address and size. From here on the vector
  // must not be resized, because the session and the sizing call below hold pointers into it.
  if (FAILED(plugin.BringIntoLine(core, printer, driver.Name(), devmode)))
    throw CommandError{"the devmode cannot be brought into line"};
  POEMUIOBJ uiObject = core.BeginUISession(reinterpret_cast<PDEVMODEW>(devmode.data()),
                                           static_cast<DWORD>(devmode.size()));
  std::u16string printerName = driver.Name();
  DWORD flags = 0;
  if (userDefault) flags |= DM_USER_DEFAULT;
  // The no-permission bit depends on the kind of sheet, as document and device sheets each have
  // their own flag.
  if (noPermission) flags |= document ? DM_NOPERMISSION : DPS_NOPERMISSION;
  auto fillParameters = [&](UiSheet& sheet) {
    // The copy comes first because pPublicDM and pOEMDM are taken from it. With its own copy, a
    // change made in one sheet does not reach the others or the shared devmode.
    sheet.devmode = devmode;
    sheet.parameters.cbSize = sizeof(OEMUIPSPARAM);
    sheet.parameters.poemuiobj = uiObject;
    sheet.parameters.hPrinter = printer;
    sheet.parameters.pPrinterName = printerName.data();
    sheet.parameters.hModule = plugin.Module();
    sheet.parameters.pPublicDM = reinterpret_cast<PDEVMODEW>(sheet.devmode.data());
    sheet.parameters.pOEMDM = core::UiPlugin::SectionOf(core, sheet.devmode, core.PluginPrivateSize());
    sheet.parameters.dwFlags = flags;
    sheet.info.cbSize = sizeof(PROPSHEETUI_INFO);
    sheet.info.Version = PROPSHEETUI_INFO_VERSION;
    sheet.info.Flags = PSUIINFO_UNICODE;
    sheet.info.hComPropSheet = sheet.recorder.Handle();
    sheet.info.pfnComPropSheet = &core::ComPropSheetRecorder::Callback;
    sheet.info.lParamInit = reinterpret_cast<LPARAM>(&sheet.parameters);
  };

  // A call of a version the plug-in does not know (its devmode kept for
  // the object's life).
  UiSheet probe;
  {
    fillParameters(probe);
    probe.object = plugin.Object();
    // Overrides the valid version that fillParameters has just set. The probe borrows the
    // plug-in's main object, so it is not released at the end as the sheets' objects are.
    probe.info.Version = 0x00FF;
    // Clears any older error, so that a nonzero value printed below was set during the call.
    SetLastError(0);
    const LONG result = CallSheet(probe, document, PROPSHEETUI_REASON_INIT, 0);
    std::printf("bad version: %d error %u\n", static_cast<int>(result), static_cast<unsigned>(GetLastError()));
  }
  // The sizing call of the common UI.
  {
    OEMCUIPPARAM common{};
    common.cbSize = sizeof(common);
    common.poemuiobj = uiObject;
    common.hPrinter = printer;
    common.pPrinterName = printerName.data();
    common.hModule = plugin.Module();
    common.pPublicDM = reinterpret_cast<PDEVMODEW>(devmode.data());
    common.pOEMDM = core::UiPlugin::SectionOf(core, devmode, core.PluginPrivateSize());
    common.dwFlags = flags;
    // A start value that stands out: if the plug-in leaves the count alone, the line prints 65535
    // instead of a believable 0.
    common.cOEMOptItems = 0xFFFF;
    const HRESULT hr = plugin.Object()->CommonUIProp(document ? OEMCUIP_DOCPROP : OEMCUIP_PRNPROP, &common);
    std::printf("CommonUIProp: %s items %u\n", HresultText(hr).c_str(), static_cast<unsigned>(common.cOEMOptItems));
  }

  // Held by pointer so that a sheet keeps its address when the vector grows; the pointers inside
  // it would otherwise dangle.
  std::vector<std::unique_ptr<UiSheet>> open;
  // Every sheet is opened before the first one closes. With --sheets 3 the counter is printed
  // three times here, with one, two and then three sheets open.
  for (int k = 1; k <= sheets; ++k) {
    auto sheet = std::make_unique<UiSheet>();
    fillParameters(*sheet);
    const HRESULT hr = plugin.CreateAnother(core, &sheet->object);
    if (FAILED(hr)) throw CommandError{"the plug-in object cannot be made (" + HresultText(hr) + ")"};
    const LONG result = CallSheet(*sheet, document, PROPSHEETUI_REASON_INIT, 0);
    std::printf("sheet %d INIT: %d pages %zu\n", k, static_cast<int>(result), sheet->recorder.pages.size());
    for (const core::RecordedPage& page : sheet->recorder.pages)
      std::printf("page %d %s template %llu module %s\n", k, Qvpf::WideToUtf8(page.title).c_str(),
                  static_cast<unsigned long long>(page.templateId), Qvpf::WideToUtf8(page.module).c_str());
    PrintSheetCounter(printer);
    open.push_back(std::move(sheet));
  }
  for (int k = 1; k <= sheets; ++k) {
    // Sheets close in the order they were opened, not in reverse; k counts from 1 and the vector
    // from 0.
    UiSheet& sheet = *open[static_cast<size_t>(k - 1)];
    PROPSHEETUI_INFO_HEADER header{};
    header.cbSize = sizeof(header);
    LONG result = CallSheet(sheet, document, PROPSHEETUI_REASON_GET_INFO_HEADER, reinterpret_cast<LPARAM>(&header));
    std::printf("sheet %d GET_INFO_HEADER: %d title \"%s\"\n", k, static_cast<int>(result),
                header.pTitle != nullptr ? Qvpf::WideToUtf8(header.pTitle).c_str() : "");
    SETRESULT_INFO setResult{};
    setResult.cbSize = sizeof(setResult);
    // The result is reported as coming from the sheet's own recorder handle. What the plug-in
    // passes on to its caller is read from info.Result after the call.
    setResult.hSetResult = sheet.recorder.Handle();
    setResult.Result = CPSUI_OK;
    result = CallSheet(sheet, document, PROPSHEETUI_REASON_SET_RESULT, reinterpret_cast<LPARAM>(&setResult));
    std::printf("sheet %d SET_RESULT: %d result 0x%08X\n", k, static_cast<int>(result),
                static_cast<unsigned>(sheet.info.Result));
    // The core keeps the sheet's devmode when the sheet closes with OK.
    if (document && userDefault) {
      // Level 9 is the per-user default devmode. This happens before DESTROY, while the plug-in
      // has not yet been told to clean up. It also takes precedence over --out: with both options
      // no file is written, and a device sheet stores nothing either way.
      PRINTER_INFO_9W info9{reinterpret_cast<DEVMODEW*>(sheet.devmode.data())};
      if (!SetPrinterW(printer, 9, reinterpret_cast<LPBYTE>(&info9), 0))
        throw CommandError{"the user's devmode cannot be stored (error " + std::to_string(GetLastError()) + ")"};
    } else if (document && outPath) {
      WriteDevmodeFile(*outPath, sheet.devmode);
    }
    // With --no-destroy the plug-in never hears that the sheet is gone, so the last counter line
    // shows what an unfinished sheet leaves behind.
    if (!noDestroy) {
      result = CallSheet(sheet, document, PROPSHEETUI_REASON_DESTROY, 0);
      std::printf("sheet %d DESTROY: %d\n", k, static_cast<int>(result));
      PrintSheetCounter(printer);
    }
  }
  // The objects made by CreateAnother are released here even when DESTROY was skipped, and before
  // the session ends, since their parameters carry the session's UI object.
  for (auto& sheet : open) {
    sheet->object->Release();
    sheet->object = nullptr;
  }
  core.EndUISession();
  PrintSheetCounter(printer);
  return 0;
}

const RegisterUiSubcommand kRegisterUiSheet{
    {"sheet",
     "--printer NAME --kind document|device [--user] [--in FILE] [--user-default] [--no-permission] [--sheets N] "
     "[--no-destroy] [--out FILE]",
     RunUiSheet}};

}  // namespace
}  // namespace prnhost
