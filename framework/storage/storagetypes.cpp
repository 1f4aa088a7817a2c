/*
 * Keeps the process-wide core driver number, kCoreNone until set, atomic for use across threads.
 */
#include "framework/storage/storagetypes.h"

#include <atomic>

namespace Qvpf {

namespace {
std::atomic<int32_t> g_coreDriverKind{kCoreNone};
}  // namespace

int32_t GetCoreDriverKind() { return g_coreDriverKind.load(); }
void SetCoreDriverKind(int32_t kind) { g_coreDriverKind.store(kind); }

}  // namespace Qvpf
