// A fixture for the message tests: the sample printer installed, and the
// message tests' data manager with its strings from the sample's resource
// DLL through the real resource handler; display names, options,
// attributes and macro answers come from the maps the test fills.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/description/resourcehandler.h"
#include "platform/testhooks.h"
#include "platform/win32.h"
#include "tests/framework/message/message_fake_datamgr.h"
#include "tests/support/sample_printer.h"

namespace msgtest {

class MessageTest : public prntest::SamplePrinterTest {
 protected:
  static constexpr const WCHAR* kModule = WSTR("QVC4510R.DLL");

  void SetUp() override {
    SamplePrinterTest::SetUp();
    Qvpf::CResourceAccess::ReleaseShared();
    resources_ = std::make_unique<Qvpf::CResourceHandler>(Description()->GetBaseDirectory());
    data_.SetResourceHandler(resources_.get());
  }
  void TearDown() override {
    Qvpf::CResourceAccess::ReleaseShared();
    SamplePrinterTest::TearDown();
  }

  // The owner window the messages are built with: a real window of the test.
  HWND Owner() const {
    if (!IsWindow(owner_)) owner_ = prntest::MakeOwnerWindow();
    return owner_;
  }

  // The boxes shown since the last call, forgotten.
  std::vector<qvplat::test::MessageBoxRecord> TakeBoxes() {
    std::vector<qvplat::test::MessageBoxRecord> boxes = qvplat::test::RecordedMessageBoxes();
    qvplat::test::ClearMessageBoxes();
    return boxes;
  }

  FakeDataMgr data_;
  rulestest::MapManager& manager_ = data_.manager;
  std::unique_ptr<Qvpf::CResourceHandler> resources_;
  mutable HWND owner_ = nullptr;
};

}  // namespace msgtest
