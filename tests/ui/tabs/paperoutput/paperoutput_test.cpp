// The Paper/Output tab's own controls: the finisher pictures' choice by the
// finishing settings (each rule's first match, the binding side, the "KD"
// coil punches), the no-finisher layout shift and the output controls it
// moves, the output combo box left out without its feature, and the
// Defaults buttons' commands by page description language.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/ui/display/controls/controls_fixture.h"
#include "ui/display/controls/nofinisherlayoutshift.h"
#include "ui/tabs/layout/button_defaultlayoutwatermark.h"
#include "ui/tabs/paperoutput/bitmapctrl_finishersummarya.h"
#include "ui/tabs/paperoutput/bitmapctrl_finishersummaryb.h"
#include "ui/tabs/paperoutput/bitmapctrl_outputcolor.h"
#include "ui/tabs/paperoutput/button_defaultpaperoutput.h"
#include "ui/tabs/paperoutput/combobox_outputcolor.h"
#include "ui/tabs/paperoutput/combobox_outputmethod.h"

namespace {

// Runs the Paper/Output controls against a device layout kept in a string and option values kept
// in a map. Each test fills finishing_.options, builds a control over host_ under a name from this
// layout, and then reads what the control returned, moved or wrote back. The layout's resource
// numbers double as the ids of the child windows the tests create. Whether an option is absent or
// merely "Off" matters throughout, because several rules treat an unreadable setting differently
// from a disabled one. OutputMethod is used by a combo box but never declared as a feature, which
// the last part of the shift test relies on.
const char kPaperOutputLayout[] = R"(*Feature: RESDLL
{
  *Option: Res
  {
    *Name: QVC4510R.DLL
  }
}
*Feature: OutputColor
{
  *Name: "Color Mode"
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Auto
  *Option: Auto
  *Option: Gray
}
*Feature: Defaults
{
  *Name: "Defaults"
  *OEMDataType: NODATA
  *Action: Default
}
*Tab: TAB_T003_PaperOutput
{
  *Bitmap: BMP_T003_SelectFinishingA
  {
    *Resource: RESDLL.Res.3001
    *Feature: OutputColor
  }
  *Bitmap: BMP_T003_SelectFinishingB
  {
    *Resource: RESDLL.Res.3002
    *Feature: OutputColor
  }
  *ClickBitmap: BMP_T003_OutputColor
  {
    *Resource: RESDLL.Res.3003
    *Feature: OutputColor
  }
  *ComboBox: CMB_T003_OutputColor
  {
    *Resource: RESDLL.Res.3006
    *Title: RESDLL.Res.3007
    *Feature: OutputColor
  }
  *ComboBox: CMB_T003_OutputMethod
  {
    *Resource: RESDLL.Res.3009
    *Title: RESDLL.Res.3010
    *Feature: OutputMethod
  }
  *PushButton: BTN_PaperOutputDefaults
  {
    *Resource: RESDLL.Res.3011
    *Feature: Defaults
  }
}
)";

// A data manager whose options, where the table names them, come from the
// table (and are written there); every other feature cannot be read.
class FinishingDataMgr : public ctrltest::StringDataMgr {
 public:
  // A key that is absent stands for a feature that cannot be read; a key holding an empty string
  // is still readable.
  std::map<std::string, std::string> options;
  // On failure the caller's string is left as it was, so a control must look at the result and not
  // at the text.
  HRESULT GetOptionString(const std::string& feature, std::string& option) override {
    auto it = options.find(feature);
    if (it == options.end()) return E_FAIL;
    option = it->second;
    return S_OK;
  }
  // A write succeeds for any feature and creates the key, so a feature that was unreadable becomes
  // readable after it.
  HRESULT SetOptionString(const std::string& feature, const std::string& option) override {
    options[feature] = option;
    return S_OK;
  }
};

class PaperOutputTest : public ctrltest::ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    Load(kPaperOutputLayout);
    finishing_.SetDeviceModelMgr(manager_.get());
    finishing_.SetLayoutHandler(layout_.get());
    finishing_.SetCstHandler(&handler_);
  }
  void TearDown() override {
    // finishing_ is a member and outlives the base TearDown, so its raw pointers are dropped
    // before the base class takes its objects down.
    finishing_.SetLayoutHandler(nullptr);
    finishing_.SetDeviceModelMgr(nullptr);
    ControlsTest::TearDown();
  }
  // No finishing: the options the pictures read, all at their "off" value.
  void NoFinishing() {
    // Assigning the whole map also removes whatever an earlier case added. The Z-fold orientation,
    // CoilPunch and the mixed-size options are not listed, so they are unreadable until a case
    // supplies them. The staple positions are present even though no staple is chosen.
    finishing_.options = {{"FoldingType", "Off"},       {"ZFoldHalfSheet", "Off"},   {"BookletFinishing", "Off"},
                          {"StapleInMenu", "Off"},      {"PunchHoleInMenu", "None"}, {"Collate", "Off"},
                          {"HolePunchingSettings", "None"}, {"2Staple", "P_L_L_T"},  {"1Staple", "P_TL_L_TL"},
                          {"pfsst_FeatureSet", "QV"}};
  }
  FinishingDataMgr finishing_;
};

TEST_F(PaperOutputTest, FinisherPicturesFollowTheFirstMatchingRule) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> changes;
    uint32_t a;
    uint32_t b;
  };
  // Each row's changes are laid over NoFinishing(); a and b are the ids expected from the first
  // and second picture, 0 meaning none. For example, the KD coil punch row with 2_4_Holes and
  // P_T_L_R expects 55190, the same id that 2_Holes gives with that position in the fold row.
  const Case cases[] = {
      {"no finishing, not collated", {}, 10023, 0},
      {"collated", {{"Collate", "On"}}, 10022, 0},
      {"a fold wins over staples; the punch still shows",
       {{"FoldingType", "BiFoldMutiple"}, {"StapleInMenu", "Staple2"}, {"PunchHoleInMenu", "2Hole"},
        {"HolePunchingSettings", "2_Holes"}, {"2Staple", "P_T_L_R"}},
       55680, 55190},
      {"an unreadable fold decides and gives nothing", {{"FoldingType", ""}}, 0, 0},
      {"booklet fold and staple", {{"BookletFinishing", "FoldAndStaple"}}, 55681, 0},
      {"an unknown booklet option", {{"BookletFinishing", "On"}}, 0, 0},
      {"one staple top left is not of the 551xx run", {{"StapleInMenu", "Staple1"}}, 58014, 0},
      {"four staples at the bottom", {{"StapleInMenu", "Staple4"}, {"2Staple", "P_B_L_L"}}, 58004, 0},
      {"punching alone is the second picture's",
       {{"PunchHoleInMenu", "3Hole"}, {"HolePunchingSettings", "2_4_Holes"}, {"2Staple", "P_R_L_B"}}, 0, 55196},
      {"Z-fold, one staple bottom right, left binding",
       {{"ZFoldHalfSheet", "On"}, {"StapleInMenu", "Staple1"}, {"1Staple", "P_BR_L_BL"},
        {"ZFoldHalfSheetOrientation", "LeftBind"}},
       55243, 0},
      {"the same on the right has no picture",
       {{"ZFoldHalfSheet", "On"}, {"StapleInMenu", "Staple1"}, {"1Staple", "P_BR_L_BL"},
        {"ZFoldHalfSheetOrientation", "RightBind"}},
       0, 0},
      {"Z-fold with a punch and no staple",
       {{"ZFoldHalfSheet", "On"}, {"PunchHoleInMenu", "2Hole"}, {"HolePunchingSettings", "2_3_Holes"},
        {"ZFoldHalfSheetOrientation", "RightBind"}},
       0, 55249},
      {"Z-fold without a binding side", {{"ZFoldHalfSheet", "On"}}, 0, 0},
      {"the second pattern binds on the left whatever the orientation",
       {{"ZFoldHalfSheet", "On"}, {"ZFoldHalfSheetOrientation", "RightBind"},
        {"pfsst_MixSizeSettingPattern", "Second"}, {"FitToOrientation", "On"}, {"EnableMixSizePrint", "True"},
        {"StapleInMenu", "Staple1"}, {"PunchHoleInMenu", "2Hole"}, {"HolePunchingSettings", "2_4_Holes"}},
       55240, 55250},
      {"Z-fold plain, right binding", {{"ZFoldHalfSheet", "On"}, {"ZFoldHalfSheetOrientation", "RightBind"}}, 55239,
       0},
      {"a KD coil punch of 2 and 4 holes is of the first series",
       {{"pfsst_FeatureSet", "KD"}, {"PunchHoleInMenu", "CoilPunchTab"}, {"HolePunchingSettings", "2_4_Holes"},
        {"2Staple", "P_T_L_R"}},
       0, 55190},
      {"a KD coil punch without holes set",
       {{"pfsst_FeatureSet", "KD"}, {"PunchHoleInMenu", "CoilPunch"}, {"CoilPunch", "True"}}, 0, 55189},
      {"an unknown hole count", {{"PunchHoleInMenu", "2Hole"}, {"HolePunchingSettings", "5_Holes"}}, 0, 0},
  };
  for (const Case& c : cases) {
    NoFinishing();
    for (const auto& [feature, option] : c.changes) {
      // An empty text in the table erases the key, so the read fails. For FoldingType that gives
      // 0, where "Off" would have let the rules run on to 10023.
      if (option.empty()) finishing_.options.erase(feature);
      else finishing_.options[feature] = option;
    }
    // Both pictures are built anew over the same options, so a choice made for one row cannot
    // carry over into the next.
    Qvpf::CBitmapCtrl_FinisherSummaryA a(&owner_, &finishing_, host_, "BMP_T003_SelectFinishingA");
    Qvpf::CBitmapCtrl_FinisherSummaryB b(&owner_, &finishing_, host_, "BMP_T003_SelectFinishingB");
    EXPECT_EQ(a.GetImageId(), c.a) << c.what;
    EXPECT_EQ(b.GetImageId(), c.b) << c.what;
    // A redraw is wanted in every row, including those whose id is 0.
    EXPECT_TRUE(a.NeedsRedraw(0, false)) << c.what;
  }
  // The flag is recomputed at each choice.
  NoFinishing();
  // insert() does not overwrite existing keys; it works here because NoFinishing() leaves these
  // three out.
  finishing_.options.insert({{"pfsst_MixSizeSettingPattern", "Second"}, {"FitToOrientation", "On"},
                             {"EnableMixSizePrint", "True"}});
  Qvpf::CBitmapCtrl_FinisherSummaryB b(&owner_, &finishing_, host_, "BMP_T003_SelectFinishingB");
  // Called for its side effect: IsSecondPattern() reports what the latest choice found, so the id
  // itself is ignored.
  b.GetImageId();
  EXPECT_TRUE(b.IsSecondPattern());
  // The same object is asked again, which would expose a flag that is set once and never cleared.
  finishing_.options["FitToOrientation"] = "Off";
  b.GetImageId();
  EXPECT_FALSE(b.IsSecondPattern());
}

TEST_F(PaperOutputTest, TheNoFinisherShiftAppliesOnlyToFinisherlessKdDevices) {
  // The blanks before the number and the word after it are part of the test: the text must still
  // be read as -12.
  finishing_.strings[Qvpf::kNoFinisherShiftString] = u"  -12 units";
  // These values meet every condition of the shift, so each row below changes one feature and
  // shows the effect of that feature alone.
  const std::map<std::string, std::string> kd = {
      {"PDLKind", "PS"}, {"Finisher", "None"}, {"pfsst_FeatureSet", "KD"}, {"CoilPunch", "False"}};
  struct Case {
    const char* feature;
    const char* option;
    bool applies;
  };
  // A null option erases the feature. An unreadable PDLKind or CoilPunch still lets the shift
  // apply, while a readable QDN or "True" stops it.
  const Case cases[] = {{"PDLKind", "PS", true},       {"PDLKind", "QDN", false},    {"PDLKind", nullptr, true},
                        {"CoilPunch", "True", false},  {"CoilPunch", nullptr, true}, {"Finisher", "FS1", false},
                        {"pfsst_FeatureSet", "QV", false}};
  for (const Case& c : cases) {
    finishing_.options = kd;
    if (c.option != nullptr) finishing_.options[c.feature] = c.option;
    else finishing_.options.erase(c.feature);
    // Starting from 5, 5 shows that both fields are overwritten with 0 even when the shift does
    // not apply.
    Qvpf::NoFinisherLayoutShift shift{5, 5};
    EXPECT_EQ(Qvpf::GetNoFinisherLayoutShift(&finishing_, shift), c.applies) << c.feature;
    EXPECT_EQ(shift.x, 0) << c.feature;
    EXPECT_EQ(shift.y, c.applies ? -12 : 0) << c.feature;
  }
  // A missing string still applies, with no move.
  finishing_.options = kd;
  finishing_.strings.clear();
  Qvpf::NoFinisherLayoutShift shift;
  EXPECT_TRUE(Qvpf::GetNoFinisherLayoutShift(&finishing_, shift));
  EXPECT_EQ(shift.y, 0);
  // A sign is accepted and reading stops at the first character that is not a digit; with no
  // leading digits the result is 0. Numbers too large for 32 bits stop at the nearest limit
  // instead of wrapping.
  EXPECT_EQ(Qvpf::LeadingDecimal(u"+40px"), 40);
  EXPECT_EQ(Qvpf::LeadingDecimal(u"x40"), 0);
  EXPECT_EQ(Qvpf::LeadingDecimal(u"99999999999999999999"), 2147483647);
  // The lowest value is written as a subtraction because 2147483648 does not fit an int before the
  // minus is applied.
  EXPECT_EQ(Qvpf::LeadingDecimal(u"-99999999999999999999"), -2147483647 - 1);
}

TEST_F(PaperOutputTest, OutputControlsMoveUpByTheShiftAndAComboWithoutItsFeatureIsLeftOut) {
  HWND combo = CreateWindowExW(0, u"ComboBox", u"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 100, 120, 120, 100,
                               host_, reinterpret_cast<HMENU>(3006), nullptr, nullptr);
  HWND title = Item(3007, u"Color Mode");
  HWND picture = Item(3003);
  // Window rectangles come in screen coordinates, so the corner is converted to host_ coordinates,
  // in which child windows are placed.
  auto top = [&](HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    POINT p{r.left, r.top};
    ScreenToClient(host_, &p);
    return p.y;
  };
  // Taken before any control is initialized. The checks compare distances moved, so they do not
  // depend on how the 10 in the string is scaled to pixels.
  const LONG comboTop = top(combo), titleTop = top(title), pictureTop = top(picture);
  finishing_.strings[Qvpf::kNoFinisherShiftString] = u"10";
  finishing_.options = {{"PDLKind", "PS"}, {"Finisher", "None"}, {"pfsst_FeatureSet", "KD"}, {"OutputColor", "Auto"}};
  // Initializing the combo box moves its title 3007 along with it; the picture 3003 is moved by
  // its own control further down.
  Qvpf::CComboBox_OutputColor colour(&owner_, &finishing_, host_, "CMB_T003_OutputColor");
  EXPECT_TRUE(colour.Initialize(nullptr));
  Qvpf::CBitmapCtrl_OutputColor colourPicture(&owner_, &finishing_, host_, "BMP_T003_OutputColor");
  EXPECT_TRUE(colourPicture.Initialize(nullptr));
  EXPECT_LT(top(combo), comboTop);
  EXPECT_EQ(titleTop - top(title), comboTop - top(combo));
  EXPECT_EQ(pictureTop - top(picture), comboTop - top(combo));
  // A coil punch keeps them where they are.
  finishing_.options["CoilPunch"] = "True";
  // Measured after the first move, since the second control sits on the window that has already
  // been shifted.
  const LONG moved = top(combo);
  Qvpf::CComboBox_OutputColor again(&owner_, &finishing_, host_, "CMB_T003_OutputColor");
  EXPECT_TRUE(again.Initialize(nullptr));
  EXPECT_EQ(top(combo), moved);
  // The output method is not a feature of this device: hidden with its
  // title, and the display leaves it out.
  Item(3009);
  Item(3010, u"Output Method");
  Qvpf::CComboBox_OutputMethod method(&owner_, &finishing_, host_, "CMB_T003_OutputMethod");
  // A false result is what tells the display to leave the control out.
  EXPECT_FALSE(method.Initialize(nullptr));
  EXPECT_FALSE(Visible(3009));
  EXPECT_FALSE(Visible(3010));
}

// Which defaults ran.
template <class Button>
class CountingDefaults : public Button {
 public:
  using Button::Button;
  // The override only counts, so the real command does not run; 0 means the button took another
  // way.
  int funcId1646 = 0;
  void RunFuncId1646Defaults() override { ++funcId1646; }
};

TEST_F(PaperOutputTest, DefaultsButtonsChooseTheirCommandByPageDescriptionLanguage) {
  struct Case {
    const char* pdl;
    bool funcId1646;
    bool clearsFavorite;
    bool layoutFuncId1646;
  };
  // The two buttons differ for KTVN: the paper button runs the counted command and the layout
  // button does not. QDN clears the favorite without that command, and an unreadable language does
  // neither.
  const Case cases[] = {{"PS", true, false, true},    {"PCL", true, true, true}, {"KTVN", true, true, false},
                        {"QDN", false, true, false},  {nullptr, false, false, false}};
  for (const Case& c : cases) {
    finishing_.options = {{"FavoriteCurrentSelName", "Mine"}};
    if (c.pdl != nullptr) finishing_.options["PDLKind"] = c.pdl;
    CountingDefaults<Qvpf::CButton_DefaultPaperOutput> paper(&owner_, &finishing_, host_, "BTN_PaperOutputDefaults",
                                                             "TAB_T003_PaperOutput");
    paper.RunDefaults();
    const std::string what = c.pdl != nullptr ? c.pdl : "unreadable";
    EXPECT_EQ(paper.funcId1646, c.funcId1646 ? 1 : 0) << what;
    // Checked before the layout button runs, so the result belongs to the paper button alone.
    EXPECT_EQ(finishing_.options["FavoriteCurrentSelName"], c.clearsFavorite ? "" : "Mine") << what;
    // The same layout entry serves both classes, as only the choice of command is compared.
    CountingDefaults<Qvpf::CButton_DefaultLayoutWatermark> layout(&owner_, &finishing_, host_,
                                                                  "BTN_PaperOutputDefaults", "TAB_T003_PaperOutput");
    layout.RunDefaults();
    EXPECT_EQ(layout.funcId1646, c.layoutFuncId1646 ? 1 : 0) << what;
  }
}

}  // namespace
