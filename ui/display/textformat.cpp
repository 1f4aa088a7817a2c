#include "ui/display/textformat.h"

#include <vector>

#include "platform/textcut.h"

namespace Qvpf {

WString FormatStringArgs(const WString& format, std::initializer_list<WString> args,
                                size_t capacity) {
  const std::vector<const WString*> values = [&] {
    std::vector<const WString*> list;
    for (const WString& a : args) list.push_back(&a);
    return list;
  }();
  const size_t limit = capacity > 0 ? capacity - 1 : 0;
  WString out;
  size_t next = 0;
  for (size_t i = 0; i < format.size() && out.size() <= limit; ++i) {
    const WCHAR c = format[i];
    if (c == WCH('%') && i + 1 < format.size()) {
      const WCHAR d = format[i + 1];
      if (d == WCH('%')) {
        out += WCH('%');
        ++i;
        continue;
      }
      if (d == WCH('s') && next < values.size()) {
        out += *values[next++];
        ++i;
        continue;
      }
    }
    out += c;
  }
  // Formatted one unit past the limit where the text goes on, so that the
  // cut below sees whether it splits a surrogate pair.
  out.resize(qvplat::WholeCharacterCut(out, limit));
  return out;
}

}  // namespace Qvpf
