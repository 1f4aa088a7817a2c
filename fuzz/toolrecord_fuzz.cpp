// Fuzzing of the status tools' records and of the named requests they come
// with, on a USB port with bidirectional I/O: the language monitor's
// "Refresh:" and Trelvix requests read the tool's records ("RefreshStatus",
// "QxValue", "QxValue2", "TrelvixUstatusRead") from the status-monitor
// manager, and the "LM_" values and other named requests answer from what
// the device said. The manager and the port monitor beneath are the
// target's own: the manager serves the input's record for every name (and
// may give sizes that differ between its two calls), the device answers
// the input's bytes in pieces.
//
// An input is a series of requests, each: a byte choosing the request, a
// byte of flags, a byte for the size of the caller's buffer, a 16-bit
// length and the record's bytes, a 16-bit length and the device's bytes.
// Requests 0-6 name the port's printer: "Refresh:", "Trelvix:", "Trelvix2:",
// "TrelvixUstatusStart:", "TrelvixUstatusStart_MachineCheck:",
// "TrelvixUstatusRead:", "TrelvixUstatusEnd:"; request 7 takes the record's
// bytes as the request's name. The port record (made for each input on the
// printer of the target's root) is freed at the end of the series.
//
//   toolrecord_fuzz_driver [--mutations N] seed-file...
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_sample_printer.h"
#include "fuzz/seed_driver.h"
#include "langmon/lmport.h"
#include "langmon/lmstatusdb.h"
#include "platform/testhooks.h"

namespace {

constexpr DWORD kMaxRecord = 8192;
constexpr const char16_t* kPrinter = u"QV Color MFP C4510 PS";

// What the manager and the device hold for the request under way.
struct Script {
  std::vector<uint8_t> record;
  unsigned flags = 0;
  std::vector<uint8_t> device;
  size_t deviceAt = 0;
  std::string identifier;
  int managerHandle = 0;
};
Script& Current() {
  static Script script;
  return script;
}

// The manager's answer to the size call (flags bit 2: a refusal), then to
// the value call (bit 3: more bytes than the buffer takes, bit 4: fewer).
LONG GetRecord(HANDLE, LPCSTR, BYTE* buffer, DWORD size, DWORD* needed) {
  const Script& s = Current();
  const DWORD length = static_cast<DWORD>(s.record.size());
  if (buffer == nullptr || size == 0) {
    *needed = length;
    if (s.flags & 4) return -1;
    return length ? -33 : 0;
  }
  DWORD answer = length;
  if (s.flags & 8) answer = length + 16;
  if ((s.flags & 16) && answer > 0) answer /= 2;
  std::memcpy(buffer, s.record.data(), std::min(size, length));
  *needed = answer;
  return 0;
}

// What the monitor hands back: a tool's answer ends within what it wrote.
LONG UpdateRecord(HANDLE, LPCSTR name, const BYTE* data, DWORD size) {
  if (size > 0 && data == nullptr) __builtin_trap();
  if (std::strcmp(name, "QxValue") == 0 && (size == 0 || size > kMaxRecord + 1 || data[size - 1] != 0))
    __builtin_trap();
  if (std::strcmp(name, "RWResult") == 0 && size != 4) __builtin_trap();
  return 0;
}

MONITOR2 Beneath() {
  MONITOR2 m{};
  m.cbSize = sizeof(MONITOR2);
  m.pfnStartDocPort = [](HANDLE, LPWSTR, DWORD, DWORD, LPBYTE) -> BOOL { return TRUE; };
  m.pfnWritePort = [](HANDLE, LPBYTE, DWORD length, LPDWORD written) -> BOOL {
    *written = (Current().flags & 32) ? length / 2 : length;
    return TRUE;
  };
  m.pfnReadPort = [](HANDLE, LPBYTE data, DWORD size, LPDWORD read) -> BOOL {
    Script& s = Current();
    // Pieces of up to 64 bytes, as a device hands them over.
    const size_t n = std::min<size_t>({size, 64, s.device.size() - s.deviceAt});
    if (n) std::memcpy(data, s.device.data() + s.deviceAt, n);
    s.deviceAt += n;
    *read = static_cast<DWORD>(n);
    return TRUE;
  };
  m.pfnEndDocPort = [](HANDLE) -> BOOL { return TRUE; };
  m.pfnGetPrinterDataFromPort = [](HANDLE, DWORD control, LPWSTR, LPWSTR, DWORD, LPWSTR out, DWORD size,
                                   LPDWORD returned) -> BOOL {
    *returned = 0;
    const std::string& id = Current().identifier;
    if (control != IOCTL_PAR_QUERY_DEVICE_ID || id.empty()) return FALSE;
    const DWORD n = std::min<DWORD>(static_cast<DWORD>(id.size()), size);
    std::memcpy(out, id.data(), n);
    *returned = n;
    return TRUE;
  };
  return m;
}

void Setup() {
  static const bool made = [] {
    qvfuzz::InstallSamplePrinter("toolrecord-fuzz", kPrinter, QV_SAMPLE_MODEL_DIR);
    // Sleep moves the clock without waiting: the requests' pauses between
    // the device's reads cost nothing.
    SYSTEMTIME start{2026, 1, 4, 1, 12, 0, 0, 0};
    qvplat::test::UseTestClock(start);
    return true;
  }();
  (void)made;
}

std::u16string RequestName(unsigned kind, const std::vector<uint8_t>& record) {
  static const char16_t* const kRequests[] = {u"Refresh:",
                                              u"Trelvix:",
                                              u"Trelvix2:",
                                              u"TrelvixUstatusStart:",
                                              u"TrelvixUstatusStart_MachineCheck:",
                                              u"TrelvixUstatusRead:",
                                              u"TrelvixUstatusEnd:"};
  if (kind < 7) return std::u16string(kRequests[kind]) + kPrinter;
  std::u16string name;
  for (uint8_t c : record) {
    if (c == 0) break;
    name += static_cast<char16_t>(c);
  }
  // The poller's start is the job tests' business: no thread here.
  if (name == u"Wake Up") name.clear();
  return name;
}

void ExerciseToolRecords(const uint8_t* data, size_t size) {
  Setup();
  qvlm::PortRecord* port = qvlm::CreatePortRecord(u"USB001", kPrinter);
  if (port == nullptr) __builtin_trap();
  port->kind = qvlm::PortUsb | qvlm::PortBidi;
  port->deviceModelMask = 0x0001000000000000ull;
  port->lowerMonitor = Beneath();
  Script& script = Current();
  port->lowerPort = &script;
  qvlm::SyncPrinterNodes(port);
  qvlm::PrinterNode* node = port->printers;
  if (node == nullptr) __builtin_trap();
  node->manager = &script.managerHandle;
  node->GetPrinterStatusA = GetRecord;
  node->UpdatePrinterStatusA = UpdateRecord;
  node->modelMask = 0x0001000000000000ull;

  qvfuzz::Input input{data, size};
  for (int requests = 0; requests < 8 && input.More(); ++requests) {
    const unsigned kind = input.Byte() % 8;
    script.flags = input.Byte();
    const DWORD outSize = input.Byte();
    script.record = input.Take(input.Word());
    script.device = input.Take(input.Word());
    script.deviceAt = 0;
    // Flags bit 0: the device says who it is; bit 1: a job's document is open.
    script.identifier = (script.flags & 1) ? "MFG:QV;MDL:Color MFP C4510;CMD:PJL,POSTSCRIPT;" : "";
    port->docOpen = (script.flags & 2) ? 1 : 0;
    node->modelMask = (script.flags & 64) ? 0x0002000000000000ull : 0x0001000000000000ull;

    const std::u16string name = RequestName(kind, script.record);
    if (name.empty()) continue;
    std::vector<BYTE> out(outSize);
    DWORD returned = 0;
    SetLastError(0);
    qvlm::NamedRequest(port, name.c_str(), out.empty() ? nullptr : out.data(), outSize, &returned);
    if (returned > outSize && GetLastError() != ERROR_INSUFFICIENT_BUFFER && GetLastError() != ERROR_MORE_DATA)
      __builtin_trap();
  }
  port->docOpen = 0;
  qvlm::FreePortRecord(port);
}

}  // namespace

#ifdef QV_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ExerciseToolRecords(data, size);
  return 0;
}
#else
int main(int argc, char** argv) {
  return qvfuzz::RunSeedDriver(argc, argv, 1000, ExerciseToolRecords, qvfuzz::MutateBytes);
}
#endif
