// The host platform's build of the host's core has no PPD library: the
// harness gives the core a model read from a file instead (core_model_file.h).
#include "host/core/ppd_reader.h"

namespace prnhost::core {

bool ReadPpdModel(const std::string& hostPath, CoreModel&, std::string& error) {
  error = hostPath + ": no PPD reader in this build";
  return false;
}

std::vector<std::string> CheckPpdConformance(const std::string& hostPath) {
  return {hostPath + ": no PPD reader in this build"};
}

}  // namespace prnhost::core
