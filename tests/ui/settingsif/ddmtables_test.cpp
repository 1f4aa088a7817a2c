// The identifier pairs: each table read through the manager, and the write
// rules that keep what the other identifier of the pair says.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/ui/settingsif/ddmadapter_fixture.h"
#include "ui/settingsif/ddmadpt_tables.h"

namespace ddmtest {
namespace {

// Checks how two integer identifiers share one named option of a feature. A test usually puts the
// feature in a known option with Choose, writes one identifier with Set, and looks at the
// resulting option with Current. The option is the shared state, so the steps inside a test build
// on each other and their order matters. S_OK alone does not show that anything was written, which
// is why the option is compared after a write. Two tests replace the manager from SetUp with one
// built from a smaller description, and the last test checks which identifiers have an adapter for
// each PDL kind.
class DdmTablesTest : public DdmAdapterTest {
 protected:
  void SetUp() override {
    DdmAdapterTest::SetUp();
    // QuadFold is offered here although the folding table has no row for it, so tests can start
    // from a current option that the table does not know.
    manager_ = Make(PdlKind("PCL") +
                    Feature("OffsetStacking", {"None", "OffsetPerSet", "OffsetPerJob", "OffsetPerPage",
                                               "OffsetPerCollate"}) +
                    Feature("WatermarkOptions", {"Foreground", "Transparency", "Background"}) +
                    Feature("AccountingSystem", {"None", "Standard", "UseTool"}) +
                    Feature("FoldingType", {"Off", "BiFoldSingleInside", "BiFoldSingleOutside", "BiFoldMutiple",
                                            "BiFoldAndStapleMultiple", "CTriFoldSingleInside",
                                            "CTriFoldSingleOutside", "ZTriFoldSingleInside", "ZTriFoldSingleOutside",
                                            "QuadFold"}) +
                    IntegerId("FoldStaple", 465, 0) + Feature("ProfileInputImage", {"None", "Monitor", "FileName"}) +
                    Feature("SeparatorOptions", {"None", "Blank", "Printed"}) +
                    Feature("CenterMargin", {"Off", "On", "Auto"}));
  }
};

// Every row of every table reads back through its two identifiers.
TEST_F(DdmTablesTest, EachRowReadsThroughBothIdentifiers) {
  const Qvpf::DdmMultiIdTable* tables[] = {
      &Qvpf::CDdmAdpt_OffsetCatch::kTable,       &Qvpf::CDdmAdpt_WatermarkOptions::kTable,
      &Qvpf::CDdmAdpt_EnableZRN::kTable,         &Qvpf::CDdmAdpt_FoldingType::kTable,
      &Qvpf::CDdmAdpt_ProfileInputImage::kTable, &Qvpf::CDdmAdpt_SeparatorOptions::kTable,
      &Qvpf::CDdmAdpt_CenterMargin::kTable};
  for (const Qvpf::DdmMultiIdTable* table : tables) {
    // A zero third identifier marks the table as a pair, so comparing the first and second values
    // covers the whole row.
    EXPECT_EQ(table->record->thirdId, 0);
    for (size_t i = 0; i < table->rowCount; ++i) {
      const Qvpf::DdmMultiIdRow& row = table->rows[i];
      // The option is chosen by name rather than through an identifier, so the reads below do not
      // depend on the write rules.
      Choose(table->record->feature, row.option);
      EXPECT_EQ(Read(table->record->firstId), row.firstValue) << row.option;
      EXPECT_EQ(Read(table->record->secondId), row.secondValue) << row.option;
    }
  }
  // The comparison is order-sensitive: values follow the option order in SetUp, not numeric order.
  // None, OffsetPerSet, OffsetPerJob give 0, 2, 1.
  EXPECT_EQ(Values(331), (std::vector<int32_t>{0, 2, 1}));
  EXPECT_EQ(Values(474), (std::vector<int32_t>{0, 1, 2}));
  // A value shared by several options is listed once: both single bi-folds are 4, yet 4 appears
  // one time.
  EXPECT_EQ(Values(448), (std::vector<int32_t>{0, 4, 5, 3, 2}));
  for (WORD id : {1287, 1338, 5203, 5186, 450, 1304, 1305, 1313, 441, 1291, 1292})
    EXPECT_EQ(Values(id), (std::vector<int32_t>{0, 1})) << id;
  // An option outside the table cannot be read.
  Choose("FoldingType", "QuadFold");
  EXPECT_EQ(Read(448), -999);
  EXPECT_EQ(Read(450), -999);
}

TEST_F(DdmTablesTest, OffsetPerPageOnlyWithoutOffsetPerJob) {
  Choose("OffsetStacking", "OffsetPerJob");
  // The write succeeds but gives way to the job offset already chosen; only after 331 is set to 0
  // does the same write select OffsetPerPage.
  ASSERT_EQ(Set(474, 1), S_OK);
  EXPECT_EQ(Current("OffsetStacking"), "OffsetPerJob");
  ASSERT_EQ(Set(331, 0), S_OK);
  EXPECT_EQ(Current("OffsetStacking"), "None");
  ASSERT_EQ(Set(474, 1), S_OK);
  EXPECT_EQ(Current("OffsetStacking"), "OffsetPerPage");
  ASSERT_EQ(Set(474, 2), S_OK);
  EXPECT_EQ(Current("OffsetStacking"), "OffsetPerCollate");
  // The rule is one-sided: a set offset written through 331 replaces the per-collate option,
  // whereas 474 could not replace OffsetPerJob.
  ASSERT_EQ(Set(331, 2), S_OK);
  EXPECT_EQ(Current("OffsetStacking"), "OffsetPerSet");
  ASSERT_EQ(Set(331, 3), S_OK);  // no such offset: nothing written
  EXPECT_EQ(Current("OffsetStacking"), "OffsetPerSet");
}

TEST_F(DdmTablesTest, WatermarkPropertiesKeepEachOther) {
  Choose("WatermarkOptions", "Background");
  // Zero switches off transparency only. Background is not transparent, so it stays; writing 0 to
  // 1338 further down is what removes it.
  ASSERT_EQ(Set(1287, 0), S_OK);
  EXPECT_EQ(Current("WatermarkOptions"), "Background");
  ASSERT_EQ(Set(1287, 1), S_OK);
  EXPECT_EQ(Current("WatermarkOptions"), "Transparency");
  ASSERT_EQ(Set(1338, 1), S_OK);
  EXPECT_EQ(Current("WatermarkOptions"), "Background");
  ASSERT_EQ(Set(1338, 0), S_OK);
  EXPECT_EQ(Current("WatermarkOptions"), "Foreground");
  // An unknown value fails here, unlike 331 above, where 3 returns S_OK and changes nothing.
  EXPECT_EQ(Set(1287, 2), E_FAIL);

  // A device without "Background" keeps what it has.
  manager_ = Make(PdlKind("PCL") + Feature("WatermarkOptions", {"Foreground", "Transparency"}));
  ASSERT_EQ(Set(1338, 1), S_OK);
  EXPECT_EQ(Current("WatermarkOptions"), "Foreground");
}

TEST_F(DdmTablesTest, AccountingToolKeepsAccountingOn) {
  Choose("AccountingSystem", "UseTool");
  // Accounting is already on, so writing 1 must not reduce UseTool to Standard.
  ASSERT_EQ(Set(5203, 1), S_OK);
  EXPECT_EQ(Current("AccountingSystem"), "UseTool");
  EXPECT_EQ(Set(5186, 2), E_FAIL);
  EXPECT_EQ(Set(5203, 2), E_FAIL);
  // Dropping the tool leaves accounting on, so the result is Standard and not None.
  ASSERT_EQ(Set(5186, 0), S_OK);
  EXPECT_EQ(Current("AccountingSystem"), "Standard");
  ASSERT_EQ(Set(5203, 0), S_OK);
  EXPECT_EQ(Current("AccountingSystem"), "None");
  ASSERT_EQ(Set(5186, 0), S_OK);  // no tool already
  EXPECT_EQ(Current("AccountingSystem"), "None");
  ASSERT_EQ(Set(5203, 1), S_OK);
  EXPECT_EQ(Current("AccountingSystem"), "Standard");
  ASSERT_EQ(Set(5186, 1), S_OK);
  EXPECT_EQ(Current("AccountingSystem"), "UseTool");
}

TEST_F(DdmTablesTest, FoldKindAndSideChooseOneRow) {
  Choose("FoldingType", "CTriFoldSingleOutside");
  // 448 picks the kind of fold and 450 the side, 0 inside and 1 outside. The current outside side
  // carries over, so C-fold outside with kind 4 becomes BiFoldSingleOutside.
  ASSERT_EQ(Set(448, 4), S_OK);
  EXPECT_EQ(Current("FoldingType"), "BiFoldSingleOutside");
  ASSERT_EQ(Set(450, 0), S_OK);
  EXPECT_EQ(Current("FoldingType"), "BiFoldSingleInside");
  ASSERT_EQ(Set(448, 2), S_OK);
  EXPECT_EQ(Current("FoldingType"), "ZTriFoldSingleInside");
  ASSERT_EQ(Set(450, 1), S_OK);
  EXPECT_EQ(Current("FoldingType"), "ZTriFoldSingleOutside");
  // A side other than inside and outside selects no row, not even one of
  // another kind's; the last kind's rows end the table.
  EXPECT_EQ(Set(450, 2), E_FAIL);
  EXPECT_EQ(Set(450, -1), E_FAIL);
  EXPECT_EQ(Current("FoldingType"), "ZTriFoldSingleOutside");
  // 1 and 6 lie next to valid kinds but belong to none; the kinds are 0, 2, 3, 4 and 5.
  EXPECT_EQ(Set(448, 1), E_FAIL);
  EXPECT_EQ(Set(448, 6), E_FAIL);

  // Multiple bi-folds staple when 465 reads 2.
  ASSERT_EQ(Set(448, 5), S_OK);
  EXPECT_EQ(Current("FoldingType"), "BiFoldMutiple");
  ASSERT_EQ(Set(465, 2), S_OK);
  // 448 is written again after 465, so the check covers the option that a 448 write picks while
  // 465 is 2.
  ASSERT_EQ(Set(448, 5), S_OK);
  EXPECT_EQ(Current("FoldingType"), "BiFoldAndStapleMultiple");
  // No single fold, no side.
  ASSERT_EQ(Set(450, 1), S_OK);
  EXPECT_EQ(Current("FoldingType"), "BiFoldAndStapleMultiple");
  ASSERT_EQ(Set(448, 0), S_OK);
  EXPECT_EQ(Current("FoldingType"), "Off");
  ASSERT_EQ(Set(450, 1), S_OK);
  EXPECT_EQ(Current("FoldingType"), "Off");
  // Off carries no side, so a single fold chosen from it starts as the inside variant.
  ASSERT_EQ(Set(448, 3), S_OK);
  EXPECT_EQ(Current("FoldingType"), "CTriFoldSingleInside");
  // A fold the table does not know has no side to keep.
  Choose("FoldingType", "QuadFold");
  // Kind 4 is valid and worked from a C-fold above; it is the unknown current option that makes
  // this write fail.
  EXPECT_EQ(Set(448, 4), E_FAIL);
  EXPECT_EQ(Current("FoldingType"), "QuadFold");
}

// A side answered by the description's own 450 that is neither 0 nor 1
// chooses nothing.
TEST_F(DdmTablesTest, FoldSideFromAnotherAdapterStaysWithinTheKind) {
  // The description defines 450 itself, so the side is a separate stored number and can hold
  // values that no folding option stands for.
  manager_ = Make(PdlKind("PCL") + Feature("FoldingType", {"Off", "ZTriFoldSingleInside", "ZTriFoldSingleOutside"}) +
                  IntegerId("FoldSide", 450, 0));
  ASSERT_EQ(Set(448, 2), S_OK);
  EXPECT_EQ(Current("FoldingType"), "ZTriFoldSingleInside");
  ASSERT_EQ(Set(450, 1), S_OK);
  // Repeating the same kind picks up the side stored just before, moving the fold from inside to
  // outside.
  ASSERT_EQ(Set(448, 2), S_OK);
  EXPECT_EQ(Current("FoldingType"), "ZTriFoldSingleOutside");
  ASSERT_EQ(Set(450, 2), S_OK);
  // With the side at 2, kind 2 matches no row, so the write fails and the earlier option remains.
  EXPECT_EQ(Set(448, 2), E_FAIL);
  EXPECT_EQ(Current("FoldingType"), "ZTriFoldSingleOutside");
}

TEST_F(DdmTablesTest, ProfileUseAndSourceKeepEachOther) {
  // One write and its outcome: the option before, the identifier and value written, and the option
  // expected after.
  struct Case {
    const char* current;
    WORD id;
    int32_t value;
    const char* after;
  };
  // 1304 says whether a profile is used, 1305 whether its source is the monitor. Choosing the
  // monitor from None also turns use on, while 1305 = 0 on Monitor falls back to FileName, keeping
  // the profile in use. An odd value such as 7 leaves Monitor alone.
  const Case cases[] = {
      {"None", 1305, 1, "Monitor"},  {"None", 1305, 0, "None"},       {"None", 1304, 1, "FileName"},
      {"None", 1304, 0, "None"},     {"FileName", 1304, 0, "None"},   {"FileName", 1304, 1, "FileName"},
      {"FileName", 1305, 1, "Monitor"}, {"FileName", 1305, 0, "FileName"}, {"Monitor", 1304, 0, "None"},
      {"Monitor", 1304, 1, "Monitor"}, {"Monitor", 1305, 0, "FileName"}, {"Monitor", 1305, 1, "Monitor"},
      {"Monitor", 1305, 7, "Monitor"},
  };
  for (const Case& c : cases) {
    // Each case sets its own starting option, so the cases do not depend on their order.
    Choose("ProfileInputImage", c.current);
    ASSERT_EQ(Set(c.id, c.value), S_OK) << c.current << " " << c.id << "=" << c.value;
    EXPECT_EQ(Current("ProfileInputImage"), c.after) << c.current << " " << c.id << "=" << c.value;
  }
}

TEST_F(DdmTablesTest, SeparatorsAndCentreMarginKeepTheirVariant) {
  Choose("SeparatorOptions", "Printed");
  ASSERT_EQ(Set(1313, 1), S_OK);
  EXPECT_EQ(Current("SeparatorOptions"), "Printed");
  ASSERT_EQ(Set(441, 0), S_OK);
  EXPECT_EQ(Current("SeparatorOptions"), "None");
  // The printed variant was lost when 441 turned separators off, so turning them on again gives
  // Blank.
  ASSERT_EQ(Set(1313, 1), S_OK);
  EXPECT_EQ(Current("SeparatorOptions"), "Blank");
  EXPECT_EQ(Set(1313, 5), E_FAIL);

  Choose("CenterMargin", "Auto");
  // The outcome for 5 depends on the current option: with Auto it is accepted and Auto stays, but
  // from Off a matching row is needed and the write fails.
  ASSERT_EQ(Set(1291, 5), S_OK);
  EXPECT_EQ(Current("CenterMargin"), "Auto");
  ASSERT_EQ(Set(1291, 0), S_OK);
  EXPECT_EQ(Current("CenterMargin"), "Off");
  EXPECT_EQ(Set(1291, 5), E_FAIL);  // no row says 5
  ASSERT_EQ(Set(1292, 1), S_OK);
  EXPECT_EQ(Current("CenterMargin"), "Auto");
}

// Which PDL kinds have the separator, centre-margin and profile pairs.
TEST_F(DdmTextTest, PairsRegisterByPdlKind) {
  // The separators flag also stands for the centre-margin identifiers 1291 and 1292, which are
  // expected together with 1313 and 441.
  struct Case {
    const char* pdl;
    bool separators;
    bool profile;
  };
  for (const Case& c : {Case{"PS", true, false}, Case{"PCL", true, true}, Case{"KTVN", true, true},
                        Case{"QDN", false, true}}) {
    // The description passed in gives just the PDL kind and none of the features, so the
    // differences between cases come from the kind.
    auto manager = Make(PdlKind(c.pdl));
    for (WORD id : {1313, 441, 1291, 1292}) EXPECT_EQ(manager->FindAdapter(id) != nullptr, c.separators) << c.pdl;
    for (WORD id : {1304, 1305}) EXPECT_EQ(manager->FindAdapter(id) != nullptr, c.profile) << c.pdl;
    // These pairs are expected for all four kinds, so they have no flag in Case.
    for (WORD id : {331, 474, 1287, 1338, 5203, 5186, 448, 450}) EXPECT_NE(manager->FindAdapter(id), nullptr) << c.pdl;
  }
}

}  // namespace
}  // namespace ddmtest
