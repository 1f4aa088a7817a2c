// prnhost favorites: the calls that the favorites controls and dialogs make
// on the favorites store of a printer, its working copy and favorites files,
// over the printer's settings of an occasion.
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/util/strutil.h"
#include "host/prnhost/command.h"
#include "host/prnhost/constraints.h"
#include "host/prnhost/session.h"
#include "platform/internal.h"
#include "ui/favorites/favoritedatacache.h"
#include "ui/favorites/favoriteentry.h"
#include "ui/favorites/favoriteinifileinfo.h"
#include "ui/favorites/uicmd_favorite.h"

namespace prnhost {
namespace {

// A text in quotes, a line break of a comment shown as " / ".
std::string Quoted(const std::u16string& text) {
  std::string utf8 = Qvpf::WideToUtf8(text);
  // The search resumes at + 3, just past the inserted " / ", which is one character longer than
  // the line break it replaces: "a\r\nb" becomes "a / b".
  for (size_t at = utf8.find("\r\n"); at != std::string::npos; at = utf8.find("\r\n", at + 3))
    utf8.replace(at, 2, " / ");
  return JsonQuoted(utf8);
}

const char* Bool(bool value) { return value ? "true" : "false"; }

std::u16string Wide(const std::string& text) { return Qvpf::Utf8ToWide(text); }

std::u16string AbsolutePlatformPath(const std::string& hostPath) {
  return qvplat::WindowsPath(std::filesystem::absolute(hostPath).string());
}

void ExpectArguments(const std::vector<std::string>& words, size_t least, size_t most) {
  // The first word is the action itself and is not counted. The list must hold at least that word,
  // or the subtraction would wrap around; RunFavorites has checked this.
  const size_t given = words.size() - 1;
  if (given < least || given > most) throw UsageError{"wrong number of arguments for '" + words.front() + "'"};
}

// Prints one line a favorite in the store's own order, such as 0 "Draft" user; a comment that is
// missing, unreadable or empty is left out of the line.
void List(Qvpf::CUICmd_Favorite& store) {
  const std::vector<std::u16string> names = store.ReadNames();
  for (size_t i = 0; i < names.size(); ++i) {
    std::u16string comment;
    const bool hasComment = store.ReadComment(names[i], comment) && !comment.empty();
    std::printf("%zu %s %s%s%s\n", i, Quoted(names[i]).c_str(), store.IsBuiltIn(names[i]) ? "builtin" : "user",
                hasComment ? " comment " : "", hasComment ? Quoted(comment).c_str() : "");
  }
}

// The save order of the favorite save dialog.
bool Save(Qvpf::CUICmd_Favorite& store, Qvpf::IDataMgr& facade, const std::u16string& name,
          const std::u16string& comment) {
  // A stored name has its old values cleared first, so that no value of the earlier save outlives
  // the new one; an unknown name is appended.
  bool saved = store.IsStored(name) ? store.ClearValues(name) : store.AppendFavorite(name);
  saved = saved && store.WriteComment(name, comment);
  for (const std::string& key : store.GetStoredFeatureKeys()) {
    std::u16string value;
    // A feature for which the facade answers with a negative result is left out of the favorite
    // and does not count as a failure.
    if (facade.GetOptionWide(key, value) < 0) continue;
    // The write stands left of &&, so one refused value does not keep the remaining ones from
    // being written, while the result still turns false.
    saved = store.WriteValue(name, key, value) && saved;
  }
  return saved;
}

// Why a name cannot be a new user favorite's, or "" when it can.
std::string WhyNotNewName(Qvpf::CUICmd_Favorite& store, const std::u16string& name) {
  // The length is counted in UTF-16 units, so a character outside the basic plane counts twice.
  // The answer is a text to show, and the callers test it for emptiness.
  if (name.empty()) return "a favorite needs a name";
  if (name.size() > Qvpf::kMaxFavoriteNameUnits)
    return "a favorite's name holds at most " + std::to_string(Qvpf::kMaxFavoriteNameUnits) + " characters, not " +
           std::to_string(name.size());
  if (store.IsStored(name)) return "there is a favorite " + ValueStart(Qvpf::WideToUtf8(name), true) + " already";
  return {};
}

// A stored favorite that the user may change, else the refusal of the
// action on it.
void RequireUserFavorite(Qvpf::CUICmd_Favorite& store, const std::string& action, const std::u16string& name) {
  const std::string shown = ValueStart(Qvpf::WideToUtf8(name), true);
  // Existence is asked first, so that an unknown name is reported as unknown instead of being
  // judged by IsBuiltIn.
  if (!store.IsStored(name)) throw Failure("cannot " + action + " " + shown, "there is no such favorite");
  if (store.IsBuiltIn(name)) throw Failure("cannot " + action + " " + shown, "it is a built-in favorite");
}

// The working copy with the named favorite selected.
std::unique_ptr<Qvpf::CFavoriteDataCache> Select(Qvpf::IDataMgr& facade, const std::u16string& name) {
  auto cache = std::make_unique<Qvpf::CFavoriteDataCache>(&facade);
  // Contains is asked before IndexOf, so that an index is selected only for a name the cache
  // holds. The cache is given the facade by pointer, and the facade must outlive the returned
  // object.
  if (!cache->Contains(name)) throw CommandError{"no favorite " + ValueStart(Qvpf::WideToUtf8(name), true)};
  cache->SetSelectedIndex(cache->IndexOf(name));
  return cache;
}

// The order is fixed: check the words, open the session, apply each --set, run one action, answer
// each --get, then save and commit. A failure throws out of this sequence, so that neither Save
// nor Commit is reached.
int RunFavorites(const Args& args) {
  const std::string printer = args.Require("--printer");
  const Qvpf::SettingsOccasion occasion = args.Option("--occasion") ? Occasion(args) : 2;
  // The listed options take a value that must not be read as a word of the action; --keep has none
  // and is not listed.
  const std::vector<std::string> words =
      args.Positional({"--printer", "--occasion", "--set", "--get", "--comment"});
  if (words.empty()) throw UsageError{"name an action"};
  const std::string& action = words.front();
  // The least and greatest number of words after each action: values needs a name and at least one
  // feature, hence 2. An action needs an entry here as well as a branch below, since the chain of
  // branches has no final else.
  static const std::map<std::string, std::pair<size_t, size_t>> kActions = {
      {"list", {0, 0}},  {"keys", {0, 0}},   {"save", {1, 1}},   {"delete", {1, 1}},  {"rename", {2, 2}},
      {"values", {2, 1000}}, {"apply", {1, 1}}, {"export", {2, 2}}, {"import", {1, 1}}};
  const auto known = kActions.find(action);
  if (known == kActions.end()) throw UsageError{"unknown action '" + action + "'"};
  ExpectArguments(words, known->second.first, known->second.second);

  ManagerSession session(printer, occasion, true);
  Qvpf::CDeviceModelMgr& manager = session.Manager();
  SetAsGiven(manager, args.OptionValues("--set"));
  ConstraintSession constraints(manager);
  Qvpf::CDataMgr& facade = constraints.Facade();
  // The store points at the facade, which comes from the constraint session, which in turn works
  // on the manager; the declaration order keeps each alive until its user is gone.
  Qvpf::CUICmd_Favorite store(&facade);

  if (action == "list") {
    List(store);
  } else if (action == "keys") {
    for (const std::string& key : store.GetStoredFeatureKeys()) std::printf("%s\n", key.c_str());
  } else if (action == "save") {
    // Saving over a stored user favorite (or the previous settings)
    // replaces its values; any other name must be one a new favorite may
    // have.
    const std::u16string name = Wide(words[1]);
    if (store.IsStored(name)) {
      if (name != store.GetPreviousName()) RequireUserFavorite(store, "save", name);
    } else if (const std::string why = WhyNotNewName(store, name); !why.empty())
      throw Failure("cannot save " + ValueStart(words[1], true), why);
    // Without --comment an empty comment is written, which replaces the one an existing favorite
    // had.
    if (!Save(store, facade, name, Wide(args.Option("--comment").value_or(""))))
      throw Failure("cannot save " + ValueStart(words[1], true), "the favorites store refused the write");
    std::printf("save: true\n");
  } else if (action == "delete") {
    const std::u16string name = Wide(words[1]);
    RequireUserFavorite(store, "delete", name);
    if (!store.DeleteFavorite(name))
      throw Failure("cannot delete " + ValueStart(words[1], true), "the favorites store refused it");
    std::printf("delete: true\n");
  } else if (action == "rename") {
    const std::u16string from = Wide(words[1]);
    const std::u16string to = Wide(words[2]);
    RequireUserFavorite(store, "rename", from);
    // The new name has to be free, so renaming a favorite to its own name is refused too.
    if (const std::string why = WhyNotNewName(store, to); !why.empty())
      throw Failure("cannot rename " + ValueStart(words[1], true) + " to " + ValueStart(words[2], true), why);
    if (!store.RenameFavorite(from, to))
      throw Failure("cannot rename " + ValueStart(words[1], true), "the favorites store refused it");
    std::printf("rename: true\n");
  } else if (action == "values") {
    auto cache = Select(facade, Wide(words[1]));
    for (size_t i = 2; i < words.size(); ++i) {
      std::string value;
      bool isDefault = false;
      // Values are printed as they are found, so features named before an unknown one have been
      // shown when this error ends the command.
      if (!cache->GetValueUtf8(words[i], value, isDefault)) throw CommandError{"no value of " + words[i]};
      std::printf("%s=%s %s\n", words[i].c_str(), Printable(value).c_str(), isDefault ? "default" : "stored");
    }
  } else if (action == "apply") {
    const std::u16string name = Wide(words[1]);
    // Built-in favorites may be applied, so this asks only for existence and not, as delete and
    // rename do, for a user favorite.
    if (!store.IsStored(name)) throw Failure("cannot apply " + ValueStart(words[1], true), "there is no such favorite");
    if (!store.ApplyFavorite(name, "FavoriteDefaultList", nullptr))
      throw Failure("cannot apply " + ValueStart(words[1], true), "the favorite could not be applied");
    std::printf("apply: true\n");
    // Read after ApplyFavorite: a favorite can count as applied while single values were left out,
    // and these are listed with their reasons.
    for (const auto& [feature, reason] : store.DroppedValues())
      std::printf("dropped %s: %s\n", feature.c_str(), reason.c_str());
  } else if (action == "export") {
    const std::u16string name = Wide(words[1]);
    auto cache = Select(facade, name);
    CheckOutputFile(words[2]);
    // The entry the edit dialog's export fills.
    Qvpf::FavoriteEntry entry;
    bool filled = cache->CollectValues(entry.values);
    entry.comment = cache->GetSelected()->comment;
    entry.loadedName = entry.currentName = name;
    Qvpf::CFavoriteINIFileInfo file(AbsolutePlatformPath(words[2]), &facade);
    // Tested before the write, so that an entry with only part of its values never reaches the
    // file.
    if (!filled) throw Failure("cannot export " + ValueStart(words[1], true), "its values cannot be read");
    if (!file.WriteFavoriteFile(entry)) throw Failure("cannot write " + words[2], "the file could not be written");
    std::printf("export: true\n");
  } else if (action == "import") {
    // A file that cannot be read is no answer to "is it this model's".
    std::string why;
    if (!ReadInputFile(words[1], &why)) throw Failure("cannot read " + words[1], why);
    Qvpf::CFavoriteINIFileInfo file(AbsolutePlatformPath(words[1]), &facade);
    const bool ours = file.IsFileForThisModel();
    std::printf("for this model: %s\n", Bool(ours));
    // Prints what the file holds without adding it to the printer's favorites. The name, comment
    // and values are shown even when the read reports false, with whatever the entry then holds.
    if (ours) {
      Qvpf::FavoriteEntry entry;
      std::printf("read: %s\n", Bool(file.ReadFavoriteFile(entry)));
      std::printf("name %s\ncomment %s\n", Quoted(entry.currentName).c_str(), Quoted(entry.comment).c_str());
      for (const auto& [feature, value] : entry.values)
        std::printf("%s=%s\n", Printable(feature).c_str(), Printable(Qvpf::WideToUtf8(value)).c_str());
      for (const auto& [feature, reason] : file.DroppedSecrets())
        std::printf("dropped %s: %s\n", Printable(feature).c_str(), reason.c_str());
    }
  }

  // Comes after the action, so that the values show what apply has changed.
  for (const std::string& feature : args.OptionValues("--get"))
    std::printf("%s=%s\n", feature.c_str(), Printable(Current(manager, feature)).c_str());
  if (args.Flag("--keep")) session.Save();
  session.Commit();
  return 0;
}

const RegisterCommand kFavorites(
    {"favorites", "play the favorites controls: list, save, apply, export and import favorites",
     std::string("--printer NAME [--occasion N] [--set FEATURE=VALUE]... [--get FEATURE]... [--keep]\n"
                 "    [--comment TEXT] ACTION ...\n\n"
                 "Works on the printer's favorites over its settings for the occasion (2, the\n"
                 "user's preferences, unless given), after each --set applied directly. Then\n"
                 "runs ACTION and prints FEATURE=OPTION for each --get; --keep saves the\n"
                 "settings of the occasion afterwards.\n"
                 "  list                  N \"NAME\" builtin|user [comment \"TEXT\"], in order\n"
                 "  keys                  the features a favorite stores\n"
                 "  save NAME             the current settings as NAME, with --comment\n"
                 "  delete NAME           rename OLD NEW\n"
                 "  values NAME FEATURE...  the favorite's values, stored or default\n"
                 "  apply NAME            the favorite applied to the settings\n"
                 "  export NAME FILE      the favorite written to the favorites file FILE\n"
                 "  import FILE           whether FILE is this model's, and what it holds\n"
                 "A line break of a text shows as \" / \".\n") +
         kOccasionHelp,
     RunFavorites,
     std::vector<std::string>{"--printer=", "--occasion=", "--set=", "--get=", "--keep", "--comment="}});

}  // namespace
}  // namespace prnhost
