/*
 * Turns the current option settings of a device into the numbers and names used for trays, booklet
 * sheets, staples, punch holes, folds and paper sizes. The functions keep no state: each reads the
 * options it needs through the manager it is given, and only SetMailboxOutputBin writes any back.
 * Booklet sizes come from two pair tables chosen by IsA3Device, and staple and punch positions
 * depend on the orientation after N-up. Paper codes are translated both ways, with separate number
 * ranges for spooler sizes and user forms.
 */
#include "framework/rules/finishingrules.h"

#include <array>
#include <utility>
#include <vector>

#include "framework/description/descriptionutil.h"
#include "framework/rules/ruleread.h"
#include "framework/util/strutil.h"

namespace Qvpf {

using rules::OptionOf;
using rules::ReadOption;

namespace {

using SizePair = std::pair<const char*, const char*>;

// Each row is a paper and the output size it may be combined with. A paper stands in one row only,
// so A4 is paired here with A3 and with nothing else.
constexpr std::array<SizePair, 8> kA3BookletPairs{{{"A3", "A3"},
                                                   {"A4", "A3"},
                                                   {"A5", "A4"},
                                                   {"B4", "B4"},
                                                   {"B5", "B4"},
                                                   {"Tabloid", "Tabloid"},
                                                   {"Letter", "Tabloid"},
                                                   {"Statement", "Letter"}}};
// The smaller table pairs A4 and Letter with themselves. A3, B4, B5 and Tabloid have no row, so
// booklet selection treats them as unsupported papers.
constexpr std::array<SizePair, 4> kA4BookletPairs{
    {{"A4", "A4"}, {"A5", "A4"}, {"Letter", "Letter"}, {"Statement", "Letter"}}};

template <size_t N>
bool HasPair(const std::array<SizePair, N>& table, const std::string& paper, const std::string& output) {
  for (const SizePair& row : table) {
    if (paper == row.first && output == row.second) return true;
  }
  return false;
}

template <size_t N>
bool HasPaper(const std::array<SizePair, N>& table, const std::string& paper) {
  for (const SizePair& row : table) {
    if (paper == row.first) return true;
  }
  return false;
}

bool IsPortraitSheet(IDeviceModelMgr* manager) { return GetEffectiveOrientation(manager) == "Portrait"; }

// A "*DdmMap:" value as a number: decimal digits, or "0x"/"0X" and hex
// digits. Anything else (empty, signs, trailing text, overflow) is no value.
bool ParseDdmValue(const std::string& text, DWORD& value) {
  // The length test sends a bare "0x" to the decimal parser instead of passing an empty string to
  // ParseHex.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    return ParseHex(text.c_str() + 2, value);
  }
  if (text.empty()) return false;
  return ParseUnsigned(text.c_str(), value);
}

// The first "*DdmMap:" value of a "PaperSize" option; false when the option
// has none or it is not a number.
bool FirstDdmValue(IDeviceModelMgr* manager, const std::string& option, DWORD& value) {
  std::vector<std::string> values;
  if (manager->GetOptionAttributeList("PaperSize", option, "*DdmMap:", values) != S_OK || values.empty()) {
    return false;
  }
  return ParseDdmValue(values.front(), value);
}

bool ReadGroup(IDeviceModelMgr* manager, DWORD group, std::vector<std::string>& names) {
  names.clear();
  return manager->GetOptionNames("PaperSize", names, group) == S_OK;
}

std::string DdmText(DWORD value) { return IntToString(static_cast<LONG>(value)); }

}  // namespace

// Without a readable TrayComposition the index comes back unchanged, 0 included; the change from 0
// to 1 applies only once a composition is known.
DWORD MapTrayNumber(IDataMgr* data, DWORD index) {
  std::string composition;
  if (!ReadOption(data, "TrayComposition", composition)) return index;
  if (index == 0) return 1;
  if (composition == "4TrayHC") {
    // The high-capacity tray takes the numbers 3 and 4, so every index from
    // 3 on moves up by two; indexes 4 and 5 stay on different trays.
    return index >= 3 ? index + 2 : index;
  }
  // Other compositions leave out number 5: index 4 stays 4 and index 5 becomes 6.
  return index >= 5 ? index + 1 : index;
}

// A device counts as A3 unless the option reads exactly "False", so one that lacks the option gets
// the A3 table.
bool IsA3Device(IDeviceModelMgr* manager) {
  std::string value;
  if (!ReadOption(manager, "pfsst_A3Device", value)) return true;
  return value != "False";
}

bool IsSupportedBookletPair(IDeviceModelMgr* manager, const std::string& paper, const std::string& output) {
  return IsA3Device(manager) ? HasPair(kA3BookletPairs, paper, output) : HasPair(kA4BookletPairs, paper, output);
}

bool SelectBookletPaperSize(IDeviceModelMgr* manager, const std::string& paper, const std::string& output,
                            std::string& size) {
  const bool a3 = IsA3Device(manager);
  const std::string fitToNewPage = OptionOf(manager, "BookletFitToNewPage");
  // With fitting on and a real output size, the paper is kept only if the pair is in the table. On
  // an A3 device, A4 with output A3 gives A4, while A4 with output Letter gives Letter.
  if (fitToNewPage != "Off" && output.find("PaperFromTray") == std::string::npos) {
    size = IsSupportedBookletPair(manager, paper, output) ? paper : output;
    return true;
  }
  // From here the output size plays no part: a paper with a row in the device's table is used as
  // it is, and any other gets the country's default below.
  if (a3 ? HasPaper(kA3BookletPairs, paper) : HasPaper(kA4BookletPairs, paper)) {
    size = paper;
    return true;
  }
  if (IsLetterPaperCountry()) {
    size = a3 ? "Tabloid" : "Letter";
  } else {
    size = a3 ? "A3" : "A4";
  }
  return true;
}

bool GetBookletSheetSize(IDeviceModelMgr* manager, const std::string& paper, const std::string& output,
                         std::string& size) {
  const bool result = SelectBookletPaperSize(manager, paper, output, size);
  if (manager == nullptr) return result;
  std::string capability;
  // Only an explicit "False" replaces the size; an attribute that cannot be read leaves it alone.
  // The replacement is A4 on A3 devices too.
  if (size == "Tabloid" || size == "Letter") {
    if (manager->GetGlobalAttributeString("*CapSupport_PSSignatureSizeTabloid:", capability) == S_OK &&
        capability == "False") {
      size = "A4";
    }
  } else if (size == "Statement") {
    if (manager->GetGlobalAttributeString("*CapSupport_PSSignatureSizeLetter:", capability) == S_OK &&
        capability == "False") {
      size = "A4";
    }
  }
  return result;
}

std::string GetEffectiveOrientation(IDeviceModelMgr* manager) {
  const bool portrait = OptionOf(manager, "Orientation") == "Portrait";
  const std::string nUp = OptionOf(manager, "MultipleUp");
  // The listed layouts keep the sheet's orientation and any other value turns it: Portrait with
  // "2Up" gives Landscape. An Orientation other than "Portrait" counts as landscape.
  const bool keepsOrientation = nUp == "None" || nUp == "4Up" || nUp == "9Up" || nUp == "16Up";
  if (keepsOrientation) return portrait ? "Portrait" : "Landscape";
  return portrait ? "Landscape" : "Portrait";
}

int32_t GetMixSizeStaplePosition(IDeviceModelMgr* manager) {
  std::string staple;
  if (!ReadOption(manager, "StapleInMenu", staple)) return 0;
  // This test comes before those for "Off", so the fold-and-staple type gives 11 even when the
  // staple option is off.
  if (OptionOf(manager, "FoldingType") == "BiFoldAndStapleMultiple") return 11;
  // With mixed sizes the position options are not read; only the staple kind decides between 9 and
  // 10.
  if (OptionOf(manager, "EnableMixSizePrint") != "False") {
    if (staple == "Off") return 0;
    return staple == "Staple1" ? 9 : 10;
  }
  if (staple == "Off") return 0;

  const bool portrait = IsPortraitSheet(manager);
  // In the option names the part after P_ belongs to the first code and the part after L_ to the
  // second. TL is 2, TR 4, BR 6 and BL 8 throughout, so "P_TL_L_TR" gives 2 in portrait and 4 in
  // landscape.
  auto pick = [portrait](int32_t p, int32_t l) { return portrait ? p : l; };
  if (staple == "Staple1") {
    const std::string one = OptionOf(manager, "1Staple");
    if (one == "P_TL_L_TL") return pick(2, 2);
    if (one == "P_TL_L_TR") return pick(2, 4);
    if (one == "P_BL_L_TL") return pick(8, 2);
    if (one == "P_TR_L_BR") return pick(4, 6);
    return pick(6, 8);
  }
  const std::string two = OptionOf(manager, "2Staple");
  if (staple == "Staple2") {
    if (two == "P_L_L_T") return pick(1, 3);
    if (two == "P_T_L_R") return pick(3, 5);
    if (two == "P_B_L_L") return pick(7, 1);
    return pick(5, 7);
  }
  // Any remaining staple kind uses the same four position names with its own codes 12 to 15. An
  // unlisted position takes the last line, as in the branches above.
  if (two == "P_L_L_T") return pick(12, 13);
  if (two == "P_T_L_R") return pick(13, 14);
  if (two == "P_B_L_L") return pick(15, 12);
  return pick(14, 15);
}

int32_t GetMixSizePunchPosition(IDeviceModelMgr* manager) {
  std::string punch;
  if (!ReadOption(manager, "PunchHoleInMenu", punch)) return 0;
  if (OptionOf(manager, "EnableMixSizePrint") == "True" && punch != "None") return 5;
  if (punch == "None") return 0;
  const bool portrait = IsPortraitSheet(manager);
  // The punch edge follows the "2Staple" option, so a new value there must be handled here as well
  // as in GetMixSizeStaplePosition. "P_B_L_L" gives 4 in portrait and 1 in landscape.
  const std::string two = OptionOf(manager, "2Staple");
  if (two == "P_L_L_T") return portrait ? 1 : 2;
  if (two == "P_T_L_R") return portrait ? 2 : 3;
  if (two == "P_B_L_L") return portrait ? 4 : 1;
  return portrait ? 3 : 4;
}

int32_t GetMixSizeFoldingType(IDeviceModelMgr* manager) {
  // The half-sheet Z-fold is tested first and hides whatever FoldingType says.
  if (OptionOf(manager, "ZFoldHalfSheet") == "On") {
    return OptionOf(manager, "EnableMixSizePrint") == "True" ? 6 : 1;
  }
  const std::string folding = OptionOf(manager, "FoldingType");
  if (folding == "BiFoldSingleInside" || folding == "BiFoldSingleOutside") return 4;
  // "BiFoldMutiple" is the option's name in the description, spelled so.
  if (folding == "BiFoldMutiple" || folding == "BiFoldAndStapleMultiple") return 5;
  if (folding == "CTriFoldSingleInside" || folding == "CTriFoldSingleOutside") return 3;
  if (folding == "ZTriFoldSingleInside" || folding == "ZTriFoldSingleOutside") return 2;
  return 0;
}

std::string GetDdmMapValue(IDeviceModelMgr* manager, const std::string& option) {
  if (option == "NotDefined" || manager == nullptr) return "0";
  std::vector<std::string> group;
  DWORD value = 0;

  // The groups are searched in the order fixed, spooler, user forms, so a name found in two of
  // them gets the code of the earlier one. A group that cannot be read ends the search with "0".
  if (!ReadGroup(manager, kPaperGroupFixed, group)) return "0";
  for (const std::string& name : group) {
    if (name != option) continue;
    // A fixed size without a usable code is reported like a size the
    // application interface does not know.
    return FirstDdmValue(manager, option, value) ? DdmText(value) : "256";
  }

  if (!ReadGroup(manager, kPaperGroupSpooler, group)) return "0";
  for (size_t k = 0; k < group.size(); ++k) {
    // The code is the position in the group, so the third spooler size gives "20002". It names the
    // same size only while the group keeps its order.
    if (group[k] == option) return std::to_string(20000 + k);
  }
  if (!ReadGroup(manager, kPaperGroupUserForms, group)) return "0";
  for (size_t k = 0; k < group.size(); ++k) {
    if (group[k] == option) return std::to_string(10000 + k);
  }

  return FirstDdmValue(manager, option, value) ? DdmText(value) : "256";
}

std::string FindPaperSizeByDdmMap(IDeviceModelMgr* manager, const std::string& code) {
  const std::string notDefined = "NotDefined";
  DWORD v = 0;
  if (manager == nullptr || !ParseUnsigned(code.c_str(), v) || v == 0) return notDefined;

  std::vector<std::string> group;
  // Reverses the numbering of GetDdmMapValue: 20002 is index 2 of the spooler group. An index
  // beyond the group is not an error; the whole number is then looked up among the fixed sizes.
  if (v >= 10000) {
    const DWORD selector = v >= 20000 ? kPaperGroupSpooler : kPaperGroupUserForms;
    const DWORD index = v - (v >= 20000 ? 20000 : 10000);
    if (!ReadGroup(manager, selector, group)) return notDefined;
    if (index < group.size()) return group[index];
  }

  if (!ReadGroup(manager, kPaperGroupFixed, group)) return notDefined;
  for (const std::string& name : group) {
    std::vector<std::string> values;
    if (manager->GetOptionAttributeList("PaperSize", name, "*DdmMap:", values) != S_OK || values.empty()) continue;
    const std::string& text = values.front();
    DWORD candidate = 0;
    // Comparing numbers instead of text lets a stored "0x9" match the code "9".
    const bool parsed = (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
                            ? ParseHex(text.c_str() + 2, candidate)
                            : ParseUnsigned(text.c_str(), candidate);
    if (parsed && candidate == v) return name;
  }
  return notDefined;
}

bool SetMailboxOutputBin(IDeviceModelMgr* manager, const std::string& mailbox) {
  std::string specify;
  if (!ReadOption(manager, "SpecifyMailboxBin", specify) || specify != "System") return false;
  const std::string method = OptionOf(manager, "OutputMethod");
  const std::string bin = OptionOf(manager, "OutputBin");

  if (mailbox == method || mailbox.find("MailBin") == std::string::npos) return false;
  const bool fromMailbox = method.find("MailBin") != std::string::npos;
  // A job that is not yet going to a mailbox is redirected only from the top or center tray; any
  // other bin is left as it is.
  if (!fromMailbox && bin != "TopTray" && bin != "CenterTray") return false;

  if (manager->SetOptionString("OutputMethod", mailbox) != S_OK) return false;
  std::string outputBin = mailbox;
  // The "MailBin" test above guarantees at least seven characters, so index 3 exists.
  outputBin[3] = 'n';  // "MailBin3" -> "MainBin3"
  return manager->SetOptionString("OutputBin", outputBin) == S_OK;
}

}  // namespace Qvpf
