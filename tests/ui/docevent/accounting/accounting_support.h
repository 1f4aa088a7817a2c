// A fake accounting component served through the platform's in-process
// resolver: it records every call and answers as the test sets.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "framework/feature/derived/accountingsystem.h"
#include "platform/win32.h"
#include "ui/docevent/accounting/accountingdialog.h"

namespace uitest {

// Plays the accounting component and its class factory in one object. While it lives, the
// in-process resolver hands out this object for the component's class, and CreateInstance returns
// the same object again through QueryInterface. Each component method appends one line to calls,
// so a test compares the whole exchange, order included, as text. A test sets reply and the two
// answer fields before the run. Reference counting deletes nothing here: references only shows
// whether the caller released what it took.
class FakeAccountingComponent : public IClassFactory, public Qvpf::IQvAccountingComponent {
 public:
  FakeAccountingComponent() {
    previous_ = qvplat::SetInprocResolver([this](REFCLSID clsid, REFIID riid, void** ppv) -> HRESULT {
      // The lambda reads installed at each creation, so a test can take the component away between
      // two runs.
      if (clsid != Qvpf::kAccountingComponentClass || !installed) return REGDB_E_CLASSNOTREG;
      return static_cast<IClassFactory*>(this)->QueryInterface(riid, ppv);
    });
  }
  // The resolver holds this, so it has to be replaced before the object goes.
  virtual ~FakeAccountingComponent() { qvplat::SetInprocResolver(std::move(previous_)); }

  // IUnknown (both interfaces share it).
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_IClassFactory || riid == IID_IUnknown) {
      *ppv = static_cast<IClassFactory*>(this);
    } else if (riid == Qvpf::kAccountingComponentInterface) {
      *ppv = static_cast<Qvpf::IQvAccountingComponent*>(this);
    } else {
      *ppv = nullptr;
      return E_NOINTERFACE;
    }
    ++references;
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
  ULONG STDMETHODCALLTYPE Release() override { return --references; }
  // IClassFactory.
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    return QueryInterface(riid, ppv);
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
  // The component.
  LONG STDMETHODCALLTYPE SetLanguageNumber(LONG number) override {
    calls.push_back("op3 " + std::to_string(number));
    return 0;
  }
  LONG STDMETHODCALLTYPE Reserved() override {
    calls.push_back("op4");
    return 0;
  }
  LONG STDMETHODCALLTYPE SetFieldSpecification(const char* field, const char* specification) override {
    std::string line = std::string("op5 ") + field;
    // Entries end in a zero and an empty entry closes the list, so strlen + 1 leads to the next
    // one.
    for (const char* entry = specification; *entry != 0; entry += std::strlen(entry) + 1) line += " " + std::string(entry);
    calls.push_back(line);
    return specificationAnswer;
  }
  LONG STDMETHODCALLTYPE ShowDialog(HWND, const char* fields, char* answer, LONG size) override {
    std::string line = "op6 ";
    // "op6 " is four characters long, so the first field gets no comma before it.
    for (const char* entry = fields; *entry != 0; entry += std::strlen(entry) + 1)
      line += std::string(line.size() > 4 ? "," : "") + entry;
    calls.push_back(line + " " + std::to_string(size));
    // A reply longer than size is cut, and its closing zeros are lost with the rest.
    const size_t n = reply.size() < static_cast<size_t>(size) ? reply.size() : static_cast<size_t>(size);
    std::memcpy(answer, reply.data(), n);
    return dialogAnswer;
  }

  // Sets the reply from "field=value" entries.
  void Reply(const std::vector<std::string>& entries) {
    reply.clear();
    for (const std::string& entry : entries) reply += entry + std::string(1, '\0');
    // The empty entry that closes the list.
    reply += std::string(1, '\0');
  }

  bool installed = true;
  LONG specificationAnswer = 0;
  LONG dialogAnswer = 0;
  std::string reply;
  std::vector<std::string> calls;
  ULONG references = 0;

 private:
  qvplat::InprocResolver previous_;
};

}  // namespace uitest
