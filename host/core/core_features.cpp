// The PostScript core's own settings, the public-field mirrors of both cores
// and the attribute answers.
#include "host/core/core_features.h"

#include <cstring>

namespace prnhost::core {

namespace {

// Finishes a parsed printer model in place so that its features can be shown, queried and mirrored
// in a public DEVMODEW. For PostScript it first appends the core's own "%" features, with choices
// and defaults partly taken from the model's global attributes. Both cores then tie features to
// public fields by giving options devmode codes, papers through a keyword table. Attributes are
// filled in last, because they copy the keywords, defaults and display texts settled by then. The
// helpers share no state beyond the CoreModel passed to them.
struct PaperCode {
  const char* keyword;
  SHORT code;
};

// PPD and GPD spellings of the papers the platform numbers.
constexpr PaperCode kPaperCodes[] = {
    {"Letter", DMPAPER_LETTER},       {"LETTER", DMPAPER_LETTER},       {"LetterSmall", DMPAPER_LETTERSMALL},
    {"Tabloid", DMPAPER_TABLOID},     {"TABLOID", DMPAPER_TABLOID},     {"Ledger", DMPAPER_LEDGER},
    {"Legal", DMPAPER_LEGAL},         {"LEGAL", DMPAPER_LEGAL},         {"Statement", DMPAPER_STATEMENT},
    {"STATEMENT", DMPAPER_STATEMENT}, {"Executive", DMPAPER_EXECUTIVE}, {"EXECUTIVE", DMPAPER_EXECUTIVE},
    {"A3", DMPAPER_A3},               {"A4", DMPAPER_A4},               {"A4Small", DMPAPER_A4SMALL},
    {"A5", DMPAPER_A5},               {"A6", DMPAPER_A6},               {"B4", DMPAPER_B4},
    {"B5", DMPAPER_B5},               {"Folio", DMPAPER_FOLIO},         {"FOLIO", DMPAPER_FOLIO},
    {"Quarto", DMPAPER_QUARTO},       {"Note", DMPAPER_NOTE},           {"Env9", DMPAPER_ENV_9},
    {"Env10", DMPAPER_ENV_10},        {"ENV_10", DMPAPER_ENV_10},       {"Env11", DMPAPER_ENV_11},
    {"Env12", DMPAPER_ENV_12},        {"Env14", DMPAPER_ENV_14},        {"EnvDL", DMPAPER_ENV_DL},
    {"ENV_DL", DMPAPER_ENV_DL},       {"EnvC5", DMPAPER_ENV_C5},        {"ENV_C5", DMPAPER_ENV_C5},
    {"EnvC3", DMPAPER_ENV_C3},        {"EnvC4", DMPAPER_ENV_C4},        {"EnvC6", DMPAPER_ENV_C6},
    {"EnvC65", DMPAPER_ENV_C65},      {"EnvB4", DMPAPER_ENV_B4},        {"EnvB5", DMPAPER_ENV_B5},
    {"EnvB6", DMPAPER_ENV_B6},        {"EnvItalian", DMPAPER_ENV_ITALY}, {"EnvMonarch", DMPAPER_ENV_MONARCH},
    {"ENV_MONARCH", DMPAPER_ENV_MONARCH}, {"EnvPersonal", DMPAPER_ENV_PERSONAL},
    {"Postcard", DMPAPER_JAPANESE_POSTCARD}, {"JAPANESE_POSTCARD", DMPAPER_JAPANESE_POSTCARD},
};

// "True" is option 0 and "False" option 1. Any `def` other than exactly "True" selects "False".
void AddBool(CoreModel& m, const char* keyword, const char* def, bool printer) {
  CoreFeature f;
  f.keyword = keyword;
  f.uiType = "PickOne";
  f.synthesized = true;
  f.sticky = printer ? Sticky::Printer : Sticky::Document;
  for (const char* o : {"True", "False"}) f.options.push_back(CoreOption{o, {}, {}, {}, 0});
  f.defaultIndex = std::strcmp(def, "True") == 0 ? 0 : 1;
  m.features.push_back(std::move(f));
}

// The default is found by its text, so `def` should be one of `options`; otherwise defaultIndex
// keeps its initial value. With options "2" and "3" and def "3" the index becomes 1.
void AddPick(CoreModel& m, const char* keyword, std::vector<std::string> options, const std::string& def,
             bool printer) {
  CoreFeature f;
  f.keyword = keyword;
  f.uiType = "PickOne";
  f.synthesized = true;
  f.sticky = printer ? Sticky::Printer : Sticky::Document;
  for (auto& o : options) {
    if (o == def) f.defaultIndex = static_cast<int>(f.options.size());
    f.options.push_back(CoreOption{o, {}, {}, {}, 0});
  }
  m.features.push_back(std::move(f));
}

// A number feature has no options: its default and its inclusive-looking bounds are kept as
// values, and ValueKind::Number tells readers to use them instead of defaultIndex.
void AddNumber(CoreModel& m, const char* keyword, LONG def, LONG lo, LONG hi, bool printer) {
  CoreFeature f;
  f.keyword = keyword;
  f.synthesized = true;
  f.kind = ValueKind::Number;
  f.sticky = printer ? Sticky::Printer : Sticky::Document;
  f.numberDefault = def;
  f.numberMin = lo;
  f.numberMax = hi;
  m.features.push_back(std::move(f));
}

// Falls back when the attribute is absent, has another type or is not exactly four bytes long, so
// a model with an odd entry still yields a usable number.
DWORD GlobalDword(const CoreModel& m, const char* name, DWORD fallback) {
  auto it = m.globals.find(name);
  if (it == m.globals.end() || it->second.type != kADT_DWORD || it->second.data.size() != 4) return fallback;
  DWORD v;
  // Copied bytewise because the data is a byte array with no promise of DWORD alignment.
  std::memcpy(&v, it->second.data.data(), 4);
  return v;
}

bool GlobalBool(const CoreModel& m, const char* name, bool fallback) {
  auto it = m.globals.find(name);
  if (it == m.globals.end() || it->second.type != kADT_BOOL || it->second.data.size() != 4) return fallback;
  BOOL v;
  std::memcpy(&v, it->second.data.data(), 4);
  return v != FALSE;
}

// Returns empty text for an absent, empty or non-ASCII-typed attribute, which callers treat like a
// list with no entries.
std::string GlobalText(const CoreModel& m, const char* name) {
  auto it = m.globals.find(name);
  if (it == m.globals.end() || it->second.type != kADT_ASCII || it->second.data.empty()) return {};
  return std::string(reinterpret_cast<const char*>(it->second.data.data()));
}

// A model without the feature is left alone. Options named in `codes` get their code even if the
// model file gave one; options not named keep what they have.
void Mirror(CoreModel& m, const char* keyword, PublicField field, std::initializer_list<std::pair<const char*, SHORT>> codes) {
  int f = m.FindFeature(keyword);
  if (f < 0) return;
  auto& feature = m.features[f];
  feature.publicField = field;
  for (auto& o : feature.options)
    for (auto& [k, code] : codes)
      if (o.keyword == k) o.devmodeCode = code;
}

// customCode and customOption differ by core: DMPAPER_CUSTOMSIZE for PostScript's
// "CustomPageSize", DMPAPER_USER for Unidrv's "CUSTOMSIZE". Codes given to unnumbered papers
// depend on the option's position, so reordering a model's papers changes them.
void MirrorPaper(CoreModel& m, const char* keyword, SHORT customCode, const char* customOption) {
  int f = m.FindFeature(keyword);
  if (f < 0) return;
  auto& feature = m.features[f];
  feature.publicField = PublicField::PaperSize;
  for (size_t i = 0; i < feature.options.size(); ++i) {
    auto& o = feature.options[i];
    if (o.devmodeCode != 0) continue;  // a code given by the model file
    if (o.keyword == customOption) {
      o.devmodeCode = customCode;
    } else {
      // With DMPAPER_USER at 256, an unknown paper at index 3 gets 256 + 1 + 3 = 260. The extra 1
      // keeps index 0 off DMPAPER_USER itself, which Unidrv's custom size uses.
      SHORT code = PaperCodeOf(o.keyword);
      // Papers the platform does not number get codes of their own above
      // the user-defined paper.
      o.devmodeCode = code != 0 ? code : static_cast<SHORT>(DMPAPER_USER + 1 + i);
    }
  }
}

// Takes the leading digits of the keyword as the code: "600dpi" gives 600 and "1200x600dpi" gives
// 1200. A keyword that starts with no digit keeps code 0, and a code already in the model stays.
void MirrorResolution(CoreModel& m, const char* keyword) {
  int f = m.FindFeature(keyword);
  if (f < 0) return;
  auto& feature = m.features[f];
  feature.publicField = PublicField::Resolution;
  for (auto& o : feature.options) {
    if (o.devmodeCode != 0) continue;
    LONG dpi = 0;
    std::string_view k = o.keyword;
    size_t digits = 0;
    while (digits < k.size() && k[digits] >= '0' && k[digits] <= '9') ++digits;
    // The limit of 32767 is the largest SHORT; a greater number would not survive the cast, so
    // such an option is left without a code.
    if (digits > 0 && ParseDecimal(k.substr(0, digits), false, dpi) && dpi <= 32767) o.devmodeCode = static_cast<SHORT>(dpi);
  }
}

// Runs after features and defaults are settled, as it copies them. A PickOne feature with options
// needs a defaultIndex within its list. Number defaults are stored as text, for example "300", and
// a custom-size feature gets no DefaultOption.
void FillAttributes(CoreModel& m, bool postScript) {
  for (auto& f : m.features) {
    if (!f.displayText.empty()) f.attributes["DisplayName"] = AttributeValue::Unicode(f.displayText);
    if (f.kind == ValueKind::PickOne && !f.options.empty())
      f.attributes["DefaultOption"] = AttributeValue::Ascii(f.options[f.defaultIndex].keyword);
    else if (f.kind == ValueKind::Number)
      f.attributes["DefaultOption"] = AttributeValue::Ascii(DecimalText(f.numberDefault));
    if (!f.uiType.empty()) f.attributes["UIType"] = AttributeValue::Ascii(f.uiType);
    if (!f.group.empty()) f.attributes["OpenGroupType"] = AttributeValue::Ascii(f.group);
    for (auto& o : f.options) {
      if (!o.displayText.empty()) o.attributes["DisplayName"] = AttributeValue::Unicode(o.displayText);
      // Core-made features have no code from a PPD to send, so only options read from the file
      // offer an Invocation, even when it is empty.
      if (postScript && !f.synthesized) o.attributes["Invocation"] = AttributeValue::Binary(o.invocation);
    }
  }
}

}  // namespace

// The match is exact and case-sensitive: "A4" is found, "a4" is not. Zero can mean "not found"
// because the platform's paper numbers start at 1.
SHORT PaperCodeOf(std::string_view keyword) {
  for (const auto& p : kPaperCodes)
    if (keyword == p.keyword) return p.code;
  return 0;
}

// An empty options list marks a feature whose values are worked out later. For keywords with a
// branch of their own in CompletePostScriptModel only the keyword is taken from this table;
// changing their default or stickiness here does not change the model.
std::vector<SynthesizedFeature> PostScriptCoreFeatures(const CoreModel& m) {
  // Filled in CompletePostScriptModel; this list only names them.
  std::vector<SynthesizedFeature> list = {
      {"%AddEuro", {"True", "False"}, "True", true},
      {"%CtrlDAfter", {"True", "False"}, "False", true},
      {"%CtrlDBefore", {"True", "False"}, "False", true},
      {"%CustomPageSize", {}, "", false},
      {"%GraphicsTrueGray", {"True", "False"}, "False", true},
      {"%JobTimeout", {}, "0", true},
      {"%MaxFontSizeAsBitmap", {}, "12", true},
      {"%MetafileSpooling", {"True", "False"}, "True", false},
      {"%MinFontSizeAsOutline", {}, "100", true},
      {"%Mirroring", {"True", "False"}, "False", false},
      {"%Negative", {"True", "False"}, "False", false},
      {"%Orientation", {"Portrait", "Landscape", "RotatedLandscape"}, "Portrait", false},
      {"%OutputFormat", {"Speed", "Portability", "EPS", "Archive"}, "Speed", false},
      {"%OutputProtocol", {}, "ASCII", true},
      {"%OutputPSLevel", {}, "", false},
      {"%PageOrder", {"FrontToBack", "BackToFront"}, "FrontToBack", false},
      {"%PagePerSheet", {"1", "2", "4", "6", "9", "16", "Booklet"}, "1", false},
      // The core stand-in's poster: columns x rows of sheets for each page.
      {"%PosterSheets", {"None", "1x2", "1x3", "1x4", "2x2", "3x3", "4x4"}, "None", false},
      {"%PagePerSheetOrder", {"RightThenDown", "DownThenRight", "LeftThenDown", "DownThenLeft"}, "RightThenDown", false},
      {"%PSErrorHandler", {"True", "False"}, "True", false},
      {"%PSMemory", {}, "", true},
      {"%TextTrueGray", {"True", "False"}, "False", true},
      {"%TTDownloadFormat", {"Automatic", "Outline", "Bitmap", "NativeTrueType"}, "Automatic", false},
      {"%WaitTimeout", {}, "300", true},
  };
  std::vector<SynthesizedFeature> out;
  for (auto& s : list) {
    std::string k = s.keyword;
    if (k == "%CustomPageSize" && !m.customSize.supported) continue;
    // A model that doesn't state ColorDevice counts as black-and-white and keeps the feature.
    if (k == "%Negative" && GlobalBool(m, "ColorDevice", false)) continue;  // black-and-white devices only
    out.push_back(std::move(s));
  }
  return out;
}

// Call it once per model: features are appended without a check for existing ones, so a second
// call would duplicate them. The order inside matters too, as mirroring "%Orientation" needs that
// feature to have been added.
void CompletePostScriptModel(CoreModel& m) {
  const DWORD level = GlobalDword(m, "LanguageLevel", 2);
  // Without a FreeVM attribute the 4 MB assumed here become 4096 in "%PSMemory".
  const DWORD freeVm = GlobalDword(m, "FreeVM", 4 * 1024 * 1024);
  // The list is a separate vector, so growing m.features inside the loop does not disturb the
  // iteration.
  for (const auto& s : PostScriptCoreFeatures(m)) {
    std::string k = s.keyword;
    if (k == "%CustomPageSize") {
      CoreFeature f;
      f.keyword = k;
      f.synthesized = true;
      f.kind = ValueKind::CustomSize;
      m.features.push_back(std::move(f));
    } else if (k == "%JobTimeout") {
      AddNumber(m, s.keyword, GlobalDword(m, "SuggestedJobCancel", 0), 0, 2147483647, true);
    } else if (k == "%WaitTimeout") {
      AddNumber(m, s.keyword, GlobalDword(m, "SuggestedWaitTimeout", 300), 0, 2147483647, true);
    } else if (k == "%MaxFontSizeAsBitmap") {
      AddNumber(m, s.keyword, 12, 0, 32767, true);
    } else if (k == "%MinFontSizeAsOutline") {
      AddNumber(m, s.keyword, 100, 0, 32767, true);
    } else if (k == "%PSMemory") {
      // Printer memory for PostScript, in kilobytes.
      AddNumber(m, s.keyword, static_cast<LONG>(freeVm / 1024), 0, 2147483647, true);
    } else if (k == "%OutputProtocol") {
      // ASCII is always offered and is the default, whatever the model lists.
      std::vector<std::string> protocols{"ASCII"};
      std::string listed = GlobalText(m, "Protocols");
      // The spaces around both texts force whole-word matches; otherwise "TBCP" alone would also
      // count as "BCP". "BCP TBCP" yields ASCII, BCP and TBCP.
      for (const char* p : {"BCP", "TBCP", "Binary"})
        if ((" " + listed + " ").find(std::string(" ") + p + " ") != std::string::npos) protocols.push_back(p);
      AddPick(m, s.keyword, protocols, "ASCII", true);
    } else if (k == "%OutputPSLevel") {
      std::vector<std::string> levels;
      // Level 3 offers "2" and "3" with "3" as default. A level below 2 still offers "2", so
      // levels.back() always has an element.
      for (DWORD l = 2; l <= std::max<DWORD>(level, 2); ++l) levels.push_back(std::to_string(l));
      AddPick(m, s.keyword, levels, levels.back(), false);
    } else if (k == "%PSErrorHandler") {
      // Has to be tested before the general True/False branch, which would also match it and
      // ignore the PrintPSErrors attribute.
      AddBool(m, s.keyword, GlobalBool(m, "PrintPSErrors", true) ? "True" : "False", false);
    } else if (s.options.size() == 2 && std::strcmp(s.options[0], "True") == 0) {
      // The size test comes first so that an empty options list is never indexed.
      AddBool(m, s.keyword, s.defaultOption, s.printerSticky);
    } else {
      std::vector<std::string> options(s.options.begin(), s.options.end());
      AddPick(m, s.keyword, options, s.defaultOption, s.printerSticky);
    }
  }

  MirrorPaper(m, "PageSize", DMPAPER_CUSTOMSIZE, "CustomPageSize");
  Mirror(m, "Duplex", PublicField::Duplex,
         {{"None", DMDUP_SIMPLEX}, {"DuplexNoTumble", DMDUP_VERTICAL}, {"DuplexTumble", DMDUP_HORIZONTAL}});
  Mirror(m, "Collate", PublicField::Collate, {{"True", DMCOLLATE_TRUE}, {"False", DMCOLLATE_FALSE}});
  // Both landscape choices share one public code, so dmOrientation alone can't tell them apart.
  Mirror(m, "%Orientation", PublicField::Orientation,
         {{"Portrait", DMORIENT_PORTRAIT}, {"Landscape", DMORIENT_LANDSCAPE}, {"RotatedLandscape", DMORIENT_LANDSCAPE}});
  Mirror(m, "ColorModel", PublicField::Color,
         {{"Gray", DMCOLOR_MONOCHROME}, {"Auto", DMCOLOR_COLOR}, {"CMYK", DMCOLOR_COLOR}, {"RGB", DMCOLOR_COLOR}});
  MirrorResolution(m, "Resolution");
  // Codes given by the model are replaced here. The index counts "Auto" as well: for Auto, Upper,
  // Lower the trays get DMBIN_USER + 1 and DMBIN_USER + 2.
  if (int f = m.FindFeature("InputSlot"); f >= 0) {
    auto& slot = m.features[f];
    slot.publicField = PublicField::InputSlot;
    // The automatic choice is the form's own source; every tray of the PPD
    // gets a code above the user-defined bin, in PPD order.
    for (size_t i = 0; i < slot.options.size(); ++i)
      slot.options[i].devmodeCode = slot.options[i].keyword == "Auto" ? static_cast<SHORT>(DMBIN_FORMSOURCE)
                                                                     : static_cast<SHORT>(DMBIN_USER + i);
  }
  FillAttributes(m, true);
}

// Adds no features; it only mirrors those the GPD defines and fills attributes. The keywords are
// the GPD spellings, so they differ from the PostScript ones above.
void CompleteUnidrvModel(CoreModel& m) {
  MirrorPaper(m, "PaperSize", DMPAPER_USER, "CUSTOMSIZE");
  Mirror(m, "Duplex", PublicField::Duplex,
         {{"NONE", DMDUP_SIMPLEX}, {"VERTICAL", DMDUP_VERTICAL}, {"HORIZONTAL", DMDUP_HORIZONTAL}});
  Mirror(m, "Collate", PublicField::Collate, {{"ON", DMCOLLATE_TRUE}, {"OFF", DMCOLLATE_FALSE}});
  Mirror(m, "Orientation", PublicField::Orientation,
         {{"PORTRAIT", DMORIENT_PORTRAIT}, {"LANDSCAPE_CC90", DMORIENT_LANDSCAPE},
          {"LANDSCAPE_CC270", DMORIENT_LANDSCAPE}});
  Mirror(m, "ColorMode", PublicField::Color, {{"Mono", DMCOLOR_MONOCHROME}, {"Color", DMCOLOR_COLOR}});
  Mirror(m, "InputBin", PublicField::InputSlot,
         {{"UPPER", DMBIN_UPPER}, {"LOWER", DMBIN_LOWER}, {"MIDDLE", DMBIN_MIDDLE}, {"MANUAL", DMBIN_MANUAL},
          {"ENVFEED", DMBIN_ENVELOPE}, {"ENVMANUAL", DMBIN_ENVMANUAL}, {"AUTO", DMBIN_AUTO},
          {"LARGECAPACITY", DMBIN_LARGECAPACITY}, {"CASSETTE", DMBIN_CASSETTE}, {"FORMSOURCE", DMBIN_FORMSOURCE}});
  // Only the link to the public field is set; unlike the PostScript path, no code is derived from
  // the option keywords.
  if (int f = m.FindFeature("Resolution"); f >= 0) m.features[f].publicField = PublicField::Resolution;
  FillAttributes(m, false);
}

}  // namespace prnhost::core
