// Fuzzing of the rendering plug-in's reading of the printer's printer data:
// values that any program with access to the printer can write. Each input
// is a series of values, each written as printer data of the sample
// printer, then read through every question of the rendering side's value
// reader into buffers of exactly the size asked.
//
// An input: byte 0 picks the buffer sizes; then values, each one byte
// naming the value (an index into the reader's table of names), one byte
// its registry type and one its length, then that many bytes. Every value
// the run wrote is deleted at its end.
//
//   printerdata_fuzz_driver [--mutations N] seed-file...
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include "fuzz/fuzz_sample_printer.h"
#include "fuzz/seed_driver.h"
#include "platform/win32.h"
#include "platform/winspool.h"
#include "ps/main/qvpspdvalue.h"

namespace {

constexpr const char16_t* kPrinter = u"QV Color MFP C4510 PS";

// The sample printer as the installer leaves it, made once.
HANDLE Printer() {
  static HANDLE printer = qvfuzz::InstallSamplePrinter("printerdata-fuzz", kPrinter, QV_SAMPLE_MODEL_DIR);
  return printer;
}

// A text answer stays within its buffer and ends inside it.
void CheckText(bool read, const std::vector<WCHAR>& buffer) {
  if (!read || buffer.empty()) return;
  bool ended = false;
  for (const WCHAR c : buffer) ended = ended || c == 0;
  if (!ended) __builtin_trap();
}

void ReadEverything(Qvps::CQvpsPDValue& values, DWORD units) {
  // Every slot is a bit of one value: one slot a run (and the two just
  // outside the table, which read nothing).
  for (const int slot : {static_cast<int>(units % 25), -1, 25}) values.IsCapabilitySlotSet(slot);
  for (const int32_t source : {Qvps::kPDSourceDefaults, Qvps::kPDSourcePrinterData}) {
    values.IsFunctionEnabledWord1Bit1(source);
    values.IsFunctionEnabledWord1Bit2(source);
    values.IsFunctionEnabledWord1Bit4(source);
    values.GetSpecifyJobOwner(source);
    values.IsJobAccountStatusSet(source);
    values.GetJobAccountMode(source);
    values.GetJobAccountDefault(source);
    using TextRead = bool (Qvps::CQvpsPDValueDefaults::*)(WCHAR*, DWORD, int32_t);
    for (const TextRead read :
         {static_cast<TextRead>(&Qvps::CQvpsPDValueDefaults::GetJobOwnerName),
          static_cast<TextRead>(&Qvps::CQvpsPDValueDefaults::GetJobOwnerPassword),
          static_cast<TextRead>(&Qvps::CQvpsPDValueDefaults::GetPrinterID),
          static_cast<TextRead>(&Qvps::CQvpsPDValueDefaults::GetCommunityName),
          static_cast<TextRead>(&Qvps::CQvpsPDValueDefaults::GetUserEntrySubPath),
          static_cast<TextRead>(&Qvps::CQvpsPDValueDefaults::GetLastCheckedPort),
          static_cast<TextRead>(&Qvps::CQvpsPDValueDefaults::GetNetAddress),
          static_cast<TextRead>(&Qvps::CQvpsPDValueDefaults::GetMailAddress),
          static_cast<TextRead>(&Qvps::CQvpsPDValueDefaults::GetOutputDest)}) {
      // The size the readers take is in bytes.
      std::vector<WCHAR> text(units);
      CheckText((values.*read)(text.data(), units * sizeof(WCHAR), source), text);
    }
    std::vector<BYTE> bytes(units * sizeof(WCHAR));
    values.GetSecurePrintUserName(bytes.data(), static_cast<DWORD>(bytes.size()), source);
    values.GetSecurePrintPIN(bytes.data(), static_cast<DWORD>(bytes.size()), source);
    for (int index = 0; index < 8; ++index) values.GetBidiValue(index, bytes.data(), static_cast<DWORD>(bytes.size()), source);
  }
  values.ReadDisablePSFeatures();
  BYTE record[536];
  values.GetJobAccountInfoDefault(record);
}

void ExercisePrinterData(const uint8_t* data, size_t size) {
  if (size == 0) return;
  HANDLE printer = Printer();
  // 1 to 64 units: around the defaults' sizes, where a value is cut.
  const DWORD units = DWORD{data[0]} % 64 + 1;
  std::vector<const WCHAR*> written;
  for (size_t at = 1; at + 3 <= size;) {
    const WCHAR* name = Qvps::kPDValueDefaults[data[at] % std::size(Qvps::kPDValueDefaults)].name;
    const DWORD type = data[at + 1] % 12;
    const size_t length = std::min<size_t>(data[at + 2], size - at - 3);
    at += 3;
    SetPrinterDataW(printer, const_cast<LPWSTR>(name), type, const_cast<BYTE*>(data + at), static_cast<DWORD>(length));
    written.push_back(name);
    at += length;
  }
  Qvps::CQvpsPDValue values(printer);
  ReadEverything(values, units);
  for (const WCHAR* name : written) DeletePrinterDataW(printer, const_cast<LPWSTR>(name));
}

}  // namespace

#ifdef QV_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ExercisePrinterData(data, size);
  return 0;
}
#else
int main(int argc, char** argv) {
  return qvfuzz::RunSeedDriver(argc, argv, 3000, ExercisePrinterData, qvfuzz::MutateBytes);
}
#endif
