#include "framework/util/qvfile.h"

#include <cstdint>
#include <cstring>
#include <new>

namespace Qvpf {

CQvFile::~CQvFile() { CloseHandleIfOpen(); }

void CQvFile::CloseHandleIfOpen() {
  m_bufferPos = m_bufferLen = 0;
  m_filePos = 0;
  if (m_handle == INVALID_HANDLE_VALUE) return;
  CloseHandle(m_handle);
  m_handle = INVALID_HANDLE_VALUE;
}

bool CQvFile::Open(LPCWSTR path, int mode) {
  Close();
  if (path == nullptr) return false;
  HANDLE h;
  if (mode == kModeWrite) {
    h = CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                    FILE_ATTRIBUTE_NORMAL, nullptr);
  } else {
    h = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                    FILE_FLAG_SEQUENTIAL_SCAN | FILE_ATTRIBUTE_READONLY, nullptr);
  }
  if (h == INVALID_HANDLE_VALUE || h == nullptr) return false;
  m_handle = h;
  m_bufferPos = m_bufferLen = 0;
  m_filePos = 0;
  return true;
}

void CQvFile::Close() { CloseHandleIfOpen(); }

int CQvFile::ReadByte() {
  if (m_handle == INVALID_HANDLE_VALUE) return -1;
  BYTE b = 0;
  if (Read(&b, 1) < 1) return -1;
  return b;
}

DWORD CQvFile::ReadFromFile(void* buffer, DWORD count) {
  DWORD done = 0;
  if (!ReadFile(m_handle, buffer, count, &done, nullptr)) return 0;
  m_filePos += done;
  return done;
}

DWORD CQvFile::Read(void* buffer, DWORD count) {
  if (m_handle == INVALID_HANDLE_VALUE || buffer == nullptr || count == 0) return 0;
  BYTE* out = static_cast<BYTE*>(buffer);
  DWORD done = 0;
  while (done < count) {
    if (m_bufferPos < m_bufferLen) {
      DWORD take = m_bufferLen - m_bufferPos;
      if (take > count - done) take = count - done;
      std::memcpy(out + done, m_readBuffer.get() + m_bufferPos, take);
      m_bufferPos += take;
      done += take;
      continue;
    }
    m_bufferPos = m_bufferLen = 0;
    const DWORD left = count - done;
    if (left >= kReadBufferSize) {
      // A block or more: straight into the caller's buffer.
      const DWORD got = ReadFromFile(out + done, left);
      done += got;
      break;
    }
    if (!m_readBuffer) m_readBuffer.reset(new (std::nothrow) BYTE[kReadBufferSize]);
    if (!m_readBuffer) {
      done += ReadFromFile(out + done, left);
      break;
    }
    m_bufferLen = ReadFromFile(m_readBuffer.get(), kReadBufferSize);
    if (m_bufferLen == 0) break;
  }
  return done;
}

DWORD CQvFile::Write(const void* buffer, DWORD count) {
  if (m_handle == INVALID_HANDLE_VALUE || buffer == nullptr || count == 0) return 0;
  if (!DropReadBuffer()) return 0;
  DWORD done = 0;
  if (!WriteFile(m_handle, buffer, count, &done, nullptr)) return 0;
  m_filePos += done;
  return done;
}

namespace {

// One SetFilePointer move with the full 64-bit position; false when it fails.
bool Move(HANDLE h, LONGLONG distance, DWORD method, ULONGLONG* position) {
  LONG high = static_cast<LONG>(distance >> 32);
  SetLastError(NO_ERROR);
  const DWORD low = SetFilePointer(h, static_cast<LONG>(distance & 0xFFFFFFFF), &high, method);
  if (low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR) return false;
  if (position) {
    *position = (static_cast<ULONGLONG>(static_cast<DWORD>(high)) << 32) | low;
  }
  return true;
}

}  // namespace

bool CQvFile::DropReadBuffer() {
  const DWORD unread = m_bufferLen - m_bufferPos;
  m_bufferPos = m_bufferLen = 0;
  if (unread == 0) return true;
  const ULONGLONG caller = m_filePos - unread;
  if (!Move(m_handle, static_cast<LONGLONG>(caller), FILE_BEGIN, nullptr)) {
    // The handle's position is unknown now: ask it.
    ULONGLONG now = 0;
    if (Move(m_handle, 0, FILE_CURRENT, &now)) m_filePos = now;
    return false;
  }
  m_filePos = caller;
  return true;
}

bool CQvFile::Seek(LONGLONG distance, DWORD method, ULONGLONG* position) {
  if (m_handle == INVALID_HANDLE_VALUE) return false;
  const ULONGLONG current = m_filePos - (m_bufferLen - m_bufferPos);
  if (method == FILE_CURRENT) {
    if (distance < 0 && (distance == INT64_MIN || static_cast<ULONGLONG>(-distance) > current)) return false;
    distance = static_cast<LONGLONG>(current + static_cast<ULONGLONG>(distance));
    method = FILE_BEGIN;
  }
  if (method == FILE_BEGIN && distance >= 0) {
    const ULONGLONG target = static_cast<ULONGLONG>(distance);
    const ULONGLONG bufferStart = m_filePos - m_bufferLen;
    if (m_bufferLen > 0 && target >= bufferStart && target <= m_filePos) {
      m_bufferPos = static_cast<DWORD>(target - bufferStart);
      if (position) *position = target;
      return true;
    }
  }
  ULONGLONG moved = 0;
  if (!Move(m_handle, distance, method, &moved)) return false;
  m_bufferPos = m_bufferLen = 0;
  m_filePos = moved;
  if (position) *position = moved;
  return true;
}

bool CQvFile::Positions(ULONGLONG* current, ULONGLONG* end, bool* restored) {
  *restored = false;
  if (!Move(m_handle, 0, FILE_CURRENT, current)) return false;
  if (!Move(m_handle, 0, FILE_END, end)) return false;
  *restored = Move(m_handle, static_cast<LONGLONG>(*current), FILE_BEGIN, nullptr);
  return true;
}

bool CQvFile::IsEof() {
  if (m_handle == INVALID_HANDLE_VALUE) return true;
  if (m_bufferPos < m_bufferLen) return false;
  ULONGLONG current = 0, end = 0;
  bool restored = false;
  if (!Positions(&current, &end, &restored)) return true;
  if (!restored) {
    m_filePos = end;
    return true;
  }
  return current == end;
}

DWORD CQvFile::GetSize() {
  ULONGLONG size = 0;
  if (!GetFullSize(&size)) return 0;
  return static_cast<DWORD>(size);
}

bool CQvFile::GetFullSize(ULONGLONG* size) {
  if (m_handle == INVALID_HANDLE_VALUE || size == nullptr) return false;
  ULONGLONG current = 0, end = 0;
  bool restored = false;
  if (!Positions(&current, &end, &restored)) return false;
  if (!restored) {
    // Left at the end: what was buffered no longer follows.
    m_bufferPos = m_bufferLen = 0;
    m_filePos = end;
  }
  *size = end;
  return true;
}

bool FindFile(LPCWSTR path, WIN32_FIND_DATAW* findData) {
  if (path == nullptr || findData == nullptr) return false;
  HANDLE find = FindFirstFileW(path, findData);
  if (find == INVALID_HANDLE_VALUE) return false;
  FindClose(find);
  return true;
}

DWORD GetFileSizeByName(LPCWSTR path) {
  WIN32_FIND_DATAW data{};
  if (!FindFile(path, &data)) return 0;
  return data.nFileSizeLow;
}

}  // namespace Qvpf
