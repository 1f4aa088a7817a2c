// The words the host tool prints for a system error code: one short phrase
// a code with the number once after it, so that every command reports a
// failure the same way.
#pragma once

#include <string>

#include "platform/wintypes.h"

namespace prnhost {

// The words for a code: "the printer closed the connection" for 10054; a
// code the tool has no phrase for gets the platform's system message, and
// one without either none (empty).
std::string SystemErrorWords(DWORD error);
// The words with the number once after them: "connection refused (error
// 10061)"; only a code without words is "error N".
std::string SystemErrorText(DWORD error);
// A failed call as the platform's job status words it, with the words once
// after the number: "WritePort failed: error 10054 (the printer closed the
// connection)".
std::string FailedCallText(const std::string& call, DWORD error);
// A status text that ends "error N" (the platform's job status) gets the
// words of `error` after it; a text that names no error gets them appended;
// one that names it otherwise stands as it is.
std::string WithSystemErrorText(const std::string& status, DWORD error);

}  // namespace prnhost
