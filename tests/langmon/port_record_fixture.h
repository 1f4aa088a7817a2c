// A port record of the monitor on its own (no spooler port, no device),
// for the tests of what the monitor makes of the device's replies.
#pragma once

#include <gtest/gtest.h>

#include "langmon/lmport.h"
#include "tests/support/platform_fixture.h"

namespace prntest {

class PortRecordTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    port_ = qvlm::CreatePortRecord(u"USB009", u"P");
    ASSERT_NE(port_, nullptr);
    port_->deviceModelMask = 0x0001000000000000ull;
  }
  void TearDown() override {
    qvlm::FreePortRecord(port_);
    PlatformTest::TearDown();
  }

  qvlm::PortRecord* port_ = nullptr;
};

}  // namespace prntest
