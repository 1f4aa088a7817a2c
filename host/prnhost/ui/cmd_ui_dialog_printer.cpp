// prnhost ui dialog --printer NAME --name LAYOUT: one feature dialog of a
// printer opened as a control's "*Action:" opens it, without its tab. The
// plug-in's code is linked for this form only: the command sets up what
// the printer's property sheet has (a document or device sheet of the
// caller kind over that caller's stored settings, a hidden owner window
// titled with the printer's name, the permission flag), applies each --set
// to those settings as a value chosen before the dialog opened, makes the
// dialog through the plug-in's dialog factory and runs it in the command
// the plug-in chooses for the name. Around the special-page add dialogs it
// does what the summary page does: list 0 loaded from the settings, its
// operation set for the dialog (4 with --edit, which selects those
// elements) and put back to 0 afterwards. The plug-in's own resources (its
// version, which the About box shows) are those of the printer's installed
// plug-in module.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "framework/datamgr/datamgr.h"
#include "framework/util/strutil.h"
#include "host/prnhost/constraints.h"
#include "host/prnhost/session.h"
#include "host/prnhost/splist_select.h"
#include "host/prnhost/ui/cmd_ui_dialog.h"
#include "host/prnhost/ui/user_actions.h"
#include "platform/gdi/gditest.h"
#include "platform/wincom.h"
#include "platform/winmodule.h"
#include "platform/winspool.h"
#include "platform/winwindow.h"
#include "ui/catalogue/displayclasses.h"
#include "ui/display/commands/uicmd_opendlg.h"
#include "ui/entry/module.h"
#include "ui/spmodel/spregistry.h"
#include "ui/system/systemuiinfo.h"

namespace prnhost {
namespace {

// The special-page add dialogs and the operation their openers set.
int32_t SpecialPageOperation(const std::string& layout) {
  if (layout == "DLG_D035_AddCovers") return Qvpf::kSPOpAddCovers;
  if (layout == "DLG_D036_AddInserts") return Qvpf::kSPOpAddInserts;
  if (layout == "DLG_D037_AddExceptions") return Qvpf::kSPOpAddExceptions;
  return Qvpf::kSPOpNone;
}

// The size of a byte feature's field ("*DataType: BYTE(N)"); 0 for any
// other feature.
DWORD ByteFieldSize(Qvpf::CDeviceModelMgr& manager, const std::string& feature) {
  std::vector<std::string> types;
  if (FAILED(manager.GetFeatureAttributeList(feature, "*DataType:", types)) || types.empty() ||
      types.front().rfind("BYTE(", 0) != 0)
    return 0;
  DWORD size = 0;
  const std::string digits = types.front().substr(5, types.front().find(')') - 5);
  // A description's size, bounded before anything is allocated for it.
  if (!Qvpf::ParseUnsigned(digits.c_str(), size) || size > (1u << 20)) return 0;
  return size;
}

std::vector<BYTE> FeatureBytes(Qvpf::CDeviceModelMgr& manager, Qvpf::IDataMgr& facade, const std::string& feature) {
  DWORD size = ByteFieldSize(manager, feature);
  std::vector<BYTE> bytes(size);
  if (size == 0 || FAILED(facade.GetValue(feature, bytes.data(), &size))) return {};
  bytes.resize(std::min<size_t>(bytes.size(), size));
  return bytes;
}

std::string HexText(const std::vector<BYTE>& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (BYTE b : bytes) {
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
  }
  return text;
}

// The printer's plug-in module, loaded for the command and named as the
// linked plug-in code's own module while it runs.
class PluginModule {
 public:
  explicit PluginModule(HANDLE printer) {
    DWORD needed = 0;
    GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
    if (needed < sizeof(DRIVER_INFO_2W)) return;
    std::vector<BYTE> buffer(needed);
    if (!GetPrinterDriverW(printer, nullptr, 2, buffer.data(), needed, &needed)) return;
    const auto* info = reinterpret_cast<const DRIVER_INFO_2W*>(buffer.data());
    if (info->pConfigFile != nullptr) m_module = LoadLibraryW(info->pConfigFile);
    if (m_module != nullptr) prnui::SetModuleHandle(m_module);
  }
  ~PluginModule() {
    if (m_module == nullptr) return;
    prnui::SetModuleHandle(nullptr);
    FreeLibrary(m_module);
  }
  PluginModule(const PluginModule&) = delete;
  PluginModule& operator=(const PluginModule&) = delete;

 private:
  HMODULE m_module = nullptr;
};

}  // namespace

int RunUiDialogForPrinter(const Args& args) {
  const std::string printer = args.Require("--printer");
  const std::string layout = args.Require("--name");
  // The screen's resolution for the run, set before anything reads it; 96
  // unless --dpi says otherwise, also after another command of a batch.
  const std::string dpi = args.Option("--dpi").value_or("96");
  if (dpi != "96" && dpi != "120" && dpi != "144") throw UsageError{"--dpi is 96, 120 or 144"};
  qvplat::test::SetScreenDpi(std::stoi(dpi));
  const bool device = args.Flag("--device");
  const std::string caller = args.Option("--caller").value_or("preferences");
  if (caller != "defaults" && caller != "preferences" && caller != "application")
    throw UsageError{"--caller is defaults, preferences or application"};
  const auto edit = args.Option("--edit");
  const int32_t operation = SpecialPageOperation(layout);
  if (edit && operation == Qvpf::kSPOpNone) throw UsageError{"--edit goes with a special-page add dialog"};
  std::vector<std::pair<std::string, std::string>> values;
  for (const std::string& word : args.OptionValues("--value")) {
    const size_t eq = word.find('=');
    if (eq == std::string::npos || eq == 0 || eq + 1 == word.size()) throw UsageError{"--value takes FEATURE=FILE"};
    values.emplace_back(word.substr(0, eq), word.substr(eq + 1));
  }
  const bool save = args.Flag("--save");
  const Qvpf::SettingsOccasion occasion = device                    ? 0
                                          : caller == "defaults"    ? 1
                                          : caller == "preferences" ? 2
                                                                    : 3;

  ManagerSession session(printer, occasion, save);
  const PluginModule plugin(session.Printer());
  Qvpf::CDeviceModelMgr& manager = session.Manager();
  SetAsGiven(manager, args.OptionValues("--set"));
  for (const auto& value : values)
    if (ByteFieldSize(manager, value.first) == 0)
      throw UsageError{"--value " + value.first + ": the feature holds no bytes"};
  ConstraintSession constraints(manager);
  Qvpf::CDataMgr& facade = constraints.Facade();
  prnui::RegisterDisplayClasses();

  const std::u16string printerName = Qvpf::Utf8ToWide(printer);
  HostSheetInfo owner(session.Printer(), printerName, !args.Flag("--no-permission"),
                      device ? Qvpf::kUiKindDevice : Qvpf::kUiKindDocument, occasion);
  HWND ownerWindow = CreateWindowExW(0, u"Static", printerName.c_str(), WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                                     nullptr, nullptr);
  owner.SetWindow(ownerWindow);

  const int32_t zero = 0;
  Qvpf::CSP_ListViewDisplayInfo& list = *Qvpf::GetSpecialPagesDisplayInfo(Qvpf::GetSpecialPagesRegistry(), &zero);
  if (operation != Qvpf::kSPOpNone) {
    list.LoadFromSettings(&facade);
    const int32_t opened = edit ? Qvpf::kSPOpEdit : operation;
    if (edit && !SelectSpecialPages(list, *edit))
      throw UsageError{"--edit " + *edit + ": the list has " + std::to_string(list.GetElements().size()) +
                       " elements, numbered from 1"};
    list.SetOperation(&opened);
  }

  INT_PTR result = 0;
  // The file dialogs a dialog's buttons open (the favorites' import and
  // export) are COM classes, as in the application that shows the sheet.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  const UserActionRun run = RunWithUserActions(args, [&] {
    result = Qvpf::OpenLayoutDialog(&owner, &facade, layout, ownerWindow, ownerWindow);
  });
  if (SUCCEEDED(com)) CoUninitialize();
  if (operation != Qvpf::kSPOpNone) list.SetOperation(&zero);
  if (ownerWindow != nullptr) DestroyWindow(ownerWindow);

  if (!run.impossible.empty()) {
    for (const std::string& line : run.impossible) std::printf("impossible: %s\n", line.c_str());
    return 3;
  }
  for (const std::string& line : args.Flag("--trace") ? run.traceLines : run.fileLines)
    std::printf("%s\n", line.c_str());
  std::printf("result %d\n", static_cast<int>(result));
  if (result == 0) {
    std::fprintf(stderr, "prnhost ui dialog: no dialog is made for %s\n", layout.c_str());
    return 4;
  }
  for (const std::string& feature : args.OptionValues("--get")) {
    std::string value;
    if (ByteFieldSize(manager, feature) != 0)
      value = HexText(FeatureBytes(manager, facade, feature));
    else if (FAILED(facade.GetOptionString(feature, value)))
      value.clear();
    std::printf("%s=%s\n", feature.c_str(), Printable(value).c_str());
  }
  for (const auto& [feature, file] : values) {
    const std::vector<BYTE> bytes = FeatureBytes(manager, facade, feature);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw CommandError{"cannot write " + file};
  }
  if (save) {
    session.Save();
    session.Commit();
    std::printf("settings stored\n");
  }
  return 0;
}

}  // namespace prnhost
