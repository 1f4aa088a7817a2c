#include "framework/description/bufferedfile.h"

#include <cstring>

namespace Qvpf {

CQvBufferedFile::CQvBufferedFile() : m_block(new BYTE[kBlockSize]) {}

CQvBufferedFile::~CQvBufferedFile() = default;

bool CQvBufferedFile::Open(LPCWSTR path, int mode) {
  m_pos = m_len = 0;
  m_exhausted = false;
  if (mode == kModeWrite) {
    Close();
    return false;
  }
  return CQvFile::Open(path, mode);
}

void CQvBufferedFile::Close() {
  m_pos = m_len = 0;
  m_exhausted = false;
  CQvFile::Close();
}

bool CQvBufferedFile::Fill() {
  if (m_exhausted || !IsOpen()) return false;
  m_pos = 0;
  m_len = CQvFile::Read(m_block.get(), kBlockSize);
  if (m_len == 0) {
    // A read of nothing is the end of the file (or a read error, which the
    // reader treats the same way: no further byte).
    m_exhausted = true;
    return false;
  }
  return true;
}

DWORD CQvBufferedFile::Read(void* buffer, DWORD count) {
  if (buffer == nullptr || count == 0) return 0;
  BYTE* out = static_cast<BYTE*>(buffer);
  DWORD done = 0;
  while (done < count) {
    if (m_pos == m_len && !Fill()) break;
    DWORD take = m_len - m_pos;
    if (take > count - done) take = count - done;
    std::memcpy(out + done, m_block.get() + m_pos, take);
    m_pos += take;
    done += take;
  }
  return done;
}

DWORD CQvBufferedFile::Write(const void*, DWORD) { return 0; }

DWORD CQvBufferedFile::GetSize() { return CQvFile::GetSize(); }

}  // namespace Qvpf
