// Sequential reading and writing of one file, and two look-ups by name.
#pragma once

#include "platform/win32.h"

namespace Qvpf {

// A file opened for reading or for writing. Every transfer is one call of
// the platform (no buffering): Read is one ReadFile, Write one WriteFile,
// and ReadByte is a Read of one byte. A reader that needs speed derives from
// this class and buffers. Nothing throws: Open returns false, the transfers
// return 0 or -1.
//
// The virtual operations keep their order (destructor, Open, Close,
// ReadByte, Read, Write, IsEof, GetSize); readers in other parts derive from
// this class and add their own operations after GetSize.
class CQvFile {
 public:
  // Modes of Open.
  static constexpr int kModeRead = 0;
  static constexpr int kModeWrite = 1;

  CQvFile() = default;
  CQvFile(const CQvFile&) = delete;
  CQvFile& operator=(const CQvFile&) = delete;

  // Closes a handle that is still open.
  virtual ~CQvFile();

  // Closes a handle that is still open (through Close), then opens `path`
  // with sharing for readers only. kModeWrite: write access, the file
  // created anew (an existing one is truncated), normal attributes. Any
  // other mode: read access, the file must exist, sequential-scan hint.
  // True when the file is open.
  virtual bool Open(LPCWSTR path, int mode);
  // Closes the handle; nothing happens when none is open.
  virtual void Close();
  // The next byte (0-255), or -1 without a handle or at the end of the file.
  // It reads through Read.
  virtual int ReadByte();
  // One read of up to `count` bytes: the bytes read, 0 on failure or without
  // a handle.
  virtual DWORD Read(void* buffer, DWORD count);
  // One write: the bytes written, 0 on failure or without a handle.
  virtual DWORD Write(const void* buffer, DWORD count);
  // True without a handle, at the end of the file, or when the position
  // could not be restored after looking at the end.
  virtual bool IsEof();
  // The low 32 bits of the file's size (the position is left where it was);
  // 0 without a handle.
  virtual DWORD GetSize();

  bool IsOpen() const { return m_handle != INVALID_HANDLE_VALUE; }

 protected:
  HANDLE m_handle = INVALID_HANDLE_VALUE;

 private:
  void CloseHandleIfOpen();
  // The current and the end position, restoring the current one; false when
  // a move fails. `restored` tells whether the old position came back.
  bool Positions(ULONGLONG* current, ULONGLONG* end, bool* restored);
};

// The directory entry of the first file that matches `path` (wildcards as
// FindFirstFileW takes them); false when none matches.
bool FindFile(LPCWSTR path, WIN32_FIND_DATAW* findData);

// The low 32 bits of the size of the file `path`; 0 when it is missing.
DWORD GetFileSizeByName(LPCWSTR path);

}  // namespace Qvpf
