// A fixture for the message tests: the sample printer installed, a data
// manager whose strings come from the sample's resource DLL through the
// real resource handler, and whose display names, options, attributes and
// the list of features kept out of messages come from maps the test fills.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/datamgr/datamgr.h"
#include "framework/description/resourcehandler.h"
#include "platform/testhooks.h"
#include "platform/win32.h"
#include "tests/framework/rules/rules_fixture.h"
#include "tests/support/sample_printer.h"

namespace msgtest {

// The rules' map manager with display names.
class DisplayManager : public rulestest::MapManager {
 public:
  std::map<std::string, std::u16string> featureNames;
  std::map<std::pair<std::string, std::string>, std::u16string> optionNames;

  bool GetFeatureDisplayNameString(const std::string& feature, std::u16string& name) override {
    auto it = featureNames.find(feature);
    if (it == featureNames.end()) return false;
    name = it->second;
    return true;
  }
  bool GetOptionDisplayNameString(const std::string& feature, const std::string& option,
                                  std::u16string& name) override {
    auto it = optionNames.find({feature, option});
    if (it == optionNames.end()) return false;
    name = it->second;
    return true;
  }
};

// The facade over the manager and the resource handler; the macro of the
// features kept out of messages answers `excluded`.
class MessageDataMgr : public Qvpf::CDataMgr {
 public:
  std::vector<std::string> excluded;

  bool EvaluateMacroTarget(const std::string& expression, const std::string&,
                           std::vector<std::string>& options) override {
    if (expression != "@CM_NoConstraintMessageFeatures") return false;
    options = excluded;
    return true;
  }
};

class MessageTest : public prntest::SamplePrinterTest {
 protected:
  static constexpr const char16_t* kModule = u"QVC4510R.DLL";

  void SetUp() override {
    SamplePrinterTest::SetUp();
    Qvpf::CResourceAccess::ReleaseShared();
    resources_ = std::make_unique<Qvpf::CResourceHandler>(Description()->GetBaseDirectory());
    data_.SetResourceHandler(resources_.get());
    data_.SetDeviceModelMgr(&manager_);
  }
  void TearDown() override {
    Qvpf::CResourceAccess::ReleaseShared();
    SamplePrinterTest::TearDown();
  }

  // The owner window the messages are built with (recorded, not checked).
  HWND Owner() const { return reinterpret_cast<HWND>(static_cast<uintptr_t>(0x5150)); }

  // The boxes shown since the last call, forgotten.
  std::vector<qvplat::test::MessageBoxRecord> TakeBoxes() {
    std::vector<qvplat::test::MessageBoxRecord> boxes = qvplat::test::RecordedMessageBoxes();
    qvplat::test::ClearMessageBoxes();
    return boxes;
  }

  DisplayManager manager_;
  MessageDataMgr data_;
  std::unique_ptr<Qvpf::CResourceHandler> resources_;
};

}  // namespace msgtest
