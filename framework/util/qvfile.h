// Sequential reading and writing of one file, and two look-ups by name.
#pragma once

#include <memory>

#include "platform/win32.h"

namespace Qvpf {

// A file opened for reading or for writing. Reads go through a buffer of
// the object's own (kReadBufferSize bytes, taken at the first read): small
// reads and ReadByte, which is a Read of one byte, are answered from it, so
// that reading a file byte by byte costs one platform call per block; a read
// of a block or more goes to the file at once. Write is one WriteFile. Every
// position the object reports or takes (Seek, IsEof, GetSize, writes after
// reads) is the position of the next byte the caller gets, whatever the
// buffer holds. Nothing throws: Open returns false, the transfers return 0
// or -1.
//
// Derived classes move through Seek, never with SetFilePointer on the handle
// (the buffer would no longer match the file's position).
//
// The virtual operations keep their order (destructor, Open, Close,
// ReadByte, Read, Write, IsEof, GetSize); readers in other parts derive from
// this class and add their own operations after GetSize.
class CQvFile {
 public:
  // Modes of Open.
  static constexpr int kModeRead = 0;
  static constexpr int kModeWrite = 1;
  // The read buffer's size.
  static constexpr DWORD kReadBufferSize = 16 * 1024;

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
  // Up to `count` bytes: fewer only at the end of the file or when the file
  // cannot be read further; 0 on failure or without a handle.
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

  // Moves the position as SetFilePointer does (FILE_BEGIN, FILE_CURRENT,
  // FILE_END, the distance in full 64 bits) and gives the new position from
  // the start; false without a handle or when the move fails (the position
  // is then unchanged). A move within the bytes buffered costs no platform
  // call.
  bool Seek(LONGLONG distance, DWORD method, ULONGLONG* position = nullptr);
  // The whole size of the file in 64 bits (the position is left where it
  // was); false without a handle or when it cannot be measured.
  bool GetFullSize(ULONGLONG* size);

 protected:
  HANDLE m_handle = INVALID_HANDLE_VALUE;

 private:
  void CloseHandleIfOpen();
  // Forgets the buffered bytes; the file's position is put back to the
  // caller's position first. False when that move fails.
  bool DropReadBuffer();
  // One ReadFile into `buffer`; the bytes read, 0 on failure.
  DWORD ReadFromFile(void* buffer, DWORD count);
  // The current and the end position, restoring the current one; false when
  // a move fails. `restored` tells whether the old position came back.
  bool Positions(ULONGLONG* current, ULONGLONG* end, bool* restored);

  std::unique_ptr<BYTE[]> m_readBuffer;
  DWORD m_bufferPos = 0;   // the next byte to hand out
  DWORD m_bufferLen = 0;   // the bytes the buffer holds
  ULONGLONG m_filePos = 0; // the handle's position: just after the buffer's bytes
};

// The directory entry of the first file that matches `path` (wildcards as
// FindFirstFileW takes them); false when none matches.
bool FindFile(LPCWSTR path, WIN32_FIND_DATAW* findData);

// The low 32 bits of the size of the file `path`; 0 when it is missing.
DWORD GetFileSizeByName(LPCWSTR path);

}  // namespace Qvpf
