// Fuzzing of the language monitor's reader of the device's PJL replies: the
// bytes a device sends, handed over in pieces as the port's reader does
// (again while a whole reply was taken and text is left). Byte 0 of an
// input gives the size of the pieces (0: the rest as one piece), the rest is
// what the device sent. Each piece must be taken without reading past it,
// the text kept for an unfinished reply must stay within its limit, and the
// reader must make progress.
//
//   pjlreply_fuzz_driver [--mutations N] seed-file...
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_root.h"
#include "fuzz/seed_driver.h"
#include "langmon/lmport.h"

namespace {

void ExercisePjlReplies(const uint8_t* data, size_t size) {
  if (size == 0) return;
  qvfuzz::FuzzRoot("pjlreply-fuzz");
  qvlm::PortRecord* port = qvlm::CreatePortRecord(u"USB009", u"P");
  if (port == nullptr) __builtin_trap();
  port->deviceModelMask = 0x0001000000000000ull;
  const size_t pieceSize = data[0] != 0 ? data[0] : size;
  DWORD flags = 0;
  for (size_t at = 1; at < size; at += pieceSize) {
    const size_t n = size - at < pieceSize ? size - at : pieceSize;
    // A piece of its own allocation, so that a read past it shows.
    std::vector<char> piece(data + at, data + at + n);
    size_t cursor = 0;
    int result = qvlm::PjlConsumed;
    size_t calls = 0;
    do {
      const size_t before = cursor;
      result = qvlm::ParsePjlResponses(piece.data(), piece.size(), &cursor, port, &flags, false);
      if (cursor > piece.size()) __builtin_trap();
      if (result == qvlm::PjlConsumed && cursor == before && cursor < piece.size()) __builtin_trap();
      if (++calls > piece.size() + 1) __builtin_trap();
    } while (result == qvlm::PjlConsumed && cursor < piece.size());
    if (port->pjl.pendingLength > qvlm::kPjlReplyLimit) __builtin_trap();
  }
  qvlm::FreePortRecord(port);
}

}  // namespace

#ifdef QV_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ExercisePjlReplies(data, size);
  return 0;
}
#else
namespace {

// Byte flips, a changed piece size, cut and doubled replies.
qvfuzz::Bytes MutateReplies(const qvfuzz::Bytes& seed, qvfuzz::Random& random) {
  qvfuzz::Bytes out = seed;
  if (out.empty()) return out;
  switch (random.Below(5)) {
    case 0:
      out[0] = static_cast<unsigned char>(random.Next());
      break;
    case 1:
      out.resize(1 + random.Below(out.size()));
      break;
    case 2: {
      const size_t from = 1 + random.Below(out.size());
      out.insert(out.end(), out.begin() + static_cast<long>(from - 1), out.end());
      break;
    }
    default: {
      const size_t flips = 1 + random.Below(8);
      for (size_t i = 0; i < flips; ++i) {
        const unsigned char kBytes[] = {'\f', '\r', '\n', '\t', '=', '"', ' ', 0, 0xFF};
        out[random.Below(out.size())] = random.Below(2) ? kBytes[random.Below(sizeof kBytes)]
                                                        : static_cast<unsigned char>(random.Next());
      }
      break;
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) { return qvfuzz::RunSeedDriver(argc, argv, 2000, ExercisePjlReplies, MutateReplies); }
#endif
