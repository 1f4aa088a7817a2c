// GDI's own services: the object table (pens, brushes, fonts, bitmaps,
// palettes and device contexts) and the state of a device context. Only
// platform/gdi (and the window system's painting) include this header.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <cwchar>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/gdi/printerdriver.h"
#include "platform/kernel/holder_mutex.h"
#include "platform/wingdi.h"

namespace qvplat::gdi {

// A face name in ASCII lower case, as font names are compared and looked up.
inline std::u16string Lower(std::u16string_view s) {
  std::u16string r(s);
  for (char16_t& c : r)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  return r;
}

// `count` 32-bpp pixels from `to` set to `value`: the C library's wide fill,
// which stores many pixels at a time (a wchar_t is 32 bits on this
// platform), where a loop of single stores made the faces a window's
// painting fills most of its cost.
inline void FillPixels32(DWORD* to, size_t count, DWORD value) {
  static_assert(sizeof(wchar_t) == sizeof(DWORD), "a wide character holds one 32-bpp pixel");
  if (count > 0) std::wmemset(reinterpret_cast<wchar_t*>(to), static_cast<wchar_t>(value), count);
}

struct GdiObject {
  explicit GdiObject(DWORD objectType) : type(objectType) {}
  virtual ~GdiObject() = default;
  const DWORD type;
  bool stock = false;
  int selections = 0;  // device contexts it is selected into
  HGDIOBJ handle = nullptr;
};
using ObjectPtr = std::shared_ptr<GdiObject>;

struct PenObject : GdiObject {
  PenObject() : GdiObject(OBJ_PEN) {}
  static bool Holds(DWORD t) { return t == OBJ_PEN; }
  LOGPEN pen{};
};

struct BitmapObject;

struct BrushObject : GdiObject {
  BrushObject() : GdiObject(OBJ_BRUSH) {}
  static bool Holds(DWORD t) { return t == OBJ_BRUSH; }
  LOGBRUSH brush{};
  std::shared_ptr<BitmapObject> pattern;  // BS_PATTERN, BS_DIBPATTERN*
};

struct FontObject : GdiObject {
  FontObject() : GdiObject(OBJ_FONT) {}
  static bool Holds(DWORD t) { return t == OBJ_FONT; }
  LOGFONTW font{};
};

struct PaletteObject : GdiObject {
  PaletteObject() : GdiObject(OBJ_PAL) {}
  static bool Holds(DWORD t) { return t == OBJ_PAL; }
};

// A bitmap: a device-dependent one (1 bpp or the screen's 32 bpp) or a DIB
// section in its own format. Rows are `stride` bytes (a multiple of 4); a
// bottom-up bitmap keeps its last row first in memory, as a DIB does.
struct BitmapObject : GdiObject {
  BitmapObject() : GdiObject(OBJ_BITMAP) {}
  static bool Holds(DWORD t) { return t == OBJ_BITMAP; }
  int width = 0;
  int height = 0;
  int bpp = 1;
  int stride = 0;
  bool bottomUp = false;
  bool dibSection = false;
  std::vector<RGBQUAD> palette;  // 1, 4 and 8 bpp
  std::vector<BYTE> storage;
  BYTE* bits = nullptr;  // the pixel memory (storage.data() or a section's)
  HDC selectedInto = nullptr;

  BYTE* Row(int y) { return bits + static_cast<ptrdiff_t>(bottomUp ? height - 1 - y : y) * stride; }
  const BYTE* Row(int y) const { return bits + static_cast<ptrdiff_t>(bottomUp ? height - 1 - y : y) * stride; }
};

// The largest pixel buffer a bitmap may have.
inline constexpr uint64_t kMaxBitmapBytes = 256ull << 20;
// Stride of a row of `width` pixels of `bpp` bits, aligned to 4 bytes; 0 when
// the bitmap would pass the limit (or is empty).
uint64_t StrideOf(int width, int bpp);
// A new bitmap with zeroed pixels, or NULL (last error set) when it is too
// big or the bitmap-creation hook refuses it.
std::shared_ptr<BitmapObject> NewBitmap(int width, int height, int bpp);

// A printer device context's link to the driver.
struct PrinterLink {
  std::u16string printerName;
  std::u16string driverName;  // as the application gave it
  HANDLE hPrinter = nullptr;
  DHPDEV pdev = nullptr;
  bool infoOnly = false;
  std::vector<BYTE> devmode;  // the DC's devmode (public part and driver extra)
  GDIINFO gdiInfo{};
  DEVINFO devInfo{};
  SURFOBJ surface{};
  DWORD jobId = 0;
  bool inDocument = false;
  bool inPage = false;
  // The events the driver asked for at QUERYFILTER; empty: all of them.
  std::vector<DWORD> filter;
  bool filtered = false;

  const DEVMODEW* Devmode() const {
    return devmode.empty() ? nullptr : reinterpret_cast<const DEVMODEW*>(devmode.data());
  }
};

enum class DcKind { Memory, Window, Screen, Info, Printer };

// The attributes SaveDC keeps.
struct DcAttributes {
  HGDIOBJ pen = nullptr;
  HGDIOBJ brush = nullptr;
  HGDIOBJ font = nullptr;
  HGDIOBJ bitmap = nullptr;
  HGDIOBJ palette = nullptr;
  COLORREF textColor = 0x000000;
  COLORREF bkColor = 0xFFFFFF;
  COLORREF dcBrushColor = 0xFFFFFF;
  COLORREF dcPenColor = 0x000000;
  int bkMode = OPAQUE;
  int rop2 = 13;  // R2_COPYPEN
  int stretchMode = 1;  // BLACKONWHITE
  int polyFillMode = 1;  // ALTERNATE
  int mapMode = 1;  // MM_TEXT
  int graphicsMode = 1;  // GM_COMPATIBLE
  UINT textAlign = 0;
  int charExtra = 0;
  POINT windowOrg{0, 0};
  SIZE windowExt{1, 1};
  POINT viewportOrg{0, 0};
  SIZE viewportExt{1, 1};
  POINT brushOrg{0, 0};
  // The world transform: x' = eM11 x + eM21 y + eDx, y' = eM12 x + eM22 y + eDy.
  double xform[6] = {1, 0, 0, 1, 0, 0};
  POINT position{0, 0};
  std::optional<RECT> clip;  // in device pixels
};

struct DeviceContext : GdiObject {
  explicit DeviceContext(DcKind dcKind) : GdiObject(dcKind == DcKind::Memory ? OBJ_MEMDC : OBJ_DC), kind(dcKind) {}
  static bool Holds(DWORD t) { return t == OBJ_DC || t == OBJ_MEMDC; }
  DcKind kind;
  DcAttributes attr;
  std::vector<DcAttributes> saved;
  // Window DCs: the window drawn in, its top-level window (whose surface
  // holds the pixels) and the window's client area in that surface.
  HWND window = nullptr;
  HWND topLevel = nullptr;
  POINT surfaceOrigin{0, 0};
  RECT surfaceBounds{0, 0, 0, 0};
  bool paintDc = false;
  std::unique_ptr<PrinterLink> printer;
  // The path being recorded (BeginPath ... EndPath) and the finished one.
  struct PathPoint {
    double x, y;
    BYTE kind;  // PT_MOVETO, PT_LINETO, PT_BEZIERTO, | PT_CLOSEFIGURE
  };
  bool pathOpen = false;
  std::vector<PathPoint> path;
};
using DcPtr = std::shared_ptr<DeviceContext>;

// The table lock; never held while a driver or window procedure runs.
HolderMutex& Lock();

// Inserts an object and gives it its handle.
HGDIOBJ Insert(ObjectPtr object);
ObjectPtr Find(HGDIOBJ handle);
// Each kind of object has its own type (DeviceContext two), set when it is
// made and never changed, so the type tells the class without a dynamic cast.
template <class T>
std::shared_ptr<T> FindAs(HGDIOBJ handle) {
  ObjectPtr object = Find(handle);
  if (!object || !T::Holds(object->type)) return nullptr;
  return std::static_pointer_cast<T>(std::move(object));
}
// The device context behind a handle, or NULL with ERROR_INVALID_HANDLE.
DcPtr FindDc(HDC hdc);
// Removes a handle from the table (the object lives on while referenced).
void Remove(HGDIOBJ handle);
// A new device context with the default objects selected.
DcPtr NewDc(DcKind kind);
// Deselects everything and removes the DC from the table.
void FreeDc(const DcPtr& dc);

// The stock object of an index (GetStockObject), or NULL.
HGDIOBJ Stock(int index);
// The default bitmap of a memory DC (1 x 1, 1 bpp; a stock object).
HGDIOBJ DefaultBitmap();

// The drawing state of a DC, resolved: the selected pen and brush (NULL for
// the NULL ones and the DC pen/brush colours applied) and the font.
std::optional<LOGPEN> SelectedPen(const DeviceContext& dc);
std::optional<LOGBRUSH> SelectedBrush(const DeviceContext& dc);
LOGFONTW SelectedFont(const DeviceContext& dc);

// Printer DCs (printerdc.cpp): the calls a printer DC forwards to the driver.
BOOL PrinterTextOut(const DcPtr& dc, int x, int y, std::u16string_view text);
BOOL PrinterRectangle(const DcPtr& dc, const RECT& rect);
BOOL PrinterLine(const DcPtr& dc, POINT from, POINT to);
int PrinterDeviceCaps(const DeviceContext& dc, int index);
// Filled shapes and DIBs on a printer DC (device pixels); the pen and brush
// are the DC's.
BOOL PrinterPolygon(const DcPtr& dc, const std::vector<POINT>& points);
BOOL PrinterEllipse(const DcPtr& dc, const RECT& box, const std::vector<POINT>& outline);
BOOL PrinterStretchDib(const DcPtr& dc, const RECT& dest, const BitmapObject& source, int xs, int ys, int ws, int hs,
                       DWORD rop);
// Tells a printer DC's driver of a GDI call when it traces them; `line`
// formats the call only then. Nothing for other DCs.
template <class F>
void NotePrinterCall(const DeviceContext& dc, F&& line);
bool PrinterTracesCalls(const DeviceContext& dc);
void PrinterCallLine(const DeviceContext& dc, const std::string& line);
template <class F>
void NotePrinterCall(const DeviceContext& dc, F&& line) {
  if (dc.printer && PrinterTracesCalls(dc)) PrinterCallLine(dc, line());
}
// "CALL X,Y \"TEXT\"" for the text calls' lines (the text as UTF-8).
std::string TextCallLine(const char* call, int x, int y, std::u16string_view text);
// The name of a raster operation for those lines ("SRCCOPY", or 0x%08X).
std::string RopName(DWORD rop);
// DeleteDC of a printer DC: the document abandoned, DELETEDC, the PDEV
// disabled and the printer closed.
void ClosePrinterDc(const DcPtr& dc);

}  // namespace qvplat::gdi

namespace qvplat::gdi {

// Logical to device coordinates of a DC (world transform, then the mapping
// mode's window and viewport).
POINT ToDevice(const DeviceContext& dc, double x, double y);
void ToDeviceExact(const DeviceContext& dc, double x, double y, double* outX, double* outY);
// A logical rectangle in device pixels, normalised.
RECT RectToDevice(const DeviceContext& dc, int left, int top, int right, int bottom);

// The screen's resolution (96 by default; the hook gives 120 or 144).
int ScreenDpi();

// Whether the text a static, button, check box or group box draws is
// wider or taller than its box in its font (the tree dump's `clipped`).
bool LookTextClipped(HWND hwnd);

}  // namespace qvplat::gdi

namespace qvplat::gdi {

// Drawing into a DC's pixels (the raster DCs), in device coordinates.
BOOL RasterLine(const DcPtr& dc, POINT from, POINT to);
BOOL RasterRectangle(const DcPtr& dc, const RECT& rect);
BOOL RasterTextOut(const DcPtr& dc, int x, int y, std::u16string_view text);

}  // namespace qvplat::gdi

namespace qvplat::gdi {

// Where a DC's drawing lands: its pixels, the offset of the DC's device
// origin in them and the device rectangle drawing may touch (the surface
// or client area, cut by the clip), in the DC's device coordinates.
struct Target {
  std::shared_ptr<BitmapObject> bitmap;  // NULL: the DC has no pixels (screen, IC, printer)
  POINT origin{0, 0};
  RECT bounds{0, 0, 0, 0};
};
Target TargetOf(const DeviceContext& dc);

// Pixel values in a bitmap's own format: a palette index (1, 4, 8 bpp),
// 0x00RRGGBB (24 and 32 bpp) or 5-5-5 (16 bpp).
DWORD GetValue(const BitmapObject& b, int x, int y);
void SetValue(BitmapObject& b, int x, int y, DWORD v);
COLORREF ColorOf(const BitmapObject& b, DWORD value);
DWORD ValueOf(const BitmapObject& b, COLORREF color);

// The ternary raster operation of `rop` (the code's index byte) on values.
inline DWORD Rop3(BYTE rop, DWORD p, DWORD s, DWORD d) {
  DWORD r = 0;
  for (int i = 0; i < 8; ++i)
    if (rop & (1u << i)) r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  return r;
}

// The same operation with its truth table read once, for the blits that
// apply one code to every pixel: for each pattern bit, the result is a
// function of source and destination, of four terms each kept as a mask.
// Branch-free, so the loops over a row can be vectorised.
class Rop3Function {
 public:
  explicit Rop3Function(BYTE rop) {
    for (int i = 0; i < 8; ++i) m_terms[i] = (rop & (1u << i)) ? 0xFFFFFFFFu : 0u;
  }
  // Without the pattern (a code that does not use it). `Word` is DWORD or
  // a vector of them (each lane one pixel).
  template <class Word>
  Word Apply(Word s, Word d) const {
    return Half(0, s, d);
  }
  DWORD Apply(DWORD p, DWORD s, DWORD d) const { return (p & Half(4, s, d)) | (~p & Half(0, s, d)); }

 private:
  // Term i of the table holds for pattern (i & 4), source (i & 2) and
  // destination (i & 1).
  template <class Word>
  Word Half(int base, Word s, Word d) const {
    return (m_terms[base + 3] & s & d) | (m_terms[base + 2] & s & ~d) | (m_terms[base + 1] & ~s & d) |
           (m_terms[base] & ~s & ~d);
  }
  DWORD m_terms[8];
};

// Fills a device rectangle of the DC with a brush colour (solid brushes,
// hatches and patterns), through the ROP3 of `rop` (PATCOPY for a fill).
void FillDeviceRect(DeviceContext& dc, RECT r, const LOGBRUSH& brush, const BrushObject* object, BYTE rop);
// The same into a target already worked out (TargetOf) for the DC, so that
// the many rectangles of one drawing call (a polygon's spans, a frame's
// edges) find the window's surface and clip once.
void FillDeviceRect(DeviceContext& dc, const Target& t, RECT r, const LOGBRUSH& brush, const BrushObject* object,
                    BYTE rop);
// FillRect and FrameRect with a solid brush of `color`, the brush not made:
// the platform's own controls draw so.
void FillColor(HDC dc, const RECT& r, COLORREF color);
void FrameColor(HDC dc, const RECT& r, COLORREF color);
// Sets one device pixel with the DC's ROP2 (lines and outlines).
void PlotPixel(DeviceContext& dc, const Target& t, int x, int y, COLORREF color);

}  // namespace qvplat::gdi

namespace qvplat::gdi {

// BitBlt / StretchBlt between DCs (logical coordinates).
BOOL BlitDc(HDC hdcDest, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, int cx1, int cy1, DWORD rop,
            bool stretch);
// A bitmap (not in the table) blitted into a DC, in device coordinates.
BOOL BlitBitmap(const DcPtr& dst, int xd, int yd, int wd, int hd, const std::shared_ptr<BitmapObject>& bitmap, int xs,
                int ys, int ws, int hs, DWORD rop);

// A DIB's layout read from its header: checked sizes and the colour table.
struct DibFormat {
  int width = 0;
  int height = 0;  // rows, positive
  bool bottomUp = true;
  int bpp = 0;
  uint64_t stride = 0;
  std::vector<RGBQUAD> palette;
  size_t headerBytes = 0;  // header and colour table
};
// Reads a BITMAPINFO (or BITMAPCOREHEADER) of at most `available` bytes;
// nullopt with ERROR_INVALID_PARAMETER for a header, colour table or size
// that does not fit.
std::optional<DibFormat> ReadDibHeader(const void* info, size_t available, UINT usage);
// A new bitmap with a DIB's pixels copied in (`bits` holds at least
// stride x height bytes).
std::shared_ptr<BitmapObject> BitmapFromDib(const DibFormat& f, const BYTE* bits);

}  // namespace qvplat::gdi

namespace qvplat::gdi {

// The brush of a system colour (a stock object), or NULL.
HGDIOBJ SysColorBrush(int index);
// FillRect's brush argument: a brush, or a system colour index + 1.
HGDIOBJ BrushOrSysColor(HBRUSH hbr);
// Takes a just-inserted stock object out of the live count.
void UncountStock();

}  // namespace qvplat::gdi

namespace qvplat::gdi {

// An icon: its colour picture (32 bpp, NULL for a mono icon) and its AND
// mask (1 bpp; for a mono icon the AND half above the XOR half).
struct Icon {
  std::shared_ptr<BitmapObject> color;
  std::shared_ptr<BitmapObject> mask;
  int width = 0;
  int height = 0;
  bool shared = false;
};
std::shared_ptr<Icon> FindIcon(HICON icon);
// Draws an icon (mask with SRCAND, picture with SRCINVERT) at a device point.
void DrawIconAt(const DcPtr& dc, int x, int y, int cx, int cy, const Icon& icon, UINT flags);

}  // namespace qvplat::gdi

namespace qvplat::gdi {
// A copy of a bitmap in a pixel format and size (nearest pixels); NULL when
// the bitmap cannot be made.
std::shared_ptr<BitmapObject> Scaled(const BitmapObject& from, int bpp, int w, int h);
}  // namespace qvplat::gdi

namespace qvplat::gdi {

// One glyph rendered at a font's size: its advance (unhinted, rounded) and
// its coverage (0-255), placed from the pen position on the baseline.
struct Glyph {
  int advance = 0;
  int left = 0;  // from the pen position to the first column
  int top = 0;   // from the baseline up to the first row
  int width = 0;
  int height = 0;
  std::vector<BYTE> coverage;
};

// A LOGFONTW realised: the font file through fontconfig, the em in pixels
// and the metrics GetTextMetricsW reports.
struct RealFont {
  void* face = nullptr;  // FT_Face, shared by the fonts of one file
  double em = 0;         // pixels
  int ascent = 0;
  int descent = 0;
  int internalLeading = 0;
  int externalLeading = 0;
  int aveCharWidth = 0;
  int maxCharWidth = 0;
  int weight = FW_NORMAL;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  BYTE pitchAndFamily = 0;
  BYTE charSet = 0;
  std::u16string faceName;  // the name the font was asked by
  std::string file;
  // The glyph of a character (cached); NULL without a font file.
  const Glyph* GlyphOf(char16_t c) const;
  // The cached glyphs of the first 256 characters, read without the
  // library's lock: a line of text asks for each of its characters twice
  // (its width, its drawing). The glyphs themselves live in the cache.
  mutable std::array<std::atomic<const Glyph*>, 256> latin{};
  int Advance(char16_t c) const;
  int Height() const { return ascent + descent; }
};
// The realised font of a LOGFONTW (cached; lives for the process).
const RealFont& Realize(const LOGFONTW& lf);
// The realised font selected into a DC.
const RealFont& DcFont(const DeviceContext& dc);
// The height of a line of text in `font` (the system font for a handle
// that is no font) as GetTextMetricsW gives it in a new window DC, whose
// logical units are pixels: a control's layout asks without making a DC.
int ScreenTextHeight(HGDIOBJ font);
// Appends the outline of one glyph at (x, y) on the baseline, device units,
// to a path (moves, lines and cubic curves).
void AppendGlyphOutline(const RealFont& font, char16_t c, double x, double y,
                        std::vector<DeviceContext::PathPoint>* path);

}  // namespace qvplat::gdi

struct PAINTSTRUCT;

namespace qvplat::gdi {

// Window DCs (windowdc.cpp).
HDC MakeWindowDc(HWND hwnd, bool client);
std::shared_ptr<BitmapObject> SurfaceOf(HWND root);
// BeginPaint and EndPaint of the window system: a window DC whose window is
// erased and drawn in its class's look.
HDC BeginPaintDc(HWND hwnd, PAINTSTRUCT* ps);
void EndPaintDc(const PAINTSTRUCT* ps);
void PaintWindowTree(HWND root);
HDC CreateScreenDc(bool infoOnly);

}  // namespace qvplat::gdi

namespace qvplat::gdi {

// Paths (paths.cpp): while a path is open the drawing calls record their
// figures (device coordinates) in place of drawing.
bool PathOpen(const DeviceContext& dc);
void PathMoveTo(DeviceContext& dc, POINT p);
void PathLineTo(DeviceContext& dc, POINT p);
void PathRectangle(DeviceContext& dc, const RECT& r);
void PathEllipse(DeviceContext& dc, const RECT& r);
void PathPolygon(DeviceContext& dc, const std::vector<POINT>& pts, bool closed);
// Text at a logical point, as glyph outlines.
void PathText(DeviceContext& dc, int x, int y, std::u16string_view text);
// Shapes for the rasteriser (shapes.cpp).
void DrawDeviceLine(DeviceContext& dc, const Target& t, POINT a, POINT b, const LOGPEN& pen);

}  // namespace qvplat::gdi
