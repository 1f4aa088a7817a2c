// Encoding of a narrow text for a URL query.
#pragma once

#include <string>
#include <string_view>

namespace Qvpf {

// Byte by byte: 0-9, A-Z and a-z are copied, a blank becomes "+", every other
// byte (including "-", ".", "_", "~" and each byte of a multi-byte UTF-8
// character) becomes "%" and two upper-case hex digits.
// "a b&c" -> "a+b%26c".
std::string UrlEncode(std::string_view text);

}  // namespace Qvpf
