#include "ui/display/controls/blanktext.h"

#include <algorithm>

namespace Qvpf {

bool IsBlankText(const std::u16string& text) {
  if (text.empty()) return false;
  return std::all_of(text.begin(), text.end(), [](char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
  });
}

}  // namespace Qvpf
