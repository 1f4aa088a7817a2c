// The GDI object table: pens, brushes, fonts, bitmaps, palettes and device
// contexts, each under a handle of GDI's own (even values from 0x01000000,
// never reused). Stock objects live for the process and are never deleted;
// an object selected into a device context cannot be deleted.
#include <cstring>
#include <unordered_map>

#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/gditest.h"
#include "platform/internal.h"
#include "platform/winerror.h"
#include "platform/winsys.h"

namespace qvplat::gdi {
namespace {

// All of this is shared by the whole process and guarded by Lock(). The map owns a reference to
// each object, and code that has looked an object up holds another.
struct Table {
  std::unordered_map<uintptr_t, ObjectPtr> objects;
  // Insert hands this out and adds 4, so the first two handles are 0x01000000 and 0x01000004. The
  // reset leaves it alone, so a handle from before a reset can't come to name a newer object.
  uintptr_t next = 0x01000000;
  size_t live = 0;  // objects that are not stock
  HGDIOBJ stock[20] = {};
  HGDIOBJ defaultBitmap = nullptr;
  // NewBitmap lets this many creations through before it starts to fail failCount of them. Both
  // are set by FailBitmapCreation.
  unsigned failAfter = 0;
  unsigned failCount = 0;
};

// The table is made on first use, so static initialisers may reach it in any order. It is never
// freed, so code that runs during process exit can still use it.
Table& TheTable() {
  static Table* table = new Table;
  return *table;
}

LOGFONTW MakeFont(LONG height, LONG width, LONG weight, const char16_t* face, BYTE pitch) {
  LOGFONTW f{};
  f.lfHeight = height;
  f.lfWidth = width;
  f.lfWeight = weight;
  f.lfCharSet = ANSI_CHARSET;
  f.lfPitchAndFamily = pitch;
  // The copy stops one short of LF_FACESIZE, and the zeroed structure supplies the terminator.
  for (int i = 0; face[i] != 0 && i < LF_FACESIZE - 1; ++i) f.lfFaceName[i] = face[i];
  return f;
}

// Insert counts every object as live, so the count is taken back here. The decrement takes no lock
// of its own: this runs under Stocked(), whose callers hold Lock().
HGDIOBJ InsertStock(ObjectPtr object) {
  object->stock = true;
  HGDIOBJ h = Insert(std::move(object));
  --TheTable().live;
  return h;
}

HGDIOBJ MakeStockPen(UINT style, COLORREF color) {
  auto pen = std::make_shared<PenObject>();
  pen->pen = LOGPEN{style, POINT{0, 0}, color};
  return InsertStock(pen);
}

HGDIOBJ MakeStockBrush(UINT style, COLORREF color) {
  auto brush = std::make_shared<BrushObject>();
  brush->brush = LOGBRUSH{style, color, 0};
  return InsertStock(brush);
}

HGDIOBJ MakeStockFont(const LOGFONTW& lf) {
  auto font = std::make_shared<FontObject>();
  font->font = lf;
  return InsertStock(font);
}

// Everything here goes through Insert, which uses TheTable() directly. A call to Find or Stock
// would enter Stocked() again while defaultBitmap is still null and start building a second time.
// Index 9 is not filled, so Stock(9) gives null.
void MakeStockObjects(Table& t) {
  t.stock[WHITE_BRUSH] = MakeStockBrush(BS_SOLID, RGB(255, 255, 255));
  t.stock[LTGRAY_BRUSH] = MakeStockBrush(BS_SOLID, RGB(192, 192, 192));
  t.stock[GRAY_BRUSH] = MakeStockBrush(BS_SOLID, RGB(128, 128, 128));
  t.stock[DKGRAY_BRUSH] = MakeStockBrush(BS_SOLID, RGB(64, 64, 64));
  t.stock[BLACK_BRUSH] = MakeStockBrush(BS_SOLID, RGB(0, 0, 0));
  t.stock[NULL_BRUSH] = MakeStockBrush(BS_NULL, 0);
  t.stock[WHITE_PEN] = MakeStockPen(PS_SOLID, RGB(255, 255, 255));
  t.stock[BLACK_PEN] = MakeStockPen(PS_SOLID, RGB(0, 0, 0));
  t.stock[NULL_PEN] = MakeStockPen(PS_NULL, 0);
  t.stock[OEM_FIXED_FONT] = MakeStockFont(MakeFont(12, 8, FW_NORMAL, u"Terminal", 1 | 0x30));
  t.stock[ANSI_FIXED_FONT] = MakeStockFont(MakeFont(12, 9, FW_NORMAL, u"Courier", 1 | 0x30));
  t.stock[ANSI_VAR_FONT] = MakeStockFont(MakeFont(12, 9, FW_NORMAL, u"MS Sans Serif", 2 | 0x20));
  t.stock[SYSTEM_FONT] = MakeStockFont(MakeFont(16, 7, FW_BOLD, u"System", 2 | 0x20));
  t.stock[DEVICE_DEFAULT_FONT] = MakeStockFont(MakeFont(16, 7, FW_BOLD, u"System", 2 | 0x20));
  t.stock[DEFAULT_PALETTE] = InsertStock(std::make_shared<PaletteObject>());
  t.stock[SYSTEM_FIXED_FONT] = MakeStockFont(MakeFont(16, 8, FW_NORMAL, u"Fixedsys", 1 | 0x30));
  t.stock[DEFAULT_GUI_FONT] = MakeStockFont(MakeFont(-11, 0, FW_NORMAL, u"MS Shell Dlg", 0));
  // The colours of DC_BRUSH and DC_PEN are only placeholders in the table: SelectedBrush and
  // SelectedPen recognise these two handles and put in the device context's own colour.
  t.stock[DC_BRUSH] = MakeStockBrush(BS_SOLID, RGB(255, 255, 255));
  t.stock[DC_PEN] = MakeStockPen(PS_SOLID, RGB(0, 0, 0));
  auto mono = std::make_shared<BitmapObject>();
  mono->width = mono->height = 1;
  mono->bpp = 1;
  // One pixel at 1 bpp still takes a full 32-bit row, the same 4 bytes that StrideOf(1, 1) gives.
  mono->stride = 4;
  mono->storage.assign(4, 0);
  mono->bits = mono->storage.data();
  mono->palette = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
  // This is assigned last because Stocked() takes a non-null defaultBitmap to mean that the whole
  // set exists.
  t.defaultBitmap = InsertStock(mono);
}

// The stock objects are built at the first call. The caller must hold Lock(), or two threads could
// both find the set missing.
Table& Stocked() {
  Table& t = TheTable();
  if (t.defaultBitmap == nullptr) MakeStockObjects(t);
  return t;
}

// The initialiser exists for its side effect: it registers the table's reset while statics are
// being set up. The reset drops everything but stock objects, whose handles are also cached
// outside the map, in the stock array and in the system brush slots.
[[maybe_unused]] const bool kObjectsReset = [] {
  RegisterReset([] {
    std::lock_guard<qvplat::HolderMutex> guard(Lock());
    Table& t = TheTable();
    for (auto it = t.objects.begin(); it != t.objects.end();) {
      if (it->second->stock) {
        // The device contexts that held these selections are erased in this same loop without
        // going through FreeDc, so the counts are cleared by hand.
        it->second->selections = 0;
        ++it;
      } else {
        it = t.objects.erase(it);
      }
    }
    t.live = 0;
    t.failAfter = t.failCount = 0;
  });
  return true;
}();

}  // namespace

// The lock must be re-entrant: NewDc, for one, holds it while calling Stock, Find and Insert,
// which take it again. Like the table, it is never destroyed.
HolderMutex& Lock() {
  static HolderMutex* lock = new HolderMutex;
  return *lock;
}

// The object learns its own handle here, which FreeDc later relies on to remove a device context.
// Callers that add a stock object have to undo the live count themselves.
HGDIOBJ Insert(ObjectPtr object) {
  std::lock_guard<qvplat::HolderMutex> guard(Lock());
  Table& t = TheTable();
  HGDIOBJ h = reinterpret_cast<HGDIOBJ>(t.next);
  t.next += 4;
  object->handle = h;
  t.objects.emplace(reinterpret_cast<uintptr_t>(h), std::move(object));
  ++t.live;
  return h;
}

// The result shares ownership, so the object stays usable after another thread removes its handle.
// An unknown or null handle gives null and sets no error; that is left to the caller.
ObjectPtr Find(HGDIOBJ handle) {
  if (handle == nullptr) return nullptr;
  std::lock_guard<qvplat::HolderMutex> guard(Lock());
  Table& t = Stocked();
  auto it = t.objects.find(reinterpret_cast<uintptr_t>(handle));
  return it == t.objects.end() ? nullptr : it->second;
}

DcPtr FindDc(HDC hdc) {
  auto dc = FindAs<DeviceContext>(hdc);
  if (!dc) SetLastError(ERROR_INVALID_HANDLE);
  return dc;
}

// An unknown handle is ignored. Erasing drops only the table's reference, and the object is
// destroyed when the last holder lets go.
void Remove(HGDIOBJ handle) {
  std::lock_guard<qvplat::HolderMutex> guard(Lock());
  Table& t = TheTable();
  auto it = t.objects.find(reinterpret_cast<uintptr_t>(handle));
  if (it == t.objects.end()) return;
  if (!it->second->stock) --t.live;
  t.objects.erase(it);
}

// This balances the increment made by Insert, so it must be called exactly once for each stock
// object inserted from outside this table's own setup.
void UncountStock() {
  std::lock_guard<qvplat::HolderMutex> guard(Lock());
  --TheTable().live;
}

HGDIOBJ Stock(int index) {
  std::lock_guard<qvplat::HolderMutex> guard(Lock());
  if (index < 0 || index >= 20) return nullptr;
  return Stocked().stock[index];
}

HGDIOBJ DefaultBitmap() {
  std::lock_guard<qvplat::HolderMutex> guard(Lock());
  return Stocked().defaultBitmap;
}

// Rows are padded to whole 32-bit units: 5 pixels at 24 bpp are 120 bits, (120 + 31) / 32 = 4
// units, so 16 bytes. Zero stands for both a size that is not positive and a row beyond
// kMaxBitmapBytes.
uint64_t StrideOf(int width, int bpp) {
  if (width <= 0 || bpp <= 0) return 0;
  uint64_t stride = ((static_cast<uint64_t>(width) * static_cast<uint64_t>(bpp) + 31) / 32) * 4;
  return stride > kMaxBitmapBytes ? 0 : stride;
}

// The bitmap comes back zero-filled and without a handle: it is not in the table until the caller
// inserts it.
std::shared_ptr<BitmapObject> NewBitmap(int width, int height, int bpp) {
  {
    std::lock_guard<qvplat::HolderMutex> guard(Lock());
    Table& t = TheTable();
    if (t.failCount > 0) {
      // With failAfter 2 and failCount 1, two calls pass and bring failAfter to 0, the third fails
      // and brings failCount to 0, and the fourth is normal again. A call is counted here before
      // its arguments are checked.
      if (t.failAfter > 0) {
        --t.failAfter;
      } else {
        --t.failCount;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
      }
    }
  }
  const uint64_t stride = StrideOf(width, bpp);
  if (stride == 0 || height <= 0 || stride * static_cast<uint64_t>(height) > kMaxBitmapBytes) {
    SetLastError(width <= 0 || height <= 0 ? ERROR_INVALID_PARAMETER : ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto bmp = std::make_shared<BitmapObject>();
  bmp->width = width;
  bmp->height = height;
  bmp->bpp = bpp;
  bmp->stride = static_cast<int>(stride);
  bmp->storage.assign(static_cast<size_t>(stride * static_cast<uint64_t>(height)), 0);
  // The pointer refers into the object's own storage, so resizing that vector later would leave it
  // dangling.
  bmp->bits = bmp->storage.data();
  if (bpp == 1) bmp->palette = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
  return bmp;
}

// The default pen, brush, font and bitmap each gain a selection that FreeDc gives back; the
// palette is set but not counted. Only a memory device context starts with the 1 x 1 default
// bitmap. For other kinds the handle is null, and Find skips it.
DcPtr NewDc(DcKind kind) {
  auto dc = std::make_shared<DeviceContext>(kind);
  std::lock_guard<qvplat::HolderMutex> guard(Lock());
  Stocked();
  dc->attr.pen = Stock(BLACK_PEN);
  dc->attr.brush = Stock(WHITE_BRUSH);
  dc->attr.font = Stock(SYSTEM_FONT);
  dc->attr.palette = Stock(DEFAULT_PALETTE);
  dc->attr.bitmap = kind == DcKind::Memory ? DefaultBitmap() : nullptr;
  for (HGDIOBJ h : {dc->attr.pen, dc->attr.brush, dc->attr.font, dc->attr.bitmap})
    if (auto o = Find(h)) ++o->selections;
  Insert(dc);
  return dc;
}

// This gives back the selections held by the current state and by each saved state, then removes
// the handle. Without it, the objects would keep a count above zero and DeleteObject would refuse
// them.
void FreeDc(const DcPtr& dc) {
  std::lock_guard<qvplat::HolderMutex> guard(Lock());
  auto release = [](HGDIOBJ h) {
    if (auto o = Find(h)) {
      if (o->selections > 0) --o->selections;
      // The bitmap is released for use in another device context only when no state holds it any
      // more.
      if (auto b = std::dynamic_pointer_cast<BitmapObject>(o); b && b->selections == 0) b->selectedInto = nullptr;
    }
  };
  release(dc->attr.pen);
  release(dc->attr.brush);
  release(dc->attr.font);
  release(dc->attr.bitmap);
  // Saved states hold their objects too.
  for (const auto& s : dc->saved) {
    release(s.pen);
    release(s.brush);
    release(s.font);
    release(s.bitmap);
  }
  dc->saved.clear();
  Remove(dc->handle);
}

// No value means nothing to draw with, either because the handle is not a pen or because the pen
// is PS_NULL. Otherwise the result is a copy, so putting in the DC_PEN colour does not alter the
// shared stock pen.
std::optional<LOGPEN> SelectedPen(const DeviceContext& dc) {
  auto pen = FindAs<PenObject>(dc.attr.pen);
  if (!pen || (pen->pen.lopnStyle & PS_STYLE_MASK) == PS_NULL) return std::nullopt;
  LOGPEN p = pen->pen;
  if (dc.attr.pen == Stock(DC_PEN)) p.lopnColor = dc.attr.dcPenColor;
  return p;
}

std::optional<LOGBRUSH> SelectedBrush(const DeviceContext& dc) {
  auto brush = FindAs<BrushObject>(dc.attr.brush);
  if (!brush || brush->brush.lbStyle == BS_NULL) return std::nullopt;
  LOGBRUSH b = brush->brush;
  if (dc.attr.brush == Stock(DC_BRUSH)) b.lbColor = dc.attr.dcBrushColor;
  return b;
}

LOGFONTW SelectedFont(const DeviceContext& dc) {
  auto font = FindAs<FontObject>(dc.attr.font);
  if (font) return font->font;
  // The stock system font is the fallback, so callers get a usable font even when the selected
  // handle no longer finds one.
  return FindAs<FontObject>(Stock(SYSTEM_FONT))->font;
}

}  // namespace qvplat::gdi

namespace g = qvplat::gdi;

HGDIOBJ GetStockObject(int i) { return g::Stock(i); }

DWORD GetObjectType(HGDIOBJ h) {
  auto o = g::Find(h);
  if (!o) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return o->type;
}

// The object's type picks the slot, and the handle that was there is returned so that the caller
// can select it back later. The lock is held throughout, so the slot, the selection counts and
// selectedInto change together.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h) {
  std::lock_guard<qvplat::HolderMutex> guard(g::Lock());
  auto dc = g::FindDc(hdc);
  auto o = g::Find(h);
  if (!dc || !o) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  HGDIOBJ* slot = nullptr;
  switch (o->type) {
    case OBJ_PEN:
    case OBJ_EXTPEN:
      slot = &dc->attr.pen;
      break;
    case OBJ_BRUSH:
      slot = &dc->attr.brush;
      break;
    case OBJ_FONT:
      slot = &dc->attr.font;
      break;
    case OBJ_BITMAP: {
      // Only a memory DC takes a bitmap, and a bitmap is in one DC at a time.
      if (dc->kind != g::DcKind::Memory) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
      }
      auto bmp = std::static_pointer_cast<g::BitmapObject>(o);
      // Stock bitmaps are exempt because the one default bitmap sits in many memory device
      // contexts at once.
      if (!bmp->stock && bmp->selectedInto != nullptr && bmp->selectedInto != hdc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
      }
      slot = &dc->attr.bitmap;
      if (!bmp->stock) bmp->selectedInto = hdc;
      break;
    }
    default:
      // Palettes go through SelectPalette; regions are not kept.
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
  }
  HGDIOBJ old = *slot;
  // Selecting what is already there must not raise the count, as no other object gives one back.
  if (old == h) return old;
  ++o->selections;
  if (auto prev = g::Find(old)) {
    if (prev->selections > 0) --prev->selections;
    // Clearing the owner lets the bitmap be selected into a different device context afterwards.
    if (auto b = std::dynamic_pointer_cast<g::BitmapObject>(prev); b && b->selectedInto == hdc) b->selectedInto = nullptr;
  }
  *slot = h;
  return old;
}

// Device contexts are refused, as they go through FreeDc. Deleting a stock object reports success
// but does nothing, and an object still selected gives FALSE without setting an error.
BOOL DeleteObject(HGDIOBJ ho) {
  std::lock_guard<qvplat::HolderMutex> guard(g::Lock());
  auto o = g::Find(ho);
  if (!o || o->type == OBJ_DC || o->type == OBJ_MEMDC) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (o->stock) return TRUE;
  if (o->selections > 0) return FALSE;  // still selected into a DC: kept
  g::Remove(ho);
  return TRUE;
}

HPEN CreatePenIndirect(const LOGPEN* plpen) {
  if (plpen == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto pen = std::make_shared<g::PenObject>();
  pen->pen = *plpen;
  // An unknown style falls back to solid instead of failing: 7 is above PS_INSIDEFRAME and becomes
  // PS_SOLID.
  if ((pen->pen.lopnStyle & PS_STYLE_MASK) > PS_INSIDEFRAME) pen->pen.lopnStyle = PS_SOLID;
  if (pen->pen.lopnWidth.x < 0) pen->pen.lopnWidth.x = 0;
  pen->pen.lopnWidth.y = 0;
  return static_cast<HPEN>(g::Insert(pen));
}

HPEN CreatePen(int iStyle, int cWidth, COLORREF color) {
  LOGPEN lp{static_cast<UINT>(iStyle), POINT{cWidth, 0}, color};
  return CreatePenIndirect(&lp);
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* plbrush) {
  if (plbrush == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto brush = std::make_shared<g::BrushObject>();
  brush->brush = *plbrush;
  switch (plbrush->lbStyle) {
    case BS_SOLID:
    case BS_NULL:
      break;
    case BS_HATCHED:
      // The hatch is unsigned, so a negative value passed to CreateHatchBrush arrives as a huge
      // number and is refused here too.
      if (plbrush->lbHatch > HS_DIAGCROSS) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
      }
      break;
    case BS_PATTERN: {
      auto bmp = g::FindAs<g::BitmapObject>(reinterpret_cast<HGDIOBJ>(plbrush->lbHatch));
      if (!bmp) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
      }
      // For a pattern, lbHatch carries a bitmap handle. It is resolved now, and the brush refers
      // to the object rather than looking the handle up at each use.
      brush->pattern = bmp;
      break;
    }
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
  }
  // Insertion comes after all the checks, so a refused brush never gets a handle or a place in the
  // live count.
  return static_cast<HBRUSH>(g::Insert(brush));
}

HBRUSH CreateSolidBrush(COLORREF color) {
  LOGBRUSH lb{BS_SOLID, color, 0};
  return CreateBrushIndirect(&lb);
}

HBRUSH CreateHatchBrush(int iHatch, COLORREF color) {
  LOGBRUSH lb{BS_HATCHED, color, static_cast<ULONG_PTR>(iHatch)};
  return CreateBrushIndirect(&lb);
}

HFONT CreateFontIndirectW(const LOGFONTW* lplf) {
  if (lplf == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto font = std::make_shared<g::FontObject>();
  font->font = *lplf;
  // The caller's array may be full with no terminator, so the last character is forced to zero.
  font->font.lfFaceName[LF_FACESIZE - 1] = 0;
  return static_cast<HFONT>(g::Insert(font));
}

HFONT CreateFontW(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight, DWORD bItalic,
                  DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet, DWORD iOutPrecision, DWORD iClipPrecision,
                  DWORD iQuality, DWORD iPitchAndFamily, LPCWSTR pszFaceName) {
  LOGFONTW lf{};
  lf.lfHeight = cHeight;
  lf.lfWidth = cWidth;
  lf.lfEscapement = cEscapement;
  lf.lfOrientation = cOrientation;
  lf.lfWeight = cWeight;
  lf.lfItalic = static_cast<BYTE>(bItalic);
  lf.lfUnderline = static_cast<BYTE>(bUnderline);
  lf.lfStrikeOut = static_cast<BYTE>(bStrikeOut);
  lf.lfCharSet = static_cast<BYTE>(iCharSet);
  lf.lfOutPrecision = static_cast<BYTE>(iOutPrecision);
  lf.lfClipPrecision = static_cast<BYTE>(iClipPrecision);
  lf.lfQuality = static_cast<BYTE>(iQuality);
  lf.lfPitchAndFamily = static_cast<BYTE>(iPitchAndFamily);
  // A null name leaves the face name empty, and a long one is cut to leave room for the
  // terminator.
  for (int i = 0; pszFaceName != nullptr && pszFaceName[i] != 0 && i < LF_FACESIZE - 1; ++i)
    lf.lfFaceName[i] = pszFaceName[i];
  return CreateFontIndirectW(&lf);
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
  std::lock_guard<qvplat::HolderMutex> guard(g::Lock());
  auto dc = g::FindDc(hdc);
  if (!dc) return nullptr;
  switch (type) {
    case OBJ_PEN:
      return dc->attr.pen;
    case OBJ_BRUSH:
      return dc->attr.brush;
    case OBJ_FONT:
      return dc->attr.font;
    case OBJ_BITMAP:
      return dc->attr.bitmap;
    case OBJ_PAL:
      return dc->attr.palette;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
  }
}

// The size of the object's description is returned when pv is null. Otherwise at most c bytes are
// copied and the number copied is returned, so a short buffer gets a truncated structure.
int GetObjectW(HGDIOBJ h, int c, LPVOID pv) {
  auto o = g::Find(h);
  if (!o) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  auto copy = [&](const void* src, int size) -> int {
    if (pv == nullptr) return size;
    if (c <= 0) return 0;
    const int n = c < size ? c : size;
    memcpy(pv, src, static_cast<size_t>(n));
    return n;
  };
  switch (o->type) {
    case OBJ_PEN:
      return copy(&std::static_pointer_cast<g::PenObject>(o)->pen, sizeof(LOGPEN));
    case OBJ_BRUSH:
      return copy(&std::static_pointer_cast<g::BrushObject>(o)->brush, sizeof(LOGBRUSH));
    case OBJ_FONT:
      return copy(&std::static_pointer_cast<g::FontObject>(o)->font, sizeof(LOGFONTW));
    case OBJ_PAL: {
      WORD entries = 20;
      return copy(&entries, sizeof(WORD));
    }
    case OBJ_BITMAP: {
      auto b = std::static_pointer_cast<g::BitmapObject>(o);
      DIBSECTION ds{};
      ds.dsBm.bmWidth = b->width;
      ds.dsBm.bmHeight = b->height;
      ds.dsBm.bmPlanes = 1;
      ds.dsBm.bmBitsPixel = static_cast<WORD>(b->bpp);
      // Only a DIB section exposes its pixel pointer; for other bitmaps bmBits stays null.
      if (b->dibSection) {
        ds.dsBm.bmWidthBytes = b->stride;
        ds.dsBm.bmBits = b->bits;
        ds.dsBmih.biSize = sizeof(BITMAPINFOHEADER);
        ds.dsBmih.biWidth = b->width;
        // A negative height is how the header marks rows stored from the top down.
        ds.dsBmih.biHeight = b->bottomUp ? b->height : -b->height;
        ds.dsBmih.biPlanes = 1;
        ds.dsBmih.biBitCount = static_cast<WORD>(b->bpp);
        ds.dsBmih.biSizeImage = static_cast<DWORD>(b->stride * b->height);
        // The full DIBSECTION is given only when the buffer can hold all of it. With a smaller c,
        // including 0 for a size query, the answer is the plain BITMAP.
        if (c >= static_cast<int>(sizeof(DIBSECTION))) return copy(&ds, sizeof(DIBSECTION));
      } else {
        // A device-dependent bitmap's rows are reported WORD-aligned.
        ds.dsBm.bmWidthBytes = ((b->width * b->bpp + 15) / 16) * 2;
      }
      return copy(&ds.dsBm, sizeof(BITMAP));
    }
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
  }
}

namespace qvplat::test {

// Device contexts are included in this count, since NewDc inserts them like other objects. Stock
// objects are not.
size_t GdiObjectCount() {
  std::lock_guard<qvplat::HolderMutex> guard(g::Lock());
  return g::TheTable().live;
}

void FailBitmapCreation(unsigned after, unsigned count) {
  std::lock_guard<qvplat::HolderMutex> guard(g::Lock());
  g::TheTable().failAfter = after;
  g::TheTable().failCount = count;
}

}  // namespace qvplat::test
