// Fuzzing of the device-description text parser.
//
// Each input is written as a description file on the virtual drive of a
// private system root and parsed, with a second file merged into it: the
// input again as the file "part.kwi" when it names that file (so that its
// includes are followed, loops included), else a small fixed description
// written once (parsing the whole input twice halved the runs). A parse either ends
// with the parser's error or gives a tree; a tree must compile, its compiled
// form must pass the reader's validation, and that form read back as a
// binary description must merge and compile again into a valid block. (The
// second compile need not equal the first: merging the entries again can
// join entries that the text kept apart.)
//
// Built two ways: as a libFuzzer target (with clang, QV_LIBFUZZER defined),
// and as a plain driver that runs the same code over seed files and a fixed
// series of mutations of each:
//
//   kwl_parser_fuzz_driver [--mutations N] seed-file...
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/description/compileddescription.h"
#include "framework/description/kwltree.h"
#include "framework/util/qvfile.h"
#include "fuzz/fuzz_root.h"
#include "platform/testhooks.h"
#include "platform/win32.h"

namespace {

const char16_t kMain[] = u"C:\\fuzz\\main.kwl";
const char16_t kPart[] = u"C:\\fuzz\\part.kwi";
const char16_t kBinary[] = u"C:\\fuzz\\round.kwlb";

// A system root of its own for the whole run.
const char16_t kFixedPart[] = u"C:\\fuzz\\fixed.kwi";
const char kFixedText[] = "*Feature: FuzzMerged\n{\n  *DefaultOption: On\n  *Option: On\n  {\n  }\n}\n";

void WriteFile(const char16_t* path, const void* data, size_t size);

void EnsureRoot() {
  static bool ready = false;
  if (ready) return;
  qvfuzz::FuzzRoot("kwl-parser-fuzz");
  CreateDirectoryW(u"C:\\fuzz", nullptr);
  WriteFile(kFixedPart, kFixedText, sizeof(kFixedText) - 1);
  ready = true;
}

// Whether the text names the file "part.kwi" (in any case, as the paths
// of the virtual drive compare).
bool NamesPart(const uint8_t* data, size_t size) {
  static const char kName[] = "part.kwi";
  const uint8_t* end = data + size;
  return std::search(data, end, kName, kName + 8, [](uint8_t a, char b) {
           return (a >= 'A' && a <= 'Z' ? a + 32 : a) == static_cast<uint8_t>(b);
         }) != end;
}

void WriteFile(const char16_t* path, const void* data, size_t size) {
  Qvpf::CQvFile file;
  if (!file.Open(path, Qvpf::CQvFile::kModeWrite)) std::abort();
  if (size > 0 && file.Write(data, static_cast<DWORD>(size)) != size) std::abort();
}

// The input being tried, written out when an invariant breaks.
const uint8_t* g_input = nullptr;
size_t g_inputSize = 0;

void Check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "invariant broken: %s (input written to fuzz-failure.bin)\n", what);
  if (FILE* f = std::fopen("fuzz-failure.bin", "wb")) {
    std::fwrite(g_input, 1, g_inputSize, f);
    std::fclose(f);
  }
  std::abort();
}

void Exercise(const uint8_t* data, size_t size) {
  EnsureRoot();
  g_input = data;
  g_inputSize = size;
  WriteFile(kMain, data, size);
  const bool namesPart = NamesPart(data, size);
  if (namesPart) WriteFile(kPart, data, size);
  std::unique_ptr<Qvpf::CompiledDescription> compiled;
  try {
    Qvpf::CKwlTree tree(kMain);
    // A second file merged into the first, as the loader adds its files.
    tree.AddFile(namesPart ? kPart : kFixedPart);
    compiled = Qvpf::CompiledDescription::Compile(tree);
  } catch (const std::invalid_argument&) {
    return;  // a parse error (or too many texts): the expected failure
  }
  const std::vector<BYTE> bytes = compiled->Serialize();
  Check(Qvpf::CompiledDescription::FromBytes(bytes.data(), bytes.size())->IsValid(), "compiled form is valid");
  WriteFile(kBinary, bytes.data(), bytes.size());
  try {
    Qvpf::CKwlTree again(kBinary);
    const std::vector<BYTE> second = Qvpf::CompiledDescription::Compile(again)->Serialize();
    Check(Qvpf::CompiledDescription::FromBytes(second.data(), second.size())->IsValid(), "recompiled form is valid");
  } catch (const std::invalid_argument& e) {
    std::fprintf(stderr, "round trip failed: %s\n", e.what());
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

// Pieces of the syntax that the mutations insert.
const char* const kPieces[] = {"{", "}", "{\n", "}\n", "\"", "(", ")", "//", "*%", "\n", "\r\n", "\r", " ", "\t",
                               "*Feature: F\n", "*Option: O\n", "*Tab: T\n", "#DEFINE F X\n", "#INCLUDE part.kwi\n",
                               "*INCLUDE: part.kwi\n", "#INCLUDE\n", ".", ":", "*", "\xFF",
                               ""};  // the empty piece inserts one zero byte

std::vector<BYTE> Mutate(const std::vector<BYTE>& seed, Random& random) {
  std::vector<BYTE> bytes = seed;
  int edits = 1 + static_cast<int>(random.Below(6));
  for (int i = 0; i < edits; ++i) {
    const size_t at = random.Below(bytes.size() + 1);
    switch (random.Below(5)) {
      case 0:
        if (at < bytes.size()) bytes[at] = static_cast<BYTE>(random.Next());
        break;
      case 1: {
        const char* piece = kPieces[random.Below(std::size(kPieces))];
        const size_t n = std::max<size_t>(1, std::strlen(piece));
        bytes.insert(bytes.begin() + static_cast<long>(at), piece, piece + n);
        break;
      }
      case 2: {
        const size_t n = std::min(bytes.size() - std::min(at, bytes.size()), random.Below(32));
        bytes.erase(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + n));
        break;
      }
      case 3:
        bytes.resize(at);
        break;
      default: {
        // A line copied elsewhere.
        if (bytes.empty()) break;
        const size_t from = random.Below(bytes.size());
        const size_t n = std::min(bytes.size() - from, random.Below(80));
        std::vector<BYTE> line(bytes.begin() + static_cast<long>(from), bytes.begin() + static_cast<long>(from + n));
        bytes.insert(bytes.begin() + static_cast<long>(std::min(at, bytes.size())), line.begin(), line.end());
        break;
      }
    }
  }
  return bytes;
}

}  // namespace

int main(int argc, char** argv) { return qvfuzz::RunSeedDriver(argc, argv, 2000, Exercise, Mutate); }

#endif
