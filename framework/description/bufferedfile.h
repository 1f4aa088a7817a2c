// A sequential reader over CQvFile that reads the file in large blocks, so
// that the description parser's byte-at-a-time reading costs one platform
// call per block instead of one per byte.
#pragma once

#include <memory>

#include "framework/util/qvfile.h"

namespace Qvpf {

// Opened for reading only (Open with any other mode fails). ReadByte, Read
// and IsEof are answered from the block buffer; the base class's operations
// are used to fill it. NextByte and AtEnd are the inline fast paths that the
// parser calls for every character.
class CQvBufferedFile : public CQvFile {
 public:
  static constexpr DWORD kBlockSize = 64 * 1024;

  CQvBufferedFile();
  ~CQvBufferedFile() override;

  bool Open(LPCWSTR path, int mode) override;
  void Close() override;
  int ReadByte() override { return NextByte(); }
  DWORD Read(void* buffer, DWORD count) override;
  DWORD Write(const void* buffer, DWORD count) override;
  bool IsEof() override { return AtEnd(); }
  DWORD GetSize() override;

  // The next byte (0-255), or -1 at the end of the file or without a handle.
  int NextByte() {
    if (m_pos == m_len && !Fill()) return -1;
    return m_block[m_pos++];
  }
  // The bytes buffered after the next one read, and dropping some of them
  // (the parser takes runs of ordinary characters at once).
  const BYTE* Buffered(DWORD* count) const {
    *count = m_len - m_pos;
    return m_block.get() + m_pos;
  }
  void Skip(DWORD count) { m_pos += count; }
  // True when no byte is left (nothing buffered and nothing more in the file).
  bool AtEnd() {
    if (m_pos < m_len) return false;
    return !Fill();
  }

 private:
  // Reads the next block; false when nothing more could be read.
  bool Fill();

  std::unique_ptr<BYTE[]> m_block;
  DWORD m_pos = 0;
  DWORD m_len = 0;
  bool m_exhausted = false;
};

}  // namespace Qvpf
