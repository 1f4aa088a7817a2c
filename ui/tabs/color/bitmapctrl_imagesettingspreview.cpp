/*
 * Recolours a bitmap resource through its colour table and leaves the pixels alone. LoadImage
 * reads the resource, AdjustColourTable changes a local copy of the table by the current options,
 * and MakeBitmap turns the result into a bitmap for the screen. Each load starts again from the
 * unchanged resource, so adjustments do not pile up from one refresh to the next.
 */
#include "ui/tabs/color/bitmapctrl_imagesettingspreview.h"

#include <cstring>
#include <vector>

#include "framework/datamgr/idatamgr.h"
#include "platform/winmodule.h"

namespace Qvpf {

// The order matters: AdjustColourTable takes row 0 for all elements and rows 1 to 3 for the single
// ones. Those three split the span of row 0 without a gap: 2 to 97, 98 to 113, 114 to 127.
const ImageAdjustmentEntry kImageAdjustmentEntries[4] = {
    {"LightnessAll", "ContrastAll", "SaturationAll", 2, 127},
    {"LightnessImage", "ContrastImage", "SaturationImage", 2, 97},
    {"LightnessText", "ContrastText", "SaturationText", 98, 113},
    {"LightnessGraph", "ContrastGraph", "SaturationGraph", 114, 127},
};

bool CBitmapCtrl_ImageSettingsPreview::NeedsRedraw(uint32_t, bool) {
  // The prepared pictures carry the palette of the settings they were made
  // for.
  for (Prepared& prepared : m_prepared) FreeBitmapInfo(prepared.info);
  // The records go too, because the infos they point to have just been freed and must not be used
  // or freed again.
  m_prepared.clear();
  return true;
}

bool CBitmapCtrl_ImageSettingsPreview::IsMonochrome() {
  return HasCurrentOption(m_dataMgr, "ColorSwitch", "Mono") || HasCurrentOption(m_dataMgr, "OutputColor", "Gray");
}

void CBitmapCtrl_ImageSettingsPreview::AdjustColourTable(RGBQUAD* table, size_t count) {
  const bool monochrome = IsMonochrome();
  auto value = [&](const char* feature) {
    int32_t number = 0;
    // An option that cannot be read counts as 0 and does not stop the others.
    if (FAILED(m_dataMgr->GetOptionInt(feature, number))) number = 0;
    return number;
  };
  auto adjust = [&](const ImageAdjustmentEntry& entry) {
    ColourAdjustment adjustment;
    adjustment.lightness = value(entry.lightness);
    adjustment.contrast = value(entry.contrast);
    adjustment.saturation = monochrome ? 0 : value(entry.saturation);
    AdjustPaletteRange(table, count, entry.first, entry.last, adjustment, monochrome);
  };
  // In this mode the options of the single elements are not read; in any other mode those of "All"
  // are ignored.
  if (HasCurrentOption(m_dataMgr, "ElementSettingsMode", "All")) {
    adjust(kImageAdjustmentEntries[0]);
    return;
  }
  for (size_t i = 1; i < 4; ++i) adjust(kImageAdjustmentEntries[i]);
}

HBITMAP CBitmapCtrl_ImageSettingsPreview::LoadImage(HMODULE module, int32_t imageId) {
  // Resource ids have 16 bits. MAKEINTRESOURCEW keeps the low word only, so 65537 would otherwise
  // load resource 1.
  if (module == nullptr || imageId <= 0 || imageId > 0xFFFF) return nullptr;
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(imageId), RT_BITMAP);
  HGLOBAL loaded = found != nullptr ? LoadResource(module, found) : nullptr;
  const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
  const size_t size = found != nullptr ? SizeofResource(module, found) : 0;
  if (data == nullptr) return nullptr;
  PreviewDib dib;
  switch (ReadPreviewDib(data, size, dib)) {
    case PreviewDibKind::Other: return LoadBitmapW(module, MAKEINTRESOURCEW(imageId));
    case PreviewDibKind::Broken: return nullptr;
    case PreviewDibKind::Adjustable: break;
  }
  AdjustColourTable(dib.colours, kPreviewColours);
  return MakeBitmap(dib);
}

HBITMAP CBitmapCtrl_ImageSettingsPreview::MakeBitmap(const PreviewDib& dib) {
  // The working copy of header and table, as one BITMAPINFO.
  std::vector<BYTE> info(kPreviewTableBytes);
  std::memcpy(info.data(), &dib.header, sizeof dib.header);
  std::memcpy(info.data() + sizeof dib.header, dib.colours, sizeof dib.colours);
  // A biClrUsed of 0 stands for the full table of the bit depth: 8 bits give 1 << 8 = 256 entries.
  const size_t entries = dib.header.biClrUsed != 0 ? dib.header.biClrUsed : (size_t{1} << dib.header.biBitCount);
  std::vector<BYTE> paletteBytes(sizeof(LOGPALETTE) + entries * sizeof(PALETTEENTRY));
  auto* logical = reinterpret_cast<LOGPALETTE*>(paletteBytes.data());
  logical->palVersion = 0x300;
  logical->palNumEntries = static_cast<WORD>(entries);
  // The entries run on past the record's one-element array.
  PALETTEENTRY* table = logical->palPalEntry;
  for (size_t i = 0; i < entries; ++i) {
    PALETTEENTRY& entry = table[i];
    entry.peRed = dib.colours[i].rgbRed;
    entry.peGreen = dib.colours[i].rgbGreen;
    entry.peBlue = dib.colours[i].rgbBlue;
    entry.peFlags = 0;
  }
  HPALETTE palette = CreatePalette(logical);
  HDC screen = GetDC(m_controlWindow);
  HDC memory = screen != nullptr ? CreateCompatibleDC(screen) : nullptr;
  // A negative height marks a top-down picture. The new bitmap needs the magnitude, while
  // SetDIBits takes the direction from the header copy, which keeps the sign.
  const LONG height = dib.header.biHeight < 0 ? -dib.header.biHeight : dib.header.biHeight;
  HBITMAP bitmap = nullptr;
  if (palette != nullptr && memory != nullptr) {
    HPALETTE oldPalette = SelectPalette(memory, palette, FALSE);
    RealizePalette(memory);
    // Made from the window's DC: a fresh memory DC holds a monochrome bitmap, and one compatible
    // with it would be monochrome too.
    bitmap = CreateCompatibleBitmap(screen, dib.header.biWidth, height);
    // SetDIBits needs a bitmap that is not selected into a DC, so this one is not. A result of 0
    // lines means failure, and the bitmap is dropped.
    if (bitmap != nullptr &&
        SetDIBits(memory, bitmap, 0, static_cast<UINT>(height), dib.bits, reinterpret_cast<const BITMAPINFO*>(info.data()),
                  DIB_RGB_COLORS) == 0) {
      DeleteObject(bitmap);
      bitmap = nullptr;
    }
    // The old palette goes back first, so that the DC no longer holds the one deleted below.
    if (oldPalette != nullptr) SelectPalette(memory, oldPalette, FALSE);
  }
  if (memory != nullptr) DeleteDC(memory);
  if (screen != nullptr) ReleaseDC(m_controlWindow, screen);
  if (palette != nullptr) DeleteObject(palette);
  return bitmap;
}

}  // namespace Qvpf
