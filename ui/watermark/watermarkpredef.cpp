/*
 * Lists the watermarks predefined in the device data and copies a chosen one into the current
 * watermark settings. The constructor collects the names and the option behind each; LoadWatermark
 * looks a name up and writes one setting after another from that option's attributes. An attribute
 * the option lacks is replaced by the default of the setting it belongs to. The data manager is
 * not kept but passed to each call, and it should be the one the object was built from, since the
 * option names come from there.
 */
#include "ui/watermark/watermarkpredef.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "framework/datamgr/idatamgr.h"
#include "framework/feature/paper/paperfeatureutil.h"
#include "framework/util/strutil.h"
#include "ui/watermark/wmsettings.h"

namespace Qvpf {

namespace {

constexpr char kListFeature[] = "WaterMarkDefaultList";
constexpr char kNameKeyword[] = "*Name:";
constexpr char kDefaultOption[] = "DefaultOption";

// The values of the GDI constants of the same names.
const std::pair<const char*, int32_t> kFontConstants[] = {
    {"FW_DONTCARE", 0},         {"FW_THIN", 100},           {"FW_EXTRALIGHT", 200},      {"FW_ULTRALIGHT", 200},
    {"FW_LIGHT", 300},          {"FW_NORMAL", 400},         {"FW_REGULAR", 400},         {"FW_MEDIUM", 500},
    {"FW_SEMIBOLD", 600},       {"FW_DEMIBOLD", 600},       {"FW_BOLD", 700},            {"FW_EXTRABOLD", 800},
    {"FW_ULTRABOLD", 800},      {"FW_HEAVY", 900},          {"FW_BLACK", 900},

    {"ANSI_CHARSET", 0},        {"BALTIC_CHARSET", 186},    {"CHINESEBIG5_CHARSET", 136}, {"DEFAULT_CHARSET", 1},
    {"EASTEUROPE_CHARSET", 238}, {"GB2312_CHARSET", 134},   {"GREEK_CHARSET", 161},      {"HANGUL_CHARSET", 129},
    {"MAC_CHARSET", 77},        {"OEM_CHARSET", 255},       {"RUSSIAN_CHARSET", 204},    {"SHIFTJIS_CHARSET", 128},
    {"SYMBOL_CHARSET", 2},      {"TURKISH_CHARSET", 162},   {"VIETNAMESE_CHARSET", 163}, {"JOHAB_CHARSET", 130},
    {"ARABIC_CHARSET", 178},    {"HEBREW_CHARSET", 177},    {"THAI_CHARSET", 222},

    {"OUT_CHARACTER_PRECIS", 2}, {"OUT_DEFAULT_PRECIS", 0}, {"OUT_DEVICE_PRECIS", 5},    {"OUT_OUTLINE_PRECIS", 8},
    {"OUT_PS_ONLY_PRECIS", 10}, {"OUT_RASTER_PRECIS", 6},   {"OUT_STRING_PRECIS", 1},    {"OUT_STROKE_PRECIS", 3},
    {"OUT_TT_ONLY_PRECIS", 7},  {"OUT_TT_PRECIS", 4},

    {"CLIP_CHARACTER_PRECIS", 1}, {"CLIP_DEFAULT_PRECIS", 0}, {"CLIP_DFA_DISABLE", 64},  {"CLIP_EMBEDDED", 128},
    {"CLIP_LH_ANGLES", 16},     {"CLIP_MASK", 15},          {"CLIP_DFA_OVERRIDE", 64},   {"CLIP_STROKE_PRECIS", 2},
    {"CLIP_TT_ALWAYS", 32},

    {"ANTIALIASED_QUALITY", 4}, {"CLEARTYPE_QUALITY", 5},   {"DEFAULT_QUALITY", 0},      {"DRAFT_QUALITY", 1},
    {"NONANTIALIASED_QUALITY", 3}, {"PROOF_QUALITY", 2},

    {"DEFAULT_PITCH", 0},       {"FIXED_PITCH", 1},         {"VARIABLE_PITCH", 2},

    {"FF_DECORATIVE", 80},      {"FF_DONTCARE", 0},         {"FF_MODERN", 48},           {"FF_ROMAN", 16},
    {"FF_SCRIPT", 64},          {"FF_SWISS", 32},
};
// Stops the build when a name is added to or dropped from the table without changing this count.
static_assert(sizeof kFontConstants / sizeof kFontConstants[0] == 68, "the font constant names of the list");

// The option's attribute as UTF-16; false when the option lacks it.
bool ReadWideAttribute(IDataMgr* dataMgr, const std::string& option, const char* keyword, WString& text) {
  DWORD type = 0, size = 0;
  const BYTE* data = nullptr;
  // A negative result or a null pointer both mean that the attribute is absent, and text is left
  // as it was.
  if (dataMgr->GetOptionAttribute(kListFeature, option.c_str(), keyword, &type, &data, &size) < 0 || data == nullptr)
    return false;
  text = AttributeWideText(type, data, size);
  return true;
}

bool FirstFeatureDefault(IDataMgr* dataMgr, const std::string& feature, std::string& value) {
  std::vector<std::string> values;
  // Only the first value counts. On failure value is left alone, so callers must check the result.
  if (dataMgr->GetFeatureAttributeList(feature, kDefaultOption, values) < 0 || values.empty()) return false;
  value = values.front();
  return true;
}

}  // namespace

const std::map<std::string, int32_t>& WatermarkFontConstants() {
  // Built on the first call and kept until the program ends, so the returned reference can be
  // held.
  static const std::map<std::string, int32_t> table(std::begin(kFontConstants), std::end(kFontConstants));
  return table;
}

CWaterMarkPreDef::CWaterMarkPreDef(IDataMgr* dataMgr) : m_listFeature(kListFeature) {
  // The fallbacks are filled before the null check, so they exist even in an object that lists no
  // watermarks. emplace keeps the first entry for a keyword, so the name keyword stays tied to
  // wmName.
  m_fallbacks.emplace(kNameKeyword, "wmName");
  for (const WmSetting& setting : kWmSettings)
    if (setting.keyword != nullptr) m_fallbacks.emplace(setting.keyword, setting.feature);
  if (dataMgr == nullptr) return;
  std::vector<std::string> options;
  if (dataMgr->GetOptionNames(m_listFeature, options, 0) < 0) return;
  for (const std::string& option : options) {
    WString name;
    // An option without a name cannot be chosen by name and is left out of the list.
    if (!ReadWideAttribute(dataMgr, option, kNameKeyword, name)) continue;
    // The first option with a name wins.
    if (!m_options.emplace(name, option).second) continue;
    // Reached only for a name new to the map, so both hold the same names without duplicates, and
    // this list keeps the order of the options.
    m_names.push_back(name);
  }
}

bool CWaterMarkPreDef::Contains(const WString& name) const { return m_options.count(name) != 0; }

// An unknown name gives an empty string; Contains tells whether a name is listed.
std::string CWaterMarkPreDef::OptionOf(const WString& name) const {
  const auto found = m_options.find(name);
  return found == m_options.end() ? std::string() : found->second;
}

uint32_t CWaterMarkPreDef::GetCount() const { return static_cast<uint32_t>(m_names.size()); }

uint32_t CWaterMarkPreDef::GetCapacity() const { return GetCount(); }

const std::vector<WString>& CWaterMarkPreDef::GetNames() const { return m_names; }

// Accepts a constant's exact name or a number: "FW_BOLD" gives 700 and "550" gives 550. Text that
// is neither gives 0.
int32_t CWaterMarkPreDef::MapFontKeyword(const std::string& text) {
  const auto& table = WatermarkFontConstants();
  const auto found = table.find(text);
  if (found != table.end()) return found->second;
  return std::atoi(text.c_str());
}

// Joins names or numbers separated by bars: "VARIABLE_PITCH|FF_SWISS" gives 2 | 32 = 34. Blanks
// are not trimmed, so names must touch the bars. The FF_ values are not single bits: FF_ROMAN with
// FF_SWISS gives 48, which is FF_MODERN, so a text should name one family.
int32_t CWaterMarkPreDef::MapFontFlags(const std::string& text) {
  int32_t flags = 0;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t bar = text.find('|', start);
    const size_t end = bar == std::string::npos ? text.size() : bar;
    // Empty pieces, as in a doubled or trailing bar, add nothing.
    if (end > start) flags |= MapFontKeyword(text.substr(start, end - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return flags;
}

std::string CWaterMarkPreDef::GetTextAttribute(IDataMgr* dataMgr, const std::string& option,
                                               const std::string& keyword) {
  if (dataMgr == nullptr) return std::string();
  std::vector<std::string> values;
  // An attribute that is present but has no values gives an empty text; the fallback is only for a
  // failed read.
  if (dataMgr->GetOptionAttributeList(m_listFeature, option, keyword, values) >= 0)
    return values.empty() ? std::string() : values.front();
  const auto fallback = m_fallbacks.find(keyword);
  std::string value;
  if (fallback != m_fallbacks.end() && FirstFeatureDefault(dataMgr, fallback->second, value)) return value;
  return std::string();
}

bool CWaterMarkPreDef::GetBoolAttribute(IDataMgr* dataMgr, const std::string& option, const std::string& keyword) {
  // The comparison is exact: "true" or "1" count as false, and so does a missing attribute without
  // a default.
  return GetTextAttribute(dataMgr, option, keyword) == "True";
}

WString CWaterMarkPreDef::GetWideTextAttribute(IDataMgr* dataMgr, const std::string& option,
                                                      const std::string& keyword) {
  if (dataMgr == nullptr) return WString();
  WString text;
  if (ReadWideAttribute(dataMgr, option, keyword.c_str(), text)) return text;
  const auto fallback = m_fallbacks.find(keyword);
  std::string value;
  // The feature's default comes as UTF-8 and is widened here, while the option's own text was
  // already converted by its type.
  if (fallback != m_fallbacks.end() && FirstFeatureDefault(dataMgr, fallback->second, value)) return Utf8ToWide(value);
  return WString();
}

int32_t CWaterMarkPreDef::GetIntAttribute(IDataMgr* dataMgr, const std::string& option, const std::string& keyword) {
  // A missing or non-numeric text gives 0.
  return std::atoi(GetTextAttribute(dataMgr, option, keyword).c_str());
}

void CWaterMarkPreDef::ReadLogFont(IDataMgr* dataMgr, const std::string& option, LOGFONTW& font) {
  // Clearing the whole structure also terminates the face name, since the copy at the end brings
  // no terminator with it.
  std::memset(&font, 0, sizeof font);
  font.lfHeight = GetIntAttribute(dataMgr, option, "*FontHeight:");
  font.lfWidth = GetIntAttribute(dataMgr, option, "*FontWidth:");
  font.lfEscapement = GetIntAttribute(dataMgr, option, "*FontEscapement:");
  font.lfOrientation = GetIntAttribute(dataMgr, option, "*FontOrientation:");
  // Weight, character set, precision and quality each hold one value and go through
  // MapFontKeyword; clipping and pitch with family may combine several and go through
  // MapFontFlags.
  font.lfWeight = MapFontKeyword(GetTextAttribute(dataMgr, option, "*FontWeight:"));
  font.lfItalic = GetBoolAttribute(dataMgr, option, "*FontItalic:") ? 1 : 0;
  font.lfUnderline = GetBoolAttribute(dataMgr, option, "*FontUnderline:") ? 1 : 0;
  font.lfStrikeOut = GetBoolAttribute(dataMgr, option, "*FontStrikeOut:") ? 1 : 0;
  // The character sets in the table go up to 255, so they fit the byte; a larger number would lose
  // its high bits.
  font.lfCharSet = static_cast<BYTE>(MapFontKeyword(GetTextAttribute(dataMgr, option, "*FontCharSet:")));
  font.lfOutPrecision = static_cast<BYTE>(MapFontKeyword(GetTextAttribute(dataMgr, option, "*FontOutPrecision:")));
  font.lfClipPrecision = static_cast<BYTE>(MapFontFlags(GetTextAttribute(dataMgr, option, "*FontClipPrecision:")));
  font.lfQuality = static_cast<BYTE>(MapFontKeyword(GetTextAttribute(dataMgr, option, "*FontQuality:")));
  font.lfPitchAndFamily =
      static_cast<BYTE>(MapFontFlags(GetTextAttribute(dataMgr, option, "*FontPitchAndFamily:")));
  // A longer face name is cut to the field, which keeps its terminator.
  const WString face = GetWideTextAttribute(dataMgr, option, "*FontFaceName:");
  const size_t units = std::min<size_t>(face.size(), LF_FACESIZE - 1);
  std::memcpy(font.lfFaceName, face.data(), units * sizeof(WCHAR));
}

HRESULT CWaterMarkPreDef::LoadWatermark(IDataMgr* dataMgr, const WString& name) {
  // Fails before anything is written, so an unknown name leaves the current settings as they were.
  if (dataMgr == nullptr || !Contains(name)) return E_FAIL;
  const std::string option = OptionOf(name);
  LOGFONTW font;
  ReadLogFont(dataMgr, option, font);
  // Written apart from the loop because the value is the name asked for, which is already at hand.
  WriteWideSetting(dataMgr, "wmName", name);
  for (const WmSetting& setting : kWmSettings) {
    switch (setting.form) {
      case WmSettingForm::Option:
        // The keyword becomes a std::string here and in the wide and integer cases, so settings of
        // these three forms must have one.
        dataMgr->SetOptionString(setting.feature, GetTextAttribute(dataMgr, option, setting.keyword));
        break;
      case WmSettingForm::Wide:
        WriteWideSetting(dataMgr, setting.feature, GetWideTextAttribute(dataMgr, option, setting.keyword));
        break;
      case WmSettingForm::Integer:
        dataMgr->SetOptionInt(setting.feature, GetIntAttribute(dataMgr, option, setting.keyword));
        break;
      case WmSettingForm::Logfont:
        // The font is stored as the raw structure, so a reader must expect a LOGFONTW of the same
        // size.
        dataMgr->SetValue(setting.feature, reinterpret_cast<const BYTE*>(&font), sizeof font);
        break;
    }
  }
  return S_OK;
}

}  // namespace Qvpf
