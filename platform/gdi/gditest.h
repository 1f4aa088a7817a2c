// Test hooks of GDI: the live object count, failing bitmap creation, the
// screen's resolution and pictures as PNG files.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/wintypes.h"

namespace qvplat::test {

// Live GDI objects and device contexts (stock objects not counted). A test
// takes it before and after a dialog's lifetime to show that none leaked.
size_t GdiObjectCount();

// From the `after`-th bitmap creation on (0: the next one), `count` bitmap
// creations fail with ERROR_NOT_ENOUGH_MEMORY (CreateBitmap,
// CreateCompatibleBitmap, CreateDIBSection, LoadImageW...). A count of 0
// switches the hook off; the reset does too.
void FailBitmapCreation(unsigned after, unsigned count = 1);

}  // namespace qvplat::test

namespace qvplat::test {

// The screen's resolution that GetDeviceCaps(LOGPIXELSX/Y) and the metrics
// answer: 96 (the default), 120 or 144.
void SetScreenDpi(int dpi);

}  // namespace qvplat::test

namespace qvplat::test {

// The font families EnumFontFamiliesExW reports on a screen DC, in place of
// the built-in list (Arial, Courier New, MS Sans Serif, MS Shell Dlg, Segoe
// UI, Tahoma, Times New Roman, Verdana) or the table of the environment
// variable QV_SCREEN_FONTS; each family has one face of its own name. The
// reset restores the list.
void SetFontFamilies(const std::vector<std::u16string>& families);

}  // namespace qvplat::test

namespace qvplat::test {

// Writes a picture as a PNG file (a host path): a window is painted first
// and written whole, with its frame and caption (a child window: its part of
// its top-level window); a DC gives its bitmap or window; a bitmap itself.
// False (last error set) when there is nothing to write or the file cannot be
// written.
bool WritePng(HWND window, const std::string& path);
bool WritePng(HDC dc, const std::string& path);
bool WritePng(HBITMAP bitmap, const std::string& path);

}  // namespace qvplat::test

namespace qvplat::test {

// The checks and conversion of LoadImageW(LR_LOADFROMFILE) over a file's
// bytes in memory (`fuLoad` as LoadImageW's); true when a bitmap results,
// which is freed at once. For the fuzz targets.
bool ReadBmpFileBytes(const BYTE* data, size_t size, UINT fuLoad);

}  // namespace qvplat::test
