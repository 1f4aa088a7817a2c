// A device-model manager over a compiled description (the engine tests'
// one) that reports a customized driver when told, and answers the
// model's "DefaultOption" attribute from the description's
// "*DefaultOption:", so that the real constraint handler and the lock
// rules can run together.
#pragma once

#include <string>
#include <vector>

#include "tests/framework/constraint/cst_test_support.h"

namespace actiontest {

class CustomizedDescriptionManager : public csttest::DescriptionManager {
 public:
  using csttest::DescriptionManager::DescriptionManager;

  bool customized = true;

  bool IsCustomizedDriver() override { return customized; }
  HRESULT GetFeatureAttributeList(const std::string& feature, const std::string& keyword,
                                  std::vector<std::string>& values) override {
    return csttest::DescriptionManager::GetFeatureAttributeList(
        feature, keyword == "DefaultOption" ? "*DefaultOption:" : keyword, values);
  }
};

}  // namespace actiontest
