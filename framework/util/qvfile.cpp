#include "framework/util/qvfile.h"

namespace Qvpf {

CQvFile::~CQvFile() { CloseHandleIfOpen(); }

void CQvFile::CloseHandleIfOpen() {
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
  return true;
}

void CQvFile::Close() { CloseHandleIfOpen(); }

int CQvFile::ReadByte() {
  if (m_handle == INVALID_HANDLE_VALUE) return -1;
  BYTE b = 0;
  if (Read(&b, 1) < 1) return -1;
  return b;
}

DWORD CQvFile::Read(void* buffer, DWORD count) {
  if (m_handle == INVALID_HANDLE_VALUE || buffer == nullptr || count == 0) return 0;
  DWORD done = 0;
  if (!ReadFile(m_handle, buffer, count, &done, nullptr)) return 0;
  return done;
}

DWORD CQvFile::Write(const void* buffer, DWORD count) {
  if (m_handle == INVALID_HANDLE_VALUE || buffer == nullptr || count == 0) return 0;
  DWORD done = 0;
  if (!WriteFile(m_handle, buffer, count, &done, nullptr)) return 0;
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

bool CQvFile::Positions(ULONGLONG* current, ULONGLONG* end, bool* restored) {
  *restored = false;
  if (!Move(m_handle, 0, FILE_CURRENT, current)) return false;
  if (!Move(m_handle, 0, FILE_END, end)) return false;
  *restored = Move(m_handle, static_cast<LONGLONG>(*current), FILE_BEGIN, nullptr);
  return true;
}

bool CQvFile::IsEof() {
  if (m_handle == INVALID_HANDLE_VALUE) return true;
  ULONGLONG current = 0, end = 0;
  bool restored = false;
  if (!Positions(&current, &end, &restored) || !restored) return true;
  return current == end;
}

DWORD CQvFile::GetSize() {
  if (m_handle == INVALID_HANDLE_VALUE) return 0;
  ULONGLONG current = 0, end = 0;
  bool restored = false;
  if (!Positions(&current, &end, &restored)) return 0;
  return static_cast<DWORD>(end);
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
