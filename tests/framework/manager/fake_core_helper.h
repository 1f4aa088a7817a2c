// A small in-memory core driver helper for the manager's tests and the
// benchmark: a list of features with options and a current option each,
// answering both helper interfaces (PostScript attributes: "DisplayName" as
// wide text, "OpenGroupType" as narrow text). Devmodes are ignored: every
// call works on the current settings. Every GetOption and SetOptions call is
// counted, so a test can see whether the core answered.
#pragma once

#include <cstring>
#include <list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/prcomoem.h"

namespace prntest {

// Keeps a list of features with one current option each and plays the core driver to the manager:
// requests look the feature up by name, and names and options are handed out as pointers into
// strings the helper owns. Rebuild derives the name list, the option lists and the current
// settings from the feature list, so it has to run after each change of that list; it also puts
// the settings back to their first options. Text answers to attribute queries are kept until the
// helper dies. The second class forwards to the same object, so settings and call counters are
// shared by both interfaces.
class FakeCoreHelper : public IPrintCoreHelperPS {
 public:
  // An empty option list makes SetOptions accept any text for the feature, and an empty group
  // makes the "OpenGroupType" query fail.
  struct Feature {
    std::string name;
    std::vector<std::string> options;
    std::string group;  // "OpenGroupType"
  };

  // Rebuild runs in the body because it stores pointers into features_ and fills members that are
  // declared, and so constructed, after it.
  explicit FakeCoreHelper(std::vector<Feature> features) : features_(std::move(features)) { Rebuild(); }

  // The core's features in the PostScript core's shape: PageSize,
  // Resolution, ColorModel, Duplex, Collate, OutputBin, a "%" setting and
  // "RESDLL".
  static std::vector<Feature> SampleFeatures() {
    // The first option of each entry becomes the current one, so Resolution starts at 600dpi.
    // JobNumber has no options, so it starts empty and takes any text, which makes it the setting
    // for tests of number and text conversion.
    return {{"PageSize", {"Letter", "Legal", "A4", "A5", "A3"}, ""},
            {"Resolution", {"600dpi", "1200dpi"}, ""},
            {"ColorModel", {"CMYK", "Gray"}, ""},
            {"Duplex", {"None", "DuplexNoTumble", "DuplexTumble"}, ""},
            {"Collate", {"False", "True"}, ""},
            {"OutputBin", {"Auto", "Center", "Side"}, ""},
            {"InstalledMemory", {"256MB", "512MB"}, "InstallableOptions"},
            {"JobNumber", {}, ""},
            {"%PSMemory", {"1024"}, ""},
            {"RESDLL", {"UniresDLL"}, ""}};
  }

  // Pointers that EnumFeatures, EnumOptions or GetOption returned earlier are void after this, and
  // settings made so far are lost: the current options are the first ones again.
  void SetFeatures(std::vector<Feature> features) {
    features_ = std::move(features);
    Rebuild();
  }
  // Makes EnumFeatures fail.
  void FailEnumFeatures(bool fail) { failEnum_ = fail; }
  const std::string& Current(const std::string& feature) { return current_[feature]; }
  int getCalls = 0;
  int setCalls = 0;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** ppv) override {
    if (ppv) *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  // The text handed out belongs to current_, so a later SetOptions for the same feature can change
  // or move it; a caller that needs the old value has to copy it.
  HRESULT STDMETHODCALLTYPE GetOption(const DEVMODEW*, DWORD, PCSTR feature, PCSTR* option) override {
    // Counted before the arguments are checked, so a refused request also shows that the core was
    // asked.
    ++getCalls;
    if (feature == nullptr || option == nullptr) return E_INVALIDARG;
    auto it = current_.find(feature);
    if (it == current_.end()) return E_INVALIDARG;
    *option = it->second.c_str();
    return S_OK;
  }
  // Pairs are applied in order and not undone: with Resolution=1200dpi followed by
  // Resolution=300dpi the first stays set, the call returns E_INVALIDARG, and written and result
  // keep their old values.
  HRESULT STDMETHODCALLTYPE SetOptions(PDEVMODEW, DWORD, BOOL, const PRINT_FEATURE_OPTION* pairs, DWORD count,
                                       PDWORD written, PDWORD result) override {
    ++setCalls;
    if (pairs == nullptr) return E_INVALIDARG;
    DWORD done = 0;
    for (DWORD i = 0; i < count; ++i) {
      const Feature* f = Find(pairs[i].pszFeature);
      if (f == nullptr || pairs[i].pszOption == nullptr) return E_INVALIDARG;
      // A feature without options takes any text.
      bool known = f->options.empty();
      for (const auto& o : f->options) known = known || o == pairs[i].pszOption;
      if (!known) return E_INVALIDARG;
      current_[f->name] = pairs[i].pszOption;
      ++done;
    }
    if (written) *written = done;
    if (result) *result = 0;  // SETOPTIONS_RESULT_NO_CONFLICT
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE EnumConstrainedOptions(const DEVMODEW*, DWORD, PCSTR, PCSTR**, PDWORD) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE WhyConstrained(const DEVMODEW*, DWORD, PCSTR, PCSTR, const PRINT_FEATURE_OPTION**,
                                           PDWORD) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE EnumFeatures(PCSTR** list, PDWORD count) override {
    if (failEnum_) return E_FAIL;
    if (list == nullptr || count == nullptr) return E_INVALIDARG;
    *list = names_.data();
    *count = static_cast<DWORD>(names_.size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE EnumOptions(PCSTR feature, PCSTR** list, PDWORD count) override {
    if (list == nullptr || count == nullptr || feature == nullptr) return E_INVALIDARG;
    auto it = optionPointers_.find(feature);
    if (it == optionPointers_.end()) return E_INVALIDARG;
    *list = it->second.data();
    *count = static_cast<DWORD>(it->second.size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetFontSubstitution(PCWSTR, PCWSTR* device) override {
    if (device) *device = WSTR("Courier");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetFontSubstitution(PCWSTR, PCWSTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE CreateInstanceOfMSXMLObject(REFCLSID, LPUNKNOWN, DWORD, REFIID, LPVOID* ppv) override {
    if (ppv) *ppv = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetGlobalAttribute(PCSTR attribute, PDWORD type, PBYTE* data, PDWORD size) override {
    if (attribute == nullptr) return E_INVALIDARG;
    if (std::strcmp(attribute, "LanguageLevel") == 0) return Answer("3", type, data, size);
    if (std::strcmp(attribute, "MacroValue") == 0) return Answer("@Two", type, data, size);
    if (std::strcmp(attribute, "PrinterMemory") == 0) {
      // Static, because the caller gets the address and reads it after the return.
      static const DWORD kMemory = 4096;
      if (type) *type = 4;
      if (data) *data = reinterpret_cast<PBYTE>(const_cast<DWORD*>(&kMemory));
      if (size) *size = sizeof(kMemory);
      return S_OK;
    }
    return E_INVALIDARG;
  }
  HRESULT STDMETHODCALLTYPE GetFeatureAttribute(PCSTR feature, PCSTR attribute, PDWORD type, PBYTE* data,
                                                PDWORD size) override {
    const Feature* f = Find(feature);
    if (f == nullptr || attribute == nullptr) return E_INVALIDARG;
    if (std::strcmp(attribute, "DisplayName") == 0) return AnswerWide(f->name, type, data, size);
    // Only a feature with a group has this attribute: InstalledMemory answers "InstallableOptions"
    // with size 19, while JobNumber falls through to E_INVALIDARG.
    if (std::strcmp(attribute, "OpenGroupType") == 0 && !f->group.empty()) return Answer(f->group, type, data, size);
    return E_INVALIDARG;
  }
  HRESULT STDMETHODCALLTYPE GetOptionAttribute(PCSTR feature, PCSTR option, PCSTR attribute, PDWORD type,
                                               PBYTE* data, PDWORD size) override {
    // The feature has to exist, but the option is not looked up in its list; that is why
    // JobNumber, which has none, still answers for option "1".
    const Feature* f = Find(feature);
    if (f == nullptr || option == nullptr || attribute == nullptr) return E_INVALIDARG;
    if (std::strcmp(attribute, "DisplayName") == 0) return AnswerWide(option, type, data, size);
    // Every option of every feature has the same geometry.
    static const LONG kArea[4] = {10, 20, 30, 40};          // left, top, right, bottom
    static const LONG kDimension[2] = {210000, 297000};  // width, height
    if (std::strcmp(attribute, "ImageableArea") == 0) return AnswerBytes(9, kArea, sizeof(kArea), type, data, size);
    if (std::strcmp(attribute, "PaperDimension") == 0)
      return AnswerBytes(8, kDimension, sizeof(kDimension), type, data, size);
    return E_INVALIDARG;
  }

 private:
  // Returns a pointer into features_, good until SetFeatures; a null name gives null, so callers
  // need no check of their own.
  const Feature* Find(const char* name) const {
    if (name == nullptr) return nullptr;
    for (const auto& f : features_)
      if (f.name == name) return &f;
    return nullptr;
  }
  void Rebuild() {
    names_.clear();
    optionPointers_.clear();
    current_.clear();
    for (const auto& f : features_) {
      names_.push_back(f.name.c_str());
      // operator[] makes the entry even when the loop below adds nothing, so EnumOptions answers a
      // feature without options with S_OK and a count of 0 instead of refusing it as unknown.
      auto& list = optionPointers_[f.name];
      for (const auto& o : f.options) list.push_back(o.c_str());
      current_[f.name] = f.options.empty() ? std::string() : f.options.front();
    }
  }
  HRESULT Answer(const std::string& text, PDWORD type, PBYTE* data, PDWORD size) {
    // The copy gives the caller a pointer that outlasts the text argument; nothing is removed, so
    // the list grows by one with each query.
    texts_.push_back(text);
    if (type) *type = 5;
    if (data) *data = reinterpret_cast<PBYTE>(texts_.back().data());
    // The size counts the terminating zero: "3" is reported as 2 bytes.
    if (size) *size = static_cast<DWORD>(text.size() + 1);
    return S_OK;
  }
  // Hands out the address itself without a copy, so bytes must have static storage, as the
  // geometry tables do; const is dropped only to fit the interface's pointer type.
  static HRESULT AnswerBytes(DWORD kind, const void* bytes, DWORD count, PDWORD type, PBYTE* data, PDWORD size) {
    if (type) *type = kind;
    if (data) *data = static_cast<PBYTE>(const_cast<void*>(bytes));
    if (size) *size = count;
    return S_OK;
  }
  HRESULT AnswerWide(const std::string& text, PDWORD type, PBYTE* data, PDWORD size) {
    // Each char becomes one wide character, which is right for ASCII names only; no UTF-8 is
    // decoded.
    wides_.emplace_back(text.begin(), text.end());
    if (type) *type = 6;
    if (data) *data = reinterpret_cast<PBYTE>(wides_.back().data());
    // Bytes, not characters, at two per character with the terminator: "JobNumber" has 9
    // characters and gives 20.
    if (size) *size = static_cast<DWORD>((text.size() + 1) * 2);
    return S_OK;
  }

  std::vector<Feature> features_;
  std::vector<const char*> names_;
  std::map<std::string, std::vector<const char*>> optionPointers_;
  std::map<std::string, std::string> current_;
  bool failEnum_ = false;
  // Answers handed out stay valid while the helper lives.
  std::list<std::string> texts_;
  // A list rather than a vector: a short string may keep its characters inside the object, so a
  // vector that grows would move text already handed out.
  std::list<WString> wides_;
};

// The same helper offered as the Unidrv core's interface (which has no
// attribute queries).
class FakeUniHelper final : public IPrintCoreHelperUni {
 public:
  // Borrows the core, which must outlive this object.
  explicit FakeUniHelper(FakeCoreHelper& core) : core_(core) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override { return core_.QueryInterface(riid, ppv); }
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE GetOption(const DEVMODEW* dm, DWORD cb, PCSTR feature, PCSTR* option) override {
    return core_.GetOption(dm, cb, feature, option);
  }
  HRESULT STDMETHODCALLTYPE SetOptions(PDEVMODEW dm, DWORD cb, BOOL resolve, const PRINT_FEATURE_OPTION* pairs,
                                       DWORD count, PDWORD written, PDWORD result) override {
    return core_.SetOptions(dm, cb, resolve, pairs, count, written, result);
  }
  HRESULT STDMETHODCALLTYPE EnumConstrainedOptions(const DEVMODEW* dm, DWORD cb, PCSTR f, PCSTR** list,
                                                   PDWORD count) override {
    return core_.EnumConstrainedOptions(dm, cb, f, list, count);
  }
  HRESULT STDMETHODCALLTYPE WhyConstrained(const DEVMODEW* dm, DWORD cb, PCSTR f, PCSTR o,
                                           const PRINT_FEATURE_OPTION** pairs, PDWORD count) override {
    return core_.WhyConstrained(dm, cb, f, o, pairs, count);
  }
  HRESULT STDMETHODCALLTYPE EnumFeatures(PCSTR** list, PDWORD count) override { return core_.EnumFeatures(list, count); }
  HRESULT STDMETHODCALLTYPE EnumOptions(PCSTR f, PCSTR** list, PDWORD count) override {
    return core_.EnumOptions(f, list, count);
  }
  HRESULT STDMETHODCALLTYPE GetFontSubstitution(PCWSTR face, PCWSTR* device) override {
    return core_.GetFontSubstitution(face, device);
  }
  HRESULT STDMETHODCALLTYPE SetFontSubstitution(PCWSTR face, PCWSTR device) override {
    return core_.SetFontSubstitution(face, device);
  }
  HRESULT STDMETHODCALLTYPE CreateInstanceOfMSXMLObject(REFCLSID c, LPUNKNOWN u, DWORD x, REFIID i,
                                                        LPVOID* ppv) override {
    return core_.CreateInstanceOfMSXMLObject(c, u, x, i, ppv);
  }
  // Answered here, since the PostScript helper has no snapshot calls to forward to; the null
  // stream leaves the caller nothing to release.
  HRESULT STDMETHODCALLTYPE CreateGDLSnapshot(PDEVMODEW, DWORD, DWORD, LPSTREAM* stream) override {
    if (stream) *stream = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE CreateDefaultGDLSnapshot(DWORD, LPSTREAM* stream) override {
    if (stream) *stream = nullptr;
    return E_NOTIMPL;
  }

 private:
  FakeCoreHelper& core_;
};

}  // namespace prntest
