// Fuzzing of the PE resource reader and the readers of resource formats.
//
// Built two ways: as a libFuzzer target (with clang, QV_LIBFUZZER defined),
// and as a plain driver that runs the same code over seed files and a fixed
// series of mutations of each, so that every build (gcc included) runs the
// readers over damaged input under the sanitizers:
//
//   pe_reader_fuzz_driver [--mutations N] seed-file...
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/kernel/peimage.h"

namespace {

// Reads every byte of a span, so that a bad pointer or length shows.
volatile unsigned g_sink = 0;
void Touch(std::span<const BYTE> bytes) {
  unsigned sum = 0;
  for (BYTE b : bytes) sum += b;
  g_sink = g_sink + sum;
}

const char16_t* const kVersionQueries[] = {
    u"\\",
    u"\\VarFileInfo\\Translation",
    u"\\StringFileInfo\\040904b0\\ProductVersion",
    u"\\StringFileInfo\\040904B0\\LegalCopyright",
    u"StringFileInfo",
};

void ExerciseFormats(std::span<const BYTE> bytes) {
  for (unsigned i = 0; i < 16; ++i) {
    const WCHAR* text = nullptr;
    size_t length = 0;
    if (qvplat::StringFromBlock(bytes, i, &text, &length)) {
      Touch(std::span<const BYTE>(reinterpret_cast<const BYTE*>(text), length * 2));
    }
  }
  for (const char16_t* query : kVersionQueries) {
    const BYTE* value = nullptr;
    UINT length = 0;
    if (qvplat::QueryVersionValue(bytes, query, &value, &length)) {
      // A text value's length counts characters, a binary one's bytes.
      size_t offset = static_cast<size_t>(value - bytes.data());
      size_t n = std::min<size_t>(size_t{length} * 2, bytes.size() - offset);
      Touch(std::span<const BYTE>(value, n));
    }
  }
  qvplat::DialogTemplateInfo info;
  if (qvplat::ParseDialogTemplate(bytes, &info)) {
    for (const auto& item : info.items) Touch(item.creationData);
  }
  qvplat::CheckBitmapResource(bytes);
  std::vector<qvplat::GroupIconEntry> icons;
  qvplat::ParseGroupIcon(bytes, &icons);
}

void Exercise(const uint8_t* data, size_t size) {
  std::span<const BYTE> raw(data, size);
  ExerciseFormats(raw);

  DWORD error = 0;
  auto image = qvplat::PeImage::Parse(std::vector<BYTE>(data, data + size), &error);
  if (!image) return;
  size_t visited = 0;
  for (const qvplat::ResourceEntry& e : image->Resources()) {
    if (++visited > 4096) break;
    std::span<const BYTE> bytes(e.data, e.size);
    Touch(bytes);
    ExerciseFormats(bytes);
    if (!e.type.isName && e.type.id == 14) {
      std::vector<qvplat::GroupIconEntry> icons;
      if (qvplat::ParseGroupIcon(bytes, &icons)) {
        for (const auto& icon : icons) {
          image->Find(qvplat::ResourceId::Int(3), qvplat::ResourceId::Int(icon.id), e.language, &error);
        }
      }
    }
  }
  for (WORD id : {1, 2, 6, 16, 300}) {
    for (LANGID language : {0x0000, 0x0409, 0x0407}) {
      const qvplat::ResourceEntry* e =
          image->Find(qvplat::ResourceId::Int(6), qvplat::ResourceId::Int(id), language, &error);
      if (e != nullptr) Touch(std::span<const BYTE>(e->data, e->size));
    }
  }
  image->Find(qvplat::ResourceId::Name(u"QVDATA"), qvplat::ResourceId::Name(u"SAMPLE"), 0, &error);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Exercise(data, size);
  return 0;
}

#ifndef QV_LIBFUZZER

#include "fuzz/seed_driver.h"

namespace {

using qvfuzz::Random;

void Put32(std::vector<BYTE>& bytes, size_t at, uint32_t value) {
  for (size_t i = 0; i < 4 && at + i < bytes.size(); ++i) bytes[at + i] = static_cast<BYTE>(value >> (8 * i));
}

std::vector<BYTE> Mutate(const std::vector<BYTE>& seed, Random& random) {
  std::vector<BYTE> bytes = seed;
  if (bytes.empty()) return bytes;
  static const uint32_t kInteresting[] = {0,          1,          0x7F,       0x80,       0xFF,      0xFFFF,
                                          0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0x80000010, 0x1000,    0x10};
  int edits = 1 + static_cast<int>(random.Below(4));
  for (int i = 0; i < edits; ++i) {
    // Most edits hit the headers and the first part of the resource section,
    // where the structure is.
    size_t span = random.Below(4) == 0 ? bytes.size() : std::min<size_t>(bytes.size(), 0x1400);
    size_t at = random.Below(span);
    switch (random.Below(6)) {
      case 0:
        bytes[at] ^= static_cast<BYTE>(1u << random.Below(8));
        break;
      case 1:
        bytes[at] = static_cast<BYTE>(random.Next());
        break;
      case 2:
        Put32(bytes, at & ~size_t{3}, kInteresting[random.Below(std::size(kInteresting))]);
        break;
      case 3:
        Put32(bytes, at & ~size_t{1}, static_cast<uint32_t>(random.Below(bytes.size() + 64)));
        break;
      case 4:
        bytes.resize(at);
        if (bytes.empty()) return bytes;
        break;
      default: {
        size_t from = random.Below(bytes.size());
        size_t n = std::min(bytes.size() - std::max(from, at), random.Below(64));
        std::memmove(&bytes[at], &bytes[from], n);
        break;
      }
    }
  }
  return bytes;
}

}  // namespace

int main(int argc, char** argv) { return qvfuzz::RunSeedDriver(argc, argv, 2000, Exercise, Mutate); }

#endif
