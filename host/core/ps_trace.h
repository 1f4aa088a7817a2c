// The event lines of the PostScript core's rendering side, by category
// ("calls", "inject", "hooks", "writes", and for the document events
// "events", "escapes", "files", "jobs", and "gdi" for the plug-in's GDI calls
// on a Unidrv printer's DC): one line per event, handed to a
// sink as it happens (prnhost print writes them to standard error).
#pragma once

#include <functional>
#include <set>
#include <string>

#include "platform/wintypes.h"

namespace prnhost::core {

class PsTrace {
 public:
  using Sink = std::function<void(const std::string& line)>;

  PsTrace() = default;
  PsTrace(std::set<std::string> categories, Sink sink) : categories_(std::move(categories)), sink_(std::move(sink)) {}

  bool On(const char* category) const { return sink_ && categories_.count(category) != 0; }
  // "CATEGORY: TEXT", when the category is on.
  void Line(const char* category, const std::string& text) const {
    if (On(category)) sink_(std::string(category) + ": " + text);
  }

  // The categories prnhost print knows.
  static const std::set<std::string>& Known() {
    static const std::set<std::string> known = {"calls",  "inject",  "hooks", "writes",
                                                "events", "escapes", "files", "jobs", "gdi",
                                                "shell"};
    return known;
  }

 private:
  std::set<std::string> categories_;
  Sink sink_;
};

// "0x%08X".
std::string PsHex(DWORD value);

}  // namespace prnhost::core
