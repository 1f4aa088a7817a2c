// The mixed-size dialog's partner look-up, its two texts and the generic
// and second-pattern previews, over a small description with the paper
// classes as macros of the constraint handler.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/ui/display/controls/controls_fixture.h"
#include "ui/dialogs/mixedsize/bitmapctrl_mixbitmap.h"
#include "ui/dialogs/mixedsize/bitmapctrl_mixbitmap_qdn.h"
#include "ui/dialogs/mixedsize/bitmapctrl_mixbitmap_second.h"
#include "ui/dialogs/mixedsize/mixpreviewtables.h"
#include "ui/dialogs/mixedsize/statictext_mixpageinfo.h"
#include "ui/dialogs/mixedsize/statictext_mixpagesize.h"
#include "ui/dialogs/mixedsizepartner.h"

namespace {

// Whether the window waits for WM_PAINT.
bool PaintPending(HWND window) {
  // The filter lets through WM_PAINT alone, and PM_NOREMOVE leaves the queue as it was, so asking
  // does not change the answer of a later call.
  MSG msg;
  return PeekMessageW(&msg, window, WM_PAINT, WM_PAINT, PM_NOREMOVE) != FALSE;
}

// The defaults here are the state in which each test starts: A4, portrait on both sides, no
// rotation, mixed size on, first pattern. The resource numbers 8331 to 8335 must match the items
// the tests create, and "Text A" and "Text B" are the strings the information text is compared
// with.
const char kMixLayout[] = R"(*Feature: RESDLL
{
  *Option: Res
  {
    *Name: QVC4510R.DLL
  }
}
*Feature: PaperSize
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: A4
  *Option: A4
  *Option: A3
  *Option: B5
  *Option: Legal
}
*Feature: Orientation
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Portrait
  *Option: Portrait
  *Option: Landscape
}
*Feature: MixPageOrientation
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Portrait
  *Option: Portrait
  *Option: Landscape
}
*Feature: ImageRotation
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Off
  *Option: Off
  *Option: Portrait
  *Option: Landscape
  *Option: All
}
*Feature: EnableMixSizePrint
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: True
  *Option: False
  *Option: True
}
*Feature: pfsst_MixSizeSettingPattern
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: First
  *Option: First
  *Option: Second
}
*Feature: FitToOrientation
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Off
  *Option: Off
  *Option: On
}
*Feature: BindPosition
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Pattern1
  *Option: Pattern1
  *Option: Pattern2
}
*Feature: StapleInMenu
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Off
  *Option: Off
  *Option: Staple1
  *Option: Staple2
  *Option: Staple4
}
*Feature: PunchHoleInMenu
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: None
  *Option: None
  *Option: 2Hole
  *Option: 3Hole
  *Option: 4Hole
}
*Feature: ZFoldHalfSheet
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Off
  *Option: Off
  *Option: On
}
*Feature: ZFoldHalfSheetOrientation
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: LeftBind
  *Option: LeftBind
  *Option: RightBind
}
*Feature: BindEdge
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: LeftTop
  *Option: LeftTop
  *Option: RightTop
}
*Feature: MixSizeInfo_A
{
  *Name: "Text A"
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Text
  *Option: Text
}
*Feature: MixSizeInfo_B
{
  *Name: "Text B"
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Text
  *Option: Text
}
*Tab: TAB_T001_A
{
  *CheckBox: CHK_D010_EnableMixSizePrint
  {
    *Resource: RESDLL.Res.8331
    *Feature: EnableMixSizePrint
  }
  *StaticText: TXT_D010_MixPageSize
  {
    *Resource: RESDLL.Res.8332
    *Feature: PaperSize
  }
  *StaticText: TXT_D010_MixSizeInfo
  {
    *Resource: RESDLL.Res.8334
    *Feature: MixSizeInfo_A
  }
  *Bitmap: BMP_D010_MixBitmap
  {
    *Resource: RESDLL.Res.8335
    *Feature: EnableMixSizePrint
  }
}
)";

// "PaperSize" from a member: the plug-in's own paper feature lists the
// forms of a form database, which this description has not.
class PaperDataMgr : public ctrltest::StringDataMgr {
 public:
  std::string paper = "A4";
  // Diverts reads of this one feature only. Fixture::Set writes the same member, so a paper chosen
  // by a test reaches the controls without passing through the manager.
  HRESULT GetOptionString(const std::string& feature, std::string& option) override {
    if (feature != "PaperSize") return StringDataMgr::GetOptionString(feature, option);
    option = paper;
    return S_OK;
  }
};

// Joins the parsed description, the paper-aware data manager and the constraint handler's paper
// classes. A test creates the dialog item, builds the control with Make, changes settings with Set
// and then refreshes or queries the control.
class MixedSizeTest : public ctrltest::ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    Load(kMixLayout);
    // The data manager receives raw pointers, so this follows Load, and TearDown takes the manager
    // and the layout back before the base fixture ends.
    data_.SetDeviceModelMgr(manager_.get());
    data_.SetLayoutHandler(layout_.get());
    data_.SetCstHandler(&handler_);
    // Legal is left out of both classes on purpose: it is the paper the tests use when neither
    // class may match.
    handler_.macros[Qvpf::kSmallPaperMacro] = {"A4", "B5"};
    handler_.macros[Qvpf::kBigPaperMacro] = {"A3"};
  }
  void TearDown() override {
    data_.SetLayoutHandler(nullptr);
    data_.SetDeviceModelMgr(nullptr);
    ControlsTest::TearDown();
  }
  // PaperSize must not go to the manager, because PaperDataMgr answers it from its own member and
  // would never see the change.
  void Set(const std::string& feature, const std::string& option) {
    if (feature == "PaperSize") {
      data_.paper = option;
      return;
    }
    // A failed ASSERT leaves only this helper, not the test that called it; the streamed feature
    // and option tell which setting was refused.
    ASSERT_EQ(manager_->SetOptionString(feature, option), S_OK) << feature << " " << option;
  }
  // The control over the data manager with its paper, initialised.
  template <class Control, class... Args>
  std::unique_ptr<Control> Make(const std::string& name, Args&&... args) {
    // Extra arguments follow the name into the constructor; the two text controls take a tab name
    // and a number there, the previews none. A failed Initialize yields null, which callers must
    // assert against before use.
    auto control = std::make_unique<Control>(&owner_, &data_, host_, name, std::forward<Args>(args)...);
    if (!control->Initialize(nullptr)) return nullptr;
    return control;
  }

  PaperDataMgr data_;
  void Refresh(Qvpf::CCtrlBase& control) {
    // Each refresh gets a new message, so nothing left in one can influence the next.
    auto message = Message();
    control.OnRefresh(message);
  }
};

TEST(MixedSizePartnerTest, PairsCompareExactlyAndTheOutMayBeTheInput) {
  const struct {
    const char* paper;
    bool found;
    const char* partner;
  } cases[] = {{"A4", true, "A3"},       {"A3", true, "A4"},          {"8KAI_VKR", true, "16KAI_VKR"},
               {"Letter", true, "Tabloid"}, {"a4", false, ""},          {"Legal", false, ""}, {"", false, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.paper);
    // The old content proves that a miss empties the output instead of leaving it: "a4" must end
    // as "", not "stale". It also shows that the look-up minds upper and lower case.
    std::string partner = "stale";
    EXPECT_EQ(Qvpf::GetMixedSizePartnerPaper(c.paper, partner), c.found);
    EXPECT_EQ(partner, c.partner);
  }
  // Input and output are one string here, so the look-up has to finish reading the paper before it
  // clears or writes the partner.
  std::string same = "B5";
  EXPECT_TRUE(Qvpf::GetMixedSizePartnerPaper(same, same));
  EXPECT_EQ(same, "B4");
}

TEST_F(MixedSizeTest, ThePartnerTextNamesThePartnerOrNothing) {
  Item(8332);
  // The name is registered for A3 while the chosen paper is A4, so the text can only match if the
  // control looks up the partner first and then its display name.
  data_.optionNames[{"PaperSize", "A3"}] = u"A3 (297 x 420 mm)";
  auto text = Make<Qvpf::CStaticText_MixPageSize>("TXT_D010_MixPageSize", "TAB_T001_A", 3);
  ASSERT_NE(text, nullptr);
  Refresh(*text);
  EXPECT_EQ(TextOf(8332), u"A3 (297 x 420 mm)");
  // Legal has no partner. The refresh must overwrite the A3 text already shown, not merely skip
  // the update.
  Set("PaperSize", "Legal");
  Refresh(*text);
  EXPECT_EQ(TextOf(8332), u"");
}

TEST_F(MixedSizeTest, TheInformationTextFollowsTheCrossingTables) {
  Item(8334);
  auto text = Make<Qvpf::CStaticText_MixPageInfo>("TXT_D010_MixSizeInfo", "TAB_T001_A", 0);
  ASSERT_NE(text, nullptr);
  // In the first pattern, "Text B" needs a small paper in portrait with the other in landscape, or
  // a big paper in landscape with the other in portrait, and a rotation that does not settle it.
  // A4 portrait against landscape gives B with rotation Off but A with Portrait. The second
  // pattern rows use Legal and differ only in rotation, so the paper class does not matter there.
  const struct {
    const char* enabled;
    const char* pattern;
    const char* fit;
    const char* paper;
    const char* orientation;
    const char* other;
    const char* rotation;
    const char16_t* shown;
  } cases[] = {
      {"False", "First", "Off", "A4", "Portrait", "Landscape", "Off", u"Text A"},
      {"True", "Second", "On", "Legal", "Portrait", "Portrait", "Off", u"Text A"},
      {"True", "Second", "On", "Legal", "Portrait", "Portrait", "All", u"Text B"},
      {"True", "First", "Off", "A4", "Portrait", "Landscape", "Off", u"Text B"},
      {"True", "First", "Off", "A4", "Portrait", "Landscape", "Portrait", u"Text A"},
      {"True", "First", "Off", "A4", "Portrait", "Portrait", "Off", u"Text A"},
      {"True", "First", "Off", "A3", "Landscape", "Portrait", "Off", u"Text B"},
      {"True", "First", "Off", "A3", "Landscape", "Portrait", "Landscape", u"Text A"},
      {"True", "First", "Off", "A3", "Portrait", "Landscape", "Off", u"Text A"},
      {"True", "First", "Off", "Legal", "Portrait", "Landscape", "Off", u"Text A"},
  };
  // One control serves all rows and settings persist between them, so every row sets all seven
  // values before the refresh.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.paper) + " " + c.orientation + " " + c.other + " " + c.rotation + " " + c.enabled);
    Set("EnableMixSizePrint", c.enabled);
    Set("pfsst_MixSizeSettingPattern", c.pattern);
    Set("FitToOrientation", c.fit);
    Set("PaperSize", c.paper);
    Set("Orientation", c.orientation);
    Set("MixPageOrientation", c.other);
    Set("ImageRotation", c.rotation);
    Refresh(*text);
    EXPECT_EQ(TextOf(8334), c.shown);
  }
}

TEST(MixPreviewTableTest, The768KeysMapOneToOneOntoTheirPictures) {
  const auto& table = Qvpf::MixPreviewPictureTable();
  ASSERT_EQ(table.size(), 768u);
  std::set<uint32_t> keys;
  std::set<int32_t> ids;
  for (const auto& [key, id] : table) {
    keys.insert(key);
    ids.insert(id);
    // Bit 1 is clear in every key, so a key built with it set would find no picture.
    EXPECT_EQ(key & 2u, 0u);
  }
  // Sets drop duplicates, so both sizes staying at 768 means no key and no picture repeats. With
  // 55800 and 56567 as the ends, 56567 - 55800 + 1 = 768, which leaves no gap in the numbers
  // either.
  EXPECT_EQ(keys.size(), 768u);
  EXPECT_EQ(ids.size(), 768u);
  EXPECT_EQ(*ids.begin(), 55800);
  EXPECT_EQ(*ids.rbegin(), 56567);
  // Zero marks a key that is not in the table; it cannot be mistaken for a picture, as the
  // smallest number is 55800.
  auto pictureOf = [&](uint32_t key) {
    for (const auto& [k, id] : table)
      if (k == key) return id;
    return 0;
  };
  // These samples pin the order of the numbering: adding 8 to the key 1024 moves one picture on,
  // adding 4 moves eight, and 2048 starts 64 pictures after 1024.
  EXPECT_EQ(pictureOf(1024), 55800);
  EXPECT_EQ(pictureOf(1032), 55801);
  EXPECT_EQ(pictureOf(1028), 55808);
  EXPECT_EQ(pictureOf(2048), 55864);
  EXPECT_EQ(pictureOf(2813), 56567);
  EXPECT_EQ(Qvpf::MixPreviewSecondTable().size(), 96u);
}

TEST_F(MixedSizeTest, TheGenericPreviewFollowsTheLiveCheckBoxAndTheKey) {
  // A real check box under the identifier 8331 is needed because this preview reads the window's
  // state. EnableMixSizePrint is True by default, yet the unchecked box still gives the plain
  // picture.
  HWND box = CreateWindowExW(0, u"Button", u"", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 0, 0, 50, 10, host_,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(8331)), nullptr, nullptr);
  Item(8335);
  auto picture = Make<Qvpf::CBitmapCtrl_MixBitmap>("BMP_D010_MixBitmap");
  ASSERT_NE(picture, nullptr);
  picture->InitBitmapTable();
  EXPECT_EQ(picture->PictureCount(), 768u);
  // Unchecked: the plain pictures, whatever the settings.
  EXPECT_EQ(picture->GetImageId(), 56568u);
  Set("Orientation", "Landscape");
  EXPECT_EQ(picture->GetImageId(), 56569u);
  Set("Orientation", "Portrait");
  // BM_SETCHECK changes the box without a click notification, so the new picture comes from the
  // box alone. 55800 is the table's picture for the key 1024.
  SendMessageW(box, BM_SETCHECK, BST_CHECKED, 0);
  EXPECT_EQ(picture->GetImageId(), 55800u);
  Set("StapleInMenu", "Staple2");
  // Two and four staples share one picture, so the number is kept and compared rather than written
  // out.
  const uint32_t two = picture->GetImageId();
  Set("StapleInMenu", "Staple4");
  EXPECT_EQ(picture->GetImageId(), two);
  Set("StapleInMenu", "Off");
  std::set<uint32_t> holes;
  // Collecting the pictures in a set makes the check simple: one element at the end means all
  // three punch settings look the same.
  for (const char* punch : {"2Hole", "3Hole", "4Hole"}) {
    Set("PunchHoleInMenu", punch);
    holes.insert(picture->GetImageId());
  }
  EXPECT_EQ(holes.size(), 1u);
  Set("PunchHoleInMenu", "None");
  // A paper without a picture: the portrait fallback even in landscape.
  Set("PaperSize", "Legal");
  // With the box unchecked, landscape gave 56569 above; 56568 here shows that the fallback ignores
  // the orientation.
  Set("Orientation", "Landscape");
  EXPECT_EQ(picture->GetImageId(), 56568u);
}

TEST_F(MixedSizeTest, TheSecondPatternLooksItsKeyUp) {
  Item(8335);
  auto picture = Make<Qvpf::CBitmapCtrl_MixBitmap_Second>("BMP_D010_MixBitmap");
  ASSERT_NE(picture, nullptr);
  // The key for the description's defaults, checked apart from the picture so that a failure tells
  // key building from table look-up.
  EXPECT_EQ(picture->ComputeKey(), 0x21111u);
  EXPECT_EQ(picture->GetImageId(), 27202u);
  Set("PaperSize", "A3");
  Set("Orientation", "Landscape");
  Set("MixPageOrientation", "Landscape");
  Set("ImageRotation", "All");
  Set("FitToOrientation", "On");
  EXPECT_EQ(picture->GetImageId(), 27223u);
  // No check box exists in this test; the second pattern follows the option itself. Orientation is
  // still Landscape from above, hence 27265, and 27264 once it returns to Portrait.
  Set("EnableMixSizePrint", "False");
  EXPECT_EQ(picture->GetImageId(), 27265u);
  Set("Orientation", "Portrait");
  EXPECT_EQ(picture->GetImageId(), 27264u);
  // Neither paper class.
  Set("EnableMixSizePrint", "True");
  Set("PaperSize", "Legal");
  // A paper outside both classes yields the key 0, and the picture is then the same as for mixed
  // size off in portrait.
  EXPECT_EQ(picture->ComputeKey(), 0u);
  EXPECT_EQ(picture->GetImageId(), 27264u);
}

TEST_F(MixedSizeTest, TheLayeredPreviewDrawsItsStepsAndRedrawsOnlyOnAChange) {
  HWND item = Item(8335);
  auto picture = Make<Qvpf::CBitmapCtrl_MixBitmap_QDN>("BMP_D010_MixBitmap");
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->NamedLayerCount(), 105u);
  // Refresh comes first so that the build sees the current settings, and ClearLayers keeps earlier
  // layers out of the rows. Each row is picture, x and y in the order of the layer list.
  auto layers = [&](int32_t* report = nullptr) {
    Refresh(*picture);
    picture->ClearLayers();
    const int32_t result = picture->BuildMixedLayers();
    if (report != nullptr) *report = result;
    std::vector<std::vector<int32_t>> rows;
    for (const Qvpf::BitmapLayer& layer : picture->GetLayers()) rows.push_back({layer.imageId, layer.x, layer.y});
    return rows;
  };
  using Rows = std::vector<std::vector<int32_t>>;
  // Starts at 1 so that the 0 expected below must come from the build.
  int32_t report = 1;
  // Steps 4, 7 and 8 meet empty rows; step 6 has no index, so the picture
  // reports a failure and shows the other four.
  EXPECT_EQ(layers(&report), (Rows{{24034, 32, 31}, {24040, 80, 44}, {24036, 27, 26}, {24140, 35, 53}}));
  EXPECT_EQ(report, 0);
  const Qvpf::MixPreviewState* state = picture->GetMixState();
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->s[2], Qvpf::kMixNoIndex);
  Set("StapleInMenu", "Staple2");
  // Staples add their picture as the last layer, so only the end of the list is compared.
  EXPECT_EQ(layers().back(), (std::vector<int32_t>{23805, 29, 42}));
  Set("StapleInMenu", "Off");
  // Z-folded, left binding, without staples or holes: named layers.
  Set("ZFoldHalfSheet", "On");
  Set("MixPageOrientation", "Landscape");
  Set("ImageRotation", "Landscape");
  Rows rows = layers();
  // Guards the index below: a shorter list would otherwise be read past its end.
  ASSERT_GE(rows.size(), 4u);
  EXPECT_EQ(rows[1], (std::vector<int32_t>{26134, 18, 87}));
  // The position in the list is left open, since steps can drop out. The picture 24140 stood at x
  // 35 before and must now stand at x 89.
  bool fifth = false;
  for (const auto& row : rows) fifth = fifth || row == std::vector<int32_t>{24140, 89, 53};
  EXPECT_TRUE(fifth);
  // Right binding: "rA3plr" is no named layer, so step 2 takes its row.
  Set("ZFoldHalfSheetOrientation", "RightBind");
  rows = layers();
  EXPECT_NE(rows[1][0], 26134);
  // Mixed size off: the plain picture of the orientation alone.
  Set("EnableMixSizePrint", "False");
  // A single layer at the origin, with the same two pictures the generic preview shows for an
  // unchecked box.
  EXPECT_EQ(layers(), (Rows{{56568, 0, 0}}));
  Set("Orientation", "Landscape");
  EXPECT_EQ(layers(), (Rows{{56569, 0, 0}}));
  // A feature that enters no value does not redraw.
  ValidateRect(item, nullptr);
  Set("BindEdge", "RightTop");
  Refresh(*picture);
  EXPECT_FALSE(PaintPending(item));
  // Both settings change before one refresh, so the pending paint shows that a redraw happens, not
  // which of the two caused it.
  Set("ImageRotation", "All");
  Set("EnableMixSizePrint", "True");
  Refresh(*picture);
  EXPECT_TRUE(PaintPending(item));
}

}  // namespace
