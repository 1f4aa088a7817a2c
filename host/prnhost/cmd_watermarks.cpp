// prnhost watermarks: the calls that the watermark controls and the editor
// make on the watermark list of a printer's model, over the printer's
// settings of an occasion.
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "framework/util/strutil.h"
#include "host/prnhost/command.h"
#include "host/prnhost/constraints.h"
#include "host/prnhost/session.h"
#include "ui/watermark/watermarklist.h"
#include "ui/watermark/watermarkpredef.h"

namespace prnhost {
namespace {

// Any code but S_OK, S_FALSE included, prints as E_FAIL; this is the same test that decides the
// exit code at the end of RunWatermarks.
const char* Result(HRESULT hr) { return hr == S_OK ? "S_OK" : "E_FAIL"; }

int RunWatermarks(const Args& args) {
  const std::string printer = args.Require("--printer");
  const Qvpf::SettingsOccasion occasion = args.Option("--occasion") ? Occasion(args) : 2;
  // Names the options that take a value, so that their values are not counted as the action or its
  // argument; --keep is a flag and has none.
  const std::vector<std::string> words = args.Positional({"--printer", "--occasion", "--set", "--get"});
  if (words.empty()) throw UsageError{"name an action"};
  const std::string& action = words.front();
  // The number of words each action takes after its own. The check below relies on words not being
  // empty: "load X" is 2 words, 2 - 1 = 1, which matches. It also guarantees that words[1] exists
  // for load, save and delete. A new action needs an entry here as well as a branch below.
  static const std::map<std::string, size_t> kArguments = {
      {"names", 0}, {"load", 1}, {"save", 1}, {"delete", 1}, {"modified", 0}};
  const auto known = kArguments.find(action);
  if (known == kArguments.end()) throw UsageError{"unknown action '" + action + "'"};
  if (words.size() - 1 != known->second) throw UsageError{"wrong number of arguments for '" + action + "'"};

  ManagerSession session(printer, occasion, true);
  Qvpf::CDeviceModelMgr& manager = session.Manager();
  // The --set values go in before the ConstraintSession is built, because its constructor
  // refreshes the constrained features from the manager and so works on the changed settings.
  SetAsGiven(manager, args.OptionValues("--set"));
  ConstraintSession constraints(manager);
  Qvpf::CDataMgr& facade = constraints.Facade();
  // The ConstraintSession constructor gave the facade the manager's printer handle; this puts the
  // session's handle in its place before the list is asked for.
  facade.SetPrinterHandle(session.Printer());
  Qvpf::CWaterMarkList* list = Qvpf::CWaterMarkList::GetInstance(&facade);
  if (list == nullptr) throw CommandError{"the printer's watermark list cannot be made"};

  if (action == "names") {
    std::vector<std::u16string> names;
    if (list->GetNames(names) != S_OK) throw CommandError{"the user watermarks cannot be read"};
    // The predefined names come first; a user name equal to one of them
    // stands again among the user's.
    const size_t predefined = list->GetPreDef()->GetCount();
    // The origin of a name is told by its position alone: with 3 predefined names out of 5,
    // indexes 0 to 2 print as predefined, 3 and 4 as user.
    for (size_t i = 0; i < names.size(); ++i)
      std::printf("%s %s\n", i < predefined ? "predefined" : "user", JsonQuoted(Qvpf::WideToUtf8(names[i])).c_str());
    std::printf("count %u capacity %u user-capacity %u\n", list->GetCount(), list->GetCapacity(&facade),
                list->GetUserCapacity(&facade));
  } else if (action == "modified") {
    std::printf("modified: %s\n", list->IsModified(&facade) ? "true" : "false");
  }
  // Stays S_OK for names and modified, so these exit 0 unless something throws.
  HRESULT hr = S_OK;
  if (action == "load" || action == "save" || action == "delete") {
    const std::u16string name = Qvpf::Utf8ToWide(words[1]);
    // Starts as a failure, and exactly one of the three calls below replaces it, since the outer
    // test admits only their actions.
    hr = E_FAIL;
    if (action == "load") hr = list->LoadWatermark(&facade, name);
    if (action == "save") hr = list->SaveWatermark(&facade, name);
    if (action == "delete") hr = list->DeleteWatermark(&facade, name);
    std::printf("%s: %s\n", action.c_str(), Result(hr));
  }

  // Read after the action, so a loaded watermark shows in the printed options; the values are
  // printed after a refused action too.
  for (const std::string& feature : args.OptionValues("--get"))
    std::printf("%s=%s\n", feature.c_str(), Printable(Current(manager, feature)).c_str());
  // Also reached when the action returned E_FAIL: with --keep, the --set values are then still
  // saved. An exception thrown earlier skips both the save and the commit.
  if (args.Flag("--keep")) session.Save();
  session.Commit();
  // A refused action fails the command, as its line says.
  return hr == S_OK ? 0 : 1;
}

// Constructing this object enters the command in Commands() during static initialization. In the
// option list a trailing "=" marks an option with a value, so --keep alone is a flag.
const RegisterCommand kWatermarks(
    {"watermarks", "play the watermark controls: the names, load, save and delete of watermarks",
     std::string("--printer NAME [--occasion N] [--set FEATURE=VALUE]... [--get FEATURE]... [--keep]\n"
                 "    ACTION [NAME]\n\n"
                 "Works on the watermark list of the printer's model over its settings for\n"
                 "the occasion (2, the user's preferences, unless given), after each --set\n"
                 "applied directly. Then runs ACTION and prints FEATURE=OPTION for each --get;\n"
                 "--keep saves the settings of the occasion afterwards.\n"
                 "  names        predefined \"NAME\" or user \"NAME\" per name, in list order,\n"
                 "               then count C capacity K user-capacity U\n"
                 "  load NAME    the watermark into the current settings (\"\": none)\n"
                 "  save NAME    the current settings as the user watermark NAME\n"
                 "  delete NAME  the user watermark removed\n"
                 "  modified     whether the current user watermark has unsaved changes\n"
                 "load, save and delete print ACTION: S_OK or ACTION: E_FAIL; with E_FAIL\n"
                 "the command exits 1.\n") +
         kOccasionHelp,
     RunWatermarks, std::vector<std::string>{"--printer=", "--occasion=", "--set=", "--get=", "--keep"}});

}  // namespace
}  // namespace prnhost
