// Fuzzing of the colour-profile headers the colour dialogs check: each input
// is written as the picked profile file of the target's own root and checked
// as the profile page checks it. The check reads no more than the header,
// gives one of its codes, and accepts only a header whose signature, colour
// space and connection space it names.
//
//   iccprofile_fuzz_driver [--mutations N] seed-file...
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "framework/util/qvfile.h"
#include "fuzz/fuzz_root.h"
#include "fuzz/seed_driver.h"
#include "platform/win32.h"
#include "ui/tabs/profile/profilecheck.h"

namespace {

const WCHAR kFolder[] = WSTR("C:\\Profiles");
const WCHAR kProfile[] = WSTR("C:\\Profiles\\input.icm");

void WriteInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    qvfuzz::FuzzRoot("iccprofile-fuzz");
    return CreateDirectoryW(kFolder, nullptr) != FALSE || GetLastError() == ERROR_ALREADY_EXISTS;
  }();
  if (!ready) __builtin_trap();
  Qvpf::CQvFile file;
  if (!file.Open(kProfile, Qvpf::CQvFile::kModeWrite)) std::abort();
  if (size > 0 && file.Write(data, static_cast<DWORD>(size)) != size) std::abort();
}

bool At(const uint8_t* data, size_t offset, const char* text) { return std::memcmp(data + offset, text, 4) == 0; }

void ExerciseProfile(const uint8_t* data, size_t size) {
  WriteInput(data, size);
  const int32_t result = Qvpf::CheckProfilePath(nullptr, Qvpf::kMonitorProfile.path, WString(kProfile));
  switch (result) {
    case Qvpf::kProfileAcceptedAcsp:
    case Qvpf::kProfileAcceptedNicc:
      if (size < Qvpf::kProfileHeaderSize || !At(data, 16, "RGB ") || !(At(data, 20, "XYZ ") || At(data, 20, "Lab ")) ||
          !At(data, 36, result == Qvpf::kProfileAcceptedAcsp ? "acsp" : "nicc"))
        __builtin_trap();
      break;
    case Qvpf::kProfileTooShort:
      if (size >= Qvpf::kProfileHeaderSize) __builtin_trap();
      break;
    case Qvpf::kProfileBadSignature:
    case Qvpf::kProfileBadClassOrSpace:
    case Qvpf::kProfileBadConnectionSpace:
      if (size < Qvpf::kProfileHeaderSize) __builtin_trap();
      break;
    default:
      __builtin_trap();
  }
}

}  // namespace

#ifdef QV_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ExerciseProfile(data, size);
  return 0;
}
#else
int main(int argc, char** argv) { return qvfuzz::RunSeedDriver(argc, argv, 1000, ExerciseProfile, qvfuzz::MutateBytes); }
#endif
