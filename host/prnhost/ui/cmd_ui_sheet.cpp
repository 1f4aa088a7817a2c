// prnhost ui sheet: the plug-in's document or device sheets opened as the
// core driver opens them (the core's sheet over the common property-sheet
// UI, real windows closed with OK), each call of the plug-in printed as it
// returns with the plug-in's pages, and the counter of open document sheets
// that the sequence leaves in the printer's per-user key. Exit code 4 when
// a sheet does not open.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/storage/userregistry.h"
#include "framework/util/strutil.h"
#include "host/core/core_sheets.h"
#include "host/prnhost/session.h"
#include "host/prnhost/ui/ui_command.h"

namespace prnhost {

namespace {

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

// The probe of a version the plug-in does not know: its parameters are kept
// for the plug-in object's life.
struct VersionProbe {
  std::vector<BYTE> devmode;
  OEMUIPSPARAM parameters{};
  PROPSHEETUI_INFO info{};
};

// The document or device sheets of one run, each opened through the core's
// sheet as real windows and closed with OK. A further sheet opens while the
// one before is shown (nested, as a second application's sheet would be
// open at the same time), so all are open at once at the innermost.
class SheetRun {
 public:
  SheetRun(UiDriver& driver, bool document, DWORD flags, POEMUIOBJ session, std::vector<BYTE> devmode)
      : driver_(driver), document_(document), flags_(flags), session_(session), devmode_(std::move(devmode)) {}

  int sheets = 1;
  bool userDefault = false;
  bool noDestroy = false;
  std::optional<std::string> outPath;

  // Opens sheet `k` over `owner`; false when it did not open.
  bool Open(int k, HWND owner) {
    core::CoreDriver& core = driver_.Core();
    core::UiPlugin& plugin = driver_.Plugin();
    HANDLE printer = driver_.Printer();
    std::vector<BYTE> devmode = devmode_;
    IPrintOemUI2* object = nullptr;
    const HRESULT hr = plugin.CreateAnother(core, &object);
    if (FAILED(hr)) throw CommandError{"the plug-in object cannot be made (" + HresultText(hr) + ")"};
    struct Releaser {
      IPrintOemUI2* object;
      ~Releaser() { object->Release(); }
    } releaser{object};
    core::CoreSheet sheet(core, &plugin, printer, driver_.Name(), !document_, devmode, flags_);
    sheet.UsePluginObject(object);
    sheet.UseSession(session_);
    sheet.ForwardDestroy(!noDestroy);
    sheet.ObservePlugin([&](WORD reason, LONG result, LPARAM lParam) {
      switch (reason) {
        case PROPSHEETUI_REASON_INIT:
          std::printf("sheet %d INIT: %d pages %u\n", k, static_cast<int>(result), static_cast<unsigned>(sheet.PluginPages()));
          PrintSheetCounter(printer);
          break;
        case PROPSHEETUI_REASON_GET_INFO_HEADER: {
          const auto* header = reinterpret_cast<const PROPSHEETUI_INFO_HEADER*>(lParam);
          std::printf("sheet %d GET_INFO_HEADER: %d title \"%s\"\n", k, static_cast<int>(result),
                      header != nullptr && header->pTitle != nullptr ? Qvpf::WideToUtf8(header->pTitle).c_str() : "");
          break;
        }
        case PROPSHEETUI_REASON_SET_RESULT:
          std::printf("sheet %d SET_RESULT: %d result 0x%08X\n", k, static_cast<int>(result),
                      static_cast<unsigned>(sheet.PluginResult()));
          break;
        case PROPSHEETUI_REASON_DESTROY:
          std::printf("sheet %d DESTROY: %d\n", k, static_cast<int>(result));
          PrintSheetCounter(printer);
          break;
        default:
          break;
      }
    });
    open_.push_back(&sheet);
    const std::u16string title = driver_.Name() + (document_ ? u" Document Properties" : u" Properties");
    const LONG shown = sheet.Show(owner, title);
    open_.pop_back();
    if (shown < 0) {
      std::printf("sheet %d does not open (%d)\n", k, static_cast<int>(shown));
      return false;
    }
    if (shown != CPSUI_OK) return true;
    // The core keeps the sheet's devmode when the sheet closes with OK.
    if (document_ && userDefault) {
      PRINTER_INFO_9W info9{reinterpret_cast<DEVMODEW*>(devmode.data())};
      if (!SetPrinterW(printer, 9, reinterpret_cast<LPBYTE>(&info9), 0))
        throw CommandError{"the user's devmode cannot be stored (error " + std::to_string(GetLastError()) + ")"};
    } else if (document_ && outPath) {
      WriteDevmodeFile(*outPath, devmode);
    }
    return true;
  }

  // The input of the innermost sheet: its plug-in pages listed once, the
  // next sheet opened over it, then OK.
  std::optional<std::string> Next(HWND modal) {
    if (open_.empty() || failed_) return std::nullopt;
    const int k = static_cast<int>(open_.size());
    if (listed_ < k) {
      listed_ = k;
      const core::CoreSheet& sheet = *open_.back();
      const std::vector<qvplat::test::SheetPage> pages = qvplat::test::PropertySheetPages(modal);
      std::printf("sheet %d shown: %zu tabs\n", k, pages.size());
      for (size_t i = sheet.CorePages(); i < pages.size() && i < sheet.CorePages() + sheet.PluginPages(); ++i) {
        char16_t path[MAX_PATH] = {};
        const DWORD length = GetModuleFileNameW(pages[i].instance, path, MAX_PATH);
        std::u16string module(path, length < MAX_PATH ? length : 0);
        const size_t slash = module.find_last_of(u"\\/");
        if (slash != std::u16string::npos) module = module.substr(slash + 1);
        std::printf("page %d %s template %llu module %s\n", k, Qvpf::WideToUtf8(pages[i].title).c_str(),
                    static_cast<unsigned long long>(pages[i].templateId), Qvpf::WideToUtf8(module).c_str());
      }
      if (k < sheets && !Open(k + 1, modal)) failed_ = true;
      if (failed_) return std::nullopt;
    }
    // A sheet that stays open after its OK refused the apply (and said why):
    // it is cancelled rather than pressed again.
    if (okPressed_ == k) {
      std::printf("sheet %d stays open after OK: Cancel\n", k);
      okPressed_ = k - 1;
      return std::string("click:2");
    }
    okPressed_ = k;
    return std::string("click:1");
  }

  bool Failed() const { return failed_; }

 private:
  UiDriver& driver_;
  bool document_;
  DWORD flags_;
  POEMUIOBJ session_;
  std::vector<BYTE> devmode_;
  std::vector<core::CoreSheet*> open_;
  int listed_ = 0;
  int okPressed_ = 0;
  bool failed_ = false;
};

int RunUiSheet(const Args& args) {
  // Opened as the printers folder opens a printer for its sheets (see ui
  // show): a device sheet's OK writes the printer's data through this
  // handle, which a use-only handle may not.
  UiDriver driver(args.Require("--printer"), !args.Flag("--no-permission"));
  const std::string kind = args.Require("--kind");
  if (kind != "document" && kind != "device") throw UsageError{"--kind is document or device"};
  const bool document = kind == "document";
  const bool user = args.Flag("--user");
  const bool userDefault = args.Flag("--user-default");
  const bool noPermission = args.Flag("--no-permission");
  const auto inPath = args.Option("--in");
  int sheets = 1;
  if (const auto count = args.Option("--sheets")) {
    DWORD value = 0;
    if (!Qvpf::ParseUnsigned(count->c_str(), value) || value < 1 || value > 64) throw UsageError{"--sheets is 1 to 64"};
    sheets = static_cast<int>(value);
  }
  std::vector<BYTE> devmode = inPath ? ReadDevmodeFile(*inPath) : driver.StoredDevmode(user);

  driver.Start();
  core::CoreDriver& core = driver.Core();
  core::UiPlugin& plugin = driver.Plugin();
  HANDLE printer = driver.Printer();
  DWORD size = 0;
  plugin.RequestSize(core, printer, size);
  if (FAILED(plugin.BringIntoLine(core, printer, driver.Name(), devmode)))
    throw CommandError{"the devmode cannot be brought into line"};
  POEMUIOBJ uiObject = core.BeginUISession(reinterpret_cast<PDEVMODEW>(devmode.data()),
                                           static_cast<DWORD>(devmode.size()));
  std::u16string printerName = driver.Name();
  DWORD flags = 0;
  if (userDefault) flags |= DM_USER_DEFAULT;
  if (noPermission || (!document && !driver.FullRights())) flags |= document ? DM_NOPERMISSION : DPS_NOPERMISSION;

  // A call of a version the plug-in does not know: refused before the
  // plug-in touches the sheet, so no sheet is needed.
  VersionProbe probe;
  {
    probe.devmode = devmode;
    probe.parameters.cbSize = sizeof(OEMUIPSPARAM);
    probe.parameters.poemuiobj = uiObject;
    probe.parameters.hPrinter = printer;
    probe.parameters.pPrinterName = printerName.data();
    probe.parameters.hModule = plugin.Module();
    probe.parameters.pPublicDM = reinterpret_cast<PDEVMODEW>(probe.devmode.data());
    probe.parameters.pOEMDM = core::UiPlugin::SectionOf(core, probe.devmode, core.PluginPrivateSize());
    probe.parameters.dwFlags = flags;
    probe.info.cbSize = sizeof(PROPSHEETUI_INFO);
    probe.info.Version = 0x00FF;
    probe.info.Flags = PSUIINFO_UNICODE;
    probe.info.lParamInit = reinterpret_cast<LPARAM>(&probe.parameters);
    probe.info.Reason = PROPSHEETUI_REASON_INIT;
    SetLastError(0);
    IPrintOemUI2* object = plugin.Object();
    const LONG result = document ? object->DocumentPropertySheets(&probe.info, 0) : object->DevicePropertySheets(&probe.info, 0);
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
    common.cOEMOptItems = 0xFFFF;
    const HRESULT hr = plugin.Object()->CommonUIProp(document ? OEMCUIP_DOCPROP : OEMCUIP_PRNPROP, &common);
    std::printf("CommonUIProp: %s items %u\n", HresultText(hr).c_str(), static_cast<unsigned>(common.cOEMOptItems));
  }

  SheetRun run(driver, document, flags, uiObject, devmode);
  run.sheets = sheets;
  run.userDefault = userDefault;
  run.noDestroy = args.Flag("--no-destroy");
  run.outPath = args.Option("--out");
  // The sheets' owner: a hidden window titled with the printer's name.
  HWND owner = CreateWindowExW(0, u"Static", driver.Name().c_str(), WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                               nullptr, nullptr);
  qvplat::test::SetInputCallback([&run](HWND modal) { return run.Next(modal); });
  bool opened = false;
  try {
    opened = run.Open(1, owner) && !run.Failed();
  } catch (...) {
    qvplat::test::SetInputCallback(nullptr);
    if (owner != nullptr) DestroyWindow(owner);
    throw;
  }
  qvplat::test::SetInputCallback(nullptr);
  if (owner != nullptr) DestroyWindow(owner);
  core.EndUISession();
  PrintSheetCounter(printer);
  return opened ? 0 : 4;
}

const RegisterUiSubcommand kRegisterUiSheet{
    {"sheet",
     "--printer NAME --kind document|device [--user] [--in FILE] [--user-default] [--no-permission] [--sheets N] "
     "[--no-destroy] [--out FILE]",
     RunUiSheet,
     "      Opens the plug-in's document or device sheets (--sheets of them) as the core driver\n"
     "      opens them, closes their windows with OK and prints each call of the plug-in with its\n"
     "      pages, and the count of open document sheets left in the printer's per-user key; --out\n"
     "      writes the devmode the sheets leave. Exit code 4 when a sheet does not open."}};

}  // namespace
}  // namespace prnhost
