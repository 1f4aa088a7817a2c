// Fuzzing of the reader of the accounting component's answer. Byte 0 asks
// for the password to be scrambled; the rest is the answer buffer, read
// only within its size. Every field must come out terminated within its
// room, and an empty answer leaves every field empty.
//
//   accountinganswer_fuzz_driver [--mutations N] seed-file...
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/seed_driver.h"
#include "ui/docevent/accounting/accountingdialog.h"

namespace {

template <size_t N>
bool Terminated(const char16_t (&field)[N]) {
  for (size_t i = 0; i < N; ++i)
    if (field[i] == 0) return true;
  return false;
}

void ExerciseAccountingAnswer(const uint8_t* data, size_t size) {
  if (size < 1) return;
  const bool scramble = (data[0] & 1) != 0;
  // The answer in a buffer of exactly its size, so that a read past it is
  // seen by the address checker.
  std::vector<char> answer(data + 1, data + size);
  Qvpf::UserDetailsRecord record;
  std::memset(&record, 0x41, sizeof record);
  Qvpf::ReadAccountingAnswer(answer.empty() ? nullptr : answer.data(), answer.size(), scramble, record);
  if (!Terminated(record.userId) || !Terminated(record.password) || !Terminated(record.accountId)) __builtin_trap();
  if (answer.empty() && (record.userId[0] != 0 || record.password[0] != 0 || record.accountId[0] != 0))
    __builtin_trap();
}

}  // namespace

#ifdef QV_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ExerciseAccountingAnswer(data, size);
  return 0;
}
#else
namespace {

qvfuzz::Bytes MutateAnswer(const qvfuzz::Bytes& seed, qvfuzz::Random& random) {
  qvfuzz::Bytes out = seed;
  const size_t edits = 1 + random.Below(6);
  for (size_t i = 0; i < edits && !out.empty(); ++i) {
    const size_t at = random.Below(out.size());
    switch (random.Below(4)) {
      case 0: out[at] = 0; break;                // a terminator more
      case 1: out[at] = '='; break;              // a separator more
      case 2: out.insert(out.begin() + static_cast<long>(at), 40, 'x'); break;  // a long value
      default: out[at] ^= static_cast<unsigned char>(random.Next()); break;
    }
  }
  if (random.Below(4) == 0) out.resize(random.Below(out.size() + 1));
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  return qvfuzz::RunSeedDriver(argc, argv, 2000, ExerciseAccountingAnswer, MutateAnswer);
}
#endif
