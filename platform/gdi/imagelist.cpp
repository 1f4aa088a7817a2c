// Image lists as the controls use them: images of one size, each a 32-bpp
// picture with an optional mask, drawn with or without it.
#include <unordered_map>
#include <utility>

#include "platform/gdi/gdi_internal.h"
#include "platform/internal.h"
#include "platform/winerror.h"

namespace qvplat::gdi {
namespace {

// Keeps image lists behind handles: a table maps each handle value to a shared list, and the
// ImageList_ calls look the list up there before they add, replace, draw or extract its images. An
// image is an Icon of the list's size with a 32-bpp picture and a 1-bpp mask, where mask 1 means
// transparent. Drawing therefore goes through the icon and bitmap drawing of the rest of GDI. The
// lookup returns a shared pointer, so a list destroyed during a call lives until that call ends.
struct ImageList {
  int cx = 0;
  int cy = 0;
  bool masked = false;
  // CLR_NONE means no background colour; ImageList_Draw then draws a masked list transparently
  // even without ILD_TRANSPARENT.
  COLORREF bk = CLR_NONE;
  std::vector<Icon> images;
};

struct ListTable {
  std::unordered_map<uintptr_t, std::shared_ptr<ImageList>> lists;
  // Handle values step by 4 from here. Icon handles start at 0x02000000, so 4,194,304 of them fit
  // before the two ranges would meet.
  uintptr_t next = 0x03000000;
};

ListTable& Lists() {
  static ListTable* table = new ListTable;
  return *table;
}

// The reset empties the table but leaves `next` alone, so a handle kept from before a reset finds
// nothing instead of a newer list.
[[maybe_unused]] const bool kListsReset = [] {
  RegisterReset([] {
    std::lock_guard<qvplat::HolderMutex> guard(Lock());
    Lists().lists.clear();
  });
  return true;
}();

std::shared_ptr<ImageList> FindList(HIMAGELIST h) {
  std::lock_guard<qvplat::HolderMutex> guard(Lock());
  auto it = Lists().lists.find(reinterpret_cast<uintptr_t>(h));
  if (it == Lists().lists.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return it->second;
}

// Cuts a strip of images of the list's width out of a bitmap.
int AddStrip(ImageList& list, const BitmapObject& picture, const BitmapObject* mask, std::optional<COLORREF> key) {
  const int first = static_cast<int>(list.images.size());
  // Only whole images are cut: a picture 50 wide with cx 16 gives images at 0, 16 and 32, and the
  // last 2 columns are dropped.
  for (int x0 = 0; x0 + list.cx <= picture.width; x0 += list.cx) {
    Icon image;
    image.width = list.cx;
    image.height = list.cy;
    image.color = NewBitmap(list.cx, list.cy, 32);
    image.mask = NewBitmap(list.cx, list.cy, 1);
    if (!image.color || !image.mask) return -1;
    for (int y = 0; y < list.cy && y < picture.height; ++y)
      for (int x = 0; x < list.cx; ++x) {
        const COLORREF c = ColorOf(picture, GetValue(picture, x0 + x, y));
        bool transparent = false;
        // A colour key takes precedence over a mask and is compared without the top byte. With a
        // mask, pixels beyond its edges count as opaque.
        if (key) transparent = (c & 0x00FFFFFF) == (*key & 0x00FFFFFF);
        else if (mask != nullptr && x0 + x < mask->width && y < mask->height)
          transparent = GetValue(*mask, x0 + x, y) != 0;
        SetValue(*image.mask, x, y, transparent ? 1 : 0);
        // Transparent pixels of a masked list must be 0: drawing ANDs the mask and then XORs the
        // colour, and XOR with 0 leaves the target as it was. An unmasked list is copied whole, so
        // it keeps the colour.
        SetValue(*image.color, x, y, transparent && list.masked ? 0 : ValueOf(*image.color, c));
      }
    list.images.push_back(std::move(image));
  }
  // The result is the index of the first new image, or -1 when the picture is narrower than one
  // image.
  return list.images.size() > static_cast<size_t>(first) ? first : -1;
}

}  // namespace
}  // namespace qvplat::gdi

namespace g = qvplat::gdi;

// The two unnamed counts are ignored, since the vector of images grows as needed.
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int, int) {
  if (cx <= 0 || cy <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto list = std::make_shared<g::ImageList>();
  list->cx = cx;
  list->cy = cy;
  list->masked = (flags & ILC_MASK) != 0;
  std::lock_guard<qvplat::HolderMutex> guard(g::Lock());
  HIMAGELIST h = reinterpret_cast<HIMAGELIST>(g::Lists().next);
  g::Lists().next += 4;
  g::Lists().lists.emplace(reinterpret_cast<uintptr_t>(h), list);
  return h;
}

BOOL ImageList_Destroy(HIMAGELIST himl) {
  std::lock_guard<qvplat::HolderMutex> guard(g::Lock());
  return g::Lists().lists.erase(reinterpret_cast<uintptr_t>(himl)) > 0;
}

int ImageList_Add(HIMAGELIST himl, HBITMAP hbmImage, HBITMAP hbmMask) {
  auto list = g::FindList(himl);
  auto picture = g::FindAs<g::BitmapObject>(hbmImage);
  if (!list || !picture) return -1;
  // The mask is optional; without one AddStrip marks each pixel opaque.
  auto mask = g::FindAs<g::BitmapObject>(hbmMask);
  std::lock_guard<qvplat::HolderMutex> guard(g::Lock());
  return g::AddStrip(*list, *picture, mask.get(), std::nullopt);
}

int ImageList_AddMasked(HIMAGELIST himl, HBITMAP hbmImage, COLORREF crMask) {
  auto list = g::FindList(himl);
  auto picture = g::FindAs<g::BitmapObject>(hbmImage);
  if (!list || !picture) return -1;
  std::lock_guard<qvplat::HolderMutex> guard(g::Lock());
  return g::AddStrip(*list, *picture, nullptr, crMask);
}

int ImageList_ReplaceIcon(HIMAGELIST himl, int i, HICON hicon) {
  auto list = g::FindList(himl);
  auto icon = g::FindIcon(hicon);
  if (!list || !icon) return -1;
  g::Icon image;
  image.width = list->cx;
  image.height = list->cy;
  // An icon without a colour picture gets a new 32-bpp bitmap, so that a stored image has both
  // parts.
  image.color = icon->color ? g::Scaled(*icon->color, 32, list->cx, list->cy) : g::NewBitmap(list->cx, list->cy, 32);
  image.mask = g::Scaled(*icon->mask, 1, list->cx, list->cy);
  if (!image.mask) return -1;
  std::lock_guard<qvplat::HolderMutex> guard(g::Lock());
  // A negative index appends and returns the new index; any other index must name an existing
  // image.
  if (i < 0) {
    list->images.push_back(std::move(image));
    return static_cast<int>(list->images.size()) - 1;
  }
  if (static_cast<size_t>(i) >= list->images.size()) return -1;
  list->images[static_cast<size_t>(i)] = std::move(image);
  return i;
}

BOOL ImageList_Remove(HIMAGELIST himl, int i) {
  auto list = g::FindList(himl);
  if (!list) return FALSE;
  std::lock_guard<qvplat::HolderMutex> guard(g::Lock());
  // A negative index removes all images. Otherwise the later images move down: after removing 1 of
  // 0 to 3, the old image 2 is at 1.
  if (i < 0) {
    list->images.clear();
    return TRUE;
  }
  if (static_cast<size_t>(i) >= list->images.size()) return FALSE;
  list->images.erase(list->images.begin() + i);
  return TRUE;
}

int ImageList_GetImageCount(HIMAGELIST himl) {
  auto list = g::FindList(himl);
  return list ? static_cast<int>(list->images.size()) : 0;
}

BOOL ImageList_GetIconSize(HIMAGELIST himl, int* cx, int* cy) {
  auto list = g::FindList(himl);
  if (!list || cx == nullptr || cy == nullptr) return FALSE;
  *cx = list->cx;
  *cy = list->cy;
  return TRUE;
}

COLORREF ImageList_SetBkColor(HIMAGELIST himl, COLORREF clrBk) {
  auto list = g::FindList(himl);
  if (!list) return CLR_NONE;
  // Gives back the previous colour, so a caller can restore it later.
  return std::exchange(list->bk, clrBk);
}

BOOL ImageList_Draw(HIMAGELIST himl, int i, HDC hdcDst, int x, int y, UINT fStyle) {
  auto list = g::FindList(himl);
  g::DcPtr dc = g::FindDc(hdcDst);
  if (!list || !dc || i < 0 || static_cast<size_t>(i) >= list->images.size()) return FALSE;
  const g::Icon image = list->images[static_cast<size_t>(i)];
  POINT p;
  {
    std::lock_guard<qvplat::HolderMutex> guard(g::Lock());
    p = g::ToDevice(*dc, x, y);
  }
  // ILD_MASK comes before the other styles and copies the mask itself as a black and white
  // picture.
  if (fStyle & ILD_MASK) {
    g::BlitBitmap(dc, p.x, p.y, image.width, image.height, image.mask, 0, 0, image.width, image.height, SRCCOPY);
    return TRUE;
  }
  // DI_NORMAL combines mask and colour; DI_IMAGE alone copies the full rectangle.
  const bool transparent = list->masked && ((fStyle & ILD_TRANSPARENT) || list->bk == CLR_NONE);
  g::DrawIconAt(dc, p.x, p.y, 0, 0, image, transparent ? DI_NORMAL : DI_IMAGE);
  return TRUE;
}

HICON ImageList_GetIcon(HIMAGELIST himl, int i, UINT) {
  auto list = g::FindList(himl);
  if (!list || i < 0 || static_cast<size_t>(i) >= list->images.size()) return nullptr;
  ICONINFO info{TRUE, 0, 0, nullptr, nullptr};
  g::Icon image = list->images[static_cast<size_t>(i)];
  // CreateIconIndirect takes bitmap handles, so the image's bitmaps get temporary ones. It
  // converts them into copies of its own, which is why both handles can be removed right after.
  info.hbmMask = static_cast<HBITMAP>(g::Insert(image.mask));
  info.hbmColor = static_cast<HBITMAP>(g::Insert(image.color));
  HICON icon = CreateIconIndirect(&info);
  g::Remove(info.hbmMask);
  g::Remove(info.hbmColor);
  return icon;
}
