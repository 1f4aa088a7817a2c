// Fuzzing of what the fax helper hands back in its exchange buffer: the
// input fills the 25,712-byte buffer (repeated to its end when byte 0 is
// odd, so the text may have no end at all), the result text is read within
// it and split into the job information's fax entries, with and without
// the monitor's two lines. The text never reaches past the buffer, holds no
// 0 byte, and each entry that is stored fits its field.
//
//   faxexchange_fuzz_driver [--mutations N] seed-file...
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/seed_driver.h"
#include "jobheader/jobinfo.h"
#include "ui/docevent/fax/faxexchange.h"

namespace {

void ExerciseFaxExchange(const uint8_t* data, size_t size) {
  if (size < 2) return;
  const bool repeat = (data[0] & 1) != 0;
  const bool monitorLines = (data[0] & 2) != 0;
  ++data;
  --size;
  std::vector<BYTE> exchange(Qvpf::kFaxExchangeSize, 0);
  for (size_t at = 0; at < exchange.size(); at += size) {
    std::memcpy(exchange.data() + at, data, std::min(size, exchange.size() - at));
    if (!repeat) break;
  }
  const std::string text = Qvpf::ReadFaxExchangeText(exchange.data(), exchange.size());
  if (text.size() >= exchange.size() || text.find('\0') != std::string::npos) __builtin_trap();
  if (std::memcmp(text.data(), exchange.data(), text.size()) != 0) __builtin_trap();
  Qvpf::CJobInfo jobInfo(nullptr);
  Qvpf::StoreFaxDestinations(jobInfo, text, monitorLines);
  const struct {
    int entry;
    size_t most;
  } fields[] = {{Qvpf::kFaxLines, 25711}, {Qvpf::kFaxLine1, 31}, {Qvpf::kFaxLine2, 31}};
  for (const auto& field : fields) {
    if (!jobInfo.IsSet(field.entry)) continue;
    const std::string stored = jobInfo.GetStringA(field.entry);
    if (stored.size() > field.most) __builtin_trap();
    if (field.entry != Qvpf::kFaxLines && stored.find('\n') != std::string::npos) __builtin_trap();
  }
  if (!monitorLines && (jobInfo.IsSet(Qvpf::kFaxLine1) || jobInfo.IsSet(Qvpf::kFaxLine2))) __builtin_trap();
}

}  // namespace

#ifdef QV_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ExerciseFaxExchange(data, size);
  return 0;
}
#else
namespace {

qvfuzz::Bytes MutateExchange(const qvfuzz::Bytes& seed, qvfuzz::Random& random) {
  qvfuzz::Bytes out = seed;
  const size_t flips = 1 + random.Below(8);
  for (size_t i = 0; i < flips && !out.empty(); ++i) {
    const size_t at = random.Below(out.size());
    // Line feeds and ends are what the reader and the split look for.
    const unsigned pick = static_cast<unsigned>(random.Below(4));
    out[at] = pick == 0 ? '\n' : pick == 1 ? 0 : static_cast<unsigned char>(random.Next());
  }
  if (random.Below(4) == 0) out.resize(random.Below(out.size() + 256), 'x');
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  return qvfuzz::RunSeedDriver(argc, argv, 2000, ExerciseFaxExchange, MutateExchange);
}
#endif
