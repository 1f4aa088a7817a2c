// The finishing-position adapters through the settings manager, over small
// descriptions. Identifiers 342 and 343 (mixed-size finishing) and 267, 7
// and 295 (the margin) are either the description's own, so that the test
// sees what is handed to them, or their adapters'.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ui/settingsif/ddmadapter_fixture.h"
#include "tests/ui/settingsif/settingsif_fixture.h"

namespace ddmtest {
namespace {

class DdmFinishingTest : public DdmAdapterTest {
 protected:
  static std::string Finishing(bool fourStaples = true) {
    std::vector<std::string> counts{"Off", "Staple1", "Staple2", "Odd"};
    if (fourStaples) counts.insert(counts.begin() + 3, "Staple4");
    return PdlKind("PCL") + Feature("StapleInMenu", counts) +
           Feature("1Staple", {"P_TL_L_TL", "P_TL_L_TR", "P_TR_L_BR", "P_BR_L_BL", "P_BL_L_TL", "P_X"}) +
           Feature("2Staple", {"P_L_L_T", "P_T_L_R", "P_B_L_L", "P_R_L_B", "P_X"}) +
           Feature("PunchHoleInMenu", {"None", "2Hole", "CoilPunch", "CoilPunchTab"}) +
           Feature("EnableMixSizePrint", {"False", "True"});
  }
};

struct StapleCase {
  int32_t code;
  const char* count;
  const char* feature;
  const char* position;
};

constexpr StapleCase kStapleCases[] = {
    {774, "Staple1", "1Staple", "P_TL_L_TL"},  {259, "Staple1", "1Staple", "P_TL_L_TR"},
    {260, "Staple1", "1Staple", "P_TR_L_BR"},  {516, "Staple1", "1Staple", "P_BR_L_BL"},
    {515, "Staple1", "1Staple", "P_BL_L_TL"},  {257, "Staple2", "2Staple", "P_T_L_R"},
    {514, "Staple2", "2Staple", "P_B_L_L"},    {771, "Staple2", "2Staple", "P_L_L_T"},
    {1028, "Staple2", "2Staple", "P_R_L_B"},   {2313, "Staple4", "2Staple", "P_T_L_R"},
    {2570, "Staple4", "2Staple", "P_B_L_L"},   {2827, "Staple4", "2Staple", "P_L_L_T"},
    {3084, "Staple4", "2Staple", "P_R_L_B"},
};

TEST_F(DdmFinishingTest, StapleCodesNameCountAndPosition) {
  manager_ = Make(Finishing());
  for (const StapleCase& c : kStapleCases) {
    ASSERT_EQ(Set(326, c.code), S_OK) << c.code;
    EXPECT_EQ(Current("StapleInMenu"), c.count) << c.code;
    EXPECT_EQ(Current(c.feature), c.position) << c.code;
    EXPECT_EQ(Read(326), c.code);
  }
  ASSERT_EQ(Set(326, 0), S_OK);
  EXPECT_EQ(Current("StapleInMenu"), "Off");
  EXPECT_EQ(Read(326), 0);

  // A position the table does not list reads as the last of its count.
  Choose("1Staple", "P_X");
  Choose("2Staple", "P_X");
  const std::pair<const char*, int32_t> unlisted[] = {{"Staple1", 516}, {"Staple2", 1028}, {"Staple4", 3084},
                                                      {"Odd", 0}};
  for (const auto& [count, code] : unlisted) {
    Choose("StapleInMenu", count);
    EXPECT_EQ(Read(326), code) << count;
  }
  // An unknown code writes nothing.
  for (const int32_t code : {1, 772, 3085, -1}) EXPECT_EQ(Set(326, code), E_FAIL) << code;
  EXPECT_EQ(Current("StapleInMenu"), "Odd");

  EXPECT_EQ(Values(326), (std::vector<int32_t>{0, 774, 259, 260, 516, 515, 257, 514, 771, 1028, 2313, 2570, 2827,
                                               3084, 1542, 1799}));
  manager_ = Make(Finishing(false));
  EXPECT_EQ(Values(326), (std::vector<int32_t>{0, 774, 259, 260, 516, 515, 257, 514, 771, 1028, 1542, 1799}));
}

// Mixed-size stapling stands before the positions; four staples end it,
// one or two staples leave it as it is.
TEST_F(DdmFinishingTest, MixedSizeStaplingGoesThroughItsIdentifier) {
  manager_ = Make(Finishing() + IntegerId("MixStaple", 342, 0));
  Choose("StapleInMenu", "Staple2");
  for (const auto& [mixed, code] : {std::pair{1, 1542}, std::pair{2, 1799}, std::pair{3, 771}, std::pair{0, 771}}) {
    Choose("MixStaple", std::to_string(mixed).c_str());
    EXPECT_EQ(Read(326), code) << mixed;
  }
  ASSERT_EQ(Set(326, 1799), S_OK);
  EXPECT_EQ(Current("MixStaple"), "2");
  ASSERT_EQ(Set(326, 257), S_OK);
  EXPECT_EQ(Current("MixStaple"), "2");
  EXPECT_EQ(Current("2Staple"), "P_T_L_R");
  ASSERT_EQ(Set(326, 2827), S_OK);
  EXPECT_EQ(Current("MixStaple"), "0");
  EXPECT_EQ(Current("StapleInMenu"), "Staple4");
  EXPECT_EQ(Current("2Staple"), "P_L_L_T");

  // The mixed-size adapter's own view: 1 for one staple, 2 for more.
  manager_ = Make(Finishing());
  Choose("EnableMixSizePrint", "True");
  for (const auto& [count, code] : {std::pair{"Staple1", 1542}, std::pair{"Staple2", 1799}, std::pair{"Staple4", 1799},
                                    std::pair{"Off", 0}}) {
    Choose("StapleInMenu", count);
    EXPECT_EQ(Read(326), code) << count;
  }
  ASSERT_EQ(Set(326, 1542), S_OK);
  EXPECT_EQ(Current("StapleInMenu"), "Staple1");
  // Four staples turn mixed-size stapling off before they are set.
  ASSERT_EQ(Set(326, 3084), S_OK);
  EXPECT_EQ(Current("StapleInMenu"), "Staple4");
  EXPECT_EQ(Current("2Staple"), "P_R_L_B");
}

// The punch edge is the edge of two staples: one feature, "2Staple".
TEST_F(DdmFinishingTest, PunchEdgeSharesTheStapleEdge) {
  manager_ = Make(Finishing());
  Choose("2Staple", "P_R_L_B");
  EXPECT_EQ(Read(344), 0);  // "None" whatever the edge
  ASSERT_EQ(Set(344, 771), S_OK);
  EXPECT_EQ(Current("2Staple"), "P_L_L_T");
  EXPECT_EQ(Current("PunchHoleInMenu"), "None");
  EXPECT_EQ(Read(344), 0);

  Choose("PunchHoleInMenu", "2Hole");
  const std::pair<const char*, int32_t> edges[] = {{"P_L_L_T", 771}, {"P_T_L_R", 257}, {"P_B_L_L", 514},
                                                   {"P_R_L_B", 1028}, {"P_X", -999}};
  for (const auto& [edge, code] : edges) {
    Choose("2Staple", edge);
    EXPECT_EQ(Read(344), code) << edge;
  }
  ASSERT_EQ(Set(326, 257), S_OK);
  EXPECT_EQ(Read(344), 257);
  ASSERT_EQ(Set(344, 0), S_OK);
  EXPECT_EQ(Current("PunchHoleInMenu"), "None");
  EXPECT_EQ(Set(344, 1543), E_FAIL);

  // Mixed-size punching reads 1542; its identifier takes a write and keeps
  // nothing, so writing 1542 succeeds and changes no setting.
  Choose("PunchHoleInMenu", "2Hole");
  Choose("EnableMixSizePrint", "True");
  EXPECT_EQ(Read(344), 1542);
  Choose("EnableMixSizePrint", "False");
  Choose("2Staple", "P_B_L_L");
  ASSERT_EQ(Set(344, 1542), S_OK);
  EXPECT_EQ(Current("PunchHoleInMenu"), "2Hole");
  EXPECT_EQ(Current("EnableMixSizePrint"), "False");
  EXPECT_EQ(Read(344), 514);
  EXPECT_EQ(Values(344), (std::vector<int32_t>{0, 257, 514, 771, 1028, 1542}));
}

// The margin edge folds identifier 267's code; writing picks the code by
// identifiers 7 and 295.
TEST_F(DdmFinishingTest, MarginEdgeFoldsItsCode) {
  manager_ = Make(PdlKind("PCL") + IntegerId("MarginCode", 267, 0) + IntegerId("MarginKind", 7, 1) +
                  IntegerId("MarginSide", 295, 1));
  const int32_t folded[] = {0, 3, 4, 3, 2, 1, 1, 4, 2};
  for (int32_t code = 0; code <= 8; ++code) {
    Choose("MarginCode", std::to_string(code).c_str());
    EXPECT_EQ(Read(325), folded[code]) << code;
  }
  for (const char* code : {"9", "100"}) {
    Choose("MarginCode", code);
    EXPECT_EQ(Read(325), -999) << code;
  }

  struct Case {
    int32_t kind;  // identifier 7
    int32_t side;  // identifier 295
    int32_t codes[4];  // of edges 1 to 4
  };
  const Case cases[] = {{1, 1, {6, 8, 1, 2}}, {1, 16, {6, 8, 1, 2}}, {1, 8, {5, 4, 3, 7}},
                        {2, 4, {5, 4, 3, 7}}, {2, 2, {6, 8, 1, 2}},  {2, 32, {6, 8, 1, 2}}};
  for (const Case& c : cases) {
    Choose("MarginKind", std::to_string(c.kind).c_str());
    Choose("MarginSide", std::to_string(c.side).c_str());
    for (int32_t edge = 1; edge <= 4; ++edge) {
      ASSERT_EQ(Set(325, edge), S_OK) << c.kind << " " << c.side << " " << edge;
      EXPECT_EQ(Current("MarginCode"), std::to_string(c.codes[edge - 1])) << c.kind << " " << c.side << " " << edge;
      EXPECT_EQ(Read(325), edge);
    }
  }
  // No rule for these values: the code stays, and edge 0 still clears it.
  for (const auto& [kind, side] : {std::pair{1, 6}, std::pair{3, 1}, std::pair{0, 99}}) {
    Choose("MarginKind", std::to_string(kind).c_str());
    Choose("MarginSide", std::to_string(side).c_str());
    for (int32_t edge = 1; edge <= 4; ++edge) EXPECT_EQ(Set(325, edge), E_FAIL) << kind << " " << side << " " << edge;
    EXPECT_EQ(Current("MarginCode"), "2");
  }
  for (const int32_t edge : {5, -1, 99}) EXPECT_EQ(Set(325, edge), E_FAIL) << edge;
  ASSERT_EQ(Set(325, 0), S_OK);
  EXPECT_EQ(Current("MarginCode"), "0");
  EXPECT_EQ(Values(325), (std::vector<int32_t>{0, 1, 2, 3, 4}));

  // Identifiers 7 and 295 that nothing serves count as 1.
  manager_ = Make(PdlKind("PCL") + IntegerId("MarginCode", 267, 0));
  ASSERT_EQ(Set(325, 1), S_OK);
  EXPECT_EQ(Current("MarginCode"), "6");
  // Without identifier 267 there is no margin edge.
  manager_ = Make(PdlKind("PCL"));
  EXPECT_EQ(Read(325), -999);
  EXPECT_EQ(Set(325, 1), E_FAIL);
}

TEST_F(DdmFinishingTest, CoilPunchTabFollowsPunching) {
  manager_ = Make(Finishing());
  for (const auto& [punching, tab] : {std::pair{"None", 0}, std::pair{"CoilPunch", 0}, std::pair{"CoilPunchTab", 1}}) {
    Choose("PunchHoleInMenu", punching);
    EXPECT_EQ(Read(1360), tab) << punching;
  }
  ASSERT_EQ(Set(1360, 0), S_OK);
  EXPECT_EQ(Current("PunchHoleInMenu"), "CoilPunch");
  Choose("PunchHoleInMenu", "2Hole");
  ASSERT_EQ(Set(1360, 0), S_OK);
  EXPECT_EQ(Current("PunchHoleInMenu"), "2Hole");
  ASSERT_EQ(Set(1360, 1), S_OK);
  EXPECT_EQ(Current("PunchHoleInMenu"), "CoilPunchTab");
  EXPECT_EQ(Values(1360), (std::vector<int32_t>{0, 1}));

  manager_ = Make(PdlKind("PCL"));
  EXPECT_EQ(Read(1360), -999);
  EXPECT_EQ(Set(1360, 0), E_FAIL);
}

}  // namespace
}  // namespace ddmtest
