// Pictures as PNG files (libpng), so that a person can look at any window,
// DC or bitmap: 8-bit RGB, no alpha.
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/gditest.h"
#include "platform/commctrl.h"
#include "platform/user/user_internal.h"
#include "platform/winerror.h"
#include "platform/winwindow.h"

namespace qvplat::gdi {
namespace {

// Writes a picture of `w` x `h` pixels, each the colour `at` gives.
template <typename Pixel>
bool WritePixels(int w, int h, const Pixel& at, const std::string& path) {
  // An empty picture, such as a rectangle clipped away entirely, fails here before fopen, so no
  // file is created and one already at the path keeps its content.
  if (w <= 0 || h <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  // The row buffer is made before setjmp, so a jump back from libpng skips no destructor and the
  // vector is freed on return either way. A picture 100 pixels wide needs 300 bytes.
  std::vector<png_byte> row(static_cast<size_t>(w) * 3);
  bool ok = png != nullptr && info != nullptr;
  // No error handler was passed in, so libpng reports a failure by jumping back here with a
  // nonzero value, which leads to the else branch. A struct that could not be made ends there too.
  if (ok && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const COLORREF c = at(x, y);
        png_byte* p = &row[static_cast<size_t>(x) * 3];
        // A COLORREF holds red in its lowest byte while PNG wants red first: 0x000080FF is written
        // as the bytes FF 80 00.
        p[0] = GetRValue(c);
        p[1] = GetGValue(c);
        p[2] = GetBValue(c);
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
  } else {
    ok = false;
  }
  png_destroy_write_struct(png != nullptr ? &png : nullptr, info != nullptr ? &info : nullptr);
  // Buffered bytes may reach the disk only at fclose, so its result counts as part of the write.
  // The error is set last, after the clean-up calls.
  if (std::fclose(file) != 0) ok = false;
  if (!ok) SetLastError(ERROR_WRITE_FAULT);
  return ok;
}

// Writes a rectangle of a bitmap.
bool WriteRegion(const BitmapObject& b, RECT r, const std::string& path) {
  // Clips to the bitmap: left -5 and right 40 in a bitmap 30 wide become 0 and 30. A rectangle
  // wholly outside ends with a size of zero or less, which WritePixels refuses.
  r.left = std::max<LONG>(r.left, 0);
  r.top = std::max<LONG>(r.top, 0);
  r.right = std::min<LONG>(r.right, b.width);
  r.bottom = std::min<LONG>(r.bottom, b.height);
  return WritePixels(
      r.right - r.left, r.bottom - r.top,
      [&](int x, int y) { return ColorOf(b, GetValue(b, r.left + x, r.top + y)); }, path);
}

// A shown tip over a window: its surface and its place on the screen.
struct TipOver {
  std::shared_ptr<BitmapObject> surface;
  RECT screen{};
};

// The tips of the calling thread shown over the top-level window `root`
// (their owner's root), painted: a picture shows them as a person sees
// them after a hover.
std::vector<TipOver> TipsOver(HWND root) {
  std::vector<TipOver> tips;
  for (const user::WindowPtr& w : user::TopLevelWindows()) {
    if (w->handle == root || w->thread != std::this_thread::get_id() || w->destroying) continue;
    if (w->cls == nullptr || w->cls->name != TOOLTIPS_CLASSW || !IsWindowVisible(w->handle))
      continue;
    // The owner may be a control deep inside a window, so it is its root that is compared.
    if (w->owner == nullptr || GetAncestor(w->owner, GA_ROOT) != root) continue;
    // Painting comes before the surface is fetched. A tip without a surface is left out, so the
    // callers can use `surface` unchecked.
    PaintWindowTree(w->handle);
    TipOver tip;
    tip.surface = SurfaceOf(w->handle);
    GetWindowRect(w->handle, &tip.screen);
    if (tip.surface) tips.push_back(std::move(tip));
  }
  return tips;
}

}  // namespace
}  // namespace qvplat::gdi

namespace qvplat::test {

namespace g = qvplat::gdi;

// Paints the whole tree of the root window and then cuts the wanted window's part out of the
// root's surface.
bool WritePng(HWND window, const std::string& path) {
  if (!IsWindow(window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  HWND root = GetAncestor(window, GA_ROOT);
  if (root == nullptr) root = window;
  g::PaintWindowTree(root);
  auto surface = g::SurfaceOf(root);
  if (!surface) return false;
  const std::vector<g::TipOver> tips = g::TipsOver(root);
  RECT w{}, r{};
  GetWindowRect(window, &w);
  GetWindowRect(root, &r);
  // Taken after all painting is done and held until the file is written, because `at` reads the
  // surfaces pixel by pixel.
  std::lock_guard<qvplat::HolderMutex> guard(g::Lock());
  // The window's place within the root's surface, clipped to it. With the root at 100,50 and a
  // child from 110,80 to 210,130 this is 10,30 to 110,80, a picture of 100 x 50.
  const RECT part{std::max<LONG>(w.left - r.left, 0), std::max<LONG>(w.top - r.top, 0),
                  std::min<LONG>(w.right - r.left, surface->width), std::min<LONG>(w.bottom - r.top, surface->height)};
  const auto at = [&](int x, int y) {
    // The point on the screen: a tip over it shows instead.
    const LONG sx = r.left + part.left + x, sy = r.top + part.top + y;
    // Where tips overlap, the first one in the list gives the colour.
    for (const g::TipOver& tip : tips) {
      const LONG tx = sx - tip.screen.left, ty = sy - tip.screen.top;
      // The point is tested against both the tip's window rectangle and its surface, as GetValue
      // must stay inside the bitmap even if the two sizes differ.
      if (tx >= 0 && ty >= 0 && tx < tip.screen.right - tip.screen.left && ty < tip.screen.bottom - tip.screen.top &&
          tx < tip.surface->width && ty < tip.surface->height)
        return g::ColorOf(*tip.surface, g::GetValue(*tip.surface, static_cast<int>(tx), static_cast<int>(ty)));
    }
    return g::ColorOf(*surface, g::GetValue(*surface, part.left + x, part.top + y));
  };
  return g::WritePixels(part.right - part.left, part.bottom - part.top, at, path);
}

bool WritePng(HDC dc, const std::string& path) {
  g::DcPtr d = g::FindDc(dc);
  if (!d) return false;
  // A window DC is handed over before the lock is taken, since that overload paints first and
  // locks for itself.
  if (d->kind == g::DcKind::Window) return WritePng(d->window, path);
  std::lock_guard<qvplat::HolderMutex> guard(g::Lock());
  g::Target t = g::TargetOf(*d);
  if (!t.bitmap) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  return g::WriteRegion(*t.bitmap, RECT{0, 0, t.bitmap->width, t.bitmap->height}, path);
}

bool WritePng(HBITMAP bitmap, const std::string& path) {
  auto b = g::FindAs<g::BitmapObject>(bitmap);
  if (!b) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  std::lock_guard<qvplat::HolderMutex> guard(g::Lock());
  return g::WriteRegion(*b, RECT{0, 0, b->width, b->height}, path);
}

}  // namespace qvplat::test
