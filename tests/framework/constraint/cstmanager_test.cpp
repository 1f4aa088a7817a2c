// The engine over the real device-model manager: the sample's arrays read
// through the view, the option filters of the feature objects once the
// macro evaluator is installed, and macros that come back through the
// manager's own "@" expansion.
#include <gtest/gtest.h>

#include "framework/constraint/constraintlist.h"
#include "framework/constraint/cstdmm.h"
#include "framework/constraint/cstmacro.h"
#include "framework/constraint/cstsyntax.h"
#include "framework/description/kwlaccess.h"
#include "framework/feature/optionmacro.h"
#include "tests/framework/constraint/cst_test_support.h"
#include "tests/framework/manager/manager_fixture.h"

namespace {

class CstManagerTest : public mgrtest::ManagerTest {
 protected:
  void SetUp() override {
    mgrtest::ManagerTest::SetUp();
    before_ = Qvpf::GetOptionMacroEvaluator();
  }
  void TearDown() override {
    Qvpf::SetOptionMacroEvaluator(before_);
    mgrtest::ManagerTest::TearDown();
  }
  Qvpf::OptionMacroEvaluator before_ = nullptr;
};

TEST_F(CstManagerTest, SampleArraysReadTheManagersSettings) {
  Qvpf::CDeviceModelMgr manager;
  HandOver(manager);
  ASSERT_EQ(manager.Initialize(true), S_OK);
  Qvpf::CKWLAccess access(Description());
  Qvpf::CCstDMM view(&manager);
  std::vector<std::unique_ptr<Qvpf::CConstraintsArray>> arrays;
  csttest::DebugCapture capture;
  Qvpf::LoadConstraintsArrays(&access, &view, "*ConstraintsArray:", arrays);
  EXPECT_TRUE(capture.Lines().empty()) << csttest::Join(capture.Lines());
  ASSERT_FALSE(arrays.empty());

  EXPECT_TRUE(view.IsFeatureKnown("PaperSize"));
  EXPECT_FALSE(view.IsFeatureKnown("Printing"));
  std::string paper;
  ASSERT_EQ(view.GetOption("PaperSize", paper), S_OK);
  EXPECT_EQ(paper, "Letter");

  // The custom size comes from the bypass tray; the paper size read
  // through the view is the pending one.
  Qvpf::CWhyCstInfo why;
  view.SetOption("PaperSize", "SpecifySize");
  for (const auto& array : arrays) array->Evaluate(nullptr, 0, "PaperSize", "SpecifySize", why);
  EXPECT_EQ(why.GetKind(), 1);
  EXPECT_EQ(csttest::Settings(why.GetSolutions()), "InputBin=BypassTray/1");
  why.Clear();
  view.SetOption("PaperSize", "B4");
  for (const auto& array : arrays) array->Evaluate(nullptr, 0, "PaperSize", "B4", why);
  EXPECT_EQ(why.GetKind(), 0);
  view.ClearOverrides();
}

TEST_F(CstManagerTest, InstalledEvaluatorFiltersOptionLists) {
  auto description = Describe(R"(
*Feature: Tray
{
  *DefaultOption: A
  *Option: A
  *Option: B
  *Option: C
}
*ConstraintMacro: CM_Tray
{
  *Return: LIST(C,A)
}
)");
  Qvpf::InstallConstraintMacroEvaluator();
  Qvpf::CDeviceModelMgr manager;
  HandOver(manager, description.get());
  ASSERT_EQ(manager.Initialize(true), S_OK);
  std::vector<std::string> options;
  ASSERT_EQ(manager.GetOptionNames("Tray", options, 0), S_OK);
  EXPECT_EQ(options, (std::vector<std::string>{"A", "C"}));
}

// A "$" switch whose global is the macro itself: the manager expands the
// global's "@" value through the same evaluator, which used to recurse
// without end. The nesting limit stops it; the global is answered
// unexpanded.
TEST_F(CstManagerTest, GlobalThatExpandsToItsOwnMacroStops) {
  auto description = Describe(R"(
*Loop: @GlobalLoop
*Feature: Tray
{
  *DefaultOption: A
  *Option: A
}
*ConstraintMacro: GlobalLoop
{
  *Switch: $Loop
  {
    *Case: X
    {
      *Return: LIST(Y)
    }
  }
}
)");
  Qvpf::InstallConstraintMacroEvaluator();
  Qvpf::CDeviceModelMgr manager;
  HandOver(manager, description.get());
  ASSERT_EQ(manager.Initialize(true), S_OK);
  csttest::DebugCapture capture;
  std::string value;
  EXPECT_EQ(manager.GetGlobalAttributeString("*Loop:", value), S_OK);
  EXPECT_EQ(value, "@GlobalLoop");
  EXPECT_EQ(Qvpf::CCstNestingGuard::CurrentDepth(), 0);
  ASSERT_EQ(capture.Lines().size(), 1u);
  EXPECT_NE(capture.Lines()[0].find("nesting deeper than 32"), std::string::npos);
  Qvpf::OptionList options;
  EXPECT_FALSE(Qvpf::EvaluateMacroExpression(description.get(), &manager, "@GlobalLoop", "", options));
}

}  // namespace
