// COM basics: GUIDs and their strings, apartment counts, class creation over
// the class table and the in-process resolver, task memory.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include "platform/internal.h"
#include "platform/win32.h"
#include "platform/wincom.h"
#include "platform/winsync.h"
#include "platform/winsys.h"
#include "tests/support/platform_fixture.h"

namespace {

constexpr CLSID kTestClass = qvplat::MakeGuid("{6B1D3C52-9A0E-4F57-B8C1-2D4E6F708192}");
constexpr CLSID kResolvedClass = qvplat::MakeGuid("0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0");
DEFINE_GUID(IID_ITestValue, 0x3A9C5E71, 0x2B4D, 0x4F60, 0x91, 0x82, 0x73, 0x64, 0x55, 0x46, 0x37, 0x28);

static_assert(kTestClass.Data1 == 0x6B1D3C52 && kTestClass.Data2 == 0x9A0E && kTestClass.Data4[7] == 0x92);
static_assert(IID_ITestValue == qvplat::MakeGuid("{3a9c5e71-2b4d-4f60-9182-736455463728}"));

struct ITestValue : IUnknown {
  virtual int STDMETHODCALLTYPE Value() = 0;
};

class TestObject final : public ITestValue {
 public:
  TestObject(int value, LONG* live) : value_(value), live_(live) { InterlockedIncrement(live_); }
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_ITestValue) {
      *ppv = static_cast<ITestValue*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return InterlockedIncrement(&refs_); }
  STDMETHODIMP_(ULONG) Release() override {
    ULONG refs = InterlockedDecrement(&refs_);
    if (refs == 0) delete this;
    return refs;
  }
  int STDMETHODCALLTYPE Value() override { return value_; }

 private:
  ~TestObject() { InterlockedDecrement(live_); }
  ULONG refs_ = 1;
  int value_;
  LONG* live_;
};

// A class factory that lives on the test's stack: its count only tells who
// still holds it.
class TestFactory final : public IClassFactory {
 public:
  explicit TestFactory(int value) : value_(value) {}
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IClassFactory) {
      *ppv = static_cast<IClassFactory*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return InterlockedIncrement(&refs); }
  STDMETHODIMP_(ULONG) Release() override { return InterlockedDecrement(&refs); }
  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    *ppv = nullptr;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    auto* object = new TestObject(value_, &live);
    HRESULT hr = object->QueryInterface(riid, ppv);
    object->Release();
    return hr;
  }
  STDMETHODIMP LockServer(BOOL lock) override {
    locks += lock ? 1 : -1;
    return S_OK;
  }

  ULONG refs = 1;
  LONG live = 0;
  int locks = 0;

 private:
  int value_;
};

std::u16string Text(const GUID& guid) {
  OLECHAR buffer[39];
  EXPECT_EQ(StringFromGUID2(guid, buffer, 39), 39);
  return buffer;
}

// ---------------------------------------------------------------------------
// GUIDs.

TEST(GuidTest, PublishedIdentifiersAndComparison) {
  EXPECT_EQ(sizeof(GUID), 16u);
  EXPECT_EQ(Text(IID_IUnknown), u"{00000000-0000-0000-C000-000000000046}");
  EXPECT_EQ(Text(IID_IClassFactory), u"{00000001-0000-0000-C000-000000000046}");
  EXPECT_EQ(Text(kResolvedClass), u"{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}");

  GUID changed = kTestClass;
  EXPECT_TRUE(IsEqualGUID(changed, kTestClass));
  EXPECT_TRUE(IsEqualCLSID(changed, kTestClass));
  changed.Data4[7] ^= 1;
  EXPECT_FALSE(IsEqualIID(changed, kTestClass));
  EXPECT_TRUE(changed != kTestClass);
  EXPECT_FALSE(IID_IUnknown == IID_IClassFactory);
}

TEST(GuidTest, StringsRoundTrip) {
  OLECHAR buffer[39];
  std::memset(buffer, 0x55, sizeof(buffer));
  EXPECT_EQ(StringFromGUID2(kTestClass, buffer, 38), 0) << "one character short";
  EXPECT_EQ(buffer[0], 0x5555);

  CLSID parsed{};
  EXPECT_EQ(CLSIDFromString(u"{6b1d3c52-9A0E-4f57-b8c1-2D4E6F708192}", &parsed), NOERROR);
  EXPECT_EQ(parsed, kTestClass);
  IID iid{};
  EXPECT_EQ(IIDFromString(Text(IID_ITestValue).c_str(), &iid), S_OK);
  EXPECT_EQ(iid, IID_ITestValue);
  EXPECT_EQ(CLSIDFromString(nullptr, &parsed), NOERROR);
  EXPECT_EQ(parsed, GUID_NULL);

  LPOLESTR allocated = nullptr;
  ASSERT_EQ(StringFromCLSID(kTestClass, &allocated), S_OK);
  EXPECT_EQ(std::u16string(allocated), u"{6B1D3C52-9A0E-4F57-B8C1-2D4E6F708192}");
  CoTaskMemFree(allocated);
}

TEST(GuidTest, MalformedTextsAreRefused) {
  const char16_t* malformed[] = {
      u"",
      u"6B1D3C52-9A0E-4F57-B8C1-2D4E6F708192",
      u"{6B1D3C52-9A0E-4F57-B8C1-2D4E6F70819}",
      u"{6B1D3C52-9A0E-4F57-B8C1-2D4E6F7081920}",
      u"{6B1D3C52-9A0E-4F57-B8C1-2D4E6F708192} ",
      u"{6B1D3C5G-9A0E-4F57-B8C1-2D4E6F708192}",
      u"{6B1D3C52+9A0E-4F57-B8C1-2D4E6F708192}",
      u"{6B1D3C52-9A0E-4F57-B8C12D4E6F708192-}",
      u"(6B1D3C52-9A0E-4F57-B8C1-2D4E6F708192)",
  };
  for (const char16_t* text : malformed) {
    CLSID clsid = kResolvedClass;
    EXPECT_EQ(CLSIDFromString(text, &clsid), CO_E_CLASSSTRING) << std::string(text, text + std::u16string(text).size());
    EXPECT_EQ(clsid, kResolvedClass) << "left as it was";
    IID iid{};
    EXPECT_EQ(IIDFromString(text, &iid), E_INVALIDARG);
  }
}

// ---------------------------------------------------------------------------
// Apartments and class creation.

using ComTest = prntest::PlatformTest;

TEST_F(ComTest, CreatedGuidsComeFromTheUuidSource) {
  GUID a{}, b{};
  ASSERT_EQ(CoCreateGuid(&a), S_OK);
  ASSERT_EQ(CoCreateGuid(&b), S_OK);
  EXPECT_NE(a, b);
  EXPECT_EQ(a.Data3 >> 12, 4) << "random: version 4";
  EXPECT_EQ(a.Data4[0] & 0xC0, 0x80);
  EXPECT_EQ(CoCreateGuid(nullptr), E_INVALIDARG);

  qvplat::test::QueueUuids({kTestClass});
  ASSERT_EQ(CoCreateGuid(&a), S_OK);
  EXPECT_EQ(a, kTestClass) << "the scripted UUIDs of the tests apply";
}

TEST_F(ComTest, InitialisationIsCountedPerThread) {
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
  EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);

  HRESULT other = E_FAIL;
  std::thread([&] {
    other = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    CoUninitialize();
  }).join();
  EXPECT_EQ(other, S_OK) << "another thread has its own apartment";

  CoUninitialize();
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE) << "one initialisation is left";
  CoUninitialize();
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
  CoUninitialize();
  CoUninitialize();  // one too many: no effect

  int reserved = 0;
  EXPECT_EQ(CoInitializeEx(&reserved, COINIT_MULTITHREADED), E_INVALIDARG);
  EXPECT_EQ(CoInitializeEx(nullptr, 0x100), E_INVALIDARG);
}

TEST_F(ComTest, CreatesClassesOfTheClassTable) {
  ASSERT_EQ(CoInitialize(nullptr), S_OK);
  TestFactory factory(5);
  DWORD cookie = 0;
  ASSERT_EQ(CoRegisterClassObject(kTestClass, &factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);
  EXPECT_NE(cookie, 0u);
  EXPECT_EQ(factory.refs, 2u) << "the table holds a reference";

  ITestValue* value = nullptr;
  ASSERT_EQ(CoCreateInstance(kTestClass, nullptr, CLSCTX_INPROC_SERVER, IID_ITestValue, reinterpret_cast<void**>(&value)),
            S_OK);
  EXPECT_EQ(value->Value(), 5);
  EXPECT_EQ(factory.live, 1);
  EXPECT_EQ(value->Release(), 0u);
  EXPECT_EQ(factory.live, 0);
  EXPECT_EQ(factory.refs, 2u) << "the factory was released after use";

  void* out = &factory;
  EXPECT_EQ(CoCreateInstance(kTestClass, nullptr, CLSCTX_ALL, kResolvedClass, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  TestObject* outer = new TestObject(0, &factory.live);
  EXPECT_EQ(CoCreateInstance(kTestClass, outer, CLSCTX_INPROC_SERVER, IID_IUnknown, &out), CLASS_E_NOAGGREGATION);
  outer->Release();
  EXPECT_EQ(factory.live, 0);

  IClassFactory* classObject = nullptr;
  ASSERT_EQ(CoGetClassObject(kTestClass, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                             reinterpret_cast<void**>(&classObject)),
            S_OK);
  EXPECT_EQ(classObject, &factory);
  classObject->Release();

  out = &factory;
  EXPECT_EQ(CoCreateInstance(kResolvedClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &out), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(CoCreateInstance(kTestClass, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown, &out), REGDB_E_CLASSNOTREG)
      << "registered for in-process use only";
  EXPECT_EQ(CoCreateInstance(kTestClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, nullptr), E_POINTER);

  EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
  EXPECT_EQ(factory.refs, 1u);
  EXPECT_EQ(CoRevokeClassObject(cookie), CO_E_OBJNOTREG);
  EXPECT_EQ(CoCreateInstance(kTestClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &out), REGDB_E_CLASSNOTREG);
  CoUninitialize();
}

TEST_F(ComTest, AThreadWithoutComCannotCreate) {
  ASSERT_EQ(CoInitialize(nullptr), S_OK);
  TestFactory factory(1);
  DWORD cookie = 0;
  ASSERT_EQ(CoRegisterClassObject(kTestClass, &factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);

  HRESULT before = S_OK, registered = S_OK, after = E_FAIL;
  void* out = &factory;
  std::thread([&] {
    before = CoCreateInstance(kTestClass, nullptr, CLSCTX_INPROC_SERVER, IID_ITestValue, &out);
    DWORD ignored = 0;
    registered = CoRegisterClassObject(kResolvedClass, &factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &ignored);
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    ITestValue* value = nullptr;
    after = CoCreateInstance(kTestClass, nullptr, CLSCTX_INPROC_SERVER, IID_ITestValue, reinterpret_cast<void**>(&value));
    if (value) value->Release();
    CoUninitialize();
  }).join();
  EXPECT_EQ(before, CO_E_NOTINITIALIZED);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(registered, CO_E_NOTINITIALIZED);
  EXPECT_EQ(after, S_OK) << "the class table is the process's";
  EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
  EXPECT_EQ(factory.refs, 1u);
  CoUninitialize();
}

TEST_F(ComTest, TheResolverServesClassesMissingFromTheTable) {
  TestFactory resolved(9);
  int calls = 0;
  struct Restore {
    qvplat::InprocResolver previous;
    ~Restore() { qvplat::SetInprocResolver(std::move(previous)); }
  } restore{qvplat::SetInprocResolver([&](REFCLSID clsid, REFIID riid, void** ppv) -> HRESULT {
    ++calls;
    if (clsid != kResolvedClass) return REGDB_E_CLASSNOTREG;
    return resolved.QueryInterface(riid, ppv);
  })};

  ASSERT_EQ(CoInitialize(nullptr), S_OK);
  ITestValue* value = nullptr;
  ASSERT_EQ(CoCreateInstance(kResolvedClass, nullptr, CLSCTX_INPROC_SERVER, IID_ITestValue,
                             reinterpret_cast<void**>(&value)),
            S_OK);
  EXPECT_EQ(value->Value(), 9);
  value->Release();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(resolved.refs, 1u);

  // The class table comes first.
  TestFactory registered(3);
  DWORD cookie = 0;
  ASSERT_EQ(CoRegisterClassObject(kResolvedClass, &registered, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie),
            S_OK);
  ASSERT_EQ(CoCreateInstance(kResolvedClass, nullptr, CLSCTX_INPROC_SERVER, IID_ITestValue,
                             reinterpret_cast<void**>(&value)),
            S_OK);
  EXPECT_EQ(value->Value(), 3);
  value->Release();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);

  void* out = nullptr;
  EXPECT_EQ(CoCreateInstance(kTestClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &out), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(CoCreateInstance(kResolvedClass, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown, &out), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(calls, 2) << "only in-process requests reach the resolver";
  CoUninitialize();
}

// A server registered only under HKEY_CLASSES_ROOT\CLSID\{...}\InprocServer32
// is found: its module is loaded and its DllGetClassObject asked; the
// resolver, when one is installed, is asked first.
TEST_F(ComTest, RegisteredInprocServersAreLoadedFromTheRegistry) {
  constexpr CLSID kFixtureClass = qvplat::MakeGuid("51A7C0DE-2E4F-4A8B-9C01-23456789ABCD");
  const std::u16string server = qvplat::WindowsPath(std::string(QV_FIXTURE_DIR) + "/qvmodfix.so");
  auto registerServer = [](const CLSID& clsid, const std::u16string& path) {
    const std::u16string key = u"CLSID\\" + Text(clsid) + u"\\InprocServer32";
    HKEY opened = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &opened, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(opened, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                             static_cast<DWORD>((path.size() + 1) * sizeof(char16_t))),
              ERROR_SUCCESS);
    RegCloseKey(opened);
  };
  registerServer(kFixtureClass, server);

  ASSERT_EQ(CoInitialize(nullptr), S_OK);
  IUnknown* object = nullptr;
  ASSERT_EQ(CoCreateInstance(kFixtureClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                             reinterpret_cast<void**>(&object)),
            S_OK);
  ASSERT_NE(object, nullptr);
  object->Release();
  HMODULE module = GetModuleHandleW(u"qvmodfix.so");
  ASSERT_NE(module, nullptr) << "the server stays loaded";
  auto calls = reinterpret_cast<int (*)()>(GetProcAddress(module, "QvFixtureClassObjectCalls"));
  ASSERT_NE(calls, nullptr);
  EXPECT_EQ(calls(), 1);

  // A resolver that does not know the class leaves it to the registry.
  int resolverCalls = 0;
  struct Restore {
    qvplat::InprocResolver previous;
    ~Restore() { qvplat::SetInprocResolver(std::move(previous)); }
  } restore{qvplat::SetInprocResolver([&](REFCLSID, REFIID, void**) -> HRESULT {
    ++resolverCalls;
    return REGDB_E_CLASSNOTREG;
  })};
  IClassFactory* factory = nullptr;
  EXPECT_EQ(CoGetClassObject(kFixtureClass, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                             reinterpret_cast<void**>(&factory)),
            S_OK);
  EXPECT_NE(factory, nullptr);
  EXPECT_EQ(resolverCalls, 1);
  EXPECT_EQ(calls(), 2);

  // A registered path that does not load, and a class not registered.
  constexpr CLSID kMissingServer = qvplat::MakeGuid("51A7C0DE-2E4F-4A8B-9C01-000000000002");
  registerServer(kMissingServer, u"C:\\nowhere\\server.dll");
  void* out = nullptr;
  EXPECT_EQ(CoCreateInstance(kMissingServer, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &out), CO_E_DLLNOTFOUND);
  EXPECT_EQ(CoCreateInstance(kTestClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &out), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(out, nullptr);
  CoUninitialize();
  // The loads of the two requests, released for the tests that follow.
  for (int i = 0; i < 2 && GetModuleHandleW(u"qvmodfix.so") != nullptr; ++i) FreeLibrary(module);
  EXPECT_EQ(GetModuleHandleW(u"qvmodfix.so"), nullptr);
}

TEST(ComLayoutTest, VtableSlotsComeInThePlatformsOrder) {
  TestFactory factory(4);
  IClassFactory* object = &factory;
  void** vtable = *reinterpret_cast<void***>(object);
  using QueryInterfaceSlot = HRESULT (*)(IClassFactory*, REFIID, void**);
  using CountSlot = ULONG (*)(IClassFactory*);
  using CreateInstanceSlot = HRESULT (*)(IClassFactory*, IUnknown*, REFIID, void**);
  using LockServerSlot = HRESULT (*)(IClassFactory*, BOOL);

  EXPECT_EQ(reinterpret_cast<CountSlot>(vtable[1])(object), 2u);
  EXPECT_EQ(reinterpret_cast<CountSlot>(vtable[2])(object), 1u);
  void* unknown = nullptr;
  EXPECT_EQ(reinterpret_cast<QueryInterfaceSlot>(vtable[0])(object, IID_IUnknown, &unknown), S_OK);
  EXPECT_EQ(unknown, object);
  object->Release();
  ITestValue* value = nullptr;
  EXPECT_EQ(reinterpret_cast<CreateInstanceSlot>(vtable[3])(object, nullptr, IID_ITestValue,
                                                            reinterpret_cast<void**>(&value)),
            S_OK);
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->Value(), 4);
  value->Release();
  EXPECT_EQ(reinterpret_cast<LockServerSlot>(vtable[4])(object, TRUE), S_OK);
  EXPECT_EQ(factory.locks, 1);
}

TEST(ComMemoryTest, TaskMemoryAllocatesGrowsAndFrees) {
  auto* bytes = static_cast<char*>(CoTaskMemAlloc(16));
  ASSERT_NE(bytes, nullptr);
  std::memcpy(bytes, "fifteen chars..", 16);
  bytes = static_cast<char*>(CoTaskMemRealloc(bytes, 4096));
  ASSERT_NE(bytes, nullptr);
  EXPECT_STREQ(bytes, "fifteen chars..");
  EXPECT_EQ(CoTaskMemRealloc(bytes, 0), nullptr) << "a size of 0 frees";
  void* empty = CoTaskMemAlloc(0);
  EXPECT_NE(empty, nullptr);
  CoTaskMemFree(empty);
  CoTaskMemFree(nullptr);
  void* fresh = CoTaskMemRealloc(nullptr, 8);
  EXPECT_NE(fresh, nullptr);
  CoTaskMemFree(fresh);
}

}  // namespace
