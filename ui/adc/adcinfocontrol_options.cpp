// The installable options: each name of "InstallableOptionList" that the
// table knows, with the device values it asks for and the option it puts.
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <cstring>

#include "framework/constraint/cstrecords.h"
#include "ui/adc/adcinfocontrol.h"

namespace Qvpf {

namespace {

// Turns device answers into entries of m_options, the map from feature name to option name.
// MapInstalledOptions walks the requested names and sends each one it knows to a small Put helper
// or to a Map method of its own, and these read the device through ReadBoolean and ReadInteger. An
// answer that is not accepted usually leaves the feature out of the map, so
// GetMappedOrCurrentOption falls back to the option the data manager holds. Some methods consult
// entries put earlier in the same run, so the order of the names can change the outcome.
const char* TrueFalse(bool value) { return value ? "True" : "False"; }

constexpr int kMailboxPermissions = 10;
// Longest version text ParseVersionText takes; anything longer is refused before a character is
// read.
constexpr size_t kRomLimitMaxLength = 31;

// A decimal text of a number between 0 and `max` (each a fixed number of
// digits at most); false for anything else.
bool FitsDigits(int32_t value, int32_t max, std::string& text) {
  if (value < 0 || value > max) return false;
  text = std::to_string(value);
  return true;
}

}  // namespace

// Returns false without touching `value` when there is no interface or the answer is not accepted,
// so callers can preset a default and tell "device said no" from "device did not say".
bool CADCInfomationControl::ReadBoolean(const std::string& name, bool& value) {
  WORD read = 0;
  if (!m_interface || !IsAdcAccepted(m_interface->GetValueBoolean(m_device, name, 0, &read))) return false;
  value = read != 0;
  return true;
}

bool CADCInfomationControl::ReadInteger(const std::string& name, int32_t& value) {
  int32_t read = 0;
  if (!m_interface || !IsAdcAccepted(m_interface->GetValueInteger(m_device, name, 0, &read))) return false;
  value = read;
  return true;
}

// Writes only after an accepted answer. A failed read leaves any earlier entry for the feature in
// place instead of recording "False".
void CADCInfomationControl::PutBoolean(const std::string& feature, const std::string& attribute) {
  bool value = false;
  if (ReadBoolean(attribute, value)) m_options[feature] = TrueFalse(value);
}

// An accepted value other than `expected` gives "False"; only a failed read leaves the feature
// without an entry.
void CADCInfomationControl::PutIntegerIs(const std::string& feature, const std::string& attribute, int32_t expected) {
  int32_t value = 0;
  if (ReadInteger(attribute, value)) m_options[feature] = TrueFalse(value == expected);
}

void CADCInfomationControl::PutIntegerNonZero(const std::string& feature, const std::string& attribute) {
  int32_t value = 0;
  if (ReadInteger(attribute, value)) m_options[feature] = TrueFalse(value != 0);
}

// Empty when the description lists no default. Callers may store that empty text, which
// GetMappedOrCurrentOption treats as no entry.
std::string CADCInfomationControl::FirstDefaultOption(const std::string& feature) {
  std::vector<std::string> values;
  if (m_dataMgr->GetFeatureAttributeList(feature, "DefaultOption", values) != S_OK || values.empty()) return "";
  return values.front();
}

// An empty mapped option counts as absent, so the data manager's current option is used. This lets
// one mapping depend on another feature whether or not the device has answered for it in this run.
std::string CADCInfomationControl::GetMappedOrCurrentOption(const std::string& feature) {
  const auto mapped = m_options.find(feature);
  if (mapped != m_options.end() && !mapped->second.empty()) return mapped->second;
  std::string option;
  if (m_dataMgr->GetOptionString(feature, option) != S_OK) option.clear();
  return option;
}

// The first constraint entry for the option decides, and only the kind kCstHide counts as hidden.
// When the constraints cannot be collected the option is taken as visible.
bool CADCInfomationControl::IsOptionHidden(const std::string& feature, const std::string& option) {
  CCstOptionsInfo constrained;
  if (!m_dataMgr->CollectConstrainedOptions(nullptr, 0, feature, constrained)) return false;
  for (const ConstrainedOption& entry : constrained.GetOptions())
    if (entry.option == option) return entry.kind == kCstHide;
  return false;
}

void CADCInfomationControl::MapInstalledOptions(const std::vector<std::string>& names) {
  // The option "TrimmerSquareFold" had before this run, for the creep sizes.
  m_trimmerBefore.clear();
  if (m_dataMgr->GetOptionString("TrimmerSquareFold", m_trimmerBefore) != S_OK) m_trimmerBefore.clear();

  // Entries are written in list order and a later write to the same feature replaces an earlier
  // one. "HolePunchingSettings" sees this run's finisher only when "Finisher" comes before it;
  // otherwise it goes by the current option.
  for (const std::string& name : names) {
    if (name == "ROMVersion") MapRomVersion();
    else if (name == "HardDisk") PutBoolean(name, "HardDisk");
    else if (name == "RamDisk") PutBoolean(name, "RamDisk");
    else if (name == "EnvelopeTraySetting") PutIntegerIs(name, "EnvelopeTraySetting", 1);
    else if (name == "EnvelopeFuser") PutIntegerIs(name, "UseEnvelopeAsPaperType", 1);
    else if (name == "SmallSizeFeederSetting") PutIntegerIs(name, "SmallTraySetting", 1);
    else if (name == "DuplexOption") PutBoolean(name, "DuplexModule");
    else if (name == "InstalledMemory") MapInstalledMemory();
    else if (name == "SeparatorsCoversTray") PutBoolean(name, "FinisherInterposer");
    else if (name == "TrayComposition") MapTrayComposition();
    else if (name == "OffsetCatchTray") MapOffsetCatchTray();
    else if (name == "HCFTray") MapHcfTray();
    else if (name == "SideOutputTray") PutBoolean(name, "OutTraySide");
    else if (name == "Finisher") MapFinisherType();
    else if (name == "HolePunchingSettings") MapPunchHoles();
    else if (name == "BookletTray") PutBoolean(name, "FinisherBooklet");
    else if (name == "TriFoldOutputTray") PutBoolean(name, "FinisherFolder");
    else if (name == "TrimmerSquareFold") PutBoolean(name, "TrimmerSquareFold");
    else if (name == "CoilPunch") PutBoolean(name, "CoilPuncher");
    else if (name == "MaxBookletNumber") {
      int32_t value = 0;
      std::string digits;
      // At most three digits fit the option's text.
      if (ReadInteger("FinisherBookletImpression", value) && FitsDigits(value, 999, digits))
        m_options[name] = "MaxBookletNum_" + digits;
    } else if (name == "InnerOutputTray") PutBoolean(name, "OutTrayCenter2");
    else if (name == "MailboxTray") PutBoolean(name, "OutTrayMailBox");
    else if (name == "FaxModule") PutBoolean(name, "FAXUnit");
    else if (name == "FaxKit2") PutIntegerIs(name, "FAXType", 2);
    else if (name == "PhonebookExpansion") {
      int32_t value = 0;
      // The feature is a threshold on the reported maximum: 999 or more gives "True", 998 gives
      // "False".
      if (ReadInteger("FAXMaxSpeedDial", value)) m_options[name] = TrueFalse(value >= 999);
    } else if (name == "Stacker") PutBoolean(name, "OutTrayHCS");
    else if (name == "CancelGlossLimitation") PutIntegerNonZero(name, "PrintLimitedOffCoating1");
    else if (name == "RegionalPaperSetting") {
      static const char* const kRegions[] = {"Mm", "Inch", "Legal13", "Kai", "Legal"};
      int32_t value = 0;
      // The device counts from 1, the array from 0: 1 gives "Mm" and 5 gives "Legal". The range
      // check keeps other values from indexing outside the array, and they put nothing.
      if (ReadInteger("PaperSizeGroupSetting", value) && value >= 1 && value <= 5) m_options[name] = kRegions[value - 1];
    } else if (name == "SwitchPaperSize") {
      int32_t value = 0;
      if (ReadInteger("PaperSize8KSetting", value)) m_options[name] = value == 1 ? "Taiwan" : "VKR";
    } else if (name == "SpeedModeSetting") PutIntegerNonZero(name, "SpeedModeSetting");
    else if (name == "MinDigitPasscode") {
      int32_t value = 0;
      std::string digits;
      // At most two digits fit the option's text.
      if (ReadInteger("MinPasswordLength", value) && FitsDigits(value, 99, digits)) m_options[name] = digits;
    } else if (name == "SelectAccountingID") {
      int32_t value = 0;
      // 0, 1 and 2 have their own options; every other accepted value, negative ones included,
      // becomes "Both".
      if (ReadInteger("UserPromptSetting", value))
        m_options[name] = value == 0 ? "None" : value == 1 ? "UserID" : value == 2 ? "AccountID" : "Both";
    } else if (name == "NormalPaperCreepSize") MapNormalCreepSize();
    else if (name == "ThickPaperCreepSize") MapThickCreepSize();
    // Runs for every name, outside the chain above, because the mailbox names share a prefix and
    // end in a number. It returns at once for names without that prefix.
    MapMailboxPermission(name);
  }
}

void CADCInfomationControl::MapMailboxPermission(const std::string& name) {
  static const std::string kPrefix = "PermissionMailbox";
  if (name.compare(0, kPrefix.size(), kPrefix) != 0) return;
  // Comparing with the whole rebuilt name accepts exactly the suffixes 1 to 10;
  // "PermissionMailbox01" or "PermissionMailbox11" match nothing and put no option.
  for (int i = 1; i <= kMailboxPermissions; ++i) {
    if (name != kPrefix + std::to_string(i)) continue;
    int32_t bins = 0;
    // Mailbox i belongs to bit i - 1, and a set bit means "False". With bins = 5 (binary 101),
    // mailboxes 1 and 3 get "False" and mailbox 2 gets "True". The cast keeps the bit test on an
    // unsigned value.
    if (ReadInteger("MonopolyMailboxBin", bins))
      m_options[name] = TrueFalse((static_cast<uint32_t>(bins) & (1u << (i - 1))) == 0);
    return;
  }
}

// Looks for the option whose "*DdmMap:" value equals the reported megabytes exactly; there is no
// rounding to the nearest size. Without a match the feature gets no entry.
void CADCInfomationControl::MapInstalledMemory() {
  int32_t megabytes = 0;
  if (!ReadInteger("MemorySizeInMByte", megabytes)) return;
  std::vector<std::string> options;
  if (m_dataMgr->GetOptionNames("InstalledMemory", options, 0) != S_OK) return;
  for (const std::string& option : options) {
    std::vector<std::string> values;
    if (m_dataMgr->GetOptionAttributeList("InstalledMemory", option, "*DdmMap:", values) != S_OK || values.empty())
      continue;
    const std::string& text = values.front();
    // Only plain digits, ten at most, reach std::stoll, which would otherwise throw on text it
    // cannot convert or that overflows. An option with an unusable value is passed over and the
    // search goes on.
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos) continue;
    if (std::stoll(text) == megabytes) {
      m_options["InstalledMemory"] = option;
      return;
    }
  }
}

void CADCInfomationControl::MapHcfTray() {
  static const char* const kAttributes[] = {"InTrayHCF", "InTrayHCF2", "InTrayHCFA3", "InTrayHCFA3_2", "InTrayHCF3_1"};
  static const char* const kOptions[] = {"HCF1", "HCF2", "HCF1A3", "HCF2A3", "HCF1A3_31"};
  bool anyRead = false;
  // The two arrays run in parallel, so an attribute and its option must keep the same index. The
  // first attribute that is true wins and the rest are not asked: InTrayHCF false and InTrayHCF2
  // true gives "HCF2".
  for (size_t i = 0; i < std::size(kAttributes); ++i) {
    bool value = false;
    if (!ReadBoolean(kAttributes[i], value)) continue;
    anyRead = true;
    if (value) {
      m_options["HCFTray"] = kOptions[i];
      return;
    }
  }
  // Nothing the device answered leaves the feature as it is.
  if (anyRead) m_options["HCFTray"] = "None";
}

void CADCInfomationControl::MapOffsetCatchTray() {
  bool offsetCatch = false;
  bool finisher = false;
  const bool catchRead = ReadBoolean("OffsetCatch", offsetCatch);
  const bool finisherRead = ReadBoolean("Finisher", finisher);
  // Always writes an entry, unlike the Put helpers. "True" needs both answers accepted, the offset
  // catch present and the finisher absent; a failed read of either gives "False".
  m_options["OffsetCatchTray"] = TrueFalse(catchRead && offsetCatch && finisherRead && !finisher);
}

// Packs up to three dotted numbers into one comparable value: "1.2.3" becomes 65536 + 512 + 3 =
// 66051, and "1" becomes 65536. `version` is written only on success.
bool CADCInfomationControl::ParseVersionText(const std::string& text, DWORD& version) {
  if (text.empty() || text.size() > kRomLimitMaxLength) return false;
  DWORD parts[3] = {0, 0, 0};
  size_t part = 0;
  bool digits = false;
  for (char c : text) {
    if (c == '.') {
      if (!digits || ++part >= 3) return false;
      digits = false;
      continue;
    }
    if (c < '0' || c > '9') return false;
    parts[part] = parts[part] * 10 + static_cast<DWORD>(c - '0');
    // Checking after each digit keeps the part at 65535 or less before the next multiplication by
    // ten, so the DWORD cannot wrap.
    if (parts[part] > 0xFFFF) return false;
    digits = true;
  }
  if (!digits) return false;
  version = (parts[0] << 16) | (parts[1] << 8) | parts[2];
  return true;
}

// 0 stands for a missing or unreadable limit, and also for a text such as "0.0.0"; MapRomVersion
// treats them alike.
DWORD CADCInfomationControl::GetRomLimit(const std::string& option) {
  std::vector<std::string> values;
  if (m_dataMgr->GetOptionAttributeList("ROMVersion", option, "*Silvane_ROMLimit:", values) != S_OK || values.empty())
    return 0;
  DWORD limit = 0;
  return ParseVersionText(values.front(), limit) ? limit : 0;
}

void CADCInfomationControl::MapRomVersion() {
  int32_t major = 0;
  int32_t minor = 0;
  int32_t revision = 0;
  // All three parts are needed; one failed read leaves "ROMVersion" without an entry.
  if (!ReadInteger("PrinterRomVersionMajor", major) || !ReadInteger("PrinterRomVersionMinor", minor) ||
      !ReadInteger("PrinterRomVersionRevision", revision))
    return;
  const DWORD version = (static_cast<DWORD>(major) << 16) | (static_cast<DWORD>(minor) << 8) | static_cast<DWORD>(revision);
  if (version == 0) return;
  std::vector<std::string> options;
  if (m_dataMgr->GetOptionNames("ROMVersion", options, 0) != S_OK || options.empty()) return;
  // Picks the first option whose limit lies above the device's version, so the options must be
  // listed by rising limit. With limits 1.3.0 and 1.5.0 ahead of a last option, version 1.4.2
  // takes the second. A version equal to a limit moves on to the next option. The last option's
  // limit is not read, since it takes whatever is left.
  for (size_t i = 0; i + 1 < options.size(); ++i) {
    const DWORD limit = GetRomLimit(options[i]);
    // An unreadable limit ends the mapping with nothing put, because the comparison could no
    // longer tell which range the version falls in.
    if (limit == 0) return;
    if (limit > version) {
      m_options["ROMVersion"] = options[i];
      return;
    }
  }
  m_options["ROMVersion"] = options.back();
}

void CADCInfomationControl::MapFinisherType() {
  int32_t type = 0;
  if (!ReadInteger("FinisherType", type)) return;
  std::vector<std::string> options;
  bool folderRead = false;
  bool folder = false;
  // The folder is asked about only when the description lists "DFinisherFold". folderRead
  // therefore means both that the option exists and that the device answered.
  if (m_dataMgr->GetOptionNames("Finisher", options, 0) == S_OK &&
      std::find(options.begin(), options.end(), "DFinisherFold") != options.end())
    folderRead = ReadBoolean("FinisherFolder", folder);
  // A type without a case below is recorded as "None", replacing the current finisher; only a
  // failed read of the type leaves it alone.
  const char* option = "None";
  switch (type) {
    case 2: option = "BFinisher"; break;
    case 4: option = "CFinisher"; break;
    case 5: option = folderRead && folder ? "DFinisherFold" : "DFinisher"; break;
    case 6:
    case 8: option = "AFinisher"; break;
    case 7: option = "SBFinisher"; break;
    default: break;
  }
  m_options["Finisher"] = option;
  // Puts a second feature from the same answer, even if "TriFoldOutputTray" is not among the
  // requested names.
  if (folderRead) m_options["TriFoldOutputTray"] = TrueFalse(folder);
}

void CADCInfomationControl::MapPunchHoles() {
  static const char* const kAttributes[] = {"FinisherPunchHole2", "FinisherPunchHole3", "FinisherPunchHole4",
                                            "FinisherPunchHole2_4", "FinisherPunchHole2_3"};
  bool holes[5] = {};
  bool anyRead = false;
  for (size_t i = 0; i < std::size(kAttributes); ++i) {
    bool value = false;
    if (ReadBoolean(kAttributes[i], value)) {
      anyRead = true;
      holes[i] = value;
    }
  }
  // Without a single accepted answer the feature stays as it is; "None" below means that the
  // device answered and reported no punch unit.
  if (!anyRead) return;
  const bool h2 = holes[0], h3 = holes[1], h4 = holes[2], h24 = holes[3], h23 = holes[4];
  std::string option;
  // The combined units are tested first, then pairs of single ones. Holes 2 and 3 reported
  // separately give "2_3_Holes", as the combined attribute does, and 2 and 4 give "2_4_Holes". If
  // 2, 3 and 4 are all set, 3 takes precedence over 4.
  if (h24) option = "2_4_Holes";
  else if (h23) option = "2_3_Holes";
  else if (h2) option = h3 ? "2_3_Holes" : h4 ? "2_4_Holes" : "2_Holes";
  else if (h3) option = h4 ? "3_4Holes" : "3_Holes";
  else if (h4) option = "4_Holes";
  else option = "None";
  // With "CFinisher" the 2/3-hole result is replaced by "3_Holes". The finisher is the one mapped
  // earlier in this run, if there is one, else the current option.
  if (option == "2_3_Holes" && GetMappedOrCurrentOption("Finisher") == "CFinisher") option = "3_Holes";
  m_options["HolePunchingSettings"] = option;
}

void CADCInfomationControl::MapTrayComposition() {
  std::string platform;
  if (m_dataMgr->GetOptionString("pfsst_DevicePF", platform) == S_OK && platform == "Belmora") {
    DWORD count = 0;
    if (!m_interface || !IsAdcAccepted(m_interface->GetNumberOfInputTrayInfo(m_device, &count))) return;
    static const char* const kByCount[] = {"1Tray", "2Tray", "3Tray", "4Tray"};
    // On this platform the composition follows from the tray count alone, one less than the count:
    // 2 gives "1Tray" and 5 gives "4Tray". Any other count falls to the description's default.
    if (count >= 2 && count <= 5) {
      m_options["TrayComposition"] = kByCount[count - 2];
      return;
    }
    std::vector<std::string> values;
    if (m_dataMgr->GetFeatureAttributeList("TrayComposition", "DefaultOption", values) == S_OK && !values.empty())
      m_options["TrayComposition"] = values.front();
    return;
  }
  bool ex1 = false, ex2 = false, ex2hcf = false, ex3 = false, ex3hcf = false;
  // The results of these reads are ignored on purpose: a flag that cannot be read stays false, so
  // the tray counts as not installed.
  ReadBoolean("InTrayEx1", ex1);
  ReadBoolean("InTrayEx2", ex2);
  ReadBoolean("InTrayEx2HCF", ex2hcf);
  ReadBoolean("InTrayEx3", ex3);
  ReadBoolean("InTrayEx3HCF", ex3hcf);
  std::vector<std::string> listed;
  if (m_dataMgr->GetOptionNames("TrayComposition", listed, 0) != S_OK) listed.clear();
  bool threeTrayListed = false;
  // "3Tray" is usable only if the description lists it and no constraint hides it. Otherwise a
  // device reporting InTrayEx2 is given "4Tray" below.
  for (const std::string& option : listed)
    if (option == "3Tray" && !IsOptionHidden("TrayComposition", option)) threeTrayListed = true;
  std::string option;
  // Tested from the largest configuration down, so a high-capacity tray outranks the plain flags,
  // and Ex3 outranks Ex2 and Ex1. With none set the description's default is put.
  if (ex2hcf || ex3hcf) option = "4TrayHC";
  else if (ex3) option = "4Tray";
  else if (ex2) option = threeTrayListed ? "3Tray" : "4Tray";
  else if (ex1) option = "2Tray";
  else option = FirstDefaultOption("TrayComposition");
  m_options["TrayComposition"] = option;
}

void CADCInfomationControl::MapCreepSize(const char* feature, const char* attribute) {
  int32_t value = 0;
  // Goes by the trimmer option saved before this run, not by a "TrimmerSquareFold" entry put
  // during it. If that was not "True", or the value cannot be read, the feature gets its default.
  if (m_trimmerBefore == "True" && ReadInteger(attribute, value))
    m_options[feature] = std::to_string(value);
  else
    m_options[feature] = FirstDefaultOption(feature);
}

void CADCInfomationControl::MapNormalCreepSize() {
  MapCreepSize("NormalPaperCreepSize", "TrimmingShiftValueStationaryPaper");
}

void CADCInfomationControl::MapThickCreepSize() { MapCreepSize("ThickPaperCreepSize", "TrimmingShiftValueThickPaper"); }

}  // namespace Qvpf
