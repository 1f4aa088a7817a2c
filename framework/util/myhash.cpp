#include "framework/util/myhash.h"

namespace Qvpf {

DWORD CMyHash::GetValue() const { return m_value; }

BYTE CMyHash::AddByte(BYTE b) {
  // DWORD arithmetic wraps modulo 2^32.
  m_value = m_value * 137u + b;
  return b;
}

void CMyHash::AddWord(WORD w) {
  AddByte(LOBYTE(w));
  AddByte(HIBYTE(w));
}

void CMyHash::AddDword(DWORD d) {
  AddByte(static_cast<BYTE>(d));
  AddByte(static_cast<BYTE>(d >> 8));
  AddByte(static_cast<BYTE>(d >> 16));
  AddByte(static_cast<BYTE>(d >> 24));
}

void CMyHash::AddWideString(const WCHAR* s) {
  if (s == nullptr) return;
  for (; *s != WCH('\0'); ++s) AddWord(static_cast<WORD>(*s));
}

}  // namespace Qvpf
