// The record of one watermark and the object that fills it from the
// fourteen "wm" settings of the device model and writes it back into them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/manager/idevicemodelmgr.h"
#include "platform/win32.h"
#include "platform/wingdi.h"

namespace Qvpf {

enum WatermarkType : int32_t { kWatermarkText = 0, kWatermarkBitmap = 1, kWatermarkTimeStamp = 2 };
enum WatermarkBorder : int32_t { kWatermarkBorderOff = 0, kWatermarkBorderCircle = 1, kWatermarkBorderSquare = 2 };

// Copied whole (784 bytes) by its users.
struct WatermarkData {
  int32_t type;
  int32_t timeFormat;
  WCHAR text[65];
  WCHAR bitmap[261];
  LOGFONTW logfont;  // lfHeight and lfWidth in points
  COLORREF color;
  int16_t angle;
  int16_t scale;
  int16_t density;
  int32_t position;
  int32_t horizontal;  // tenths of a millimetre
  int32_t vertical;
  int32_t border;
  uint8_t repeatOnWholePage;
};

static_assert(sizeof(WatermarkData) == 784, "the watermark record is copied with its full size");
static_assert(offsetof(WatermarkData, text) == 8 && offsetof(WatermarkData, bitmap) == 138 &&
                  offsetof(WatermarkData, logfont) == 660 && offsetof(WatermarkData, color) == 752 &&
                  offsetof(WatermarkData, angle) == 756 && offsetof(WatermarkData, density) == 760 &&
                  offsetof(WatermarkData, position) == 764 && offsetof(WatermarkData, border) == 776 &&
                  offsetof(WatermarkData, repeatOnWholePage) == 780,
              "field offsets of the watermark record");

class CWatermarkInfo {
 public:
  explicit CWatermarkInfo(IDeviceModelMgr* source) : m_source(source) {}
  virtual ~CWatermarkInfo() = default;

  // Fills the record from the settings; false at the first setting that
  // cannot be read or holds a text outside its table.
  bool Load();
  // Load, then the whole record to `out`; `out` is untouched on failure.
  bool GetWatermarkData(WatermarkData& out);
  // The whole record, for Save.
  void SetWatermarkData(const WatermarkData& in);
  // Writes the record into the fourteen settings, each write on its own;
  // true when at least one succeeded. A type, position or border outside its
  // table writes nothing for that setting, a time format outside its table
  // an empty option text.
  bool Save();

 private:
  bool ReadText(const char* feature, WCHAR* target, size_t units);
  bool ReadInt(const char* feature, int32_t& value);
  bool FormatTimeStamp();

  IDeviceModelMgr* m_source;
  WatermarkData m_data{};
};

}  // namespace Qvpf
