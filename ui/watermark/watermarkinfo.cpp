#include "ui/watermark/watermarkinfo.h"

#include <clocale>
#include <locale.h>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <string>

namespace Qvpf {

namespace {

const char* const kWatermarkPositions[] = {"LeftTop",    "Top",    "RightTop",    "Left",       "Center",
                                           "Right",      "LeftBottom", "Bottom", "RightBottom"};

struct TimeFormatEntry {
  const char* name;
  const wchar_t* pattern;
};

const TimeFormatEntry kTimeFormats[] = {
    {"DateAndTime", L"%x %X"},
    {"Date", L"%x"},
    {"Time", L"%X"},
    {"WeekdayDateAndTime", L"%a %x %X"},
    {"WeekdayAndDate", L"%a %x"},
    {"WeekdayDateTimeAndTimeZone", L"%a %x %X %Z"},
    {"DateTimeAndTimeZone", L"%x %X %Z"},
    {"TimeAndTimeZone", L"%X %Z"},
};

const char* const kWatermarkTypes[] = {"Text", "Bitmap", "TimeStamp"};
const char* const kWatermarkBorders[] = {"Off", "Circle", "Square"};

// The text of a zero-terminated field, never past its end.
WString FieldText(const WCHAR* field, size_t units) {
  size_t n = 0;
  while (n < units && field[n] != 0) ++n;
  return WString(field, n);
}

template <size_t N>
int32_t IndexOf(const char* const (&names)[N], const std::string& text) {
  for (size_t i = 0; i < N; ++i) {
    if (text == names[i]) return static_cast<int32_t>(i);
  }
  return -1;
}

}  // namespace

bool CWatermarkInfo::ReadText(const char* feature, WCHAR* target, size_t units) {
  WString value;
  if (m_source->GetOptionWide(feature, value) != S_OK) {
    // The wide read fails for an empty text as well: that is an empty field
    // (a text watermark has no bitmap), not a setting that cannot be read.
    std::string narrow;
    if (m_source->GetOptionString(feature, narrow) != S_OK || !narrow.empty()) return false;
    value.clear();
  }
  std::memset(target, 0, units * sizeof(WCHAR));
  size_t n = value.size() < units - 1 ? value.size() : units - 1;
  std::memcpy(target, value.data(), n * sizeof(WCHAR));
  return true;
}

bool CWatermarkInfo::ReadInt(const char* feature, int32_t& value) {
  return m_source->GetOptionInt(feature, value) == S_OK;
}

bool CWatermarkInfo::FormatTimeStamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr) return false;
  // The stamp is formatted in the user's default locale on this thread only:
  // the process's own locale stays as the application set it, so numbers
  // written later in the same process (the watermark's PostScript among
  // them) keep their decimal point.
  locale_t user = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(0));
  locale_t previous = user != static_cast<locale_t>(0) ? uselocale(user) : static_cast<locale_t>(0);
  wchar_t stamp[65];
  size_t n = std::wcsftime(stamp, 65, kTimeFormats[m_data.timeFormat].pattern, &local);
  if (user != static_cast<locale_t>(0)) {
    uselocale(previous);
    freelocale(user);
  }
  std::memset(m_data.text, 0, sizeof m_data.text);
  // The text field holds UTF-16; characters beyond it do not occur in the
  // locale's date and time names the stamp is made of.
  size_t out = 0;
  for (size_t i = 0; i < n && out < 64; ++i) {
    uint32_t c = static_cast<uint32_t>(stamp[i]);
    m_data.text[out++] = c <= 0xFFFF ? static_cast<WCHAR>(c) : WCH('?');
  }
  return true;
}

bool CWatermarkInfo::Load() {
  if (m_source == nullptr) return false;
  std::string text;
  if (m_source->GetOptionString("wmType", text) != S_OK) return false;
  if (text == "Text") {
    m_data.type = kWatermarkText;
  } else if (text == "Bitmap") {
    m_data.type = kWatermarkBitmap;
  } else if (text == "TimeStamp") {
    m_data.type = kWatermarkTimeStamp;
  } else {
    return false;
  }
  if (m_data.type == kWatermarkTimeStamp) {
    if (m_source->GetOptionString("wmTimeFormat", text) != S_OK) return false;
    int32_t index = -1;
    for (size_t i = 0; i < sizeof kTimeFormats / sizeof kTimeFormats[0]; ++i) {
      if (text == kTimeFormats[i].name) index = static_cast<int32_t>(i);
    }
    if (index < 0) return false;
    m_data.timeFormat = index;
    if (!FormatTimeStamp()) return false;
  } else if (!ReadText("wmText", m_data.text, 65)) {
    return false;
  }
  if (!ReadText("wmBitmap", m_data.bitmap, 261)) return false;
  DWORD size = sizeof(LOGFONTW);
  if (m_source->GetValue("wmLogfont", reinterpret_cast<BYTE*>(&m_data.logfont), &size) != S_OK) return false;
  int32_t value = 0;
  if (!ReadInt("wmColor", value)) return false;
  m_data.color = static_cast<COLORREF>(value);
  if (!ReadInt("wmAngle", value)) return false;
  m_data.angle = static_cast<int16_t>(value);
  if (!ReadInt("wmScale", value)) return false;
  m_data.scale = static_cast<int16_t>(value);
  if (!ReadInt("wmDensity", value)) return false;
  m_data.density = static_cast<int16_t>(value);
  if (m_source->GetOptionString("wmPosition", text) != S_OK) return false;
  int32_t position = IndexOf(kWatermarkPositions, text);
  if (position < 0) return false;
  m_data.position = position;
  if (!ReadInt("wmHorizontal", m_data.horizontal) || !ReadInt("wmVertical", m_data.vertical)) return false;
  if (m_source->GetOptionString("wmBorder", text) != S_OK) return false;
  if (text == "Off") {
    m_data.border = kWatermarkBorderOff;
  } else if (text == "Circle") {
    m_data.border = kWatermarkBorderCircle;
  } else if (text == "Square") {
    m_data.border = kWatermarkBorderSquare;
  } else {
    return false;
  }
  if (m_source->GetOptionString("wmRepeatOnWholePage", text) != S_OK) return false;
  if (text == "Off" || text == "False") {
    m_data.repeatOnWholePage = 0;
  } else if (text == "On" || text == "True") {
    m_data.repeatOnWholePage = 1;
  } else {
    return false;
  }
  return true;
}

void CWatermarkInfo::SetWatermarkData(const WatermarkData& in) { std::memcpy(&m_data, &in, sizeof(WatermarkData)); }

bool CWatermarkInfo::Save() {
  if (m_source == nullptr) return false;
  bool saved = false;
  auto note = [&saved](HRESULT hr) { saved = saved || hr == S_OK; };
  auto name = [](const char* const* names, size_t count, int32_t index) -> const char* {
    return index >= 0 && static_cast<size_t>(index) < count ? names[index] : nullptr;
  };
  if (const char* type = name(kWatermarkTypes, 3, m_data.type)) note(m_source->SetOptionString("wmType", type));
  // The wide write refuses an empty text; the empty option is written as
  // it stands, so an empty field replaces the earlier text.
  auto writeText = [this](const char* feature, const WString& text) {
    return text.empty() ? m_source->SetOptionString(feature, "") : m_source->SetOptionWide(feature, text);
  };
  note(writeText("wmText", FieldText(m_data.text, 65)));
  const size_t formats = sizeof kTimeFormats / sizeof kTimeFormats[0];
  const bool knownFormat = m_data.timeFormat >= 0 && static_cast<size_t>(m_data.timeFormat) < formats;
  note(m_source->SetOptionString("wmTimeFormat", knownFormat ? kTimeFormats[m_data.timeFormat].name : ""));
  note(writeText("wmBitmap", FieldText(m_data.bitmap, 261)));
  note(m_source->SetValue("wmLogfont", reinterpret_cast<const BYTE*>(&m_data.logfont), sizeof(LOGFONTW)));
  note(m_source->SetOptionInt("wmColor", static_cast<int32_t>(m_data.color)));
  note(m_source->SetOptionInt("wmAngle", m_data.angle));
  note(m_source->SetOptionInt("wmScale", m_data.scale));
  note(m_source->SetOptionInt("wmDensity", m_data.density));
  if (const char* position = name(kWatermarkPositions, 9, m_data.position))
    note(m_source->SetOptionString("wmPosition", position));
  note(m_source->SetOptionInt("wmHorizontal", m_data.horizontal));
  note(m_source->SetOptionInt("wmVertical", m_data.vertical));
  if (const char* border = name(kWatermarkBorders, 3, m_data.border)) note(m_source->SetOptionString("wmBorder", border));
  note(m_source->SetOptionString("wmRepeatOnWholePage", m_data.repeatOnWholePage != 0 ? "On" : "Off"));
  return saved;
}

bool CWatermarkInfo::GetWatermarkData(WatermarkData& out) {
  if (!Load()) return false;
  std::memcpy(&out, &m_data, sizeof(WatermarkData));
  return true;
}

}  // namespace Qvpf
