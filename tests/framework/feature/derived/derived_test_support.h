// The fixture of the derived feature tests: a real device-model manager over
// the sample printer, initialised over a small description written as text
// (or over the sample's own description) with the in-memory core driver, so
// that the features read and set the other features through the manager as
// they do in the plug-ins. The feature under test is made over the
// manager's models and asked directly.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/description/resourcehandler.h"
#include "framework/feature/feature.h"
#include "framework/manager/devicemodelmgr.h"
#include "framework/util/driverinfo.h"
#include "platform/wstring.h"
#include "tests/framework/manager/manager_fixture.h"

namespace derivedtest {

// One attribute answer.
struct Answer {
  HRESULT hr = E_UNEXPECTED;
  DWORD type = 0xEEEE;  // what the caller had before the question
  const BYTE* data = nullptr;
  DWORD size = 0;

  std::string Text() const { return data ? std::string(reinterpret_cast<const char*>(data)) : "<null>"; }
};

inline Answer AskAttribute(Qvpf::CFeature& feature, const char* attribute) {
  Answer a;
  a.hr = feature.GetAttribute(attribute, &a.type, &a.data, &a.size);
  return a;
}

inline std::string OptionOf(Qvpf::CFeature& feature) {
  const char* option = nullptr;
  const HRESULT hr = feature.GetOption(&option);
  if (hr != S_OK) return "<hr " + std::to_string(static_cast<long>(hr)) + ">";
  return option != nullptr ? option : "<null>";
}

// The core driver's features of these tests: the sample's, with the input
// slots.
inline std::vector<prntest::FakeCoreHelper::Feature> CoreFeatures() {
  auto features = prntest::FakeCoreHelper::SampleFeatures();
  features.push_back({"InputSlot", {"Auto", "Tray1", "Tray2", "Tray3", "Manual"}, ""});
  return features;
}

class DerivedFeatureTest : public mgrtest::ManagerTest {
 protected:
  void SetUp() override {
    mgrtest::ManagerTest::SetUp();
    Qvpf::CResourceAccess::ReleaseShared();
    core_.SetFeatures(CoreFeatures());
  }
  void TearDown() override {
    manager_.reset();
    Qvpf::CResourceAccess::ReleaseShared();
    mgrtest::ManagerTest::TearDown();
  }

  // A manager over the description `text` (null: the sample's own), in the
  // sample driver's folder so that its resource DLL is found.
  void Start(const char* text) {
    if (text != nullptr) {
      description_ = Describe(text);
      description_->SetBaseDirectory(Qvpf::FindDependentFile(Printer(), WSTR(".kwl")));
    }
    manager_ = std::make_unique<Qvpf::CDeviceModelMgr>();
    HandOver(*manager_, text != nullptr ? description_.get() : nullptr);
    ASSERT_EQ(manager_->Initialize(true), S_OK);
  }
  // The same with the Unidrv core.
  void StartUnidrv(const char* text) {
    description_ = Describe(text);
    description_->SetBaseDirectory(Qvpf::FindDependentFile(Printer(), WSTR(".kwl")));
    uni_ = std::make_unique<prntest::FakeUniHelper>(core_);
    manager_ = std::make_unique<Qvpf::CDeviceModelMgr>();
    manager_->SetPrinterHandle(Printer());
    manager_->SetDeviceDescription(description_.get());
    manager_->SetPublicDevmode(PublicDevmode());
    manager_->SetCoreHelperUni(uni_.get());
    ASSERT_EQ(manager_->Initialize(true), S_OK);
  }

  Qvpf::CDeviceDescription_PlugIn* Desc() { return manager_->GetDeviceDescription(); }

  // A feature of class T for the description's "*Feature:" entry `name`.
  template <class T>
  std::unique_ptr<T> Make(const char* name) {
    Qvpf::NodeHandle node;
    EXPECT_EQ(Desc()->FindNode(nullptr, &node, "*Feature:", name), S_OK) << name;
    return std::make_unique<T>(&manager_->Models(), Desc()->GetNodeValue(&node), manager_.get(), node, 0);
  }

  // The option the description model stores for the feature.
  std::string Stored(const char* feature) {
    const char* option = nullptr;
    Qvpf::CDeviceModel* model = manager_->Models().GetModel(Qvpf::kModelPlugIn);
    if (model == nullptr || model->GetOption(feature, &option) != S_OK || option == nullptr) return "<fails>";
    return option;
  }
  void Store(const char* feature, const char* option) {
    const PRINT_FEATURE_OPTION pair{feature, option};
    DWORD result = 0;
    ASSERT_EQ(manager_->Models().GetModel(Qvpf::kModelPlugIn)->SetOption(&pair, &result), S_OK)
        << feature << "=" << option;
  }

  std::unique_ptr<Qvpf::CDeviceDescription_PlugIn_bin> description_;
  std::unique_ptr<prntest::FakeUniHelper> uni_;
  std::unique_ptr<Qvpf::CDeviceModelMgr> manager_;
};

}  // namespace derivedtest
