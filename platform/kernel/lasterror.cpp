#include "platform/winerror.h"

namespace {
// Static TLS (initial-exec), as the thread's id (winsync.h): the plug-ins set
// and read the error around nearly every call.
__thread DWORD t_lastError __attribute__((tls_model("initial-exec"))) = ERROR_SUCCESS;
}

DWORD GetLastError() { return t_lastError; }

void SetLastError(DWORD dwErrCode) { t_lastError = dwErrCode; }
