// Settings of a core driver: defaults, the private devmode part, the public
// fields that mirror features, value texts and constraint resolution.
#include "host/core/core_settings.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>

namespace prnhost::core {

namespace {

// The private part starts right behind dmSize bytes and the PostScript value table sits at offset
// 118, so a DWORD here need not be aligned. Copying the bytes avoids a misaligned read through a
// cast pointer.
template <class T>
T Load(const BYTE* p) {
  T v;
  std::memcpy(&v, p, sizeof(T));
  return v;
}

template <class T>
void Store(BYTE* p, T v) {
  std::memcpy(p, &v, sizeof(T));
}

constexpr const char* kFeedNames[4] = {"LongEdge", "ShortEdge", "LongEdgeFlip", "ShortEdgeFlip"};

// Tells whether a stored number can stand as the feature's value. A custom size passes with any
// number because its slot carries nothing; the real data is in CoreSettings::custom, which
// ReadPrivatePart checks by itself.
bool ValueValid(const CoreFeature& f, LONG v) {
  switch (f.kind) {
    case ValueKind::PickOne: return v >= 0 && v < static_cast<LONG>(f.options.size());
    case ValueKind::Number: return v >= f.numberMin && v <= f.numberMax;
    case ValueKind::CustomSize: return true;
  }
  return false;
}

LONG DefaultValue(const CoreFeature& f) {
  switch (f.kind) {
    case ValueKind::PickOne: return f.defaultIndex;
    case ValueKind::Number: return f.numberDefault;
    case ValueKind::CustomSize: return 0;
  }
  return 0;
}

// Thousandths of a point to tenths of a millimetre.
SHORT MillipointsToTenths(LONG mp) {
  // 72000 thousandths of a point make an inch, which is 254 tenths of a millimetre: 612000 gives
  // 2159. The cap on the next line keeps a large sheet from wrapping when it is narrowed to SHORT.
  double tenths = mp * 254.0 / 72000.0;
  if (tenths > 32767) tenths = 32767;
  return static_cast<SHORT>(std::lround(tenths));
}

// Prints the whole points and then only the decimals that matter: 8500 gives "8" and ".500", cut
// to "8.5". The trimming loop needs no length check, since it runs only for a non-zero fraction
// and so meets a non-zero digit.
std::string MillipointsText(LONG mp) {
  std::string text = std::to_string(mp / 1000);
  if (LONG frac = mp % 1000; frac != 0) {
    char buf[8];
    std::snprintf(buf, sizeof(buf), ".%03d", static_cast<int>(frac));
    std::string f(buf);
    while (f.back() == '0') f.pop_back();
    text += f;
  }
  return text;
}

// A non-negative decimal number with at most three decimals, in thousandths.
bool ParseMillipoints(std::string_view text, LONG& mp) {
  size_t i = 0;
  long long whole = 0;
  size_t digits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    whole = whole * 10 + (text[i] - '0');
    // Checked at each digit, so a long run of digits cannot overflow `whole`. It also keeps the
    // result within LONG, as 2000000 * 1000 + 999 is below 2147483647.
    if (whole > 2000000) return false;
    ++i;
    ++digits;
  }
  long long frac = 0;
  int fracDigits = 0;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      // Digits after the third decimal are accepted but dropped, not rounded: "1.2345" gives 1234.
      if (fracDigits < 3) {
        frac = frac * 10 + (text[i] - '0');
        ++fracDigits;
      }
      ++i;
      ++digits;
    }
  }
  // Needs a digit on at least one side of the point and nothing left over, so "5." and ".5" parse
  // while "." and "5pt" do not. `mp` is written only on success.
  if (digits == 0 || i != text.size()) return false;
  // Pads a short fraction to thousandths: "8.5" has frac 5 after one digit and becomes 500, giving
  // 8500.
  while (fracDigits < 3) {
    frac *= 10;
    ++fracDigits;
  }
  mp = static_cast<LONG>(whole * 1000 + frac);
  return true;
}

LONG MillipointsToMicrons(LONG mp) { return static_cast<LONG>(std::llround(mp * 25.4 / 72.0)); }

void SetFormName(DEVMODEW* dm, std::u16string_view name) {
  std::memset(dm->dmFormName, 0, sizeof(dm->dmFormName));
  // One character is held back so that the cleared field still ends in a null. A longer name is
  // cut to CCHFORMNAME - 1 characters, which ReadPublicFields allows for when it compares names.
  size_t n = std::min<size_t>(name.size(), CCHFORMNAME - 1);
  std::memcpy(dm->dmFormName, name.data(), n * sizeof(char16_t));
}

// The scan is bounded by the field's size because a devmode may fill the whole field without a
// null. The view points into the devmode and lives no longer than it.
std::u16string_view FormNameOf(const DEVMODEW* dm) {
  size_t n = 0;
  while (n < CCHFORMNAME && dm->dmFormName[n] != 0) ++n;
  return std::u16string_view(reinterpret_cast<const char16_t*>(dm->dmFormName), n);
}

// The DEVMODEW fields a feature's mirror needs, as byte offsets past dmSize
// are never touched: every mirrored field lies within the first 220 bytes.
bool HasField(const DEVMODEW* dm, size_t end) { return dm->dmSize >= end; }

int OptionWithCode(const CoreFeature& f, LONG code, LONG current) {
  // Several options may share one devmode code. Keeping the current one when it already matches
  // stops a plain read of the public fields from moving the setting to the first option with that
  // code.
  if (current >= 0 && current < static_cast<LONG>(f.options.size()) && f.options[current].devmodeCode == code)
    return current;
  for (size_t i = 0; i < f.options.size(); ++i)
    if (f.options[i].devmodeCode == code) return static_cast<int>(i);
  return -1;
}

// The resolution of an option keyword such as "600dpi" or "600x1200dpi".
bool ParseDpi(std::string_view keyword, LONG& x, LONG& y) {
  // The length test keeps the substr below from starting before the text and asks for at least one
  // character ahead of "dpi".
  if (keyword.size() < 4 || keyword.substr(keyword.size() - 3) != "dpi") return false;
  std::string_view body = keyword.substr(0, keyword.size() - 3);
  size_t cross = body.find('x');
  LONG a = 0, b = 0;
  if (cross == std::string_view::npos) {
    if (!ParseDecimal(body, false, a)) return false;
    b = a;
  } else if (!ParseDecimal(body.substr(0, cross), false, a) || !ParseDecimal(body.substr(cross + 1), false, b)) {
    return false;
  }
  // Assigned only once all numbers have parsed; WritePublicFields relies on `x` and `y` keeping
  // their earlier values when this function returns false.
  x = a;
  y = b;
  return true;
}

}  // namespace

// The header plus four bytes per feature: with 10 features, 158 bytes for the PostScript core and
// 56 for Unidrv. ReadPrivatePart compares this with the stored size word, so a model with another
// number of features does not match.
WORD CorePrivateSize(const CoreModel& model) {
  size_t header = model.kind == CoreKind::PostScript ? kPsPrivateHeader : kUniPrivateHeader;
  return static_cast<WORD>(header + 4 * model.features.size());
}

DWORD SizeWordOffset(CoreKind kind) { return kind == CoreKind::PostScript ? kPsSizeWordOffset : kUniSizeWordOffset; }

namespace {

// The model's limits are in microns, and 72.0 / 25.4 turns them into thousandths of a point: 25400
// becomes 72000. Where the model has no custom size, all fields stay zero.
CustomPageSizeValue DefaultCustomSize(const CoreModel& model) {
  CustomPageSizeValue custom;
  if (model.customSize.supported) {
    // The smallest sheet the device takes, short edge first.
    custom.width = static_cast<LONG>(std::lround(model.customSize.params[CUSTOMPARAM_WIDTH].lMinVal * 72.0 / 25.4));
    custom.height = static_cast<LONG>(std::lround(model.customSize.params[CUSTOMPARAM_HEIGHT].lMinVal * 72.0 / 25.4));
    custom.feed = 1;
  }
  return custom;
}

}  // namespace

CoreSettings DefaultSettings(const CoreModel& model) {
  CoreSettings s;
  s.values.reserve(model.features.size());
  for (const auto& f : model.features) s.values.push_back(DefaultValue(f));
  s.custom = DefaultCustomSize(model);
  return s;
}

bool ReadPrivatePart(const CoreModel& model, const DEVMODEW* devmode, DWORD cbSize, CoreSettings& settings) {
  return ReadPrivatePart(model, model.Identity(), devmode, cbSize, settings);
}

bool ReadPrivatePart(const CoreModel& model, DWORD identity, const DEVMODEW* devmode, DWORD cbSize,
                     CoreSettings& settings) {
  // dmSize and dmDriverExtra lie ahead of dmFields, so this much must be there before either may
  // be read.
  if (devmode == nullptr || cbSize < offsetof(DEVMODEW, dmFields)) return false;
  const DWORD dmSize = devmode->dmSize, extra = devmode->dmDriverExtra;
  const WORD s = CorePrivateSize(model);
  // The extra bytes may exceed `s`, since a plug-in's section can follow the core's part. Both
  // sizes come from WORD fields, so their DWORD sum cannot wrap, and once it fits in cbSize every
  // read below stays inside the buffer.
  if (dmSize < offsetof(DEVMODEW, dmFields) || extra < s || static_cast<DWORD>(dmSize) + extra > cbSize) return false;
  const BYTE* base = reinterpret_cast<const BYTE*>(devmode) + dmSize;
  const bool ps = model.kind == CoreKind::PostScript;
  const DWORD n = static_cast<DWORD>(model.features.size());
  // Signature, layout version, size, feature count and identity must all match before `settings`
  // is touched. The value slots have no names of their own, so a part written for another model
  // would put numbers on the wrong features.
  if (Load<DWORD>(base) != (ps ? kPsPrivateSignature : kUniPrivateSignature)) return false;
  if (Load<WORD>(base + 4) != kPrivateLayoutVersion) return false;
  if (Load<WORD>(base + SizeWordOffset(model.kind)) != s) return false;
  if (Load<WORD>(base + (ps ? 116 : 10)) != n) return false;
  if (Load<DWORD>(base + (ps ? 8 : 12)) != identity) return false;

  // Filled in place: every value the part holds, the default for one it
  // holds no valid value of.
  settings.values.resize(n);
  const BYTE* values = base + (ps ? kPsPrivateHeader : kUniPrivateHeader);
  for (DWORD i = 0; i < n; ++i) {
    LONG v = Load<LONG>(values + 4 * i);
    // Values are judged one by one: a single bad option index falls back to that feature's default
    // and the others are kept.
    settings.values[i] = ValueValid(model.features[i], v) ? v : DefaultValue(model.features[i]);
  }
  // Set first so that a Unidrv part, which has no room for a custom size, and a PostScript part
  // with a bad one both end with the model's default.
  settings.custom = DefaultCustomSize(model);
  if (ps) {
    CustomPageSizeValue c{Load<LONG>(base + 12), Load<LONG>(base + 16), Load<LONG>(base + 20), Load<LONG>(base + 24),
                          Load<LONG>(base + 28)};
    // The stored size is taken whole or not at all, so a bad feed direction also discards the
    // width and height. Only signs and the feed range are tested here; the model's limits are
    // applied in ParseValueText.
    if (c.width > 0 && c.height > 0 && c.widthOffset >= 0 && c.heightOffset >= 0 && c.feed >= 0 && c.feed <= 3)
      settings.custom = c;
  }
  return true;
}

void WritePrivatePart(const CoreModel& model, const CoreSettings& settings, DEVMODEW* devmode) {
  WritePrivatePart(model, model.Identity(), settings, devmode);
}

void WritePrivatePart(const CoreModel& model, DWORD identity, const CoreSettings& settings, DEVMODEW* devmode) {
  // dmSize must already be set, as it decides where the part begins, and `settings.values` must
  // hold one entry per feature.
  BYTE* base = reinterpret_cast<BYTE*>(devmode) + devmode->dmSize;
  const bool ps = model.kind == CoreKind::PostScript;
  const WORD s = CorePrivateSize(model);
  // Clears the reserved bytes so that they have a known content. Exactly `s` bytes are cleared,
  // which leaves a plug-in section behind the part untouched.
  std::memset(base, 0, s);
  Store<DWORD>(base, ps ? kPsPrivateSignature : kUniPrivateSignature);
  Store<WORD>(base + 4, kPrivateLayoutVersion);
  Store<WORD>(base + SizeWordOffset(model.kind), s);
  Store<WORD>(base + (ps ? 116 : 10), static_cast<WORD>(model.features.size()));
  Store<DWORD>(base + (ps ? 8 : 12), identity);
  if (ps) {
    Store<LONG>(base + 12, settings.custom.width);
    Store<LONG>(base + 16, settings.custom.height);
    Store<LONG>(base + 20, settings.custom.widthOffset);
    Store<LONG>(base + 24, settings.custom.heightOffset);
    Store<LONG>(base + 28, settings.custom.feed);
  }
  BYTE* values = base + (ps ? kPsPrivateHeader : kUniPrivateHeader);
  for (size_t i = 0; i < model.features.size(); ++i) {
    const auto& f = model.features[i];
    // Printer settings are not document data, so their slots hold 0. ReadPrivatePart loads these
    // slots like the others, so a caller that keeps printer settings elsewhere must put them back
    // after reading.
    LONG v = f.sticky == Sticky::Printer ? 0 : settings.values[i];
    Store<LONG>(values + 4 * i, v);
  }
}

// Run this after the values have been filled: it indexes `settings.values` by feature and changes
// an entry only where a public field names an option. A code that no option has leaves the value
// alone.
void ReadPublicFields(const CoreModel& model, const DEVMODEW* dm, CoreSettings& settings) {
  for (size_t i = 0; i < model.features.size(); ++i) {
    const auto& f = model.features[i];
    if (f.publicField == PublicField::None || f.kind != ValueKind::PickOne) continue;
    LONG& value = settings.values[i];
    int found = -1;
    switch (f.publicField) {
      case PublicField::PaperSize:
        // The HasField limit is the offset of the member after the one read, so a shorter devmode
        // is not read past its end. A non-zero paper code takes precedence: when it is flagged but
        // unknown to the model, the form name is not tried.
        if (HasField(dm, offsetof(DEVMODEW, dmPaperLength)) && (dm->dmFields & DM_PAPERSIZE) && dm->dmPaperSize != 0) {
          found = OptionWithCode(f, dm->dmPaperSize, value);
        } else if (HasField(dm, offsetof(DEVMODEW, dmFormName) + sizeof(dm->dmFormName)) &&
                   (dm->dmFields & DM_FORMNAME)) {
          const std::u16string_view name = FormNameOf(dm);
          // Display texts are cut to the length SetFormName can store, or a long paper name would
          // not be recognised when read back. An empty form name matches nothing.
          for (size_t o = 0; o < f.options.size() && !name.empty(); ++o)
            if (std::u16string_view(f.options[o].displayText).substr(0, CCHFORMNAME - 1) == name) {
              found = static_cast<int>(o);
              break;
            }
        }
        break;
      case PublicField::Orientation:
        if (HasField(dm, offsetof(DEVMODEW, dmPaperSize)) && (dm->dmFields & DM_ORIENTATION))
          found = OptionWithCode(f, dm->dmOrientation, value);
        break;
      case PublicField::Duplex:
        if (HasField(dm, offsetof(DEVMODEW, dmYResolution)) && (dm->dmFields & DM_DUPLEX))
          found = OptionWithCode(f, dm->dmDuplex, value);
        break;
      case PublicField::Collate:
        if (HasField(dm, offsetof(DEVMODEW, dmFormName)) && (dm->dmFields & DM_COLLATE))
          found = OptionWithCode(f, dm->dmCollate, value);
        break;
      case PublicField::Resolution:
        // Negative print qualities are the device-independent DMRES levels, not dots per inch, so
        // they select no option.
        if (HasField(dm, offsetof(DEVMODEW, dmColor)) && (dm->dmFields & DM_PRINTQUALITY) && dm->dmPrintQuality > 0)
          found = OptionWithCode(f, dm->dmPrintQuality, value);
        break;
      case PublicField::InputSlot:
        if (HasField(dm, offsetof(DEVMODEW, dmPrintQuality)) && (dm->dmFields & DM_DEFAULTSOURCE))
          found = OptionWithCode(f, dm->dmDefaultSource, value);
        break;
      case PublicField::Color:
        if (HasField(dm, offsetof(DEVMODEW, dmDuplex)) && (dm->dmFields & DM_COLOR))
          found = OptionWithCode(f, dm->dmColor, value);
        break;
      case PublicField::None: break;
    }
    if (found >= 0) value = found;
  }
}

void WritePublicFields(const CoreModel& model, const CoreSettings& settings, const std::vector<int>& features,
                       DEVMODEW* dm) {
  // Every field written below lies before the end of dmFormName, so this one test covers them all.
  // A shorter devmode is left entirely unchanged.
  if (dm->dmSize < offsetof(DEVMODEW, dmFormName) + sizeof(dm->dmFormName)) return;
  for (int i : features) {
    const auto& f = model.features[i];
    if (f.publicField == PublicField::None || f.kind != ValueKind::PickOne) continue;
    LONG v = settings.values[i];
    if (v < 0 || v >= static_cast<LONG>(f.options.size())) continue;
    const CoreOption& o = f.options[v];
    switch (f.publicField) {
      case PublicField::PaperSize: {
        dm->dmPaperSize = o.devmodeCode;
        dm->dmFields |= DM_PAPERSIZE;
        // A custom sheet has no form name, so the name and its bit are cleared; otherwise the
        // devmode would still name the previous form beside the new measurements.
        if (o.devmodeCode == DMPAPER_CUSTOMSIZE) {
          dm->dmPaperWidth = MillipointsToTenths(settings.custom.width);
          dm->dmPaperLength = MillipointsToTenths(settings.custom.height);
          dm->dmFields &= ~static_cast<DWORD>(DM_FORMNAME);
          SetFormName(dm, u"");
        } else if (o.devmodeCode == DMPAPER_USER) {
          // Marks the width and length as valid but keeps the numbers already in the devmode,
          // since this option brings no size of its own.
          dm->dmFields |= DM_PAPERWIDTH | DM_PAPERLENGTH;
        } else {
          auto dim = o.attributes.find("PaperDimension");
          // The attribute is raw bytes, so its size is checked before it is copied into a SIZE.
          // Dividing by 100 takes microns to tenths of a millimetre: 215900 becomes 2159.
          if (dim != o.attributes.end() && dim->second.data.size() == sizeof(SIZE)) {
            SIZE sz;
            std::memcpy(&sz, dim->second.data.data(), sizeof(sz));
            dm->dmPaperWidth = static_cast<SHORT>(sz.cx / 100);
            dm->dmPaperLength = static_cast<SHORT>(sz.cy / 100);
          }
          // The measurements are filled in for information, but with their bits off the paper code
          // and form name decide the sheet.
          dm->dmFields &= ~static_cast<DWORD>(DM_PAPERWIDTH | DM_PAPERLENGTH);
          SetFormName(dm, o.displayText);
          dm->dmFields |= DM_FORMNAME;
        }
        break;
      }
      case PublicField::Orientation:
        dm->dmOrientation = o.devmodeCode;
        dm->dmFields |= DM_ORIENTATION;
        break;
      case PublicField::Duplex:
        dm->dmDuplex = o.devmodeCode;
        dm->dmFields |= DM_DUPLEX;
        break;
      case PublicField::Collate:
        dm->dmCollate = o.devmodeCode;
        dm->dmFields |= DM_COLLATE;
        break;
      case PublicField::Resolution: {
        // Both axes start from the option's code, which stands when the keyword is not a dpi text.
        // With "600x1200dpi", ParseDpi replaces them with 600 and 1200.
        LONG x = o.devmodeCode, y = o.devmodeCode;
        ParseDpi(o.keyword, x, y);
        dm->dmPrintQuality = static_cast<SHORT>(x);
        dm->dmYResolution = static_cast<SHORT>(y);
        dm->dmFields |= DM_PRINTQUALITY | DM_YRESOLUTION;
        break;
      }
      case PublicField::InputSlot:
        dm->dmDefaultSource = o.devmodeCode;
        dm->dmFields |= DM_DEFAULTSOURCE;
        break;
      case PublicField::Color:
        dm->dmColor = o.devmodeCode;
        dm->dmFields |= DM_COLOR;
        break;
      case PublicField::None: break;
    }
  }
}

std::string ValueText(const CoreModel& model, const CoreSettings& settings, int feature) {
  const auto& f = model.features[feature];
  LONG v = settings.values[feature];
  switch (f.kind) {
    case ValueKind::PickOne:
      return v >= 0 && v < static_cast<LONG>(f.options.size()) ? f.options[v].keyword : std::string();
    case ValueKind::Number: return DecimalText(v);
    case ValueKind::CustomSize: {
      const auto& c = settings.custom;
      // A 612000 by 792000 sheet with no offsets and feed 1 reads "612 792 0 0 ShortEdge", the
      // form ParseValueText takes back. The mask keeps the index within the four feed names.
      return MillipointsText(c.width) + " " + MillipointsText(c.height) + " " + MillipointsText(c.widthOffset) + " " +
             MillipointsText(c.heightOffset) + " " + kFeedNames[c.feed & 3];
    }
  }
  return {};
}

std::string_view OptionKeyword(const CoreModel& model, const CoreSettings& settings, int feature) {
  const auto& f = model.features[feature];
  const LONG v = settings.values[feature];
  if (f.kind != ValueKind::PickOne || v < 0 || v >= static_cast<LONG>(f.options.size())) return {};
  return f.options[v].keyword;
}

// `value` and `custom` are written only on success, so a caller may pass its live settings and
// lose nothing when the text is refused.
HRESULT ParseValueText(const CoreModel& model, int feature, std::string_view text, LONG& value,
                       CustomPageSizeValue& custom) {
  const auto& f = model.features[feature];
  switch (f.kind) {
    case ValueKind::PickOne: {
      int o = model.FindOption(feature, text);
      if (o < 0) return E_INVALIDARG;
      value = o;
      return S_OK;
    }
    case ValueKind::Number: {
      LONG v = 0;
      if (!ParseDecimal(text, f.numberMin < 0, v) || v < f.numberMin || v > f.numberMax) return E_INVALIDARG;
      value = v;
      return S_OK;
    }
    case ValueKind::CustomSize: {
      std::istringstream is{std::string(text)};
      std::string tokens[5], extra;
      // Exactly five tokens are required, with any white space between them; a missing or a sixth
      // one is an error.
      for (auto& t : tokens)
        if (!(is >> t)) return E_INVALIDARG;
      if (is >> extra) return E_INVALIDARG;
      CustomPageSizeValue c;
      if (!ParseMillipoints(tokens[0], c.width) || !ParseMillipoints(tokens[1], c.height) ||
          !ParseMillipoints(tokens[2], c.widthOffset) || !ParseMillipoints(tokens[3], c.heightOffset))
        return E_INVALIDARG;
      // -1 marks a direction not yet recognised. Either the name or its number is accepted, so
      // "ShortEdge" and "1" both give 1.
      c.feed = -1;
      for (int k = 0; k < 4; ++k)
        if (tokens[4] == kFeedNames[k] || tokens[4] == std::to_string(k)) c.feed = k;
      if (c.feed < 0) return E_INVALIDARG;
      const auto& cs = model.customSize;
      // Limits are in microns while the text is in points, so one micron of slack is allowed for
      // rounding. With a minimum of 100000, "283.462" converts to 99999 and still passes.
      auto within = [](LONG mp, const CUSTOMSIZEPARAM& p) {
        LONG um = MillipointsToMicrons(mp);
        return um + 1 >= p.lMinVal && um - 1 <= p.lMaxVal;
      };
      if (!cs.supported || c.width <= 0 || c.height <= 0 || !within(c.width, cs.params[CUSTOMPARAM_WIDTH]) ||
          !within(c.height, cs.params[CUSTOMPARAM_HEIGHT]) ||
          !within(c.widthOffset, cs.params[CUSTOMPARAM_WIDTHOFFSET]) ||
          !within(c.heightOffset, cs.params[CUSTOMPARAM_HEIGHTOFFSET]) ||
          c.feed < cs.params[CUSTOMPARAM_ORIENTATION].lMinVal || c.feed > cs.params[CUSTOMPARAM_ORIENTATION].lMaxVal)
        return E_INVALIDARG;
      custom = c;
      // The slot of a custom size carries no information; 0 matches what DefaultValue gives it.
      value = 0;
      return S_OK;
    }
  }
  return E_INVALIDARG;
}

bool IsSelected(const CoreModel& model, const CoreSettings& settings, int feature, int option) {
  const auto& f = model.features[feature];
  LONG v = settings.values[feature];
  // A feature without options cannot match a particular one, so it counts as selected only when
  // the constraint names no option.
  if (f.kind != ValueKind::PickOne) return option < 0;
  if (option >= 0) return v == option;
  if (v < 0 || v >= static_cast<LONG>(f.options.size())) return false;
  const std::string& k = f.options[v].keyword;
  return k != "None" && k != "False" && k != "Off";
}

std::vector<size_t> Conflicts(const CoreModel& model, const CoreSettings& settings) {
  std::vector<size_t> out;
  for (size_t i = 0; i < model.constraints.size(); ++i) {
    const auto& c = model.constraints[i];
    if (IsSelected(model, settings, c.feature1, c.option1) && IsSelected(model, settings, c.feature2, c.option2))
      out.push_back(i);
  }
  return out;
}

bool IsConstrained(const CoreModel& model, const CoreSettings& settings, int feature, int option,
                   std::vector<std::pair<int, int>>* why) {
  // The choice is tried on a copy, so the caller's settings stay as they are.
  CoreSettings trial = settings;
  trial.values[feature] = option;
  bool constrained = false;
  for (const auto& c : model.constraints) {
    int other = -1;
    // A constraint may name the feature on either side, so both orders are tested. One that names
    // it on both sides is ignored, because there is no other feature to report.
    if (c.feature1 == feature && c.feature2 != feature &&
        IsSelected(model, trial, c.feature1, c.option1) && IsSelected(model, trial, c.feature2, c.option2))
      other = c.feature2;
    else if (c.feature2 == feature && c.feature1 != feature &&
             IsSelected(model, trial, c.feature2, c.option2) && IsSelected(model, trial, c.feature1, c.option1))
      other = c.feature1;
    if (other < 0) continue;
    constrained = true;
    if (why != nullptr) {
      // Two constraints against the same feature give one entry, its index and current value.
      // `why` is added to, not cleared, so a caller reusing the vector must empty it first.
      std::pair<int, int> entry{other, settings.values[other]};
      if (std::find(why->begin(), why->end(), entry) == why->end()) why->push_back(entry);
    }
  }
  return constrained;
}

bool ResolveConflicts(const CoreModel& model, CoreSettings& settings, const std::vector<int>& keep,
                      std::vector<int>& changed) {
  // Priority of a feature: printer settings (the installed device) never
  // change; features just set count by their place; all others are free.
  auto priority = [&](int f) -> int {
    if (model.features[f].sticky == Sticky::Printer) return 1 << 20;
    // Searched from the back, so a feature listed twice counts by its later place. With keep {3,
    // 7}, feature 7 has priority 2, feature 3 has 1 and the rest 0; 1 << 20 stands above these
    // places for printer settings.
    for (size_t i = keep.size(); i-- > 0;)
      if (keep[i] == f) return static_cast<int>(i) + 1;
    return 0;
  };
  auto tryChange = [&](int f) -> bool {
    const auto& feature = model.features[f];
    if (feature.kind != ValueKind::PickOne) return false;
    std::vector<int> candidates{feature.defaultIndex};
    for (int o = 0; o < static_cast<int>(feature.options.size()); ++o)
      if (o != feature.defaultIndex) candidates.push_back(o);
    for (int o : candidates) {
      if (o == settings.values[f]) continue;
      // Tested against the present values of all other features, so a repair does not create a new
      // conflict with another feature.
      if (!IsConstrained(model, settings, f, o)) {
        settings.values[f] = o;
        // A feature changed in several rounds is listed once, as is one that the caller had
        // already put in the list.
        if (std::find(changed.begin(), changed.end(), f) == changed.end()) changed.push_back(f);
        return true;
      }
    }
    return false;
  };

  bool any = false;
  // An upper bound on the rounds, 24 for a model of 10 features, so that the loop ends whatever
  // the constraints are.
  const size_t limit = model.features.size() * 2 + 4;
  for (size_t round = 0; round < limit; ++round) {
    auto conflicts = Conflicts(model, settings);
    if (conflicts.empty()) break;
    bool progressed = false;
    for (size_t index : conflicts) {
      const auto& c = model.constraints[index];
      // `conflicts` was collected at the start of the round, so each entry is checked again before
      // anything is changed for it.
      if (!(IsSelected(model, settings, c.feature1, c.option1) && IsSelected(model, settings, c.feature2, c.option2)))
        continue;  // an earlier change of this round resolved it
      int first = c.feature1, second = c.feature2;
      // On equal priority the feature with the higher index becomes `second` and is tried first,
      // so the result does not depend on which side the constraint names first.
      if (priority(first) < priority(second) || (priority(first) == priority(second) && first > second))
        std::swap(first, second);  // `second` is now the side with less priority
      // When even the weaker side is a printer setting, neither side may change and the conflict
      // stays.
      if (priority(second) >= (1 << 20)) continue;
      // The stronger side is tried only when it is free as well. If kept features 3 and 7 conflict
      // and 3 has no option that fits, 7 is not altered and the conflict remains.
      if (tryChange(second) || (priority(first) < (1 << 20) && priority(first) == 0 && tryChange(first))) {
        progressed = true;
        any = true;
      }
    }
    // A round without a change would see the same conflicts again, so going on could not help.
    if (!progressed) break;
  }
  // True means that something changed, not that every conflict is gone; a caller that needs to
  // know must ask Conflicts again.
  return any;
}

}  // namespace prnhost::core
