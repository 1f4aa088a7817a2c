// The pictures, drawn from the sample's resource DLL over a host window
// painted cyan with a red line: magenta shows the background (one to one
// at every resolution), the item grows to the scaled picture, a missing or
// unreadable picture leaves the background alone, clicks cycle options,
// the hand cursor, the action picture's refresh and a composition's layers.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/constraint/cstrecords.h"
#include "platform/gdi/gditest.h"
#include "platform/internal.h"
#include "tests/support/picture_marker.h"
#include "tests/support/sample_printer.h"
#include "tests/ui/display/controls/controls_fixture.h"
#include "ui/display/controls/pictures/actionbitmap.h"
#include "ui/display/controls/pictures/bitmapctrl.h"
#include "ui/display/controls/pictures/selectoptionbitmap.h"
#include "ui/display/dspmessages.h"

namespace {

const char kPictureLayout[] = R"(*Feature: RESDLL
{
  *Option: Res
  {
    *Name: QVC4510R.DLL
  }
}
*Feature: Picture
{
  *Name: "Picture"
  *OEMDataType: TEMPORARY
  *InputType: Integer
  *DefaultOption: 0
}
*Feature: Tray
{
  *Name: "Tray"
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: A
  *Option: A
  *Option: B
  *Option: C
  *Option: D
}
*Feature: Layers
{
  *Name: "Layers"
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: L3
  *Option: L1
  {
    *Bitmap: RESDLL.Res.3191
    *XOffset: 5
    *YOffset: 6
  }
  *Option: L2
  {
    *Bitmap: RESDLL.Res.3192
    *XOffset: x7
  }
  *Option: L3
  {
    *Bitmap: RESDLL.Res.3191
  }
}
*Tab: TAB_T001_A
{
  *Bitmap: BMP_T001_Picture
  {
    *Resource: RESDLL.Res.3001
    *Feature: Picture
  }
  *ClickBitmap: BMP_T001_Tray
  {
    *Resource: RESDLL.Res.3002
    *Feature: Tray
  }
  *Bitmap: BMP_T001_Layers
  {
    *Resource: RESDLL.Res.3003
    *Feature: Layers
  }
}
)";

constexpr COLORREF kCyan = RGB(0, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
// The first row's marker and the field of picture 3190 (100 x 50).
constexpr COLORREF kMarker3190 = prntest::PictureMarkerColorref(3190);
constexpr COLORREF kField3190 = RGB(3190 >> 8, 3190 & 0xFF, 90);

class BitmapCtrlTest : public ctrltest::ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    const std::string file = (prntest::SampleModelFolder() / "QVC4510R.DLL").string();
    module_ = LoadLibraryExW(qvplat::WindowsPath(file).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module_, nullptr);
    facade_.pictures = module_;
    Load(kPictureLayout);
  }
  void TearDown() override {
    // The clickable pictures change the class of every static item.
    if (HWND item = GetDlgItem(host_, 3002)) SetClassLongPtrW(item, GCL_STYLE, CS_DBLCLKS);
    qvplat::test::SetScreenDpi(96);
    if (module_ != nullptr) FreeLibrary(module_);
    ControlsTest::TearDown();
  }
  // The host cyan, with a red line down the item's second column.
  void PaintBackground(HWND item) {
    origin_ = Origin(item);
    HDC dc = GetDC(host_);
    RECT all{0, 0, 400, 300};
    HBRUSH cyan = CreateSolidBrush(kCyan);
    FillRect(dc, &all, cyan);
    DeleteObject(cyan);
    RECT line{origin_.x + 1, origin_.y + 10, origin_.x + 2, origin_.y + 20};
    HBRUSH red = CreateSolidBrush(kRed);
    FillRect(dc, &line, red);
    DeleteObject(red);
    ReleaseDC(host_, dc);
  }
  POINT Origin(HWND item) {
    RECT r{};
    GetWindowRect(item, &r);
    POINT p{r.left, r.top};
    ScreenToClient(host_, &p);
    return p;
  }
  // The page shows: the picture refreshes, subclasses its item and paints.
  void Activate(Qvpf::CBitmapCtrl& picture) {
    auto message = Message();
    picture.OnPageActivate(message);
    Pump();
  }
  void Pump() {
    MSG msg;
    for (int n = 0; n < 1000 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++n) DispatchMessageW(&msg);
  }
  // The host's pixel at (x, y) from the item's corner.
  COLORREF At(int x, int y) {
    HDC dc = GetDC(host_);
    const COLORREF c = GetPixel(dc, origin_.x + x, origin_.y + y);
    ReleaseDC(host_, dc);
    return c;
  }
  bool RefreshPosted() {
    MSG msg;
    return PeekMessageW(&msg, host_, Qvpf::WM_DSP_REFRESH, Qvpf::WM_DSP_REFRESH, PM_REMOVE) != FALSE;
  }

  HMODULE module_ = nullptr;
  POINT origin_{};
};

TEST_F(BitmapCtrlTest, MagentaShowsTheDialogOneToOneAndTheItemGrowsToTheScaledPicture) {
  for (const int dpi : {96, 144}) {
    SCOPED_TRACE(dpi);
    qvplat::test::SetScreenDpi(dpi);
    HWND item = Item(3001);
    facade_.attributes[{"Picture", "*Bitmap:"}] = {"QVC4510R.DLL", "3190"};
    auto picture = Bound<Qvpf::CBitmapCtrl>("BMP_T001_Picture");
    ASSERT_NE(picture, nullptr);
    PaintBackground(item);
    Activate(*picture);
    EXPECT_EQ(picture->GetImageId(), 3190u);
    const int scale = dpi / 48;  // in halves
    EXPECT_EQ(At(0, 0), kMarker3190);
    EXPECT_EQ(At(4 * scale / 2, 4 * scale / 2), kField3190);
    // The frame is magenta: the background shows through it, the red line
    // at its own column (a magnified background would move it right).
    EXPECT_EQ(At(0, 15), kCyan);
    EXPECT_EQ(At(1, 15), kRed);
    if (dpi == 144) {
      EXPECT_EQ(At(2, 15), kCyan);
    }
    RECT r{};
    GetWindowRect(item, &r);
    EXPECT_GE(r.right - r.left, 100 * scale / 2);
    EXPECT_GE(r.bottom - r.top, 50 * scale / 2);
    picture.reset();
    DestroyWindow(item);
  }
}

TEST_F(BitmapCtrlTest, APictureThatCannotBeHadLeavesOnlyTheBackground) {
  const std::vector<std::vector<std::string>> cases = {
      {"QVC4510R.DLL", "9999"}, {"QVC4510R.DLL", "31x0"}, {"QVC4510R.DLL", ""}, {"QVC4510R.DLL"}, {"A", "3190", "B"}};
  for (const auto& values : cases) {
    SCOPED_TRACE(values.size() > 1 ? values[1] : values[0]);
    HWND item = Item(3001);
    facade_.attributes[{"Picture", "*Bitmap:"}] = values;
    auto picture = Bound<Qvpf::CBitmapCtrl>("BMP_T001_Picture");
    ASSERT_NE(picture, nullptr);
    PaintBackground(item);
    Activate(*picture);
    EXPECT_EQ(picture->GetImageId(), values.size() == 2 && values[1] == "9999" ? 9999u : 0u);
    EXPECT_EQ(At(0, 0), kCyan);
    EXPECT_EQ(At(20, 5), kCyan);
    picture.reset();
    DestroyWindow(item);
  }
}

TEST_F(BitmapCtrlTest, ClicksCycleThroughTheSelectableOptionsWithTheHandCursor) {
  handler_.optionKinds["Tray"]["C"] = Qvpf::kCstHide;
  HWND item = Item(3002);
  auto picture = Bound<Qvpf::CSelectOptionBitmap>("BMP_T001_Tray");
  ASSERT_NE(picture, nullptr);
  Activate(*picture);
  EXPECT_EQ(GetClassLongPtrW(item, GCL_STYLE) & CS_DBLCLKS, 0u);
  std::string seen;
  for (int n = 0; n < 4; ++n) {
    SendMessageW(item, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    EXPECT_TRUE(RefreshPosted());
    std::string tray;
    ASSERT_EQ(facade_.GetOptionString("Tray", tray), S_OK);
    seen += tray;
    EXPECT_TRUE(picture->ChangedByClick());
    auto refresh = Message();
    EXPECT_EQ(picture->OnRefresh(refresh), 1);
    EXPECT_FALSE(picture->ChangedByClick());
  }
  EXPECT_EQ(seen, "BDAB");

  SetCursor(nullptr);
  SendMessageW(item, WM_SETCURSOR, reinterpret_cast<WPARAM>(item), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_HAND));
  SetCursor(nullptr);
  EnableWindow(item, FALSE);
  SendMessageW(item, WM_SETCURSOR, reinterpret_cast<WPARAM>(item), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_EQ(GetCursor(), nullptr);
}

TEST_F(BitmapCtrlTest, AnActionPictureRefreshesOnlyWhenTheFeatureHasAnAction) {
  Item(3002);
  auto picture = Bound<Qvpf::CActionBitmap>("BMP_T001_Tray");
  ASSERT_NE(picture, nullptr);
  Activate(*picture);
  auto message = Message();
  EXPECT_EQ(picture->OnClicked(message), 1);
  EXPECT_FALSE(RefreshPosted());
  facade_.attributes[{"Tray", "*Action:"}] = {"OpenMenu", "MN_Tray"};
  auto again = Message();
  EXPECT_EQ(picture->OnClicked(again), 1);
  EXPECT_TRUE(RefreshPosted());
}

TEST_F(BitmapCtrlTest, ACompositionLaysTheOptionsInStateSevenAtTheirOffsets) {
  // The rule draws the options whose state is 7 (hidden); an offset that
  // is no number counts as 0.
  facade_.attributes[{"Layers", "*ImageMixed:"}] = {"True"};
  handler_.optionKinds["Layers"]["L1"] = Qvpf::kCstHide;
  handler_.optionKinds["Layers"]["L2"] = Qvpf::kCstHide;
  HWND item = Item(3003);
  MoveWindow(item, 10, 100, 60, 40, FALSE);
  auto picture = Bound<Qvpf::CBitmapCtrl>("BMP_T001_Layers");
  ASSERT_NE(picture, nullptr);
  PaintBackground(item);
  Activate(*picture);
  ASSERT_EQ(picture->GetLayers().size(), 2u);
  EXPECT_EQ(picture->GetLayers()[0].imageId, 3191);
  EXPECT_EQ(picture->GetLayers()[0].x, 5);
  EXPECT_EQ(picture->GetLayers()[0].y, 6);
  EXPECT_EQ(picture->GetLayers()[1].imageId, 3192);
  EXPECT_EQ(picture->GetLayers()[1].x, 0);
  // Layer 3191 at (5, 6): its marker, its magenta background showing cyan.
  EXPECT_EQ(At(5, 6), prntest::PictureMarkerColorref(3191));
  EXPECT_EQ(At(6, 20), kCyan);
  EXPECT_EQ(At(50, 35), kCyan);
}

}  // namespace
