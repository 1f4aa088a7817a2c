// The stored form of passwords, passcodes and settings marked "Encrypt": the
// text scrambled with the process's scramble key and Base64-encoded (see
// framework/util/passcode.h). Printer data, per-user settings, the job-account
// record and the job header all carry this form.
#pragma once

#include <string>
#include <string_view>

namespace Qvpf {

// The stored form of `text`; empty for an empty text or when a coding step
// fails (a text longer than the codec's 32-bit lengths).
std::string EncodeStoredPassword(std::string_view text);

// The text back from its stored form, up to its first NUL byte; empty for an
// empty input or when a coding step fails (for instance a single character,
// or text that decodes to no bytes). White space in the stored form is
// skipped.
std::string DecodeStoredPassword(std::string_view stored);

}  // namespace Qvpf
