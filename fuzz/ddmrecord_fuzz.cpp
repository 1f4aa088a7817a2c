// Fuzzing of the settings escape's record where it enters the plug-in: the
// records an application hands to ExtEscape 0x1200, dispatched to a
// settings session over the sample printer (installed in a private system
// root) and the host's PostScript core.
//
// Byte 0 of an input: bit 0 a session of its own that is never begun (else
// the process's session, begun once); bit 1 the printer-global mode for
// that session. Then records, each a 16-bit little-endian length and that
// many bytes: the record as the application wrote it (header, sizes,
// counts, block entries, payloads), handed over in a buffer of exactly that
// length. Every read and write of the session must stay within it; a
// handled record answers with one of the interface's result codes, and an
// unhandled one keeps the result the application put there.
//
//   ddmrecord_fuzz_driver [--mutations N] seed-file...
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "framework/storage/storagetypes.h"
#include "fuzz/fuzz_sample_printer.h"
#include "fuzz/seed_driver.h"
#include "host/core/core_driver.h"
#include "platform/internal.h"
#include "platform/win32.h"
#include "platform/winspool.h"
#include "ui/entry/module.h"
#include "ui/settingsif/ddmsession.h"
#include "ui/settingsif/settingsescaperecord.h"

namespace {

constexpr const char16_t* kPrinter = u"QV Color MFP C4510 PS";

struct Printer {
  HANDLE handle = nullptr;
  std::unique_ptr<prnhost::core::CoreDriver> core;
  IPrintOemUI2* plugin = nullptr;
};

// The sample printer as the installer leaves it, with the plug-in's default
// devmode stored for both modes, and the core the plug-in is published to.
Printer& SamplePrinter() {
  static Printer printer = [] {
    Printer made;
    made.handle = qvfuzz::InstallSamplePrinter("ddmrecord-fuzz", kPrinter, QV_SAMPLE_MODEL_DIR);
    const std::filesystem::path model = QV_SAMPLE_MODEL_DIR;
    std::string error;
    made.core = prnhost::core::CoreDriver::OpenPostScript((model / "qvc4510.ppd").string(), error);
    if (made.core == nullptr) __builtin_trap();
    // The core records every call for the tests that read its log; here the
    // log would only grow with each record, and libFuzzer would check for a
    // leak after every run that adds to it.
    made.core->RecordCalls(false);
    IClassFactory* factory = nullptr;
    void* object = nullptr;
    if (prnui::GetClassObject(CLSID_OEMUI, IID_IClassFactory, reinterpret_cast<void**>(&factory)) != S_OK ||
        factory->CreateInstance(nullptr, IID_IPrintOemUI2, &object) != S_OK)
      __builtin_trap();
    factory->Release();
    made.plugin = static_cast<IPrintOemUI2*>(object);
    made.plugin->PublishDriverInterface(made.core->Published());
    made.plugin->PublishDriverInterface(made.core->Published());

    // OEMDM_SIZE, then OEMDM_DEFAULT over the core's default devmode.
    OEMDMPARAM parameters{};
    parameters.cbSize = sizeof(parameters);
    parameters.hPrinter = made.handle;
    if (made.plugin->DevMode(OEMDM_SIZE, &parameters) != S_OK) __builtin_trap();
    made.core->SetPluginPrivateSize(parameters.cbBufSize);
    std::vector<BYTE> devmode = made.core->DefaultDevmode(kPrinter);
    const size_t corePart = sizeof(DEVMODEW) + made.core->CorePrivateSize();
    std::vector<BYTE> input(devmode.begin(), devmode.begin() + static_cast<std::ptrdiff_t>(corePart));
    reinterpret_cast<DEVMODEW*>(input.data())->dmDriverExtra = made.core->CorePrivateSize();
    parameters.pPublicDMIn = reinterpret_cast<DEVMODEW*>(input.data());
    parameters.pPublicDMOut = reinterpret_cast<DEVMODEW*>(devmode.data());
    parameters.pOEMDMOut = devmode.data() + corePart;
    parameters.cbBufSize = made.core->PluginPrivateSize();
    if (made.plugin->DevMode(OEMDM_DEFAULT, &parameters) != S_OK) __builtin_trap();
    PRINTER_INFO_8W stored{reinterpret_cast<DEVMODEW*>(devmode.data())};
    for (const DWORD level : {8u, 9u})
      if (!SetPrinterW(made.handle, level, reinterpret_cast<LPBYTE>(&stored), 0)) __builtin_trap();
    return made;
  }();
  return printer;
}

std::unique_ptr<Qvpf::CDdmSession> OpenSession(bool printerWide) {
  Printer& printer = SamplePrinter();
  std::vector<BYTE> open(Qvpf::kDdmRecordDataOffset, 0);
  const Qvpf::SettingsEscapeRecord header{0, Qvpf::kDdmClassSession, Qvpf::kDdmCommandOpen, printerWide ? 1 : 0, 0};
  std::memcpy(open.data(), &header, sizeof(header));
  auto session = Qvpf::CDdmSession::Open(printer.handle, printer.core->Helper(), Qvpf::kDdmSessionEscape,
                                         static_cast<ULONG>(open.size()), open.data());
  if (session == nullptr) __builtin_trap();
  return session;
}

bool IsResultCode(int32_t result) {
  for (const int32_t code : {Qvpf::kDdmResultDone, Qvpf::kDdmResultBufferTooSmall, Qvpf::kDdmResultDevmodeSize,
                             Qvpf::kDdmResultFailed, int32_t{-21}, int32_t{-22}})
    if (result == code) return true;
  return false;
}

void ExerciseRecords(const uint8_t* data, size_t size) {
  if (size < 1) return;
  Printer& printer = SamplePrinter();
  const uint8_t mode = data[0];
  static std::unique_ptr<Qvpf::CDdmSession> shared = [&printer] {
    auto session = OpenSession(false);
    std::vector<BYTE> begin(Qvpf::kDdmRecordDataOffset, 0);
    const Qvpf::SettingsEscapeRecord header{0, Qvpf::kDdmClassSession, Qvpf::kDdmCommandBegin, 0, 0};
    std::memcpy(begin.data(), &header, sizeof(header));
    if (!session->Dispatch(printer.core->Helper(), Qvpf::kDdmSessionEscape, static_cast<ULONG>(begin.size()),
                           begin.data(), true))
      __builtin_trap();
    // The records work on a begun session: its begin must succeed.
    int32_t result = 0;
    std::memcpy(&result, begin.data(), sizeof(result));
    if (result != Qvpf::kDdmResultDone) __builtin_trap();
    return session;
  }();
  std::unique_ptr<Qvpf::CDdmSession> own = (mode & 1) ? OpenSession((mode & 2) != 0) : nullptr;
  Qvpf::CDdmSession& session = own != nullptr ? *own : *shared;
  size_t at = 1;
  while (at + 2 <= size) {
    const size_t length = std::min<size_t>(data[at] | (data[at + 1] << 8), size - at - 2);
    at += 2;
    // Exactly the record's bytes: a read past them is a fault.
    std::vector<BYTE> record(data + at, data + at + length);
    at += length;
    int32_t before = 0;
    if (record.size() >= sizeof(before)) std::memcpy(&before, record.data(), sizeof(before));
    const bool handled = session.Dispatch(printer.core->Helper(), Qvpf::kDdmSessionEscape,
                                          static_cast<ULONG>(record.size()), record.empty() ? nullptr : record.data(),
                                          true);
    int32_t after = 0;
    if (record.size() >= sizeof(after)) std::memcpy(&after, record.data(), sizeof(after));
    if (handled ? !IsResultCode(after) : after != before) __builtin_trap();
  }
}

}  // namespace

#ifdef QV_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ExerciseRecords(data, size);
  return 0;
}
#else
namespace {

void Put(qvfuzz::Bytes& bytes, size_t at, uint32_t value, size_t width) {
  for (size_t i = 0; i < width && at + i < bytes.size(); ++i) bytes[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

// The records of an input: where each begins (its length field).
std::vector<size_t> RecordStarts(const qvfuzz::Bytes& input) {
  std::vector<size_t> starts;
  for (size_t at = 1; at + 2 <= input.size();) {
    starts.push_back(at);
    at += 2 + (input[at] | (input[at + 1] << 8));
  }
  return starts;
}

// The mode byte; a record's length, class, command, flags and size; the
// count and value bytes of a block and an entry's identifier, type, size
// and offset; a cut anywhere.
qvfuzz::Bytes MutateRecords(const qvfuzz::Bytes& seed, qvfuzz::Random& random) {
  qvfuzz::Bytes out = seed;
  static const uint32_t kValues[] = {0, 1, 2, 3, 4, 7, 8, 11, 12, 15, 16, 20, 60, 1000, 1001, 1002,
                                     0x7FFF, 0xFFFF, 0x10000, 0x7FFFFFFF, 0xFFFFFFF0, 0xFFFFFFFF};
  const size_t edits = 1 + random.Below(3);
  for (size_t i = 0; i < edits; ++i) {
    const std::vector<size_t> starts = RecordStarts(out);
    const uint32_t value = kValues[random.Below(std::size(kValues))];
    if (starts.empty() || random.Below(8) == 0) {
      if (!out.empty()) out[0] = static_cast<unsigned char>(random.Below(4));
      continue;
    }
    const size_t record = starts[random.Below(starts.size())] + 2;
    switch (random.Below(8)) {
      case 0:
        Put(out, record - 2, static_cast<uint32_t>(random.Below(64)), 2);
        break;
      case 1:
        Put(out, record + 4, static_cast<uint32_t>(random.Below(4)), 2);  // class
        break;
      case 2:
        Put(out, record + 6, value, 2);  // command
        break;
      case 3:
        Put(out, record + 8, static_cast<uint32_t>(random.Below(8)), 4);  // flags
        break;
      case 4:
        Put(out, record + 12, value, 4);  // size
        break;
      case 5:
        Put(out, record + 16 + (random.Below(2) == 0 ? 0 : 4), value, random.Below(2) == 0 ? 2 : 4);  // block
        break;
      case 6:
        Put(out, record + 24 + 12 * random.Below(4) + 2 * random.Below(6), value, 2);  // an entry
        break;
      default:
        out.resize(random.Below(out.size() + 1));
        break;
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) { return qvfuzz::RunSeedDriver(argc, argv, 100, ExerciseRecords, MutateRecords); }
#endif
