// Fuzzing of the one-time fax file: the fax destinations another program
// leaves in the user's temporary folder for the next fax job. Each input is
// the file's bytes, read by a document-event object of the sample printer
// (made once per process, its model bound and its job a fax job naming the
// file), then taken as the job goes on: the job header's fax lines and the
// destinations of the job-storage record.
//
// A file of 1 to 25,711 bytes is used (its text up to a zero byte) and
// deleted; any other stays. The header takes only plain PJL lines of it:
// every line it writes is a whole "@PJL " line without a control character.
//
//   onetimefax_fuzz_driver [--mutations N] seed-file...
#include <cstdint>
#include <memory>
#include <string>

#include "framework/util/strutil.h"
#include "fuzz/fuzz_settings.h"
#include "fuzz/seed_driver.h"
#include "jobheader/jclitems.h"
#include "jobheader/jobinfo.h"
#include "platform/win32.h"
#include "platform/winfile.h"
#include "platform/wingdi.h"
#include "ui/docevent/core/doceventps.h"
#include "ui/docevent/printtime/pageguardjob.h"

namespace {

constexpr size_t kMostUsed = 25711;

struct FaxJob {
  std::unique_ptr<Qvpf::CDocEventPS> event;
  std::u16string path;
};

FaxJob& Job() {
  static FaxJob& job = *[] {
    qvfuzz::SampleSettings& sample =
        qvfuzz::Settings("onetimefax-fuzz", u"QV Color MFP C4510 PS", QV_SAMPLE_MODEL_DIR);
    auto* made = new FaxJob;
    made->event = std::make_unique<Qvpf::CDocEventPS>(sample.printer);
    Qvpf::CDocEventPS& event = *made->event;
    if (event.SetDevmodeCopy(reinterpret_cast<const DEVMODEW*>(sample.defaultDevmode.data()), false) <= 0)
      __builtin_trap();
    event.Dispatch(DOCUMENTEVENT_CREATEDCPOST, nullptr, 0, nullptr, 0, nullptr, sample.core->Helper());
    if (event.BindDeviceModel() != 1) __builtin_trap();
    event.JobInfo().SetDeviceModel(&event.Model());
    WCHAR temp[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
    if (length == 0 || length > MAX_PATH) __builtin_trap();
    CreateDirectoryW(temp, nullptr);
    made->path = std::u16string(temp, length) + u"onetime.fax";
    if (event.Model().SetOptionString("FileNameOneTime", Qvpf::WideToUtf8(made->path)) != S_OK) __builtin_trap();
    event.JobInfo().SetStringA(Qvpf::kJobTypeName, "Fax");
    return made;
  }();
  return job;
}

bool Exists(const std::u16string& path) {
  return GetFileAttributesW(reinterpret_cast<LPCWSTR>(path.c_str())) != INVALID_FILE_ATTRIBUTES;
}

void WriteInput(const std::u16string& path, const uint8_t* data, size_t size) {
  HANDLE file = CreateFileW(reinterpret_cast<LPCWSTR>(path.c_str()), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) __builtin_trap();
  DWORD written = 0;
  if (size > 0 && (!::WriteFile(file, data, static_cast<DWORD>(size), &written, nullptr) || written != size))
    __builtin_trap();
  CloseHandle(file);
}

// Every line of the header text is a whole PJL line, ended by CR LF.
void CheckHeader(const std::string& text) {
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find("\r\n", start);
    if (end == std::string::npos || text.compare(start, 5, "@PJL ") != 0) __builtin_trap();
    for (size_t i = start; i < end; ++i) {
      const auto unit = static_cast<unsigned char>(text[i]);
      if (unit < 0x20 || unit == 0x7F) __builtin_trap();
    }
    start = end + 2;
  }
}

void ExerciseOneTimeFax(const uint8_t* data, size_t size) {
  FaxJob& job = Job();
  Qvpf::CDocEventPS& event = *job.event;
  Qvpf::CJobInfo& info = event.JobInfo();
  info.SetStringA(Qvpf::kFaxLines, "");
  WriteInput(job.path, data, size);

  const bool used = event.ReadOneTimeFaxFile();
  if (used != (size >= 1 && size <= kMostUsed)) __builtin_trap();
  if (used == Exists(job.path)) __builtin_trap();
  if (!used) DeleteFileW(reinterpret_cast<LPCWSTR>(job.path.c_str()));
  const std::string lines = info.GetStringA(Qvpf::kFaxLines);
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (used && lines != text.substr(0, text.find('\0'))) __builtin_trap();

  Qvpf::CJclItem_Fax header(&event.Model(), &info);
  CheckHeader(header.EmitWithLineEnd(Qvpf::kJclDialectPjlAttributes, Qvpf::kPdlPostScript));
  Qvpf::CPageguardJob record;
  record.FillDestinations(&info);
}

}  // namespace

#ifdef QV_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ExerciseOneTimeFax(data, size);
  return 0;
}
#else
int main(int argc, char** argv) {
  return qvfuzz::RunSeedDriver(argc, argv, 1000, ExerciseOneTimeFax, qvfuzz::MutateBytes);
}
#endif
