// COM basics: per-thread apartment counts, the process's class table with
// the resolver of registered in-process servers, task memory and GUID
// strings.
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "platform/internal.h"
#include "platform/wincom.h"
#include "platform/winmodule.h"
#include "platform/winreg.h"
#include "platform/winsys.h"

namespace qvplat {
namespace {

// The calling thread's apartment: how often it was initialised, and in which
// model.
struct Apartment {
  ULONG count = 0;
  DWORD model = COINIT_MULTITHREADED;
};
// Each thread has its own count, so initialising COM on one thread does not let another use the
// class functions.
thread_local Apartment t_apartment;

struct ClassEntry {
  DWORD cookie;
  CLSID clsid;
  // The table owns one reference, taken at registration and given back by CoRevokeClassObject.
  IUnknown* object;
  // The CLSCTX bits the object was registered for; a lookup must share at least one of them.
  DWORD context;
};

struct BuiltInEntry {
  CLSID clsid;
  BuiltInClassObject getClassObject;
};

struct ComState {
  std::mutex lock;
  std::vector<ClassEntry> classes;
  // Starts at 1, so that 0 can stand for no registration in the caller's variable.
  DWORD nextCookie = 1;
  InprocResolver resolver;
  std::vector<BuiltInEntry> builtIn;  // not part of the reset: they are the system's
};

ComState& Com() {
  // Allocated once and never destroyed, so calls made while other static objects are being torn
  // down still find the lock and tables.
  static ComState* state = new ComState;
  return *state;
}

// The initialiser runs during static initialisation just to register the reset; the constant
// itself carries no information.
const bool kComResetRegistered = [] {
  RegisterReset([] {
    // Class objects that a test left registered are dropped without a call
    // to Release: they may be gone already together with the test's data.
    {
      ComState& com = Com();
      std::lock_guard<std::mutex> guard(com.lock);
      com.classes.clear();
    }
    // Only the apartment of the thread that runs the reset is cleared, since the variable is per
    // thread. The cookie counter and the resolver also keep their values.
    t_apartment = Apartment{};
  });
  return true;
}();

constexpr char16_t kHexDigits[] = u"0123456789ABCDEF";

using DllGetClassObjectProc = HRESULT (*)(REFCLSID, REFIID, LPVOID*);

// The class object of an in-process server registered under
// HKEY_CLASSES_ROOT\CLSID\{...}\InprocServer32: its module loaded by the
// path of the key's default value (environment strings expanded) and its
// DllGetClassObject asked. The module stays loaded, as the platform keeps a
// server until CoFreeUnusedLibraries.
HRESULT GetRegisteredInprocClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
  // 38 characters of the braced form and the terminator.
  WCHAR clsid[39];
  if (StringFromGUID2(rclsid, clsid, 39) == 0) return REGDB_E_CLASSNOTREG;
  const std::u16string key = u"CLSID\\" + std::u16string(clsid) + u"\\InprocServer32";
  WCHAR path[MAX_PATH];
  // The registry call counts bytes, not characters, so the size is that of the whole array.
  DWORD size = sizeof(path);
  if (RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, path,
                   &size) != ERROR_SUCCESS ||
      path[0] == u'\0')
    return REGDB_E_CLASSNOTREG;
  // From here on the error tells how far the server got: a module that cannot be loaded and a
  // module without the entry point have codes of their own, distinct from a class that is not
  // registered.
  HMODULE module = LoadLibraryW(path);
  if (module == nullptr) return CO_E_DLLNOTFOUND;
  auto entry = reinterpret_cast<DllGetClassObjectProc>(GetProcAddress(module, "DllGetClassObject"));
  if (entry == nullptr) return CO_E_ERRORINDLL;
  return entry(rclsid, riid, ppv);
}

void AppendHex(char16_t*& out, unsigned long long value, int digits) {
  // Takes four bits at a time from the top, so leading zeros are kept: value 0x1F with 4 digits
  // writes 001F. The caller's pointer moves on by `digits`.
  for (int i = digits - 1; i >= 0; --i) *out++ = kHexDigits[(value >> (4 * i)) & 0xF];
}

int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

// Parses exactly "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" followed by the
// end of the string.
bool ParseBracedGuid(LPCOLESTR text, GUID& guid) {
  static constexpr int kGroups[5] = {8, 4, 4, 4, 12};
  if (text[0] != u'{') return false;
  const char16_t* p = text + 1;
  // The last group has 12 digits, which is 48 bits, so the groups need a type wider than 32 bits.
  unsigned long long groups[5] = {};
  for (int g = 0; g < 5; ++g) {
    for (int i = 0; i < kGroups[g]; ++i, ++p) {
      int digit = HexValue(*p);
      // This also stops at the terminator of a short text, as zero is no hex digit, so nothing
      // beyond the end is read.
      if (digit < 0) return false;
      groups[g] = groups[g] * 16 + static_cast<unsigned>(digit);
    }
    if (*p++ != (g < 4 ? u'-' : u'}')) return false;
  }
  if (*p != 0) return false;
  // The result is filled only after the whole text has matched; a failed parse leaves `guid`
  // unchanged.
  guid.Data1 = static_cast<DWORD>(groups[0]);
  guid.Data2 = static_cast<WORD>(groups[1]);
  guid.Data3 = static_cast<WORD>(groups[2]);
  // The last two groups are stored byte by byte in the order written: "C000" becomes C0 and 00,
  // and a final group of 000000000046 puts 46 in the last byte.
  guid.Data4[0] = static_cast<BYTE>(groups[3] >> 8);
  guid.Data4[1] = static_cast<BYTE>(groups[3]);
  for (int i = 0; i < 6; ++i) guid.Data4[2 + i] = static_cast<BYTE>(groups[4] >> (8 * (5 - i)));
  return true;
}

// The caller owns the string and frees it with CoTaskMemFree. When memory runs out, the output is
// null.
HRESULT StringFromGuidAlloc(REFGUID guid, LPOLESTR* out) {
  if (out == nullptr) return E_INVALIDARG;
  *out = static_cast<LPOLESTR>(CoTaskMemAlloc(39 * sizeof(OLECHAR)));
  if (*out == nullptr) return E_OUTOFMEMORY;
  StringFromGUID2(guid, *out, 39);
  return S_OK;
}

}  // namespace

void RegisterBuiltInClass(const GUID& clsid, BuiltInClassObject getClassObject) {
  ComState& com = Com();
  std::lock_guard<std::mutex> guard(com.lock);
  com.builtIn.push_back({clsid, getClassObject});
}

InprocResolver SetInprocResolver(InprocResolver resolver) {
  ComState& com = Com();
  std::lock_guard<std::mutex> guard(com.lock);
  // After the swap the parameter holds the previous resolver, which is returned so that the caller
  // can put it back later.
  std::swap(com.resolver, resolver);
  return resolver;
}

}  // namespace qvplat

using qvplat::Com;
using qvplat::ComState;

// ---------------------------------------------------------------------------
// Apartments.

HRESULT CoInitialize(LPVOID) { return CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }

HRESULT CoInitializeEx(LPVOID pvReserved, DWORD dwCoInit) {
  constexpr DWORD kKnownFlags = COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE | COINIT_SPEED_OVER_MEMORY;
  // Unknown flags are refused, and so is a reserved pointer that is not null; neither changes the
  // count.
  if (pvReserved != nullptr || (dwCoInit & ~kKnownFlags) != 0) return E_INVALIDARG;
  // Only the apartment bit forms the model. The other accepted flags have no effect, so calls that
  // differ just in those do not conflict.
  DWORD model = dwCoInit & COINIT_APARTMENTTHREADED;
  qvplat::Apartment& apartment = qvplat::t_apartment;
  if (apartment.count == 0) {
    apartment.model = model;
    apartment.count = 1;
    return S_OK;
  }
  // A refused change of model is not counted, so it must not be paired with CoUninitialize. The
  // S_FALSE below is counted and does need its pair.
  if (apartment.model != model) return RPC_E_CHANGED_MODE;
  ++apartment.count;
  return S_FALSE;
}

void CoUninitialize() {
  qvplat::Apartment& apartment = qvplat::t_apartment;
  // Surplus calls are ignored instead of wrapping the unsigned count. Once it reaches zero, the
  // next initialisation may choose another model.
  if (apartment.count > 0) --apartment.count;
}

// ---------------------------------------------------------------------------
// Class objects.

HRESULT CoRegisterClassObject(REFCLSID rclsid, LPUNKNOWN pUnk, DWORD dwClsContext, DWORD, LPDWORD lpdwRegister) {
  if (pUnk == nullptr || lpdwRegister == nullptr) return E_INVALIDARG;
  *lpdwRegister = 0;
  if (qvplat::t_apartment.count == 0) return CO_E_NOTINITIALIZED;
  // The reference is taken before the lock, so the object's own code does not run while the table
  // is held.
  pUnk->AddRef();
  ComState& com = Com();
  std::lock_guard<std::mutex> guard(com.lock);
  DWORD cookie = com.nextCookie++;
  com.classes.push_back({cookie, rclsid, pUnk, dwClsContext});
  *lpdwRegister = cookie;
  return S_OK;
}

HRESULT CoRevokeClassObject(DWORD dwRegister) {
  IUnknown* object = nullptr;
  {
    ComState& com = Com();
    std::lock_guard<std::mutex> guard(com.lock);
    for (auto it = com.classes.begin(); it != com.classes.end(); ++it) {
      if (it->cookie == dwRegister) {
        object = it->object;
        com.classes.erase(it);
        break;
      }
    }
  }
  if (object == nullptr) return CO_E_OBJNOTREG;
  // Released after the lock is gone: Release may run a destructor that calls back into these
  // functions, and the mutex is not recursive.
  object->Release();
  return S_OK;
}

HRESULT CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, LPVOID, REFIID riid, LPVOID* ppv) {
  if (ppv == nullptr) return E_INVALIDARG;
  *ppv = nullptr;
  if (qvplat::t_apartment.count == 0) return CO_E_NOTINITIALIZED;

  // The sources are tried in a fixed order: a registered object whose context overlaps the
  // request, a built-in class, the resolver, then the registry. What is needed is copied under the
  // lock and called after it, so the code called may use the class table itself.
  IUnknown* registered = nullptr;
  qvplat::InprocResolver resolver;
  qvplat::BuiltInClassObject builtIn = nullptr;
  {
    ComState& com = Com();
    std::lock_guard<std::mutex> guard(com.lock);
    for (const auto& entry : com.classes) {
      if (entry.clsid == rclsid && (entry.context & dwClsContext) != 0) {
        registered = entry.object;
        // Kept alive across a concurrent CoRevokeClassObject.
        registered->AddRef();
        break;
      }
    }
    if (registered == nullptr) {
      resolver = com.resolver;
      for (const auto& entry : com.builtIn) {
        // There is no break, so when a class was added twice the later entry is used.
        if (entry.clsid == rclsid) builtIn = entry.getClassObject;
      }
    }
  }
  if (registered != nullptr) {
    // The object's answer is final, even a refused interface; the other sources are not tried. The
    // temporary reference is dropped either way.
    HRESULT hr = registered->QueryInterface(riid, ppv);
    registered->Release();
    return hr;
  }
  // Only in-process servers are registered on this system.
  if ((dwClsContext & CLSCTX_INPROC_SERVER) == 0) return REGDB_E_CLASSNOTREG;
  if (builtIn != nullptr) {
    const HRESULT served = builtIn(riid, ppv);
    if (FAILED(served)) *ppv = nullptr;
    return served;
  }
  HRESULT hr = resolver ? resolver(rclsid, riid, ppv) : REGDB_E_CLASSNOTREG;
  // Only "not registered" passes the request on to the registry. Any other failure of the resolver
  // is returned as it is.
  if (hr == REGDB_E_CLASSNOTREG) hr = qvplat::GetRegisteredInprocClassObject(rclsid, riid, ppv);
  if (FAILED(hr)) *ppv = nullptr;
  return hr;
}

HRESULT CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid, LPVOID* ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  IClassFactory* factory = nullptr;
  HRESULT hr = CoGetClassObject(rclsid, dwClsContext, nullptr, IID_IClassFactory, reinterpret_cast<void**>(&factory));
  if (FAILED(hr)) return hr;
  hr = factory->CreateInstance(pUnkOuter, riid, ppv);
  // The factory is needed only for the creation, so its reference is given back whether or not
  // that succeeded.
  factory->Release();
  if (FAILED(hr)) *ppv = nullptr;
  return hr;
}

// ---------------------------------------------------------------------------
// Task memory.

LPVOID CoTaskMemAlloc(SIZE_T cb) { return std::malloc(cb == 0 ? 1 : cb); }

LPVOID CoTaskMemRealloc(LPVOID pv, SIZE_T cb) {
  // Size zero frees an existing block and returns null, so null does not mean failure here. A null
  // block with size zero gets a new one-byte block, and when growing fails the old block stays
  // valid.
  if (pv != nullptr && cb == 0) {
    std::free(pv);
    return nullptr;
  }
  return std::realloc(pv, cb == 0 ? 1 : cb);
}

void CoTaskMemFree(LPVOID pv) { std::free(pv); }

// ---------------------------------------------------------------------------
// GUID strings.

int StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax) {
  // 39 counts the terminator, both here and in the return value; a smaller buffer is not written
  // to.
  if (lpsz == nullptr || cchMax < 39) return 0;
  char16_t* out = lpsz;
  *out++ = u'{';
  qvplat::AppendHex(out, rguid.Data1, 8);
  *out++ = u'-';
  qvplat::AppendHex(out, rguid.Data2, 4);
  *out++ = u'-';
  qvplat::AppendHex(out, rguid.Data3, 4);
  *out++ = u'-';
  qvplat::AppendHex(out, rguid.Data4[0], 2);
  qvplat::AppendHex(out, rguid.Data4[1], 2);
  *out++ = u'-';
  // The dash falls after the second byte of Data4, so the remaining six bytes form the 12-digit
  // group.
  for (int i = 2; i < 8; ++i) qvplat::AppendHex(out, rguid.Data4[i], 2);
  *out++ = u'}';
  *out = 0;
  return 39;
}

HRESULT StringFromCLSID(REFCLSID rclsid, LPOLESTR* lplpsz) { return qvplat::StringFromGuidAlloc(rclsid, lplpsz); }

HRESULT StringFromIID(REFIID rclsid, LPOLESTR* lplpsz) { return qvplat::StringFromGuidAlloc(rclsid, lplpsz); }

HRESULT CLSIDFromString(LPCOLESTR lpsz, LPCLSID pclsid) {
  if (pclsid == nullptr) return E_INVALIDARG;
  // A null text is not an error: it yields the null GUID and success.
  if (lpsz == nullptr) {
    *pclsid = GUID_NULL;
    return NOERROR;
  }
  // Only the braced form: program identifiers are not registered here.
  GUID parsed;
  if (!qvplat::ParseBracedGuid(lpsz, parsed)) return CO_E_CLASSSTRING;
  *pclsid = parsed;
  return NOERROR;
}

HRESULT IIDFromString(LPCOLESTR lpsz, LPIID lpiid) {
  if (lpiid == nullptr) return E_INVALIDARG;
  if (lpsz == nullptr) {
    *lpiid = GUID_NULL;
    return S_OK;
  }
  GUID parsed;
  // Differs from CLSIDFromString in the code for malformed text: E_INVALIDARG here,
  // CO_E_CLASSSTRING there.
  if (!qvplat::ParseBracedGuid(lpsz, parsed)) return E_INVALIDARG;
  *lpiid = parsed;
  return S_OK;
}

HRESULT CoCreateGuid(GUID* pguid) {
  // The platform makes these with UuidCreate, so its test hooks (scripted
  // UUIDs, failures) steer this function too.
  if (pguid == nullptr) return E_INVALIDARG;
  RPC_STATUS status = UuidCreate(pguid);
  // An identifier that is unique only on this computer still counts as success; other statuses
  // become an HRESULT.
  if (status == RPC_S_OK || status == RPC_S_UUID_LOCAL_ONLY) return S_OK;
  return HRESULT_FROM_WIN32(static_cast<DWORD>(status));
}
