// The installed sample printer's settings as a property sheet holds them
// (a manager over the PostScript core and a default devmode, the facade
// with its constraint handler), and the document's special-pages list
// (list 0), emptied after each test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/constraint/csthandler.h"
#include "framework/constraint/cstrecords.h"
#include "framework/datamgr/datamgr.h"
#include "framework/manager/devicemodelmgr.h"
#include "tests/ui/ui_test_support.h"
#include "ui/spmodel/spregistry.h"

namespace sptest {

class SpecialPagesSampleTest : public uitest::PluginObjectTest {
 protected:
  void SetUp() override {
    PluginObjectTest::SetUp();
    if (IsSkipped()) return;
    Start();
    Size();
    ASSERT_EQ(Default(devmode_), S_OK);
    manager_ = std::make_unique<Qvpf::CDeviceModelMgr>();
    manager_->SetPrinterHandle(Printer());
    manager_->SetDeviceDescription(Description());
    manager_->SetCoreHelperPS(core_->HelperPS());
    manager_->SetPublicDevmode(reinterpret_cast<DEVMODEW*>(devmode_.data()));
    manager_->SetPrivateDevmode(Section(devmode_));
    ASSERT_EQ(manager_->Initialize(true), S_OK);
    handler_.reset(Qvpf::CreateConstraintHandler(Description(), manager_.get()));
    ASSERT_NE(handler_, nullptr);
    handler_->RefreshConstrainedFeatures();
    facade_.SetDeviceModelMgr(manager_.get());
    facade_.SetCstHandler(handler_.get());
  }
  void TearDown() override {
    List().Clear();
    facade_.SetCstHandler(nullptr);
    facade_.SetDeviceModelMgr(nullptr);
    // The manager keeps the printer, the description and the core's
    // helper, which the base closes and releases.
    handler_.reset();
    manager_.reset();
    PluginObjectTest::TearDown();
  }

  static Qvpf::CSP_ListViewDisplayInfo& List() {
    const int32_t id = 0;
    return *Qvpf::GetSpecialPagesDisplayInfo(Qvpf::GetSpecialPagesRegistry(), &id);
  }
  // The constraint kind of "FoldingType"'s "ZTriFoldSingleInside" (9:
  // hidden).
  int32_t FoldKind() {
    Qvpf::CCstOptionsInfo info;
    facade_.CollectConstrainedOptions(nullptr, 0, "FoldingType", info);
    for (const auto& option : info.GetOptions())
      if (option.option == "ZTriFoldSingleInside") return option.kind;
    return 0;
  }
  std::string Option(const std::string& feature) {
    std::string value;
    facade_.GetOptionString(feature, value);
    return value;
  }

  std::vector<BYTE> devmode_;
  std::unique_ptr<Qvpf::CDeviceModelMgr> manager_;
  std::unique_ptr<Qvpf::ICstHandler> handler_;
  Qvpf::CDataMgr facade_;
};

}  // namespace sptest
