// The plug-in's own activation context (its manifest, resource 2 of its
// module), under which its pages, dialogs and tool tips are made so that
// they get the common controls the manifest names.
#pragma once

#include "platform/win32.h"

namespace Qvpf {

// A new context of the plug-in's module; INVALID_HANDLE_VALUE when none can
// be made. The caller releases it (ReleaseActCtx).
HANDLE CreateModuleActCtx();

// Activates a context for the scope's lifetime; a context that is
// INVALID_HANDLE_VALUE (or fails to activate) leaves the current one.
class CActCtxScope {
 public:
  explicit CActCtxScope(HANDLE context);
  ~CActCtxScope();
  CActCtxScope(const CActCtxScope&) = delete;
  CActCtxScope& operator=(const CActCtxScope&) = delete;

  bool IsActive() const { return m_active; }

 private:
  ULONG_PTR m_cookie = 0;
  bool m_active = false;
};

}  // namespace Qvpf
