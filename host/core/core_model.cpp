// The core model's look-ups and value helpers.
#include "host/core/core_model.h"

#include <cmath>
#include <cstring>

namespace prnhost::core {

namespace {

template <class T>
AttributeValue FromPod(DWORD type, const T& value) {
  AttributeValue v;
  v.type = type;
  v.data.resize(sizeof(T));
  std::memcpy(v.data.data(), &value, sizeof(T));
  return v;
}

}  // namespace

AttributeValue AttributeValue::Ascii(std::string_view text) {
  AttributeValue v;
  v.type = kADT_ASCII;
  v.data.assign(text.begin(), text.end());
  v.data.push_back(0);
  return v;
}

AttributeValue AttributeValue::Unicode(std::u16string_view text) {
  AttributeValue v;
  v.type = kADT_UNICODE;
  v.data.resize((text.size() + 1) * sizeof(char16_t));
  if (!text.empty()) std::memcpy(v.data.data(), text.data(), text.size() * sizeof(char16_t));
  return v;
}

AttributeValue AttributeValue::Binary(std::string_view bytes) {
  AttributeValue v;
  v.type = kADT_BINARY;
  v.data.assign(bytes.begin(), bytes.end());
  return v;
}

AttributeValue AttributeValue::Bool(bool value) { return FromPod<BOOL>(kADT_BOOL, value ? TRUE : FALSE); }
AttributeValue AttributeValue::Dword(DWORD value) { return FromPod(kADT_DWORD, value); }
AttributeValue AttributeValue::Long(LONG value) { return FromPod(kADT_LONG, value); }
AttributeValue AttributeValue::Size(LONG cx, LONG cy) { return FromPod(kADT_SIZE, SIZE{cx, cy}); }
AttributeValue AttributeValue::Rect(LONG left, LONG top, LONG right, LONG bottom) {
  return FromPod(kADT_RECT, RECT{left, top, right, bottom});
}

int CoreModel::FindFeature(std::string_view keyword) const {
  for (size_t i = 0; i < features.size(); ++i)
    if (features[i].keyword == keyword) return static_cast<int>(i);
  return -1;
}

int CoreModel::FindOption(int feature, std::string_view keyword) const {
  if (feature < 0 || feature >= static_cast<int>(features.size())) return -1;
  const auto& options = features[feature].options;
  for (size_t i = 0; i < options.size(); ++i)
    if (options[i].keyword == keyword) return static_cast<int>(i);
  return -1;
}

DWORD CoreModel::Identity() const {
  // FNV-1a over the keywords, in order, with separators.
  DWORD h = 2166136261u;
  auto mix = [&h](std::string_view text) {
    for (unsigned char c : text) h = (h ^ c) * 16777619u;
    h = (h ^ 0xFFu) * 16777619u;
  };
  mix(kind == CoreKind::PostScript ? "PS" : "UNI");
  for (const auto& f : features) {
    mix(f.keyword);
    for (const auto& o : f.options) mix(o.keyword);
  }
  return h;
}

LONG PointsToMicrons(double points) { return static_cast<LONG>(std::lround(points * 25400.0 / 72.0)); }

std::string DecimalText(LONG value) { return std::to_string(value); }

bool ParseDecimal(std::string_view text, bool allowNegative, LONG& value) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && text[i] == '-' && allowNegative) {
    negative = true;
    ++i;
  }
  size_t digits = 0;
  long long v = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    v = v * 10 + (text[i] - '0');
    if (v > 2147483648LL) return false;
    ++i;
    ++digits;
  }
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  if (digits == 0 || i != text.size()) return false;
  if (negative) v = -v;
  if (v > 2147483647LL || v < -2147483648LL) return false;
  value = static_cast<LONG>(v);
  return true;
}

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    char32_t cp = 0xFFFD;
    size_t len = 1;
    if (c < 0x80) {
      cp = c;
    } else if ((c & 0xE0) == 0xC0) {
      len = 2;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4;
    }
    if (len > 1) {
      if (i + len > text.size()) {
        len = 1;
      } else {
        char32_t v = c & (0x7F >> len);
        bool ok = true;
        for (size_t k = 1; k < len; ++k) {
          unsigned char cc = static_cast<unsigned char>(text[i + k]);
          if ((cc & 0xC0) != 0x80) ok = false;
          v = (v << 6) | (cc & 0x3F);
        }
        if (ok && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF)) cp = v;
        else len = 1;
      }
    }
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += len;
  }
  return out;
}

}  // namespace prnhost::core
