// prnhost ui devmode: the private-devmode requests as the core driver makes
// them, and what the output devmode then holds.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/prnhost/session.h"
#include "host/prnhost/ui/ui_command.h"

namespace prnhost {

namespace {

// Sends the plug-in its private-devmode requests in the core driver's order and dumps the devmode
// that results. Each run asks for the size first; the other requests then need an output devmode,
// made from the --base file or by the default request, and convert and merge work from the input
// into that output. PrintOutputDevmode and ForeignInput both read the private section at fixed
// byte offsets through UiDevmodeDword, which copies the bytes so that the section needs no
// alignment; the caller must make sure that four bytes exist at the offset.
DWORD UiDevmodeDword(const BYTE* bytes, size_t offset) {
  DWORD value;
  std::memcpy(&value, bytes + offset, sizeof(value));
  return value;
}

void PrintOutputDevmode(core::CoreDriver& core, std::vector<BYTE>& devmode) {
  // The 28 bytes asked for cover the reads below, the last of which is the byte at offset 25.
  const BYTE* section = core::UiPlugin::SectionOf(core, devmode, 28);
  if (section == nullptr) {
    std::printf("section: none\n");
  } else {
    const DWORD size = UiDevmodeDword(section, 0), signature = UiDevmodeDword(section, 4),
                version = UiDevmodeDword(section, 8);
    // The three values at offsets 0, 4 and 8 are repeated at 12, 16 and 20. "same" needs all three
    // pairs to match; one differing pair is enough for "differ".
    const bool same = UiDevmodeDword(section, 12) == size && UiDevmodeDword(section, 16) == signature &&
                      UiDevmodeDword(section, 20) == version;
    std::printf("section: size %u signature 0x%08X version 0x%08X copies %s pending %u letter %u\n",
                static_cast<unsigned>(size), static_cast<unsigned>(signature), static_cast<unsigned>(version),
                same ? "same" : "differ", section[24], section[25]);
  }
  // The public fields stand at the start of the buffer, so they are printed even when no private
  // section was found.
  const auto* dm = reinterpret_cast<const DEVMODEW*>(devmode.data());
  std::printf(
      "public: dmFields 0x%08X dmOrientation %d dmPaperSize %d dmPaperLength %d dmPaperWidth %d dmScale %d "
      "dmCopies %d dmDefaultSource %d dmPrintQuality %d dmColor %d dmDuplex %d dmYResolution %d dmTTOption %d "
      "dmCollate %d dmICMMethod %u dmICMIntent %u dmMediaType %u\n",
      static_cast<unsigned>(dm->dmFields), dm->dmOrientation, dm->dmPaperSize, dm->dmPaperLength, dm->dmPaperWidth,
      dm->dmScale, dm->dmCopies, dm->dmDefaultSource, dm->dmPrintQuality, dm->dmColor, dm->dmDuplex,
      dm->dmYResolution, dm->dmTTOption, dm->dmCollate, static_cast<unsigned>(dm->dmICMMethod),
      static_cast<unsigned>(dm->dmICMIntent), static_cast<unsigned>(dm->dmMediaType));
}

// Why the input's private section is not the driver's (empty when it is):
// the output, made by the plug-in, carries the driver's signature.
std::string ForeignInput(core::CoreDriver& core, std::vector<BYTE>& input, std::vector<BYTE>& output) {
  const BYTE* mine = core::UiPlugin::SectionOf(core, output, 28);
  // Without a section in the output there is no signature to compare with, so nothing is claimed
  // about the input.
  if (mine == nullptr) return std::string();
  const BYTE* theirs = core::UiPlugin::SectionOf(core, input, 28);
  if (theirs == nullptr) return "it holds no section of the driver's plug-in";
  const DWORD signature = UiDevmodeDword(theirs, 4), expected = UiDevmodeDword(mine, 4);
  // The signature alone decides. An input whose size or version differs still counts as the
  // driver's own.
  if (signature == expected) return std::string();
  // The longest text is 53 characters, as both numbers are fixed at eight digits, so 96 is ample.
  char text[96];
  std::snprintf(text, sizeof(text), "its section's signature is 0x%08X, not 0x%08X", static_cast<unsigned>(signature),
                static_cast<unsigned>(expected));
  return text;
}

int RunUiDevmode(const Args& args) {
  const std::vector<std::string> actions = args.Positional({"--printer", "--in", "--base", "--out"});
  if (actions.size() != 1) throw UsageError{"name one request: size, default, convert or merge"};
  const std::string& action = actions.front();
  // The word is checked before the driver is opened, so a mistyped request asks nothing of the
  // plug-in.
  if (action != "size" && action != "default" && action != "convert" && action != "merge")
    throw UsageError{"unknown request '" + action + "'"};
  UiDriver driver(args.Require("--printer"));
  const bool user = args.Flag("--user");
  const auto inPath = args.Option("--in");
  const auto basePath = args.Option("--base");
  const auto outPath = args.Option("--out");
  // Read the files before anything is asked of the plug-in.
  std::vector<BYTE> input = inPath ? ReadDevmodeFile(*inPath) : driver.StoredDevmode(user);
  // An empty vector stands for "no --base" when the output devmode is chosen below.
  std::vector<BYTE> base = basePath ? ReadDevmodeFile(*basePath) : std::vector<BYTE>();

  driver.Start();
  core::CoreDriver& core = driver.Core();
  core::UiPlugin& plugin = driver.Plugin();
  // The log is cleared before each request, so the calls printed at the end belong to the last
  // request made. For convert, for example, those of the size and default requests are gone by
  // then.
  core.ClearCallLog();
  DWORD size = 0;
  HRESULT hr = plugin.RequestSize(core, driver.Printer(), size);
  std::printf("OEMDM_SIZE: %s size %u\n", HresultText(hr).c_str(), static_cast<unsigned>(size));
  // The size request has no output devmode, so it ends here and --out writes nothing.
  if (action == "size") return 0;

  std::vector<BYTE> output;
  // A base replaces the default request: the core's ValidateDevmode turns it into the output
  // devmode. For the default action a base is read but not used, since the plug-in's own defaults
  // are what was asked for.
  if (!base.empty() && action != "default") {
    output = core.ValidateDevmode(reinterpret_cast<const DEVMODEW*>(base.data()), static_cast<DWORD>(base.size()));
  } else {
    core.ClearCallLog();
    hr = plugin.RequestDefault(core, driver.Printer(), driver.Name(), output);
    std::printf("OEMDM_DEFAULT: %s\n", HresultText(hr).c_str());
  }
  if (action == "convert" || action == "merge") {
    core.ClearCallLog();
    // The output goes in as prepared above and is changed in place, so it has to be filled before
    // this point.
    hr = action == "convert" ? plugin.RequestConvert(core, driver.Printer(), input, output)
                             : plugin.RequestMerge(core, driver.Printer(), input, output);
    std::printf("%s: %s\n", action == "convert" ? "OEMDM_CONVERT" : "OEMDM_MERGE", HresultText(hr).c_str());
    // The plug-in takes the settings of its own section only; any other
    // input leaves it with its defaults, which the user is told.
    const std::string foreign = inPath ? ForeignInput(core, input, output) : std::string();
    // The text can be non-empty only with --in; the printer's stored devmode is not compared.
    if (!foreign.empty())
      std::printf("input: not a devmode of this driver (%s); the defaults were used\n", foreign.c_str());
  }
  // The dump follows whatever the request answered, so after a failure it shows the state in which
  // the output was left.
  PrintOutputDevmode(core, output);
  for (const std::string& call : core.CallLog()) std::printf("core %s\n", Printable(call).c_str());
  if (outPath) WriteDevmodeFile(*outPath, output);
  // The exit code does not reflect the HRESULTs; a script has to read them from the printed lines.
  return 0;
}

const RegisterUiSubcommand kRegisterUiDevmode{
    {"devmode", "--printer NAME [--user] size|default|convert|merge [--in FILE] [--base FILE] [--out FILE]",
     RunUiDevmode,
     "      Makes one private-devmode request of the plug-in as the core driver makes it: size\n"
     "      (the size of its section), default (its default section), convert or merge (the\n"
     "      devmode of --in, else the printer's stored one, the user's with --user, into the\n"
     "      default devmode or the one of --base). Prints each answer, the output devmode's\n"
     "      section and public fields and the core's calls; --out writes the output devmode."}};

}  // namespace
}  // namespace prnhost
