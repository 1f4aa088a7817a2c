// The binding of the printer maker's document-monitor client library: an
// optional component, found through the machine's registry and loaded at
// run time while at least one user holds it. Every call is a no-op (0,
// null) while the library is not bound.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win32.h"

namespace Qvpf {

// A handle of the client library ("PgdInitializePageguard"'s answer).
using PageguardHandle = void*;

// The machine key that names the library: its default value names an
// installed file that must exist, its value "PgdApi" the library's path.
inline constexpr const WCHAR* kPageguardKey = WSTR("SOFTWARE\\Tolva\\Lumenpoint\\Client\\Pageguard");
inline constexpr const WCHAR* kPageguardApiValue = WSTR("PgdApi");

// The sizes of the two job-data layouts the library takes.
inline constexpr size_t kPageguardJobBlockSize = 608;
inline constexpr size_t kPageguardDestinationSize = 812;
inline constexpr size_t kPageguardOldHeaderSize = 536;
inline constexpr size_t kPageguardOldDestinationSize = 660;
// The identifiers' fields.
inline constexpr size_t kPageguardIdSize = 64;

// Binds the library when no user holds it, counts one user and returns
// "PgdInitializePageguard"(flags); null (and nothing kept loaded) when the
// library is not installed, cannot be loaded, lacks a required entry point
// or does not initialise.
PageguardHandle InitPageguardClient(DWORD flags);
// For each handle InitPageguardClient returned, once: "PgdUnInitializePageguard"
// (handle), one user less, the library unloaded with the last one. The
// call's result; 0 (nothing counted) when not bound.
int ReleasePageguardClient(PageguardHandle handle);
// "PgdExecPageguard"(handle): starts the monitor for the job handed over.
void PageguardExec(PageguardHandle handle);
// "PgdCreateJobId" / "PgdCreateClientId" into a field of kPageguardIdSize
// bytes; the library's result (non-zero on success), 0 when not bound.
int PageguardCreateJobId(PageguardHandle handle, char* jobId);
int PageguardCreateClientId(PageguardHandle handle, char* clientId);
// Hands a job block (kPageguardJobBlockSize bytes, its destinations behind
// the pointer at byte 600) to "PgdSetKroDataEx", or converted to the older
// layout to "PgdSetKroData"; the library's result, 0 when nothing can be
// called.
int SetPageguardJobData(PageguardHandle handle, const BYTE* jobData);

// The number of users of the binding (0 when the library is not loaded).
int PageguardUserCount();

}  // namespace Qvpf
