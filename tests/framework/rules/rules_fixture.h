// A device-model manager answering from maps, for the rule tests: current
// options, option groups of "PaperSize", option and feature attributes and
// global keywords; a feature missing from `options` fails to read.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "framework/constraint/cstrecords.h"
#include "framework/datamgr/datamgr.h"
#include "framework/manager/devicemodelmgr.h"
#include "platform/wstring.h"

namespace rulestest {

// A lookup that finds no entry returns E_FAIL before its output is written, so a test can tell a
// failed read from an empty value. SetOptionString changes `options` as well as the log in `sets`,
// so later string reads see the new option, while `wideOptions` is a separate store that such a
// write does not update.
class MapManager : public Qvpf::CDeviceModelMgr {
 public:
  std::map<std::string, std::string> options;
  std::map<std::string, WString> wideOptions;
  std::map<DWORD, std::vector<std::string>> groups;  // "PaperSize" lists by selector
  // (feature, option, keyword) -> values
  std::map<std::tuple<std::string, std::string, std::string>, std::vector<std::string>> optionAttributes;
  // (feature, keyword) -> values
  std::map<std::pair<std::string, std::string>, std::vector<std::string>> featureAttributes;
  std::map<std::string, std::string> globals;
  // Accepted writes in call order, repeats included, so comparing this list checks the order of
  // the calls as well as their content.
  std::vector<std::pair<std::string, std::string>> sets;
  std::vector<std::string> refusedSets;  // features whose set fails

  HRESULT GetOptionString(const std::string& feature, std::string& option) override {
    auto it = options.find(feature);
    if (it == options.end()) return E_FAIL;
    option = it->second;
    return S_OK;
  }
  HRESULT GetOptionWide(const std::string& feature, WString& option) override {
    auto it = wideOptions.find(feature);
    if (it == wideOptions.end()) return E_FAIL;
    option = it->second;
    return S_OK;
  }
  HRESULT SetOptionString(const std::string& feature, const std::string& option) override {
    // The refusal comes before any recording: a refused feature adds nothing to `sets` and keeps
    // its old entry in `options`.
    for (const std::string& refused : refusedSets) {
      if (refused == feature) return E_FAIL;
    }
    sets.emplace_back(feature, option);
    options[feature] = option;
    return S_OK;
  }
  HRESULT GetOptionNames(const std::string& feature, std::vector<std::string>& names, DWORD filter) override {
    auto it = groups.find(filter);
    // The feature name and the selector must both fit; a known selector does not help a feature
    // other than "PaperSize".
    if (feature != "PaperSize" || it == groups.end()) return E_FAIL;
    names = it->second;
    return S_OK;
  }
  HRESULT GetOptionAttributeList(const std::string& feature, const std::string& option, const std::string& keyword,
                                 std::vector<std::string>& values) override {
    auto it = optionAttributes.find({feature, option, keyword});
    if (it == optionAttributes.end()) return E_FAIL;
    // Appends to what the caller already holds, whereas GetOptionNames replaces it. A key mapped
    // to an empty list therefore succeeds and adds nothing, which differs from a missing key.
    values.insert(values.end(), it->second.begin(), it->second.end());
    return S_OK;
  }
  HRESULT GetFeatureAttributeList(const std::string& feature, const std::string& keyword,
                                  std::vector<std::string>& values) override {
    auto it = featureAttributes.find({feature, keyword});
    if (it == featureAttributes.end()) return E_FAIL;
    values.insert(values.end(), it->second.begin(), it->second.end());
    return S_OK;
  }
  HRESULT GetGlobalAttributeString(const std::string& keyword, std::string& value) override {
    auto it = globals.find(keyword);
    if (it == globals.end()) return E_FAIL;
    value = it->second;
    return S_OK;
  }
};

// A data manager over a MapManager whose constraint answers are set by the
// test.
class MapDataMgr : public Qvpf::CDataMgr {
 public:
  // Takes a plain pointer and does not own the manager, so declare the manager first and let it
  // outlive this object.
  explicit MapDataMgr(MapManager* manager) { SetDeviceModelMgr(manager); }

  // One kind for the whole answer: EvaluateOption gives it to the result and to each cause.
  int32_t whyKind = 0;
  std::vector<std::pair<std::string, std::string>> causes;
  std::vector<std::pair<std::string, std::string>> solutions;

  // The option asked about is ignored. Any query gets the same kind and causes, and the answer is
  // true even with no causes.
  bool EvaluateOption(const void*, int32_t, const std::string&, const std::string&,
                      Qvpf::CWhyCstInfo& why) override {
    why.SetKind(whyKind);
    for (const auto& [f, o] : causes) why.AddCause(f, o, whyKind);
    return true;
  }
  bool ResolveChangeWithLayoutRules(const void*, int32_t, const std::string& feature, const std::string& option,
                                    Qvpf::CFinalSolutionsInfo& result) override {
    // The requested pair goes in ahead of the prepared ones, so code that walks the result also
    // meets the change it asked for.
    result.AddSolution(feature, option);
    for (const auto& [f, o] : solutions) result.AddSolution(f, o);
    return true;
  }
};

}  // namespace rulestest
