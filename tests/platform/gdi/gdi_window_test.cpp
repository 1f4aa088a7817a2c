// Window DCs and pictures: drawing lands in the top-level window's surface,
// BeginPaint paints the class looks, a Static shows its picture, and a
// window is written as a PNG with its frame.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/gdi/gditest.h"
#include "platform/internal.h"
#include "platform/win32.h"
#include "platform/winwindow.h"
#include "tests/support/platform_fixture.h"

namespace prntest {
namespace {

// The width and height in a PNG file's header.
std::pair<unsigned, unsigned> PngSize(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char header[24] = {};
  in.read(reinterpret_cast<char*>(header), sizeof header);
  if (!in || header[1] != 'P' || header[2] != 'N' || header[3] != 'G') return {0, 0};
  auto be = [&](int at) {
    return (unsigned{header[at]} << 24) | (unsigned{header[at + 1]} << 16) | (unsigned{header[at + 2]} << 8) |
           header[at + 3];
  };
  return {be(16), be(20)};
}

INT_PTR QuietProc(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG ? TRUE : FALSE; }

class GdiWindowTest : public PlatformTest {
 protected:
  HMODULE SampleModule() {
    const std::string file = std::string(QV_SAMPLE_MODEL_DIR) + "/QVC4510R.DLL";
    return LoadLibraryExW(qvplat::WindowsPath(file).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  }
};

TEST_F(GdiWindowTest, DialogPngHasTheWindowsSizeAndNothingLeaks) {
  HMODULE module = SampleModule();
  ASSERT_NE(module, nullptr);
  const size_t baseline = qvplat::test::GdiObjectCount();
  HWND dialog = CreateDialogParamW(module, MAKEINTRESOURCEW(1000), nullptr, &QuietProc, 0);
  ASSERT_NE(dialog, nullptr);
  const std::string png = Root() + "/dialog1000.png";
  ASSERT_TRUE(qvplat::test::WritePng(dialog, png)) << GetLastError();
  EXPECT_EQ(PngSize(png), std::make_pair(351u, 305u));

  // The caption is drawn in the frame, the face in the client area.
  HDC window = GetWindowDC(dialog);
  EXPECT_EQ(GetPixel(window, 330, 5), GetSysColor(COLOR_ACTIVECAPTION));
  ReleaseDC(dialog, window);
  HDC client = GetDC(dialog);
  EXPECT_EQ(GetPixel(client, 2, 140), GetSysColor(COLOR_3DFACE));
  // The logo of item 3801 is shown: not all face.
  HWND picture = GetDlgItem(dialog, 3801);
  ASSERT_NE(picture, nullptr);
  HDC pictureDc = GetDC(picture);
  int other = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) other += GetPixel(pictureDc, x, y) != GetSysColor(COLOR_3DFACE);
  EXPECT_GT(other, 100);
  EXPECT_NE(SendMessageW(picture, STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
  ReleaseDC(picture, pictureDc);
  ReleaseDC(dialog, client);
  DestroyWindow(dialog);
  FreeLibrary(module);
  EXPECT_EQ(qvplat::test::GdiObjectCount(), baseline);
}

LRESULT CALLBACK PaintingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT r{5, 5, 15, 15};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &r, red);
    DeleteObject(red);
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

TEST_F(GdiWindowTest, ABlitFromAWindowReadsWhatItShows) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = &PaintingProc;
  wc.lpszClassName = u"GdiPaintTest";
  ASSERT_NE(RegisterClassExW(&wc), 0);
  HWND top = CreateWindowExW(0, u"GdiPaintTest", u"Top", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr,
                             nullptr, nullptr);
  ASSERT_NE(top, nullptr);
  HWND child = CreateWindowExW(0, u"GdiPaintTest", u"", WS_CHILD | WS_VISIBLE, 30, 20, 40, 30, top, nullptr, nullptr,
                               nullptr);
  ASSERT_NE(child, nullptr);
  const size_t baseline = qvplat::test::GdiObjectCount();
  UpdateWindow(child);
  InvalidateRect(child, nullptr, TRUE);
  UpdateWindow(child);
  // The child's pixels are the top-level window's, at the child's place.
  HDC topDc = GetDC(top);
  EXPECT_EQ(GetPixel(topDc, 30 + 6, 20 + 6), RGB(255, 0, 0));
  HDC memory = CreateCompatibleDC(topDc);
  HBITMAP copy = CreateCompatibleBitmap(topDc, 40, 30);
  HGDIOBJ old = SelectObject(memory, copy);
  HDC childDc = GetDC(child);
  EXPECT_TRUE(BitBlt(memory, 0, 0, 40, 30, childDc, 0, 0, SRCCOPY));
  EXPECT_EQ(GetPixel(memory, 10, 10), RGB(255, 0, 0));
  // Drawing in a child stays inside it.
  RECT wide{-50, -50, 500, 500};
  FillRect(childDc, &wide, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(GetPixel(topDc, 29, 19), GetPixel(topDc, 100, 60));
  EXPECT_EQ(GetPixel(topDc, 30, 20), RGB(0, 0, 0));
  ReleaseDC(child, childDc);
  SelectObject(memory, old);
  DeleteObject(copy);
  DeleteDC(memory);
  ReleaseDC(top, topDc);
  EXPECT_EQ(qvplat::test::GdiObjectCount(), baseline);
  // A bitmap and a DC can be pictured too.
  HBITMAP small = CreateBitmap(3, 2, 1, 32, nullptr);
  EXPECT_TRUE(qvplat::test::WritePng(small, Root() + "/small.png"));
  EXPECT_EQ(PngSize(Root() + "/small.png"), std::make_pair(3u, 2u));
  DeleteObject(small);
  EXPECT_FALSE(qvplat::test::WritePng(small, Root() + "/gone.png"));
  DestroyWindow(top);
  EXPECT_EQ(GetDC(top), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

// A new window's surface may reuse the memory of one whose window is gone:
// nothing the old window showed may come through, with a frame (the face
// and caption everywhere) or without one (black, as fresh memory), at the
// same size and at another.
TEST_F(GdiWindowTest, ANewSurfaceShowsNothingOfAGoneWindow) {
  const struct {
    DWORD style;
    int width, height;
  } cases[] = {
      {WS_POPUP | WS_CAPTION, 120, 80},
      {WS_POPUP, 120, 80},
      {WS_POPUP, 90, 60},
      {WS_POPUP | WS_CAPTION, 60, 40},
  };
  const COLORREF red = RGB(255, 0, 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.style << " " << c.width << "x" << c.height);
    HWND fresh = CreateWindowExW(0, u"Static", u"", c.style, 0, 0, c.width, c.height, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(fresh, nullptr);
    HDC dc = GetWindowDC(fresh);
    std::vector<COLORREF> expected;
    for (int y = 0; y < c.height; y += 7)
      for (int x = 0; x < c.width; x += 5) expected.push_back(GetPixel(dc, x, y));
    // Red over all of it, then the window goes.
    RECT all{0, 0, c.width, c.height};
    HBRUSH brush = CreateSolidBrush(red);
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    EXPECT_EQ(GetPixel(dc, c.width / 2, c.height - 2), red);
    ReleaseDC(fresh, dc);
    DestroyWindow(fresh);

    HWND next = CreateWindowExW(0, u"Static", u"", c.style, 0, 0, c.width, c.height, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(next, nullptr);
    dc = GetWindowDC(next);
    std::vector<COLORREF> seen;
    for (int y = 0; y < c.height; y += 7)
      for (int x = 0; x < c.width; x += 5) seen.push_back(GetPixel(dc, x, y));
    EXPECT_EQ(seen, expected);
    ReleaseDC(next, dc);
    DestroyWindow(next);
  }
}

TEST_F(GdiWindowTest, ANestedWindowsDcsStartAtItsPlaceAndStayInsideItsAncestors) {
  // A bordered child in a captioned window and a bordered grandchild that
  // reaches past the child's client area: the grandchild's client DC starts
  // inside its border, its window DC at its corner, and both stop at the
  // child's client area.
  HWND top = CreateWindowExW(0, u"Static", u"Top", WS_POPUP | WS_CAPTION | WS_VISIBLE, 10, 10, 200, 150, nullptr,
                             nullptr, nullptr, nullptr);
  HWND child = CreateWindowExW(0, u"Static", u"", WS_CHILD | WS_VISIBLE | WS_BORDER, 20, 10, 60, 40, top, nullptr,
                               nullptr, nullptr);
  HWND grandchild = CreateWindowExW(0, u"Static", u"", WS_CHILD | WS_VISIBLE | WS_BORDER, 30, 20, 50, 50, child,
                                    nullptr, nullptr, nullptr);
  ASSERT_NE(grandchild, nullptr);
  HDC topDc = GetDC(top);
  const COLORREF face = GetPixel(topDc, 150, 100);
  struct Case {
    bool wholeWindow;
    COLORREF color;
    POINT corner;  // the DC's (0, 0) in the top-level window's client area
  };
  // The child's client area is (21, 11)-(79, 49); the grandchild starts at
  // (51, 31), its client area at (52, 32).
  for (const Case& c : {Case{false, RGB(255, 0, 0), POINT{52, 32}}, Case{true, RGB(0, 0, 255), POINT{51, 31}}}) {
    SCOPED_TRACE(c.wholeWindow ? "window DC" : "client DC");
    HDC dc = c.wholeWindow ? GetWindowDC(grandchild) : GetDC(grandchild);
    ASSERT_NE(dc, nullptr);
    HBRUSH brush = CreateSolidBrush(c.color);
    RECT wide{-100, -100, 300, 300};
    FillRect(dc, &wide, brush);
    DeleteObject(brush);
    EXPECT_EQ(GetPixel(dc, 0, 0), c.color);
    ReleaseDC(grandchild, dc);
    EXPECT_EQ(GetPixel(topDc, c.corner.x, c.corner.y), c.color);
    EXPECT_EQ(GetPixel(topDc, c.corner.x - 1, c.corner.y), face);
    // The child's client area ends before (79, 49): its border and what
    // lies past it keep their pixels.
    EXPECT_EQ(GetPixel(topDc, 78, 48), c.color);
    EXPECT_NE(GetPixel(topDc, 79, 48), c.color);
    EXPECT_NE(GetPixel(topDc, 78, 49), c.color);
    EXPECT_EQ(GetPixel(topDc, 100, 80), face);
  }
  ReleaseDC(top, topDc);
  DestroyWindow(top);
}

TEST_F(GdiWindowTest, OverlappingSiblingsShowAsTheQueuePaintsThem) {
  // A dark square made first (the top of the Z order) and a white one
  // made after it, lying inside it: the lower one paints later and shows,
  // as a caption over a picture does; with WS_CLIPSIBLINGS it stays under.
  struct Case {
    DWORD lowerStyle;
    COLORREF shown;
  };
  const COLORREF dark = GetSysColor(COLOR_WINDOWFRAME), white = GetSysColor(COLOR_WINDOW);
  for (const Case& c : {Case{0, white}, Case{WS_CLIPSIBLINGS, dark}}) {
    HWND top = CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                               nullptr);
    CreateWindowExW(0, u"Static", u"", WS_CHILD | WS_VISIBLE | SS_BLACKRECT, 10, 10, 60, 40, top, nullptr, nullptr,
                    nullptr);
    CreateWindowExW(0, u"Static", u"", WS_CHILD | WS_VISIBLE | SS_WHITERECT | c.lowerStyle, 20, 20, 20, 20, top,
                    nullptr, nullptr, nullptr);
    ASSERT_TRUE(qvplat::test::WritePng(top, Root() + "/siblings.png"));
    HDC dc = GetDC(top);
    EXPECT_EQ(GetPixel(dc, 30, 30), c.shown) << c.lowerStyle;
    EXPECT_EQ(GetPixel(dc, 15, 15), dark);
    ReleaseDC(top, dc);
    DestroyWindow(top);
  }
}

// What each WM_PAINT and WM_DRAWITEM found selected in its DC.
HGDIOBJ g_paintFont = nullptr;
HGDIOBJ g_drawItemFont = nullptr;

LRESULT CALLBACK FontNotingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    g_paintFont = GetCurrentObject(dc, OBJ_FONT);
    RECT c{};
    GetClientRect(hwnd, &c);
    FillRect(dc, &c, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    EndPaint(hwnd, &ps);
    return 0;
  }
  if (msg == WM_DRAWITEM) {
    g_drawItemFont = GetCurrentObject(reinterpret_cast<DRAWITEMSTRUCT*>(lParam)->hDC, OBJ_FONT);
    return TRUE;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// The rows of a window's picture (from its top) that hold a dark pixel.
int DarkRows(HWND window) {
  HDC dc = GetDC(window);
  RECT c{};
  GetClientRect(window, &c);
  int rows = 0;
  for (int y = 0; y < c.bottom; ++y) {
    bool dark = false;
    for (int x = 0; x < c.right && !dark; ++x) dark = GetRValue(GetPixel(dc, x, y)) < 128;
    rows += dark;
  }
  ReleaseDC(window, dc);
  return rows;
}

TEST_F(GdiWindowTest, WindowDcsComeWithTheSystemFontAndControlsDrawInTheirOwn) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = &FontNotingProc;
  wc.lpszClassName = u"GdiFontTest";
  ASSERT_NE(RegisterClassExW(&wc), 0);
  HWND top = CreateWindowExW(0, u"GdiFontTest", u"Top", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                             nullptr, nullptr);
  ASSERT_NE(top, nullptr);
  LOGFONTW big{};
  big.lfHeight = -40;
  HFONT font = CreateFontIndirectW(&big);
  SendMessageW(top, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  const HGDIOBJ system = GetStockObject(SYSTEM_FONT);
  // GetDC, GetWindowDC and BeginPaint give a display DC's defaults, whatever
  // font the window was given: text measured there is the system font's.
  for (HDC dc : {GetDC(top), GetWindowDC(top)}) {
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), system);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    EXPECT_EQ(tm.tmHeight, 16);
    ReleaseDC(top, dc);
  }
  InvalidateRect(top, nullptr, TRUE);
  UpdateWindow(top);
  EXPECT_EQ(g_paintFont, system);

  // The platform's controls draw in the font they were given: an owner's
  // WM_DRAWITEM gets the button's font selected, and a static's text takes
  // the rows of its large font.
  HWND owned = CreateWindowExW(0, u"Button", u"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 0, 0, 80, 30, top, nullptr,
                               nullptr, nullptr);
  HWND label = CreateWindowExW(0, u"Static", u"Wg", WS_CHILD | WS_VISIBLE, 0, 100, 100, 60, top, nullptr, nullptr,
                               nullptr);
  ASSERT_NE(owned, nullptr);
  ASSERT_NE(label, nullptr);
  HWND plain = CreateWindowExW(0, u"Static", u"Wg", WS_CHILD | WS_VISIBLE, 150, 100, 100, 60, top, nullptr, nullptr,
                               nullptr);
  SendMessageW(owned, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  ASSERT_TRUE(qvplat::test::WritePng(top, Root() + "/fonts.png"));
  EXPECT_EQ(g_drawItemFont, font);
  EXPECT_GT(DarkRows(label), 20);
  EXPECT_LE(DarkRows(plain), 16);
  DestroyWindow(top);
  DeleteObject(font);
}

TEST_F(GdiWindowTest, ScreenMetricsFollowTheDpiHook) {
  HDC screen = GetDC(nullptr);
  EXPECT_EQ(GetDeviceCaps(screen, HORZRES), 1920);
  EXPECT_EQ(GetDeviceCaps(screen, VERTRES), 1080);
  EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 32);
  EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), 96);
  EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 23);
  EXPECT_EQ(GetSystemMetrics(SM_CXFIXEDFRAME), 3);
  qvplat::test::SetScreenDpi(144);
  EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 144);
  EXPECT_EQ(GetSystemMetrics(SM_CXICON), 48);
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
  EXPECT_NE(GetSysColorBrush(COLOR_3DFACE), nullptr);
}

}  // namespace
}  // namespace prntest
