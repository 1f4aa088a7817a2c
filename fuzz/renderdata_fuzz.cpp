// Fuzzing of the rendering plug-in's reader of render data and of its
// private-escape dispatcher.
//
// renderdata_fuzz: each input is a render-data blob handed to the
// document state's parser. escape_fuzz: byte 0 picks the escape, bytes 1-4
// are the output buffer's size (at most 64 KiB), the rest is the escape's
// input; the escape runs on a PDEV with a document, and again without one.
// Neither may read or write outside the buffers given.
//
// Built two ways: as libFuzzer targets (with clang, QV_LIBFUZZER defined),
// and as plain drivers over seed files and a fixed series of mutations:
//
//   renderdata_fuzz_driver [--mutations N] seed-file...
//   escape_fuzz_driver [--mutations N] seed-file...
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/prcomoem.h"
#include "framework/plugin/privateescapes.h"
#include "ps/main/documentinfo.h"
#include "ps/main/escape.h"
#include "ps/main/oempdev.h"

namespace {

[[maybe_unused]] void ExerciseRenderData(const uint8_t* data, size_t size) {
  Qvps::DocumentInfoPS document;
  std::vector<BYTE> blob(data, data + size);
  const DWORD answer = document.Parse(nullptr, static_cast<DWORD>(blob.size()), blob.empty() ? nullptr : blob.data());
  if (answer != Qvpf::kEscapeFailed && answer != blob.size()) __builtin_trap();
}

[[maybe_unused]] void ExerciseEscape(const uint8_t* data, size_t size) {
  static const uint32_t kCodes[] = {Qvpf::kQueryEscSupportEscape,  Qvpf::kRenderDataEscape,
                                    Qvpf::kStartDocNoticeEscape,   Qvpf::kQueryEscape,
                                    Qvpf::kJobInfoFileNameEscape,  Qvpf::kWatermarkPostScriptEscape,
                                    Qvpf::kSettingsBlockEscape,    0x1234};
  if (size < 5) return;
  const uint32_t code = kCodes[data[0] % (sizeof(kCodes) / sizeof(kCodes[0]))];
  uint32_t outSize = 0;
  std::memcpy(&outSize, data + 1, 4);
  outSize %= 0x10001;
  std::vector<BYTE> input(data + 5, data + size);
  std::vector<BYTE> output(outSize);
  // A PostScript devmode: the core's part (its size word at byte 114 of the
  // driver extra) and a section behind it.
  std::vector<BYTE> devmode(sizeof(DEVMODEW) + 200, 0);
  auto* dm = reinterpret_cast<DEVMODEW*>(devmode.data());
  dm->dmSize = sizeof(DEVMODEW);
  dm->dmDriverExtra = 200;
  const WORD coreSize = 140;
  std::memcpy(devmode.data() + sizeof(DEVMODEW) + 114, &coreSize, 2);
  const DWORD sectionSize = 60;
  std::memcpy(devmode.data() + sizeof(DEVMODEW) + coreSize, &sectionSize, 4);
  for (int withDocument = 0; withDocument < 2; ++withDocument) {
    Qvps::COemPDEVPS pdev;
    if (withDocument) pdev.m_document = std::make_unique<Qvps::DocumentInfoPS>();
    DEVOBJ devobj{};
    devobj.dwSize = sizeof(devobj);
    devobj.pdevOEM = &pdev;
    devobj.pPublicDM = dm;
    devobj.pOEMDM = devmode.data() + sizeof(DEVMODEW) + coreSize;
    SURFOBJ surface{};
    surface.dhpdev = &devobj;
    Qvpf::CEscapePS handler;
    handler.Dispatch(&surface, code, static_cast<ULONG>(input.size()), input.empty() ? nullptr : input.data(),
                     outSize, output.empty() ? nullptr : output.data());
  }
}

}  // namespace

#ifdef QV_ESCAPE_FUZZ
#define QV_FUZZ_EXERCISE ExerciseEscape
#else
#define QV_FUZZ_EXERCISE ExerciseRenderData
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QV_FUZZ_EXERCISE(data, size);
  return 0;
}

#ifndef QV_LIBFUZZER

#include "fuzz/seed_driver.h"

namespace {

std::vector<unsigned char> MutateRecords(const std::vector<unsigned char>& seed, qvfuzz::Random& random) {
  std::vector<unsigned char> bytes = seed;
  if (bytes.empty()) return bytes;
  static const uint32_t kInteresting[] = {0, 1, 3, 4, 8, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFE, 0xFFFFFFFF, 0x10000};
  const int edits = 1 + static_cast<int>(random.Below(4));
  for (int i = 0; i < edits; ++i) {
    const size_t at = random.Below(bytes.size());
    switch (random.Below(4)) {
      case 0:
        bytes[at] ^= static_cast<unsigned char>(1u << random.Below(8));
        break;
      case 1: {
        const uint32_t v = kInteresting[random.Below(sizeof(kInteresting) / sizeof(kInteresting[0]))];
        for (size_t k = 0; k < 4 && (at & ~size_t{3}) + k < bytes.size(); ++k)
          bytes[(at & ~size_t{3}) + k] = static_cast<unsigned char>(v >> (8 * k));
        break;
      }
      case 2:
        bytes.resize(at);
        if (bytes.empty()) return bytes;
        break;
      default:
        bytes[at] = static_cast<unsigned char>(random.Next());
        break;
    }
  }
  return bytes;
}

}  // namespace

int main(int argc, char** argv) { return qvfuzz::RunSeedDriver(argc, argv, 2000, QV_FUZZ_EXERCISE, MutateRecords); }

#endif
