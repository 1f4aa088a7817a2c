// Support of the constraint engine's tests: the shared fake manager
// answering from a compiled description (features and options as declared,
// current options starting at each "*DefaultOption:", feature and global
// attributes as written) plus tables a test fills (paper dimensions, the
// filtered paper lists), and a fixture that compiles small descriptions.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/constraint/cstdmm.h"
#include "framework/constraint/cstrecords.h"
#include "framework/description/devicedescription.h"
#include "framework/description/kwlaccess.h"
#include "framework/util/strutil.h"
#include "platform/winsys.h"
#include "tests/framework/description/description_test_util.h"
#include "tests/support/fake_devicemodelmgr.h"
#include "tests/support/platform_fixture.h"

namespace csttest {

// Feature and option lists are copied once, at construction, while attributes are read from the
// description at each call. Tests move a present value by changing the inherited options, which
// leaves the declared lists as they are.
class DescriptionManager : public prntest::FakeDeviceModelMgr {
 public:
  // The description is only pointed to and is read again by later calls, so it has to outlive the
  // manager.
  explicit DescriptionManager(Qvpf::CDeviceDescription_PlugIn* read) {
    description = read;
    settingsLoaded = true;
    Qvpf::CKWLAccess access(read);
    std::vector<std::string> features;
    access.GetValueStrings(nullptr, "*Feature:", features);
    for (const std::string& feature : features) {
      // A feature name that comes up again is skipped, so the first occurrence fixes its place and
      // the names stay unique.
      if (optionLists.count(feature)) continue;
      Qvpf::NodeHandle node;
      access.FindNode(nullptr, "*Feature:", feature, node);
      std::vector<std::string> list;
      access.GetValueStrings(&node, "*Option:", list);
      optionLists[feature] = list;
      order_.push_back(feature);
      std::vector<std::string> defaults;
      access.GetValueStrings(&node, "*DefaultOption:", defaults);
      if (!defaults.empty()) {
        // The last "*DefaultOption:" counts if there are several; without one the first option is
        // taken. UserID has a default but no options and still starts as "abc". A feature with
        // neither gets no present option.
        options[feature] = defaults.back();
      } else if (!list.empty()) {
        options[feature] = list.front();
      }
    }
    // The pointers are taken only after the list of names is complete: a vector that grows moves
    // its strings, which could leave earlier pointers dangling.
    for (const std::string& name : order_) names_.push_back(name.c_str());
  }

  // Options of each feature (filter 0).
  std::map<std::string, std::vector<std::string>> optionLists;
  // "PaperDimension" of paper options: (width, length).
  std::map<std::string, std::pair<long, long>> dimensions;
  // Paper lists for filters other than 0.
  std::map<DWORD, std::vector<std::string>> paperFilters;
  // Counts each request for option names, including failed ones. GetOptionNameList goes through
  // GetOptionNames and so adds one as well, not two.
  int optionNameCalls = 0;

  HRESULT GetOptionInt(const std::string&, int32_t&) override { return E_NOTIMPL; }
  HRESULT GetFeatureNames(std::vector<std::string>& names) override {
    names = order_;
    return S_OK;
  }
  HRESULT GetFeatureNameList(std::list<std::string>& names) override {
    names.assign(order_.begin(), order_.end());
    return S_OK;
  }
  // Hands out the manager's own array, so the caller must not free it or use it after the manager
  // is gone.
  HRESULT GetFeatureArray(const char*** names, DWORD* count) override {
    *names = names_.data();
    *count = static_cast<DWORD>(names_.size());
    return S_OK;
  }
  HRESULT GetOptionNames(const std::string& feature, std::vector<std::string>& names, DWORD filter) override {
    ++optionNameCalls;
    // A filter matters only for PaperSize and only when the test has filled a list for it. In
    // other cases the request falls through to the full declared list, so a missing filter entry
    // is not an error.
    if (filter != 0) {
      auto f = paperFilters.find(filter);
      if (feature == "PaperSize" && f != paperFilters.end()) {
        names = f->second;
        return S_OK;
      }
    }
    auto it = optionLists.find(feature);
    if (it == optionLists.end()) return E_FAIL;
    names = it->second;
    return S_OK;
  }
  HRESULT GetOptionNameList(const std::string& feature, std::list<std::string>& names, DWORD filter) override {
    std::vector<std::string> v;
    const HRESULT hr = GetOptionNames(feature, v, filter);
    // On failure the caller's list is emptied, whereas GetOptionNames leaves its vector untouched.
    names.assign(v.begin(), v.end());
    return hr;
  }
  // The table's keywords first (they read differently from the description).
  HRESULT GetGlobalAttributeString(const std::string& keyword, std::string& value) override {
    if (FakeDeviceModelMgr::GetGlobalAttributeString(keyword, value) == S_OK) return S_OK;
    Qvpf::CKWLAccess access(description);
    std::vector<std::string> values;
    if (!access.GetValueStrings(nullptr, keyword, values) || values.empty()) return E_FAIL;
    value = values.back();
    return S_OK;
  }
  HRESULT GetFeatureAttributeList(const std::string& feature, const std::string& keyword,
                                  std::vector<std::string>& values) override {
    Qvpf::CKWLAccess access(description);
    Qvpf::NodeHandle node;
    // The keyword is looked up below this feature's node, so the same keyword in another feature
    // cannot answer.
    if (!access.FindNode(nullptr, "*Feature:", feature, node)) return E_FAIL;
    std::vector<std::string> found;
    if (!access.GetValueStrings(&node, keyword, found) || found.empty()) return E_FAIL;
    // Appends to the caller's values instead of replacing them, and adds at most one: the last
    // that the description gives.
    values.push_back(found.back());
    return S_OK;
  }
  HRESULT GetOptionAttributeList(const std::string& feature, const std::string& option, const std::string& keyword,
                                 std::vector<std::string>& values) override {
    // The keyword comes without the "*" and ":" of the description's own keywords. Both paper
    // features share one table by option name, and A4 answers with "210000" and then "297000".
    if (keyword != "PaperDimension" || (feature != "PaperSize" && feature != "OutputPaperSize")) return E_FAIL;
    auto it = dimensions.find(option);
    if (it == dimensions.end()) return E_FAIL;
    values.push_back(std::to_string(it->second.first));
    values.push_back(std::to_string(it->second.second));
    return S_OK;
  }
  HRESULT GetOptionAttribute(const char*, const char*, const char*, DWORD*, const BYTE**, DWORD*) override {
    return E_NOTIMPL;
  }

 private:
  std::vector<std::string> order_;
  std::vector<const char*> names_;
};

// The paper sizes of the fixtures and the sample, in thousandths of a
// millimetre (width, length).
inline void AddSamplePaperDimensions(DescriptionManager& manager) {
  // Replaces the whole table, so a test adds its own sizes after loading. Inch sizes are converted
  // exactly: Letter is 8.5 inches wide, and 8.5 times 25.4 mm is 215.9 mm, hence 215900.
  manager.dimensions = {{"Letter", {215900, 279400}},    {"Legal", {215900, 355600}},   {"Statement", {139700, 215900}},
                        {"Executive", {184150, 266700}}, {"Tabloid", {279400, 431800}}, {"A3", {297000, 420000}},
                        {"A4", {210000, 297000}},        {"A5", {148000, 210000}},      {"B4", {257000, 364000}},
                        {"B5", {182000, 257000}}};
}

// The debugger output written while it lives.
using DebugCapture = prntest::DebugCapture;

// A small description compiled from text, its access, a manager over it and
// the engine's view of that manager.
class ConstraintTest : public desctest::DescriptionTest {
 protected:
  // Each object is built over one made before it, so the order is fixed. Calling it again replaces
  // all of them, and pointers taken from the earlier ones become invalid.
  void Load(const std::string& text) {
    description_ = Describe(text);
    access_ = std::make_unique<Qvpf::CKWLAccess>(description_.get());
    manager_ = std::make_unique<DescriptionManager>(description_.get());
    AddSamplePaperDimensions(*manager_);
    view_ = std::make_unique<Qvpf::CCstDMM>(manager_.get());
  }

  // Members are destroyed in reverse order, so the view goes before the manager and the
  // description goes last. Keep this order when adding a member that points to another.
  std::unique_ptr<Qvpf::CDeviceDescription_PlugIn_bin> description_;
  std::unique_ptr<Qvpf::CKWLAccess> access_;
  std::unique_ptr<DescriptionManager> manager_;
  std::unique_ptr<Qvpf::CCstDMM> view_;
};

// The comma depends on the text so far and not on the position, so empty items at the front leave
// no trace: an empty item followed by "A" gives "A".
inline std::string Join(const std::vector<std::string>& items) {
  std::string out;
  for (const auto& item : items) out += (out.empty() ? "" : ",") + item;
  return out;
}

// Writes "feature=option/kind", separated by blanks, as in "Duplex=None/0". An empty option stays
// visible, as in "UserID=/0".
inline std::string Settings(const std::vector<Qvpf::ConstraintSolution>& list) {
  std::string out;
  for (const auto& s : list)
    out += (out.empty() ? "" : " ") + s.feature + "=" + s.option + "/" + std::to_string(s.kind);
  return out;
}

}  // namespace csttest
