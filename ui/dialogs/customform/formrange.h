// The allowed width or length of a custom form (tenths of a millimetre).
// Older PostScript descriptions (no "*KWLSpecVersion:" of 1.2 or above)
// take the core driver's custom page size parameters, whose bounds are
// thousandths of a millimetre and are rounded inwards; all others take the
// feature's "*MinValue:" and "*MaxValue:".
#pragma once

#include <cstdint>
#include <string>

namespace Qvpf {

class IDataMgr;

struct FormSizeRange {
  bool valid = false;
  int32_t minimum = 0;
  int32_t maximum = 0;
};

// Whether the range comes from the custom page size parameters.
bool UsesCustomPageParameters(IDataMgr* dataMgr);
// `width`: the first parameter (width), else the second (length).
FormSizeRange ReadFormSizeRange(IDataMgr* dataMgr, const std::string& feature, bool width);

}  // namespace Qvpf
