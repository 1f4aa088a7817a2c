// ShellExecuteW: programs named by a path are started, web addresses are
// answered as opened, every other file or verb is recorded and not run;
// SHCreateDirectoryExW; the path helpers PathIsDirectoryW and PathCombineW;
// shell items of file-system paths (SHCreateItemFromParsingName, exported
// by the built-in module "Shell32.dll").
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/qvplat.h"
#include "platform/wincom.h"
#include "platform/wintypes.h"
#include "platform/winwindow.h"

#ifndef ERROR_NO_ASSOCIATION
#define ERROR_NO_ASSOCIATION 1155L
#endif

#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_SHARE 26
#define SE_ERR_ASSOCINCOMPLETE 27
#define SE_ERR_DDETIMEOUT 28
#define SE_ERR_DDEFAIL 29
#define SE_ERR_DDEBUSY 30
#define SE_ERR_NOASSOC 31
#define SE_ERR_DLLNOTFOUND 32

// - With the default verb (NULL or "open"), a file whose host path
//   (qvplat::HostPath) is a regular file with an execute permission is
//   started with lpParameters split as CommandLineToArgvW splits a command
//   line, in lpDirectory (or the host's current folder) without waiting for
//   it; the answer is 42.
// - With the default verb, an http:// or https:// address is recorded and
//   answered 42 ("opened"); no browser is started.
// - Any other file or verb is not run: SE_ERR_NOASSOC.
// - Every call is recorded (qvplat::test::ShellExecuteCalls).
HINSTANCE ShellExecuteW(HWND hwnd, LPCWSTR lpOperation, LPCWSTR lpFile, LPCWSTR lpParameters, LPCWSTR lpDirectory,
                        INT nShowCmd);

// SHCreateDirectoryExW: creates an absolute folder with every missing parent.
// Answers ERROR_SUCCESS, ERROR_ALREADY_EXISTS (the folder was there),
// ERROR_FILE_EXISTS (a file is in the way), ERROR_BAD_PATHNAME (not an
// absolute path), ERROR_FILENAME_EXCED_RANGE (260 characters or more) or
// the error of the creation that failed; the answer is also the last error.
// Security attributes are accepted and not interpreted.
int SHCreateDirectoryExW(HWND hwnd, LPCWSTR pszPath, const SECURITY_ATTRIBUTES* psa);

// PathIsDirectoryW: FILE_ATTRIBUTE_DIRECTORY (non-zero) when the path names
// an existing folder, else FALSE.
BOOL PathIsDirectoryW(LPCWSTR pszPath);

// PathCombineW: pszFile after pszDir with one backslash between them, then
// "." and ".." segments removed, into pszDest (MAX_PATH characters). A
// pszFile with a drive ("X:") or a UNC start ("\\") stands alone; one that
// begins with a single backslash is joined to the root of pszDir only.
// NULL (with pszDest emptied) when both are NULL, or when the result would
// not fit in MAX_PATH characters with its terminator; pszDest otherwise.
LPWSTR PathCombineW(LPWSTR pszDest, LPCWSTR pszDir, LPCWSTR pszFile);

// ---------------------------------------------------------------------------
// Shell items: a shell item stands for one existing file or folder of the
// file system.

// The display name kinds of IShellItem::GetDisplayName.
enum SIGDN : int {
  SIGDN_NORMALDISPLAY = 0x00000000,
  SIGDN_PARENTRELATIVEPARSING = static_cast<int>(0x80018001),
  SIGDN_DESKTOPABSOLUTEPARSING = static_cast<int>(0x80028000),
  SIGDN_PARENTRELATIVEEDITING = static_cast<int>(0x80031001),
  SIGDN_DESKTOPABSOLUTEEDITING = static_cast<int>(0x8004C000),
  SIGDN_FILESYSPATH = static_cast<int>(0x80058000),
  SIGDN_URL = static_cast<int>(0x80068000),
  SIGDN_PARENTRELATIVEFORADDRESSBAR = static_cast<int>(0x8007C001),
  SIGDN_PARENTRELATIVE = static_cast<int>(0x80080001),
  SIGDN_PARENTRELATIVEFORUI = static_cast<int>(0x80094001),
};
using SFGAOF = ULONG;
using SICHINTF = DWORD;

struct IBindCtx;

// {43826D1E-E718-42EE-BC55-A1E261C37BFE}
inline constexpr IID IID_IShellItem = qvplat::MakeGuid("{43826D1E-E718-42EE-BC55-A1E261C37BFE}");

// GetDisplayName answers SIGDN_FILESYSPATH and SIGDN_DESKTOPABSOLUTEPARSING
// with the path, SIGDN_NORMALDISPLAY and the parent-relative kinds with its
// last part, each a string of CoTaskMemAlloc; the other operations answer
// E_NOTIMPL.
struct IShellItem : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE BindToHandler(IBindCtx* pbc, REFGUID bhid, REFIID riid, void** ppv) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetParent(IShellItem** ppsi) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDisplayName(SIGDN sigdnName, LPWSTR* ppszName) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetAttributes(SFGAOF sfgaoMask, SFGAOF* psfgaoAttribs) = 0;
  virtual HRESULT STDMETHODCALLTYPE Compare(IShellItem* psi, SICHINTF hint, int* piOrder) = 0;
};

// SHCreateItemFromParsingName: a shell item of an absolute path ("X:\...",
// "X:" or "\\server\...") that names an existing file or folder, for
// IID_IShellItem or IID_IUnknown. E_INVALIDARG for a null or relative
// path or a null ppv, E_NOINTERFACE for another interface,
// HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) for a path that does not exist.
// The bind context is not read. Also exported by name from the built-in
// module "Shell32.dll", where callers look it up.
HRESULT SHCreateItemFromParsingName(LPCWSTR pszPath, IBindCtx* pbc, REFIID riid, void** ppv);
using PFN_SHCREATEITEMFROMPARSINGNAME = HRESULT (*)(LPCWSTR pszPath, IBindCtx* pbc, REFIID riid, void** ppv);

namespace qvplat::test {

// Every later SHCreateDirectoryExW answers `error` and creates nothing
// (0 puts the stand-in back); the reset clears it.
void SetShCreateDirectoryFailure(int error);

struct ShellExecuteCall {
  std::u16string verb;  // empty for the default verb
  std::u16string file;
  std::u16string parameters;
  std::u16string directory;
  int show = 0;
  bool started = false;  // a program was started
  int processId = 0;     // its host process id
  INT_PTR answer = 0;
};

// Called with each ShellExecuteW call as it is recorded (after its answer
// is known), on the caller's thread; an empty function removes it, and so
// does the reset.
void SetShellExecuteObserver(std::function<void(const ShellExecuteCall&)> observer);

// The calls since the last reset or clear, in order.
std::vector<ShellExecuteCall> ShellExecuteCalls();
void ClearShellExecuteCalls();
// Waits until every program started so far has ended (at most
// `timeoutMs`); true when none is left running.
bool WaitForShellPrograms(DWORD timeoutMs);

}  // namespace qvplat::test
