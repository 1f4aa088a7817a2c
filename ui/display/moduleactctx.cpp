/*
 * Builds an activation context from the module's own file and keeps a given context active for a
 * scope.
 */
#include "ui/display/moduleactctx.h"

#include "ui/system/modulehandle.h"

namespace Qvpf {

namespace {
constexpr ULONG_PTR kManifestResource = 2;
}  // namespace

HANDLE CreateModuleActCtx() {
  WCHAR path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameW(prnui::ModuleHandle(), path, MAX_PATH);
  // A length of MAX_PATH means the path was cut short.
  if (length == 0 || length >= MAX_PATH) return INVALID_HANDLE_VALUE;
  ACTCTXW context{};
  context.cbSize = sizeof context;
  context.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
  context.lpSource = path;
  context.lpResourceName = MAKEINTRESOURCEW(kManifestResource);
  return CreateActCtxW(&context);
}

CActCtxScope::CActCtxScope(HANDLE context) {
  if (context != INVALID_HANDLE_VALUE) m_active = ActivateActCtx(context, &m_cookie) != FALSE;
}

CActCtxScope::~CActCtxScope() {
  // Activations stack per thread, so nested scopes must end in reverse order on their own thread.
  if (m_active) DeactivateActCtx(0, m_cookie);
}

}  // namespace Qvpf
