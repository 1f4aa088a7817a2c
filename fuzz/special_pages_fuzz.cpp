// Fuzzing of the special-pages value as the job ticket reads it: every
// input is read (within its own size only) and, when it reads, written as
// a ticket over fixed code tables; the written ticket must be closed.
//
// Built two ways: as a libFuzzer target (with clang, QV_LIBFUZZER defined),
// and as a plain driver that runs the same code over seed files and a fixed
// series of mutations of each:
//
//   special_pages_fuzz_driver [--mutations N] seed-file...
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ps/main/functions/zpifmaker.h"

namespace {

const Qvpf::ZpifCodeTables& Tables() {
  static const Qvpf::ZpifCodeTables tables = [] {
    Qvpf::ZpifCodeTables t;
    t.mediaType = {{1, {"keyword", "stationery"}}, {3, {"keyword", "heavy"}}};
    t.mediaColor = {{1, {"keyword", "white"}}};
    t.sides = {{2, {"keyword", "two-sided-long-edge"}}};
    t.coverType = {{0, {"keyword", "no-cover"}}, {1, {"keyword", "print-front"}}};
    t.paperSize = {{9, "A4"}, {256, "SpecifySize"}};
    t.tray8 = {{0, "Off"}, {1, "On"}};
    t.insertPosition = {{0, "Before"}, {1, "After"}};
    t.paperDimension = {{"A4", {"integer", {"21000", "29700"}}}};
    return t;
  }();
  return tables;
}

void Exercise(const uint8_t* data, size_t size) {
  // A copy of exactly the input's size, so that a read past it is caught.
  std::unique_ptr<uint8_t[]> exact(new uint8_t[size == 0 ? 1 : size]);
  if (size != 0) std::memcpy(exact.get(), data, size);
  std::vector<Qvpf::SpecialPageEntry> entries;
  if (!Qvpf::ParseSpecialPages(exact.get(), size, entries)) {
    if (!entries.empty() && entries.size() > size) std::abort();
    return;
  }
  for (bool booklet : {false, true}) {
    std::string text;
    if (!Qvpf::BuildSpecialPagesTicket(entries, Tables(), booklet, text)) {
      if (!text.empty()) std::abort();  // a failed ticket leaves nothing behind
      continue;
    }
    if (text.rfind("<?xml ", 0) != 0 || text.size() < 7 || text.compare(text.size() - 7, 7, "</zpif>") != 0)
      std::abort();
  }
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

std::vector<unsigned char> Mutate(const std::vector<unsigned char>& seed, Random& random) {
  std::vector<unsigned char> bytes = seed;
  if (bytes.empty()) return bytes;
  static const unsigned char kInteresting[] = {0, 1, 2, 3, 4, 5, 13, 14, 16, 17, 0x7F, 0xFF};
  const int edits = 1 + static_cast<int>(random.Below(3));
  for (int i = 0; i < edits; ++i) {
    const size_t at = random.Below(bytes.size());
    switch (random.Below(5)) {
      case 0:
        bytes[at] ^= static_cast<unsigned char>(1u << random.Below(8));
        break;
      case 1:
        bytes[at] = kInteresting[random.Below(sizeof(kInteresting))];
        break;
      case 2:
        bytes.resize(at);
        if (bytes.empty()) return bytes;
        break;
      case 3:
        bytes.insert(bytes.begin() + static_cast<long>(at), static_cast<unsigned char>(random.Next()));
        break;
      default:
        bytes.erase(bytes.begin() + static_cast<long>(at));
        if (bytes.empty()) return bytes;
        break;
    }
  }
  return bytes;
}

}  // namespace

int main(int argc, char** argv) { return qvfuzz::RunSeedDriver(argc, argv, 5000, Exercise, Mutate); }

#endif
