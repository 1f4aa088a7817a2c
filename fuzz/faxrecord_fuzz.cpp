// Fuzzing of the packing of the fax helper's cover-sheet record. Byte 0
// says which of the eight strings are present, bytes 1-4 are the head's
// number and bytes, the rest is cut into the strings (UTF-16, without a
// forced end: each lies in a buffer of the full limit whose tail is not
// 0, so an unended string runs to the limit). The packed block must hold
// what was measured, and packing it again must give the same size.
//
//   faxrecord_fuzz_driver [--mutations N] seed-file...
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/seed_driver.h"
#include "ui/drawing/faxcoversheet.h"

namespace {

void ExerciseFaxRecord(const uint8_t* data, size_t size) {
  if (size < 5) return;
  const uint8_t present = data[0];
  Qvpf::FaxJobRecord head{};
  head.coverSheet = data[1];
  head.paper = data[2];
  head.recipientKind = data[3];
  head.senderWanted = data[4];
  data += 5;
  size -= 5;
  // The eight buffers are made once (filling eight of them at the full
  // limit was most of a run's time); what a run writes into them is put
  // back to the filler before the next.
  static std::vector<std::vector<char16_t>> strings = [] {
    std::vector<std::vector<char16_t>> made(8);
    for (auto& s : made) {
      s.assign(Qvpf::kFaxMostStringChars + 2, u'x');
      s[Qvpf::kFaxMostStringChars + 1] = 0;
    }
    return made;
  }();
  const size_t share = size / 8;
  const size_t n = share / 2 < Qvpf::kFaxMostStringChars ? share / 2 : Qvpf::kFaxMostStringChars;
  struct Restore {
    size_t n;
    ~Restore() {
      for (auto& s : strings) std::fill(s.begin(), s.begin() + static_cast<long>(n), u'x');
    }
  } restore{n};
  for (int i = 0; i < 8; ++i) std::memcpy(strings[i].data(), data + i * share, 2 * n);
  const char16_t** fields[8] = {&head.recipientList, &head.singleRecipient, &head.comment,     &head.senderLine1,
                                &head.senderLine2,   &head.senderItemB,     &head.senderItemA, &head.senderLine3};
  for (int i = 0; i < 8; ++i)
    if (present & (1u << i)) *fields[i] = strings[i].data();
  const uint32_t packedSize = Qvpf::FaxJobRecord::PackedSize(head);
  std::vector<uint8_t> block(packedSize);
  if (!Qvpf::FaxJobRecord::Pack(head, block.data(), packedSize)) __builtin_trap();
  Qvpf::FaxJobRecord packed;
  std::memcpy(&packed, block.data(), sizeof packed);
  if (Qvpf::FaxJobRecord::PackedSize(packed) != packedSize) __builtin_trap();
  if (Qvpf::FaxJobRecord::GetRecipients(packed).size() != Qvpf::FaxJobRecord::GetRecipients(head).size()) __builtin_trap();
  if (packedSize > sizeof(Qvpf::FaxJobRecord) && Qvpf::FaxJobRecord::Pack(head, block.data(), packedSize - 1))
    __builtin_trap();
}

}  // namespace

#ifdef QV_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ExerciseFaxRecord(data, size);
  return 0;
}
#else
namespace {

qvfuzz::Bytes FlipBytes(const qvfuzz::Bytes& seed, qvfuzz::Random& random) {
  qvfuzz::Bytes out = seed;
  const size_t flips = 1 + random.Below(8);
  for (size_t i = 0; i < flips && !out.empty(); ++i) out[random.Below(out.size())] ^= static_cast<unsigned char>(random.Next());
  if (random.Below(4) == 0) out.resize(random.Below(out.size() + 64), 0);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  return qvfuzz::RunSeedDriver(argc, argv, 2000, ExerciseFaxRecord, FlipBytes);
}
#endif
