// Activation contexts as checked handles that change nothing: the layer
// has one set of modules, classes and common controls, so a context only
// has to be made, activated and deactivated in order, and released.
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/internal.h"
#include "platform/winerror.h"
#include "platform/winmodule.h"

namespace qvplat {
namespace {

struct ActCtxState {
  std::mutex lock;
  std::map<HANDLE, int> live;  // context -> references
  uintptr_t next = 0xAC7000;
  ULONG_PTR nextCookie = 1;
};
ActCtxState& ActCtx() {
  static ActCtxState state;
  return state;
}

struct Activation {
  HANDLE context;
  ULONG_PTR cookie;
};
thread_local std::vector<Activation> t_stack;

[[maybe_unused]] const bool kActCtxRegistered = [] {
  RegisterReset([] {
    ActCtxState& state = ActCtx();
    std::lock_guard<std::mutex> guard(state.lock);
    state.live.clear();
  });
  return true;
}();

}  // namespace

namespace test {
size_t LiveActivationContexts() {
  ActCtxState& state = ActCtx();
  std::lock_guard<std::mutex> guard(state.lock);
  return state.live.size();
}
}  // namespace test
}  // namespace qvplat

HANDLE CreateActCtxW(PCACTCTXW pActCtx) {
  if (pActCtx == nullptr || pActCtx->cbSize < sizeof(ACTCTXW) ||
      (pActCtx->lpSource == nullptr &&
       ((pActCtx->dwFlags & ACTCTX_FLAG_HMODULE_VALID) == 0 || pActCtx->hModule == nullptr))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  auto& state = qvplat::ActCtx();
  std::lock_guard<std::mutex> guard(state.lock);
  // Handles are even and never reused, so a released one stays unknown.
  state.next += 4;
  const auto handle = reinterpret_cast<HANDLE>(state.next);
  state.live[handle] = 1;
  return handle;
}

BOOL ActivateActCtx(HANDLE hActCtx, ULONG_PTR* lpCookie) {
  auto& state = qvplat::ActCtx();
  std::lock_guard<std::mutex> guard(state.lock);
  if (lpCookie == nullptr || (hActCtx != nullptr && state.live.count(hActCtx) == 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *lpCookie = state.nextCookie++;
  qvplat::t_stack.push_back({hActCtx, *lpCookie});
  return TRUE;
}

BOOL DeactivateActCtx(DWORD, ULONG_PTR ulCookie) {
  auto& stack = qvplat::t_stack;
  if (stack.empty() || ulCookie == 0) {
    SetLastError(ERROR_SXS_INVALID_DEACTIVATION);
    return FALSE;
  }
  if (stack.back().cookie != ulCookie) {
    bool known = false;
    for (const auto& a : stack) known = known || a.cookie == ulCookie;
    SetLastError(known ? ERROR_SXS_EARLY_DEACTIVATION : ERROR_SXS_INVALID_DEACTIVATION);
    return FALSE;
  }
  stack.pop_back();
  return TRUE;
}

void ReleaseActCtx(HANDLE hActCtx) {
  auto& state = qvplat::ActCtx();
  std::lock_guard<std::mutex> guard(state.lock);
  state.live.erase(hActCtx);
}
