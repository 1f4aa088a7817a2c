// A core model written out as text and read back: the host-platform harness
// has no PPD library, so it answers the plug-ins from the model the host's
// PostScript core reads from the sample PPD, written here by the Linux test
// that checks the file against the PPD (tests/windows/harness/qvc4510.coremodel).
// Every text and byte string is hexadecimal ("-" when empty), one record a
// line:
//   model KIND NAME MASTERX MASTERY
//   global NAME TYPE DATA         font NAME
//   custom SUPPORTED (ORDER MIN MAX) x5 LEFT TOP RIGHT BOTTOM MAXWIDTH MAXHEIGHT
//   feature KEYWORD TEXT GROUP UITYPE KIND STICKY SYNTHESIZED FIELD DEFAULT NUMDEFAULT NUMMIN NUMMAX
//   fattr NAME TYPE DATA          (an attribute of the feature before it)
//   option KEYWORD TEXT INVOCATION CODE
//   oattr NAME TYPE DATA          (an attribute of the option before it)
//   constraint FEATURE1 OPTION1 FEATURE2 OPTION2
#pragma once

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "host/core/core_model.h"

namespace prntest::coremodel {

inline std::string Hex(const void* data, size_t size) {
  if (size == 0) return "-";
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) {
    out += kDigits[bytes[i] >> 4];
    out += kDigits[bytes[i] & 15];
  }
  return out;
}
inline std::string Hex(std::string_view text) { return Hex(text.data(), text.size()); }
// The core's texts are UTF-16 strings of its own type.
using Text16 = decltype(prnhost::core::CoreOption::displayText);
inline std::string Hex(const Text16& text) { return Hex(text.data(), text.size() * sizeof(text[0])); }

inline bool Unhex(const std::string& hex, std::string& out) {
  out.clear();
  if (hex == "-") return true;
  if (hex.size() % 2 != 0) return false;
  auto digit = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; };
  for (size_t i = 0; i < hex.size(); i += 2) {
    const int high = digit(hex[i]), low = digit(hex[i + 1]);
    if (high < 0 || low < 0) return false;
    out += static_cast<char>(high * 16 + low);
  }
  return true;
}
inline bool Unhex16(const std::string& hex, Text16& out) {
  std::string bytes;
  if (!Unhex(hex, bytes) || bytes.size() % 2 != 0) return false;
  out.assign(bytes.size() / 2, 0);
  std::memcpy(out.data(), bytes.data(), bytes.size());
  return true;
}

inline void WriteAttributes(std::ostream& os, const char* record, const prnhost::core::AttributeMap& attributes) {
  for (const auto& [name, value] : attributes)
    os << record << ' ' << Hex(name) << ' ' << value.type << ' ' << Hex(value.data.data(), value.data.size())
       << '\n';
}

inline std::string Write(const prnhost::core::CoreModel& m) {
  std::ostringstream os;
  os << "model " << static_cast<int>(m.kind) << ' ' << Hex(m.modelName) << ' ' << m.masterUnitsX << ' '
     << m.masterUnitsY << '\n';
  WriteAttributes(os, "global", m.globals);
  for (const std::string& font : m.deviceFonts) os << "font " << Hex(font) << '\n';
  const auto& cs = m.customSize;
  os << "custom " << (cs.supported ? 1 : 0);
  for (const CUSTOMSIZEPARAM& p : cs.params) os << ' ' << p.dwOrder << ' ' << p.lMinVal << ' ' << p.lMaxVal;
  os << ' ' << cs.hwMargins.left << ' ' << cs.hwMargins.top << ' ' << cs.hwMargins.right << ' '
     << cs.hwMargins.bottom << ' ' << cs.maxMediaWidth << ' ' << cs.maxMediaHeight << '\n';
  for (const auto& f : m.features) {
    os << "feature " << Hex(f.keyword) << ' ' << Hex(f.displayText) << ' ' << Hex(f.group) << ' ' << Hex(f.uiType)
       << ' ' << static_cast<int>(f.kind) << ' ' << static_cast<int>(f.sticky) << ' ' << (f.synthesized ? 1 : 0)
       << ' ' << static_cast<int>(f.publicField) << ' ' << f.defaultIndex << ' ' << f.numberDefault << ' '
       << f.numberMin << ' ' << f.numberMax << '\n';
    WriteAttributes(os, "fattr", f.attributes);
    for (const auto& o : f.options) {
      os << "option " << Hex(o.keyword) << ' ' << Hex(o.displayText) << ' ' << Hex(o.invocation) << ' '
         << o.devmodeCode << '\n';
      WriteAttributes(os, "oattr", o.attributes);
    }
  }
  for (const auto& c : m.constraints)
    os << "constraint " << c.feature1 << ' ' << c.option1 << ' ' << c.feature2 << ' ' << c.option2 << '\n';
  return os.str();
}

// Reads what Write wrote; false with the line in `error` on anything else.
inline bool Read(const std::string& text, prnhost::core::CoreModel& model, std::string& error) {
  using namespace prnhost::core;
  CoreModel m;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  auto attribute = [](std::istringstream& is, AttributeMap& into) {
    std::string name, data, hexName, hexData;
    DWORD type = 0;
    if (!(is >> hexName >> type >> hexData) || !Unhex(hexName, name) || !Unhex(hexData, data)) return false;
    AttributeValue value;
    value.type = type;
    value.data.assign(data.begin(), data.end());
    into[name] = std::move(value);
    return true;
  };
  while (std::getline(in, line)) {
    ++number;
    std::istringstream is(line);
    std::string record, a, b, c, d;
    is >> record;
    bool ok = true;
    if (record == "model") {
      int kind = 0;
      ok = static_cast<bool>(is >> kind >> a >> m.masterUnitsX >> m.masterUnitsY) && Unhex(a, m.modelName);
      m.kind = static_cast<CoreKind>(kind);
    } else if (record == "global") {
      ok = attribute(is, m.globals);
    } else if (record == "font") {
      std::string font;
      ok = static_cast<bool>(is >> a) && Unhex(a, font);
      m.deviceFonts.push_back(font);
    } else if (record == "custom") {
      auto& cs = m.customSize;
      int supported = 0;
      ok = static_cast<bool>(is >> supported);
      cs.supported = supported != 0;
      for (CUSTOMSIZEPARAM& p : cs.params) ok = ok && static_cast<bool>(is >> p.dwOrder >> p.lMinVal >> p.lMaxVal);
      ok = ok && static_cast<bool>(is >> cs.hwMargins.left >> cs.hwMargins.top >> cs.hwMargins.right >>
                                   cs.hwMargins.bottom >> cs.maxMediaWidth >> cs.maxMediaHeight);
    } else if (record == "feature") {
      CoreFeature f;
      int kind = 0, sticky = 0, synthesized = 0, field = 0;
      ok = static_cast<bool>(is >> a >> b >> c >> d >> kind >> sticky >> synthesized >> field >> f.defaultIndex >>
                             f.numberDefault >> f.numberMin >> f.numberMax) &&
           Unhex(a, f.keyword) && Unhex16(b, f.displayText) && Unhex(c, f.group) && Unhex(d, f.uiType);
      f.kind = static_cast<ValueKind>(kind);
      f.sticky = static_cast<Sticky>(sticky);
      f.synthesized = synthesized != 0;
      f.publicField = static_cast<PublicField>(field);
      m.features.push_back(std::move(f));
    } else if (record == "fattr") {
      ok = !m.features.empty() && attribute(is, m.features.back().attributes);
    } else if (record == "option") {
      CoreOption o;
      ok = !m.features.empty() && static_cast<bool>(is >> a >> b >> c >> o.devmodeCode) && Unhex(a, o.keyword) &&
           Unhex16(b, o.displayText) && Unhex(c, o.invocation);
      if (ok) m.features.back().options.push_back(std::move(o));
    } else if (record == "oattr") {
      ok = !m.features.empty() && !m.features.back().options.empty() &&
           attribute(is, m.features.back().options.back().attributes);
    } else if (record == "constraint") {
      CoreConstraint k;
      ok = static_cast<bool>(is >> k.feature1 >> k.option1 >> k.feature2 >> k.option2);
      m.constraints.push_back(k);
    } else {
      ok = record.empty();
    }
    if (!ok) {
      error = "line " + std::to_string(number) + ": " + line.substr(0, 80);
      return false;
    }
  }
  model = std::move(m);
  return true;
}

// Read of the file at `path` (a path of the running platform).
inline bool ReadFile(const std::string& path, prnhost::core::CoreModel& model, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  if (!in) {
    error = path + " cannot be read";
    return false;
  }
  return Read(text.str(), model, error);
}

}  // namespace prntest::coremodel
