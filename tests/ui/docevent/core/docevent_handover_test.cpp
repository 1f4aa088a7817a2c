// The hand-over job's devmode: the mark that makes its own document events
// and renderer take it for the hand-over job.
#include <gtest/gtest.h>

#include "framework/description/kwlsingleton.h"
#include "framework/model/devicemodel_plugin.h"
#include "tests/ui/ui_test_support.h"
#include "ui/docevent/core/handoverjob.h"

namespace uitest {
namespace {

class HandOverDevmodeTest : public PluginObjectTest {};

TEST_F(HandOverDevmodeTest, MarkSetsTheCreateJobTypeInThePrivateSection) {
  Start();
  Size();
  std::vector<BYTE> devmode;
  ASSERT_EQ(Default(devmode), S_OK);
  ASSERT_EQ(Qvpf::MarkHandOverDevmode(Printer(), devmode, 1), S_OK);
  Qvpf::CDeviceModel_PlugIn model(Description(), Section(devmode), Printer());
  const char* option = nullptr;
  ASSERT_EQ(model.GetOption("DocEventCreateJobType", &option), S_OK);
  EXPECT_STREQ(option, "1");
  // A devmode without a private section cannot be marked.
  std::vector<BYTE> bare(devmode.begin(), devmode.begin() + sizeof(DEVMODEW));
  reinterpret_cast<DEVMODEW*>(bare.data())->dmDriverExtra = 0;
  EXPECT_EQ(Qvpf::MarkHandOverDevmode(Printer(), bare, 1), E_FAIL);
}

}  // namespace
}  // namespace uitest
