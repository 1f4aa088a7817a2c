// The part of a spooled PostScript job that the printer hands its
// PostScript interpreter: after a special-pages ticket (an XML text in front
// of the job) and the job header's PJL, up to the trailer's exit.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace prnhost::core {

// The PostScript part of `job`; nothing, with the reason in `why`, when the
// job has a ticket or a PJL header but no "@PJL ENTER LANGUAGE=POSTSCRIPT".
// A job without either is PostScript from its first byte.
std::optional<std::string> PostScriptPartOf(std::string_view job, std::string* why = nullptr);

}  // namespace prnhost::core
