// Whether a typed name is blank: not empty and nothing but white space
// (the C library's isspace class: space, tab, line feed, vertical tab, form
// feed, carriage return). An empty text is not blank; name boxes check
// emptiness on their own.
#pragma once

#include <string>

#include "platform/wstring.h"

namespace Qvpf {

bool IsBlankText(const WString& text);

// The same with Unicode's white-space class (the no-break, ideographic and
// other wide spaces and the line and paragraph separators too): the IDs a
// device shows, where any of them looks like nothing.
bool IsUnicodeBlankText(const WString& text);

}  // namespace Qvpf
