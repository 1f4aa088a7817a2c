// The running 32-bit hash that gives a set of files its identity (the device
// description's file set and its cache file): for each byte,
// value = value * 137 + byte, modulo 2^32.
#pragma once

#include "platform/wintypes.h"

namespace Qvpf {

// The virtual operations keep their order (GetValue, AddByte, AddWord,
// AddDword, AddWideString); a derived hash may override any of them, and the
// wider additions go through AddByte. The class has no virtual destructor:
// it is not deleted through a pointer to a derived class.
class CMyHash {
 public:
  CMyHash() = default;

  virtual DWORD GetValue() const;
  // Adds one byte (taken as unsigned) and returns it.
  virtual BYTE AddByte(BYTE b);
  // The low byte, then the high byte.
  virtual void AddWord(WORD w);
  // The four bytes, least significant first.
  virtual void AddDword(DWORD d);
  // Every UTF-16 unit up to the first NUL, as AddWord; nothing for null.
  virtual void AddWideString(const WCHAR* s);

 protected:
  DWORD m_value = 0;
};

}  // namespace Qvpf
