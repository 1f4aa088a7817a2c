/*
 * Tests every character of a text against a fixed set of white-space codes.
 */
#include "ui/display/controls/blanktext.h"

#include <algorithm>

namespace Qvpf {

bool IsBlankText(const WString& text) {
  // std::all_of is true for an empty range, so without this return an empty text would count as
  // blank.
  if (text.empty()) return false;
  return std::all_of(text.begin(), text.end(), [](WCHAR c) {
    return c == WCH(' ') || c == WCH('\t') || c == WCH('\n') || c == WCH('\v') || c == WCH('\f') || c == WCH('\r');
  });
}

bool IsUnicodeBlankText(const WString& text) {
  if (text.empty()) return false;
  return std::all_of(text.begin(), text.end(), [](WCHAR c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
  });
}

}  // namespace Qvpf
