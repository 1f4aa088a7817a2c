// String ids that the framework reads from the printer model's resource
// DLLs (the description's default string DLL). The texts are the model's;
// the ids and the inserts are fixed.
#pragma once

#include "platform/wintypes.h"

namespace Qvpf {

// Captions, texts and setting lines of the numbered messages.
constexpr UINT kIdsMessageFirst = 4011;
constexpr UINT kIdsMessageSettingLine = 4106;
constexpr UINT kIdsMessageLast = 4167;
// The character set of the default watermark font, a decimal number.
constexpr UINT kIdsWatermarkCharset = 21090;
// The display name of the paper option "SameAsPaperSize".
constexpr UINT kIdsSameAsPaperSize = 23052;
// The model's data folder below the common documents folder, and the
// folder names of the forms, the favorites and the fax data in it.
constexpr UINT kIdsDataFolder = 20836;
constexpr UINT kIdsFormsFolder = 26105;
constexpr UINT kIdsFavoritesFolder = 26106;
constexpr UINT kIdsFaxFolder = 26107;
// The first of the twenty names of the driver's own printer forms.
constexpr UINT kIdsDriverFormNameFirst = 20110;
// The display name of the margins option "NotDefined".
constexpr UINT kIdsMarginsNotDefined = 35409;
// The face name of the default watermark font.
constexpr UINT kIdsWatermarkFace = 50109;
// A form with its size: %1 form name, %2 width, %3 height (millimetres,
// inches).
constexpr UINT kIdsFormSizeMetric = 50126;
constexpr UINT kIdsFormSizeInch = 50127;
// A number with one decimal: %1 whole part, %2 tenths; its first '.' is
// replaced by the user's decimal separator.
constexpr UINT kIdsDecimalNumber = 50128;

}  // namespace Qvpf
