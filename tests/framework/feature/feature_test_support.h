// Test doubles of the feature tests: a device model answering from tables
// and logging every question, a container whose core kind a test chooses,
// a manager whose customized-driver answer and attribute lists a test sets,
// a core helper answering from a table, and a small description compiled
// from text.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/description/compileddescription.h"
#include "framework/description/devicedescription.h"
#include "framework/description/kwltree.h"
#include "framework/manager/devicemodelmgr.h"
#include "framework/model/devicemodel.h"
#include "framework/model/devicemodelcontainer.h"
#include "framework/util/qvfile.h"
#include "framework/util/strutil.h"
#include "platform/prcomoem.h"
#include "platform/win32.h"

namespace featuretest {

using Qvpf::CDeviceModel;

// One feature's answers as FakeModel serves them. The model hands out raw pointers into these
// strings and vectors, so an answer stays good only until the member behind it is changed or the
// model is destroyed.
struct FakeFeature {
  std::vector<std::string> options;
  // The c_str() of each entry of options in the same order, because the model interface wants an
  // array of char pointers. Only Add fills it, so a test that edits options directly has to
  // rebuild this list as well.
  std::vector<const char*> optionPointers;
  std::string current;
  std::map<std::string, std::string> attributes;                          // narrow text answers
  std::map<std::string, WString> wideAttributes;                   // wide text answers
  std::map<std::pair<std::string, std::string>, std::string> optionAttributes;  // (option, attribute)
  // Any value other than S_OK is returned as it stands, before the output pointer is written.
  HRESULT getResult = S_OK;  // answer of GetOption (S_OK: the current option)
  HRESULT setResult = S_OK;  // answer of SetOption (S_OK: the option is kept)
};

// Answers from its tables; every question about a feature is logged as
// "<tag>.<operation>:<feature>".
class FakeModel : public CDeviceModel {
 public:
  // The log is borrowed and must outlive the model; a null log turns logging off.
  FakeModel(std::string tag, std::vector<std::string>* log) : m_tag(std::move(tag)), m_log(log) {}

  // Creates the feature or resets its options and current option. For a name added before, the
  // attribute tables and the two result codes keep their values. The returned reference stays
  // valid while other features are added, since map entries do not move.
  FakeFeature& Add(const std::string& name, std::vector<std::string> options, std::string current,
                   DWORD node = 0) {
    FakeFeature& f = features[name];
    f.options = std::move(options);
    f.optionPointers.clear();
    // The loop variable is a reference into f.options, so the pointers lead to the stored strings
    // and not to temporaries. This has to come after the move above.
    for (const std::string& o : f.options) f.optionPointers.push_back(o.c_str());
    f.current = std::move(current);
    // Zero means that no node is registered, so the feature can then be reached by its name alone.
    if (node != 0) nodes[node] = name;
    return f;
  }

  std::map<std::string, FakeFeature> features;
  // Maps a node index to a feature name for the calls that take a node handle.
  std::map<DWORD, std::string> nodes;

  // Turns the node into a name and delegates, so the log shows the operation as EnumOptions, just
  // as for a call by name.
  HRESULT EnumNodeOptions(const Qvpf::NodeHandle* node, const char*** options, DWORD* count) override {
    return EnumOptions(NameOf(node), options, count);
  }
  // A known feature without options succeeds with a count of 0; only an unknown name fails.
  HRESULT EnumOptions(const char* feature, const char*** options, DWORD* count) override {
    FakeFeature* f = Find("EnumOptions", feature);
    if (f == nullptr) return E_FAIL;
    *options = f->optionPointers.data();
    *count = static_cast<DWORD>(f->optionPointers.size());
    return S_OK;
  }
  // The returned pointer leads into f->current, so a later SetOption on the same feature can
  // invalidate it. Callers that compare before and after must copy the text first.
  HRESULT GetOption(const char* feature, const char** option) override {
    FakeFeature* f = Find("GetOption", feature);
    if (f == nullptr) return E_FAIL;
    if (f->getResult != S_OK) return f->getResult;
    *option = f->current.c_str();
    return S_OK;
  }
  // The devmode is ignored: this answers the same current option as GetOption and differs only in
  // the logged operation.
  HRESULT GetOptionFromDevmode(const DEVMODEW*, DWORD, const char* feature, const char** option) override {
    FakeFeature* f = Find("GetOptionFromDevmode", feature);
    if (f == nullptr) return E_FAIL;
    if (f->getResult != S_OK) return f->getResult;
    *option = f->current.c_str();
    return S_OK;
  }
  // The option is not checked against the feature's list, so a test can store a name that is not
  // listed. When setResult is a failure, result is still cleared but the current option stays as
  // it was.
  HRESULT SetOption(const PRINT_FEATURE_OPTION* pair, DWORD* result) override {
    FakeFeature* f = Find("SetOption", pair->pszFeature);
    if (f == nullptr) return E_FAIL;
    if (result != nullptr) *result = 0;
    if (f->setResult == S_OK) f->current = pair->pszOption;
    return f->setResult;
  }
  HRESULT SetOptionsInDevmode(DEVMODEW*, DWORD, BOOL, const PRINT_FEATURE_OPTION* pairs, DWORD count,
                              DWORD* written, DWORD* result) override {
    // The first pair alone picks the feature and supplies the stored option, while written reports
    // the full count. An empty batch looks up the empty name and fails there, before pairs[0] is
    // read, unless a test has added a feature with that name.
    FakeFeature* f = Find("SetOptionsInDevmode", count > 0 ? pairs[0].pszFeature : "");
    if (f == nullptr) return E_FAIL;
    if (written != nullptr) *written = count;
    if (result != nullptr) *result = 0;
    if (f->setResult == S_OK) f->current = pairs[0].pszOption;
    return f->setResult;
  }
  HRESULT GetNodeAttribute(const Qvpf::NodeHandle* node, const char* attribute, DWORD* type, const BYTE** data,
                           DWORD* size) override {
    return Attribute("GetNodeAttribute", NameOf(node), attribute, type, data, size);
  }
  HRESULT GetFeatureAttribute(const char* feature, const char* attribute, DWORD* type, const BYTE** data,
                              DWORD* size) override {
    return Attribute("GetFeatureAttribute", feature, attribute, type, data, size);
  }
  // Shared by the node and name variants, which pass their own operation name so that the log
  // tells them apart. A missing attribute returns E_FAIL and leaves the outputs untouched.
  HRESULT Attribute(const char* operation, const char* feature, const char* attribute, DWORD* type,
                    const BYTE** data, DWORD* size) {
    FakeFeature* f = Find(operation, feature);
    if (f == nullptr) return E_FAIL;
    // The wide table is searched first and wins when an attribute is in both. The size is in bytes
    // and includes the terminator: "A4" gives (2 + 1) * 2 = 6.
    if (auto w = f->wideAttributes.find(attribute); w != f->wideAttributes.end()) {
      *type = Qvpf::kAttributeUnicode;
      *data = reinterpret_cast<const BYTE*>(w->second.c_str());
      *size = static_cast<DWORD>((w->second.size() + 1) * 2);
      return S_OK;
    }
    auto a = f->attributes.find(attribute);
    if (a == f->attributes.end()) return E_FAIL;
    return AnswerText(a->second, type, data, size);
  }
  // Unlike GetNodeAttribute, this is logged under the name of the call it delegates to,
  // GetOptionAttribute.
  HRESULT GetOptionNodeAttribute(const Qvpf::NodeHandle* node, const char* option, const char* attribute,
                                 DWORD* type, const BYTE** data, DWORD* size) override {
    return GetOptionAttribute(NameOf(node), option, attribute, type, data, size);
  }
  HRESULT GetOptionAttribute(const char* feature, const char* option, const char* attribute, DWORD* type,
                             const BYTE** data, DWORD* size) override {
    FakeFeature* f = Find("GetOptionAttribute", feature);
    if (f == nullptr) return E_FAIL;
    // The key is built as a pair of strings from option and attribute, so neither may be null.
    auto a = f->optionAttributes.find({option, attribute});
    if (a == f->optionAttributes.end()) return E_FAIL;
    return AnswerText(a->second, type, data, size);
  }

 private:
  // A null or unregistered node becomes the empty name, which Find then normally fails to match,
  // so the caller sees E_FAIL instead of a crash.
  const char* NameOf(const Qvpf::NodeHandle* node) const {
    if (node == nullptr) return "";
    auto n = nodes.find(node->index);
    return n == nodes.end() ? "" : n->second.c_str();
  }
  // Logs before the lookup, so questions about unknown features show up too. A null feature counts
  // as the empty name and is logged as, for example, "m1.GetOption:".
  FakeFeature* Find(const char* operation, const char* feature) {
    const std::string name = feature != nullptr ? feature : "";
    if (m_log != nullptr) m_log->push_back(m_tag + "." + operation + ":" + name);
    auto f = features.find(name);
    return f == features.end() ? nullptr : &f->second;
  }
  // The size counts the terminator: "Letter" is answered with 7 bytes. The text must live in the
  // model's tables, because only its address is passed on.
  static HRESULT AnswerText(const std::string& text, DWORD* type, const BYTE** data, DWORD* size) {
    *type = Qvpf::kAttributeAscii;
    *data = reinterpret_cast<const BYTE*>(text.c_str());
    *size = static_cast<DWORD>(text.size() + 1);
    return S_OK;
  }

  std::string m_tag;
  std::vector<std::string>* m_log;
};

// A container whose model 1 counts as the Unidrv core's when `unidrv`.
class FakeContainer : public Qvpf::CDeviceModelContainer {
 public:
  bool unidrv = false;
  bool IsUnidrvCore() const override { return unidrv; }

  // Puts a fake model at the index and returns it (owned by the container).
  FakeModel* Put(Qvpf::ModelIndex index, std::vector<std::string>* log) {
    // The index becomes the tag, so several models can share one log: a question to model 1 starts
    // with "m1.".
    auto model = std::make_unique<FakeModel>("m" + std::to_string(index), log);
    // Taken before the move below, which leaves model empty.
    FakeModel* raw = model.get();
    // SetModel needs a named pointer of the base type to take over from, hence the extra variable.
    std::unique_ptr<CDeviceModel> base = std::move(model);
    EXPECT_TRUE(SetModel(index, base));
    return raw;
  }
};

// A manager that answers the customized-driver question, global attributes
// and feature attribute lists from its tables (nothing is initialised).
class FakeManager : public Qvpf::CDeviceModelMgr {
 public:
  bool customized = false;
  std::map<std::string, std::string> globals;
  std::map<std::pair<std::string, std::string>, std::vector<std::string>> featureLists;
  std::map<std::string, std::string> currentOptions;

  bool IsCustomizedDriver() override { return customized; }
  // On failure the caller's value is left as it was.
  HRESULT GetGlobalAttributeString(const std::string& keyword, std::string& value) override {
    auto g = globals.find(keyword);
    if (g == globals.end()) return E_FAIL;
    value = g->second;
    return S_OK;
  }
  HRESULT GetFeatureAttributeList(const std::string& feature, const std::string& keyword,
                                  std::vector<std::string>& values) override {
    auto l = featureLists.find({feature, keyword});
    if (l == featureLists.end()) return E_FAIL;
    // Appends instead of replacing: with {"x"} already in values and a list of {"a", "b"}, the
    // caller ends up with x, a, b.
    values.insert(values.end(), l->second.begin(), l->second.end());
    return S_OK;
  }
  HRESULT GetOptionString(const std::string& feature, std::string& option) override {
    auto c = currentOptions.find(feature);
    if (c == currentOptions.end()) return E_FAIL;
    option = c->second;
    return S_OK;
  }
};

// A core helper answering GetOption from a table and recording SetOptions.
class FakeCoreHelper : public IPrintCoreHelperPS {
 public:
  std::map<std::string, std::string> options;
  // Holds each pair in call order, whereas options keeps just the last value per feature.
  std::vector<std::pair<std::string, std::string>> setCalls;
  std::vector<std::string> getCalls;
  // What EnumFeatures lists; it fails while `lists` is false.
  std::vector<const char*> listed;
  bool lists = false;
  // The devmode size passed to the latest GetOption or SetOptions call.
  DWORD lastSize = 0;
  HRESULT getResult = S_OK;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
    if (out != nullptr) *out = nullptr;
    return E_NOINTERFACE;
  }
  // The counts are fixed and Release destroys nothing: the object belongs to the test that made
  // it.
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE GetOption(const DEVMODEW*, DWORD size, PCSTR feature, PCSTR* option) override {
    lastSize = size;
    // Recorded before getResult is looked at, so calls that are made to fail are counted too.
    getCalls.emplace_back(feature);
    if (getResult != S_OK) return getResult;
    auto o = options.find(feature);
    if (o == options.end()) return E_INVALIDARG;
    *option = o->second.c_str();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetOptions(PDEVMODEW, DWORD size, BOOL, const PRINT_FEATURE_OPTION* pairs, DWORD count,
                                       PDWORD written, PDWORD result) override {
    lastSize = size;
    for (DWORD i = 0; i < count; ++i) {
      setCalls.emplace_back(pairs[i].pszFeature, pairs[i].pszOption);
      // Written back to the table, so a later GetOption returns what was set here. If one batch
      // names a feature twice, the last pair wins.
      options[pairs[i].pszFeature] = pairs[i].pszOption;
    }
    if (written != nullptr) *written = count;
    if (result != nullptr) *result = 0;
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
    if (!lists) return E_NOTIMPL;
    *list = listed.data();
    *count = static_cast<DWORD>(listed.size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE EnumOptions(PCSTR, PCSTR**, PDWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetFontSubstitution(PCWSTR, PCWSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetFontSubstitution(PCWSTR, PCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CreateInstanceOfMSXMLObject(REFCLSID, LPUNKNOWN, DWORD, REFIID, LPVOID*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetGlobalAttribute(PCSTR, PDWORD, PBYTE*, PDWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetFeatureAttribute(PCSTR, PCSTR, PDWORD, PBYTE*, PDWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetOptionAttribute(PCSTR, PCSTR, PCSTR, PDWORD, PBYTE*, PDWORD) override {
    return E_NOTIMPL;
  }
};

// A description compiled from `text`, written to `path` on the test's
// virtual drive first (the folder must exist).
inline std::unique_ptr<Qvpf::CDeviceDescription_PlugIn_bin> DescribeText(const WString& path,
                                                                          const std::string& text) {
  {
    // The block ends the file object's life before the tree below opens the same path for reading.
    Qvpf::CQvFile file;
    EXPECT_TRUE(file.Open(path.c_str(), Qvpf::CQvFile::kModeWrite));
    EXPECT_EQ(file.Write(text.data(), static_cast<DWORD>(text.size())), text.size());
  }
  Qvpf::CKwlTree tree(path);
  return std::make_unique<Qvpf::CDeviceDescription_PlugIn_bin>(Qvpf::CompiledDescription::Compile(tree));
}

}  // namespace featuretest
