#include "platform/gdi/gdi_internal.h"

namespace qvplat::gdi {
BOOL RasterTextOut(const DcPtr&, int, int, std::u16string_view) { return TRUE; }
}  // namespace qvplat::gdi
