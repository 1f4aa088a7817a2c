// Reading a printer's PPD file: the PPD's own features, options, constraints,
// attributes, fonts and custom page size into a core model, and a
// conformance check of the file. Every call of the PPD library of the host
// is in ppd_cups.cpp.
#pragma once

#include <string>
#include <vector>

#include "host/core/core_model.h"

namespace prnhost::core {

// Fills `model` with the PPD's features (in file order) and the rest of what
// the file describes; the core's own "%" settings are not added here. On
// failure returns false with a message naming the file and, when known, the
// line; `model` is then left as it was.
bool ReadPpdModel(const std::string& hostPath, CoreModel& model, std::string& error);

// Checks the file as a conformance tester would: strict syntax, the required
// keywords, valid defaults, paper geometry for every page size and page
// region, constraints that name existing options, no conflict among the
// defaults. Returns one message per problem; an empty list means the file
// conforms.
std::vector<std::string> CheckPpdConformance(const std::string& hostPath);

}  // namespace prnhost::core
