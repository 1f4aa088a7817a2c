// Pictures as PNG files (libpng), so that a person can look at any window,
// DC or bitmap: 8-bit RGB, no alpha.
#include <png.h>

#include <cstdio>
#include <vector>

#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/gditest.h"
#include "platform/winerror.h"
#include "platform/winwindow.h"

namespace qvplat::gdi {
namespace {

// Writes a rectangle of a bitmap.
bool WriteRegion(const BitmapObject& b, RECT r, const std::string& path) {
  r.left = std::max<LONG>(r.left, 0);
  r.top = std::max<LONG>(r.top, 0);
  r.right = std::min<LONG>(r.right, b.width);
  r.bottom = std::min<LONG>(r.bottom, b.height);
  const int w = r.right - r.left, h = r.bottom - r.top;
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
  std::vector<png_byte> row(static_cast<size_t>(w) * 3);
  bool ok = png != nullptr && info != nullptr;
  if (ok && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = r.top; y < r.bottom; ++y) {
      for (int x = r.left; x < r.right; ++x) {
        const COLORREF c = ColorOf(b, GetValue(b, x, y));
        png_byte* p = &row[static_cast<size_t>(x - r.left) * 3];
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
  if (std::fclose(file) != 0) ok = false;
  if (!ok) SetLastError(ERROR_WRITE_FAULT);
  return ok;
}

}  // namespace
}  // namespace qvplat::gdi

namespace qvplat::test {

namespace g = qvplat::gdi;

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
  RECT w{}, r{};
  GetWindowRect(window, &w);
  GetWindowRect(root, &r);
  std::lock_guard<std::recursive_mutex> guard(g::Lock());
  return g::WriteRegion(*surface, RECT{w.left - r.left, w.top - r.top, w.right - r.left, w.bottom - r.top}, path);
}

bool WritePng(HDC dc, const std::string& path) {
  g::DcPtr d = g::FindDc(dc);
  if (!d) return false;
  if (d->kind == g::DcKind::Window) return WritePng(d->window, path);
  std::lock_guard<std::recursive_mutex> guard(g::Lock());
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
  std::lock_guard<std::recursive_mutex> guard(g::Lock());
  return g::WriteRegion(*b, RECT{0, 0, b->width, b->height}, path);
}

}  // namespace qvplat::test
