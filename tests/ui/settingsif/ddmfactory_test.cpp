// The factory's registration tables: order, conditions on the page
// description language and the model code.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/ui/settingsif/settingsif_fixture.h"
#include "ui/settingsif/ddmadapterfactory.h"

namespace ddmtest {
namespace {

// The always-registered classes are rows 1 to 44 (one of the two tray
// module classes); the conditional ones follow in their own order.
TEST(DdmFactoryTest, PlanFollowsTheConditionsOfEachRow) {
  const std::vector<std::string_view> ps = Qvpf::DdmAdapterPlan(0, "PS");
  const std::vector<std::string_view> qdn = Qvpf::DdmAdapterPlan(0, "QDN");
  const std::vector<std::string_view> pcl = Qvpf::DdmAdapterPlan(0, "PCL");
  ASSERT_EQ(ps.size(), 44u + 4u);
  ASSERT_EQ(qdn.size(), 44u + 9u + 1u + 1u);
  ASSERT_EQ(pcl.size(), 44u + 9u + 2u + 1u);
  EXPECT_EQ(ps.front(), "CDdmAdapter_SimpleMap");
  EXPECT_EQ(ps[43], "CDdmAdpt_MixPageOrientation");
  EXPECT_EQ(std::vector<std::string_view>(ps.begin() + 44, ps.end()),
            (std::vector<std::string_view>{"CDdmAdpt_SeparatorOptions", "CDdmAdpt_CenterMargin",
                                           "CDdmAdpt_OutputPaperSize_PS", "CDdmAdpt_NegativeImage"}));
  EXPECT_EQ(qdn[44], "CDdmAdpt_OutputPaperSize");
  EXPECT_EQ(qdn[52], "CDdmAdpt_GradationEnhance");
  EXPECT_EQ(qdn[53], "CDdmAdpt_ICMMode");
  EXPECT_EQ(qdn.back(), "CDdmAdpt_RequisiteFeatures");
  EXPECT_EQ(pcl[53], "CDdmAdpt_SeparatorOptions");
  // "KTVN" shares the separator and centre-margin rows. The comparison
  // keeps case: "ps" is a language other than PostScript.
  EXPECT_EQ(Qvpf::DdmAdapterPlan(0, "KTVN"), pcl);
  EXPECT_EQ(Qvpf::DdmAdapterPlan(0, "ps").size(), 44u + 9u + 1u);

  // The tray module: the model group's class for codes whose low four bits
  // are cleared first.
  EXPECT_EQ(ps[36], "CDdmAdpt_TrayModuleSelect");
  for (DWORD code : {0x7B0u, 0x7C0u, 0x7D0u, 0x860u})
    EXPECT_EQ(Qvpf::DdmAdapterPlan(code, "PS")[36], "CDdmAdpt_TrayModuleSelect_Model") << code;
  EXPECT_EQ(Qvpf::DdmAdapterPlan(0x7A0, "PS")[36], "CDdmAdpt_TrayModuleSelect");
}

TEST_F(DdmTextTest, ModelCodeClearsItsLowBits) {
  struct Case {
    const char* modelId;  // null: no "*ModelID:"
    DWORD code;
  };
  const Case cases[] = {{"0x7B5", 0x7B0}, {"1973", 0x7B0}, {"0X860", 0x860}, {"QVC4510", 0}, {nullptr, 0}};
  for (const Case& c : cases) {
    const std::string head = c.modelId ? std::string("*ModelID: ") + c.modelId + "\n" : std::string();
    auto manager = Make(head + PdlKind("PS"));
    EXPECT_EQ(Qvpf::DdmModelCode(*manager), c.code) << (c.modelId ? c.modelId : "none");
  }
}

}  // namespace
}  // namespace ddmtest
