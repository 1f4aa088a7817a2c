// Texts of the description and the resource DLL that hold placeholders
// ("%s") are filled here rather than handed to printf: such a text comes
// from outside the code, and a conversion it holds that the caller does not
// supply (a "%d", a "%n", a fourth "%s") would read or write memory that is
// not there. Only "%s" takes the next argument and "%%" gives "%"; every
// other conversion, and a "%s" past the last argument, is shown as it
// stands.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>

#include "platform/wstring.h"

namespace Qvpf {

// The filled text, cut to at most `capacity` - 1 UTF-16 units (the size of
// the buffer the text is meant for, its NUL included) at a whole character.
WString FormatStringArgs(const WString& format, std::initializer_list<WString> args,
                                size_t capacity);

}  // namespace Qvpf
