// The accounting component's stand-in: an in-process COM server of the
// component's class with the component's interface. It shows nothing: each
// call is logged ("accounting: ...") and the dialog answers from the
// script's [accounting] section:
//   answer=N               what the dialog (operation 6) returns (default 0)
//   values=F=V;F=V;...     the "field=value" entries it writes back
#include <cstring>
#include <string>

#include "host/standins/common/standinio.h"
#include "platform/qvplat.h"
#include "platform/win32.h"
#include "interfaces/accountingcomponent.h"

// Exports the entry points under their plain, unmangled names, so that a lookup by name finds
// them.
#define QV_STANDIN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr CLSID kComponentClass = qvplat::MakeGuid("{824E6F1C-1045-493A-8AEF-A386411DCA30}");
constexpr IID kComponentInterface = qvplat::MakeGuid("{96132E4B-CDCA-4740-AA33-00CDFEA61445}");

// The strings of a double-NUL list, joined by `separator`.
std::string JoinList(const char* list, const char* separator) {
  std::string out;
  if (list == nullptr) return out;
  // Each step passes an entry and its NUL; an empty entry ends the list. With "," as separator,
  // "a\0b\0\0" gives "a,b".
  for (const char* entry = list; *entry != '\0'; entry += std::strlen(entry) + 1) {
    if (!out.empty()) out += separator;
    out += entry;
  }
  return out;
}

// Counts its own references from zero and deletes itself when the last one goes, so it must be
// created with new and given a reference before use.
class AccountingComponent : public Qvpf::IQvAccountingComponent {
 public:
  virtual ~AccountingComponent() = default;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    if (riid != IID_IUnknown && riid != kComponentInterface) {
      *ppv = nullptr;
      return E_NOINTERFACE;
    }
    *ppv = static_cast<Qvpf::IQvAccountingComponent*>(this);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }
  LONG STDMETHODCALLTYPE SetLanguageNumber(LONG number) override {
    standin::Log("accounting: op3 " + std::to_string(number));
    return 0;
  }
  LONG STDMETHODCALLTYPE Reserved() override {
    standin::Log("accounting: op4");
    return 0;
  }
  LONG STDMETHODCALLTYPE SetFieldSpecification(const char* field, const char* specification) override {
    // A null field is logged as empty text, because building a std::string from a null pointer is
    // undefined.
    standin::Log(std::string("accounting: op5 ") + (field != nullptr ? field : "") + " " + JoinList(specification, " "));
    return 0;
  }
  LONG STDMETHODCALLTYPE ShowDialog(HWND, const char* fields, char* answer, LONG answerSize) override {
    standin::Log("accounting: op6 " + JoinList(fields, ",") + " " + std::to_string(answerSize));
    const LONG result = standin::ScriptNumber("accounting", "answer", 0);
    // The smallest double-NUL list takes two bytes, so a shorter buffer is left untouched and only
    // the number is returned.
    if (answer == nullptr || answerSize < 2) return result;
    // "a;b;c" becomes "a\0b\0c\0\0", cut so that it ends within the buffer.
    std::string list;
    const std::string values = standin::ScriptValue("accounting", "values");
    size_t start = 0;
    while (start < values.size()) {
      size_t end = values.find(';', start);
      if (end == std::string::npos) end = values.size();
      // Empty pieces are skipped, as an empty entry would end the list early: "a;;b" gives
      // "a\0b\0". The NUL is built by count because a "\0" literal would append nothing.
      if (end > start) list += values.substr(start, end - start) + std::string(1, '\0');
      start = end + 1;
    }
    // The last byte is held back from the list and stays zero. With answerSize 4, "ab;c" makes
    // five bytes, which are cut to "ab" and its NUL, followed by the zeroed fourth byte.
    const size_t room = static_cast<size_t>(answerSize) - 1;
    if (list.size() > room) list.resize(room);
    std::memset(answer, 0, static_cast<size_t>(answerSize));
    std::memcpy(answer, list.data(), list.size());
    return result;
  }

 private:
  ULONG references_ = 0;
};

// The one instance is static and is never deleted, so AddRef and Release return fixed numbers and
// QueryInterface hands out the pointer without counting.
class AccountingFactory : public IClassFactory {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    if (riid != IID_IUnknown && riid != IID_IClassFactory) {
      *ppv = nullptr;
      return E_NOINTERFACE;
    }
    *ppv = static_cast<IClassFactory*>(this);
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    *ppv = nullptr;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    auto* component = new (std::nothrow) AccountingComponent();
    if (component == nullptr) return E_OUTOFMEMORY;
    // Holds the object at one reference during the query. On success the query makes it two and
    // Release leaves one for the caller; on failure Release brings it to zero and the object
    // deletes itself.
    component->AddRef();
    const HRESULT hr = component->QueryInterface(riid, ppv);
    component->Release();
    return hr;
  }
  // Locking needs no count, since DllCanUnloadNow refuses unloading in any case.
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

AccountingFactory g_factory;

}  // namespace

QV_STANDIN_EXPORT BOOL DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }

QV_STANDIN_EXPORT HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  if (rclsid != kComponentClass) return CLASS_E_CLASSNOTAVAILABLE;
  // Asks the factory, not the component, so riid must be IUnknown or IClassFactory; the
  // component's own interface is had through CreateInstance.
  return g_factory.QueryInterface(riid, ppv);
}

// Live objects are not counted, so the answer is always no; this keeps the static factory and the
// components' code in memory while a client that asks first still holds pointers to them.
QV_STANDIN_EXPORT HRESULT DllCanUnloadNow() { return S_FALSE; }
