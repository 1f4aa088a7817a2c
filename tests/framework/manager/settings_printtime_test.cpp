// The manager's own constraint handler and the print-time check: the
// handler made on first need through the installed factories, the
// enabled-state questions, "OutputBin" from the output-bin rules, the
// "Printing" = "START" solutions and how they are applied.
#include <string>
#include <vector>

#include "framework/datamgr/cstinterface.h"
#include "framework/manager/managerparts.h"
#include "tests/framework/datamgr/fake_cst_handler.h"
#include "tests/framework/manager/manager_fixture.h"

namespace mgrtest {
namespace {

using Qvpf::CDeviceModelMgr;
using prntest::FakeCstHandler;

// What the factories make: handlers configured by the running test.
struct Made {
  FakeCstHandler* handler = nullptr;
  std::vector<FakeCstHandler::Pair> binRequests;  // what the output-bin handler was asked (it is gone after use)
  std::vector<std::pair<std::string, std::string>> binPairs;  // the output-bin rules' answer
  bool makeOutputBin = true;
  int handlersMade = 0;
  int destroyed = 0;
  Qvpf::CDeviceDescription_PlugIn* description = nullptr;
  Qvpf::ICstHandler* outputBinBase = nullptr;
  FakeCstHandler prototype;  // finalSets and kinds copied into each new handler
};
Made* g_made = nullptr;

Qvpf::ICstHandler* MakeHandler(Qvpf::CDeviceDescription_PlugIn* description, CDeviceModelMgr&) {
  auto* handler = new FakeCstHandler(&g_made->destroyed);
  handler->finalSets = g_made->prototype.finalSets;
  handler->kinds = g_made->prototype.kinds;
  handler->resolveAnswer = g_made->prototype.resolveAnswer;
  g_made->handler = handler;
  g_made->description = description;
  ++g_made->handlersMade;
  return handler;
}

Qvpf::ICstHandler* MakeOutputBinHandler(Qvpf::ICstHandler* base, CDeviceModelMgr&) {
  if (!g_made->makeOutputBin) return nullptr;
  auto* handler = new FakeCstHandler(&g_made->destroyed);
  handler->finalSets[{"", ""}] = g_made->binPairs;
  handler->resolvedLog = &g_made->binRequests;
  g_made->outputBinBase = base;
  return handler;
}

class PrintTimeTest : public ManagerTest {
 protected:
  void SetUp() override {
    ManagerTest::SetUp();
    g_made = &made_;
    previous_ = Qvpf::SetManagerCstFactories({&MakeHandler, &MakeOutputBinHandler});
    // A core setting without a feature object, for the "%" rule.
    auto features = prntest::FakeCoreHelper::SampleFeatures();
    features.push_back({"%Quality", {"Draft", "Fine"}, ""});
    core_.SetFeatures(features);
  }
  void TearDown() override {
    Qvpf::SetManagerCstFactories(previous_);
    g_made = nullptr;
    ManagerTest::TearDown();
  }

  void Start(CDeviceModelMgr& manager) {
    HandOver(manager);
    ASSERT_EQ(manager.Initialize(false), S_OK);
  }

  Made made_;
  Qvpf::ManagerCstFactories previous_;
};

TEST_F(PrintTimeTest, PrintingStartSolutionsAreAppliedByName) {
  made_.prototype.finalSets[{"Printing", "START"}] = {
      {"Printing", "START"}, {"Resolution", "DPI600"}, {"HeaderFooterPosition", "Top"}, {"Quality", "Fine"}};
  made_.binPairs = {{"OutputBin", "SideTray"}};
  CDeviceModelMgr manager;
  Start(manager);
  ASSERT_EQ(manager.SetOptionString("Resolution", "DPI1200"), S_OK);
  ASSERT_EQ(manager.SetOptionString("HeaderFooterPosition", "Bottom"), S_OK);

  EXPECT_TRUE(manager.RunPrintTimeConstraints());
  EXPECT_EQ(manager.GetSettingsOccasion(), 4);
  ASSERT_NE(made_.handler, nullptr);
  // The output-bin rules over the manager's handler, asked with empty
  // names, then "Printing" = "START".
  EXPECT_EQ(made_.outputBinBase, made_.handler);
  EXPECT_EQ(made_.binRequests, (std::vector<FakeCstHandler::Pair>{{"", ""}}));
  EXPECT_EQ(made_.handler->resolved, (std::vector<FakeCstHandler::Pair>{{"Printing", "START"}}));
  EXPECT_EQ(made_.destroyed, 1);  // the output-bin handler, after use
  EXPECT_EQ(Option(manager, "OutputBin"), "SideTray");
  // Description features under their own names (renamed
  // "%HeaderFooterPosition" it would go to the core, which refuses it); a
  // core setting without a feature object with "%" in front.
  EXPECT_EQ(Option(manager, "Resolution"), "DPI600");
  EXPECT_EQ(Option(manager, "HeaderFooterPosition"), "Top");
  EXPECT_EQ(core_.Current("%Quality"), "Fine");
  EXPECT_EQ(made_.description, Description());
}

TEST_F(PrintTimeTest, ApplyLeavesTheCallersSetAsItWas) {
  CDeviceModelMgr manager;
  Start(manager);
  Qvpf::CFinalSolutionsInfo solutions;
  solutions.AddSolution("HeaderFooterPosition", "Bottom");
  solutions.AddSolution("Quality", "Draft");
  solutions.AddSolution("%Quality", "Fine");
  const auto before = solutions.GetSolutions();
  EXPECT_TRUE(manager.ApplyFinalSolutions(solutions));
  EXPECT_EQ(solutions.GetSolutions(), before);
  EXPECT_EQ(Option(manager, "HeaderFooterPosition"), "Bottom");
  EXPECT_EQ(core_.Current("%Quality"), "Fine");  // the "%" pair came last

  struct Case {
    const char* feature;
    const char* name;
  };
  for (const Case& c : {Case{"PaperSize", "PaperSize"}, Case{"PageSize", "PageSize"}, Case{"Resolution", "Resolution"},
                        Case{"Copies", "Copies"}, Case{"JobNumber", "JobNumber"}, Case{"PSMemory", "%PSMemory"},
                        Case{"%PSMemory", "%PSMemory"}}) {
    EXPECT_EQ(manager.PrintTimeSettingName(c.feature), c.name) << c.feature;
  }
}

TEST_F(PrintTimeTest, MoreThanOneOutputBinStopsTheCheck) {
  made_.binPairs = {{"OutputBin", "SideTray"}, {"Staple", "On"}};
  CDeviceModelMgr manager;
  Start(manager);
  Qvpf::CFinalSolutionsInfo solutions;
  solutions.AddSolution("Kept", "X");
  EXPECT_FALSE(manager.CollectPrintingStartSolutions(solutions));
  EXPECT_TRUE(made_.handler->resolved.empty());
  EXPECT_EQ(solutions.GetSolutions().size(), 1u);
  EXPECT_EQ(Option(manager, "OutputBin"), "Auto");
  EXPECT_FALSE(manager.RunPrintTimeConstraints());
}

// Without output-bin rules the bin stays; a refused resolution still hands
// over its pairs; the handler is made once and kept.
TEST_F(PrintTimeTest, WithoutOutputBinRulesAndWithRefusal) {
  made_.makeOutputBin = false;
  made_.prototype.resolveAnswer = false;
  made_.prototype.finalSets[{"Printing", "START"}] = {{"HeaderFooterPosition", "Top"}};
  CDeviceModelMgr manager;
  Start(manager);
  Qvpf::CFinalSolutionsInfo solutions;
  EXPECT_TRUE(manager.CollectPrintingStartSolutions(solutions));
  EXPECT_EQ(solutions.GetSolutions().size(), 1u);
  EXPECT_TRUE(manager.RunPrintTimeConstraints());
  EXPECT_EQ(Option(manager, "HeaderFooterPosition"), "Top");
  EXPECT_EQ(made_.handlersMade, 1);
}

// Without factories the manager makes the library's own handlers, which
// run the sample's rules for "Printing" = "START".
TEST_F(PrintTimeTest, TheLibrarysOwnHandlersRunTheSampleRules) {
  Qvpf::SetManagerCstFactories({});
  CDeviceModelMgr manager;
  Start(manager);
  Qvpf::CFinalSolutionsInfo solutions;
  ASSERT_TRUE(manager.CollectPrintingStartSolutions(solutions));
  EXPECT_TRUE(solutions.ContainsSolution("Printing", "START"));
  EXPECT_TRUE(manager.RunPrintTimeConstraints());
  EXPECT_TRUE(manager.RefreshConstraints());
  EXPECT_EQ(manager.GetSettingsOccasion(), 4);  // the print-time load happened
}

class StopAtCheck : public CDeviceModelMgr {
 public:
  int32_t PrePrintTimeCheck() override { return 1; }
};

TEST_F(PrintTimeTest, PrePrintTimeCheckStopsBeforeResolving) {
  StopAtCheck manager;
  Start(manager);
  EXPECT_FALSE(manager.RunPrintTimeConstraints());
  EXPECT_EQ(made_.handler, nullptr);
}

TEST_F(PrintTimeTest, EnabledStateFromTheManagersHandler) {
  made_.prototype.kinds = {{"Checked", 7}, {"Dimmed", 8}, {"Hidden", 9}};
  int destroyed = 0;
  {
    CDeviceModelMgr manager;
    Start(manager);
    EXPECT_TRUE(manager.IsFeatureEnabled("Checked"));
    EXPECT_EQ(made_.handler->refreshes, 1);
    EXPECT_FALSE(manager.IsFeatureEnabled("Dimmed"));
    EXPECT_FALSE(manager.IsFeatureEnabled("Hidden"));
    EXPECT_TRUE(manager.IsFeatureEnabled("Free"));
    EXPECT_EQ(made_.handler->refreshes, 1);  // an existing handler is not refreshed
    EXPECT_TRUE(manager.RefreshConstraints());
    EXPECT_EQ(made_.handler->refreshes, 2);
    EXPECT_EQ(made_.handlersMade, 1);
    destroyed = made_.destroyed;
  }
  EXPECT_EQ(destroyed, 0);
  EXPECT_EQ(made_.destroyed, 1);  // deleted with the manager
}

}  // namespace
}  // namespace mgrtest
