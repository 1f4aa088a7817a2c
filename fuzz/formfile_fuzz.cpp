// Fuzzing of the form files a user registers: each input is written as a
// form file of the target's own root, examined by the register-form check
// (where its page description begins and ends, and of which kind it is) and
// read by the form job's body reader as far as the check allows. The body
// found lies within the file, and the file's position is back at its start.
//
//   formfile_fuzz_driver [--mutations N] seed-file...
#include <cstdint>
#include <cstdlib>

#include "framework/util/qvfile.h"
#include "fuzz/fuzz_root.h"
#include "fuzz/seed_driver.h"
#include "platform/win32.h"
#include "ui/commands/formfile.h"
#include "ui/commands/registerform.h"

namespace {

const WCHAR kFolder[] = WSTR("C:\\fuzz");
const WCHAR kForm[] = WSTR("C:\\fuzz\\input.prn");

void WriteInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    qvfuzz::FuzzRoot("formfile-fuzz");
    return CreateDirectoryW(kFolder, nullptr) != FALSE || GetLastError() == ERROR_ALREADY_EXISTS;
  }();
  if (!ready) __builtin_trap();
  Qvpf::CQvFile file;
  if (!file.Open(kForm, Qvpf::CQvFile::kModeWrite)) std::abort();
  if (size > 0 && file.Write(data, static_cast<DWORD>(size)) != size) std::abort();
}

void ExerciseFormFile(const uint8_t* data, size_t size) {
  WriteInput(data, size);
  Qvpf::CQvFormFile form;
  if (!form.Open(kForm, 0, WString(WSTR(".prn")))) __builtin_trap();
  if (Qvpf::FindFormBody(form)) {
    if (form.FileSize() != size || form.BodyStart() > form.BodyEnd() || form.BodyEnd() > size) __builtin_trap();
    if (size > 0 && form.ReadByte() != data[0]) __builtin_trap();
  }
  // The body reader checks the file again and reads its body; with no
  // printer open, the first chunk's write ends the job.
  static Qvpf::CUICmd_RegisterForm command(nullptr, nullptr, WString(kForm));
  Qvpf::CFormPrinter printer;
  Qvpf::CQvFormFile again;
  if (!again.Open(kForm, 0, WString(WSTR(".prn")))) __builtin_trap();
  command.WriteBody(printer, again);
}

}  // namespace

#ifdef QV_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ExerciseFormFile(data, size);
  return 0;
}
#else
int main(int argc, char** argv) { return qvfuzz::RunSeedDriver(argc, argv, 1000, ExerciseFormFile, qvfuzz::MutateBytes); }
#endif
