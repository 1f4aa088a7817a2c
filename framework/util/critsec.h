// The wrapper of every process-wide lock: one critical section of the
// platform, initialised when the object is constructed and deleted when it
// is destroyed.
#pragma once

#include "platform/win32.h"

namespace Qvpf {

// The owner enters and leaves the critical section directly
// (EnterCriticalSection(&lock.m_cs) ... LeaveCriticalSection(&lock.m_cs)), or
// through CCriticalSection2Guard; the class has no lock operation of its own.
// The constructor initialises the critical section (do not initialise it
// again); the destructor, the only virtual operation, deletes it. Like the
// platform's critical section it may be entered again by the thread that
// holds it. A process-wide lock is a static or function-local static object,
// destroyed when the module is unloaded.
class CCriticalSection2 {
 public:
  CCriticalSection2();
  virtual ~CCriticalSection2();
  CCriticalSection2(const CCriticalSection2&) = delete;
  CCriticalSection2& operator=(const CCriticalSection2&) = delete;

  CRITICAL_SECTION* Get() { return &m_cs; }

  CRITICAL_SECTION m_cs;
};

// Holds a CCriticalSection2 for one scope.
class CCriticalSection2Guard {
 public:
  explicit CCriticalSection2Guard(CCriticalSection2& lock) : m_cs(lock.Get()) {
    EnterCriticalSection(m_cs);
  }
  ~CCriticalSection2Guard() { LeaveCriticalSection(m_cs); }
  CCriticalSection2Guard(const CCriticalSection2Guard&) = delete;
  CCriticalSection2Guard& operator=(const CCriticalSection2Guard&) = delete;

 private:
  CRITICAL_SECTION* m_cs;
};

}  // namespace Qvpf
