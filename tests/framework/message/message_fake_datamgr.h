// A data manager for the message tests: display names, string resources
// and macro answers from maps; current options, attributes and the
// customized locks from a map-based device-model manager it owns. With a
// resource handler set, strings come from the real resource DLLs instead.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "framework/datamgr/datamgr.h"
#include "platform/wstring.h"
#include "tests/framework/rules/rules_fixture.h"

namespace msgtest {

class FakeDataMgr : public Qvpf::CDataMgr {
 public:
  FakeDataMgr() { SetDeviceModelMgr(&manager); }

  rulestest::MapManager manager;
  std::map<std::string, WString> featureNames;
  std::map<std::pair<std::string, std::string>, WString> optionNames;
  std::map<UINT, WString> strings;
  // Macro expression -> its result list; a missing expression fails.
  std::map<std::string, std::vector<std::string>> macros;

  // What was asked.
  std::vector<std::pair<std::string, std::string>> optionNamesAsked;
  std::vector<std::pair<std::string, std::string>> macrosAsked;  // (expression, option)
  std::vector<WString> modulesAsked;

  bool GetFeatureDisplayNameString(const std::string& feature, WString& name) override {
    auto it = featureNames.find(feature);
    if (it == featureNames.end()) return false;
    name = it->second;
    return true;
  }
  bool GetOptionDisplayNameString(const std::string& feature, const std::string& option,
                                  WString& name) override {
    optionNamesAsked.emplace_back(feature, option);
    auto it = optionNames.find({feature, option});
    if (it == optionNames.end()) return false;
    name = it->second;
    return true;
  }
  bool EvaluateMacroTarget(const std::string& expression, const std::string& option,
                           std::vector<std::string>& results) override {
    macrosAsked.emplace_back(expression, option);
    auto it = macros.find(expression);
    if (it == macros.end()) return false;
    results = it->second;
    return true;
  }
  bool LoadResourceString(const WString& dllList, UINT id, WString& text) override {
    modulesAsked.push_back(dllList);
    if (GetResourceHandler() != nullptr) return CDataMgr::LoadResourceString(dllList, id, text);
    auto it = strings.find(id);
    if (it == strings.end()) return false;
    text = it->second;
    return true;
  }
};

}  // namespace msgtest
