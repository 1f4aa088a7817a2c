/*
 * Turns one section of an INI-style configuration file into printer feature settings, and these
 * into description text in a temporary file. Both constructors lead to Read, which picks the
 * section, puts the lines of shortcuts ahead of the ordinary ones and hands them one by one to
 * AcceptLine. That translates a line of the form name.kind=value through the tables below and
 * stores the result in the display, default or enforced map, keyed by feature. The first entry for
 * a feature stays, so the order of lines decides conflicts. The getters and BuildGeneratedText
 * read what these maps hold once construction is done.
 */
#include "framework/description/preconfig.h"

#include <memory>

#include "framework/util/driverinfo.h"
#include "framework/util/qvfile.h"
#include "framework/util/strutil.h"

namespace Qvpf {

namespace {

// A pair used by three kinds of table: a row's accepted values, the aliases (where `option` is a
// number to be looked up again) and the display states. Lookup searches all three.
struct ValueChoice {
  const char* value;
  const char* option;
};

// A configuration name, its feature and the values it accepts (after the
// alias table). A row without values accepts any text and appends "MB".
struct ConfigName {
  const char* name;
  // The key in the maps and the name written to the generated text; it often differs from `name`,
  // as OutputColor does from ColorMode.
  const char* feature;
  std::vector<ValueChoice> values;
};

// The table is built at the first call and lives on, so pointers to its rows and option texts stay
// valid. For example, Option_Finisher.enforced=FinisherA becomes "10" by the aliases and then
// AFinisher by its row; the whole text is compared, so "1" still means Light.
const std::vector<ConfigName>& ConfigNames() {
  static const std::vector<ConfigName> names = {
      {"JobType",
       "JobType",
       {{"0", "NormalPrint"},
        {"1", "SecurePrint"},
        {"2", "SamplePrint"},
        {"3", "SaveToMailBox"},
        {"4", "DelayedPrint"},
        {"5", "Fax"}}},
      {"Option_HardDisk", "HardDisk", {{"0", "False"}, {"1", "True"}}},
      {"BannerSheet", "BannerSheet", {{"0", "Printer"}, {"1", "StartPage"}, {"2", "None"}}},
      {"ColorMode", "OutputColor", {{"0", "Auto"}, {"1", "Gray"}, {"2", "Color"}}},
      {"Option_Duplex", "DuplexOption", {{"0", "False"}, {"1", "True"}}},
      {"Duplex", "Duplex", {{"0", "None"}, {"1", "DuplexLongEdge"}, {"2", "DuplexShortEdge"}}},
      {"Banner", "CoverType", {{"0", "Off"}, {"1", "PrintedCovers"}, {"2", "BlankCovers"}}},
      {"Fonttype", "UseTrueTypeFontReplaceBitmapFont", {{"0", "Off"}, {"1", "On"}}},
      {"Font_subst",
       "TrueTypeFont",
       {{"0", "UseTrueTypeFontReplacePrinterFont"}, {"1", "UseTrueTypeFont"}, {"2", "UsePrinterFont"}}},
      {"AccountMode", "AccountMode", {{"0", "Administrator"}, {"1", "User"}}},
      {"Popup_admin", "AccountPopup_Admin", {{"0", "Off"}, {"1", "On"}}},
      {"Popup_user", "AccountPopup_User", {{"0", "Off"}, {"1", "On"}}},
      {"Option_HiCapacityTray",
       "HCFTray",
       {{"0", "None"}, {"1", "HCF1"}, {"2", "HCF2"}, {"3", "HCF1A3"}, {"4", "HCF2A3"}}},
      {"Option_SideTray", "SideOutputTray", {{"0", "False"}, {"1", "True"}}},
      {"Option_FoldedPaperTray", "TriFoldOutputTray", {{"0", "False"}, {"1", "True"}}},
      {"Option_BookletTray", "BookletTray", {{"0", "False"}, {"1", "True"}}},
      {"Option_Interposer", "SeparatorsCoversTray", {{"0", "False"}, {"1", "True"}}},
      {"Punch_Hole",
       "HolePunchingSettings",
       {{"0", "None"}, {"1", "2_Holes"}, {"2", "2_4_Holes"}, {"3", "3_Holes"}, {"4", "2_3_Holes"}}},
      {"Option_OCT", "OffsetCatchTray", {{"0", "False"}, {"1", "True"}}},
      {"Option_MemorySelect", "InstalledMemory", {}},
      {"Option_MailBox", "MailboxTray", {{"0", "False"}, {"1", "True"}}},
      {"Option_FaxKit", "FaxKit2", {{"0", "False"}, {"1", "True"}}},
      {"Paper_Setting",
       "RegionalPaperSetting",
       {{"0", "Legal13"}, {"1", "Mm"}, {"2", "Kai"}, {"3", "Legal"}, {"4", "Inch"}}},
      {"Paper_Switch_8K16K", "SwitchPaperSize", {{"0", "Taiwan"}, {"1", "VKR"}}},
      {"Option_Glossy", "SpeedModeSetting", {{"0", "False"}, {"1", "True"}}},
      {"Option_Exit2", "InnerOutputTray", {{"0", "False"}, {"1", "True"}}},
      {"Option_PBExp", "PhonebookExpansion", {{"0", "False"}, {"1", "True"}}},
      {"Option_Intray",
       "TrayComposition",
       {{"0", "1Tray"}, {"1", "2Tray"}, {"2", "3Tray"}, {"3", "4Tray"}, {"4", "4TrayHC"}}},
      {"Option_Finisher",
       "Finisher",
       {{"0", "None"},
        {"1", "Light"},
        {"10", "AFinisher"},
        {"2", "BFinisher"},
        {"3", "CFinisher"},
        {"4", "DFinisher"},
        {"5", "CFinisherBooklet"},
        {"6", "DFinisherFold"},
        {"7", "SBFinisher"}}},
      {"Option_HCS", "Stacker", {{"0", "False"}, {"1", "True"}}},
      {"Option_CoilPuncher", "CoilPunch", {{"0", "False"}, {"1", "True"}}},
      {"Option_TrimmerSquareFold", "TrimmerSquareFold", {{"0", "False"}, {"1", "True"}}},
      {"Option_EnvelopeTray", "EnvelopeTraySetting", {{"0", "False"}, {"1", "True"}}},
      {"IndependentScaling", "IndependentScaling", {{"0", "Off"}, {"1", "On"}}},
      {"ImageableAreaSetting", "ImageableAreaSetting", {{"0", "Off"}, {"1", "On"}}},
  };
  return names;
}

// Applied once to a line's value, whatever the name before it, so a word has one number and the
// row gives that number its meaning: "on" becomes "1", which is True for Option_HardDisk but On
// for Fonttype. A value that is no alias goes on unchanged, so plain numbers work too.
const ValueChoice kAliases[] = {
    {"on", "1"},
    {"off", "0"},
    {"true", "1"},
    {"false", "0"},
    {"auto_color", "0"},
    {"gray", "1"},
    {"color", "2"},
    {"hide", "0"},
    {"dimout", "1"},
    {"show", "2"},
    {"normal_print", "0"},
    {"secure_print", "1"},
    {"sample_print", "2"},
    {"box_print", "3"},
    {"delay_print", "4"},
    {"dfax_print", "5"},
    {"use_setting", "0"},
    {"start_page", "1"},
    {"none", "2"},
    {"none_duplex", "0"},
    {"duplex_long", "1"},
    {"duplex_short", "2"},
    {"ab13in_series", "0"},
    {"ab_series", "1"},
    {"ab8k16k_series", "2"},
    {"ab13in14in_series", "3"},
    {"inch_series", "4"},
    {"trad", "0"},
    {"simp", "1"},
    {"LightFinisher", "1"},
    {"FinisherA", "10"},
    {"FinisherB", "2"},
    {"FinisherC", "3"},
    {"FinisherD", "4"},
    {"FinisherC_Booklet", "5"},
    {"FinisherD_CZFold", "6"},
    {"FinisherSB", "7"},
    {"option0", "0"},
    {"option1", "1"},
    {"option2", "2"},
    {"option3", "3"},
    {"option4", "4"},
    {"option5", "5"},
    {"option6", "6"},
    {"option7", "7"},
    {"option8", "8"},
    {"option9", "9"},
    {"hole_none", "0"},
    {"hole2", "1"},
    {"hole2or4", "2"},
    {"hole3", "3"},
    {"hole2or3", "4"},
    {"tray1", "0"},
    {"tray2", "1"},
    {"tray3", "2"},
    {"tray4", "3"},
    {"tray4hc", "4"},
    {"hcf_none", "0"},
    {"hcf1", "1"},
    {"hcf2", "2"},
    {"hcf1a3", "3"},
    {"hcf2a3", "4"},
};
// A change to the number of aliases must change this count as well, or the build stops.
static_assert(sizeof(kAliases) / sizeof(kAliases[0]) == 62);

// Looked up after the aliases: "dimout" becomes "1" there and DIMOUT here.
const ValueChoice kDisplayStates[] = {{"0", "HIDE"}, {"1", "DIMOUT"}, {"2", "SHOW"}};

// The lines have the same form as those of the file and go through AcceptLine too, so their names
// and values must be ones the tables above know; others would be dropped without a message.
struct Shortcut {
  const char* name;
  std::vector<const char*> lines;
};

const std::vector<Shortcut>& Shortcuts() {
  static const std::vector<Shortcut> shortcuts = {
      {"SECURE_PRINT",
       {"JobType.display=dimout", "JobType.enforced=secure_print", "Option_HardDisk.display=dimout",
        "Option_HardDisk.enforced=on"}},
      {"MONOCOLOR_PRINT", {"ColorMode.display=dimout", "ColorMode.enforced=gray"}},
      {"BANNER_PRINT", {"BannerSheet.display=dimout", "BannerSheet.enforced=1"}},
      {"DUPLEX_PRINT_LONG",
       {"Duplex.display=dimout", "Duplex.enforced=1", "Option_Duplex.display=dimout", "Option_Duplex.enforced=on"}},
      {"DUPLEX_PRINT_SHORT",
       {"Duplex.display=dimout", "Duplex.enforced=2", "Option_Duplex.display=dimout", "Option_Duplex.enforced=on"}},
  };
  return shortcuts;
}

// Folds only the ASCII letters, independent of the locale; bytes of a multibyte character stay as
// they are.
char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoringCase(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i) {
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  // Both texts must end together: "1" against "10" leaves the loop with b[1] still '0' and is no
  // match.
  return i == a.size() && b[i] == '\0';
}

// Returns the option of the first match, a pointer into the table itself, or null when nothing
// matches or the range is empty.
const char* Lookup(const ValueChoice* begin, const ValueChoice* end, const std::string& value) {
  for (const ValueChoice* v = begin; v != end; ++v) {
    if (EqualsIgnoringCase(value, v->value)) return v->option;
  }
  return nullptr;
}

// What the option text of an entry may not hold, because the generated
// description would read it otherwise: braces open and close blocks,
// parentheses, commas and quotes change a constraint's elements or end the
// value, blanks and line ends split or end the statement, and "//" and "*%"
// start a comment.
const char* BreakingPart(const std::string& option) {
  // The options in the tables hold none of these characters, so in practice this guards the free
  // text of a row without values.
  for (size_t i = 0; i < option.size(); ++i) {
    switch (option[i]) {
      case '{':
      case '}':
        return "a brace";
      case '(':
      case ')':
        return "a parenthesis";
      case ',':
        return "a comma";
      case '"':
        return "a quote";
      case ' ':
      case '\t':
        return "a blank";
      case '\r':
      case '\n':
        return "a line end";
      default:
        break;
    }
    // Only a pair of characters makes a mark, so a single slash or star passes, and the last
    // character has no successor to look at.
    if (i + 1 < option.size()) {
      if ((option[i] == '/' && option[i + 1] == '/') || (option[i] == '*' && option[i + 1] == '%'))
        return "a comment mark";
    }
  }
  return nullptr;
}

}  // namespace

// Maps a driver name to its section: "AB C-20/30" gives "AB_C_20_30". Working byte by byte is
// sound in UTF-8, where the three replaced characters never occur inside a multibyte one.
std::string CPreConfigInfo::SectionName(const WString& driverName) {
  std::string name = WideToUtf8(driverName);
  for (char& c : name) {
    if (c == ' ' || c == '/' || c == '-') c = '_';
  }
  return name;
}

// A null path means that the file is looked up for the printer; a given one is used as it is. An
// empty path in either case leaves the maps empty.
CPreConfigInfo::CPreConfigInfo(HANDLE printer, const WCHAR* configPath) {
  WString path;
  if (configPath != nullptr) {
    path = configPath;
  } else {
    path = FindDependentFile(printer, WSTR(".cfg"));
  }
  Read(path, GetPrinterDriverName(printer));
}

// The printer is not needed once the file and driver name are known.
CPreConfigInfo::CPreConfigInfo(HANDLE, const WString& configPath, const WString& driverName) {
  Read(configPath, driverName);
}

void CPreConfigInfo::Read(const WString& configPath, const WString& driverName) {
  if (configPath.empty()) return;
  // The file's size serves as the buffer's length, since a section is only a part of its file.
  const DWORD size = GetFileSizeByName(configPath.c_str());
  if (size == 0) return;
  const std::string pathUtf8 = WideToUtf8(configPath);
  // Two zeroed bytes lie beyond the length passed to the calls below, so the list of lines is
  // terminated even if the call fills all it was given.
  std::unique_ptr<char[]> buffer(new char[size + 2]());
  DWORD got = GetPrivateProfileSectionA(SectionName(driverName).c_str(), buffer.get(), size, pathUtf8.c_str());
  // DEFAULT is a substitute, not a base: it is read only when the driver's own section yields
  // nothing, and the two are never merged.
  if (got == 0) got = GetPrivateProfileSectionA("DEFAULT", buffer.get(), size, pathUtf8.c_str());
  if (got == 0) return;

  std::vector<std::string> lines;
  // The section arrives as zero-terminated strings in a row, ended by an empty one: "a=1", zero,
  // "b=2", zero, zero gives two lines. The step of size + 1 passes over each terminator.
  for (const char* p = buffer.get(); p < buffer.get() + got && *p != '\0';) {
    std::string line(p);
    p += line.size() + 1;
    lines.push_back(std::move(line));
  }

  // Shortcuts stand for fixed groups of lines, which go first.
  std::vector<std::string> expanded;
  // Kept apart so that shortcuts win over ordinary lines wherever they stand in the section, as
  // AcceptLine keeps the first entry of a feature.
  std::vector<std::string> rest;
  for (const auto& line : lines) {
    const size_t eq = line.find('=');
    const Shortcut* shortcut = nullptr;
    if (eq != std::string::npos) {
      const std::string key = line.substr(0, eq);
      for (const auto& s : Shortcuts()) {
        if (EqualsIgnoringCase(key, s.name)) {
          shortcut = &s;
          break;
        }
      }
    }
    // A line without '=' also lands here, and AcceptLine then drops it.
    if (shortcut == nullptr) {
      rest.push_back(line);
      continue;
    }
    const std::string value = line.substr(eq + 1);
    // The aliases are not applied to a shortcut's own value, so only "on" and "1" switch it on.
    // With any other value it adds nothing, and its line is not passed on either.
    if (EqualsIgnoringCase(value, "on") || EqualsIgnoringCase(value, "1")) {
      for (const char* l : shortcut->lines) expanded.emplace_back(l);
    }
  }
  for (const auto& line : expanded) AcceptLine(line);
  for (const auto& line : rest) AcceptLine(line);
}

// Stores one line, or drops it. Duplex.enforced=duplex_long splits into Duplex, enforced and
// duplex_long; the alias gives "1", the row DuplexLongEdge, and m_enforced gets Duplex with that
// option.
void CPreConfigInfo::AcceptLine(const std::string& line) {
  const size_t dot = line.find('.');
  const size_t eq = line.find('=');
  // The first dot must come before the first '=', which keeps the length of `kind` below from
  // wrapping around. Later dots belong to the value.
  if (dot == std::string::npos || eq == std::string::npos || eq < dot) return;
  const std::string name = line.substr(0, dot);
  const std::string kind = line.substr(dot + 1, eq - dot - 1);
  std::string value = line.substr(eq + 1);
  if (const char* alias = Lookup(std::begin(kAliases), std::end(kAliases), value)) value = alias;

  const ConfigName* row = nullptr;
  for (const auto& candidate : ConfigNames()) {
    if (EqualsIgnoringCase(name, candidate.name)) {
      row = &candidate;
      break;
    }
  }
  if (row == nullptr) return;

  std::map<std::string, std::string>* map = nullptr;
  std::string option;
  if (EqualsIgnoringCase(kind, "display")) {
    const char* state = Lookup(std::begin(kDisplayStates), std::end(kDisplayStates), value);
    // Unknown names, kinds, states and values are dropped silently; only an option that
    // BreakingPart rejects is recorded.
    if (state == nullptr) return;
    option = state;
    map = &m_display;
  } else if (EqualsIgnoringCase(kind, "enforced") || EqualsIgnoringCase(kind, "default")) {
    // Free text is taken after the aliases as well: 512 gives "512MB", and "on" gives "1MB".
    if (row->values.empty()) {
      option = value + "MB";
    } else {
      const char* chosen = Lookup(row->values.data(), row->values.data() + row->values.size(), value);
      if (chosen == nullptr) return;
      option = chosen;
    }
    map = EqualsIgnoringCase(kind, "enforced") ? &m_enforced : &m_default;
  } else {
    return;
  }

  // Checked before storing, because BuildGeneratedText puts the option into its statements without
  // any escaping.
  if (const char* part = BreakingPart(option)) {
    const std::string message = "pre-configuration line \"" + line + "\" skipped: the option \"" + option +
                                "\" of \"" + row->feature + "\" holds " + part;
    m_refused.push_back(message);
    OutputDebugStringA((message + "\n").c_str());
    return;
  }
  // emplace leaves an existing entry alone, so the first line for a feature wins within each map.
  // Read depends on this to give shortcuts precedence.
  map->emplace(row->feature, option);
}

// The maps are sorted by feature, so the text does not depend on the order of the lines beyond
// which of them won. Empty maps give an empty text, which WriteGeneratedDescription takes as
// nothing to write.
std::string CPreConfigInfo::BuildGeneratedText() const {
  std::string text;
  for (const auto& [feature, state] : m_display) {
    text += "*ForcedConstraintsArray: PreConfig_" + feature + "_display_" + state + "\n";
    text += "{\n";
    // For Duplex with DIMOUT this writes LIST(Duplex, DIMOUT, NONE).
    text += "*Constraint: LIST(" + feature + ", " + state + ", NONE)\n";
    text += "}\n";
  }
  for (const auto& [feature, option] : m_default) {
    text += "*Feature: " + feature + "\n{\n*DefaultOption: " + option + "\n}\n";
  }
  // Enforced options come last, so a feature that also has a default gets its enforced
  // *DefaultOption block after the other one.
  for (const auto& [feature, option] : m_enforced) {
    text += "*Feature: " + feature + "\n{\n*DefaultOption: " + option + "\n}\n";
    text += "*ForcedConstraintsArray: PreConfig_" + feature + "_enforced_" + option + "\n";
    text += "{\n";
    // For Duplex with DuplexLongEdge this writes LIST(Duplex.!DuplexLongEdge, SILENTCHANGE,
    // Duplex.DuplexLongEdge).
    text += "*Constraint: LIST(" + feature + ".!" + option + ", SILENTCHANGE, " + feature + "." + option + ")\n";
    text += "*Constraint: LIST(AllProp:OPEN, SILENTCHANGE, " + feature + "." + option + ")\n";
    text += "*Constraint: LIST(Printing:START, SILENTCHANGE, " + feature + "." + option + ")\n";
    text += "}\n";
    text += "*ConstraintsArray: PreConfig_" + feature + "_dimout_" + option + "\n";
    text += "{\n";
    text += "*Constraint: LIST(" + feature + ".!" + option + ", DIMOUT, NONE)\n";
    text += "}\n";
  }
  return text;
}

// False covers both failure and an empty configuration, and `path` is then left as it was. On
// success the file stays on disk, and the caller holds its path.
bool CPreConfigInfo::WriteGeneratedDescription(WString& path) {
  const std::string text = BuildGeneratedText();
  if (text.empty()) return false;
  WCHAR folder[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH, folder);
  WCHAR name[MAX_PATH + 1] = {};
  // With 0 as the number, Windows picks an unused name and creates the file at once, so the Open
  // below meets a file that already exists.
  if (GetTempFileNameW(folder, WSTR("KWL"), 0, name) == 0) return false;
  CQvFile file;
  if (!file.Open(name, CQvFile::kModeWrite)) return false;
  const DWORD written = file.Write(text.data(), static_cast<DWORD>(text.size()));
  file.Close();
  // A short write counts as failure, so that a description cut off in the middle is never handed
  // on.
  if (written != text.size()) return false;
  path = name;
  return true;
}

// Looks up by the feature's name, not the configuration name, and with case: "OutputColor" finds
// what ColorMode.enforced set. `option` is untouched when there is no entry.
bool CPreConfigInfo::GetEnforcedOption(const std::string& feature, std::string& option) {
  auto it = m_enforced.find(feature);
  if (it == m_enforced.end()) return false;
  option = it->second;
  return true;
}

// Reads the default lines only; an enforced option for the same feature does not show here.
bool CPreConfigInfo::GetDefaultOption(const std::string& feature, std::string& option) {
  auto it = m_default.find(feature);
  if (it == m_default.end()) return false;
  option = it->second;
  return true;
}

// True only for an explicit SHOW; a feature without a display line gives false, just like HIDE and
// DIMOUT.
bool CPreConfigInfo::IsDisplayed(const std::string& feature) const {
  auto it = m_display.find(feature);
  return it != m_display.end() && it->second == "SHOW";
}

}  // namespace Qvpf
