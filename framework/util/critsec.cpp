#include "framework/util/critsec.h"

namespace Qvpf {

CCriticalSection2::CCriticalSection2() { InitializeCriticalSection(&m_cs); }

CCriticalSection2::~CCriticalSection2() { DeleteCriticalSection(&m_cs); }

}  // namespace Qvpf
