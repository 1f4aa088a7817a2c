// Length units of the system and the conversion from tenths of a millimetre
// to PostScript points.
#pragma once

#include <cstdint>

namespace Qvpf {

// 1/1000 mm: form sizes and imageable areas (as the spooler's forms keep
// them), paper forms and the description's paper-size values.
using ThousandthsOfMillimetre = std::int32_t;
// 1/10 mm: the public DEVMODE's paper width and length.
using TenthsOfMillimetre = std::int32_t;
// 1/72 inch: PostScript paper dimensions and imageable areas.
using PostScriptPoints = std::int32_t;

// The framework's conversion, used by the user-interface plug-in and by the
// framework code that both plug-ins share: in three truncating steps,
// thousandths of an inch, then tenths of a point, then points rounded half
// up; the sign of v is kept. 2100 -> 595, 2970 -> 842, -2970 -> -842.
PostScriptPoints TenthsMmToPoints(TenthsOfMillimetre v);

// The rendering plug-in's conversion: tenths of a point in one step
// (|v| * 720 / 254), then + 5 when `nearest` is true, then / 10, with the sign
// of v kept. It rounds half up when `nearest` is true and truncates when it is
// false, and it can differ by one from TenthsMmToPoints because it rounds
// only once. 2100, true -> 595; 2970, false -> 841. Only prnrender calls it.
PostScriptPoints TenthsMmToPointsForRender(TenthsOfMillimetre v, bool nearest);

}  // namespace Qvpf
