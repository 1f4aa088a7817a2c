#include "framework/plugin/psmodulecontext.h"

namespace Qvps {

const char* const TraceLevelNames[6] = {"NONE", "INFO", "NOTICE", "WARN", "ERROR", "ASSERT"};

PsModuleContext& GetPsModuleContext() {
  static PsModuleContext context;
  return context;
}

void ResetPsModuleContext() { GetPsModuleContext() = PsModuleContext{}; }

bool InitPsModuleContext(HINSTANCE module) {
  PsModuleContext& context = GetPsModuleContext();
  context.module = module;
  context.folder.clear();
  context.fileName.clear();
  WCHAR path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return false;
  // Drive plus directory is everything up to the last separator; the rest
  // is the name with its extension.
  const WString full(path, length);
  const size_t cut = full.find_last_of(WSTR("\\/:"));
  context.folder = cut == WString::npos ? WString() : full.substr(0, cut + 1);
  context.fileName = cut == WString::npos ? full : full.substr(cut + 1);
  return true;
}

}  // namespace Qvps
