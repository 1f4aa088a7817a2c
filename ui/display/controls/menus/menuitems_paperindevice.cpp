/*
 * Lists the papers that the device reports for its trays as menu items, and applies a tray's size,
 * type and color when its item is chosen. BuildItems sets the feature names first, since
 * collecting, comparing and applying use them. CollectTrays then fills m_trays and CreateItems
 * adds the items in the same order, which HandleCommand relies on to turn a command id back into a
 * record. A custom size is held as the option SpecifySize plus two numbers, which are divided by
 * 100 for the page options.
 */
#include "ui/display/controls/menus/menuitems_paperindevice.h"

#include <algorithm>
#include <climits>

#include "framework/constraint/cstrecords.h"
#include "framework/datamgr/idatamgr.h"
#include "framework/rules/finishingrules.h"
#include "framework/util/strutil.h"
#include "ui/display/controls/traytexts.h"
#include "ui/system/bidicommunication.h"

namespace Qvpf {
namespace {

constexpr char kSizePrefix[] = "*Size:";
constexpr char kCustomSize[] = "SpecifySize";
constexpr char kUndefined[] = "*Undefined";
// Kinds of constrained options: a disabled one greys the tray's item, a hidden one keeps the tray
// out of the list.
constexpr int32_t kConstraintDisabled = 8;
constexpr int32_t kConstraintHidden = 9;

// One decimal dimension of a reported custom size: plain digits that fit a
// signed 32-bit value.
bool ParseDimension(const std::string& text, int32_t& value) {
  // Values above 2147483647 are refused before the cast, so a dimension never turns negative. On
  // failure the caller's value stays unchanged.
  DWORD parsed = 0;
  if (text.empty() || !ParseUnsigned(text.c_str(), parsed) || parsed > static_cast<DWORD>(INT32_MAX)) return false;
  value = static_cast<int32_t>(parsed);
  return true;
}

// The display name of an option; false when it cannot be read or is
// "unknown" (the device reported a paper the description has no name for).
bool KnownName(IDataMgr* dataMgr, const std::string& feature, const std::string& option, WString& name) {
  name.clear();
  if (!dataMgr->GetOptionDisplayNameString(feature, option, name) || name == WSTR("unknown")) {
    name.clear();
    return false;
  }
  return true;
}

// The comma goes only between two texts that exist: Letter and Plain give "Letter, Plain", and
// Letter alone stays "Letter".
void Append(WString& text, const WString& part) {
  if (part.empty()) return;
  if (!text.empty()) text += WSTR(", ");
  text += part;
}

}  // namespace

// The name is stored under the option's own name plus a suffix, so Custom1 is looked up as
// Custom1_CustomName. An empty name counts as none, and the callers then fall back to the display
// name.
bool GetCustomName(IDataMgr* dataMgr, const std::string& option, WString& name) {
  name.clear();
  if (dataMgr == nullptr || FAILED(dataMgr->GetOptionWide(option + "_CustomName", name))) {
    name.clear();
    return false;
  }
  return !name.empty();
}

WString StripBracketPart(IDataMgr* dataMgr, const WString& text, UINT stringId) {
  // StripBracketedText edits its argument in place, so it gets a copy.
  WString stripped = text;
  StripBracketedText(stripped, stringId, dataMgr);
  return stripped;
}

void CMenuItems_PaperInDevice::BuildItems() {
  // When this check fails no item is added, and the entry takes up no command id.
  if (!IsBidiCommunicationOn(m_dataMgr)) return;
  SetFeatureNames();
  CollectTrays();
  CreateItems();
}

void CMenuItems_PaperInDevice::SetFeatureNames() {
  m_sizeFeature = "PaperSize";
  m_colorFeature = "PaperColor";
  m_typeFeature = "PaperType";
}

void CMenuItems_PaperInDevice::CollectTrays() {
  m_trays.clear();
  std::vector<std::string> bins;
  if (FAILED(m_dataMgr->GetOptionNames("InputBin", bins, 0))) return;
  std::vector<std::string> hiddenBins, hiddenSizes, hiddenColors, hiddenTypes;
  CollectOptionsOfKind("InputBin", hiddenBins, kConstraintHidden);
  CollectOptionsOfKind(m_sizeFeature, hiddenSizes, kConstraintHidden);
  CollectOptionsOfKind(m_colorFeature, hiddenColors, kConstraintHidden);
  CollectOptionsOfKind(m_typeFeature, hiddenTypes, kConstraintHidden);
  // Counts the bins in option order, leaving out the skipped ones: for Auto, Tray1, Bypass, Tray2
  // it is 1 at Tray1, 2 at Bypass and 3 at Tray2. MapTrayNumber turns it into the number used in
  // the tray's keys.
  DWORD counter = 1;
  for (const std::string& bin : bins) {
    if (bin == "Auto" || bin == "Auto_Type_Color" || ListContains(bin, hiddenBins)) continue;
    // The bypass tray takes a number but shows no paper.
    if (bin != "Bypass") {
      TrayPaperRecord record;
      // ReadTray has to come first, because the other two tests use the fields it fills. Of
      // several trays with the same display text only the first is kept, so the menu shows no
      // paper twice.
      if (ReadTray(MapTrayNumber(m_dataMgr, counter), record) && !IsTrayConstrained(record, hiddenSizes, hiddenTypes, hiddenColors) &&
          std::none_of(m_trays.begin(), m_trays.end(),
                       [&](const TrayPaperRecord& kept) { return kept.displayText == record.displayText; }))
        m_trays.push_back(std::move(record));
    }
    ++counter;
  }
}

void CMenuItems_PaperInDevice::CollectOptionsOfKind(const std::string& feature, std::vector<std::string>& options,
                                                     int32_t kind) {
  options.clear();
  CCstOptionsInfo constrained;
  // The list is already cleared, so a failed query yields no options and constrains no tray.
  if (!m_dataMgr->CollectConstrainedOptions(nullptr, 0, feature, constrained)) return;
  for (const ConstrainedOption& option : constrained.GetOptions())
    if (option.kind == kind) options.push_back(option.option);
}

bool CMenuItems_PaperInDevice::IsTrayConstrained(const TrayPaperRecord& record, const std::vector<std::string>& sizes,
                                                 const std::vector<std::string>& types,
                                                 const std::vector<std::string>& colors) {
  // One match is enough: a tray with an allowed size and type but a listed color is constrained.
  return ListContains(record.sizeOption, sizes) || ListContains(record.typeOption, types) ||
         ListContains(record.colorOption, colors);
}

bool CMenuItems_PaperInDevice::ListContains(const std::string& text, const std::vector<std::string>& list) {
  return std::find(list.begin(), list.end(), text) != list.end();
}

bool CMenuItems_PaperInDevice::IsCurrentTray(const TrayPaperRecord& record) {
  if (!HasCurrentOption(m_dataMgr, m_sizeFeature, record.sizeOption) ||
      !HasCurrentOption(m_dataMgr, m_typeFeature, record.typeOption) ||
      !HasCurrentOption(m_dataMgr, m_colorFeature, record.colorOption))
    return false;
  if (record.sizeOption != kCustomSize) return true;
  // The record's numbers are 100 times finer than the page options: a customWidth of 210000
  // matches a CustomPageWidth of 2100. The division drops the remainder, so 210099 matches too.
  int32_t width = 0, length = 0;
  return SUCCEEDED(m_dataMgr->GetOptionInt("CustomPageWidth", width)) &&
         SUCCEEDED(m_dataMgr->GetOptionInt("CustomPageLength", length)) && width == record.customWidth / 100 &&
         length == record.customLength / 100;
}

bool CMenuItems_PaperInDevice::ApplyTrayPaper(const TrayPaperRecord& record) {
  // The dimensions are written first, so the page options already hold the tray's numbers when the
  // change to SpecifySize is resolved.
  if (record.sizeOption == kCustomSize) {
    if (FAILED(m_dataMgr->SetOptionInt("CustomPageWidth", record.customWidth / 100)) ||
        FAILED(m_dataMgr->SetOptionInt("CustomPageLength", record.customLength / 100)))
      return false;
  }
  // Size, type and color are changed in this order, and a refused change skips those after it.
  return ChangeOption(m_sizeFeature, record.sizeOption) && ChangeOption(m_typeFeature, record.typeOption) &&
         ChangeOption(m_colorFeature, record.colorOption);
}

bool CMenuItems_PaperInDevice::ChangeOption(const std::string& feature, const std::string& option) {
  return m_dataMgr->ResolveOptionChange(feature, option, m_dataMgr->GetCstHandler());
}

bool CMenuItems_PaperInDevice::ReadTray(DWORD trayNumber, TrayPaperRecord& record) {
  // The keys hold what the device reported: each value is bounded by its
  // key's "*MaxLength:" when the description gives one.
  auto read = [&](const char* prefix, std::string& value) {
    const std::string key = MakeTrayKey(prefix, trayNumber);
    // An empty value counts as not reported, and one missing value drops the whole tray.
    if (FAILED(m_dataMgr->GetOptionString(key, value)) || value.empty()) return false;
    std::vector<std::string> limit;
    DWORD maxLength = 0;
    // With a limit of 20, a value of 20 bytes passes and one of 21 fails. A limit that does not
    // parse is ignored.
    if (SUCCEEDED(m_dataMgr->GetFeatureAttributeList(key, "*MaxLength:", limit)) && !limit.empty() &&
        ParseUnsigned(limit.front().c_str(), maxLength) && value.size() > maxLength)
      return false;
    return true;
  };
  if (!read("PaperSize_Tray", record.sizeOption) || !read("PaperColor_Tray", record.colorOption) ||
      !read("PaperType_Tray", record.typeOption))
    return false;
  // A custom size arrives as text: in *Size:210000,297000 the colon is at index 5 and the comma at
  // 12, which gives 210000 and 297000. The option then becomes SpecifySize, the name the later
  // comparisons use.
  if (record.sizeOption.rfind(kSizePrefix, 0) == 0) {
    const size_t colon = record.sizeOption.find(':');
    const size_t comma = record.sizeOption.find(',');
    if (colon == std::string::npos || comma == std::string::npos || comma < colon) return false;
    if (!ParseDimension(record.sizeOption.substr(colon + 1, comma - colon - 1), record.customWidth) ||
        !ParseDimension(record.sizeOption.substr(comma + 1), record.customLength))
      return false;
    record.sizeOption = kCustomSize;
  }
  WString size, color, type;
  // An option without a known name is only left out of the text; the tray is still listed with its
  // other parts.
  record.displayText.clear();
  if (GetSizeText(record, size)) Append(record.displayText, size);
  if (GetColorText(record.colorOption, color)) Append(record.displayText, color);
  if (GetTypeText(record.typeOption, type)) Append(record.displayText, type);
  return IsTrayDefined(record);
}

std::string CMenuItems_PaperInDevice::MakeTrayKey(const std::string& prefix, DWORD number) {
  return prefix + std::to_string(number);
}

bool CMenuItems_PaperInDevice::GetSizeText(const TrayPaperRecord& record, WString& text) {
  text.clear();
  if (record.sizeOption == kCustomSize) {
    // Puts the text that ReadTray took apart back together, as the formatter works from the
    // reported form.
    const std::string reported =
        kSizePrefix + std::to_string(record.customWidth) + "," + std::to_string(record.customLength);
    return FormatTrayPaperDimension(reported, text, m_dataMgr);
  }
  if (!KnownName(m_dataMgr, m_sizeFeature, record.sizeOption, text)) return false;
  text = StripBracketPart(m_dataMgr, text, kPaperSizeBracketString);
  return true;
}

bool CMenuItems_PaperInDevice::GetTypeText(const std::string& typeOption, WString& text) {
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  if (typeOption.rfind("Custom", 0) == 0 && GetCustomName(m_dataMgr, typeOption, text)) return true;
  if (!KnownName(m_dataMgr, m_typeFeature, typeOption, text)) return false;
  text = StripBracketPart(m_dataMgr, text, kPaperTypeBracketString);
  return true;
}

bool CMenuItems_PaperInDevice::GetColorText(const std::string& colorOption, WString& text) {
  if (colorOption.rfind("Custom", 0) == 0 && GetCustomName(m_dataMgr, colorOption, text)) return true;
  return KnownName(m_dataMgr, m_colorFeature, colorOption, text);
}

bool CMenuItems_PaperInDevice::IsTrayDefined(const TrayPaperRecord& record) {
  return record.sizeOption != kUndefined && record.colorOption != kUndefined && record.typeOption != kUndefined;
}

void CMenuItems_PaperInDevice::CreateItems() {
  // Trays with hidden options are already gone, so only disabled ones matter here. The check mark
  // is set separately, so the current tray can be both grey and checked.
  std::vector<std::string> sizes, types, colors;
  CollectOptionsOfKind(m_sizeFeature, sizes, kConstraintDisabled);
  CollectOptionsOfKind(m_typeFeature, types, kConstraintDisabled);
  CollectOptionsOfKind(m_colorFeature, colors, kConstraintDisabled);
  for (TrayPaperRecord& record : m_trays) {
    UINT state = IsTrayConstrained(record, sizes, types, colors) ? (MFS_DISABLED | MFS_GRAYED) : 0;
    if (IsCurrentTray(record)) state |= MFS_CHECKED;
    // The item points into the record's text, so m_trays must stay unchanged while the items are
    // in use.
    AddItem(MIIM_STATE | MIIM_ID | MIIM_TYPE, MFT_STRING, state, record.displayText.data());
  }
}

bool CMenuItems_PaperInDevice::HandleCommand(WORD commandId) {
  if (!OwnsCommand(commandId)) return false;
  // Each tray has one item and there are no separators, so the offset is the index: with a first
  // id of 5, command 7 means m_trays[2].
  const size_t index = static_cast<size_t>(commandId - m_firstCommandId);
  if (index >= m_trays.size()) return false;
  return ApplyTrayPaper(m_trays[index]);
}

}  // namespace Qvpf
