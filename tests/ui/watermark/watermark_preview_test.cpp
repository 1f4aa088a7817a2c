// The watermark preview: its arithmetic (units, the paper picture, the
// anchors, the stored offsets and their texts, the description's paper
// attributes checked), the picture in the editor over the installed sample
// printer, dragging the watermark with the input driver, the tab's variant
// on a window of the test's own, and the failure paths with the GDI count
// back at its baseline.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi/gditest.h"
#include "tests/ui/specialpages/sp_dialog_fixture.h"
#include "ui/display/msginfo.h"
#include "ui/watermark/preview/bitmapctrl_watermarkpreview.h"
#include "ui/watermark/preview/wmpreviewgeometry.h"
#include "ui/watermark/watermarklist.h"

namespace {

using Qvpf::CBitmapCtrl_WatermarkPreview;
using Qvpf::PreviewMargins;
using Qvpf::PreviewRect;

TEST(WatermarkPreviewGeometry, UnitsOffsetsAndTexts) {
  // A4 at 96 pixels per inch.
  EXPECT_EQ(Qvpf::MicronsToPagePixels(210000, 96), 794);
  EXPECT_EQ(Qvpf::MicronsToPagePixels(297000, 96), 1123);
  // A large paper at 144 dpi stays exact in 64 bits.
  EXPECT_EQ(Qvpf::MicronsToPagePixels(10000000, 144), 56693);
  // 10 page pixels at 96 dpi are 2.65 mm: stored as 3 mm, shown as 3 or 0.1.
  const float mm = Qvpf::PagePixelsToMillimetres(10, 96);
  EXPECT_NEAR(mm, 2.6458f, 1e-3);
  EXPECT_EQ(Qvpf::StoredOffset(mm), 30);
  EXPECT_EQ(Qvpf::StoredOffset(-mm), -30);
  EXPECT_EQ(Qvpf::StoredOffset(2.5f), 30);  // half away from zero
  EXPECT_EQ(Qvpf::StoredOffset(1e12f), 2147483647);
  EXPECT_EQ(Qvpf::OffsetText(mm, "Millimeter"), u"3");
  EXPECT_EQ(Qvpf::OffsetText(mm, "Inches"), u"0.1");
  EXPECT_EQ(Qvpf::PagePixelsToMillimetres(10, 0), 0.0f);
  int64_t x = 0, y = 0;
  ASSERT_TRUE(Qvpf::ParseOriginPair("(120,240)", x, y));
  EXPECT_EQ(x, 2540);
  EXPECT_EQ(y, 5080);
  EXPECT_FALSE(Qvpf::ParseOriginPair("(120 240)", x, y));
  EXPECT_FALSE(Qvpf::ParseOriginPair("(1x,2)", x, y));
}

TEST(WatermarkPreviewGeometry, PaperAttributesAreChecked) {
  using Values = std::vector<std::string>;
  int64_t w = 0, h = 0;
  struct Dimension {
    Values values;
    bool ok;
  };
  const std::vector<Dimension> dimensions = {
      {{"210000", "297000"}, true}, {{}, false},         {{"210000"}, false},          {{"0", "297000"}, false},
      {{"210000", "-5"}, false},    {{"21x", "297000"}, false}, {{"10000001", "1000"}, false},
      {{"99999999999999999999", "1"}, false},
  };
  for (const auto& [values, ok] : dimensions) EXPECT_EQ(Qvpf::ParsePaperDimension(values, w, h), ok) << values.size();
  PreviewRect area;
  EXPECT_FALSE(Qvpf::ParseImageableArea({"1", "2", "3"}, area));
  ASSERT_TRUE(Qvpf::ParseImageableArea({"290000", "4000", "205000", "5000"}, area));  // bottom, top, right, left
  EXPECT_EQ(area.left, 5000);
  EXPECT_EQ(area.top, 4000);
  EXPECT_EQ(area.right, 205000);
  EXPECT_EQ(area.bottom, 290000);
  EXPECT_TRUE(Qvpf::IsImageableAreaOnPaper(area, 210000, 297000));
  EXPECT_FALSE(Qvpf::IsImageableAreaOnPaper(area, 200000, 297000));
  EXPECT_FALSE(Qvpf::IsImageableAreaOnPaper(PreviewRect{-1, 0, 10, 10}, 100, 100));
  EXPECT_FALSE(Qvpf::IsImageableAreaOnPaper(PreviewRect{50, 0, 50, 10}, 100, 100));
}

TEST(WatermarkPreviewGeometry, PaperPictureByOrientation) {
  PreviewRect picture;
  ASSERT_TRUE(Qvpf::PlacePaperPicture(240, 240, 210000, 297000, false, picture));
  EXPECT_EQ(picture.top, 5);
  EXPECT_EQ(picture.Height(), 230);
  EXPECT_EQ(picture.Width(), 210000 * 230 / 297000);
  EXPECT_EQ(picture.left, (240 - picture.Width()) / 2);
  ASSERT_TRUE(Qvpf::PlacePaperPicture(240, 240, 210000, 297000, true, picture));
  EXPECT_EQ(picture.left, 5);
  EXPECT_EQ(picture.Width(), 230);
  EXPECT_EQ(picture.top, (240 - picture.Height()) / 2);
  // No room for a picture, or a zero client: nothing is drawn.
  EXPECT_FALSE(Qvpf::PlacePaperPicture(8, 8, 210000, 297000, false, picture));
  EXPECT_FALSE(Qvpf::PlacePaperPicture(0, 0, 210000, 297000, true, picture));
  EXPECT_FALSE(Qvpf::PlacePaperPicture(240, 240, 0, 297000, false, picture));
  EXPECT_EQ(Qvpf::ScaleTruncated(10, 5, 0), 0);
}

TEST(WatermarkPreviewGeometry, AnchorsUseEachSidesInset) {
  // A page of 800 x 1100 whose imageable area has insets 10, 20, 30, 40.
  const PreviewRect area{10, 20, 770, 1060};
  const PreviewMargins margins{5, 6, 7, 8};
  struct Case {
    const char* position;
    int64_t x;
    int64_t y;
  };
  const Case cases[] = {
      {"LeftTop", 10 + 5 + 1, 20 + 6 + 1},
      {"Top", 400 + 5 - 7, 20 + 6 + 1},
      {"RightTop", 800 - 30 - 7 - 1, 20 + 6 + 1},
      {"Left", 10 + 5 + 1, 550 + 6 - 8},
      {"Right", 800 - 30 - 7 - 1, 550 + 6 - 8},
      {"LeftBottom", 10 + 5 + 1, 1100 - 40 - 8 - 1},
      {"Bottom", 400 + 5 - 7, 1100 - 40 - 8 - 1},
      {"RightBottom", 800 - 30 - 7 - 1, 1100 - 40 - 8 - 1},
      {"Elsewhere", 800 - 30 - 7 - 1, 1100 - 40 - 8 - 1},
  };
  for (const Case& c : cases) {
    int64_t x = 0, y = 0;
    Qvpf::AnchorPoint(c.position, 800, 1100, area, margins, x, y);
    EXPECT_EQ(x, c.x) << c.position;
    EXPECT_EQ(y, c.y) << c.position;
  }
  // The drag's anchor tables: a centred watermark without margins keeps the
  // cursor's offset; a corner one takes out half the area and the extent.
  int64_t h = 0, v = 0;
  Qvpf::OffsetFromAnchor("Center", 12, -7, 100, 50, 700, 1000, PreviewMargins{}, h, v);
  EXPECT_EQ(h, 12);
  EXPECT_EQ(v, -7);
  Qvpf::OffsetFromAnchor("LeftTop", 0, 0, 100, 50, 700, 1000, margins, h, v);
  EXPECT_EQ(h, 350 - 50 - 5);
  EXPECT_EQ(v, 6 + 25 - 500);
  Qvpf::OffsetFromAnchor("RightBottom", 0, 0, 100, 50, 700, 1000, margins, h, v);
  EXPECT_EQ(h, 50 + 7 - 350);
  EXPECT_EQ(v, 500 - 8 - 25);
  Qvpf::OffsetFromAnchor("Nowhere", 3, 4, 100, 50, 700, 1000, margins, h, v);
  EXPECT_EQ(h, 3);
  EXPECT_EQ(v, 4);
}

// The sample printer's data manager with paper attributes a test puts in
// front of the description's, and the tab's preview name bound to item
// 41050 of a window of the test's own.
class PreviewDataMgr : public Qvpf::CDataMgr {
 public:
  std::map<std::string, std::vector<std::string>> attributes;  // by keyword, for every paper
  // The layout knows the editor's preview only: the names of the test's
  // own previews stand for it.
  static std::string Node(const std::string& name) {
    return name == "BMP_T014_wmPreviewBitmap" || name == "TEST_EditorPreview" ? "BMP_D026_wmPreviewBitmap" : name;
  }
  bool GetResource(const std::string& name, const std::string& attribute, std::u16string& dll, UINT& id) override {
    return CDataMgr::GetResource(Node(name), attribute, dll, id);
  }
  bool GetFeature(const std::string& name, std::string& feature) override {
    return CDataMgr::GetFeature(Node(name), feature);
  }
  int32_t GetLayoutTypeID(const std::string& name) override { return CDataMgr::GetLayoutTypeID(Node(name)); }
  int32_t GetLayoutLevel(const std::string& name) override { return CDataMgr::GetLayoutLevel(Node(name)); }
  std::string GetLayoutAttrID(const std::string& keyword, const std::string& name) override {
    return CDataMgr::GetLayoutAttrID(keyword, Node(name));
  }
  HRESULT GetOptionAttributeList(const std::string& feature, const std::string& option, const std::string& keyword,
                                 std::vector<std::string>& values) override {
    auto it = attributes.find(keyword);
    if (feature != "PaperSize" || it == attributes.end())
      return CDataMgr::GetOptionAttributeList(feature, option, keyword, values);
    values = it->second;
    return values.empty() ? E_FAIL : S_OK;
  }
};

class WatermarkPreviewTest : public sptest::SpecialPagesDialogTest {
 protected:
  void SetUp() override {
    SpecialPagesDialogTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    ASSERT_EQ(Qvpf::CWaterMarkList::GetInstance(&facade_)->LoadWatermark(&facade_, u"Confidential"), S_OK);
    Set("PaperSize", "A4");
    Set("Orientation", "Portrait");
    Set("wmPosition", "Center");
    ASSERT_EQ(facade_.SetOptionInt("wmHorizontal", 0), S_OK);
    ASSERT_EQ(facade_.SetOptionInt("wmVertical", 0), S_OK);
  }
  void TearDown() override {
    qvplat::test::FailBitmapCreation(0, 0);
    if (host_ != nullptr) DestroyWindow(host_);
    CoUninitialize();
    SpecialPagesDialogTest::TearDown();
  }

  static CBitmapCtrl_WatermarkPreview* Preview(HWND modal) {
    return ControlOf<CBitmapCtrl_WatermarkPreview>(modal, "BMP_D026_wmPreviewBitmap");
  }
  int32_t Int(const std::string& feature) {
    int32_t value = -12345;
    facade_.GetOptionInt(feature, value);
    return value;
  }
  // A client point of the preview as text: the paper picture's centre moved
  // by (dx, dy).
  static std::string Centre(const CBitmapCtrl_WatermarkPreview& preview, int dx = 0, int dy = 0) {
    const PreviewRect& p = preview.PaperPicture();
    return std::to_string(p.left + p.Width() / 2 + dx) + "," + std::to_string(p.top + p.Height() / 2 + dy);
  }
  // Pixels of the final picture inside the paper whose colour passes `test`.
  static int Count(const CBitmapCtrl_WatermarkPreview& preview, bool (*test)(COLORREF)) {
    const PreviewRect& p = preview.PaperPicture();
    int n = 0;
    for (int64_t y = p.top; y < p.bottom; ++y)
      for (int64_t x = p.left; x < p.right; ++x)
        if (test(GetPixel(preview.FinalPicture(), static_cast<int>(x), static_cast<int>(y)))) ++n;
    return n;
  }
  static bool Reddish(COLORREF c) { return GetRValue(c) > GetGValue(c) + 40 && GetBValue(c) + 40 < GetRValue(c); }
  static bool Magentaish(COLORREF c) { return GetRValue(c) > GetGValue(c) + 15 && GetBValue(c) > GetGValue(c) + 15; }

  // A window of the test's own with item 41050 of 240 x 240 pixels, and a
  // data manager over the sample printer that binds a preview to it.
  HWND Host() {
    host_ = CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300, nullptr, nullptr, nullptr,
                            nullptr);
    CreateWindowExW(0, u"Static", u"", WS_CHILD | WS_VISIBLE, 10, 10, 240, 240, host_,
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(41050)), nullptr, nullptr);
    own_.SetDeviceModelMgr(manager_.get());
    own_.SetLayoutHandler(&layout_);
    own_.SetResourceHandler(resources_.get());
    return host_;
  }
  std::unique_ptr<CBitmapCtrl_WatermarkPreview> Own(const std::string& name) {
    auto preview = std::make_unique<CBitmapCtrl_WatermarkPreview>(&owner_, &own_, host_, name);
    Qvpf::CMsgInfo message(0, 0, 0, host_);
    preview->OnPageActivate(message);
    return preview;
  }
  // The window of the test's own closed and its data manager let go.
  void CloseHost() {
    DestroyWindow(host_);
    host_ = nullptr;
    own_.SetDeviceModelMgr(nullptr);
    own_.SetLayoutHandler(nullptr);
    own_.SetResourceHandler(nullptr);
  }

  PreviewDataMgr own_;
  HWND host_ = nullptr;
};

TEST_F(WatermarkPreviewTest, TheEditorShowsThePaperItsShadowAndTheWatermark) {
  struct Seen {
    RECT client{};
    PreviewRect picture, page;
    COLORREF corner = 0, paper = 0, shadow = 0;
    int watermark = 0;
  };
  std::vector<Seen> seen;
  auto look = [&](HWND modal) {
    CBitmapCtrl_WatermarkPreview* preview = Preview(modal);
    ASSERT_NE(preview, nullptr);
    ASSERT_NE(preview->FinalPicture(), nullptr);
    Seen s;
    GetClientRect(GetDlgItem(modal, 41050), &s.client);
    s.picture = preview->PaperPicture();
    s.page = preview->PageRect();
    HDC dc = preview->FinalPicture();
    s.corner = GetPixel(dc, 1, 1);
    s.paper = GetPixel(dc, static_cast<int>(s.picture.left + 2), static_cast<int>(s.picture.top + 2));
    s.shadow = GetPixel(dc, static_cast<int>(s.picture.right + 2), static_cast<int>(s.picture.bottom + 2));
    s.watermark = Count(*preview, &Reddish);
    seen.push_back(s);
  };
  Run("DLG_D026_EditWatermark", {"click:2"}, look);
  Set("Orientation", "Landscape");
  Run("DLG_D026_EditWatermark", {"click:2"}, look);
  ASSERT_EQ(seen.size(), 2u);
  const Seen& portrait = seen[0];
  const Seen& landscape = seen[1];
  // About as wide as it is high.
  EXPECT_NEAR(portrait.client.right, 240, 6);
  EXPECT_NEAR(portrait.client.bottom, 240, 6);
  EXPECT_EQ(portrait.page.right, 794);
  EXPECT_EQ(portrait.page.bottom, 1123);
  EXPECT_EQ(portrait.picture.top, 5);
  EXPECT_EQ(portrait.picture.Height(), portrait.client.bottom - 10);
  EXPECT_EQ(portrait.picture.Width(), 210000 * portrait.picture.Height() / 297000);
  EXPECT_EQ(portrait.picture.left, (portrait.client.right - portrait.picture.Width()) / 2);
  EXPECT_EQ(portrait.paper, RGB(255, 255, 255));
  EXPECT_EQ(portrait.shadow, GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(portrait.corner, GetSysColor(COLOR_3DFACE));
  EXPECT_GT(portrait.watermark, 20);
  EXPECT_EQ(landscape.page.right, 1123);
  EXPECT_EQ(landscape.picture.left, 5);
  EXPECT_EQ(landscape.picture.Width(), landscape.client.right - 10);
  EXPECT_GT(landscape.watermark, 20);
}

TEST_F(WatermarkPreviewTest, DraggingMovesTheWatermarkInWholeMillimetres) {
  struct After {
    int32_t horizontal, vertical;
    int frame;
    std::u16string shown;
  };
  std::vector<After> after;
  std::vector<std::string> actions;
  size_t step = 0;
  auto next = [&](HWND modal) -> std::optional<std::string> {
    CBitmapCtrl_WatermarkPreview* preview = Preview(modal);
    if (preview == nullptr) return std::nullopt;
    WCHAR text[32] = {};
    GetDlgItemTextW(modal, 41038, text, 32);
    after.push_back({Int("wmHorizontal"), Int("wmVertical"), Count(*preview, &Magentaish), text});
    switch (step++) {
      case 0: return "drag:41050=" + Centre(*preview) + "," + Centre(*preview, 20, 0);
      case 1: return "drag:41050=" + Centre(*preview) + "," + Centre(*preview, 0, -20);
      // A press outside the printable area (on the dialog face) moves
      // nothing, whatever the drag does next.
      case 2: return "drag:41050=1,1," + Centre(*preview, 30, 30);
      case 3:
        facade_.SetOptionString("wmRepeatOnWholePage", "On");
        return "drag:41050=" + Centre(*preview) + "," + Centre(*preview, 30, 30);
      case 4: return "click:2";
      default: return std::nullopt;
    }
  };
  qvplat::test::SetInputCallback(next);
  const size_t objects = qvplat::test::GdiObjectCount();
  Qvpf::OpenLayoutDialog(&owner_, &facade_, "DLG_D026_EditWatermark", nullptr, nullptr);
  qvplat::test::SetInputCallback(nullptr);
  EXPECT_EQ(qvplat::test::GdiObjectCount(), objects);
  ASSERT_EQ(after.size(), 5u);
  EXPECT_EQ(after[0].horizontal, 0);
  EXPECT_EQ(after[0].frame, 0);
  // Right: a positive whole number of millimetres, none vertically; the
  // full painting after the release shows the frame.
  EXPECT_GT(after[1].horizontal, 0);
  EXPECT_EQ(after[1].horizontal % 10, 0);
  EXPECT_EQ(after[1].vertical, 0);
  EXPECT_GT(after[1].frame, 10);
  // Up: a positive vertical offset; the press at the centre took the
  // horizontal one back.
  EXPECT_GT(after[2].vertical, 0);
  EXPECT_EQ(after[2].horizontal, 0);
  EXPECT_EQ(after[3].horizontal, after[2].horizontal);
  EXPECT_EQ(after[3].vertical, after[2].vertical);
  EXPECT_EQ(after[4].horizontal, after[2].horizontal);
  EXPECT_EQ(after[4].vertical, after[2].vertical);
}

TEST_F(WatermarkPreviewTest, TheTabsPreviewHasAFrameAndIgnoresTheMouse) {
  const size_t objects = qvplat::test::GdiObjectCount();
  Host();
  HWND item = GetDlgItem(host_, 41050);
  {
    auto tab = Own("BMP_T014_wmPreviewBitmap");
    ASSERT_TRUE(tab->IsOnTab());
    ASSERT_EQ(tab->RebuildPicture(), 1);
    const PreviewRect& p = tab->PaperPicture();
    HDC dc = tab->FinalPicture();
    const COLORREF dark = GetSysColor(COLOR_3DDKSHADOW);
    EXPECT_EQ(GetPixel(dc, static_cast<int>(p.left), static_cast<int>(p.top + 20)), dark);
    EXPECT_EQ(GetPixel(dc, static_cast<int>(p.right + 1), static_cast<int>(p.bottom + 1)), dark);
    EXPECT_NE(GetPixel(dc, static_cast<int>(p.right + 4), static_cast<int>(p.bottom + 4)), dark);
    const LPARAM centre = MAKELPARAM(p.left + p.Width() / 2 + 30, p.top + p.Height() / 2);
    SendMessageW(item, WM_LBUTTONDOWN, MK_LBUTTON, centre);
    SendMessageW(item, WM_LBUTTONUP, 0, centre);
    EXPECT_EQ(Int("wmHorizontal"), 0);
    EXPECT_FALSE(tab->IsDragging());
  }
  CloseHost();
  EXPECT_EQ(qvplat::test::GdiObjectCount(), objects);
}

TEST_F(WatermarkPreviewTest, BrokenPaperAttributesShowTheBackgroundOnly) {
  const size_t objects = qvplat::test::GdiObjectCount();
  Host();
  using Values = std::vector<std::string>;
  const std::vector<std::pair<const char*, Values>> cases = {
      {"PaperDimension", {}},
      {"PaperDimension", {"210000"}},
      {"PaperDimension", {"0", "297000"}},
      {"PaperDimension", {"210000", "-297000"}},
      {"ImageableArea", {"1000", "2000"}},
      {"ImageableArea", {"300000", "4000", "205000", "5000"}},  // below the paper's bottom
      {"ImageableArea", {"290000", "4000", "5000", "5000"}},    // no width
  };
  for (const auto& [keyword, values] : cases) {
    own_.attributes = {{keyword, values}};
    auto preview = Own("TEST_EditorPreview");
    EXPECT_EQ(preview->RebuildPicture(), 0) << keyword << " " << values.size();
    // A later painting of the same paper does not try again.
    EXPECT_EQ(preview->RebuildPicture(), 0) << keyword;
  }
  own_.attributes.clear();
  CloseHost();
  EXPECT_EQ(qvplat::test::GdiObjectCount(), objects);
}

TEST_F(WatermarkPreviewTest, APageBitmapThatCannotBeMadeIsDrawnAtATenth) {
  const size_t objects = qvplat::test::GdiObjectCount();
  Host();
  {
    auto preview = Own("TEST_EditorPreview");
    // The painting makes the final picture, the background copy and the
    // page, in that order.
    qvplat::test::FailBitmapCreation(2, 1);
    ASSERT_EQ(preview->RebuildPicture(), 1);
    EXPECT_FLOAT_EQ(preview->PageScale(), 0.1f);
    EXPECT_EQ(preview->PageRect().right, 79);
    EXPECT_EQ(preview->PageRect().bottom, 112);
    EXPECT_GT(Count(*preview, &Reddish), 0);
    // Every surface failing: the background only, nothing left over.
    qvplat::test::FailBitmapCreation(0, 100);
    Set("wmPreviewPaperSize", "Letter");
    EXPECT_EQ(preview->RebuildPicture(), 0);
    qvplat::test::FailBitmapCreation(0, 0);
  }
  {
    // A paper of 2 x 3 m at 144 dpi is larger than a bitmap the preview
    // makes: it is drawn at a tenth, computed without overflow.
    qvplat::test::SetScreenDpi(144);
    own_.attributes = {{"PaperDimension", {"2000000", "3000000"}}, {"ImageableArea", {"2990000", "10000", "1990000", "10000"}}};
    Set("wmPreviewPaperSize", "A4");
    auto preview = Own("TEST_EditorPreview");
    ASSERT_EQ(preview->RebuildPicture(), 1);
    EXPECT_FLOAT_EQ(preview->PageScale(), 0.1f);
    EXPECT_EQ(preview->PageRect().right, (Qvpf::MicronsToPagePixels(2000000, 144) * 10 + 50) / 100);
    own_.attributes.clear();
    qvplat::test::SetScreenDpi(96);
  }
  CloseHost();
  EXPECT_EQ(qvplat::test::GdiObjectCount(), objects);
}

TEST_F(WatermarkPreviewTest, MarginsComeFromTheEntryOfThePreviewPaperOrTheOtherSizes) {
  Host();
  Set("SpecifyMargins", "On");
  Set("SpecifyMarginsPaperSize", "On");
  ASSERT_EQ(facade_.SetOptionInt("Margins_Left", 200), S_OK);  // 20 mm
  ASSERT_EQ(facade_.SetOptionInt("Margins_Top", 100), S_OK);  // 10 mm
  Set("wmPreviewPaperSize", "A4");
  auto preview = Own("TEST_EditorPreview");
  PreviewMargins other;
  preview->GetPrintableMargins(other);
  // "OtherSize" applies: 20 mm less the imageable left inset.
  PreviewRect area;
  ASSERT_TRUE(preview->GetImageableArea("A4", area));
  EXPECT_EQ(other.left, static_cast<int64_t>((20000.0 - area.left) / 1000.0 * 0.03937008 * 96 + 0.5));
  EXPECT_GT(other.top, 0);
  // An entry bound to the paper takes over; one left "NotDefined" does not.
  Set("MarginsEntry1_PaperSize", "A4");
  ASSERT_EQ(facade_.SetOptionInt("MarginsEntry1_Left", 400), S_OK);
  PreviewMargins entry;
  preview->GetPrintableMargins(entry);
  EXPECT_GT(entry.left, other.left);
  EXPECT_LE(entry.top, 0);
  Set("SpecifyMarginsPaperSize", "Off");
  preview->GetPrintableMargins(entry);
  EXPECT_EQ(entry.left, other.left);
  Set("SpecifyMargins", "Off");
  preview->GetPrintableMargins(entry);
  EXPECT_EQ(entry.left, 0);
  EXPECT_EQ(entry.top, 0);
  preview.reset();
  CloseHost();
}

}  // namespace
