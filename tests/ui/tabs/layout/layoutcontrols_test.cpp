// The Layout tab's controls: the preview's codes and tables (the table
// entries the rules name, and the cases of the rules' corners), the
// preview's choice by page layout, the image-order names for two pages to
// a sheet, the page-layout group's reversed list without "Booklet", and
// the defaults rule by page description language.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>

#include "tests/ui/display/controls/controls_fixture.h"
#include "ui/display/ctrcreator.h"
#include "ui/tabs/layout/bitmapctrl_nupbooklet.h"
#include "ui/tabs/layout/combobox_imageorder.h"
#include "ui/tabs/layout/dspinfo_imageorder.h"
#include "ui/tabs/layout/dspinfo_pagelayout.h"
#include "ui/tabs/layout/layoutdefaults.h"
#include "ui/tabs/layout/nupbookletables.h"
#include "ui/tabs/layout/radiobuttons_pagelayout.h"

namespace {

using Qvpf::LayoutSettings;

// emplace keeps the first id of a repeated code and ignores the later one, so a duplicate shows as
// a map smaller than its table.
std::map<std::string, uint32_t> Table(const Qvpf::LayoutCodeEntry* entries, size_t count) {
  std::map<std::string, uint32_t> table;
  for (size_t i = 0; i < count; ++i) table.emplace(entries[i].code, entries[i].id);
  return table;
}

TEST(LayoutTablesTest, EveryCodeIsOnceInItsTableWithTheIdsTheRulesGive) {
  const auto layout = Table(Qvpf::kLayoutCodes, Qvpf::kLayoutCodeCount);
  const auto poster = Table(Qvpf::kPosterCodes, Qvpf::kPosterCodeCount);
  EXPECT_EQ(layout.size(), 680u);
  EXPECT_EQ(poster.size(), 80u);
  const std::map<std::string, uint32_t> named = {
      {"CBPLCNN", 40028}, {"CBPLCNNB", 40029}, {"CHPLCNN", 40060}, {"MBPLCNN", 40156}, {"MHLRSHRB", 40283},
      {"C1PNNN", 40300},  {"C2PNNN", 40304},   {"C4PNNN", 40320},  {"M1PNNN", 40512},  {"MCLQBR", 40723}};
  // at() throws for a missing code, so a lost entry fails the test rather than being compared as
  // 0.
  for (const auto& [code, id] : named) EXPECT_EQ(layout.at(code), id) << code;
  const std::map<std::string, uint32_t> posters = {
      {"CPP2NN", 21000}, {"CPP13NN", 21016}, {"CPL2NN", 21020}, {"MBP2NN", 21040}, {"MBL14NR", 21079}};
  for (const auto& [code, id] : posters) EXPECT_EQ(poster.at(code), id) << code;
  // Ids run without gaps, and no id of the booklet-creation pictures.
  std::set<uint32_t> ids;
  for (const auto& [code, id] : layout) ids.insert(id);
  // 40028 to 40723 spans 696 numbers for 680 codes, so at least 16 stay unused. 40284 and 40285
  // are among them: the preview shows these two while the booklet dialog is open.
  EXPECT_EQ(*ids.begin(), 40028u);
  EXPECT_EQ(*ids.rbegin(), 40723u);
  EXPECT_EQ(ids.count(40284) + ids.count(40285) + ids.count(40299), 0u);
  int zeros = 0, next = 14000;
  // Walks the five-dimensional array as one run: page count, image order, orientation, finishing,
  // outlines, with outlines moving fastest. A 0 marks a combination without a picture and uses up
  // no id: 192 - 24 leaves 168 ids, 14000 to 14167, so next ends at 14168.
  const int32_t* flat = &Qvpf::kBookletNupIds[0][0][0][0][0];
  for (int i = 0; i < 192; ++i) {
    if (flat[i] == 0) {
      ++zeros;
      continue;
    }
    EXPECT_EQ(flat[i], next++) << i;
  }
  EXPECT_EQ(zeros, 24);
  EXPECT_EQ(next, 14168);
}

// The plain starting point: one upright colour page with the extras off, so that a case changes
// just what it names.
LayoutSettings Settings() {
  LayoutSettings s;
  s.outputColor = "Auto";
  s.multipleUp = "None";
  s.orientation = "Portrait";
  s.imageOrder = "Regular_Horz";
  s.imageRotation = "Off";
  s.drawOutlines = "Off";
  s.bookletFinishing = "Off";
  s.bindEdge = "LeftTop";
  s.divide = "NoSubsets";
  s.posterMode = "2x2";
  s.posterCropMarks = "Off";
  return s;
}

TEST(LayoutCodesTest, CodesFollowTheSettings) {
  struct Case {
    const char* what;
    void (*change)(LayoutSettings&);
    std::string (*code)(const LayoutSettings&);
    const char* expected;
  };
  // A code is put together piece by piece: C4PRBN is C for Auto, 4 pages, P for Portrait, R for
  // the converse order, B for outlines and N for no rotation. The last letter turns to R when the
  // rotation is All or equals the orientation. Two failed reads are both empty and thus equal, yet
  // must still give N; the empty orientation gives L.
  const Case cases[] = {
      {"one page, rotated with the sheet", [](LayoutSettings& s) { s.imageRotation = "Portrait"; }, &Qvpf::NupCode,
       "C1PNNR"},
      {"rotation All", [](LayoutSettings& s) { s.imageRotation = "All"; }, &Qvpf::NupCode, "C1PNNR"},
      {"failed reads rotate nothing", [](LayoutSettings& s) { s.imageRotation.clear(), s.orientation.clear(); },
       &Qvpf::NupCode, "C1LNNN"},
      {"4-up converse with outlines",
       [](LayoutSettings& s) { s.multipleUp = "4Up", s.imageOrder = "Converse_Horz", s.drawOutlines = "On"; },
       &Qvpf::NupCode, "C4PRBN"},
      {"2-up vertical is the horizontal picture",
       [](LayoutSettings& s) { s.multipleUp = "2Up", s.imageOrder = "Regular_Vert"; }, &Qvpf::NupCode, "C2PNNN"},
      {"an unlisted count", [](LayoutSettings& s) { s.multipleUp = "3Up"; }, &Qvpf::NupCode, "CPNNN"},
      {"booklet, fold and staple",
       [](LayoutSettings& s) { s.bookletFinishing = "FoldAndStaple"; }, &Qvpf::BookletCode, "CHPLCHN"},
      {"booklet with outlines", [](LayoutSettings& s) { s.outputColor = "Mono", s.drawOutlines = "On"; },
       &Qvpf::BookletCode, "MBPLCNNB"},
      {"poster 1x2 with crop marks, rotated",
       [](LayoutSettings& s) {
         // Mono gives M, Landscape L, 1x2 becomes 12 and the crop marks C; the rotation equals the
         // orientation, hence the final R.
         s.outputColor = "Mono", s.orientation = "Landscape", s.imageRotation = "Landscape", s.posterMode = "1x2",
         s.posterCropMarks = "On";
       },
       &Qvpf::PosterCode, "MBL12CR"},
      {"poster 1x3 with crop marks", [](LayoutSettings& s) { s.posterMode = "1x3", s.posterCropMarks = "On"; },
       &Qvpf::PosterCode, "CPP13CN"},
      {"poster of an unlisted size", [](LayoutSettings& s) { s.posterMode = "4x4"; }, &Qvpf::PosterCode, "CPP4NN"},
  };
  const auto layout = Table(Qvpf::kLayoutCodes, Qvpf::kLayoutCodeCount);
  const auto poster = Table(Qvpf::kPosterCodes, Qvpf::kPosterCodeCount);
  for (const Case& c : cases) {
    LayoutSettings s = Settings();
    c.change(s);
    EXPECT_EQ(c.code(s), c.expected) << c.what;
  }
  EXPECT_EQ(layout.at("C1PNNR"), 40301u);
  // The codes for 3Up and for a 1x3 poster with crop marks are still built, but no table holds
  // them, so a lookup by code has to allow for finding nothing.
  EXPECT_EQ(layout.count("CPNNN"), 0u);
  EXPECT_EQ(poster.count("CPP13CN"), 0u);
}

TEST(LayoutCodesTest, BookletNupIndexesTakeFoldAndStapleBeforeFold) {
  LayoutSettings s = Settings();
  s.multipleUp = "2Up";
  s.imageOrder = "Converse_Vert";
  // Converse_Vert has no picture at two pages to a sheet; its entry in the table is one of the
  // zeros.
  EXPECT_EQ(Qvpf::BookletNupId(s), 0u);
  s.imageOrder = "Converse_Horz";
  s.bookletFinishing = "FoldAndStaple";
  // An image order takes 12 ids, an orientation 6 and a finishing 2. From 14000, Converse_Horz
  // adds 12 and FoldAndStaple 2; Fold comes after it and adds 4, which gives 14016 below.
  EXPECT_EQ(Qvpf::BookletNupId(s), 14014u);
  s.bookletFinishing = "Fold";
  EXPECT_EQ(Qvpf::BookletNupId(s), 14016u);
  s.multipleUp = "8Up";
  s.imageOrder = "Unknown";  // index 0
  s.orientation = "Landscape";
  s.drawOutlines = "On";
  // 8Up starts at 14120. Landscape adds 6, Fold, still set from above, adds 4 and the outlines add
  // 1, making 14131; the unknown order adds nothing.
  EXPECT_EQ(Qvpf::BookletNupId(s), 14120u + 6 + 4 + 1);
}

// No feature here covers colour, orientation, rotation, outlines or poster size, so the preview
// has to cope with failed reads of them. PageLayout lists None, Booklet and Poster in that order,
// which the group's test expects reversed, and BookletLayout is a switch apart from it.
const char kLayoutTab[] = R"(*Feature: RESDLL
{
  *Option: Res
  {
    *Name: R.DLL
  }
}
*Feature: PageLayout
{
  *Name: "Page Layout"
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: None
  *Option: None
  {
    *Name: "Normal"
  }
  *Option: Booklet
  *Option: Poster
  {
    *Name: "Poster"
  }
}
*Feature: BookletLayout
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Off
  *Option: Off
  *Option: On
}
*Feature: MultipleUp
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: None
  *Option: None
  *Option: 2Up
  *Option: 4Up
}
*Feature: ImageOrder
{
  *Name: "Page Order"
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Regular_Horz
  *Option: Regular_Horz
  {
    *Name: "Across"
  }
  *Option: Converse_Horz
  {
    *Name: "Back"
  }
  *Option: Regular_Vert
  {
    *Name: "Down"
  }
}
*Feature: BookletFinishing
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Off
  *Option: Off
  *Option: Fold
  *Option: FoldAndStaple
}
*Feature: IsOpenBookletCreationDialog
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: False
  *Option: False
  *Option: True
}
*Feature: PDLKind
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: PS
  *Option: PS
  *Option: PCL
  *Option: KTVN
}
*Tab: TAB_T006_LayoutWatermark
{
  *ComboBox: CMB_T006_ImageOrder
  {
    *Resource: RESDLL.Res.3201
    *Feature: ImageOrder
  }
  *RadioButtons: RBN_T006_PageLayout
  {
    *Feature: PageLayout
    *RadioButton: RBN_T006_First
    {
      *Resource: RESDLL.Res.3202
    }
    *RadioButton: RBN_T006_Second
    {
      *Resource: RESDLL.Res.3203
    }
  }
  *Bitmap: BMP_T006_BookletFinishingBitmap
  {
    *Resource: RESDLL.Res.3204
    *Feature: PageLayout
  }
}
)";

class LayoutControlsTest : public ctrltest::ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    Load(kLayoutTab);
  }
  void Set(const char* feature, const char* option) { ASSERT_EQ(facade_.SetOptionString(feature, option), S_OK); }
  // A fatal assertion can return only from a void function, so this one uses EXPECT.
  std::string Get(const char* feature) {
    std::string option;
    EXPECT_EQ(facade_.GetOptionString(feature, option), S_OK);
    return option;
  }
};

TEST_F(LayoutControlsTest, ThePreviewFollowsThePageLayoutAndTheBookletDialog) {
  Item(3204);
  Qvpf::CCtrCreator creator(&owner_, &facade_);
  std::unique_ptr<Qvpf::CCtrlBase> made(creator.CreateControl("BMP_T006_BookletFinishingBitmap", host_, "", nullptr));
  auto* preview = dynamic_cast<Qvpf::CBitmapCtrl_NupBooklet*>(made.get());
  ASSERT_NE(preview, nullptr);
  EXPECT_TRUE(preview->NeedsRedraw(0, false));
  // Features this description lacks read as failed: colour M, rotation N.
  EXPECT_EQ(preview->GetImageId(), 40300u + 212 + 2);  // "M1LNNN"
  Set("IsOpenBookletCreationDialog", "True");
  Set("BookletFinishing", "Fold");
  // While BookletLayout is Off, the open dialog takes over the picture and the finishing picks
  // which one.
  EXPECT_EQ(preview->GetImageId(), 40284u);
  Set("BookletFinishing", "FoldAndStaple");
  EXPECT_EQ(preview->GetImageId(), 40285u);
  Set("BookletLayout", "On");
  // The dialog is still marked open, but BookletLayout at On brings the one-page picture back:
  // M1PNNN is 40512, and the failed orientation counts as L, 2 further on.
  EXPECT_EQ(preview->GetImageId(), 40514u);
  Set("PageLayout", "Poster");
  // Poster wins over BookletLayout, which is still On. From MBP2NN at 21040, L adds 20 and the
  // size adds 8.
  EXPECT_EQ(preview->GetImageId(), 21040u + 20 + 8);  // "MBL4NN"
  Set("PageLayout", "Booklet");
  Set("MultipleUp", "4Up");
  // Unlike the letter codes, this table takes a failed orientation as Portrait, index 0. 4Up
  // begins at 14024, after the 24 ids of 2Up, and FoldAndStaple adds 2.
  EXPECT_EQ(preview->GetImageId(), 14024u + 2);  // [4Up][Regular_Horz][Portrait, a failed read][FoldAndStaple][Off]
}

TEST_F(LayoutControlsTest, TwoPagesToASheetRenameTheHorizontalOrders) {
  Item(3201);
  facade_.strings = {{13423, u"Left to Right"}, {13424, u"Right to Left"}};
  auto combo = Bound<Qvpf::CComboBox_ImageOrder>("CMB_T006_ImageOrder");
  ASSERT_NE(combo, nullptr);
  auto* adapter = dynamic_cast<Qvpf::CDspInfo_ImageOrder*>(combo->GetDspInfo());
  ASSERT_NE(adapter, nullptr);
  adapter->SetFeature("ImageOrder");
  // The names are worked out at each call, as MultipleUp changes here and below without a second
  // SetFeature. Only the two horizontal orders are replaced; entry 2 keeps its *Name.
  Set("MultipleUp", "2Up");
  EXPECT_EQ(adapter->GetOptionDisplayName(0), u"Left to Right");
  EXPECT_EQ(adapter->GetOptionDisplayName(1), u"Right to Left");
  EXPECT_EQ(adapter->GetOptionDisplayName(2), u"Down");
  Set("MultipleUp", "4Up");
  EXPECT_EQ(adapter->GetOptionDisplayName(0), u"Across");
  EXPECT_EQ(adapter->GetOptionDisplayName(1), u"Back");
}

TEST_F(LayoutControlsTest, ThePageLayoutGroupIsReversedWithoutBookletWhichBookletLayoutDecides) {
  Item(3202);
  Item(3203);
  auto group = Bound<Qvpf::CRadioButtons_PageLayout>("RBN_T006_PageLayout", Qvpf::kTitleSuffixString);
  ASSERT_NE(group, nullptr);
  auto* adapter = dynamic_cast<Qvpf::CDspInfo_PageLayout*>(group->GetDspInfo());
  ASSERT_NE(adapter, nullptr);
  EXPECT_TRUE(adapter->SetFeature("PageLayout"));
  // None, Booklet, Poster becomes Poster, None: Booklet is left out and the rest turned round.
  ASSERT_EQ(adapter->GetOptionCount(), 2u);
  EXPECT_EQ(adapter->GetOptionName(0), "Poster");
  EXPECT_EQ(adapter->GetOptionName(1), "None");
  EXPECT_EQ(adapter->GetOptionDisplayName(1), u"Normal");
  // ReadValue answers whether the selected entry changed. A stored Booklet has no entry of its own
  // and selects entry 0; reading it again moves nothing, hence the false.
  EXPECT_TRUE(adapter->ReadValue());  // "None" is entry 1
  EXPECT_EQ(adapter->GetCurrentIndex(), 1u);
  Set("PageLayout", "Booklet");
  EXPECT_TRUE(adapter->ReadValue());
  EXPECT_EQ(adapter->GetCurrentIndex(), 0u);
  EXPECT_FALSE(adapter->ReadValue());
  // Entry 0 is "Poster": written while the booklet is off.
  EXPECT_TRUE(adapter->WriteValue());
  EXPECT_EQ(Get("PageLayout"), "Poster");
  // WriteValue likewise answers whether it changed the setting. Entry 0 stays selected throughout,
  // but once BookletLayout is On the same entry is written as Booklet, so the next call is true
  // again.
  EXPECT_FALSE(adapter->WriteValue());
  Set("BookletLayout", "On");
  EXPECT_TRUE(adapter->WriteValue());
  EXPECT_EQ(Get("PageLayout"), "Booklet");
}

TEST_F(LayoutControlsTest, TheDefaultsKeepOutsideSettingsForPostScriptAndPcl) {
  for (const char* pdl : {"PS", "PCL", "KTVN"}) {
    Set("PDLKind", pdl);
    const bool keep = std::string(pdl) != "KTVN";
    EXPECT_EQ(Qvpf::UsesFuncId1646Defaults(&facade_), keep) << pdl;
    auto command = Qvpf::MakeLayoutDefaultsCommand(&facade_, 0, "TAB_T006_LayoutWatermark");
    // The class of the command has to agree with UsesFuncId1646Defaults for the same PDLKind, so
    // the rule and the command cannot drift apart.
    EXPECT_EQ(dynamic_cast<Qvpf::CUICmd_Default_FuncID1646*>(command.get()) != nullptr, keep) << pdl;
  }
}

}  // namespace
