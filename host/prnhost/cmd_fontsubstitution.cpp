// prnhost font-substitution: the printer's font-substitution table as the
// device-settings page reads and edits it, through the plug-in's own table
// object over the printer's settings.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "framework/datamgr/datamgr.h"
#include "framework/util/strutil.h"
#include "host/core/core_provider.h"
#include "host/prnhost/command.h"
#include "host/prnhost/session.h"
#include "platform/gdi/printerdriver.h"
#include "ui/dialogs/fontsubstitute.h"

namespace prnhost {
namespace {

// Applies the font-substitution edits to the plug-in's own table object and prints the outcome.
// The arguments are parsed first; then the session, the core provider, the facade and the table
// are set up in that order, since each later step uses an earlier one. Edits change the table
// object, which is then printed whether or not it is stored. Storing takes two stages: the table
// saves itself, and after it is destroyed the session saves and commits.
std::string QuotedFace(const std::u16string& text) { return "\"" + Printable(Qvpf::WideToUtf8(text)) + "\""; }

int RunFontSubstitution(const Args& args) {
  const std::string printer = args.Require("--printer");
  const bool defaults = args.Flag("--defaults");
  const bool save = args.Flag("--save");
  std::vector<std::pair<std::u16string, std::u16string>> edits;
  for (const std::string& word : args.OptionValues("--set")) {
    // The split is at the first '=', so "A=B=C" substitutes "B=C" for "A". An empty name before
    // '=' is refused, while "A=" passes with an empty device.
    const size_t equals = word.find('=');
    if (equals == std::string::npos || equals == 0) throw UsageError{"--set takes TRUETYPE=DEVICE"};
    edits.emplace_back(Qvpf::Utf8ToWide(word.substr(0, equals)), Qvpf::Utf8ToWide(word.substr(equals + 1)));
  }
  if (!args.Positional({"--printer", "--set"}).empty()) throw UsageError{"font-substitution takes no other arguments"};

  ManagerSession session(printer, 0, save);
  // The PostScript variant asks the printer's information context for the
  // device fonts: the host's core answers for it.
  const core::PsTrace trace;
  core::CoreDriverProvider provider(PrinterCoreOpener(), trace);
  // The registration holds the address of a local object. Unregister is declared after the
  // provider and before the table, so on return or on an exception the table goes first, then the
  // registration, then the provider.
  qvplat::RegisterPrinterDriverProvider(&provider);
  struct Unregister {
    ~Unregister() { qvplat::RegisterPrinterDriverProvider(nullptr); }
  } unregister;

  Qvpf::CDataMgr facade;
  facade.SetDeviceModelMgr(&session.Manager());
  std::unique_ptr<Qvpf::CFontSubstitute> table = Qvpf::CFontSubstitute::Create(&facade, session.Printer());
  if (table == nullptr) throw CommandError{"the font-substitution table cannot be made"};
  table->Load();
  if (defaults) {
    table->LoadDefaults();
    // Loading again makes the --set edits below start from the table as it stands after the
    // defaults.
    table->Load();
  }
  // Edits run in command-line order, so for a font named twice the later device is set last.
  for (const auto& [trueType, device] : edits) table->SetSubstitution(trueType, device);
  if (save) table->Save();

  std::vector<std::u16string> choices;
  table->GetDeviceFontChoices(choices);
  // Create picks the class, so the object's dynamic type tells which variant was made.
  const bool postScript = dynamic_cast<Qvpf::CFontSubstitutePS*>(table.get()) != nullptr;
  std::printf("variant: %s\n", postScript ? "postscript" : "unidrv");
  std::string line = "choices:";
  for (const std::u16string& choice : choices) line += " " + QuotedFace(choice);
  std::printf("%s\n", line.c_str());
  std::vector<std::u16string> fonts;
  table->GetTrueTypeFonts(fonts);
  for (const std::u16string& font : fonts) {
    std::u16string device;
    // A failed lookup and an empty substitute print alike, as the first choice.
    if (table->GetSubstitution(font, device) != S_OK || device.empty()) device = choices.front();
    std::printf("  %s -> %s\n", QuotedFace(font).c_str(), QuotedFace(device).c_str());
  }
  // The table goes before the session is saved, so nothing it does while being destroyed can come
  // after the commit.
  table.reset();
  if (save) {
    session.Save();
    session.Commit();
  }
  return 0;
}

const RegisterCommand kFontSubstitution(
    {"font-substitution", "show or edit the printer's font-substitution table",
     "--printer NAME [--defaults] [--set \"TRUETYPE=DEVICE\"]... [--save]\n\n"
     "Plays the device-settings page's font-substitution list: the table is made\n"
     "for the printer's core (the PostScript core keeps it itself; on the Unidrv\n"
     "core the plug-in keeps it in the printer data \"FontSubTable\") and loaded;\n"
     "--defaults builds the description's default table (saved when it is not\n"
     "empty) and loads again; each --set substitutes DEVICE (a device font's\n"
     "display name, or the don't-substitute choice) for TRUETYPE; --save stores\n"
     "the table. Prints the variant, the choices of every list and each outline\n"
     "font with its substitute.\n",
     RunFontSubstitution, std::vector<std::string>{"--printer=", "--defaults", "--set=", "--save"}});

}  // namespace
}  // namespace prnhost
