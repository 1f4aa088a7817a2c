#include "ui/display/textformat.h"

#include <vector>

#include "platform/textcut.h"

namespace Qvpf {

std::u16string FormatStringArgs(const std::u16string& format, std::initializer_list<std::u16string> args,
                                size_t capacity) {
  const std::vector<const std::u16string*> values = [&] {
    std::vector<const std::u16string*> list;
    for (const std::u16string& a : args) list.push_back(&a);
    return list;
  }();
  const size_t limit = capacity > 0 ? capacity - 1 : 0;
  std::u16string out;
  size_t next = 0;
  for (size_t i = 0; i < format.size() && out.size() <= limit; ++i) {
    const char16_t c = format[i];
    if (c == u'%' && i + 1 < format.size()) {
      const char16_t d = format[i + 1];
      if (d == u'%') {
        out += u'%';
        ++i;
        continue;
      }
      if (d == u's' && next < values.size()) {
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
