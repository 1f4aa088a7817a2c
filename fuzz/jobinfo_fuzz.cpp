// Fuzzing of the job-information block's deserialisation: the bytes the
// rendering plug-in reads back from the spool file (the job-information
// file or escape). A block read from any bytes must answer every getter
// within its slots, and its serialised form must read back into the same
// block: serialising that again gives the same bytes, and a buffer one byte
// short is refused without a write.
//
//   jobinfo_fuzz_driver [--mutations N] seed-file...
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_root.h"
#include "fuzz/seed_driver.h"
#include "jobheader/jobinfo.h"

namespace {

// Reads every byte of a range, so that a bad pointer or length shows.
volatile unsigned g_sink = 0;
void Touch(const void* data, size_t size) {
  unsigned sum = 0;
  for (size_t i = 0; i < size; ++i) sum += static_cast<const unsigned char*>(data)[i];
  g_sink = g_sink + sum;
}

std::vector<BYTE> Serialized(const Qvpf::CJobInfo& info) {
  // Room for every entry at its slot's size.
  std::vector<BYTE> buffer(Qvpf::kJobInfoBlockSize + 16 + 12 * Qvpf::kJobInfoEntryCount);
  const DWORD written = info.Serialize(buffer.data(), static_cast<DWORD>(buffer.size()));
  if (written == 0 || written > buffer.size()) __builtin_trap();
  buffer.resize(written);
  return buffer;
}

void ExerciseJobInfo(const uint8_t* data, size_t size) {
  qvfuzz::FuzzRoot("jobinfo-fuzz");
  // An allocation of the input's own size, so that a read past it shows.
  std::vector<BYTE> input(data, data + size);
  Qvpf::CJobInfo info(nullptr);
  if (!info.Deserialize(input.data(), static_cast<DWORD>(input.size()))) return;

  for (int index = 0; index <= Qvpf::kJobInfoEntryCount + 1; ++index) {
    const DWORD entrySize = info.GetEntrySize(index);
    if (index >= 1 && index <= Qvpf::kJobInfoEntryCount && entrySize > Qvpf::kJobInfoTable[index].size)
      __builtin_trap();
    const std::string text = info.GetStringA(index);
    if (!text.empty() && text.size() >= entrySize) __builtin_trap();
    Touch(text.data(), text.size());
    std::vector<WCHAR> wide(entrySize + 1);
    if (info.GetStringW(index, wide.data(), static_cast<DWORD>(wide.size()))) Touch(wide.data(), wide.size() * 2);
    WCHAR small[4];
    info.GetStringW(index, small, 4);
    WCHAR popup[300];
    info.GetPopupTextW(index, popup, 300);
    g_sink = g_sink + info.GetShort(index) + info.GetDword(index) + info.GetEntryType(index);
  }
  Qvpf::JobAccountRecord record;
  if (info.GetAccountRecord(record)) Touch(&record, sizeof record);

  const std::vector<BYTE> first = Serialized(info);
  std::vector<BYTE> shortBuffer(first.size() - 1, 0xA5);
  if (info.Serialize(shortBuffer.data(), static_cast<DWORD>(shortBuffer.size())) != 0) __builtin_trap();
  for (BYTE b : shortBuffer)
    if (b != 0xA5) __builtin_trap();
  Qvpf::CJobInfo again(nullptr);
  if (!again.Deserialize(first.data(), static_cast<DWORD>(first.size()))) __builtin_trap();
  if (Serialized(again) != first) __builtin_trap();
}

}  // namespace

#ifdef QV_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ExerciseJobInfo(data, size);
  return 0;
}
#else
namespace {

void Put32(qvfuzz::Bytes& bytes, size_t at, uint32_t value) {
  for (size_t i = 0; i < 4 && at + i < bytes.size(); ++i) bytes[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

// Header fields and entry heads (index, type, size) set to values near
// their bounds, byte flips, cuts.
qvfuzz::Bytes MutateBlock(const qvfuzz::Bytes& seed, qvfuzz::Random& random) {
  qvfuzz::Bytes out = seed;
  if (out.empty()) return out;
  static const uint32_t kInteresting[] = {0, 1, 2, 3, 4, 5, 16, 33, 34, 64, 257, 261, 536, 25712, 0x7FFFFFFF,
                                          0xFFFFFFFF, 0xFFFFFFF4};
  const size_t edits = 1 + random.Below(4);
  for (size_t i = 0; i < edits && !out.empty(); ++i) {
    switch (random.Below(4)) {
      case 0:
        Put32(out, random.Below(out.size()) & ~size_t{3}, kInteresting[random.Below(std::size(kInteresting))]);
        break;
      case 1:
        out.resize(random.Below(out.size() + 1));
        break;
      case 2:
        out[random.Below(out.size())] = 0;
        break;
      default:
        out[random.Below(out.size())] ^= static_cast<unsigned char>(1u << random.Below(8));
        break;
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) { return qvfuzz::RunSeedDriver(argc, argv, 3000, ExerciseJobInfo, MutateBlock); }
#endif
