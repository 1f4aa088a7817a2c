// prnhost ui layout: how the plug-in reads a printer's layout section. The
// settings are loaded for the occasion, the --set options applied without
// constraint resolution, the constraint handler's cache refreshed; then
// the hierarchies, the nodes asked for and the feature adapters asked for
// are printed through the data manager, as the property pages ask them.
#include <cstdio>
#include <exception>
#include <functional>
#include <list>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/util/strutil.h"
#include "host/prnhost/constraints.h"
#include "host/prnhost/session.h"
#include "host/prnhost/ui/ui_command.h"
#include "ui/display/adapters/createdspinfo.h"
#include "ui/display/adapters/dspinfo_select.h"
#include "ui/display/adapters/dspinfo_selecttext.h"
#include "ui/display/adapters/dspinfo_text.h"
#include "ui/display/adapters/dspinfo_value.h"

namespace prnhost {
namespace {

// Prints what a printer's layout yields when asked through the data manager facade. RunUiLayout
// checks the words, opens a ManagerSession, writes the --set pairs to its manager, and builds the
// ConstraintSession on top; the Print functions then share that session's facade and write
// straight to stdout. Refused layout questions are mostly reported in the output as
// invalid_argument lines, while a bad option or a refused setting ends the run. This list is used
// twice: to reject unknown options and to pick out the NODE words.
const std::vector<std::string> kValueOptions{"--printer", "--occasion", "--set", "--hierarchy", "--adapter"};

std::string Quoted(const std::u16string& text) { return JsonQuoted(Qvpf::WideToUtf8(text)); }

// Takes both the lists and the vectors the facade fills. The names A and B give "A B", and an
// empty container gives "none".
template <class List>
std::string Joined(const List& names) {
  if (names.empty()) return "none";
  std::string out;
  for (const auto& name : names) out += (out.empty() ? "" : " ") + Printable(name);
  return out;
}

// The answer of one layout question, or the exception it threw.
void PrintLine(const std::string& label, const std::function<std::string()>& answer) {
  // The answer is built completely before anything is printed, so an exception replaces it instead
  // of cutting a line in half. Exceptions of types other than invalid_argument pass through to the
  // caller.
  std::string text;
  try {
    text = answer();
  } catch (const std::invalid_argument& e) {
    text = "invalid_argument " + JsonQuoted(e.what());
  }
  std::printf("%s: %s\n", label.c_str(), text.c_str());
}

// The two questions go through separate PrintLine calls, so a hierarchy that throws for its tabs
// is still asked for its top-levels. A false return and an empty list both print "none".
void PrintHierarchy(Qvpf::IDataMgr& facade, const std::string& hierarchy) {
  PrintLine("tabs " + hierarchy, [&] {
    std::list<std::string> names;
    return facade.EnumTabs(hierarchy, names) ? Joined(names) : std::string("none");
  });
  PrintLine("top-levels " + hierarchy, [&] {
    std::list<std::string> names;
    return facade.EnumTopLevels(hierarchy, names) ? Joined(names) : std::string("none");
  });
}

// A dll of a.dll with id 120 gives "a.dll" 120, the name in quotes; a false return gives none.
std::string Resource(Qvpf::IDataMgr& facade, const std::string& node, const char* attribute) {
  std::u16string dll;
  UINT id = 0;
  if (!facade.GetResource(node, attribute, dll, id)) return "none";
  return Quoted(dll) + " " + std::to_string(id);
}

void PrintNode(Qvpf::IDataMgr& facade, const std::string& node) {
  int32_t type = 0;
  try {
    // This first question decides whether the node can be printed at all: invalid_argument gives
    // one line and ends this node, and the caller goes on with the next. The questions further
    // down are outside the try.
    type = facade.GetLayoutTypeID(node);
  } catch (const std::invalid_argument& e) {
    std::printf("node %s: invalid_argument %s\n", Printable(node).c_str(), JsonQuoted(e.what()).c_str());
    return;
  }
  std::printf("node %s: type %d level %d\n", Printable(node).c_str(), type, facade.GetLayoutLevel(node));
  std::printf("  resource: %s\n", Resource(facade, node, "Resource").c_str());
  std::printf("  title: %s\n", Resource(facade, node, "Title").c_str());
  std::printf("  name: %s\n", Resource(facade, node, "Name").c_str());
  std::string feature;
  std::printf("  feature: %s\n", facade.GetFeature(node, feature) ? Printable(feature).c_str() : "none");
  std::vector<std::string> features;
  facade.GetFeatureList(node, features);
  std::printf("  features: %s\n", Joined(features).c_str());
  std::printf("  help topic: %s\n", JsonQuoted(facade.GetLayoutAttrID("*HelpTopic:", node)).c_str());
  std::list<std::string> controls;
  facade.EnumLayout(node, controls, false);
  std::printf("  controls: %s\n", Joined(controls).c_str());
  // The list is used again for the second order; without the clear, names of the first listing
  // could stay in it.
  controls.clear();
  facade.EnumLayout(node, controls, true);
  std::printf("  controls in document order: %s\n", Joined(controls).c_str());
}

// The first match wins, so an adapter that is both a SelectText and a Select is named
// CDspInfo_SelectText. One that matches no test gets the base name.
const char* ClassName(Qvpf::CDspInfo* adapter) {
  if (dynamic_cast<Qvpf::CDspInfo_SelectText*>(adapter)) return "CDspInfo_SelectText";
  if (dynamic_cast<Qvpf::CDspInfo_Select*>(adapter)) return "CDspInfo_Select";
  if (dynamic_cast<Qvpf::CDspInfo_Text*>(adapter)) return "CDspInfo_Text";
  if (dynamic_cast<Qvpf::CDspInfo_Value*>(adapter)) return "CDspInfo_Value";
  return "CDspInfo";
}

void PrintAdapter(Qvpf::IDataMgr& facade, const std::string& feature) {
  std::unique_ptr<Qvpf::CDspInfo> adapter = Qvpf::CreateDspInfo(&facade, feature, nullptr);
  // Refresh and ReadValue run before any getter, so the state, index, text and value printed below
  // are read after them.
  adapter->Refresh(feature);
  adapter->ReadValue();
  // The three flags are tested independently and not as alternatives: an adapter that matches
  // several prints the parts of each, such as a current index together with a text.
  const bool select = dynamic_cast<Qvpf::CDspInfo_Select*>(adapter.get()) != nullptr;
  const bool text = dynamic_cast<Qvpf::CDspInfo_Text*>(adapter.get()) != nullptr ||
                    dynamic_cast<Qvpf::CDspInfo_SelectText*>(adapter.get()) != nullptr;
  const bool value = dynamic_cast<Qvpf::CDspInfo_Value*>(adapter.get()) != nullptr;
  std::printf("adapter %s: %s %s state %d", Printable(feature).c_str(), ClassName(adapter.get()),
              Quoted(adapter->GetFeatureDisplayName()).c_str(), adapter->GetState());
  if (select) std::printf(" current %u", adapter->GetCurrentIndex());
  if (text) std::printf(" text %s", Quoted(adapter->GetText()).c_str());
  if (value) std::printf(" value %d", adapter->GetValue());
  std::printf("\n");
  if (select) {
    // Options are numbered from 0, so a count of 3 prints options 0 to 2. The same count is handed
    // to CountVisibleOptions below.
    const unsigned count = adapter->GetOptionCount();
    for (unsigned i = 0; i < count; ++i) {
      std::printf("  option %u %s %s state %d\n", i, Printable(adapter->GetOptionName(i)).c_str(),
                  Quoted(adapter->GetOptionDisplayName(i)).c_str(), adapter->GetOptionState(i));
    }
    std::printf("  visible %u next %u\n", adapter->CountVisibleOptions(count), adapter->GetNextSelectableOption());
  }
  if (text) std::printf("  limits length %d..%d\n", adapter->GetMinLength(), adapter->GetMaxLength());
  if (value) {
    std::printf("  limits length %d..%d value %d..%d\n", adapter->GetMinLength(), adapter->GetMaxLength(),
                adapter->GetMinValue(), adapter->GetMaxValue());
  }
}

}  // namespace

// A word passes when it equals a known option or continues it with an equals sign: --set and
// --set=A=B pass, --settings=A does not. Words without leading dashes are skipped here, since they
// may be nodes or option values.
void RequireKnownOptions(const Args& args, const std::vector<std::string>& known) {
  for (const std::string& word : args.Words()) {
    if (word.rfind("--", 0) != 0) continue;
    bool found = false;
    for (const std::string& option : known) found = found || word == option || word.rfind(option + "=", 0) == 0;
    if (!found) throw UsageError{"unknown option " + word};
  }
}

// Pairs are written in the order given. Any result other than S_OK stops the run, even another
// success code such as S_FALSE, and the pairs before it are already in the manager by then.
void SetWithoutResolution(Qvpf::CDeviceModelMgr& manager,
                          const std::vector<std::pair<std::string, std::string>>& pairs) {
  for (const auto& [feature, option] : pairs) {
    if (manager.SetOptionString(feature, option) != S_OK)
      throw CommandError{"the manager refuses " + feature + "=" + Printable(option)};
  }
}

namespace {

int RunUiLayout(const Args& args) {
  // Checked first, so a mistyped option ends the command before a session is opened for the
  // printer.
  RequireKnownOptions(args, kValueOptions);
  const std::string printer = args.Require("--printer");
  const Qvpf::SettingsOccasion occasion = Occasion(args);
  const std::vector<std::string> sets = args.OptionValues("--set");
  const auto pairs = sets.empty() ? std::vector<std::pair<std::string, std::string>>() : SettingPairs(sets);
  std::vector<std::string> hierarchies = args.OptionValues("--hierarchy");
  const std::vector<std::string> adapters = args.OptionValues("--adapter");
  const std::vector<std::string> nodes = args.Positional(kValueOptions);

  // The last argument is the one the dialog command fills from --save. It is false here, and
  // neither Save nor Commit is called afterwards.
  ManagerSession session(printer, occasion, false);
  Qvpf::CDeviceModelMgr& manager = session.Manager();
  SetWithoutResolution(manager, pairs);
  // Built after the --set pairs are in the manager, so the facade's answers start from the changed
  // settings.
  ConstraintSession constraints(manager);
  Qvpf::IDataMgr& facade = constraints.Facade();

  if (hierarchies.empty()) hierarchies = {"DOCPROP", "DEVPROP"};
  for (const std::string& hierarchy : hierarchies) PrintHierarchy(facade, hierarchy);
  // The Root listing appears only when neither a node nor an adapter was asked for; --hierarchy
  // alone does not suppress it.
  if (nodes.empty() && adapters.empty()) {
    std::list<std::string> names;
    facade.EnumHierarchy("Root", names, false);
    std::printf("hierarchy: %s\n", Joined(names).c_str());
  }
  for (const std::string& node : nodes) PrintNode(facade, node);
  for (const std::string& feature : adapters) PrintAdapter(facade, feature);
  return 0;
}

// Unlike the entries of info and job-attributes, this one passes no option list; RunUiLayout
// checks its words itself.
const RegisterUiSubcommand kRegisterUiLayout{
    {"layout",
     "--printer NAME [--occasion N] [--set FEATURE=OPTION]... [--hierarchy NAME]... [--adapter FEATURE]... "
     "[NODE]...",
     RunUiLayout,
     "      Prints how the plug-in reads the printer's layout section: the settings of occasion N\n"
     "      (0 printer, 1 defaults, 2 preferences, 3 application) with each --set applied\n"
     "      without constraint resolution, then the hierarchies (each --hierarchy, else all),\n"
     "      each NODE asked for and each --adapter feature's options, as the pages ask them."}};

}  // namespace
}  // namespace prnhost
