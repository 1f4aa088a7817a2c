// The seed driver shared by the fuzz targets when they are built without
// libFuzzer: each seed file, then a fixed pseudo-random series of mutations of
// it, goes through the target's input handling, so that every build exercises
// it and a failure repeats.
//
//   <driver> [--mutations N] seed-file...
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace qvfuzz {

// xorshift64: a fixed series for a fixed start.
struct Random {
  uint64_t state;
  uint64_t Next() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  }
  size_t Below(size_t n) { return n == 0 ? 0 : static_cast<size_t>(Next() % n); }
};

using Bytes = std::vector<unsigned char>;

// The plain mutations of a seed: a few bytes changed (some to the bytes
// that separate fields in text formats), the input cut short, or a piece of
// it repeated.
inline Bytes MutateBytes(const Bytes& seed, Random& random) {
  Bytes out = seed;
  if (out.empty()) return out;
  switch (random.Below(4)) {
    case 0:
      out.resize(random.Below(out.size()));
      break;
    case 1: {
      const size_t from = random.Below(out.size());
      const size_t n = 1 + random.Below(out.size() - from);
      out.insert(out.begin() + static_cast<long>(random.Below(out.size())), seed.begin() + static_cast<long>(from),
                 seed.begin() + static_cast<long>(from + n));
      break;
    }
    default: {
      const unsigned char kSeparators[] = {0, '\n', '\r', ';', ':', '=', ',', '[', ']', '"', '*', 0xFF};
      const size_t flips = 1 + random.Below(8);
      for (size_t i = 0; i < flips; ++i)
        out[random.Below(out.size())] = random.Below(2) ? kSeparators[random.Below(sizeof kSeparators)]
                                                        : static_cast<unsigned char>(random.Next());
      break;
    }
  }
  return out;
}

template <class Exercise, class Mutate>
int RunSeedDriver(int argc, char** argv, long mutations, Exercise exercise, Mutate mutate) {
  std::vector<std::string> seeds;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--mutations" && i + 1 < argc) {
      mutations = std::strtol(argv[++i], nullptr, 10);
    } else {
      seeds.push_back(arg);
    }
  }
  if (seeds.empty()) {
    std::fprintf(stderr, "usage: %s [--mutations N] seed-file...\n", argv[0]);
    return 2;
  }
  long runs = 0;
  for (const std::string& path : seeds) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "cannot read seed %s\n", path.c_str());
      return 1;
    }
    Bytes seed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    exercise(seed.data(), seed.size());
    Random random{0x9E3779B97F4A7C15ull ^ seed.size()};
    for (long i = 0; i < mutations; ++i) {
      Bytes input = mutate(seed, random);
      exercise(input.data(), input.size());
    }
    runs += mutations + 1;
  }
  std::printf("%ld inputs from %zu seeds read without a fault\n", runs, seeds.size());
  return 0;
}

}  // namespace qvfuzz
