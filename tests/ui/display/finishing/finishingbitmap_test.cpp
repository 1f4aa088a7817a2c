// The finishing preview: the layers the settings choose, the chains'
// reports, a refresh that draws only on a change, the tool texts, and the
// composite over the background pattern of the sample's resource DLL
// (read back by the pictures' id markers), without a leak when a bitmap
// cannot be made.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gdi/gditest.h"
#include "platform/internal.h"
#include "tests/support/picture_marker.h"
#include "tests/support/sample_printer.h"
#include "tests/ui/display/controls/controls_fixture.h"
#include "ui/display/controls/texts/tooltip.h"
#include "ui/display/finishing/finishingbitmap.h"
#include "ui/display/finishing/finishingbitmaptt.h"

namespace {

// Whether the window waits for WM_PAINT.
bool PaintPending(HWND window) {
  MSG msg;
  return PeekMessageW(&msg, window, WM_PAINT, WM_PAINT, PM_NOREMOVE) != FALSE;
}

const char kFinishingLayout[] = R"(*Feature: RESDLL
{
  *Option: Res
  {
    *Name: QVC4510R.DLL
  }
}
*Feature: PDLKind
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: PS
  *Option: PS
  *Option: QDN
}
*Feature: FinishingPreview
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Shown
  *Option: Shown
}
*Feature: Orientation
{
  *Name: "Orientation"
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Portrait
  *Option: Portrait
  {
    *Name: "&Portrait"
  }
  *Option: Landscape
  {
    *Name: "Landscape"
  }
}
*Feature: Collate
{
  *Name: "Collate"
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: On
  *Option: On
  {
    *Name: "On"
  }
  *Option: Off
  {
    *Name: "Off"
  }
}
*Feature: MultipleUp
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: None
  *Option: None
  *Option: 2Up
  *Option: 4Up
  *Option: 6Up
}
*Feature: ImageOrder
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Regular_Horz
  *Option: Regular_Horz
  *Option: Regular_Vert
}
*Feature: ImageRotation
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Off
  *Option: Off
  *Option: All
}
*Feature: Duplex
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: None
  *Option: None
  *Option: DuplexLongEdge
}
*Feature: ColorMode
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Color
  *Option: Color
  *Option: Mono
}
*Feature: PageLayout
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: None
  *Option: None
  *Option: Poster
  *Option: Booklet
}
*Feature: PosterMode
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: 2x2
  *Option: 2x2
  *Option: 1x3
}
*Feature: PosterCropMarks
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: On
  *Option: Off
  *Option: On
}
*Feature: OHPInsertEnabled
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Off
  *Option: Off
  *Option: On
}
*Feature: OHPInsertPrint
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Blank
  *Option: Blank
  *Option: Printed
}
*Feature: InsertSeparators
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Off
  *Option: Off
  *Option: On
}
*Feature: EnableMixSizePrint
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: False
  *Option: False
  *Option: True
}
*Tab: TAB_T001_A
{
  *Bitmap: BMP_D060_FinishingBitmap
  {
    *Resource: RESDLL.Res.8341
    *Feature: FinishingPreview
  }
}
)";

class FinishingBitmapTest : public ctrltest::ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    const std::string file = (prntest::SampleModelFolder() / "QVC4510R.DLL").string();
    module_ = LoadLibraryExW(qvplat::WindowsPath(file).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module_, nullptr);
    facade_.pictures = module_;
    Load(kFinishingLayout);
    item_ = Item(8341);
    MoveWindow(item_, 0, 0, 207, 136, FALSE);
  }
  void TearDown() override {
    if (module_ != nullptr) FreeLibrary(module_);
    ControlsTest::TearDown();
  }
  void Set(const std::string& feature, const std::string& option) {
    ASSERT_EQ(facade_.SetOptionString(feature, option), S_OK) << feature << " " << option;
  }
  std::unique_ptr<Qvpf::CFinishingBitmap> Picture() {
    auto picture = Bound<Qvpf::CFinishingBitmap>("BMP_D060_FinishingBitmap");
    if (picture != nullptr) {
      auto message = Message();
      picture->OnPageActivate(message);
    }
    return picture;
  }
  // The ids of the layers of a fresh picture of the current settings.
  std::vector<int32_t> Layers(int32_t* report = nullptr) {
    auto picture = Picture();
    if (picture == nullptr) return {};
    picture->ClearLayers();
    const int32_t result = picture->BuildMixedLayers();
    if (report != nullptr) *report = result;
    std::vector<int32_t> ids;
    for (const Qvpf::BitmapLayer& layer : picture->GetLayers()) ids.push_back(layer.imageId);
    return ids;
  }
  static bool Has(const std::vector<int32_t>& ids, int32_t first, int32_t last) {
    for (int32_t id : ids)
      if (id >= first && id <= last) return true;
    return false;
  }
  void Pump() {
    MSG msg;
    for (int n = 0; n < 1000 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++n) DispatchMessageW(&msg);
  }

  HMODULE module_ = nullptr;
  HWND item_ = nullptr;
};

TEST_F(FinishingBitmapTest, ThePlainPictureIsTheSheetItsPagesColourAndTheIcons) {
  int32_t report = 0;
  const std::vector<int32_t> ids = Layers(&report);
  // Sheet, one page, its colour; rotation and collate icons (the covers'
  // and overlays' first rows are empty).
  EXPECT_EQ(ids, (std::vector<int32_t>{23301, 23303, 23427, 24157, 24166}));
  EXPECT_EQ(report, 1);
  Set("ColorMode", "Mono");
  Set("Collate", "Off");
  Set("Orientation", "Landscape");
  EXPECT_EQ(Layers(), (std::vector<int32_t>{23302, 23305, 24161, 24165}));
}

TEST_F(FinishingBitmapTest, LayoutsPickTheirTablesAndAFailedDigitDropsItsLayer) {
  // 2-up in a vertical order: the sheet, no pages.
  Set("MultipleUp", "2Up");
  Set("ImageOrder", "Regular_Vert");
  std::vector<int32_t> ids = Layers();
  EXPECT_FALSE(Has(ids, 23307, 23322));
  EXPECT_TRUE(Has(ids, 23301, 23302));
  // An option outside the list is 32-up, with its extra pages.
  Set("MultipleUp", "6Up");
  Set("ImageOrder", "Regular_Horz");
  ids = Layers();
  EXPECT_TRUE(Has(ids, 23419, 23426));
  EXPECT_TRUE(Has(ids, 23471, 23502));
  // Duplex adds the back side and the binding edge mark.
  Set("MultipleUp", "None");
  Set("Duplex", "DuplexLongEdge");
  ids = Layers();
  EXPECT_TRUE(Has(ids, 23503, 23510));
  EXPECT_TRUE(Has(ids, 23796, 23803));
  Set("Duplex", "None");
  // Poster 2x2 with crop marks; 1x3 is the plain picture with the strip
  // mark and never crop marks.
  Set("PageLayout", "Poster");
  ids = Layers();
  EXPECT_TRUE(Has(ids, 23990, 24021));
  EXPECT_TRUE(Has(ids, 24026, 24033));
  Set("PosterMode", "1x3");
  ids = Layers();
  EXPECT_TRUE(Has(ids, 23303, 23306));
  EXPECT_TRUE(Has(ids, 24022, 24025));
  EXPECT_FALSE(Has(ids, 24026, 24033));
  // A booklet on a PostScript printer: no subset stack.
  Set("PageLayout", "Booklet");
  ids = Layers();
  EXPECT_TRUE(Has(ids, 23842, 23849));
  EXPECT_FALSE(Has(ids, 23834, 23837));
}

TEST_F(FinishingBitmapTest, ARefreshDrawsOnlyWhenTheSettingsChanged) {
  auto picture = Picture();
  ASSERT_NE(picture, nullptr);
  Pump();
  ValidateRect(item_, nullptr);
  auto message = Message();
  EXPECT_EQ(picture->OnRefresh(message), 1);
  EXPECT_FALSE(PaintPending(item_));
  Set("Collate", "Off");
  picture->OnRefresh(message);
  EXPECT_TRUE(PaintPending(item_));
  EXPECT_EQ(picture->GetPreviewState()->collate, 0u);
}

TEST_F(FinishingBitmapTest, TheCompositeShowsLayersOverThePatternWithoutLeaking) {
  const size_t baseline = qvplat::test::GdiObjectCount();
  {
    auto picture = Picture();
    ASSERT_NE(picture, nullptr);
    Pump();
    SendMessageW(item_, WM_PAINT, 0, 0);
    // The picture's client origin on the host, inside the client edge.
    POINT origin{0, 0};
    ClientToScreen(item_, &origin);
    ScreenToClient(host_, &origin);
    HDC dc = GetDC(host_);
    // The sheet's marker at its place; the pattern's greys where no layer is.
    EXPECT_EQ(GetPixel(dc, origin.x + 95, origin.y + 15), prntest::PictureMarkerColorref(23301));
    const COLORREF empty = GetPixel(dc, origin.x + 195, origin.y + 125);
    EXPECT_TRUE(empty == RGB(216, 216, 216) || empty == RGB(236, 236, 236)) << std::hex << empty;
    ReleaseDC(host_, dc);
    // A bitmap that cannot be made gives up that paint.
    for (unsigned after : {0u, 1u, 2u}) {
      qvplat::test::FailBitmapCreation(after, 1);
      InvalidateRect(item_, nullptr, TRUE);
      UpdateWindow(item_);
      qvplat::test::FailBitmapCreation(0, 0);
    }
  }
  EXPECT_EQ(qvplat::test::GdiObjectCount(), baseline);
}

TEST_F(FinishingBitmapTest, ToolTextsNameTheSettingsAndStopAtTheirCapacity) {
  facade_.strings[26300] = u": ";
  facade_.strings[26301] = u"; ";
  Qvpf::CToolTip tip;
  ASSERT_TRUE(tip.Create(host_, 0));
  auto picture = std::make_unique<Qvpf::CFinishingBitmap>(&owner_, &facade_, host_, "BMP_D060_FinishingBitmap");
  ASSERT_TRUE(picture->Initialize(&tip));
  auto message = Message();
  picture->OnPageActivate(message);
  const Qvpf::CFinishingBitmapTT::ToolRecord* records = picture->GetToolTips()->GetRecords();
  ASSERT_NE(records, nullptr);
  EXPECT_EQ(std::u16string(records[0].text), u"Orientation: Portrait");
  EXPECT_EQ(std::u16string(records[1].text), u"Collate: On");
  EXPECT_EQ(records[2].active, 0u);
  // A text longer than the record keeps its first 255 characters.
  std::u16string longText;
  EXPECT_TRUE(picture->GetToolTips()->AppendSetting(longText, "Orientation", "Portrait"));
  facade_.optionNames[{"Orientation", "Portrait"}] = std::u16string(300, u'x');
  picture->OnRefresh(message);
  EXPECT_EQ(std::u16string(records[0].text).size(), 255u);
  // A missing display name clears the record.
  EXPECT_FALSE(picture->GetToolTips()->AppendSetting(longText, "NoSuchFeature", "X"));
}

}  // namespace
