// The drawing layer over the platform's GDI: the token, recorded paths,
// the drawing context's transform and its choice of driver, and the screen
// driver's pixels.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "platform/gdi/gditest.h"
#include "platform/wingdi.h"
#include "tests/framework/rules/rules_fixture.h"
#include "tests/support/platform_fixture.h"
#include "ui/drawing/dc.h"
#include "ui/drawing/gdiinfo.h"
#include "ui/drawing/gdiobjects.h"
#include "ui/drawing/graphics.h"
#include "ui/drawing/gstoken.h"
#include "ui/drawing/xdriver.h"
#include "ui/drawing/xdriverdisp.h"
#include "ui/drawing/xdriverpcl.h"
#include "ui/drawing/xdriverps.h"

namespace {

using Qvpf::PathPoint;

// A driver that keeps what it is handed.
class RecordingDriver : public Qvpf::CXDriver {
 public:
  // The vector belongs to the test and is only borrowed here, so it must outlive the driver; the
  // tests declare it before the context.
  explicit RecordingDriver(std::vector<std::vector<PathPoint>>* calls) : m_calls(calls) {}
  bool GetResolution(const Qvpf::DrawingTarget*, int32_t res[2]) override {
    res[0] = 600;
    res[1] = 300;
    return true;
  }
  bool IsReady() override { return true; }
  // Copies the n points, since the caller's array may not last beyond the call. Each fill or
  // stroke adds one entry, so the vector's order is the order of painting.
  bool StrokePath(const Qvpf::DrawingTarget*, const PathPoint* p, size_t n, const Qvpf::BrushDescriptor*,
                  const Qvpf::PenStyle*) override {
    m_calls->emplace_back(p, p + n);
    return true;
  }
  bool StrokeAndFillPath(const Qvpf::DrawingTarget*, const PathPoint*, size_t, const Qvpf::BrushDescriptor*,
                         const Qvpf::PenStyle*, const Qvpf::BrushDescriptor*) override {
    return false;
  }
  bool FillPath(const Qvpf::DrawingTarget*, const PathPoint* p, size_t n, const Qvpf::BrushDescriptor*) override {
    m_calls->emplace_back(p, p + n);
    return true;
  }
  bool DrawImage(const Qvpf::DrawingTarget*, const RECT*, const Qvpf::ImageRef*, int32_t, uint32_t) override {
    return false;
  }

 private:
  std::vector<std::vector<PathPoint>>* m_calls;
};

// Supplies the recording driver through the factory method that a CDC subclass overrides; a
// CGraphics built on this context then paints into the test's vector.
class RecordingDC : public Qvpf::CDC {
 public:
  RecordingDC(HDC hdc, std::vector<std::vector<PathPoint>>* calls) : CDC(hdc, 1, nullptr, nullptr), m_calls(calls) {}
  std::unique_ptr<Qvpf::IXDriver> CreateXDriver() override { return std::make_unique<RecordingDriver>(m_calls); }

 private:
  std::vector<std::vector<PathPoint>>* m_calls;
};

class DrawingLayerTest : public prntest::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    memoryDc = CreateCompatibleDC(nullptr);
    ASSERT_NE(memoryDc, nullptr);
  }
  void TearDown() override {
    DeleteDC(memoryDc);
    PlatformTest::TearDown();
  }

  // A negative height asks GDI for that character height instead of a cell height: -16 means 16
  // units. The copy takes the literal's terminating zero too, 13 code units in a field of 32.
  static LOGFONTW Font(LONG height) {
    LOGFONTW font{};
    font.lfHeight = height;
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    std::memcpy(font.lfFaceName, u"MS Shell Dlg", sizeof(u"MS Shell Dlg"));
    return font;
  }

  HDC memoryDc = nullptr;
};

TEST_F(DrawingLayerTest, ObjectsNeedADrawingContextOnTheirThread) {
  // Runs one constructor and tells whether it went through. Only MiniGdiNotStarted is caught, and
  // its text is checked here; an exception of another type fails the test.
  const auto made = [](auto make) {
    try {
      make();
    } catch (const Qvpf::MiniGdiNotStarted& e) {
      EXPECT_STREQ(e.what(), "Mini-GDI module is not started!");
      return false;
    }
    return true;
  };
  EXPECT_FALSE(made([] { Qvpf::CPath path; }));
  EXPECT_FALSE(made([] { Qvpf::CSolidBrush brush(0); }));
  std::vector<std::vector<PathPoint>> calls;
  {
    // Inner block: the end of these two objects is what stops the token again, so the checks after
    // it expect the same refusal as before and no current context.
    RecordingDC dc(memoryDc, &calls);
    Qvpf::CGraphics graphics(dc);
    EXPECT_TRUE(made([] { Qvpf::CPen pen; }));
    EXPECT_EQ(Qvpf::CGSToken::Instance().Current(), &dc);
    // Another thread has a token of its own, not started.
    bool otherThread = true;
    // The join comes before the flag is read, so the threads do not race on it. It starts as true,
    // so only a refused constructor turns it false.
    std::thread([&] { otherThread = made([] { Qvpf::CHatchBrush brush(1, 0); }); }).join();
    EXPECT_FALSE(otherThread);
  }
  EXPECT_FALSE(made([] { Qvpf::CFont font(LOGFONTW{}); }));
  EXPECT_EQ(Qvpf::CGSToken::Instance().Current(), nullptr);
}

TEST_F(DrawingLayerTest, PathsRecordShapesAndText) {
  std::vector<std::vector<PathPoint>> calls;
  RecordingDC dc(memoryDc, &calls);
  Qvpf::CGraphics graphics(dc);
  Qvpf::CPath path;
  ASSERT_TRUE(path.AddRectangle(RECT{10, 20, 110, 70}));
  ASSERT_EQ(path.PointCount(), 4u);
  EXPECT_EQ(path.Points()[0].type, PT_MOVETO);
  EXPECT_EQ(path.Points()[3].type, PT_LINETO | PT_CLOSEFIGURE);

  // Empty text records nothing and keeps the earlier points.
  Qvpf::CFont font(Font(-16));
  EXPECT_FALSE(path.AddString(u"", font, POINT{0, 0}));
  EXPECT_EQ(path.PointCount(), 4u);

  // Text becomes closed glyph figures, inside the text's box.
  Qvpf::CPath text;
  int height = 0;
  ASSERT_TRUE(text.AddText(u"Fax", 3, font, RECT{48, 144, 720, 160}, DT_WORDBREAK, &height));
  EXPECT_GT(height, 0);
  ASSERT_GT(text.PointCount(), 12u);
  int closed = 0, moves = 0;
  for (const PathPoint& p : text.Points()) {
    closed += (p.type & PT_CLOSEFIGURE) != 0;
    // PT_MOVETO is 6, which shares bits with PT_LINETO (2) and PT_BEZIERTO (4), so the type is
    // compared whole after the close flag is masked off; a bit test would count lines and curves
    // as well.
    moves += (p.type & ~PT_CLOSEFIGURE) == PT_MOVETO;
    EXPECT_GE(p.x, 47);
    EXPECT_LE(p.x, 90);
    EXPECT_GE(p.y, 143);
    EXPECT_LE(p.y, 144 + height + 1);
  }
  // Equal counts mean one close per started figure. Three letters need at least three figures, and
  // a letter with a counter, such as the a, adds another.
  EXPECT_EQ(closed, moves);
  EXPECT_GE(moves, 3);
  Qvpf::CPath ellipse;
  ASSERT_TRUE(ellipse.AddEllipse(RECT{0, 0, 40, 20}));
  // One move and four Bezier arcs of three points each: 1 + 4 x 3 = 13.
  EXPECT_EQ(ellipse.PointCount(), 13u);
  EXPECT_EQ(ellipse.Points()[1].type, PT_BEZIERTO);
}

TEST_F(DrawingLayerTest, ReverseDropsTheCloseFlagAndStartsWithAMove) {
  std::vector<std::vector<PathPoint>> calls;
  RecordingDC dc(memoryDc, &calls);
  Qvpf::CGraphics graphics(dc);
  Qvpf::CPath path;
  ASSERT_TRUE(path.AddRectangle(RECT{0, 0, 10, 10}));
  const auto before = path.Points();
  path.Reverse();
  ASSERT_EQ(path.PointCount(), 4u);
  EXPECT_EQ(path.Points()[0].type, PT_MOVETO);
  EXPECT_EQ(path.Points()[0].x, before[3].x);
  for (const PathPoint& p : path.Points()) EXPECT_EQ(p.type & PT_CLOSEFIGURE, 0);
  // The former start, once a move, now ends the path and has to become a line; the former last
  // point leads as the move.
  EXPECT_EQ(path.Points()[3].type, PT_LINETO);
}

TEST_F(DrawingLayerTest, TransformAppliesAtEachPaintAndLeavesThePath) {
  std::vector<std::vector<PathPoint>> calls;
  RecordingDC dc(memoryDc, &calls);
  Qvpf::CGraphics graphics(dc);
  EXPECT_EQ(graphics.GetOutputResolution()[0], 600);
  const XFORM before = graphics.transform;
  EXPECT_FALSE(graphics.Scale(0, 2));
  EXPECT_EQ(std::memcmp(&before, &graphics.transform, sizeof before), 0);

  Qvpf::CPath path;
  ASSERT_TRUE(path.AddRectangle(RECT{10, 20, 30, 40}));
  Qvpf::CSolidBrush brush(RGB(1, 2, 3));
  ASSERT_TRUE(graphics.Scale(6.25f, 3.125f));
  ASSERT_TRUE(graphics.FillPath(brush, path));
  ASSERT_TRUE(graphics.Translate(100, 0));
  Qvpf::CPen pen;
  ASSERT_TRUE(graphics.StrokePath(pen, path));
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0][0].x, 63);  // 10 x 6.25, rounded
  EXPECT_EQ(calls[0][0].y, 63);  // 20 x 3.125, rounded
  EXPECT_EQ(calls[0][2].x, 181);  // the right edge is exclusive: 29 x 6.25
  // 10 x 6.25 + 100 = 162.5, rounded to 163. The later translation counts in device units; scaled
  // as well, it would add 625 and give 688.
  EXPECT_EQ(calls[1][0].x, 163);
  EXPECT_EQ(calls[1][3].type, calls[0][3].type);
  EXPECT_EQ(path.Points()[0].x, 10);
  // The HDC's own state is as it was.
  XFORM hdcTransform{};
  GetWorldTransform(memoryDc, &hdcTransform);
  EXPECT_EQ(hdcTransform.eM11, 1.0f);
  // GDI accepts a world transform only in GM_ADVANCED mode, so the unchanged mode also shows that
  // the scaling is not left behind on the HDC.
  EXPECT_EQ(GetGraphicsMode(memoryDc), GM_COMPATIBLE);
}

TEST_F(DrawingLayerTest, PrinterWrapperChoosesTheDriverByPdlKind) {
  rulestest::MapManager manager;
  DEVMODEW devmode{};
  devmode.dmPrintQuality = 600;
  Qvpf::CXSpooler spooler;
  ASSERT_TRUE(Qvpf::ByteBuffer::Create(spooler.buffer));
  const struct {
    const char* kind;
    bool ps, pcl;
  } cases[] = {{"PS", true, false}, {"PCL", false, true}, {"QDN", false, false}};
  for (const auto& c : cases) {
    manager.options["PDLKind"] = c.kind;
    Qvpf::CPrintDC dc(memoryDc, &manager, &devmode);
    dc.SetOutput(&spooler);
    Qvpf::CGraphics graphics(dc);
    EXPECT_EQ(dynamic_cast<Qvpf::CXDriverPS*>(graphics.Driver()) != nullptr, c.ps) << c.kind;
    EXPECT_EQ(dynamic_cast<Qvpf::CXDriverPCL*>(graphics.Driver()) != nullptr, c.pcl) << c.kind;
    Qvpf::CPath path;
    ASSERT_TRUE(path.AddRectangle(RECT{0, 0, 8, 8}));
    Qvpf::CSolidBrush brush(0);
    EXPECT_EQ(graphics.FillPath(brush, path), c.ps || c.pcl) << c.kind;
  }
  // Screen 96, print quality 600: the final factor is 6.25. A symbolic
  // print quality gives no resolution to draw at: nothing is written.
  manager.options["PDLKind"] = "PS";
  // DMRES_HIGH is negative, so a test for above 0 separates a real dpi value from both other
  // cases.
  for (const short quality : {short(600), short(DMRES_HIGH), short(0)}) {
    devmode.dmPrintQuality = quality;
    Qvpf::CPrintDC dc(memoryDc, &manager, &devmode);
    dc.SetOutput(&spooler);
    Qvpf::CGraphics graphics(dc);
    Qvpf::GDIInfo screen;
    EXPECT_EQ(screen.dpiX, 96);
    EXPECT_EQ(graphics.HasUsableOutput(), quality > 0);
    if (quality > 0) {
      EXPECT_EQ(graphics.GetOutputResolution()[0] / static_cast<double>(screen.dpiX), 6.25);
    }
    Qvpf::CPath path;
    ASSERT_TRUE(path.AddRectangle(RECT{0, 0, 8, 8}));
    Qvpf::CSolidBrush brush(0);
    EXPECT_EQ(graphics.FillPath(brush, path), quality > 0);
    if (quality <= 0) {
      // The buffer is shared with the earlier passes, so its count has to be back at 0 here, not
      // merely unchanged.
      EXPECT_EQ(spooler.buffer->used, 0u);
    }
  }
}

TEST_F(DrawingLayerTest, ScreenDriverPaintsOnTheDc) {
  BITMAPINFO info{};
  info.bmiHeader = BITMAPINFOHEADER{40, 64, 64, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP surface = CreateDIBSection(memoryDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(surface, nullptr);
  std::memset(bits, 0xFF, 64 * 64 * 4);
  HGDIOBJ old = SelectObject(memoryDc, surface);
  {
    Qvpf::CPaintDC dc(memoryDc, nullptr);
    Qvpf::CGraphics graphics(dc);
    EXPECT_EQ(graphics.GetOutputResolution()[0], 96);
    Qvpf::CPath frame;
    ASSERT_TRUE(frame.AddRectangle(RECT{4, 4, 60, 60}));
    // Only the outer rectangle is reversed, since the inner one is added afterwards. The two then
    // wind in opposite directions, and under a winding fill their counts cancel to 0 in the inner
    // area. Reversing after both were added would turn both and lose that.
    frame.Reverse();
    ASSERT_TRUE(frame.AddRectangle(RECT{20, 20, 44, 44}));
    Qvpf::CSolidBrush red(RGB(255, 0, 0));
    ASSERT_TRUE(graphics.FillPath(red, frame));
    Qvpf::CPath line;
    // One pixel high, as the bottom edge is exclusive: the stroke lies on row 62, clear of the
    // frame, which ends before row 60.
    ASSERT_TRUE(line.AddRectangle(RECT{0, 62, 64, 63}));
    Qvpf::CPen pen;
    pen.colour = RGB(0, 0, 255);
    ASSERT_TRUE(graphics.StrokePath(pen, line));
  }
  EXPECT_EQ(GetPixel(memoryDc, 10, 10), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(memoryDc, 32, 32), RGB(255, 255, 255));  // the hole of the frame
  EXPECT_EQ(GetPixel(memoryDc, 2, 2), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(memoryDc, 30, 62), RGB(0, 0, 255));
  EXPECT_TRUE(qvplat::test::WritePng(memoryDc, Root() + "/frame.png"));
  // The DC gets its first bitmap back before the delete, because GDI does not delete a bitmap that
  // is still selected.
  SelectObject(memoryDc, old);
  DeleteObject(surface);
}

}  // namespace
