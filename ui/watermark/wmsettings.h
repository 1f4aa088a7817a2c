// The fourteen "wm" settings of a named watermark as the predefined list
// and the user store copy them: in the order in which both set them, with
// the form each is read and written in, and the entry keyword of the
// description's predefined list that carries it.
#pragma once

#include <cstddef>
#include <string>

#include "platform/win32.h"

namespace Qvpf {

class IDataMgr;

enum class WmSettingForm { Option, Wide, Integer, Logfont };

struct WmSetting {
  const char* feature;
  WmSettingForm form;
  const char* keyword;  // of "WaterMarkDefaultList"; null for the font
};

inline constexpr WmSetting kWmSettings[] = {
    {"wmType", WmSettingForm::Option, "*Type:"},
    {"wmText", WmSettingForm::Wide, "*Text:"},
    {"wmBitmap", WmSettingForm::Wide, "*Bitmap:"},
    {"wmTimeFormat", WmSettingForm::Option, "*TimeFormat:"},
    {"wmLogfont", WmSettingForm::Logfont, nullptr},
    {"wmColor", WmSettingForm::Integer, "*Color:"},
    {"wmAngle", WmSettingForm::Integer, "*Angle:"},
    {"wmDensity", WmSettingForm::Integer, "*Density:"},
    {"wmScale", WmSettingForm::Integer, "*Scale:"},
    {"wmPosition", WmSettingForm::Option, "*Position:"},
    {"wmHorizontal", WmSettingForm::Integer, "*Horizontal:"},
    {"wmVertical", WmSettingForm::Integer, "*Vertical:"},
    {"wmRepeatOnWholePage", WmSettingForm::Option, "*IsRepeatOnWholePage:"},
    {"wmBorder", WmSettingForm::Option, "*Border:"},
};

// A wide setting's text. The device model's wide read fails for an empty
// text, which is read as the empty option instead.
bool ReadWideSetting(IDataMgr* dataMgr, const std::string& feature, WString& text);
// The wide write refuses an empty text: the empty option is written as it
// stands, so an empty text replaces the one before.
HRESULT WriteWideSetting(IDataMgr* dataMgr, const std::string& feature, const WString& text);

}  // namespace Qvpf
