// The two framing items of the header and the trailer.
#include "jobheader/jclitems.h"

namespace Qvpf {

void CJclItem_UEL::Make(std::string& out) {
  if (Dialect() != kJclDialectNone) out += "\x1B%-12345X";
}

void CJclItem_EOJ::Make(std::string& out) {
  if (Dialect() == kJclDialectCompact) WriteRawLine(out, "@EOJO");
  if (Dialect() == kJclDialectPjl || Dialect() == kJclDialectPjlAttributes) WriteRawLine(out, "@PJL EOJ");
}

}  // namespace Qvpf
