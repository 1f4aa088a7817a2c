// Tray papers: each tray's answer as the size, direction, type, colour,
// width and length settings of its tray number.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "framework/rules/settingsqueries.h"
#include "framework/util/strutil.h"
#include "platform/wstring.h"
#include "ui/adc/adcinfocontrol.h"

namespace Qvpf {

namespace {

// Translates what the device reports for each input tray into option texts keyed by feature and
// tray number. MapTrayPapers drives the work: it clears the stored custom names, fetches one
// record per tray and passes it to the size, type and colour lookups, whose results go into the
// caller's map. User-given paper names take another path, straight into the data manager. Tray
// numbering depends on "TrayComposition", so the installed options should be mapped first if this
// run's composition is to count.
constexpr int32_t kSizeTolerance = 1000;
constexpr const char* kUndefinedOption = "*Undefined";
constexpr const char* kSizePrefix = "*Size:";
// A zero-based index, so the fifth record is the one left out. TrayNumberOf relies on this to keep
// its numbers distinct.
constexpr DWORD kSkippedTrayIndex = 4;
// Tray indexes are 16-bit.
constexpr DWORD kMaxTrayCount = 0x10000;

// These must match the names MapMediaName builds from a table option plus "_CustomName"; a custom
// row added to a table needs its feature here, or an old name would survive the next run.
const char* const kCustomNameFeatures[] = {
    "Custom01_CustomName",           "Custom02_CustomName",           "Custom03_CustomName",
    "Custom04_CustomName",           "Custom05_CustomName",           "Custom_PaperType01_CustomName",
    "Custom_PaperType02_CustomName", "Custom_PaperType03_CustomName", "Custom_PaperType04_CustomName",
    "Custom_PaperType05_CustomName",
};

// A decimal text of a whole number (an optional sign and digits).
bool ParseDimension(const std::string& text, int64_t& value) {
  // Eleven characters hold a sign and ten digits, which always fits int64_t, so strtoll cannot
  // overflow.
  if (text.empty() || text.size() > 11) return false;
  size_t start = text[0] == '-' || text[0] == '+' ? 1 : 0;
  if (start == text.size() || text.find_first_not_of("0123456789", start) != std::string::npos) return false;
  value = std::strtoll(text.c_str(), nullptr, 10);
  return true;
}

// Normally indexes 0 to 3 are trays 1 to 4 and index 5 is tray 7. With the high-capacity
// composition indexes 2 and 3 become trays 5 and 6 instead. Index 4 would also give 6, but the
// caller skips it, so no two records share a number.
DWORD TrayNumberOf(DWORD index, bool highCapacity) {
  const DWORD k = index + 1;
  if (highCapacity) return k <= 2 ? k : k <= 4 ? k + 2 : k + 1;
  return k <= 4 ? k : k + 1;
}

}  // namespace

// Names are compared whole and case-sensitively, so each "(reverse)" variant needs its own row. A
// device name without a row is still looked up in the description by FindOptionBySilvaneName.
const std::vector<CADCInfomationControl::MediaOptionRow>& CADCInfomationControl::MediaTypeOptionTable() {
  static const std::vector<MediaOptionRow> table = {
      {"", "None"},
      {"fineQuality", "Bond"},
      {"fineQuality(reverse)", "BondBackside"},
      {"fineQuality(heavyWeight2)", "FineThick2"},
      {"stationery", "Plain"},
      {"stationeryS1", "PlainS1"},
      {"reverse", "PlainBackside"},
      {"stationeryS1(reverse)", "PlainBacksideS1"},
      {"recycled", "Recycled"},
      {"recycledS1", "RecycledS1"},
      {"recycled(reverse)", "RecycledBackside"},
      {"lightWeight", "Thin"},
      {"heavyWeight", "Thick1"},
      {"heavyWeight(reverse)", "Thick1Backside"},
      {"heavyWeightS1", "Thick1S1"},
      {"heavyWeightA", "Thick1A"},
      {"heavyWeightA(reverse)", "Thick1ABackside"},
      {"heavyWeightB", "Thick1B"},
      {"heavyWeightB(reverse)", "Thick1BBackside"},
      {"heavyWeightC", "Thick1C"},
      {"heavyWeightC(reverse)", "Thick1CBackside"},
      {"heavyWeightS", "Thick1S"},
      {"heavyWeightS(reverse)", "Thick1SBackside"},
      {"heavyWeight2", "Thick2"},
      {"heavyWeight2(reverse)", "Thick2Backside"},
      {"heavyWeight2S1", "Thick2S1"},
      {"heavyWeight2A", "Thick2A"},
      {"heavyWeight2A(reverse)", "Thick2ABackside"},
      {"heavyWeight2B", "Thick2B"},
      {"heavyWeight2B(reverse)", "Thick2BBackside"},
      {"heavyWeight2C", "Thick2C"},
      {"heavyWeight2C(reverse)", "Thick2CBackside"},
      {"heavyWeight2D", "Thick2D"},
      {"heavyWeight2D(reverse)", "Thick2DBackside"},
      {"heavyWeight2S", "Thick2S"},
      {"heavyWeight2S(reverse)", "Thick2SBackside"},
      {"heavyWeight3", "Thick3"},
      {"heavyWeight3(reverse)", "Thick3Backside"},
      {"heavyWeight1F", "Thick_F"},
      {"heavyWeightFA", "Thick_FA"},
      {"heavyWeightFB", "Thick_FB"},
      {"heavyWeightFC", "Thick_FC"},
      {"heavyWeightFS", "Thick_FS"},
      {"transparency", "OHP"},
      {"pre-punched", "Punched"},
      {"letterhead", "LetterHead"},
      {"preprinted", "PrePrinted"},
      {"labels", "Label"},
      {"labels1", "Label1"},
      {"labels2", "Label2"},
      {"labels3", "Label3"},
      {"tabHeavyWeight1", "Tab1"},
      {"tabHeavyWeight2", "Tab2"},
      {"coated", "Coated1"},
      {"coated(reverse)", "Coated1Backside"},
      {"coatedA", "Coated1A"},
      {"coatedB", "Coated1B"},
      {"coated2", "Coated2"},
      {"coated2(reverse)", "Coated2Backside"},
      {"coated3", "Coated3"},
      {"coated3(reverse)", "Coated3Backside"},
      {"coated1F", "Coated_F"},
      {"tackFilm", "TackFilm"},
      {"envelope", "Envelope"},
      {"postCard", "Hagaki"},
      {"postCard(reverse)", "HagakiBackside"},
      {"xxxxx", "Glossy"},
      {"customPaper", "Custom_PaperType01"},
      {"customPaper2", "Custom_PaperType02"},
      {"customPaper3", "Custom_PaperType03"},
      {"customPaper4", "Custom_PaperType04"},
      {"customPaper5", "Custom_PaperType05"},
      {"preprintedS1", "PlainS1_PrePrinted"},
      {"preprintedLightWeight", "Thin_PrePrinted"},
      {"preprintedHeavyWeight1", "Thick1_PrePrinted"},
      {"preprintedHeavyWeight2", "Thick2_PrePrinted"},
      {"preprintedHeavyWeight1S1", "Thick1S1_PrePrinted"},
      {"preprintedHeavyWeight2S1", "Thick2S1_PrePrinted"},
      {"other", "Other"},
  };
  return table;
}

const std::vector<CADCInfomationControl::MediaOptionRow>& CADCInfomationControl::MediaColorOptionTable() {
  static const std::vector<MediaOptionRow> table = {
      {"white", "White"},       {"blue", "Blue"},       {"yellow", "Yellow"},   {"green", "Green"},
      {"pink", "Pink"},         {"transparent", "Clear"}, {"ivory", "Ivory"},   {"gray", "Gray"},
      {"buff", "Buff"},         {"goldenrod", "Goldenrod"}, {"red", "Red"},     {"orange", "Orange"},
      {"custom1", "Custom01"},  {"custom2", "Custom02"}, {"custom3", "Custom03"}, {"custom4", "Custom04"},
      {"custom5", "Custom05"},  {"other", "Other"},     {"xxxxx", "Auto"},
  };
  return table;
}

bool CADCInfomationControl::IsUsableDeviceText(const char* field, size_t size, std::string& text) {
  // The search is bounded by the field size, so a field filled to its last byte without a
  // terminator is refused, not read past its end.
  const void* end = std::memchr(field, '\0', size);
  if (end == nullptr) return false;
  const size_t length = static_cast<size_t>(static_cast<const char*>(end) - field);
  for (size_t i = 0; i < length; ++i) {
    // The unsigned cast matters: with a signed char, bytes from 0x80 up would be negative and fail
    // the test below, refusing names in non-ASCII code pages.
    const unsigned char c = static_cast<unsigned char>(field[i]);
    if (c < 0x20 || c == 0x7F) return false;
  }
  text.assign(field, length);
  return true;
}

// Run before any tray is read, so that names from an earlier run do not remain for papers that no
// tray reports now.
void CADCInfomationControl::ClearCustomPaperNames() {
  for (const char* feature : kCustomNameFeatures) m_dataMgr->SetOptionWide(feature, WSTR(""));
}

std::string CADCInfomationControl::FindPaperSizeOption(const TrayInfoRecord& record) {
  const int32_t width = record.width;
  const int32_t length = record.length;
  if (width <= 0 || length <= 0) return kUndefinedOption;
  std::vector<std::string> options;
  if (m_dataMgr->GetOptionNames("PaperSize", options, 0) != S_OK) return kUndefinedOption;
  // Sorting the two sides makes the match independent of how the paper lies; direction is worked
  // out separately in MapTrayPapers. The description's "PaperDimension" is therefore expected with
  // its shorter side first.
  const int64_t shorter = std::min(width, length);
  const int64_t longer = std::max(width, length);
  for (const std::string& option : options) {
    // The user-defined size is not a fixed format, so it is kept out of the comparison.
    if (option == "SpecifySize") continue;
    std::vector<std::string> dimension;
    int64_t p1 = 0;
    int64_t p2 = 0;
    if (m_dataMgr->GetOptionAttributeList("PaperSize", option, "PaperDimension", dimension) != S_OK ||
        dimension.size() < 2 || !ParseDimension(dimension[0], p1) || !ParseDimension(dimension[1], p2))
      continue;
    // Both sides may differ by up to 1000 inclusive. For an option of 210000 x 297000, a tray
    // reporting 296500 x 210800 matches, while a shorter side of 211001 does not. The hidden check
    // comes last, so constraints are collected only for sizes that fit, and a hidden match lets
    // the search continue.
    if (std::llabs(shorter - p1) <= kSizeTolerance && std::llabs(longer - p2) <= kSizeTolerance &&
        !IsOptionHidden("PaperSize", option))
      return option;
  }
  char text[64];
  // No listed size fits, so the measurements themselves become the value, for example
  // "*Size:200000,250000", shorter side first. MapTrayPapers recognises the prefix when it chooses
  // the direction.
  std::snprintf(text, sizeof(text), "%s%ld,%ld", kSizePrefix, static_cast<long>(shorter), static_cast<long>(longer));
  return text;
}

// The fallback for device names without a table row: the first option whose "*SilvaneName:" value
// equals the name exactly. If there is none, the result is the undefined marker, not an empty
// text.
std::string CADCInfomationControl::FindOptionBySilvaneName(const std::string& feature, const std::string& name) {
  std::vector<std::string> options;
  if (m_dataMgr->GetOptionNames(feature, options, 0) != S_OK) return kUndefinedOption;
  for (const std::string& option : options) {
    std::vector<std::string> values;
    if (m_dataMgr->GetOptionAttributeList(feature, option, "*SilvaneName:", values) == S_OK && !values.empty() &&
        values.front() == name)
      return option;
  }
  return kUndefinedOption;
}

std::string CADCInfomationControl::MapMediaName(const char* field, size_t size, const char* customPrefix,
                                                const std::vector<MediaOptionRow>& table, const char* feature) {
  std::string name;
  if (!IsUsableDeviceText(field, size, name)) return kUndefinedOption;
  std::string userName;
  const size_t prefix = std::strlen(customPrefix);
  const size_t open = name.find('(');
  // Only names with the custom prefix are split. "fineQuality(reverse)" keeps its parentheses
  // because the table lists it in that form, while "customPaper2(Card)" becomes "customPaper2"
  // with the user name "Card".
  if (name.compare(0, prefix, customPrefix) == 0 && open != std::string::npos) {
    // Searching for the last ')' keeps parentheses inside the user's name: "customPaper(Card (A))"
    // yields "Card (A)". Without a closing one, the rest of the text is the name.
    const size_t close = name.rfind(')');
    const size_t end = close != std::string::npos && close > open ? close : name.size();
    userName = name.substr(open + 1, end - open - 1);
    name.resize(open);
  }
  for (const MediaOptionRow& row : table) {
    if (name != row.deviceName) continue;
    // The name is stored only once a row has matched, as the row's option forms the feature name:
    // "customPaper2" writes "Custom_PaperType02_CustomName". A custom entry without a user name
    // keeps the blank set by ClearCustomPaperNames.
    if (!userName.empty()) {
      WCHAR* wide = nullptr;
      IDeviceModelMgr* manager = m_dataMgr->GetDeviceModelMgr();
      // The device text is bytes in the code page of the model's feature set; the system's ANSI
      // code page serves when there is no model manager.
      const UINT codePage = manager != nullptr ? GetFeatureSetCodePage(manager) : CP_ACP;
      if (MultiByteToWideAlloc(userName.c_str(), codePage, &wide) > 0 &&
          wide != nullptr)
        m_dataMgr->SetOptionWide(std::string(row.option) + "_CustomName", WString(wide));
      // The buffer belongs to this block and is released whether or not the conversion succeeded;
      // delete[] on null does nothing.
      delete[] wide;
    }
    return row.option;
  }
  return FindOptionBySilvaneName(feature, name);
}

std::string CADCInfomationControl::MapPaperType(const TrayInfoRecord& record) {
  return MapMediaName(record.mediaType, sizeof(record.mediaType), "customPaper", MediaTypeOptionTable(), "PaperType");
}

// The prefix "custom" covers "custom1" to "custom5", so "custom1(Sky)" stores "Sky" in
// "Custom01_CustomName" and returns "Custom01".
std::string CADCInfomationControl::MapPaperColor(const TrayInfoRecord& record) {
  return MapMediaName(record.mediaColor, sizeof(record.mediaColor), "custom", MediaColorOptionTable(), "PaperColor");
}

HRESULT CADCInfomationControl::MapTrayPapers(AdcOptionMap& trays) {
  ClearCustomPaperNames();
  // Read once before the loop, so that all trays of a run are numbered by the same rule.
  const bool highCapacity = GetMappedOrCurrentOption("TrayComposition") == "4TrayHC";
  DWORD count = 0;
  if (!m_interface || !IsAdcAccepted(m_interface->GetNumberOfInputTrayInfo(m_device, &count))) return E_FAIL;
  if (count > kMaxTrayCount) count = kMaxTrayCount;
  for (DWORD index = 0; index < count; ++index) {
    if (index == kSkippedTrayIndex) continue;
    TrayInfoRecord record = {};
    // One unreadable tray discards the whole result, so the caller never applies settings for only
    // some of the trays.
    if (!IsAdcAccepted(m_interface->GetInputTrayInfo(m_device, static_cast<WORD>(index), &record))) {
      trays.clear();
      return E_FAIL;
    }
    const std::string number = std::to_string(TrayNumberOf(index, highCapacity));
    const std::string size = FindPaperSizeOption(record);
    const int64_t width = record.width;
    const int64_t length = record.length;
    std::string direction;
    // For a size without a listed option, sides within 1000 of each other count as square and get
    // "SEF", so small measuring differences do not flip the direction. Otherwise width below
    // length means "LEF": 210000 x 297000 gives "LEF", 297000 x 210000 gives "SEF".
    if (size.compare(0, std::strlen(kSizePrefix), kSizePrefix) == 0 && std::llabs(width - length) <= kSizeTolerance)
      direction = "SEF";
    else
      direction = width < length ? "LEF" : "SEF";
    trays["PaperSize_Tray" + number] = size;
    trays["PaperDirection_Tray" + number] = direction;
    trays["PaperType_Tray" + number] = MapPaperType(record);
    trays["PaperColor_Tray" + number] = MapPaperColor(record);
    // Width and length are kept as reported, neither sorted nor rounded, unlike the sides in a
    // "*Size:" text.
    trays["PaperWidth_Tray" + number] = std::to_string(record.width);
    trays["PaperLength_Tray" + number] = std::to_string(record.length);
  }
  return S_OK;
}

}  // namespace Qvpf
