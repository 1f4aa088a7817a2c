// The account's web page opened after the document started: only an
// absolute http or https address without blanks or control characters is
// handed to the shell.
#pragma once

#include <string_view>

namespace Qvpf {

// "http://" or "https://" (either case) followed by at least one
// character, and no byte at or below a blank nor DEL anywhere.
bool IsOpenableWebAddress(std::string_view url);

}  // namespace Qvpf
