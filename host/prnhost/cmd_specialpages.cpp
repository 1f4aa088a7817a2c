// prnhost special-pages: a document's special pages as the special-pages
// summary page sees them: the process's list 0 loaded from the printer's
// settings, its elements' texts and the button states, and the changes the
// summary's buttons make.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "framework/manager/devicemodelmgr.h"
#include "framework/util/strutil.h"
#include "host/prnhost/command.h"
#include "host/prnhost/constraints.h"
#include "host/prnhost/session.h"
#include "host/prnhost/splist_select.h"
#include "ui/spmodel/spconstraintmgr.h"
#include "ui/spmodel/splistview.h"
#include "ui/spmodel/sppagelist.h"
#include "ui/spmodel/spregistry.h"

namespace prnhost {
namespace {

// Replays on one special-pages list what the summary page's buttons do and prints the list after
// each step. RunSpecialPages checks the operation names, applies the --set values, loads the list
// and then runs the operations in the order given. A button's operation changes the list and sets
// its mode on success; StoreIfModified then writes a changed list back, and PrintList shows it.
// Two failure marks, g_storeFailed and the local refused, gather over the run: either one prevents
// --save and makes the exit code 1, while later operations still run.
const char* KindName(const Qvpf::CSPElement& e) {
  switch (e.GetKind()) {
    case Qvpf::kSPFrontCover:
      return "front-cover";
    case Qvpf::kSPBackCover:
      return "back-cover";
    case Qvpf::kSPInsert:
      return "insert";
    default:
      return "exception";
  }
}

std::string Text(const std::u16string& text) { return JsonQuoted(Qvpf::WideToUtf8(text)); }

void PrintList(const Qvpf::CSP_ListViewDisplayInfo& list, Qvpf::IDataMgr* facade) {
  std::printf("list: %zu elements, mode %d\n", list.GetElements().size(), list.GetMode());
  size_t i = 0;
  // The position is raised before it is printed, so the first element shows as 1, the number that
  // select= takes for it.
  for (const auto& e : list.GetElements())
    std::printf("  %zu %s%s %s %s %s\n", ++i, KindName(*e), e->IsSelected() ? " selected" : "",
                Text(e->GetPagesText(facade)).c_str(), Text(e->GetTypeText(facade)).c_str(),
                Text(e->GetPaperText(facade)).c_str());
  auto yes = [](bool b) { return b ? "yes" : "no"; };
  // The states are asked of the list itself. CanMoveUp and CanMoveDown are also what
  // RunSpecialPages asks before it moves, so the line foretells whether up or down will succeed.
  std::printf("state: delete=%s delete-all=%s edit=%s undo=%s up=%s down=%s insert=%s exception=%s\n",
              yes(list.HasSelection()), yes(list.HasElements()), yes(list.HasSingleKindSelection()),
              yes(list.CanUndo(facade)), yes(list.CanMoveUp(facade)), yes(list.CanMoveDown(facade)),
              yes(list.CanAddInsert()), yes(list.CanAddException()));
}

// The list states of `select=I,J,...` (from 1); false for a malformed list.
bool Select(Qvpf::CSP_ListViewDisplayInfo& list, const std::string& indices) {
  // Indices are gathered first and applied at the end, so a malformed list leaves the former
  // selection as it was.
  std::vector<size_t> chosen;
  size_t start = 0;
  // An empty text skips the loop and so only clears the selection. For "1,3" the pieces start at 0
  // and 2, and start then becomes 4, past the end. A trailing comma adds no empty piece.
  while (start < indices.size()) {
    // The last piece has no comma after it; find then gives npos, which is cut down to the text's
    // length.
    const size_t comma = std::min(indices.find(',', start), indices.size());
    DWORD index = 0;
    // Zero must be refused as well as numbers past the end, since index - 1 would wrap around.
    if (!Qvpf::ParseUnsigned(indices.substr(start, comma - start).c_str(), index) || index == 0 ||
        index > list.GetElements().size())
      return false;
    chosen.push_back(index - 1);
    start = comma + 1;
  }
  // All states are cleared first, so a select replaces the selection instead of adding to it. An
  // index given twice is just set twice.
  for (const auto& e : list.GetElements()) e->SetListState(0);
  for (size_t i : chosen) list.GetElements()[i]->SetListState(Qvpf::kSPSelected);
  return true;
}

// The add dialogs' operations and the list mode each leaves on success.
struct Placement {
  const char* name;
  int32_t (Qvpf::CSP_ListViewDisplayInfo::*run)(Qvpf::IDataMgr*);
  int32_t mode;
};
// Each name here must also stand in kOperations of RunSpecialPages, or the check there rejects the
// operation before this table is searched.
const Placement kPlacements[] = {
    {"inserts", &Qvpf::CSP_ListViewDisplayInfo::AddInsert, Qvpf::kSPModeInsertsAdded},
    {"exceptions", &Qvpf::CSP_ListViewDisplayInfo::AddException, Qvpf::kSPModeExceptionsAdded},
    {"edit-inserts", &Qvpf::CSP_ListViewDisplayInfo::UpdateInserts, Qvpf::kSPModeEdited},
    {"edit-exceptions", &Qvpf::CSP_ListViewDisplayInfo::UpdateExceptions, Qvpf::kSPModeEdited},
};

// A null result lets the chain of operations in RunSpecialPages go on to its remaining branches.
const Placement* FindPlacement(const std::string& op) {
  for (const Placement& placement : kPlacements)
    if (op == placement.name) return &placement;
  return nullptr;
}

// Why an add dialog's operation placed nothing, as its dialog would have
// told the user before it closed: the page list against the greatest page
// the feature admits ("*MaxValue:"), the number of elements against what
// the list holds, and the quantity of an insert.
std::string PlacementRefusal(const std::string& op, int32_t code, Qvpf::IDataMgr& facade,
                             const Qvpf::CSP_ListViewDisplayInfo& list) {
  // These codes name their reason by themselves. For any other code the reason is worked out below
  // by testing the features' values again, in the order pages, quantity, count.
  if (code == Qvpf::kSPTooManyExceptions) return "the exceptions would be more than the list holds";
  if (code == Qvpf::kSPNoExceptionSelected || code == Qvpf::kSPNothingToChange) return "nothing is selected to change";
  if (code == Qvpf::kSPWrongSelection) return "the selection is not only of the kind the operation changes";
  if (code == Qvpf::kSPNotAlike) return "the selected exceptions differ in their paper or kind";
  // The search finds "inserts" within "edit-inserts" too, so both insert operations report on the
  // insert features.
  const bool inserts = op.find("inserts") != std::string::npos;
  const char* feature = inserts ? "InsertPages" : "ExceptionPages";
  std::string pages;
  facade.GetOptionString(feature, pages);
  std::vector<std::string> maxima;
  std::vector<Qvpf::PageRange> pairs;
  Qvpf::ParsePageList(pages, pairs);
  // Without a "*MaxValue:" there is nothing to measure against, and the page tests are skipped as
  // a whole.
  if (facade.GetFeatureAttributeList(feature, "*MaxValue:", maxima) == S_OK && !maxima.empty()) {
    const int32_t greatest = Qvpf::ReadDecimal(maxima.front());
    for (const Qvpf::PageRange& pair : pairs) {
      // Open ends are replaced before the comparison. With a greatest page of 100, a range open at
      // its start and ending at 20 counts as 1-20, and one from 150 with an open end becomes
      // 150-100, which is reported as running backwards.
      const int32_t first = pair.first == Qvpf::kOpenStartPage ? 1 : pair.first;
      const int32_t last = pair.second == Qvpf::kOpenEndPage ? greatest : pair.second;
      if (first < 0 || last > greatest || first > last) {
        // The limit is reported before the direction: with a greatest page of 100, the range
        // 120-110 is refused for page 110, while 50-20 is refused as backwards.
        if (last > greatest)
          return std::string(feature) + " " + ValueStart(pages, true) + ": page " + std::to_string(last) +
                 " is past the greatest page " + std::to_string(greatest);
        if (first < 0) return std::string(feature) + " " + ValueStart(pages, true) + ": page " + std::to_string(first) +
                              " is before the first page";
        return std::string(feature) + " " + ValueStart(pages, true) + ": the range " + std::to_string(first) + "-" +
               std::to_string(last) + " runs backwards";
      }
    }
  }
  if (inserts) {
    std::string quantity;
    facade.GetOptionString("InsertQuantity", quantity);
    const int32_t sheets = Qvpf::ReadDecimal(quantity);
    if (sheets < 0 || sheets > 65535)
      return "InsertQuantity " + ValueStart(quantity, true) + " is not a number of sheets from 0 to 65535";
    // With pages and quantity in order, the count is left as the reason. A list that takes no
    // further insert at all is told apart from one that has room, but not for this many.
    if (!list.CanAddInsert()) return "the list holds " + std::to_string(Qvpf::kMaxInserts) + " inserts already";
    return "the inserts would be more than the " + std::to_string(Qvpf::kMaxInserts) + " the list holds";
  }
  // Reached for the exception operations when no test above found the reason.
  return "the add dialog refuses the pages " + ValueStart(pages, true);
}

// A changed list is stored at once, as the pages and dialogs do; a value
// the feature cannot hold is said so, and the command fails.
bool g_storeFailed = false;
// Relies on the caller having cleared the modified flag before the operation, so that only that
// operation's change is stored. The failure mark is not reset: one refused store fails the command
// even if later ones succeed.
void StoreIfModified(Qvpf::CSP_ListViewDisplayInfo& list, Qvpf::CDataMgr& facade) {
  if (!list.IsModified()) return;
  if (FAILED(list.Store(&facade))) {
    std::printf("store: refused: the special pages do not fit the stored value; nothing is stored\n");
    g_storeFailed = true;
  }
}

// The rule flags that read "True", by name.
void PrintRaisedFlags(Qvpf::CDataMgr& facade) {
  // The names are collected first because their count is printed ahead of them. A flag that cannot
  // be read counts as not raised.
  std::vector<std::string> raised;
  for (const std::string& flag : Qvpf::SpecialPageRuleFlagNames()) {
    std::string value;
    if (facade.GetOptionString(flag, value) == S_OK && value == "True") raised.push_back(flag);
  }
  std::printf("flags: %zu true\n", raised.size());
  for (const std::string& flag : raised) std::printf("  %s\n", flag.c_str());
}

int RunSpecialPages(const Args& args) {
  const std::string printer = args.Require("--printer");
  const Qvpf::SettingsOccasion occasion = args.Option("--occasion") ? Occasion(args) : 2;
  const auto out = args.Option("--out");
  const bool save = args.Flag("--save");
  // The options named here take a value; naming them keeps their values from being taken for
  // operations.
  const std::vector<std::string> operations = args.Positional({"--printer", "--occasion", "--set", "--out"});
  static const char* const kOperations[] = {"covers", "delete", "delete-all", "undo", "up", "down", "refresh",
                                            "inserts", "exceptions", "edit-inserts", "edit-exceptions", "evaluate"};
  // Names are checked before the session opens, so a misspelt last operation stops the command
  // before the first has run. The numbers after select= can only be checked later, since they
  // depend on the list at that moment.
  for (const std::string& op : operations) {
    bool known = op.rfind("select=", 0) == 0;
    for (const char* name : kOperations) known = known || op == name;
    if (!known) throw UsageError{"unknown operation '" + op + "'"};
  }

  ManagerSession session(printer, occasion, save);
  Qvpf::CDeviceModelMgr& manager = session.Manager();
  // The values go in before the list is loaded, so that the load below already reads them.
  SetAsGiven(manager, args.OptionValues("--set"));
  // Declared after the session whose manager it uses, and therefore destroyed before it.
  ConstraintSession constraints(manager);
  Qvpf::CDataMgr& facade = constraints.Facade();

  const int32_t zero = 0;
  // Bound by reference, not copied: the operations work on the very object that is handed out for
  // number 0.
  Qvpf::CSP_ListViewDisplayInfo& list =
      *Qvpf::GetSpecialPagesDisplayInfo(Qvpf::GetSpecialPagesRegistry(), &zero);
  // Cleared so that IsModified afterwards speaks of the load alone. A list that the load changed
  // is not stored here; the flag is cleared again before each operation.
  list.SetModified(false);
  list.LoadFromSettings(&facade);
  std::printf("load: %s\n", list.IsModified() ? "changed" : "unchanged");
  // An empty text means that nothing was refused. After a refusal the operations still run on what
  // the list then holds.
  const std::string refusal = Qvpf::SpecialPagesRefusal(list.GetLastReading());
  if (!refusal.empty()) std::printf("load: refused: %s\n", refusal.c_str());
  PrintList(list, &facade);

  bool refused = false;
  for (const std::string& op : operations) {
    bool result = true;
    // A mode of -1 stands for an operation that leaves the list's mode alone, as select and
    // refresh do.
    int32_t mode = -1;
    list.SetModified(false);
    if (op.rfind("select=", 0) == 0) {
      // The number 7 is the length of "select=". A bad index throws, which leaves the function
      // before --out and --save are reached.
      result = Select(list, op.substr(7));
      if (!result) throw UsageError{"no such element in '" + op + "'"};
    } else if (op == "covers") {
      // The modified flag serves as the result here: covers that already match the options print
      // "false" and leave the mode unchanged.
      list.ApplyCoverOptions(&facade);
      result = list.IsModified();
      mode = Qvpf::kSPModeCovers;
    } else if (op == "delete") {
      result = list.DeleteSelectedAndSync(&facade);
      mode = Qvpf::kSPModeDeleted;
    } else if (op == "delete-all") {
      result = list.DeleteAllAndSync(&facade);
      mode = Qvpf::kSPModeAllDeleted;
    } else if (op == "undo") {
      result = list.Undo(&facade);
      mode = Qvpf::kSPModeUndone;
    } else if (op == "up" || op == "down") {
      const bool up = op == "up";
      // The move is made only when the list allows it; otherwise the operation prints "false" and
      // keeps the mode.
      result = up ? list.CanMoveUp(&facade) : list.CanMoveDown(&facade);
      if (result) up ? list.MoveSelectedUp() : list.MoveSelectedDown();
      mode = Qvpf::kSPModeMoved;
    } else if (const Placement* placement = FindPlacement(op)) {
      // The add dialogs' operations print their result code.
      const int32_t code = (list.*placement->run)(&facade);
      // The mode is set before the list is stored and printed, so the printed mode is already the
      // new one.
      if (code == Qvpf::kSPPlaced) list.SetMode(&placement->mode);
      StoreIfModified(list, facade);
      std::printf("%s: %d\n", op.c_str(), code);
      PrintList(list, &facade);
      // Nothing placed is the operation's failure, with its reason; the
      // operations after it still run, as the user goes on in the sheet,
      // and the command fails.
      if (code != Qvpf::kSPPlaced) {
        // Flushed so that the reason on stderr comes after the list when both streams go to the
        // same place.
        std::fflush(stdout);
        std::fprintf(stderr, "prnhost special-pages: %s placed nothing: %s\n", op.c_str(),
                     PlacementRefusal(op, code, facade, list).c_str());
        refused = true;
      }
      // Skips the common ending, which would set a mode, print "true" or "false" and print the
      // list a second time.
      continue;
    } else if (op == "evaluate") {
      Qvpf::CSPRuleContext rules(&facade);
      rules.EvaluateSpecialPageRules();
      std::printf("evaluate: done\n");
      PrintRaisedFlags(facade);
      PrintList(list, &facade);
      continue;
    } else {
      // Only refresh gets here, because the names were checked above. A name added to kOperations
      // without a branch of its own would run as a refresh.
      Qvpf::CSPConstraintMgr::GetInstance().Refresh(&facade);
    }
    if (result && mode >= 0) list.SetMode(&mode);
    StoreIfModified(list, facade);
    std::printf("%s: %s\n", op.c_str(), result ? "true" : "false");
    PrintList(list, &facade);
  }

  if (out) {
    // Written even after a refused operation or store, so the file holds the list as it stands in
    // memory, which may differ from the stored settings.
    DWORD size = 0;
    const BYTE* value = list.Serialize(&size);
    std::ofstream file(*out, std::ios::binary);
    file.write(reinterpret_cast<const char*>(value), size);
    if (!file) throw CommandError{"--out " + *out + ": the file cannot be written"};
  }
  if (save && !g_storeFailed && !refused) {
    session.Save();
    session.Commit();
  }
  return g_storeFailed || refused ? 1 : 0;
}

// In the last list a trailing "=" marks an option that takes a value. Such an option must also be
// named in the Positional call of RunSpecialPages.
const RegisterCommand kSpecialPages(
    {"special-pages", "show and change a document's special pages as the summary page does",
     std::string("--printer NAME [--occasion N] [--set FEATURE=VALUE]... [--out FILE] [--save] [OPERATION]...\n\n"
                 "Loads the special-pages list from the printer's settings for the occasion (2,\n"
                 "the user's preferences, unless given), after each --set applied directly (a\n"
                 "feature that holds bytes, such as SpecialPagesSummary, takes hexadecimal\n"
                 "digits, padded with zero bytes), and prints whether it changed, its elements\n"
                 "(position, kind and paper texts) and the summary buttons' states. Each\n"
                 "OPERATION runs as its button does, then the list is stored and printed:\n"
                 "  select=I,J,...  the selected elements (from 1; select= clears)\n"
                 "  covers          the covers as \"CoverOptions\" and the cover features say\n"
                 "  delete          the selected elements      delete-all  every element\n"
                 "  undo            the last change            up, down    move the selection\n"
                 "  refresh         the constraint manager's unavailable options\n"
                 "The add dialogs' operations read their features (InsertPages, InsertQuantity,\n"
                 "ExceptionPages, SPPaperSize, ...; give them with --set) and print their result\n"
                 "code (0 done; 1 refused; 3 too many exceptions; 4, 6 nothing to change; 5 the\n"
                 "selection is not of the kind); one that places nothing says why, and the\n"
                 "command fails (nothing is saved):\n"
                 "  inserts         add inserts       exceptions       add exceptions\n"
                 "  edit-inserts    change the selected inserts\n"
                 "  edit-exceptions change the selected exceptions\n"
                 "  evaluate        the special-page rules: the flags that read \"True\"\n"
                 "--out writes the list's stored value to FILE; --save stores the settings.\n") +
         kOccasionHelp,
     RunSpecialPages,
     std::vector<std::string>{"--printer=", "--occasion=", "--set=", "--out=", "--save"}});

}  // namespace

// Select has internal linkage in the unnamed namespace; this wrapper lets other files use the same
// parsing.
bool SelectSpecialPages(Qvpf::CSP_ListViewDisplayInfo& list, const std::string& indices) { return Select(list, indices); }

}  // namespace prnhost
