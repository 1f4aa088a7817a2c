// Fuzzing of the compiled-description reader (cache files and binary
// description files) and of the look-ups over what it accepts.
//
// Each input is validated in memory and, written to a file, read as a cache
// file; both must agree. An accepted block is walked completely, every
// look-up of the description interface runs over every list, its bytes must
// come out unchanged, and it is merged into a parse tree as a binary
// description file and compiled again.
//
// Built two ways: as a libFuzzer target (with clang, QV_LIBFUZZER defined),
// and as a plain driver that runs the same code over seed files and a fixed
// series of mutations of each:
//
//   kwl_compiled_fuzz_driver [--mutations N] seed-file...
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
#include "framework/description/devicedescription.h"
#include "framework/description/kwltree.h"
#include "framework/util/qvfile.h"
#include "fuzz/fuzz_root.h"
#include "platform/testhooks.h"
#include "platform/win32.h"

namespace {

const char16_t kFile[] = u"C:\\fuzz\\input.kwlb";

void EnsureRoot() {
  static bool ready = false;
  if (ready) return;
  qvfuzz::FuzzRoot("kwl-compiled-fuzz");
  CreateDirectoryW(u"C:\\fuzz", nullptr);
  ready = true;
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

volatile size_t g_sink = 0;

void Exercise(const uint8_t* data, size_t size) {
  EnsureRoot();
  g_input = data;
  g_inputSize = size;
  std::unique_ptr<Qvpf::CompiledDescription> inMemory = Qvpf::CompiledDescription::FromBytes(data, size);
  {
    Qvpf::CQvFile file;
    if (!file.Open(kFile, Qvpf::CQvFile::kModeWrite)) std::abort();
    if (size > 0 && file.Write(data, static_cast<DWORD>(size)) != size) std::abort();
  }
  std::unique_ptr<Qvpf::CompiledDescription> fromFile = Qvpf::CompiledDescription::ReadCacheFile(kFile);
  Check(inMemory->IsValid() == fromFile->IsValid(), "memory and file readers agree");
  if (!inMemory->IsValid()) {
    Check(inMemory->Header().identityHash == 0xFFFFFFFF && inMemory->NodeCount() == 0, "empty record");
    return;
  }
  const std::vector<BYTE> bytes = inMemory->Serialize();
  Check(bytes.size() == size && std::memcmp(bytes.data(), data, size) == 0, "bytes unchanged");

  // Every look-up over every list: the lists of all nodes (reachable or
  // not) and the root's.
  Qvpf::CDeviceDescription_PlugIn_bin description(std::move(fromFile));
  const Qvpf::CompiledDescription& c = description.Compiled();
  size_t sum = 0;
  for (DWORD i = 0; i <= c.NodeCount(); ++i) {
    const Qvpf::NodeHandle handle{nullptr, i};
    const Qvpf::NodeHandle* node = i == c.NodeCount() ? nullptr : &handle;
    const char* value = description.GetNodeValue(node);
    if (value) sum += std::strlen(value);
    const char* keyword =
        i > 0 && i < c.NodeCount() && c.Node(i).keyword != 0 ? c.Text(c.Node(i).keyword) : "*Feature:";
    std::vector<Qvpf::NodeHandle> nodes;
    description.FindNodes(node, keyword, nodes);
    std::vector<std::string> values;
    description.GetValueStrings(node, values, keyword, false);
    description.GetValueStrings(node, values, "*", true);
    for (const auto& v : values) sum += v.size();
    const char** array = nullptr;
    DWORD count = 0;
    description.GetValueArray(node, &array, &count, keyword, i % 2 == 0);
    for (DWORD k = 0; k < count; ++k) sum += std::strlen(array[k]);
    Qvpf::NodeHandle found;
    description.FindNode(node, &found, keyword, value ? value : "");
    description.FindNode(node, &found, "*Feature:", value ? value : "");
    description.FindNthNode(node, &found, keyword, i % 3);
    DWORD length = 0;
    if (description.GetNthValue(node, &value, &length, keyword, 0) == S_OK) sum += length;
    Qvpf::NodeHandle child;
    description.GetFirstChild(node, &child);
  }
  g_sink = g_sink + sum;

  // Merged into a tree as a binary description file, and compiled again.
  // (A block whose first two bytes are not zero is taken for text there.)
  if (data[0] != 0 || data[1] != 0) return;
  try {
    Qvpf::CKwlTree tree(kFile);
    const std::vector<BYTE> again = Qvpf::CompiledDescription::Compile(tree)->Serialize();
    Check(Qvpf::CompiledDescription::FromBytes(again.data(), again.size())->IsValid(), "recompiled form is valid");
  } catch (const std::invalid_argument& e) {
    // Only "too many texts" could be raised, and a valid block never holds
    // more texts than its indexes can reach.
    std::fprintf(stderr, "merging a valid block failed: %s\n", e.what());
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

void Put(std::vector<BYTE>& bytes, size_t at, uint32_t value, size_t width) {
  for (size_t i = 0; i < width && at + i < bytes.size(); ++i) bytes[at + i] = static_cast<BYTE>(value >> (8 * i));
}

std::vector<BYTE> Mutate(const std::vector<BYTE>& seed, Random& random) {
  std::vector<BYTE> bytes = seed;
  if (bytes.empty()) return bytes;
  static const uint32_t kInteresting[] = {0, 1, 2, 3, 0x2C, 0xFF, 0xFFFF, 0x10000, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};
  int edits = 1 + static_cast<int>(random.Below(3));
  for (int i = 0; i < edits; ++i) {
    // The header and the node table carry the structure.
    const size_t span = random.Below(3) == 0 ? bytes.size() : std::min<size_t>(bytes.size(), 44 + 12 * 64);
    const size_t at = random.Below(span);
    switch (random.Below(6)) {
      case 0:
        bytes[at] ^= static_cast<BYTE>(1u << random.Below(8));
        break;
      case 1:
        Put(bytes, at & ~size_t{1}, static_cast<uint32_t>(random.Below(bytes.size() / 4 + 8)), 2);
        break;
      case 2:
        Put(bytes, at & ~size_t{3}, kInteresting[random.Below(std::size(kInteresting))], 4);
        break;
      case 3:
        // A child field of a node record pointed somewhere else.
        if (bytes.size() > 56) {
          const size_t records = (bytes.size() - 44) / 12;
          const size_t record = 1 + random.Below(std::min<size_t>(records, 256));
          Put(bytes, 44 + 12 * record + 8, static_cast<uint32_t>(random.Below(records + 2)), 4);
        }
        break;
      case 4:
        bytes.resize(at);
        if (bytes.empty()) return bytes;
        break;
      default:
        bytes.insert(bytes.begin() + static_cast<long>(at), static_cast<BYTE>(random.Next()));
        break;
    }
  }
  return bytes;
}

}  // namespace

int main(int argc, char** argv) { return qvfuzz::RunSeedDriver(argc, argv, 3000, Exercise, Mutate); }

#endif
