// COM basics: GUIDs, IUnknown and IClassFactory, apartment initialisation,
// class creation (the process's class table, then the in-process servers
// registered under HKEY_CLASSES_ROOT\CLSID), task memory and GUID strings.
#pragma once

#include <functional>
#include <string_view>

#include "platform/winerror.h"

// ---------------------------------------------------------------------------
// GUIDs.

struct GUID {
  DWORD Data1;
  WORD Data2;
  WORD Data3;
  BYTE Data4[8];
};
static_assert(sizeof(GUID) == 16 && offsetof(GUID, Data2) == 4 && offsetof(GUID, Data3) == 6 &&
              offsetof(GUID, Data4) == 8);

using IID = GUID;
using CLSID = GUID;
using LPGUID = GUID*;
using LPCGUID = const GUID*;
using LPIID = IID*;
using LPCLSID = CLSID*;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

constexpr BOOL IsEqualGUID(REFGUID rguid1, REFGUID rguid2) {
  if (rguid1.Data1 != rguid2.Data1 || rguid1.Data2 != rguid2.Data2 || rguid1.Data3 != rguid2.Data3) return FALSE;
  for (int i = 0; i < 8; ++i)
    if (rguid1.Data4[i] != rguid2.Data4[i]) return FALSE;
  return TRUE;
}
constexpr BOOL IsEqualIID(REFIID riid1, REFIID riid2) { return IsEqualGUID(riid1, riid2); }
constexpr BOOL IsEqualCLSID(REFCLSID rclsid1, REFCLSID rclsid2) { return IsEqualGUID(rclsid1, rclsid2); }
constexpr bool operator==(REFGUID guidOne, REFGUID guidOther) { return IsEqualGUID(guidOne, guidOther) != FALSE; }

// Defines a named GUID constant from its fields, as the platform's macro
// does; the constant is inline, so a header may define it.
#define DEFINE_GUID(name, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8) \
  inline constexpr GUID name = {l, w1, w2, {b1, b2, b3, b4, b5, b6, b7, b8}}


inline constexpr GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
inline constexpr IID IID_NULL = GUID_NULL;
inline constexpr CLSID CLSID_NULL = GUID_NULL;
inline constexpr IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_IClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// ---------------------------------------------------------------------------
// Interfaces. Each is an abstract class whose virtual functions come in the
// platform's vtable order; objects are destroyed by their own Release.

#ifndef STDMETHOD
#define STDMETHOD(method) virtual HRESULT STDMETHODCALLTYPE method
#define STDMETHOD_(type, method) virtual type STDMETHODCALLTYPE method
#define STDMETHODIMP HRESULT STDMETHODCALLTYPE
#define STDMETHODIMP_(type) type STDMETHODCALLTYPE
#define PURE = 0
#endif
// Exported entry points of in-process servers (DllGetClassObject,
// DllCanUnloadNow): unmangled and visible, so that the module loader finds
// them by name.
#ifndef STDAPI
#define STDAPICALLTYPE
#define STDAPI extern "C" __attribute__((visibility("default"))) HRESULT STDAPICALLTYPE
#define STDAPI_(type) extern "C" __attribute__((visibility("default"))) type STDAPICALLTYPE
#endif

struct IUnknown {
  virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) = 0;
  virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
  virtual ULONG STDMETHODCALLTYPE Release() = 0;
};
using LPUNKNOWN = IUnknown*;

struct IClassFactory : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) = 0;
  virtual HRESULT STDMETHODCALLTYPE LockServer(BOOL fLock) = 0;
};
using LPCLASSFACTORY = IClassFactory*;

// The entry points of an in-process server.
using LPFNGETCLASSOBJECT = HRESULT (*)(REFCLSID rclsid, REFIID riid, LPVOID* ppv);
using LPFNCANUNLOADNOW = HRESULT (*)();

// ---------------------------------------------------------------------------
// Apartments and class creation.

enum COINIT : DWORD {
  COINIT_MULTITHREADED = 0x0,
  COINIT_APARTMENTTHREADED = 0x2,
  COINIT_DISABLE_OLE1DDE = 0x4,
  COINIT_SPEED_OVER_MEMORY = 0x8,
};

enum CLSCTX : DWORD {
  CLSCTX_INPROC_SERVER = 0x1,
  CLSCTX_INPROC_HANDLER = 0x2,
  CLSCTX_LOCAL_SERVER = 0x4,
  CLSCTX_REMOTE_SERVER = 0x10,
  CLSCTX_INPROC = 0x3,
  CLSCTX_SERVER = 0x15,
  CLSCTX_ALL = 0x17,
};

enum REGCLS : DWORD {
  REGCLS_SINGLEUSE = 0,
  REGCLS_MULTIPLEUSE = 1,
  REGCLS_MULTI_SEPARATE = 2,
  REGCLS_SUSPENDED = 4,
  REGCLS_SURROGATE = 8,
};

// Each thread counts its own initialisations: the first gives S_OK, each
// further one in the same model S_FALSE (and needs its CoUninitialize too),
// one in the other model RPC_E_CHANGED_MODE.
HRESULT CoInitialize(LPVOID pvReserved);
HRESULT CoInitializeEx(LPVOID pvReserved, DWORD dwCoInit);
void CoUninitialize();

// Class objects are looked up in the process's class table first
// (CoRegisterClassObject), then among the in-process servers registered
// under HKEY_CLASSES_ROOT\CLSID\{...}\InprocServer32. `pvReserved` of
// CoGetClassObject stands for the remote server information; there are no
// remote servers, so it is ignored.
HRESULT CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid, LPVOID* ppv);
HRESULT CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, LPVOID pvReserved, REFIID riid, LPVOID* ppv);
HRESULT CoRegisterClassObject(REFCLSID rclsid, LPUNKNOWN pUnk, DWORD dwClsContext, DWORD flags,
                              LPDWORD lpdwRegister);
HRESULT CoRevokeClassObject(DWORD dwRegister);

// ---------------------------------------------------------------------------
// Task memory and GUID strings.

using OLECHAR = WCHAR;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;

LPVOID CoTaskMemAlloc(SIZE_T cb);
LPVOID CoTaskMemRealloc(LPVOID pv, SIZE_T cb);
void CoTaskMemFree(LPVOID pv);

// The braced upper-case form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}":
// StringFromGUID2 returns 39 (the characters with the NUL), or 0 when
// cchMax is smaller; StringFromCLSID and StringFromIID return a string of
// CoTaskMemAlloc. The parsers take the braced form (either case of the hex
// digits); NULL gives GUID_NULL.
int StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax);
HRESULT StringFromCLSID(REFCLSID rclsid, LPOLESTR* lplpsz);
HRESULT StringFromIID(REFIID rclsid, LPOLESTR* lplpsz);
HRESULT CLSIDFromString(LPCOLESTR lpsz, LPCLSID pclsid);
HRESULT IIDFromString(LPCOLESTR lpsz, LPIID lpiid);
HRESULT CoCreateGuid(GUID* pguid);

namespace qvplat {

// Finds a class object that is not in the class table: the area of the
// platform that reads HKEY_CLASSES_ROOT\CLSID\{...}\InprocServer32 and loads
// the server installs it. It answers like DllGetClassObject, with
// REGDB_E_CLASSNOTREG for a class that is not registered. Returns the
// resolver that was installed before; an empty one means none. The resolver
// belongs to the platform, not to its state, so ResetPlatform keeps it.
using InprocResolver = std::function<HRESULT(REFCLSID rclsid, REFIID riid, void** ppv)>;
InprocResolver SetInprocResolver(InprocResolver resolver);

}  // namespace qvplat
