// The local interface over the language monitor's "LM_" values.
#include <cstdint>
#include <cstring>

#include "platform/winspool.h"
#include "ui/adc/adcinterface.h"

namespace Qvpf {

// Answers configuration queries for a locally attached printer by reading "LM_" printer data
// through the spooler and reshaping it into the shared interface's results. Numbers and text go
// through ReadExact, which accepts a value only when the reported size equals the requested one.
// Tray queries go through ReadInputTrayBlock, which fetches the whole block again for each call,
// so no tray data is cached. The device handle arguments carry no state; the queries share the
// printer handle given to the constructor. This table turns a tray's media code into a name, and
// its -1 row ends the search.
const MediaNameEntry MediaNameTable[] = {
    {0, "Anything"},
    {1, "stationery"},
    {17, "stationery(reverse)"},
    {8, "fineQuality"},
    {24, "fineQuality(reverse)"},
    {6, "recycled"},
    {22, "recycled(reverse)"},
    {4, "heavyWeight"},
    {20, "heavyWeight(reverse)"},
    {10, "heavyWeight2"},
    {26, "heavyWeight2(reverse)"},
    {7, "coated"},
    {23, "coated(reverse)"},
    {11, "coated2"},
    {27, "coated2(reverse)"},
    {12, "coated3"},
    {28, "coated3(reverse)"},
    {2, "transparency"},
    {3, "labels"},
    {15, "envelope"},
    {14, "postcard"},
    {30, "postcard(reverse)"},
    {5, "stationery(letterhead)"},
    {25, "stationery(color)"},
    {29, "special"},
    {9, "pre-punched"},
    {31, "preprinted"},
    {32, "stationery(color reverse)"},
    {13, "customPaper1"},
    {18, "customPaper2"},
    {19, "customPaper3"},
    {16, "customPaper4"},
    {21, "customPaper5"},
    {-1, ""},
};

const char* MediaNameOfCode(int32_t code) {
  // The end row is tested before it is compared, so asking for -1 gives "Anything" and not that
  // row's empty name.
  for (const MediaNameEntry* entry = MediaNameTable; entry->code != -1; ++entry)
    if (entry->code == code) return entry->name;
  return "Anything";
}

namespace {

// Records are laid out from the start of the block, so the tray count at offset 0 lies within
// record 0. The last field read, at 28, ends exactly at byte 32.
constexpr DWORD kLocalTrayRecordSize = 32;

// The caller must have checked that offset + 4 lies within the block.
int32_t ReadInt32At(const BYTE* block, DWORD offset) {
  int32_t value;
  std::memcpy(&value, block + offset, sizeof(value));
  return value;
}

// Tenths of a millimetre to thousandths; a size that would not fit counts
// as no size (0).
int32_t TenthsToMicrometres(int32_t tenths) {
  // Widening before the multiplication keeps the product exact: 2100 gives 210000, while 30000000
  // gives 3000000000, which is above INT32_MAX and becomes 0.
  const int64_t value = static_cast<int64_t>(tenths) * 100;
  return value < INT32_MIN || value > INT32_MAX ? 0 : static_cast<int32_t>(value);
}

}  // namespace

bool CADCIFLocal::SetLibrary(const std::string&) { return true; }

// No device is opened. The value 1 is only a non-null token, so that a null test sees success; it
// must not be dereferenced.
void* CADCIFLocal::OpenDevice(const std::string&, const std::string&, DWORD) {
  return reinterpret_cast<void*>(static_cast<uintptr_t>(1));
}

DWORD CADCIFLocal::CloseDevice(void*) { return kAdcSuccess; }

DWORD CADCIFLocal::SetAttribute(void*, const std::string&, const void*) { return kAdcSuccess; }

bool CADCIFLocal::ReadExact(const std::string& name, void* buffer, DWORD size) {
  DWORD type = 0;
  // Starting from 0 makes a call that reports no size fail for a non-zero request.
  DWORD needed = 0;
  // Only the reported size tells: the monitor answers with its data and an
  // error code of its own.
  GetPrinterDataA(m_printer, const_cast<LPSTR>(MakeValueName(name).c_str()), &type, static_cast<BYTE*>(buffer), size, &needed);
  return needed == size;
}

DWORD CADCIFLocal::GetValueBoolean(void*, const std::string& name, WORD, WORD* value) {
  WORD read = 0;
  // Reading into a local first leaves the caller's value untouched on failure.
  if (value == nullptr || !ReadExact(name, &read, sizeof(read))) return kAdcFailure;
  *value = read;
  return kAdcSuccess;
}

DWORD CADCIFLocal::GetValueInteger(void*, const std::string& name, WORD, int32_t* value) {
  int32_t read = 0;
  if (value == nullptr || !ReadExact(name, &read, sizeof(read))) return kAdcFailure;
  *value = read;
  return kAdcSuccess;
}

DWORD CADCIFLocal::GetValueUInteger(void*, const std::string& name, WORD, DWORD* value) {
  DWORD read = 0;
  if (value == nullptr || !ReadExact(name, &read, sizeof(read))) return kAdcFailure;
  *value = read;
  return kAdcSuccess;
}

DWORD CADCIFLocal::GetValueString(void*, const std::string& name, WORD, char* buffer, DWORD size) {
  if (buffer == nullptr || size == 0) return kAdcFailure;
  std::unique_ptr<char[]> read(new char[size]());
  // The reported size must equal the whole buffer size, not just the length of the text.
  if (!ReadExact(name, read.get(), size)) return kAdcFailure;
  // A text that fills its buffer without a terminator is not taken.
  if (std::memchr(read.get(), '\0', size) == nullptr) return kAdcFailure;
  std::memcpy(buffer, read.get(), size);
  return kAdcSuccess;
}

bool CADCIFLocal::ReadInputTrayBlock(std::unique_ptr<BYTE[]>& block, DWORD& size) {
  DWORD type = 0;
  DWORD first = 0;
  GetPrinterDataA(m_printer, const_cast<LPSTR>(MakeValueName("InputTray").c_str()), &type, nullptr, 0, &first);
  // Zero means no block was reported; the upper limit bounds the allocation that follows.
  if (first == 0 || first > kMaxInputTrayBlock) return false;
  block.reset(new BYTE[first]());
  DWORD second = 0;
  GetPrinterDataA(m_printer, const_cast<LPSTR>(MakeValueName("InputTray").c_str()), &type, block.get(), first, &second);
  // A block whose size changed between the two calls is dropped, because its contents may not
  // match the buffer.
  if (second != first) {
    block.reset();
    return false;
  }
  size = first;
  return true;
}

DWORD CADCIFLocal::GetNumberOfInputTrayInfo(void*, DWORD* count) {
  std::unique_ptr<BYTE[]> block;
  DWORD size = 0;
  if (count == nullptr || !ReadInputTrayBlock(block, size) || size < sizeof(int32_t)) return kAdcFailure;
  const int32_t trays = ReadInt32At(block.get(), 0);
  *count = trays < 0 ? 0 : static_cast<DWORD>(trays);
  return kAdcSuccess;
}

DWORD CADCIFLocal::GetInputTrayInfo(void*, WORD index, TrayInfoRecord* record) {
  std::unique_ptr<BYTE[]> block;
  DWORD size = 0;
  if (record == nullptr || !ReadInputTrayBlock(block, size) || size < sizeof(int32_t)) return kAdcFailure;
  const int32_t trays = ReadInt32At(block.get(), 0);
  // The index must be below the count, and the whole record inside the
  // block.
  const DWORD offset = static_cast<DWORD>(index) * kLocalTrayRecordSize;
  // Index 2 gives offset 64 and needs a block of at least 96 bytes. Testing for a count of zero or
  // less first keeps a negative count from turning into a huge DWORD.
  if (trays <= 0 || index >= static_cast<DWORD>(trays) || offset + kLocalTrayRecordSize > size) return kAdcFailure;
  // Clearing the record leaves the colour empty and supplies the terminator behind the copied
  // media name.
  std::memset(record, 0, sizeof(*record));
  const int32_t code = ReadInt32At(block.get(), offset + 16);
  record->width = TenthsToMicrometres(ReadInt32At(block.get(), offset + 24));
  record->length = TenthsToMicrometres(ReadInt32At(block.get(), offset + 28));
  std::strncpy(record->mediaType, MediaNameOfCode(code), sizeof(record->mediaType) - 1);
  return kAdcSuccess;
}

// A readable block with a count of zero is still a failure here, although GetNumberOfInputTrayInfo
// reports success for it.
DWORD CADCIFLocal::SelectDevice(void* handle, HWND, const std::string&, const std::string&, const std::string&) {
  DWORD count = 0;
  return GetNumberOfInputTrayInfo(handle, &count) == kAdcSuccess && count > 0 ? kAdcSuccess : kAdcFailure;
}

}  // namespace Qvpf
