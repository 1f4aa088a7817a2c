// Fuzzing of the devmode handler's convert and merge: the devmodes that
// applications hand to the core driver, which passes the plug-in's private
// section to the handler, over the sample printer installed in a private
// system root.
//
// Byte 0 of an input: bit 0 the Unidrv core (else the PostScript core), bit
// 1 a merge (else a convert), bit 2 no input devmode; bytes 1-2 the room of
// the output's section; the rest is the input devmode as the application
// wrote it. As the core does, the input's buffer holds every byte its
// dmSize and dmDriverExtra claim (what the input does not bring reads as
// zeros) and the section passed is the one after dmSize; the output is the
// core's own devmode with the default section in its room. Every read and
// write of the handler must stay within those two buffers.
//
//   devmode_fuzz_driver [--mutations N] seed-file...
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "framework/description/kwlsingleton.h"
#include "framework/devmode/devmodehandler.h"
#include "framework/storage/storagetypes.h"
#include "fuzz/fuzz_settings.h"
#include "fuzz/seed_driver.h"
#include "platform/internal.h"
#include "platform/win32.h"
#include "platform/winspool.h"

namespace {

constexpr const char16_t* kPrinter = u"QV Color MFP C4510 PS";

// The sample printer with its plug-in's default section made once, as the
// first OEMDM_DEFAULT leaves it in the printer data: the handler answers
// from that default, read once, as on an installed printer.
HANDLE SamplePrinter() {
  static HANDLE printer = qvfuzz::Settings("devmode-fuzz", kPrinter, QV_SAMPLE_MODEL_DIR).printer;
  return printer;
}

WORD Word(const uint8_t* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }

void ExerciseDevmode(const uint8_t* data, size_t size) {
  if (size < 3) return;
  HANDLE printer = SamplePrinter();
  const uint8_t mode = data[0];
  const WORD room = Word(data + 1);
  data += 3;
  size -= 3;
  Qvpf::SetCoreDriverKind((mode & 1) ? Qvpf::kCoreUnidrv : Qvpf::kCorePostScript);
  // One handler for the run, as one plug-in object answers the core's
  // requests one after the other (its cached default kept between them).
  static Qvpf::CDevmodeHandler handler(printer);

  // The input: every byte its two size fields claim, in a buffer of exactly
  // that size (the public part at least as long as the structure the
  // handler may read).
  std::vector<BYTE> input;
  DEVMODEW* inputDevmode = nullptr;
  void* inputSection = nullptr;
  if (!(mode & 4) && size >= offsetof(DEVMODEW, dmDriverExtra) + 2) {
    const WORD dmSize = Word(data + offsetof(DEVMODEW, dmSize));
    const WORD dmDriverExtra = Word(data + offsetof(DEVMODEW, dmDriverExtra));
    const size_t bytes = std::max<size_t>(size_t{dmSize} + dmDriverExtra, sizeof(DEVMODEW));
    input.assign(bytes, 0);
    std::memcpy(input.data(), data, std::min(size, bytes));
    inputDevmode = reinterpret_cast<DEVMODEW*>(input.data());
    inputSection = input.data() + dmSize;
  }

  // The output: the core's devmode with the default section.
  std::vector<BYTE> output(sizeof(DEVMODEW) + room, 0);
  auto* outputDevmode = reinterpret_cast<DEVMODEW*>(output.data());
  outputDevmode->dmSize = sizeof(DEVMODEW);
  outputDevmode->dmDriverExtra = room;
  outputDevmode->dmSpecVersion = 0x0401;
  outputDevmode->dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_NUP;
  outputDevmode->dmPaperSize = DMPAPER_A4;
  outputDevmode->dmCopies = 1;
  OEMDMPARAM parameters{};
  parameters.cbSize = sizeof(parameters);
  parameters.hPrinter = printer;
  parameters.pPublicDMOut = outputDevmode;
  parameters.pOEMDMOut = output.data() + sizeof(DEVMODEW);
  parameters.cbBufSize = room;
  handler.GetDefault(&parameters, false);
  parameters.pPublicDMIn = inputDevmode;
  parameters.pOEMDMIn = inputSection;
  if (mode & 2) {
    handler.Merge(&parameters);
  } else {
    handler.Convert(&parameters);
  }
  if (outputDevmode->dmSize != sizeof(DEVMODEW) || outputDevmode->dmDriverExtra != room) __builtin_trap();
  Qvpf::SetCoreDriverKind(Qvpf::kCoreNone);
}

}  // namespace

#ifdef QV_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ExerciseDevmode(data, size);
  return 0;
}
#else
namespace {

void Put(qvfuzz::Bytes& bytes, size_t at, uint32_t value, size_t width) {
  for (size_t i = 0; i < width && at + i < bytes.size(); ++i) bytes[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

// The mode byte, the output's room, the input's size fields, the section's
// header (size, signature, version and their copies) and its bytes.
qvfuzz::Bytes MutateDevmode(const qvfuzz::Bytes& seed, qvfuzz::Random& random) {
  qvfuzz::Bytes out = seed;
  if (out.size() < 3 + sizeof(DEVMODEW)) return out;
  static const uint32_t kValues[] = {0,  1,  12, 23, 24, 26, 27, 28, 29, 220, 0xA5A5, 0xFFFF, 0x51565046,
                                     0x50000000, 0x60000000, 0xFFFFFFFF};
  const size_t edits = 1 + random.Below(3);
  for (size_t i = 0; i < edits; ++i) {
    const uint32_t value = kValues[random.Below(std::size(kValues))];
    switch (random.Below(6)) {
      case 0:
        out[0] = static_cast<unsigned char>(random.Below(8));
        break;
      case 1:
        Put(out, 1, value, 2);
        break;
      case 2:
        Put(out, 3 + offsetof(DEVMODEW, dmSize), value, 2);
        break;
      case 3:
        Put(out, 3 + offsetof(DEVMODEW, dmDriverExtra), value, 2);
        break;
      case 4:
        Put(out, 3 + sizeof(DEVMODEW) + 4 * random.Below(7), value, 4);
        break;
      default:
        out.resize(random.Below(out.size() + 1));
        break;
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) { return qvfuzz::RunSeedDriver(argc, argv, 1000, ExerciseDevmode, MutateDevmode); }
#endif
