// The feature-mapping adapters over small descriptions, through the
// settings manager as the session reaches them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/ui/settingsif/ddmadapter_fixture.h"
#include "tests/ui/settingsif/settingsif_fixture.h"
#include "ui/settingsif/ddmadpt_featuremap.h"

namespace ddmtest {
namespace {

// Writes and reads numbered settings through a manager and compares them with the option names
// that the description's features then hold. Each test builds a small description whose first
// listed option is the default, so the first read shows how that option maps to a number. Write
// changes options, Option shows them by name, and Read turns them back into a number. The same
// features are also put under other page description languages or model codes, because these
// decide whether a setting exists and which numbers it uses. State lives in the manager, so the
// steps within a test build on one another.
class DdmFeatureMapTest : public DdmTextTest {
 protected:
  int32_t Read(Qvpf::CDeviceModelMgrDdm& manager, WORD id, HRESULT expected = S_OK) {
    // No mapping here yields -99, so getting it back shows that the call stored nothing, even when
    // it returned S_OK.
    int32_t value = -99;
    EXPECT_EQ(manager.GetDdmInt(PublicDevmode(), sizeof(DEVMODEW), id, &value), expected) << id;
    return value;
  }
  HRESULT Write(Qvpf::CDeviceModelMgrDdm& manager, WORD id, int32_t value) {
    return manager.SetDdmInt(PublicDevmode(), sizeof(DEVMODEW), id, value);
  }
  static std::vector<int32_t> Values(Qvpf::CDeviceModelMgrDdm& manager, WORD id) {
    std::vector<int32_t> values;
    // An empty list still counts as success; settings that cannot list values are tested by
    // calling EnumDdmValues directly.
    EXPECT_TRUE(manager.EnumDdmValues(id, values)) << id;
    return values;
  }
};

TEST_F(DdmFeatureMapTest, ColourManagementModeOnQdnModels) {
  const std::string modes = Feature("GraphicsMode", {"Expert", "General", "Other"}) +
                            Feature("ImageAdjustmentMode", {"ICMAdjustment", "CMSAdjustment",
                                                            "ComplementaryColorConversion", "Other"});
  auto manager = Make(PdlKind("QDN") + modes);
  // Two features make up one number: with "ICMAdjustment", "Expert" reads as 3 and "General" as 2.
  EXPECT_EQ(Read(*manager, 293), 3);
  ASSERT_EQ(Write(*manager, 293, 2), S_OK);
  EXPECT_EQ(Option(*manager, "GraphicsMode"), "General");
  EXPECT_EQ(Option(*manager, "ImageAdjustmentMode"), "ICMAdjustment");
  EXPECT_EQ(Read(*manager, 293), 2);
  ASSERT_EQ(Write(*manager, 293, 4), S_OK);
  EXPECT_EQ(Option(*manager, "GraphicsMode"), "Expert");
  EXPECT_EQ(Read(*manager, 293), 4);
  ASSERT_EQ(Write(*manager, 293, 1), S_OK);
  EXPECT_EQ(Read(*manager, 293), 1);
  // A number outside 1 to 4 is not refused; it falls back to "General".
  ASSERT_EQ(Write(*manager, 293, 9), S_OK);
  EXPECT_EQ(Option(*manager, "GraphicsMode"), "General");
  // Options outside the mapping answer S_OK without a value.
  ASSERT_EQ(manager->SetOptionString("GraphicsMode", "Other"), S_OK);
  EXPECT_EQ(Read(*manager, 293), -99);
  EXPECT_EQ(Values(*manager, 293), (std::vector<int32_t>{1, 2, 3, 4}));
  // Only "QDN" models have the setting.
  auto pcl = Make(PdlKind("PCL") + modes);
  Read(*pcl, 293, E_FAIL);
  auto without = Make(PdlKind("QDN"));
  // The language alone is not enough: without the two features the read fails.
  Read(*without, 293, E_FAIL);
}

TEST_F(DdmFeatureMapTest, DensityLevelsAreOneBitEachInTheirByte) {
  auto manager = Make(PdlKind("PCL") + Feature("MiddleDensity_Magenta", {"-1", "0", "2", "-3", "3"}) +
                      Feature("LowDensity_Black", {"3", "0"}) + Feature("HighDensity_Cyan", {"-3"}));
  // Levels -3 to 3 are bits 0 to 6, moved up by 0, 8 or 16 for low, middle and high density. Level
  // -1 is bit 2, so as a middle density it reads as 4 << 8 = 0x400.
  EXPECT_EQ(Read(*manager, 396), 0x400);
  EXPECT_EQ(Read(*manager, 401), 0x40);
  EXPECT_EQ(Read(*manager, 394), 0x10000);
  ASSERT_EQ(Write(*manager, 396, 0x2000), S_OK);
  EXPECT_EQ(Option(*manager, "MiddleDensity_Magenta"), "2");
  // The middle byte is 0x0C, which matches no single level, so the write succeeds with level 0,
  // read back as 0x800.
  ASSERT_EQ(Write(*manager, 396, 0x0C00), S_OK);  // two bits
  EXPECT_EQ(Option(*manager, "MiddleDensity_Magenta"), "0");
  EXPECT_EQ(Read(*manager, 396), 0x800);
  ASSERT_EQ(Write(*manager, 396, 0x100), S_OK);
  EXPECT_EQ(Option(*manager, "MiddleDensity_Magenta"), "-3");
  ASSERT_EQ(Write(*manager, 396, 0x4000), S_OK);
  EXPECT_EQ(Option(*manager, "MiddleDensity_Magenta"), "3");
  // Identifier 401 looks at the low byte, which is 0 in 0x4000, so level 0 is chosen here too.
  ASSERT_EQ(Write(*manager, 401, 0x4000), S_OK);  // a middle bit on a low density
  EXPECT_EQ(Option(*manager, "LowDensity_Black"), "0");
  Read(*manager, 392, E_FAIL);  // no such feature
  // The list is fixed and ignores the options declared: "LowDensity_Black" has just two of these
  // seven levels, and no feature here serves 403.
  EXPECT_EQ(Values(*manager, 401), (std::vector<int32_t>{1, 2, 4, 8, 16, 32, 64}));
  EXPECT_EQ(Values(*manager, 403), (std::vector<int32_t>{0x10000, 0x20000, 0x40000, 0x80000, 0x100000, 0x200000,
                                                         0x400000}));

  // A level the density feature does not name reads as 0, however long.
  Qvpf::CDdmAdpt_FixedQuality adapter(manager.get(), Qvpf::kDdmInteger, 4);
  // The long numbers catch parsing that wraps at 32 bits: -4294967295 would become 1 and read as
  // 0x1000, and -4294967297 would become -1 and read as 0x400. Level 0 gives 0x800.
  for (const char* option : {"4", "-4", "99999999999", "-4294967295", "-4294967297", "x"}) {
    auto odd = Make(PdlKind("PCL") + Feature("MiddleDensity_Cyan", {option}));
    Qvpf::CDdmAdpt_FixedQuality oddAdapter(odd.get(), Qvpf::kDdmInteger, 4);
    int32_t value = 0;
    ASSERT_EQ(oddAdapter.GetInt(PublicDevmode(), sizeof(DEVMODEW), 393, &value), S_OK) << option;
    EXPECT_EQ(value, 0x800) << option;
  }
  int32_t value = 0;
  // 404 and 391 lie just outside the density identifiers on either side, and both fail.
  EXPECT_EQ(adapter.GetInt(PublicDevmode(), sizeof(DEVMODEW), 404, &value), E_FAIL);
  EXPECT_EQ(adapter.SetInt(PublicDevmode(), sizeof(DEVMODEW), 391, 8), E_FAIL);
  int shift = -1;
  std::string feature = "old";
  adapter.LookUpDensityFeature(399, &shift, feature);
  EXPECT_EQ(feature, "MiddleDensity_Yellow");
  EXPECT_EQ(shift, 8);
  // An unknown identifier empties the name, so the result of the lookup before it cannot be
  // mistaken for its own.
  adapter.LookUpDensityFeature(404, &shift, feature);
  EXPECT_EQ(feature, "");
}

TEST_F(DdmFeatureMapTest, StampScaleInTenths) {
  const std::string scale =
      "*Feature: wmScale\n{\n *OEMDataType: PRINTERDATA\n *InputType: Integer\n *DataType: DWORD\n"
      " *DefaultOption: 150\n}\n";
  auto manager = Make(PdlKind("PCL") + scale);
  EXPECT_EQ(Read(*manager, 1856), 1500);
  // The last digit is dropped, not rounded: 1234 is stored as "123" and comes back as 1230.
  ASSERT_EQ(Write(*manager, 1856, 1234), S_OK);
  EXPECT_EQ(Option(*manager, "wmScale"), "123");
  EXPECT_EQ(Read(*manager, 1856), 1230);
  std::vector<int32_t> values;
  EXPECT_FALSE(manager->EnumDdmValues(1856, values));
  Read(*Make(PdlKind("PCL")), 1856, E_FAIL);
}

TEST_F(DdmFeatureMapTest, PageCompositionHasNoPosterOnPostScript) {
  const std::string layout =
      Feature("PageLayout", {"None", "Booklet", "Poster", "Other"}) + Feature("BookletLayout", {"Off", "On"});
  auto ps = Make(PdlKind("PS") + layout);
  EXPECT_EQ(Read(*ps, 321), 0);
  // One number sets two features: the booklet needs "PageLayout" and "BookletLayout" to change
  // together.
  ASSERT_EQ(Write(*ps, 321, 2), S_OK);
  EXPECT_EQ(Option(*ps, "PageLayout"), "Booklet");
  EXPECT_EQ(Option(*ps, "BookletLayout"), "On");
  EXPECT_EQ(Read(*ps, 321), 2);
  // The poster is refused before anything is written, so both features keep their booklet options.
  EXPECT_EQ(Write(*ps, 321, 1), E_FAIL);
  EXPECT_EQ(Option(*ps, "PageLayout"), "Booklet");
  EXPECT_EQ(Option(*ps, "BookletLayout"), "On");
  // Unlike the poster, an unknown number is accepted and resets both features.
  ASSERT_EQ(Write(*ps, 321, 7), S_OK);
  EXPECT_EQ(Option(*ps, "PageLayout"), "None");
  EXPECT_EQ(Option(*ps, "BookletLayout"), "Off");
  EXPECT_EQ(Values(*ps, 321), (std::vector<int32_t>{0, 2}));
  ASSERT_EQ(ps->SetOptionString("PageLayout", "Other"), S_OK);
  // An option outside the mapping reads as 0 here, whereas identifier 293 leaves the caller's
  // value alone.
  EXPECT_EQ(Read(*ps, 321), 0);

  auto qdn = Make(PdlKind("QDN") + layout);
  ASSERT_EQ(Write(*qdn, 321, 1), S_OK);
  EXPECT_EQ(Option(*qdn, "PageLayout"), "Poster");
  EXPECT_EQ(Read(*qdn, 321), 1);
  // The poster's 1 comes last, after the values that are there without it.
  EXPECT_EQ(Values(*qdn, 321), (std::vector<int32_t>{0, 2, 1}));
  // Without a language there is no poster either.
  auto none = Make(layout);
  EXPECT_EQ(Write(*none, 321, 1), E_FAIL);
  EXPECT_EQ(Values(*none, 321), (std::vector<int32_t>{0, 2}));
}

// The gradation and the mixed-page orientation, on ordinary models and on
// models of the group, whose values are inverted.
TEST_F(DdmFeatureMapTest, TheModelGroupInvertsGradationAndOrientation) {
  const std::string features =
      Feature("GradationCorrection", {"On", "Off"}) + Feature("MixPageOrientation", {"Landscape", "Portrait"});
  struct Case {
    const char* modelId;
    bool group;
  };
  // The code's low four bits do not count, so 0x7C3 belongs to the group as 0x7C0. Decimal 2048 is
  // 0x800, also in the group, while text that is not a number leaves the model outside it.
  for (const Case& c : {Case{"0x7C3", true}, Case{"0x900", false}, Case{"2048", true}, Case{"QVP4510", false}}) {
    SCOPED_TRACE(c.modelId);
    auto manager = Make(std::string("*ModelID: ") + c.modelId + "\n" + PdlKind("PCL") +
                        features);
    EXPECT_EQ(Read(*manager, 1366), c.group ? 0 : 1);
    // Just the number for "Landscape" depends on the group, 0 instead of 2; "Portrait" is 1 on
    // both kinds of model.
    EXPECT_EQ(Read(*manager, 328), c.group ? 0 : 2);
    // The same number chooses opposite options: 1 is "On" on ordinary models and "Off" in the
    // group.
    ASSERT_EQ(Write(*manager, 1366, 1), S_OK);
    EXPECT_EQ(Option(*manager, "GradationCorrection"), c.group ? "Off" : "On");
    ASSERT_EQ(Write(*manager, 1366, 0), S_OK);
    EXPECT_EQ(Option(*manager, "GradationCorrection"), c.group ? "On" : "Off");
    ASSERT_EQ(Write(*manager, 328, 1), S_OK);
    EXPECT_EQ(Option(*manager, "MixPageOrientation"), "Portrait");
    EXPECT_EQ(Read(*manager, 328), 1);
    ASSERT_EQ(Write(*manager, 328, c.group ? 0 : 2), S_OK);
    EXPECT_EQ(Option(*manager, "MixPageOrientation"), "Landscape");
    EXPECT_EQ(Values(*manager, 1366), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(Values(*manager, 328), (std::vector<int32_t>{c.group ? 0 : 2, 1}));
  }
  // Without "*ModelID:" the orientation lists nothing; an unreadable
  // feature fails.
  auto bare = Make(PdlKind("PCL"));
  EXPECT_TRUE(Values(*bare, 328).empty());
  Read(*bare, 328, E_FAIL);
  Read(*bare, 1366, E_FAIL);
  // PostScript models have no gradation setting.
  Read(*Make(PdlKind("PS") + features), 1366, E_FAIL);
}

}  // namespace
}  // namespace ddmtest
