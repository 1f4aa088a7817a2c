// LoadImageW, LoadBitmapW and LoadIconW: BMP pictures (1, 4, 8, 16, 24 and
// 32 bpp, BI_RGB) and icons from a module's resources or a file, with the
// resource's sizes checked before a byte of it is read; icons with their
// masks; DrawIconEx.
#include <cstddef>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <unordered_map>
#include <vector>

#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/gditest.h"
#include "platform/internal.h"
#include "platform/winerror.h"
#include "platform/winmodule.h"
#include "platform/winwindow.h"

namespace qvplat::gdi {
namespace {

// Turns BMP and icon data into bitmap and icon objects, and keeps icons and cursors together in
// one handle table guarded by Lock(). LoadImageW chooses the path: bitmap bytes from a file or
// resource pass the size checks of ReadPackedDib and then get their pixel format in
// LoadBitmapData, while an icon is picked from its group resource or drawn in code. Scaled does
// the format and size changes for both. Icons hold a 1-bpp mask and, unless monochrome, a 32-bpp
// picture, which DrawIconAt combines on the target.
struct IconTable {
  std::unordered_map<uintptr_t, std::shared_ptr<Icon>> icons;
  uintptr_t next = 0x02000000;
};

// Made at first use and never deleted, so it remains valid for code that runs while the process
// exits.
IconTable& Icons() {
  static IconTable* table = new IconTable;
  return *table;
}

// Only the icons go; `next` keeps counting, so old handles stay invalid. SystemCursor relies on
// this to notice that its remembered handles are gone.
[[maybe_unused]] const bool kIconsReset = [] {
  RegisterReset([] {
    std::lock_guard<qvplat::HolderMutex> guard(Lock());
    Icons().icons.clear();
  });
  return true;
}();

HICON InsertIcon(std::shared_ptr<Icon> icon) {
  std::lock_guard<qvplat::HolderMutex> guard(Lock());
  IconTable& t = Icons();
  HICON h = reinterpret_cast<HICON>(t.next);
  t.next += 4;
  t.icons.emplace(reinterpret_cast<uintptr_t>(h), std::move(icon));
  return h;
}

// The bytes of a resource, or an empty view (with the loader's error).
std::pair<const BYTE*, size_t> ResourceBytes(HINSTANCE module, LPCWSTR name, LPCWSTR type) {
  HRSRC info = FindResourceW(module, name, type);
  if (info == nullptr) return {nullptr, 0};
  HGLOBAL data = LoadResource(module, info);
  const DWORD size = SizeofResource(module, info);
  const BYTE* bytes = data != nullptr ? static_cast<const BYTE*>(LockResource(data)) : nullptr;
  if (bytes == nullptr) return {nullptr, 0};
  return {bytes, size};
}

// A packed DIB (header, colour table, pixels) of `size` bytes, checked.
std::shared_ptr<BitmapObject> ReadPackedDib(const BYTE* data, size_t size, size_t bitsOffset = 0) {
  auto f = ReadDibHeader(data, size, DIB_RGB_COLORS);
  if (!f) return nullptr;
  // An offset of 0 means that the pixels follow the header and colour table directly, as in a
  // resource.
  const size_t offset = bitsOffset != 0 ? bitsOffset : f->headerBytes;
  // The product is taken in 64 bits, so large dimensions cannot wrap it to a small number that
  // would pass the check.
  const uint64_t need = f->stride * static_cast<uint64_t>(f->height);
  // The test of offset against size has to come before the unsigned subtraction, which would wrap
  // otherwise. For 16 x 16 at 24 bpp with a 40-byte header, the stride is 48 and need is 768, so
  // 808 bytes are just enough.
  if (offset < f->headerBytes || offset > size || size - offset < need) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  return BitmapFromDib(*f, data + offset);
}

}  // namespace

// A copy of a bitmap in another pixel format (and size: nearest pixels).
std::shared_ptr<BitmapObject> Scaled(const BitmapObject& from, int bpp, int w, int h) {
  auto to = NewBitmap(w, h, bpp);
  if (!to) return nullptr;
  // The values carry over as they are between two bitmaps of one format;
  // from a palette, each index's value in the new bitmap is worked out once.
  const bool same = bpp == from.bpp && (bpp > 8 || (from.palette.size() == to->palette.size() &&
                                                    memcmp(from.palette.data(), to->palette.data(), from.palette.size() * 4) == 0));
  std::vector<DWORD> mapped;
  if (!same && (from.bpp == 1 || from.bpp == 4 || from.bpp == 8)) {
    // One entry per possible index, 16 for 4 bpp, so that a pixel value read from the source can
    // always be looked up.
    mapped.resize(size_t{1} << from.bpp);
    for (size_t i = 0; i < mapped.size(); ++i) mapped[i] = ValueOf(*to, ColorOf(from, static_cast<DWORD>(i)));
  }
  for (int y = 0; y < h; ++y) {
    // Integer division picks the nearest source row at or above the exact position: from 16 rows
    // to 32, row 5 reads row 2; from 32 to 16, it reads row 10.
    const int sy = y * from.height / h;
    if (to->bpp == 32 && !mapped.empty()) {
      // A palette's indices into the screen's format, the row read in place.
      const BYTE* in = from.Row(sy);
      BYTE* out = to->Row(y);
      for (int x = 0; x < w; ++x) {
        const int sx = x * from.width / w;
        // The leftmost pixel sits in the highest bits. At 4 bpp, pixel 5 is the low half of byte
        // 2; at 1 bpp, pixel 10 is in byte 1, shifted right by 5.
        const DWORD index = from.bpp == 8   ? in[sx]
                            : from.bpp == 4 ? (sx & 1 ? in[sx >> 1] & 0x0F : in[sx >> 1] >> 4)
                                            : (in[sx >> 3] >> (7 - (sx & 7))) & 1;
        std::memcpy(out + 4 * static_cast<ptrdiff_t>(x), &mapped[index], 4);
      }
      continue;
    }
    for (int x = 0; x < w; ++x) {
      const DWORD v = GetValue(from, x * from.width / w, sy);
      // The cheapest way that is correct: the raw value for equal formats, the prepared table for
      // a palette source, and a conversion through COLORREF for each remaining pixel.
      SetValue(*to, x, y, same ? v : !mapped.empty() ? mapped[v] : ValueOf(*to, ColorOf(from, v)));
    }
  }
  return to;
}

namespace {

std::shared_ptr<BitmapObject> Convert(const BitmapObject& from, int bpp, int w, int h) {
  return Scaled(from, bpp, w, h);
}

std::shared_ptr<BitmapObject> LoadBitmapData(const BYTE* data, size_t size, size_t bitsOffset, int cx, int cy,
                                             UINT fuLoad) {
  auto dib = ReadPackedDib(data, size, bitsOffset);
  if (!dib) return nullptr;
  // A size of 0 keeps the picture's own width or height, each on its own.
  const int w = cx > 0 ? cx : dib->width, h = cy > 0 ? cy : dib->height;
  // LR_MONOCHROME is tested first and so wins over LR_CREATEDIBSECTION when both are set.
  if (fuLoad & LR_MONOCHROME) return Convert(*dib, 1, w, h);
  if (fuLoad & LR_CREATEDIBSECTION) {
    // A DIB section keeps the file's bit depth. At the original size the freshly read bitmap is
    // used itself, with no copy.
    std::shared_ptr<BitmapObject> b = (w == dib->width && h == dib->height) ? dib : Convert(*dib, dib->bpp, w, h);
    if (b) b->dibSection = true;
    return b;
  }
  // A device-dependent bitmap: mono stays mono, colour takes the screen's format.
  return Convert(*dib, dib->bpp == 1 ? 1 : 32, w, h);
}

// A .bmp file's bytes: the file header checked, then the packed DIB.
std::shared_ptr<BitmapObject> LoadBmpFile(const BYTE* data, size_t size, int cx, int cy, UINT fuLoad) {
  BITMAPFILEHEADER fh;
  if (size < sizeof(fh)) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  // Copied out because the bytes need not be aligned for the structure.
  memcpy(&fh, data, sizeof(fh));
  // Both bounds on bfOffBits are needed: the lower one keeps the subtraction below from wrapping,
  // the upper one keeps the pixels within the data.
  if (fh.bfType != 0x4D42 || fh.bfOffBits < sizeof(fh) || fh.bfOffBits > size) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  // The offset counts from the start of the file, while LoadBitmapData counts from the DIB header.
  // With the 14-byte file header, 1078 becomes 1064, that is 40 bytes of header and 256 colours of
  // 4 bytes.
  return LoadBitmapData(data + sizeof(fh), size - sizeof(fh), fh.bfOffBits - sizeof(fh), cx, cy, fuLoad);
}

std::vector<BYTE> ReadFile(LPCWSTR name) {
  const std::string path = HostPath(name);
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened and an empty file give the same empty result, which LoadImageW
  // reports as ERROR_FILE_NOT_FOUND.
  if (path.empty() || !in) return {};
  return std::vector<BYTE>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One image of an icon resource: a DIB whose height counts the XOR picture
// and the AND mask.
std::shared_ptr<Icon> ReadIconImage(const BYTE* data, size_t size) {
  if (size < sizeof(BITMAPINFOHEADER)) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  BITMAPINFOHEADER h;
  memcpy(&h, data, sizeof(h));
  // The height covers two pictures of equal size, so it must be positive and even.
  if (h.biSize != sizeof(BITMAPINFOHEADER) || h.biHeight <= 0 || (h.biHeight & 1) != 0 || h.biWidth <= 0) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  // The header is changed before parsing and the resource is read-only, so a copy is used. Up to
  // 256 colours are copied with it, for ReadDibHeader to find the colour table.
  std::vector<BYTE> header(data, data + std::min(size, sizeof(BITMAPINFOHEADER) + 256 * 4));
  auto* hh = reinterpret_cast<BITMAPINFOHEADER*>(header.data());
  // A 32 x 32 icon stores a height of 64; from here on the height is that of one picture.
  hh->biHeight = h.biHeight / 2;
  auto f = ReadDibHeader(header.data(), std::min(size, header.size()), DIB_RGB_COLORS);
  if (!f) return nullptr;
  const uint64_t xorBytes = f->stride * static_cast<uint64_t>(f->height);
  const uint64_t andStride = StrideOf(f->width, 1);
  const uint64_t andBytes = andStride * static_cast<uint64_t>(f->height);
  // Both pictures must fit after the header. For 32 x 32 at 4 bpp the colour part takes 16 * 32 =
  // 512 bytes and the mask 4 * 32 = 128, so 640 are needed.
  if (f->headerBytes > size || size - f->headerBytes < xorBytes + andBytes) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  auto picture = BitmapFromDib(*f, data + f->headerBytes);
  // The mask follows the colour pixels and has no header. It is read with the picture's format,
  // changed to 1 bpp with a black and white palette, so a set bit stays 1, meaning transparent.
  DibFormat maskFormat = *f;
  maskFormat.bpp = 1;
  maskFormat.stride = andStride;
  maskFormat.palette = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
  auto mask = BitmapFromDib(maskFormat, data + f->headerBytes + xorBytes);
  if (!picture || !mask) return nullptr;
  auto icon = std::make_shared<Icon>();
  icon->width = f->width;
  icon->height = f->height;
  icon->mask = mask;
  // Icons keep their colour at 32 bpp whatever the resource holds, so drawing and scaling meet one
  // format only.
  icon->color = picture->bpp == 32 ? picture : Convert(*picture, 32, f->width, f->height);
  if (picture->bpp == 32) picture->palette.clear();
  return icon;
}

#pragma pack(push, 2)
// An entry as stored in the resource. Without the packing to 2 bytes the compiler would pad it
// from 14 to 16, and each entry after the first would be read from the wrong place.
struct GroupIconEntry {
  BYTE width;
  BYTE height;
  BYTE colors;
  BYTE reserved;
  WORD planes;
  WORD bitCount;
  DWORD bytes;
  WORD id;
};
#pragma pack(pop)
static_assert(sizeof(GroupIconEntry) == 14);

// The icon of a group resource nearest to the size asked for.
std::shared_ptr<Icon> LoadIconResource(HINSTANCE module, LPCWSTR name, int want) {
  auto [group, size] = ResourceBytes(module, name, RT_GROUP_ICON);
  if (group == nullptr) return nullptr;
  // The group starts with 6 bytes, the last two of which are the number of entries.
  if (size < 6) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  WORD count;
  memcpy(&count, group + 4, 2);
  // Dividing the remaining size avoids trusting the count in a product. An empty group is refused,
  // so the search below has at least one entry to choose from.
  if (count == 0 || (size - 6) / sizeof(GroupIconEntry) < count) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  int best = -1, bestScore = 1 << 30;
  for (WORD i = 0; i < count; ++i) {
    GroupIconEntry e;
    memcpy(&e, group + 6 + i * sizeof(GroupIconEntry), sizeof(e));
    // The width is a single byte, in which 0 stands for 256.
    const int w = e.width == 0 ? 256 : e.width;
    // Lower is better. One pixel of width weighs 64, more than a depth of 32 can make up, so depth
    // decides only between equal distances. For a wanted 32, an entry of 32 at 8 bpp scores -8, 32
    // at 32 bpp -32, and 48 at 32 bpp 992. On a tie the earlier entry stays.
    const int score = std::abs(w - want) * 64 - e.bitCount;
    if (score < bestScore) bestScore = score, best = i;
  }
  GroupIconEntry e;
  memcpy(&e, group + 6 + best * sizeof(GroupIconEntry), sizeof(e));
  // The group only describes the images; the pixels are in a separate RT_ICON resource under the
  // entry's id.
  auto [image, imageSize] = ResourceBytes(module, MAKEINTRESOURCEW(e.id), RT_ICON);
  if (image == nullptr) return nullptr;
  return ReadIconImage(image, imageSize);
}

// The platform's own icons (IDI_*): a flat 32 x 32 disc.
std::shared_ptr<Icon> SystemIcon(LPCWSTR name) {
  const auto id = reinterpret_cast<uintptr_t>(name);
  // The range must match the seven colours below, which are indexed by id - 32512.
  if (id < 32512 || id > 32518) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  const COLORREF colors[] = {RGB(0, 120, 215), RGB(232, 17, 35), RGB(0, 120, 215), RGB(255, 185, 0),
                             RGB(0, 120, 215), RGB(0, 120, 215), RGB(0, 120, 215)};
  auto icon = std::make_shared<Icon>();
  icon->width = icon->height = 32;
  icon->color = NewBitmap(32, 32, 32);
  icon->mask = NewBitmap(32, 32, 1);
  if (!icon->color || !icon->mask) return nullptr;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      // The centre lies between pixels 15 and 16, so coordinates are doubled to stay in integers:
      // 2 * x - 31 runs from -31 to 31. A radius of 30 then means 15 pixels. In row 15, x = 0
      // gives 961 + 1 and is outside 900, x = 1 gives 841 + 1 and is inside.
      const int dx = 2 * x - 31, dy = 2 * y - 31;
      const bool inside = dx * dx + dy * dy <= 30 * 30;
      SetValue(*icon->mask, x, y, inside ? 0 : 1);
      SetValue(*icon->color, x, y, inside ? ValueOf(*icon->color, colors[id - 32512]) : 0);
    }
  icon->shared = true;
  return icon;
}

}  // namespace

// Sets no error when the handle is unknown; callers choose their own. The shared pointer keeps the
// icon alive if another thread destroys the handle meanwhile.
std::shared_ptr<Icon> FindIcon(HICON icon) {
  std::lock_guard<qvplat::HolderMutex> guard(Lock());
  auto it = Icons().icons.find(reinterpret_cast<uintptr_t>(icon));
  return it == Icons().icons.end() ? nullptr : it->second;
}

// Takes device coordinates, so callers convert first. A width or height of 0 or less means the
// icon's own.
void DrawIconAt(const DcPtr& dc, int x, int y, int cx, int cy, const Icon& icon, UINT flags) {
  const int w = cx > 0 ? cx : icon.width, h = cy > 0 ? cy : icon.height;
  // The mask has to go first: AND blackens the opaque pixels and keeps the rest, then XOR puts the
  // colour into the black and leaves the rest, where the colour is 0. Without DI_MASK nothing was
  // blackened, so the picture is copied instead.
  if (flags & DI_MASK) BlitBitmap(dc, x, y, w, h, icon.mask, 0, 0, icon.width, icon.height, SRCAND);
  if (flags & DI_IMAGE) {
    // A monochrome icon has its XOR picture in the lower half of the mask bitmap, hence the source
    // row icon.height.
    if (icon.color)
      BlitBitmap(dc, x, y, w, h, icon.color, 0, 0, icon.width, icon.height, (flags & DI_MASK) ? SRCINVERT : SRCCOPY);
    else
      BlitBitmap(dc, x, y, w, h, icon.mask, 0, icon.height, icon.width, icon.height, SRCINVERT);
  }
}

}  // namespace qvplat::gdi

namespace g = qvplat::gdi;

HANDLE LoadImageW(HINSTANCE hInst, LPCWSTR name, UINT type, int cx, int cy, UINT fuLoad) {
  if (name == nullptr || cx < 0 || cy < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (type == IMAGE_BITMAP) {
    std::shared_ptr<g::BitmapObject> b;
    if (fuLoad & LR_LOADFROMFILE) {
      std::vector<BYTE> file = g::ReadFile(name);
      if (file.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
      }
      b = g::LoadBmpFile(file.data(), file.size(), cx, cy, fuLoad);
    } else {
      auto [data, size] = g::ResourceBytes(hInst, name, RT_BITMAP);
      if (data == nullptr) return nullptr;
      b = g::LoadBitmapData(data, size, 0, cx, cy, fuLoad);
    }
    return b ? g::Insert(b) : nullptr;
  }
  if (type == IMAGE_ICON) {
    // The size used to choose among a group's images: the caller's width, else the system metric
    // when LR_DEFAULTSIZE is set, else 32.
    const int want = cx > 0 ? cx : (fuLoad & LR_DEFAULTSIZE) ? GetSystemMetrics(SM_CXICON) : 32;
    std::shared_ptr<g::Icon> icon =
        hInst == nullptr && IS_INTRESOURCE(name) ? g::SystemIcon(name) : g::LoadIconResource(hInst, name, want);
    if (!icon) return nullptr;
    if ((cx > 0 && cx != icon->width) || (cy > 0 && cy != icon->height)) {
      const int w = cx > 0 ? cx : icon->width, h = cy > 0 ? cy : icon->height;
      // The copied Icon still refers to the source's bitmaps, so both are replaced by scaled ones
      // and the sizes set to match them.
      auto scaled = std::make_shared<g::Icon>(*icon);
      scaled->color = icon->color ? g::Convert(*icon->color, 32, w, h) : nullptr;
      scaled->mask = g::Convert(*icon->mask, 1, w, h);
      scaled->width = w;
      scaled->height = h;
      if (!scaled->mask) return nullptr;
      icon = scaled;
    }
    // Overwrites the flag that SystemIcon set, so the caller's LR_SHARED alone decides whether
    // DestroyIcon removes the handle.
    icon->shared = (fuLoad & LR_SHARED) != 0;
    return g::InsertIcon(icon);
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return nullptr;
}

HBITMAP LoadBitmapW(HINSTANCE hInstance, LPCWSTR lpBitmapName) {
  return static_cast<HBITMAP>(LoadImageW(hInstance, lpBitmapName, IMAGE_BITMAP, 0, 0, 0));
}

// Loaded with LR_SHARED, so DestroyIcon succeeds on the result but leaves it in the table.
HICON LoadIconW(HINSTANCE hInstance, LPCWSTR lpIconName) {
  return static_cast<HICON>(LoadImageW(hInstance, lpIconName, IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
}

namespace qvplat::gdi {
namespace {

// The platform's own cursors: a 32 x 32 black shape with a white outline,
// an arrow for IDC_ARROW and IDC_WAIT, a bar for IDC_IBEAM and a raised
// finger for IDC_HAND. One shared handle per cursor for the process (made
// again after a test reset cleared the icon table).
std::shared_ptr<Icon> SystemCursorShape(uintptr_t id) {
  auto icon = std::make_shared<Icon>();
  icon->width = icon->height = 32;
  icon->color = NewBitmap(32, 32, 32);
  icon->mask = NewBitmap(32, 32, 1);
  if (!icon->color || !icon->mask) return nullptr;
  // Tells whether a pixel belongs to the black shape; it is also asked about neighbours just
  // outside the 32 x 32 square. The arrow widens downwards: row 9 covers x from 0 to 6.
  auto inside = [id](int x, int y) {
    switch (id) {
      case 32513: return x >= 14 && x < 18 && y < 24;                      // I-beam
      case 32649: return (x >= 8 && x < 12 && y < 14) || (x >= 4 && x < 20 && y >= 12 && y < 26);  // hand
      default: return x < 16 && y < 24 && x <= y * 2 / 3;                // arrow
    }
  };
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const bool in = inside(x, y);
      // The outline is made of outside pixels that touch the shape on one of four sides; diagonal
      // contact does not count. The bar fills columns 14 to 17, so 13 and 18 turn white.
      const bool edge = !in && (inside(x - 1, y) || inside(x + 1, y) || inside(x, y - 1) || inside(x, y + 1));
      // The outline is opaque as well, otherwise its white would be XORed with the background.
      SetValue(*icon->mask, x, y, in || edge ? 0 : 1);
      SetValue(*icon->color, x, y, in ? ValueOf(*icon->color, RGB(0, 0, 0)) : edge ? ValueOf(*icon->color, RGB(255, 255, 255)) : 0);
    }
  icon->shared = true;
  return icon;
}

HCURSOR SystemCursor(uintptr_t id) {
  static std::map<uintptr_t, HCURSOR>* made = new std::map<uintptr_t, HCURSOR>;
  // Held from the lookup to the insertion, so two threads cannot make the same cursor twice.
  // FindIcon and InsertIcon take the lock again inside, so it must allow the same thread to
  // re-enter.
  std::lock_guard<qvplat::HolderMutex> guard(Lock());
  auto it = made->find(id);
  // A remembered handle counts only while the icon table still has it; after a reset a new one
  // replaces it in `made`.
  if (it != made->end() && FindIcon(it->second)) return it->second;
  std::shared_ptr<Icon> shape = SystemCursorShape(id);
  if (!shape) return nullptr;
  HCURSOR h = InsertIcon(shape);
  (*made)[id] = h;
  return h;
}

}  // namespace
}  // namespace qvplat::gdi

HCURSOR LoadCursorW(HINSTANCE hInstance, LPCWSTR lpCursorName) {
  if (lpCursorName == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (hInstance == nullptr && IS_INTRESOURCE(lpCursorName)) {
    const auto id = reinterpret_cast<uintptr_t>(lpCursorName);
    // Of these ids, 32512 and 32514 have no case of their own in SystemCursorShape and get the
    // arrow.
    if (id == 32512 || id == 32513 || id == 32514 || id == 32649) return g::SystemCursor(id);
  }
  // Cursor resources of modules are not read: no Part loads one.
  SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  return nullptr;
}

// Builds an icon from copies, so the caller keeps its own bitmaps and may delete them afterwards.
// The hot spot and the icon or cursor flag in `info` are not read.
HICON CreateIconIndirect(const ICONINFO* info) {
  auto mask = info != nullptr ? g::FindAs<g::BitmapObject>(info->hbmMask) : nullptr;
  if (!mask) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto icon = std::make_shared<g::Icon>();
  auto color = g::FindAs<g::BitmapObject>(info->hbmColor);
  icon->width = mask->width;
  // Without a colour bitmap the mask holds two pictures, the AND mask above the XOR picture: a 32
  // x 64 mask makes an icon 32 high. The whole mask is still copied, since DrawIconAt reads the
  // lower half.
  icon->height = color ? mask->height : mask->height / 2;
  icon->mask = g::Convert(*mask, 1, mask->width, mask->height);
  if (color) icon->color = g::Convert(*color, 32, color->width, color->height);
  // A missing colour is allowed, but a colour that was given and could not be copied fails the
  // call.
  if (!icon->mask || (color && !icon->color)) return nullptr;
  return g::InsertIcon(icon);
}

// Reports the centre as the hot spot, since none is stored. For a monochrome icon hbmColor stays
// null and the mask comes with both halves.
BOOL GetIconInfo(HICON hIcon, PICONINFO info) {
  auto icon = g::FindIcon(hIcon);
  if (!icon || info == nullptr) {
    SetLastError(ERROR_INVALID_CURSOR_HANDLE);
    return FALSE;
  }
  *info = ICONINFO{TRUE, static_cast<DWORD>(icon->width / 2), static_cast<DWORD>(icon->height / 2), nullptr, nullptr};
  // The caller owns copies of the bitmaps.
  auto mask = g::Convert(*icon->mask, 1, icon->mask->width, icon->mask->height);
  if (!mask) return FALSE;
  info->hbmMask = static_cast<HBITMAP>(g::Insert(mask));
  if (icon->color) {
    auto color = g::Convert(*icon->color, 32, icon->color->width, icon->color->height);
    if (!color) {
      // The mask already has a handle that the caller will not learn of on failure, so it is
      // deleted here.
      DeleteObject(info->hbmMask);
      return FALSE;
    }
    info->hbmColor = static_cast<HBITMAP>(g::Insert(color));
  }
  return TRUE;
}

BOOL DestroyIcon(HICON hIcon) {
  std::lock_guard<qvplat::HolderMutex> guard(g::Lock());
  auto it = g::Icons().icons.find(reinterpret_cast<uintptr_t>(hIcon));
  if (it == g::Icons().icons.end()) {
    SetLastError(ERROR_INVALID_CURSOR_HANDLE);
    return FALSE;
  }
  // Destroying a shared icon reports success and keeps it, so its other users can go on with the
  // handle.
  if (!it->second->shared) g::Icons().icons.erase(it);
  return TRUE;
}

HICON CopyIcon(HICON hIcon) {
  auto icon = g::FindIcon(hIcon);
  if (!icon) {
    SetLastError(ERROR_INVALID_CURSOR_HANDLE);
    return nullptr;
  }
  // Copies the Icon but not its pixels: both icons refer to the same bitmaps. Clearing `shared`
  // lets DestroyIcon remove the copy even when the source is a system icon or cursor.
  auto copy = std::make_shared<g::Icon>(*icon);
  copy->shared = false;
  return g::InsertIcon(copy);
}

BOOL DrawIconEx(HDC hdc, int xLeft, int yTop, HICON hIcon, int cxWidth, int cyWidth, UINT, HBRUSH, UINT diFlags) {
  g::DcPtr dc = g::FindDc(hdc);
  auto icon = g::FindIcon(hIcon);
  if (!dc || !icon) {
    if (dc) SetLastError(ERROR_INVALID_CURSOR_HANDLE);
    return FALSE;
  }
  POINT p;
  {
    std::lock_guard<qvplat::HolderMutex> guard(g::Lock());
    // Only the position is converted to device coordinates; width and height are passed on as
    // given.
    p = g::ToDevice(*dc, xLeft, yTop);
  }
  // Flags with neither the mask nor the image bit would draw nothing, so they are taken as both.
  if ((diFlags & DI_NORMAL) == 0) diFlags |= DI_NORMAL;
  const bool defaultSize = (diFlags & DI_DEFAULTSIZE) != 0;
  // Passing 0 makes DrawIconAt use the icon's own size, which is what DI_DEFAULTSIZE means here.
  g::DrawIconAt(dc, p.x, p.y, defaultSize ? 0 : cxWidth, defaultSize ? 0 : cyWidth, *icon, diFlags);
  return TRUE;
}

BOOL DrawIcon(HDC hDC, int X, int Y, HICON hIcon) { return DrawIconEx(hDC, X, Y, hIcon, 0, 0, 0, nullptr, DI_NORMAL); }

namespace qvplat::test {

bool ReadBmpFileBytes(const BYTE* data, size_t size, UINT fuLoad) {
  // The bitmap never gets a handle; the temporary shared pointer frees it at the end of the
  // expression.
  return qvplat::gdi::LoadBmpFile(data, size, 0, 0, fuLoad) != nullptr;
}

}  // namespace qvplat::test
