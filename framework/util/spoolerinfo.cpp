#include "framework/util/spoolerinfo.h"

namespace Qvpf {

namespace {

// The two calls of the spooler's Get functions: the size (reported with a
// failure), then the data into a buffer of that size.
template <class Call>
std::unique_ptr<BYTE[]> LoadTwice(Call call) {
  DWORD needed = 0;
  if (call(nullptr, 0, &needed) || needed == 0) return nullptr;
  std::unique_ptr<BYTE[]> buffer(new BYTE[needed]);
  DWORD again = 0;
  if (!call(buffer.get(), needed, &again)) return nullptr;
  return buffer;
}

}  // namespace

bool LoadPrinterInfo(PrinterInfoBuffer& record) {
  record.buffer.reset();
  record.buffer = LoadTwice([&record](LPBYTE data, DWORD size, LPDWORD needed) {
    return GetPrinterW(record.printer, record.level, data, size, needed) != FALSE;
  });
  return record.buffer != nullptr;
}

bool LoadJobInfo(JobInfoBuffer& record) {
  record.buffer.reset();
  record.buffer = LoadTwice([&record](LPBYTE data, DWORD size, LPDWORD needed) {
    return GetJobW(record.printer, record.jobId, record.level, data, size, needed) != FALSE;
  });
  return record.buffer != nullptr;
}

void FreeInfoBuffer(PrinterInfoBuffer& record) { record.buffer.reset(); }

void FreeInfoBuffer(JobInfoBuffer& record) { record.buffer.reset(); }

}  // namespace Qvpf
