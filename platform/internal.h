// Services that the parts of the platform layer share among themselves.
// Plug-in code never includes this header.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/wintypes.h"

struct GUID;

namespace qvplat {

// Registers a function that ResetPlatform calls to put one stand-in back to
// its defaults. Call it from a static initialiser of the stand-in's file.
void RegisterReset(std::function<void()> reset);
void RunResets();

// A class that the system itself serves in process (the file dialogs, say):
// CoGetClassObject asks it after the process's class table, before the
// resolver and the registry. `getClassObject` answers like DllGetClassObject
// for its one class. Call it from a static initialiser.
using BuiltInClassObject = HRESULT (*)(const ::GUID& riid, void** ppv);
void RegisterBuiltInClass(const ::GUID& clsid, BuiltInClassObject getClassObject);

// Host folder of the system root: the drives, the registry database and the
// spool folder live below it. Created on first use.
std::string SystemRoot();
// Appends SystemRoot() to `out` (without a string of its own).
void AppendSystemRoot(std::string& out);
void SetSystemRoot(const std::string& hostFolder);
// A number that changes whenever the root's folder does (0 before the
// first is chosen): what is derived from SystemRoot() stays good while this
// stays the same.
unsigned long long SystemRootSerial();

// Path mapping between the platform's paths and host paths. A drive letter
// X: maps to <system root>/drive_x (C: is the system drive), except Z:, which
// is the host's own root "/". Both separators are accepted; a path without a
// drive is taken on the current directory's drive. Existing components are
// matched without regard to case, as the platform's file system does; new
// components keep the case given. HostPath returns an empty string for a path
// that cannot be mapped (empty, bad drive, characters the host refuses).
std::string HostPath(std::u16string_view windowsPath);
// The same written into `host`, whose room is used when it is large enough.
void HostPathInto(std::u16string_view windowsPath, std::string& host);
// The platform's form of a host path: below the system root as its drive
// letter, elsewhere as Z: with backslashes.
std::u16string WindowsPath(const std::string& hostPath);

// Kernel objects (files, find handles, events, mutexes, modules...) share one
// handle table, so that CloseHandle and the waits find any of them.
struct KernelObject {
  virtual ~KernelObject() = default;
};
HANDLE InsertHandle(std::shared_ptr<KernelObject> object);
std::shared_ptr<KernelObject> LookupHandle(HANDLE handle);
template <class T>
std::shared_ptr<T> LookupHandleAs(HANDLE handle) {
  return std::dynamic_pointer_cast<T>(LookupHandle(handle));
}
// Removes the handle; false (with ERROR_INVALID_HANDLE set) for an unknown one.
bool RemoveHandle(HANDLE handle);

// The platform's rule for functions that return a path or text into a
// caller's buffer: the length without the terminator when it fits, else the
// size needed with the terminator (and nothing written).
DWORD CopyOutPath(const std::u16string& text, LPWSTR buffer, DWORD size);

// Conversions to and from a code page (CP_ACP for the configured ANSI one)
// for the "A" functions: no flags, so characters a code page lacks become its
// default character; an empty result on failure.
std::string WideToAnsi(std::u16string_view text, UINT codePage);
std::u16string AnsiToWide(std::string_view text, UINT codePage);

// UTF-16 <-> UTF-8 without the code-page machinery (for host paths, database
// keys and messages). Unpaired surrogates become U+FFFD.
std::string ToUtf8(std::u16string_view text);
// Appends `text` as UTF-8; an unpaired surrogate becomes U+FFFD and sets
// `*invalid` (when given).
void AppendUtf8(std::u16string_view text, std::string& out, bool* invalid = nullptr);
std::u16string FromUtf8(std::string_view text);

// The configured user and machine names.
std::u16string UserName();
std::u16string ComputerName();

// This process's id, asked of the kernel once (glibc no longer caches it,
// and every registry call checks it to notice a fork) and asked again in
// the child of every fork, so a forked process never sees its parent's.
// A fork handler that needs it must be registered after its first call.
int ProcessId();

// The clock that every time function, Sleep and timed wait follow: the
// current time as 100-ns intervals since 1601-01-01 UTC, and milliseconds
// since the host started (under the test clock: since the clock was set).
ULONGLONG NowFileTime();
ULONGLONG NowTickMs();

namespace wsa {
// send() of `first` and then `second` on a connected stream socket (a
// SOCKET) in one call: what went out, or SOCKET_ERROR with the error set.
// Spares the port monitors a copy of a large write behind its message head.
int SendTwo(UINT_PTR socket, const char* first, int firstLength, const char* second, int secondLength);
}  // namespace wsa

}  // namespace qvplat
