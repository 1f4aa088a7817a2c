// Fuzzing of the core stand-ins' model readers: the GPD text reader of the
// Unidrv core, over every input in memory, and the PPD reader of the
// PostScript core with its conformance check, over inputs that begin as a
// PPD file does (written to a file of the target's own root, since the
// host's PPD library reads files). A failed read names its reason and leaves
// the model as it was; a model read has a name and options within their
// features.
//
//   coremodel_fuzz_driver [--mutations N] seed-file...
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "fuzz/fuzz_root.h"
#include "fuzz/seed_driver.h"
#include "host/core/core_model.h"
#include "host/core/gpd_reader.h"
#include "host/core/ppd_reader.h"

namespace {

void CheckModel(const prnhost::core::CoreModel& model) {
  for (const auto& feature : model.features)
    if (model.FindFeature(feature.keyword) < 0) __builtin_trap();
}

void ExerciseModelFile(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  {
    prnhost::core::CoreModel model;
    std::string error;
    if (prnhost::core::ParseGpdModel(text, "fuzz.gpd", model, error)) {
      if (model.modelName.empty()) __builtin_trap();
      CheckModel(model);
    } else if (error.empty() || !model.features.empty()) {
      __builtin_trap();
    }
  }
  if (!text.starts_with("*PPD-Adobe")) return;
  static const std::string path = qvfuzz::FuzzRoot("coremodel-fuzz") + "/fuzz.ppd";
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  } else {
    __builtin_trap();
  }
  prnhost::core::CoreModel model;
  std::string error;
  if (prnhost::core::ReadPpdModel(path, model, error)) CheckModel(model);
  else if (error.empty() || !model.features.empty()) __builtin_trap();
  prnhost::core::CheckPpdConformance(path);
}

}  // namespace

#ifdef QV_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ExerciseModelFile(data, size);
  return 0;
}
#else
int main(int argc, char** argv) { return qvfuzz::RunSeedDriver(argc, argv, 300, ExerciseModelFile, qvfuzz::MutateBytes); }
#endif
