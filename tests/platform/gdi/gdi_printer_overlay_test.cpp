// What a printer driver sees of the drawing a document event makes on the
// job's DC: filled polygons and ellipses with the DC's pen and brush, DIBs
// with their raster operation, text placed by its alignment, and one line
// for each GDI call while the driver traces them.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "platform/gdi/printerdriver.h"
#include "platform/winsys.h"
#include "platform/winwindow.h"
#include "tests/platform/spooler/spooler_fixture.h"

namespace prntest {
namespace {

// A driver that records the shapes it is given and traces GDI calls while a
// document event runs; at ENDPAGE and ENDDOC it runs the test's drawing, as
// a user-interface plug-in does.
class OverlayDriver : public qvplat::PrinterDriverProvider {
 public:
  // One line for each page started and each shape received, in order, with the coordinates the
  // driver was given.
  std::vector<std::string> shapes;
  // The trace lines, kept apart from the shapes because they show the arguments as the caller
  // passed them.
  std::vector<std::string> calls;
  std::function<void(HDC)> atEndPage, atEndDoc;
  // The pixels of the latest DIB, in the row order the driver received.
  std::vector<DWORD> lastPixels;

  // Raises inEvent_ around the hooks, so that GDI calls made by a hook are traced while those of
  // the application are not.
  int DocumentEvent(HANDLE, HDC hdc, int iEsc, ULONG, PVOID, ULONG, PVOID) override {
    ++inEvent_;
    if (iEsc == DOCUMENTEVENT_ENDPAGE && atEndPage) atEndPage(hdc);
    if (iEsc == DOCUMENTEVENT_ENDDOCPRE && atEndDoc) {
      // Moved to a local before it runs, unlike atEndPage, which is called in place and stays set
      // until the test clears it.
      auto run = std::move(atEndDoc);
      run(hdc);
    }
    --inEvent_;
    // Declining the filter query means the driver names no subset of events, so it is sent them
    // all.
    return iEsc == DOCUMENTEVENT_QUERYFILTER ? DOCUMENTEVENT_UNSUPPORTED : DOCUMENTEVENT_SUCCESS;
  }
  // The address of pdev_ merely gives a non-null handle; the methods here never look behind it.
  DHPDEV EnablePdev(std::u16string_view, HANDLE, const DEVMODEW*, bool, DEVINFO*) override { return &pdev_; }
  BOOL ResetPdev(DHPDEV, DHPDEV) override { return TRUE; }
  void DisablePdev(DHPDEV) override {}
  // Describes a page of 4960 x 7016 pixels at 600 dpi, about 210 x 297 mm. The positions the tests
  // draw at lie within it, such as the centre at 2480.
  BOOL DeviceCaps(DHPDEV, GDIINFO* info) override {
    info->ulVersion = GDI_DRIVER_VERSION;
    info->ulTechnology = DT_RASPRINTER;
    info->ulLogPixelsX = info->ulLogPixelsY = 600;
    info->szlPhysSize = SIZEL{4960, 7016};
    info->ulHorzRes = 4960;
    info->ulVertRes = 7016;
    return TRUE;
  }
  BOOL StartDoc(SURFOBJ*, std::u16string_view, DWORD) override { return TRUE; }
  BOOL StartPage(SURFOBJ*) override {
    shapes.push_back("page");
    return TRUE;
  }
  BOOL SendPage(SURFOBJ*) override { return TRUE; }
  BOOL EndDoc(SURFOBJ*, bool) override { return TRUE; }
  int Escape(SURFOBJ*, int, ULONG, PVOID, ULONG, PVOID) override { return 1; }
  // The colour is written as a decimal COLORREF, with red in the low byte: pure red reads 255.
  BOOL TextOut(SURFOBJ*, int x, int y, std::u16string_view text, const LOGFONTW&, COLORREF color, COLORREF,
               int) override {
    shapes.push_back("text " + std::to_string(x) + "," + std::to_string(y) + " " + Narrow(text) + " " +
                     std::to_string(color));
    return TRUE;
  }
  BOOL Rectangle(SURFOBJ*, const RECT& r, const LOGBRUSH*, const LOGPEN*) override {
    shapes.push_back("rect " + std::to_string(r.left) + "," + std::to_string(r.top));
    return TRUE;
  }
  BOOL Line(SURFOBJ*, POINT, POINT, const LOGPEN&) override {
    shapes.push_back("line");
    return TRUE;
  }
  BOOL Polygon(SURFOBJ*, const std::vector<POINT>& points, const LOGBRUSH* brush, const LOGPEN* pen) override {
    std::string line = "polygon";
    for (const POINT& p : points) line += " " + std::to_string(p.x) + "," + std::to_string(p.y);
    shapes.push_back(line + Paint(brush, pen));
    return TRUE;
  }
  BOOL Ellipse(SURFOBJ*, const RECT& r, const std::vector<POINT>& outline, const LOGBRUSH* brush,
               const LOGPEN* pen) override {
    // An ellipse has to come with an outline of points as well as its rectangle, for drivers that
    // draw only polygons.
    EXPECT_GT(outline.size(), 8u);
    shapes.push_back("ellipse " + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
                     std::to_string(r.right) + "," + std::to_string(r.bottom) + Paint(brush, pen));
    return TRUE;
  }
  BOOL StretchDib(SURFOBJ*, const RECT& d, int w, int h, const std::vector<DWORD>& pixels, DWORD rop) override {
    shapes.push_back("dib " + std::to_string(d.left) + "," + std::to_string(d.top) + "," + std::to_string(d.right) +
                     "," + std::to_string(d.bottom) + " " + std::to_string(w) + "x" + std::to_string(h) +
                     (rop == SRCAND ? " SRCAND" : rop == SRCCOPY ? " SRCCOPY" : " other"));
    // Copied, so the test can compare the pixels after the call has ended.
    lastPixels = pixels;
    return TRUE;
  }
  bool TracesGdiCalls(SURFOBJ*) override { return inEvent_ > 0; }
  void GdiCall(SURFOBJ*, const std::string& line) override { calls.push_back(line); }

 private:
  // A null brush or pen means that part is not painted. Without a brush and with a pen 6 wide, the
  // text is " hollow pen 6".
  static std::string Paint(const LOGBRUSH* brush, const LOGPEN* pen) {
    return std::string(brush ? " brush" : " hollow") + (pen ? " pen " + std::to_string(pen->lopnWidth.x) : " nopen");
  }
  // A depth and not a flag: an EndPage called from the ENDDOCPRE hook raises an event inside the
  // event, and tracing has to continue when the inner one returns.
  int inEvent_ = 0;
  int pdev_ = 0;
};

class PrinterOverlayTest : public SpoolerTest {
 protected:
  void SetUp() override {
    SpoolerTest::SetUp();
    qvplat::RegisterPrinterDriverProvider(&driver_);
  }
  void TearDown() override {
    // Unregistered before the base fixture is torn down and before driver_, whose address was
    // registered, is destroyed.
    qvplat::RegisterPrinterDriverProvider(nullptr);
    SpoolerTest::TearDown();
  }
  // A one-page document; the drawing of `endPage` runs inside its ENDPAGE.
  void PrintPage(const std::function<void(HDC)>& application, const std::function<void(HDC)>& endPage) {
    // A failed ASSERT returns from this helper only, so the calling test goes on to its own
    // checks.
    HDC dc = CreateDCW(u"WINSPOOL", kPrinter, nullptr, nullptr);
    ASSERT_NE(dc, nullptr) << GetLastError();
    DOCINFOW doc{sizeof(DOCINFOW), u"overlay", nullptr, nullptr, 0};
    ASSERT_GT(StartDocW(dc, &doc), 0);
    ASSERT_GT(StartPage(dc), 0);
    // Runs between StartPage and EndPage but outside an event, so its shapes reach the driver
    // without trace lines.
    if (application) application(dc);
    driver_.atEndPage = endPage;
    EXPECT_GT(EndPage(dc), 0);
    // Cleared at once, because the hook may refer to local variables of the test.
    driver_.atEndPage = nullptr;
    EXPECT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
  }
  OverlayDriver driver_;
};

TEST_F(PrinterOverlayTest, DrawingInsideAnEventIsTracedAndReachesTheDriverAsShapes) {
  PrintPage([](HDC dc) { TextOutW(dc, 10, 10, u"app", 3); },
            [](HDC dc) {
              const int saved = SaveDC(dc);
              SetMapMode(dc, MM_TEXT);
              SetTextAlign(dc, TA_LEFT | TA_TOP);
              // From here 100,50 is added to each position: text at 1900,3200 reaches the driver
              // at 2000,3250.
              SetViewportOrgEx(dc, 100, 50, nullptr);
              // Starts at -1 so that a 0 afterwards proves the call wrote the point.
              POINT origin{-1, -1};
              EXPECT_TRUE(GetWindowOrgEx(dc, &origin));
              EXPECT_EQ(origin.x, 0);
              SelectClipRgn(dc, nullptr);
              SetROP2(dc, R2_COPYPEN);
              SetTextColor(dc, RGB(255, 0, 0));
              TextOutW(dc, 1900, 3200, u"alice", 5);
              HPEN pen = CreatePen(PS_SOLID, 6, RGB(0, 0, 0));
              HGDIOBJ oldPen = SelectObject(dc, pen);
              // The hollow brush arrives at the driver as a null brush.
              HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(HOLLOW_BRUSH));
              const POINT corners[] = {{0, 0}, {40, 0}, {40, 30}};
              Polygon(dc, corners, 3);
              Ellipse(dc, 10, 20, 110, 70);
              SelectObject(dc, oldPen);
              SelectObject(dc, oldBrush);
              DeleteObject(pen);
              // A 2 x 2 DIB, bottom-up: its first row in memory is the picture's last.
              BITMAPINFO info{};
              info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
              info.bmiHeader.biWidth = 2;
              info.bmiHeader.biHeight = 2;
              info.bmiHeader.biPlanes = 1;
              info.bmiHeader.biBitCount = 32;
              // The first pair is the bottom row, so the driver should receive the second pair
              // first.
              const DWORD bits[4] = {0x000000, 0x111111, 0xFFFFFF, 0x222222};
              // The result is the number of rows read, 2. The target 0,0,480,320 becomes
              // 100,50,580,370 after the viewport's shift.
              EXPECT_EQ(StretchDIBits(dc, 0, 0, 480, 320, 0, 0, 2, 2, bits, &info, DIB_RGB_COLORS, SRCAND), 2);
              RestoreDC(dc, saved);
            });
  // Trace lines keep the positions before the viewport's shift, while the shapes below have it
  // applied. Creating, selecting and deleting the pen leave no line.
  EXPECT_EQ(driver_.calls,
            (std::vector<std::string>{"SaveDC", "SetMapMode 1", "SetTextAlign 0", "SetViewportOrgEx 100,50",
                                      "GetWindowOrgEx", "SelectClipRgn NULL", "SetROP2 13", "SetTextColor 0x0000FF",
                                      "TextOutW 1900,3200 \"alice\"", "Polygon 3 0,0 40,0 40,30", "Ellipse 10,20,110,70",
                                      "StretchDIBits 0,0,480,320 SRCAND", "RestoreDC 1"}));
  // The application's own text is not traced; the plug-in's lands at the
  // viewport's origin.
  EXPECT_EQ(driver_.shapes,
            (std::vector<std::string>{"page", "text 10,10 app 0", "text 2000,3250 alice 255",
                                      "polygon 100,50 140,50 140,80 hollow pen 6",
                                      "ellipse 110,70,210,120 hollow pen 6", "dib 100,50,580,370 2x2 SRCAND"}));
  // Top row first: the order in memory is turned round by rows, not within a row.
  EXPECT_EQ(driver_.lastPixels, (std::vector<DWORD>{0xFFFFFF, 0x222222, 0x000000, 0x111111}));
}

TEST_F(PrinterOverlayTest, TextAlignmentIsResolvedBeforeTheDriverGetsTheText) {
  // Measured inside the event with the selected font and carried out by reference, since the DC is
  // gone when the results are compared.
  int width = 0, ascent = 0;
  PrintPage(nullptr, [&](HDC dc) {
    LOGFONTW lf{};
    lf.lfHeight = -100;
    const std::u16string face = u"DejaVu Sans";
    std::copy(face.begin(), face.end(), lf.lfFaceName);
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32W(dc, u"Page 1", 6, &size);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    width = size.cx;
    ascent = metrics.tmAscent;
    SetTextAlign(dc, TA_CENTER | TA_BASELINE);
    TextOutW(dc, 2480, 6800, u"Page 1", 6);
    SetTextAlign(dc, TA_RIGHT | TA_BOTTOM);
    TextOutW(dc, 4000, 500, u"Page 1", 6);
    SelectObject(dc, old);
    DeleteObject(font);
  });
  // With a width or ascent of 0 the expected positions would equal the unaligned ones, and the
  // test would prove nothing.
  ASSERT_GT(width, 0);
  ASSERT_GT(ascent, 0);
  ASSERT_EQ(driver_.shapes.size(), 3u);
  // Centring takes off half the width and the baseline takes off the ascent. With a width of 300
  // and an ascent of 90, 2480,6800 would become 2330,6710.
  EXPECT_EQ(driver_.shapes[1], "text " + std::to_string(2480 - width / 2) + "," + std::to_string(6800 - ascent) +
                                   " Page 1 0");
  // Searching backwards from position 0 tests for a prefix, so the x is fixed exactly and the y of
  // bottom alignment is left open.
  EXPECT_EQ(driver_.shapes[2].rfind("text " + std::to_string(4000 - width) + ",", 0), 0u) << driver_.shapes[2];
}

TEST_F(PrinterOverlayTest, AnExtraPageAtTheEndOfTheDocumentIsTracedInsideTheEvent) {
  HDC dc = CreateDCW(u"WINSPOOL", kPrinter, nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  DOCINFOW doc{sizeof(DOCINFOW), u"extra", nullptr, nullptr, 0};
  ASSERT_GT(StartDocW(dc, &doc), 0);
  ASSERT_GT(StartPage(dc), 0);
  ASSERT_GT(EndPage(dc), 0);
  // Installed after the first page has ended, and run by EndDoc while the document can still take
  // another page.
  driver_.atEndDoc = [](HDC hdc) {
    EXPECT_GT(StartPage(hdc), 0);
    TextOutW(hdc, 5, 5, u"x", 1);
    EXPECT_GT(EndPage(hdc), 0);
  };
  EXPECT_GT(EndDoc(dc), 0);
  DeleteDC(dc);
  // The first page was started and ended by the application outside an event, so only the extra
  // page's calls appear.
  EXPECT_EQ(driver_.calls, (std::vector<std::string>{"StartPage", "TextOutW 5,5 \"x\"", "EndPage"}));
  EXPECT_EQ(driver_.shapes, (std::vector<std::string>{"page", "page", "text 5,5 x 0"}));
}

// What the header and footer text asks of the platform besides the DC.
TEST_F(PrinterOverlayTest, DesktopFontFamiliesAndMovableGlobalMemory) {
  HDC screen = GetDC(GetDesktopWindow());
  ASSERT_NE(screen, nullptr);
  std::vector<std::string> families;
  EnumFontFamiliesW(
      screen, nullptr,
      [](const LOGFONTW* lf, const TEXTMETRICW*, DWORD, LPARAM list) -> int {
        // The callback has no captures, as it must convert to a plain function pointer; the vector
        // comes in through the LPARAM.
        reinterpret_cast<std::vector<std::string>*>(list)->push_back(Narrow(lf->lfFaceName));
        // Non-zero continues the enumeration; 0 would stop it at the first family.
        return 1;
      },
      reinterpret_cast<LPARAM>(&families));
  ReleaseDC(GetDesktopWindow(), screen);
  // The installed fonts differ between machines, so only an empty list is wrong.
  EXPECT_FALSE(families.empty());

  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 16);
  ASSERT_NE(block, nullptr);
  auto* bytes = static_cast<BYTE*>(GlobalLock(block));
  ASSERT_NE(bytes, nullptr);
  EXPECT_NE(static_cast<void*>(bytes), static_cast<void*>(block));  // a handle, not the address
  bytes[15] = 0x5A;
  // FALSE here is no failure: it reports that the lock count has dropped to 0.
  EXPECT_FALSE(GlobalUnlock(block));
  // Resized only after unlocking, so the memory is free to move. The zero fill applies to the
  // added bytes, and byte 15 keeps its value.
  HGLOBAL grown = GlobalReAlloc(block, 4096, GMEM_MOVEABLE | GMEM_ZEROINIT);
  ASSERT_EQ(grown, block);  // a movable block keeps its handle
  // Locked again because the earlier address may no longer hold after the block has grown.
  bytes = static_cast<BYTE*>(GlobalLock(grown));
  EXPECT_EQ(bytes[15], 0x5A);
  EXPECT_EQ(bytes[4095], 0);
  GlobalUnlock(grown);
  // GlobalFree answers null on success and returns the handle on failure.
  EXPECT_EQ(GlobalFree(grown), nullptr);
}

}  // namespace
}  // namespace prntest
