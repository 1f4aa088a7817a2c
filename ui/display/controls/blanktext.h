// Whether a typed name is blank: not empty and nothing but white space
// (the C library's isspace class: space, tab, line feed, vertical tab, form
// feed, carriage return). An empty text is not blank; name boxes check
// emptiness on their own.
#pragma once

#include <string>

namespace Qvpf {

bool IsBlankText(const std::u16string& text);

}  // namespace Qvpf
