// Fuzzing of the readers of BMP files: the platform's LoadImageW file
// reader (in memory, through its test hook), the drawing layer's header
// reader of CBitmap and the sequential loader of a bitmap watermark.
//
// Built as a libFuzzer target with clang (QV_LIBFUZZER) and always as a seed
// driver over seed files and a fixed series of their mutations:
//
//   bmp_reader_fuzz_driver [--mutations N] seed-file...
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/seed_driver.h"
#include "platform/gdi/gditest.h"
#include "platform/wingdi.h"
#include "ui/docevent/overlay/overlaybitmap.h"
#include "ui/drawing/bitmap.h"

namespace {

void Exercise(const uint8_t* data, size_t size) {
  qvplat::test::ReadBmpFileBytes(data, size, LR_LOADFROMFILE | LR_CREATEDIBSECTION);
  qvplat::test::ReadBmpFileBytes(data, size, LR_LOADFROMFILE);
  Qvpf::BmpHeaderInfo info;
  const size_t head = size < 14 + 124 + 1024 ? size : 14 + 124 + 1024;
  if (Qvpf::ReadBmpHeaders(data, head, size, info)) {
    // What the reader accepted fits its bounds.
    if (info.width < 1 || info.width > Qvpf::kBmpMaxSide || info.height < 1 || info.height > Qvpf::kBmpMaxSide ||
        info.palette.size() > 256)
      __builtin_trap();
  }
  // The watermark's sequential loader, with both of its passes.
  if (HGLOBAL block = Qvpf::LoadOverlayBitmapFromBytes(data, size, true, 30)) GlobalFree(block);
}

}  // namespace

#ifdef QV_LIBFUZZER

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Exercise(data, size);
  return 0;
}

#else

namespace {

void Put32(std::vector<unsigned char>& bytes, size_t at, uint32_t value) {
  for (size_t i = 0; i < 4 && at + i < bytes.size(); ++i) bytes[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

std::vector<unsigned char> Mutate(const std::vector<unsigned char>& seed, qvfuzz::Random& random) {
  std::vector<unsigned char> bytes = seed;
  if (bytes.empty()) return bytes;
  static const uint32_t kInteresting[] = {0, 1, 2, 4, 8, 12, 16, 24, 32, 40, 108, 124, 255, 256, 257,
                                          0x7FFF, 0x8000, 0xFFFF, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};
  const int edits = 1 + static_cast<int>(random.Below(3));
  for (int i = 0; i < edits; ++i) {
    // Most edits hit the two headers and the palette.
    const size_t span = random.Below(4) == 0 ? bytes.size() : std::min<size_t>(bytes.size(), 14 + 124 + 64);
    const size_t at = random.Below(span);
    switch (random.Below(5)) {
      case 0:
        bytes[at] ^= static_cast<unsigned char>(1u << random.Below(8));
        break;
      case 1:
        bytes[at] = static_cast<unsigned char>(random.Next());
        break;
      case 2:
        Put32(bytes, at & ~size_t{1}, kInteresting[random.Below(std::size(kInteresting))]);
        break;
      case 3:
        bytes.resize(at);
        if (bytes.empty()) return bytes;
        break;
      default:
        bytes.resize(bytes.size() + random.Below(64), 0);
        break;
    }
  }
  return bytes;
}

}  // namespace

int main(int argc, char** argv) { return qvfuzz::RunSeedDriver(argc, argv, 3000, Exercise, Mutate); }

#endif
