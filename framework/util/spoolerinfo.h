// Printer and job information records of the spooler, owned by the caller:
// each holds one buffer of the spooler's information of a level (a
// PRINTER_INFO_<level>W or JOB_INFO_<level>W followed by its strings), or
// none. The buffer is freed by FreeInfoBuffer, by the next load or by the
// record's destructor, exactly once.
#pragma once

#include <memory>

#include "platform/win32.h"

namespace Qvpf {

struct PrinterInfoBuffer {
  std::unique_ptr<BYTE[]> buffer;
  HANDLE printer = nullptr;
  DWORD level = 0;
};

struct JobInfoBuffer {
  std::unique_ptr<BYTE[]> buffer;
  HANDLE printer = nullptr;
  DWORD jobId = 0;
  DWORD level = 0;
};

// Frees the record's old buffer, asks the spooler for the size of the
// printer information of the record's level, allocates and reads it; true
// when the record then holds a buffer.
bool LoadPrinterInfo(PrinterInfoBuffer& record);
// The same for the information of the record's job and level.
bool LoadJobInfo(JobInfoBuffer& record);
// Frees the buffer of either record.
void FreeInfoBuffer(PrinterInfoBuffer& record);
void FreeInfoBuffer(JobInfoBuffer& record);

}  // namespace Qvpf
