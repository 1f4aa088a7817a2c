// prnhost ui classes: which class the control factory gives each control
// name of a display, and what it was constructed with. The settings are
// loaded as `ui layout` loads them and the --set options applied the same
// way; each control is made over a hidden dialog of the tool, with the
// display's name as the creating display's, and destroyed again.
#include <cstdio>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "framework/util/strutil.h"
#include "host/prnhost/constraints.h"
#include "host/prnhost/session.h"
#include "host/prnhost/ui/cmd_ui_dialog.h"
#include "host/prnhost/ui/ui_command.h"
#include "platform/winwindow.h"
#include "ui/catalogue/ctrdescription.h"
#include "ui/display/controls/ctrlbase.h"
#include "ui/display/ctrcreator.h"
#include "ui/favorites/favoritedatacache.h"
#include "ui/favorites/ps/dspfavoriteinfo.h"

namespace prnhost {
namespace {

const std::vector<std::string> kClassesOptions{"--printer", "--occasion", "--set", "--context"};

// The line of one name: the factory's class and its construction, or
// "none" when it makes nothing (a name the layout does not declare
// included).
std::string DescribeMade(Qvpf::CCtrCreator& creator, const std::string& name, HWND dialog, const std::string& display,
                         void* context) {
  const std::unique_ptr<Qvpf::CCtrlBase> control(creator.CreateControl(name, dialog, display, context));
  return control != nullptr ? Qvpf::DescribeControl(*control) : "none";
}

int RunUiClasses(const Args& args) {
  RequireKnownOptions(args, kClassesOptions);
  const std::string printer = args.Require("--printer");
  const Qvpf::SettingsOccasion occasion = Occasion(args);
  const std::string contextKind = args.Option("--context").value_or("none");
  if (contextKind != "none" && contextKind != "favorites" && contextKind != "cache")
    throw UsageError{"--context is none, favorites or cache"};
  const std::vector<std::string> sets = args.OptionValues("--set");
  const auto pairs = sets.empty() ? std::vector<std::pair<std::string, std::string>>() : SettingPairs(sets);
  const std::vector<std::string> positional = args.Positional(kClassesOptions);
  if (positional.empty()) throw UsageError{"a display name is required"};
  const std::string& display = positional.front();

  ManagerSession session(printer, occasion, false);
  SetWithoutResolution(session.Manager(), pairs);
  ConstraintSession constraints(session.Manager());
  Qvpf::IDataMgr& facade = constraints.Facade();

  std::vector<std::string> names(positional.begin() + 1, positional.end());
  if (names.empty()) {
    std::list<std::string> controls;
    try {
      facade.EnumLayout(display, controls, false);
    } catch (const std::invalid_argument&) {
      throw CommandError{"the layout has no display " + Printable(display)};
    }
    names.assign(controls.begin(), controls.end());
  }

  const std::u16string printerName = Qvpf::Utf8ToWide(printer);
  HostSheetInfo owner(session.Printer(), printerName, true, occasion == 0 ? Qvpf::kUiKindDevice : Qvpf::kUiKindDocument,
                      occasion);
  HWND dialog = CreateWindowExW(0, u"Static", printerName.c_str(), WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                                nullptr, nullptr);
  owner.SetWindow(dialog);
  std::unique_ptr<Qvpf::CDspFavoriteInfo> favorites;
  std::unique_ptr<Qvpf::CFavoriteDataCache> cache;
  void* context = nullptr;
  if (contextKind == "favorites") {
    favorites = std::make_unique<Qvpf::CDspFavoriteInfo>(&facade, session.Printer(), 0);
    context = favorites.get();
  } else if (contextKind == "cache") {
    cache = std::make_unique<Qvpf::CFavoriteDataCache>(&facade);
    context = cache.get();
  }
  Qvpf::CCtrCreator creator(&owner, &facade);
  for (const std::string& name : names)
    std::printf("%s: %s\n", Printable(name).c_str(), DescribeMade(creator, name, dialog, display, context).c_str());
  if (dialog != nullptr) DestroyWindow(dialog);
  return 0;
}

const RegisterUiSubcommand kRegisterUiClasses{
    {"classes",
     "--printer NAME [--occasion N] [--set FEATURE=OPTION]... [--context none|favorites|cache] DISPLAY [CONTROL]...",
     RunUiClasses,
     "      Prints the class the control factory gives each control of the display DISPLAY (each\n"
     "      CONTROL named, else all) and what it was made with, over a hidden dialog; the\n"
     "      settings are loaded as `ui layout` loads them, --context gives the favorites' or the\n"
     "      cache's context."}};

}  // namespace
}  // namespace prnhost
