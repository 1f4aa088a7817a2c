// The print margins: the table of entries and its reset to the defaults,
// the sides rotated with the orientation, the sum of one axis against the
// entry's paper in both orientations, the read-only view without user
// margins, the paper rule that keeps a paper to one entry, and the check
// after the settings are applied that resets entries past their paper.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "framework/constraint/cstrecords.h"
#include "framework/paper/form.h"
#include "platform/commctrl.h"
#include "platform/winuser.h"
#include "tests/ui/display/controls/controls_fixture.h"
#include "ui/checks/margins.h"
#include "ui/dialogs/margins/csthandler_printmarginspapersize.h"
#include "ui/dialogs/margins/dspinfo_margins.h"
#include "ui/dialogs/margins/spineditbox_printmargins.h"
#include "ui/display/dsptab.h"

namespace {

// Writes the layout description that the tests load. The default of a side differs for every entry
// and side (40 + n left, 50 + n top, 60 + n right, 70 + n bottom), so a value taken from the wrong
// entry or side shows at once: the bottom of entry 3 is 73, the right side of the general margins
// 67.
std::string MarginsDescription() {
  std::string text = "*Feature: RESDLL\n{\n  *Option: Res\n  {\n    *Name: R.DLL\n  }\n}\n";
  // Margins are whole tenths of a millimetre from 0 to 2999, so a stored 42 shows as "4.2". The
  // quoted name is the title that the landscape test reads back.
  auto integer = [&](const std::string& name, int defaultValue) {
    text += "*Feature: " + name + "\n{\n  *Name: \"" + name + " name\"\n  *OEMDataType: TEMPORARY\n"
            "  *DataType: LONG\n  *InputType: Integer\n  *MinValue: 0\n  *MaxValue: 2999\n  *DefaultOption: " +
            std::to_string(defaultValue) + "\n}\n";
  };
  auto pick = [&](const std::string& name, const std::string& options) {
    text += "*Feature: " + name + "\n{\n  *OEMDataType: TEMPORARY\n  *InputType: PickOne\n" + options + "}\n";
  };
  for (int entry = 1; entry <= 7; ++entry) {
    const std::string prefix = Qvpf::CMargins::Prefix(entry);
    // Entry 7 is the general margins, with the plain prefix "Margins". It belongs to no paper, so
    // it gets no paper feature.
    if (entry <= 6)
      text += "*Feature: " + prefix + "_PaperSize\n{\n  *OEMDataType: TEMPORARY\n  *DataType: STR(16)\n"
              "  *InputType: Text\n  *DefaultOption: \"NotDefined\"\n}\n";
    integer(prefix + "_Left", 40 + entry);
    integer(prefix + "_Top", 50 + entry);
    integer(prefix + "_Right", 60 + entry);
    integer(prefix + "_Bottom", 70 + entry);
  }
  pick("Orientation", "  *DefaultOption: Portrait\n  *Option: Portrait\n  *Option: Landscape\n");
  pick("SpecifyMargins", "  *DefaultOption: On\n  *Option: On\n  *Option: Off\n");
  pick("Margins", "  *DefaultOption: None\n  *Option: None\n  *Option: Printer\n");
  // Entry 2 is the default choice, the same entry the four edits below are bound to.
  pick("MarginsEntryList",
       "  *DefaultOption: MarginsEntry2_PaperSize\n  *Option: MarginsEntry1_PaperSize\n"
       "  *Option: MarginsEntry2_PaperSize\n  *Option: MarginsEntry_OtherSize\n");
  pick("Units", "  *DefaultOption: Millimeter\n  *Option: Millimeter\n  *Option: Inches\n  *Option: Point\n");
  text += "*Feature: DecimalComma\n{\n  *OEMDataType: TEMPORARY\n  *DataType: STR(4)\n  *InputType: Text\n"
          "  *DefaultOption: \".\"\n}\n";
  text += "*Feature: IsDeltaPosActive\n{\n  *OEMDataType: TEMPORARY\n  *DataType: STR(8)\n  *InputType: Text\n"
          "  *DefaultOption: \"True\"\n}\n";
  text += "*Tab: TAB_T001_A\n{\n";
  const char* sides[] = {"Left", "Right", "Top", "Bottom"};
  // Each side has three item IDs in a row and starts ten after the side before it: left has 3101
  // for the edit, 3102 for its spin control and 3103 for the title, and bottom starts at 3131.
  // SetUp creates the windows by the same formula, so the two must change together.
  for (int i = 0; i < 4; ++i) {
    const int id = 3101 + 10 * i;
    text += std::string("  *SpinEditBox: SPN_D071_MarginsEntry_") + sides[i] + "\n  {\n    *Feature: MarginsEntry2_" +
            sides[i] + "\n    *Resource: RESDLL.Res." + std::to_string(id) + "\n    *SubResource: RESDLL.Res." +
            std::to_string(id + 1) + "\n    *Title: RESDLL.Res." + std::to_string(id + 2) + "\n  }\n";
  }
  text += "}\n";
  return text;
}

// An edit whose entry lies on a fixed sheet (thousandths of a millimetre).
template <class Side>
class OnPaper : public Side {
 public:
  using Side::Side;
  // Builds a new sheet on every call, so a changed width or length counts from the next check on.
  // A width of 0 stands for an entry without a paper. The printer margins are 4.2 mm on the left
  // and 5.1 mm at the bottom.
  std::unique_ptr<Qvpf::CPaperInfo> GetEntryPaperInfo() override {
    if (width == 0) return nullptr;
    auto info = std::make_unique<Qvpf::CPaperInfo>(nullptr, "A4");
    info->m_width = width;
    info->m_length = length;
    info->m_leftMargin = 4200;
    info->m_bottomMargin = 5100;
    info->m_hasDimension = true;
    return info;
  }
  // An upright A4 sheet, 210.0 by 297.0 mm: 2100 by 2970 in the tenths that the margins are stored
  // in.
  int32_t width = 210000;
  int32_t length = 297000;
};

// The entries' papers are codes of the papers of a full description in the
// device model; here they are kept as the names the test gives.
class PaperDataMgr : public ctrltest::StringDataMgr {
 public:
  // The table answers first, for whatever name it holds, and the base class answers the rest. An
  // entry whose paper was not set therefore still reads from the description.
  HRESULT GetOptionString(const std::string& feature, std::string& option) override {
    if (const auto it = papers.find(feature); it != papers.end()) return (option = it->second), S_OK;
    return StringDataMgr::GetOptionString(feature, option);
  }
  // Takes the paper names of the entries without checking them against a list, so a test can store
  // a paper that no longer exists, such as "Deleted Form".
  HRESULT SetOptionString(const std::string& feature, const std::string& option) override {
    if (feature.ends_with("_PaperSize")) return (papers[feature] = option), S_OK;
    return StringDataMgr::SetOptionString(feature, option);
  }
  // Keyed by the full feature name. A test may also put another feature here directly, as the last
  // test does with "PDLKind".
  std::map<std::string, std::string> papers;
};

class MarginsTest : public ctrltest::ControlsTest {
 protected:
  // The description has to be loaded before data_ is pointed at the manager and the layout, and
  // the windows have to exist before Edit makes a control on them.
  void SetUp() override {
    ControlsTest::SetUp();
    Load(MarginsDescription());
    // data_ only borrows these objects; TearDown takes the pointers back.
    data_.SetDeviceModelMgr(manager_.get());
    data_.SetLayoutHandler(layout_.get());
    data_.SetCstHandler(&handler_);
    for (int i = 0; i < 4; ++i) {
      const int id = 3101 + 10 * i;
      Window(u"Edit", id);
      Window(UPDOWN_CLASSW, id + 1);
      Item(id + 2);
    }
    // Tests count the recorded boxes, so one left from an earlier test would upset them.
    qvplat::test::ClearMessageBoxes();
  }
  // The borrowed pointers are cleared in reverse order, before the base class ends its part, so
  // that data_ is not left pointing at objects it does not own.
  void TearDown() override {
    qvplat::test::ClearMessageBoxes();
    data_.SetCstHandler(nullptr);
    data_.SetLayoutHandler(nullptr);
    data_.SetDeviceModelMgr(nullptr);
    ControlsTest::TearDown();
  }
  // For a child window the menu argument of CreateWindowExW carries the control ID, which is how
  // GetDlgItem finds the window later.
  void Window(const char16_t* cls, int id) {
    CreateWindowExW(0, cls, u"", WS_CHILD | WS_VISIBLE, 10, 10, 60, 20, host_,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  }
  // Makes a control and brings it to the state it has on an open page: Initialize first, then the
  // page activation. Returns null when Initialize fails, so callers assert on the result before
  // they use it.
  template <class Box>
  std::unique_ptr<Box> Edit(const std::string& name) {
    auto box = std::make_unique<Box>(&owner_, &data_, host_, name);
    if (!box->Initialize(nullptr)) return nullptr;
    {
      Qvpf::CMsgInfo message = Message();
      box->OnPageActivate(message);
    }
    return box;
  }
  // A failed ASSERT leaves only this helper. The test is marked as failed but runs on.
  void Set(const std::string& feature, int32_t value) { ASSERT_EQ(data_.SetOptionInt(feature, value), S_OK); }
  void Set(const std::string& feature, const std::string& value) {
    ASSERT_EQ(data_.SetOptionString(feature, value), S_OK);
  }
  // The result code is ignored: -1 lies outside the range of 0 to 2999, so a feature that cannot
  // be read does not pass for a margin.
  int32_t Int(const std::string& feature) {
    int32_t value = -1;
    data_.GetOptionInt(feature, value);
    return value;
  }

  PaperDataMgr data_;
};

TEST_F(MarginsTest, TableReadsSixEntriesAndTheGeneralMarginsAndResetsToDefaults) {
  Set("MarginsEntry3_PaperSize", "A4");
  Set("MarginsEntry3_Left", 11);
  Set("MarginsEntry3_Bottom", 44);
  // This side belongs to entry 7, the general margins.
  Set("Margins_Right", 99);
  Qvpf::CMargins margins(&data_);
  std::string paper;
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  ASSERT_TRUE(margins.GetPaperSize(3, paper));
  EXPECT_EQ(paper, "A4");
  ASSERT_TRUE(margins.GetMargins(3, left, top, right, bottom));
  // The order is left, top, right, bottom. The two sides that were not set keep the defaults of
  // entry 3: 50 + 3 and 60 + 3.
  EXPECT_EQ(std::vector<int32_t>({left, top, right, bottom}), std::vector<int32_t>({11, 53, 63, 44}));
  ASSERT_TRUE(margins.GetPaperSize(7, paper));
  EXPECT_EQ(paper, "dummy");
  ASSERT_TRUE(margins.GetMargins(7, left, top, right, bottom));
  EXPECT_EQ(right, 99);
  // Valid entries run from 1 to 7, so 0 and 8 are the nearest numbers on either side.
  for (int32_t outside : {0, 8, -1}) {
    EXPECT_FALSE(margins.GetPaperSize(outside, paper)) << outside;
    EXPECT_FALSE(margins.GetMargins(outside, left, top, right, bottom)) << outside;
  }

  margins.ResetToDefault(3);
  margins.ResetToDefault(7);
  margins.ResetToDefault(9);  // not an entry: nothing
  // The reset goes to the stored features: 40 + 3, 70 + 3 and, for the general margins, 60 + 7.
  EXPECT_EQ(Int("MarginsEntry3_Left"), 43);
  EXPECT_EQ(Int("MarginsEntry3_Bottom"), 73);
  EXPECT_EQ(Int("Margins_Right"), 67);
  // A snapshot: the table keeps what it read.
  margins.GetMargins(3, left, top, right, bottom);
  EXPECT_EQ(left, 11);
}

// In landscape the four sides map to four different sides, so no two edits end up on the same
// margin. The prefix is kept, and a feature that names no side comes back unchanged.
TEST(MarginSides, OtherOrientationsRotateTheSide) {
  struct Case {
    const char* feature;
    const char* orientation;
    const char* shown;
  } cases[] = {
      {"MarginsEntry2_Left", "Portrait", "MarginsEntry2_Left"},
      {"MarginsEntry2_Left", "Landscape", "MarginsEntry2_Bottom"},
      {"MarginsEntry2_Right", "Landscape", "MarginsEntry2_Top"},
      {"MarginsEntry2_Top", "Landscape", "MarginsEntry2_Left"},
      {"MarginsEntry2_Bottom", "Landscape", "MarginsEntry2_Right"},
      {"Margins_Top", "RotatedLandscape", "Margins_Left"},
      {"Copies", "Landscape", "Copies"},
  };
  for (const Case& c : cases) EXPECT_EQ(Qvpf::RotateMarginFeature(c.feature, c.orientation), c.shown) << c.feature;
}

TEST_F(MarginsTest, LandscapeEditsTheRotatedSideUnderItsOwnTitle) {
  Set("Orientation", "Landscape");
  auto left = Edit<Qvpf::CSpinEditBox_MarginLeft>("SPN_D071_MarginsEntry_Left");
  ASSERT_NE(left, nullptr);
  // The value is bound to the rotated side while the title stays that of the edit's own side, so
  // the user still reads "Left" beside the left edit.
  EXPECT_EQ(left->GetDspInfo()->GetFeatureName(), "MarginsEntry2_Bottom");
  EXPECT_EQ(left->GetDspInfo()->GetFeatureDisplayName(), u"MarginsEntry2_Left name");
  // Back in portrait the next refresh binds the side itself.
  Set("Orientation", "Portrait");
  Qvpf::CMsgInfo message = Message();
  left->OnRefresh(message);
  EXPECT_EQ(left->GetDspInfo()->GetFeatureName(), "MarginsEntry2_Left");
}

TEST_F(MarginsTest, OneAxisReachingThePaperIsRefusedInEitherOrientation) {
  auto left = Edit<OnPaper<Qvpf::CSpinEditBox_MarginLeft>>("SPN_D071_MarginsEntry_Left");
  ASSERT_NE(left, nullptr);
  Set("MarginsEntry2_PaperSize", "A4");
  // Portrait: left with right against the width of 210.0 mm.
  Set("MarginsEntry2_Right", 1100);
  // Reaching the width is already too much: 1000 + 1100 = 2100 is refused, 999 + 1100 = 2099
  // passes.
  EXPECT_TRUE(left->ExceedsPaper(1000));
  EXPECT_FALSE(left->ExceedsPaper(999));
  // Landscape: the left edit shows the bottom margin, which adds up with
  // the top one against the length; the right margin (another axis) has
  // no part in it.
  Set("Orientation", "Landscape");
  // The edit takes up the new orientation on a refresh; until then it is bound to the left margin.
  Qvpf::CMsgInfo message = Message();
  left->OnRefresh(message);
  Set("MarginsEntry2_Top", 1500);
  // Large enough to fail the check below at 1469 if the right margin were added by mistake.
  Set("MarginsEntry2_Right", 2900);
  // 1470 + 1500 = 2970, exactly the length of the sheet, so this is refused and 1469 is the
  // largest value that fits.
  EXPECT_EQ(left->GetAxisMarginSum(1470), 2970);
  EXPECT_TRUE(left->ExceedsPaper(1470));
  EXPECT_FALSE(left->ExceedsPaper(1469));
  // The general entry is never compared with a paper.
  left->width = 0;
  EXPECT_FALSE(left->ExceedsPaper(2999));
}

TEST_F(MarginsTest, LeavingAnEditWithMarginsPastThePaperUndoesTheTyping) {
  auto left = Edit<OnPaper<Qvpf::CSpinEditBox_MarginLeft>>("SPN_D071_MarginsEntry_Left");
  ASSERT_NE(left, nullptr);
  Set("MarginsEntry2_PaperSize", "A4");
  Set("MarginsEntry2_Right", 1100);
  SetWindowTextW(left->GetControlWindow(), u"100.0");
  // Setting the text does not move the focus, so the notification of leaving the edit is made by
  // hand. It is used for both attempts.
  Qvpf::CMsgInfo leave =
      Message(WM_COMMAND, MAKEWPARAM(left->GetItemId(), EN_KILLFOCUS), reinterpret_cast<LPARAM>(left->GetControlWindow()));
  left->OnCommand(leave);
  // 100.0 mm is 1000, and with the 1100 on the right it reaches 2100. The stored value is still
  // the default of entry 2, 40 + 2, and the edit shows it again.
  EXPECT_EQ(Int("MarginsEntry2_Left"), 42);
  ASSERT_EQ(qvplat::test::RecordedMessageBoxes().size(), 1u);
  EXPECT_EQ(left->GetText(), u"4.2");
  // Cleared so that the last check sees only boxes from the second attempt, where 999 + 1100 =
  // 2099 fits.
  qvplat::test::ClearMessageBoxes();
  SetWindowTextW(left->GetControlWindow(), u"99.9");
  left->OnCommand(leave);
  EXPECT_EQ(Int("MarginsEntry2_Left"), 999);
  EXPECT_TRUE(qvplat::test::RecordedMessageBoxes().empty());
}

TEST_F(MarginsTest, WithoutUserMarginsTheEditsShowThePrinterMarginsReadOnly) {
  Set("SpecifyMargins", "Off");
  // Differs from both values the edit should show, so a stored margin showing through would be
  // noticed.
  Set("MarginsEntry2_Left", 300);
  auto left = Edit<OnPaper<Qvpf::CSpinEditBox_MarginLeft>>("SPN_D071_MarginsEntry_Left");
  ASSERT_NE(left, nullptr);
  // "Margins" is "None" by default, which shows as zero; "Printer" below switches to the margins
  // of the paper.
  EXPECT_EQ(left->GetText(), u"0.0");
  EXPECT_FALSE(IsWindowEnabled(left->GetControlWindow()));
  // The spin control of the left edit, whose ID is one above the edit's.
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(host_, 3102)));
  Set("Margins", "Printer");
  Qvpf::CMsgInfo message = Message();
  left->OnPageActivate(message);
  EXPECT_EQ(left->GetText(), u"4.2");  // the paper's 4.2 mm, not the stored 30.0
  EXPECT_EQ(Int("MarginsEntry2_Left"), 300);
}

TEST_F(MarginsTest, PaperRuleHidesOtherEntriesPapersAndResetsOnAnotherPaper) {
  Set("MarginsEntry1_PaperSize", "A4");
  Set("MarginsEntry3_PaperSize", "Letter");
  Set("MarginsEntry2_PaperSize", "A5");
  Qvpf::CCstHandler_PrintMarginsPaperSize rule(&data_);
  Qvpf::CCstOptionsInfo options;
  rule.CollectConstrainedOptions(nullptr, 0, "MarginsEntry2_PaperSize", options);
  std::vector<std::string> hidden;
  // Other kinds of constraint are passed over; the test is about hidden papers. The entry's own
  // "A5" is not among them, nor is the "NotDefined" of the entries without a paper.
  for (const auto& option : options.GetOptions())
    if (option.kind == Qvpf::kCstHide) hidden.push_back(option.option);
  EXPECT_EQ(hidden, std::vector<std::string>({"A4", "Letter"}));

  Qvpf::CFinalSolutionsInfo same;
  ASSERT_TRUE(rule.ResolveChange(nullptr, 0, "MarginsEntry2_PaperSize", "A5", same));
  // Choosing the paper the entry already has must not bring its margins back to the defaults.
  EXPECT_FALSE(same.ContainsSolution("MarginsEntry2_Left", "42"));
  Qvpf::CFinalSolutionsInfo other;
  ASSERT_TRUE(rule.ResolveChange(nullptr, 0, "MarginsEntry2_PaperSize", "B5", other));
  // For a different paper the solution holds all four sides of entry 2 at their defaults, written
  // as strings.
  for (const auto& [feature, value] : {std::pair{"MarginsEntry2_Left", "42"}, {"MarginsEntry2_Right", "62"},
                                       {"MarginsEntry2_Top", "52"}, {"MarginsEntry2_Bottom", "72"}})
    EXPECT_TRUE(other.ContainsSolution(feature, value)) << feature;
}

// The description's papers have no sizes of their own here: the manager
// gives the sheet sizes of the papers it is told (thousandths of a
// millimetre), and every other paper cannot be read.
class PaperSizesManager : public Qvpf::CDeviceModelMgr {
 public:
  // Only the dimensions of a paper are answered from the table; other attributes come from the
  // description as usual.
  HRESULT GetOptionAttributeList(const std::string& feature, const std::string& option, const std::string& keyword,
                                 std::vector<std::string>& values) override {
    if (feature != "PaperSize" || keyword != "PaperDimension")
      return CDeviceModelMgr::GetOptionAttributeList(feature, option, keyword, values);
    const auto it = dimensions.find(option);
    if (it == dimensions.end()) return E_FAIL;
    values = it->second;
    return S_OK;
  }
  std::map<std::string, std::vector<std::string>> dimensions;
};

TEST_F(MarginsTest, AfterApplyingEntriesPastTheirPaperAreResetAndUnreadablePapersKept) {
  PaperSizesManager manager;
  HandOver(manager, description_.get());
  ASSERT_EQ(manager.Initialize(true), S_OK);
  manager.dimensions["A4"] = {"210000", "297000"};
  data_.SetDeviceModelMgr(&manager);
  // Row n - 1 is entry n. "Deleted Form" has sides that add up to 3000, more than the width of an
  // A4 sheet, so it is kept for want of a size and not because it fits. The third row stops one
  // tenth short of the width.
  struct Entry {
    const char* paper;
    int32_t left, top, right, bottom;
    bool reset;
  } entries[] = {
      {"A4", 1000, 10, 1100, 10, true},          // left + right reach 210.0 mm
      {"Deleted Form", 1500, 10, 1500, 10, false},  // no size to compare with
      {"A4", 1000, 10, 1099, 10, false},
      {"A4", 10, 1500, 10, 1470, true},          // top + bottom reach 297.0 mm
      {"NotDefined", 2999, 2999, 2999, 2999, false},
  };
  // A function because the table is needed twice: the first check overwrites entries 1 and 4.
  auto store = [&] {
    for (int n = 1; n <= 5; ++n) {
      const Entry& e = entries[n - 1];
      const std::string prefix = Qvpf::CMargins::Prefix(n);
      Set(prefix + "_PaperSize", e.paper);
      Set(prefix + "_Left", e.left);
      Set(prefix + "_Top", e.top);
      Set(prefix + "_Right", e.right);
      Set(prefix + "_Bottom", e.bottom);
    }
  };
  store();
  Qvpf::CDspTab tab(&owner_, &data_, "TAB_T001_A", true);
  tab.CheckMarginEntries();
  for (int n = 1; n <= 5; ++n) {
    const Entry& e = entries[n - 1];
    const std::string prefix = Qvpf::CMargins::Prefix(n);
    // The defaults of entry n are 40 + n, 50 + n, 60 + n and 70 + n.
    EXPECT_EQ(Int(prefix + "_Left"), e.reset ? 40 + n : e.left) << n;
    EXPECT_EQ(Int(prefix + "_Bottom"), e.reset ? 70 + n : e.bottom) << n;
  }
  // PostScript models keep every entry.
  store();
  // The description has no such feature, so it is planted in the table that GetOptionString looks
  // at first.
  data_.papers["PDLKind"] = "PS";
  tab.CheckMarginEntries();
  // Entries 1 and 4 are the two that the first check reset.
  EXPECT_EQ(Int("MarginsEntry1_Left"), 1000);
  EXPECT_EQ(Int("MarginsEntry4_Bottom"), 1470);
  // The local manager is destroyed when the test ends, before TearDown runs, so data_ must be
  // pointed back at the fixture's manager here.
  data_.SetDeviceModelMgr(manager_.get());
  Qvpf::ReleaseFormRegistry();
}

}  // namespace
