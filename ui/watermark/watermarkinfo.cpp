/*
 * Turns the device model's "wm" settings into one fixed-size watermark record and back. Load walks
 * the settings in order into m_data and GetWatermarkData hands the record on; in the other
 * direction SetWatermarkData fills m_data and Save writes it out. The name tables tie the two
 * together: type, time format, position and border are held as table indexes, so the order of the
 * entries is part of the record's meaning. The text of a time stamp is not read but made from the
 * clock at loading time.
 */
#include "ui/watermark/watermarkinfo.h"

#include <cstring>
#include <initializer_list>
#include <string>

#include "platform/textcut.h"
#include "platform/win32.h"

namespace Qvpf {

namespace {

// Row by row from the top left: index 4 is "Center", 6 is "LeftBottom". Load stores the index and
// Save looks the name up by it, so another order would change the meaning of records already
// filled.
const char* const kWatermarkPositions[] = {"LeftTop",    "Top",    "RightTop",    "Left",       "Center",
                                           "Right",      "LeftBottom", "Bottom", "RightBottom"};

// The parts of a time stamp, each in the user's own manner.
enum class StampPart { kWeekday, kDate, kTime, kZone };

struct TimeFormatEntry {
  const char* name;
  std::initializer_list<StampPart> parts;
};

// The index is the record's timeFormat. FormatTimeStamp joins the parts in the order they stand
// here, so index 6 gives date, time and zone.
const TimeFormatEntry kTimeFormats[] = {
    {"DateAndTime", {StampPart::kDate, StampPart::kTime}},
    {"Date", {StampPart::kDate}},
    {"Time", {StampPart::kTime}},
    {"WeekdayDateAndTime", {StampPart::kWeekday, StampPart::kDate, StampPart::kTime}},
    {"WeekdayAndDate", {StampPart::kWeekday, StampPart::kDate}},
    {"WeekdayDateTimeAndTimeZone", {StampPart::kWeekday, StampPart::kDate, StampPart::kTime, StampPart::kZone}},
    {"DateTimeAndTimeZone", {StampPart::kDate, StampPart::kTime, StampPart::kZone}},
    {"TimeAndTimeZone", {StampPart::kTime, StampPart::kZone}},
};

// These two follow the order of WatermarkType and WatermarkBorder. Save looks names up here while
// Load compares the texts itself, so a new type or border has to be added in both places.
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

// `units` counts the terminator too and must be at least 1: a 65-unit field takes 64 units of text
// and drops the rest. On failure the target keeps its content.
bool CWatermarkInfo::ReadText(const char* feature, WCHAR* target, size_t units) {
  WString value;
  if (m_source->GetOptionWide(feature, value) != S_OK) {
    // The wide read fails for an empty text as well: that is an empty field
    // (a text watermark has no bitmap), not a setting that cannot be read.
    std::string narrow;
    if (m_source->GetOptionString(feature, narrow) != S_OK || !narrow.empty()) return false;
    value.clear();
  }
  // Clearing the whole field terminates the text and leaves no tail of a longer earlier one in a
  // record that is copied as raw memory.
  std::memset(target, 0, units * sizeof(WCHAR));
  size_t n = value.size() < units - 1 ? value.size() : units - 1;
  std::memcpy(target, value.data(), n * sizeof(WCHAR));
  return true;
}

bool CWatermarkInfo::ReadInt(const char* feature, int32_t& value) {
  return m_source->GetOptionInt(feature, value) == S_OK;
}

// One part of the stamp as the platform writes it for the user's locale.
WString StampText(StampPart part, const SYSTEMTIME& now) {
  WCHAR text[80] = {};
  int n = 0;
  switch (part) {
    case StampPart::kWeekday:
      n = GetDateFormatW(LOCALE_USER_DEFAULT, 0, &now, WSTR("ddd"), text, 80);
      break;
    case StampPart::kDate:
      n = GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &now, nullptr, text, 80);
      break;
    case StampPart::kTime:
      n = GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &now, nullptr, text, 80);
      break;
    case StampPart::kZone: {
      TIME_ZONE_INFORMATION zone{};
      const DWORD id = GetTimeZoneInformation(&zone);
      // A zone without daylight saving reports TIME_ZONE_ID_UNKNOWN, which is no failure and takes
      // the standard name below.
      if (id == TIME_ZONE_ID_INVALID) return {};
      return WString(id == TIME_ZONE_ID_DAYLIGHT ? zone.DaylightName : zone.StandardName);
    }
  }
  // The format functions return 0 on failure; FormatTimeStamp then skips the empty part.
  return n > 0 ? WString(text) : WString();
}

// Uses timeFormat as an index without a check, so Load has to validate and store it first.
bool CWatermarkInfo::FormatTimeStamp() {
  // The platform formats in the user's locale without touching the
  // process's own, so numbers written later in the same process (the
  // watermark's PostScript among them) keep their decimal point.
  SYSTEMTIME now{};
  GetLocalTime(&now);
  WString stamp;
  for (StampPart part : kTimeFormats[m_data.timeFormat].parts) {
    const WString text = StampText(part, now);
    // Skipping before the blank is added keeps a missing part from leaving two blanks in a row or
    // one at the end.
    if (text.empty()) continue;
    if (!stamp.empty()) stamp += WCH(' ');
    stamp += text;
  }
  std::memset(m_data.text, 0, sizeof m_data.text);
  // The limit of 64 keeps the last of the 65 cleared units as the terminator.
  const size_t n = qvplat::WholeCharacterCut(stamp, 64);
  std::memcpy(m_data.text, stamp.data(), n * sizeof(WCHAR));
  return true;
}

// Values are stored as they are read, so a failure midway leaves m_data new up to that point and
// old after it.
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
  // Only a time stamp reads its format; for the other types timeFormat keeps its earlier value, 0
  // in a fresh object.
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
  // The setting is a signed integer; the cast keeps its 32 bits, and Save casts them back.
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
  // Both spellings are read, but Save writes On or Off, the texts WatermarkPageInfo compares with.
  if (text == "Off" || text == "False") {
    m_data.repeatOnWholePage = 0;
  } else if (text == "On" || text == "True") {
    m_data.repeatOnWholePage = 1;
  } else {
    return false;
  }
  return true;
}

// Takes the numbers unchecked; Save tests the indexes before it uses them.
void CWatermarkInfo::SetWatermarkData(const WatermarkData& in) { std::memcpy(&m_data, &in, sizeof(WatermarkData)); }

bool CWatermarkInfo::Save() {
  if (m_source == nullptr) return false;
  bool saved = false;
  // Only S_OK counts as success, and a failed write does not stop those after it.
  auto note = [&saved](HRESULT hr) { saved = saved || hr == S_OK; };
  // Null for an index outside the table, negative ones included, so that the setting is left
  // alone. The count passed in must match the table's length.
  auto name = [](const char* const* names, size_t count, int32_t index) -> const char* {
    return index >= 0 && static_cast<size_t>(index) < count ? names[index] : nullptr;
  };
  if (const char* type = name(kWatermarkTypes, 3, m_data.type)) note(m_source->SetOptionString("wmType", type));
  // The wide write refuses an empty text; the empty option is written as
  // it stands, so an empty field replaces the earlier text.
  auto writeText = [this](const char* feature, const WString& text) {
    return text.empty() ? m_source->SetOptionString(feature, "") : m_source->SetOptionWide(feature, text);
  };
  // For a time stamp this stores the text as last formatted; Load makes a new one instead of
  // reading it.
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
