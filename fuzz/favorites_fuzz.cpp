// Fuzzing of the favorites files a user imports (".kvt", written on another
// computer): each input is written as the file and read as the import reads
// it, the model check first, then the favorite whole, over the sample
// printer's settings (a data manager over the loaded model, made once per
// process). What the file holds then reaches the settings as the import's
// reconciling sets them, and the settings are put back for the next run.
//
//   favorites_fuzz_driver [--mutations N] seed-file...
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "framework/util/qvfile.h"
#include "fuzz/fuzz_settings.h"
#include "fuzz/seed_driver.h"
#include "platform/win32.h"
#include "ui/favorites/favoriteentry.h"
#include "ui/favorites/favoritefromfile.h"
#include "ui/favorites/favoriteinifileinfo.h"

namespace {

const WCHAR kFile[] = WSTR("C:\\fuzz\\input.kvt");

qvfuzz::SampleSettings& Sample() {
  static qvfuzz::SampleSettings& settings = []() -> qvfuzz::SampleSettings& {
    qvfuzz::SampleSettings& s = qvfuzz::Settings("favorites-fuzz", u"QV Color MFP C4510 PS", QV_SAMPLE_MODEL_DIR);
    if (!CreateDirectoryW(WSTR("C:\\fuzz"), nullptr)) __builtin_trap();
    return s;
  }();
  return settings;
}

void ExerciseFavoritesFile(const uint8_t* data, size_t size) {
  qvfuzz::SampleSettings& sample = Sample();
  {
    Qvpf::CQvFile file;
    if (!file.Open(kFile, Qvpf::CQvFile::kModeWrite)) std::abort();
    if (size > 0 && file.Write(data, static_cast<DWORD>(size)) != size) std::abort();
  }
  Qvpf::CFavoriteINIFileInfo file(kFile, &sample.data);
  file.IsFileForThisModel();
  WString id;
  file.GetCustomizeId(id);
  Qvpf::FavoriteEntry entry;
  if (!file.ReadFavoriteFile(entry)) return;
  // A favorite read whole has its name.
  if (entry.currentName.empty() || entry.loadedName != entry.currentName) __builtin_trap();
  Qvpf::CFavoriteFromFile source(&entry);
  size_t set = 0;
  for (const auto& [feature, value] : entry.values) {
    if (feature.empty()) __builtin_trap();
    WString held;
    if (!source.GetValue(feature, held) || held != value) __builtin_trap();
    // As the import's reconciling: the file's value into the settings.
    if (++set <= 64) {
      std::string current;
      sample.data.GetOptionString(feature, current);
      sample.data.SetOptionWide(feature, value);
    }
  }
  sample.Restore();
}

}  // namespace

#ifdef QV_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ExerciseFavoritesFile(data, size);
  return 0;
}
#else
int main(int argc, char** argv) {
  return qvfuzz::RunSeedDriver(argc, argv, 300, ExerciseFavoritesFile, qvfuzz::MutateBytes);
}
#endif
