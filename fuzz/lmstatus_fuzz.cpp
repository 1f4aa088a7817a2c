// Fuzzing of what the language monitor reads from a device and from the
// programs that ask it, over a port record of its own made for each input:
// byte 0 of an input chooses the reader, the rest is what arrived.
//   0  the device identifier (IEEE 1284 text, the "STS:" status block in it),
//      read as the status read and as the model read do
//   1  the Base64 status block alone, decoded and applied
//   2  a job's own first bytes, sniffed for its PJL and language
//   3  a PJL pass-through: the query text, a zero byte, then the device's
//      replies as they arrived (checked, counted and tidied)
//   4  a named request of GetPrinterDataFromPort: byte 1 the size of the
//      caller's buffer, then the value name in UTF-16 ("LM_" values, control
//      words, "Refresh:" and "GetPJL:" on a port without bidirectional I/O)
// Nothing may be read or written past the bytes given or the caller's
// buffer, and a tidied reply never grows.
//
//   lmstatus_fuzz_driver [--mutations N] seed-file...
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_root.h"
#include "fuzz/seed_driver.h"
#include "langmon/lmport.h"

namespace {

void ExerciseMonitorInput(const uint8_t* data, size_t size) {
  if (size == 0) return;
  qvfuzz::FuzzRoot("lmstatus-fuzz");
  qvlm::PortRecord* port = qvlm::CreatePortRecord(u"USB009", u"P");
  if (port == nullptr) __builtin_trap();
  port->deviceModelMask = 0x0001000000000000ull;
  // Exactly the bytes that arrived, in an allocation of their own.
  const std::vector<char> bytes(data + 1, data + size);
  switch (data[0] % 5) {
    case 0: {
      const std::string text(bytes.begin(), bytes.end());
      DWORD statusWord = 0;
      qvlm::ParseDeviceId(port, text.c_str(), &statusWord);
      qvlm::ParseDeviceIdModel(text.c_str(), port);
      break;
    }
    case 1: {
      qvlm::StatusBlock block{};
      if (qvlm::DecodeStatusBlock(bytes.data(), bytes.data() + bytes.size(), &block)) {
        if (block.length == 0 || block.length > qvlm::kStatusBlockBytes) __builtin_trap();
        qvlm::ApplyStatusBlock(block, port);
      }
      break;
    }
    case 2:
      qvlm::DetectEmulation(port, reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()));
      break;
    case 3: {
      size_t split = 0;
      while (split < bytes.size() && bytes[split] != 0) ++split;
      const std::vector<char> query(bytes.begin(), bytes.begin() + static_cast<long>(split));
      std::vector<BYTE> replies(bytes.begin() + static_cast<long>(std::min(split + 1, bytes.size())), bytes.end());
      qvlm::IsPjlQueryText(query.data(), query.size());
      const size_t expected = qvlm::PjlRepliesExpected(query.data(), query.size());
      bool whole = false;
      if (qvlm::TidyPjlReplies(replies.data(), replies.size(), expected, &whole) > replies.size()) __builtin_trap();
      break;
    }
    default: {
      if (bytes.empty()) break;
      std::u16string name;
      for (size_t at = 1; at + 1 < bytes.size(); at += 2) {
        const char16_t unit = static_cast<char16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8);
        if (unit == 0) break;
        name += unit;
      }
      std::vector<BYTE> out(static_cast<uint8_t>(bytes[0]));
      DWORD returned = 0;
      qvlm::NamedRequest(port, name.c_str(), out.empty() ? nullptr : out.data(), static_cast<DWORD>(out.size()),
                         &returned);
      if (returned > out.size() && returned != 0) {
        // A size asked for is only an answer when the call said the buffer was short.
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER && GetLastError() != ERROR_MORE_DATA) __builtin_trap();
      }
      break;
    }
  }
  qvlm::FreePortRecord(port);
}

}  // namespace

#ifdef QV_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ExerciseMonitorInput(data, size);
  return 0;
}
#else
int main(int argc, char** argv) {
  return qvfuzz::RunSeedDriver(argc, argv, 2000, ExerciseMonitorInput, qvfuzz::MutateBytes);
}
#endif
