// The files of the user's temporary folder as the print trace reports
// them: "files: created PATH N bytes" the first time a file is seen with
// data, "files: deleted PATH" once one seen before is gone.
#pragma once

#include <map>
#include <string>

#include "host/core/ps_trace.h"

namespace prnhost::core {

class PsFileWatch {
 public:
  explicit PsFileWatch(const PsTrace& trace);
  // Compares the folder with what was seen last and reports the changes.
  void Check();

 private:
  const PsTrace& trace_;
  std::u16string folder_;
  // File name -> reported (seen with data).
  std::map<std::u16string, bool> seen_;
};

}  // namespace prnhost::core
