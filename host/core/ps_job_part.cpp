#include "host/core/ps_job_part.h"

#include <cctype>

namespace prnhost::core {

namespace {

constexpr std::string_view kExit = "\x1B%-12345X";

// The line at `at` (without its end), and where the next one starts.
std::string_view LineAt(std::string_view text, size_t at, size_t& next) {
  size_t end = text.find('\n', at);
  if (end == std::string_view::npos) end = text.size();
  next = end < text.size() ? end + 1 : end;
  std::string_view line = text.substr(at, end - at);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// "@PJL ENTER LANGUAGE=POSTSCRIPT", blanks around the '=' allowed.
bool EntersPostScript(std::string_view line) {
  std::string packed;
  for (char c : line)
    if (c != ' ' && c != '\t') packed += c;
  return SameText(packed, "@PJLENTERLANGUAGE=POSTSCRIPT");
}

}  // namespace

std::optional<std::string> PostScriptPartOf(std::string_view job, std::string* why) {
  auto fail = [&](const char* reason) -> std::optional<std::string> {
    if (why != nullptr) *why = reason;
    return std::nullopt;
  };
  size_t at = 0;
  const bool ticket = job.substr(0, 5) == "<?xml";
  const size_t exit = job.find(kExit);
  if (ticket) {
    // The ticket runs up to the job header's exit.
    if (exit == std::string_view::npos) return fail("the job has a ticket but no job header");
    at = exit;
  } else if (job.substr(0, kExit.size()) != kExit) {
    return std::string(job);
  }
  // The header: PJL lines after the exit, up to the language switch.
  at += kExit.size();
  for (;;) {
    if (at >= job.size()) return fail("the job header does not enter PostScript");
    size_t next = 0;
    const std::string_view line = LineAt(job, at, next);
    at = next;
    if (EntersPostScript(line)) break;
    if (!line.empty() && line.substr(0, 4) != "@PJL") return fail("the job header does not enter PostScript");
  }
  // The PostScript runs to the trailer's exit (or the job's end).
  const size_t end = job.find(kExit, at);
  return std::string(job.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
}

}  // namespace prnhost::core
