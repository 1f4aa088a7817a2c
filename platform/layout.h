// The byte layouts that cross a boundary (devmodes, the spooler's records,
// the port monitor's tables), checked on both platforms: on Linux against
// the stand-in's declarations, on the host platform against the toolchain's,
// so that the stand-in cannot drift from the platform.
#pragma once

#include <cstddef>

#include "platform/wingdi.h"
#include "platform/winspool.h"
#include "platform/winsplp.h"

// Pins the sizes and member offsets of device, font and printing structures at compile time;
// nothing here runs. A mismatch stops the build at the assertion that names the member. The
// numbers assume 8-byte pointers and 2-byte WCHARs, so a 32-bit build does not pass them. Offsets
// are checked besides sizes because two swapped members of equal width leave the total unchanged.
static_assert(sizeof(DEVMODEW) == 220);

// The device name comes first: 32 characters of two bytes are 64 bytes.
static_assert(offsetof(DEVMODEW, dmSpecVersion) == 64);

static_assert(offsetof(DEVMODEW, dmSize) == 68);

static_assert(offsetof(DEVMODEW, dmDriverExtra) == 70);

static_assert(offsetof(DEVMODEW, dmFields) == 72);

static_assert(offsetof(DEVMODEW, dmOrientation) == 76);

static_assert(offsetof(DEVMODEW, dmPaperSize) == 78);

static_assert(offsetof(DEVMODEW, dmPaperLength) == 80);

static_assert(offsetof(DEVMODEW, dmPaperWidth) == 82);

static_assert(offsetof(DEVMODEW, dmScale) == 84);

static_assert(offsetof(DEVMODEW, dmCopies) == 86);

static_assert(offsetof(DEVMODEW, dmDefaultSource) == 88);

static_assert(offsetof(DEVMODEW, dmPrintQuality) == 90);

// The same offset as dmOrientation, because the position and the paper members share a union.
// dmFields tells which of them are meant.
static_assert(offsetof(DEVMODEW, dmPosition) == 76);

static_assert(offsetof(DEVMODEW, dmColor) == 92);

static_assert(offsetof(DEVMODEW, dmDuplex) == 94);

static_assert(offsetof(DEVMODEW, dmYResolution) == 96);

static_assert(offsetof(DEVMODEW, dmTTOption) == 98);

static_assert(offsetof(DEVMODEW, dmCollate) == 100);

static_assert(offsetof(DEVMODEW, dmFormName) == 102);

// The form name takes 32 two-byte characters: 102 + 64 = 166.
static_assert(offsetof(DEVMODEW, dmLogPixels) == 166);

static_assert(offsetof(DEVMODEW, dmBitsPerPel) == 168);

static_assert(offsetof(DEVMODEW, dmPelsWidth) == 172);

static_assert(offsetof(DEVMODEW, dmPelsHeight) == 176);

static_assert(offsetof(DEVMODEW, dmNup) == 180);

static_assert(offsetof(DEVMODEW, dmDisplayFrequency) == 184);

static_assert(offsetof(DEVMODEW, dmICMMethod) == 188);

static_assert(offsetof(DEVMODEW, dmICMIntent) == 192);

static_assert(offsetof(DEVMODEW, dmMediaType) == 196);

static_assert(offsetof(DEVMODEW, dmDitherType) == 200);

// dmDitherType ends at 204; two reserved DWORDs fill the gap up to 212.
static_assert(offsetof(DEVMODEW, dmPanningWidth) == 212);

static_assert(offsetof(DEVMODEW, dmPanningHeight) == 216);

static_assert(sizeof(LOGFONTW) == 92);

static_assert(offsetof(LOGFONTW, lfItalic) == 20);

static_assert(offsetof(LOGFONTW, lfCharSet) == 23);

static_assert(offsetof(LOGFONTW, lfQuality) == 26);

// 28 + 32 * 2 gives the total of 92, so no padding follows the face name.
static_assert(offsetof(LOGFONTW, lfFaceName) == 28);

// The 4-byte size member is followed by 4 bytes of padding, because the pointer after it must
// start at a multiple of 8.
static_assert(sizeof(DOCINFOW) == 40 && offsetof(DOCINFOW, lpszDocName) == 8 &&
              offsetof(DOCINFOW, lpszDatatype) == 24 && offsetof(DOCINFOW, fwType) == 32);

static_assert(sizeof(PRINTER_DEFAULTSW) == 24 && offsetof(PRINTER_DEFAULTSW, DesiredAccess) == 16);

static_assert(sizeof(PRINTER_INFO_1W) == 32 && offsetof(PRINTER_INFO_1W, pDescription) == 8);

// Seven pointers precede pDevMode: 7 * 8 = 56. AveragePPM is the last DWORD and ends at 136.
static_assert(sizeof(PRINTER_INFO_2W) == 136 && offsetof(PRINTER_INFO_2W, pDevMode) == 56 &&
              offsetof(PRINTER_INFO_2W, Attributes) == 104 && offsetof(PRINTER_INFO_2W, AveragePPM) == 132);

static_assert(sizeof(PRINTER_INFO_4W) == 24 && offsetof(PRINTER_INFO_4W, Attributes) == 16);

// The last member ends at 28; tail padding rounds the size up to a multiple of 8.
static_assert(sizeof(PRINTER_INFO_5W) == 32 && offsetof(PRINTER_INFO_5W, TransmissionRetryTimeout) == 24);

static_assert(sizeof(PRINTER_INFO_8W) == 8 && sizeof(PRINTER_INFO_9W) == 8);

static_assert(sizeof(DRIVER_INFO_3W) == 80 && offsetof(DRIVER_INFO_3W, pDependentFiles) == 56 &&
              offsetof(DRIVER_INFO_3W, pDefaultDataType) == 72);

static_assert(sizeof(FORM_INFO_1W) == 40 && offsetof(FORM_INFO_1W, pName) == 8 && offsetof(FORM_INFO_1W, Size) == 16 &&
              offsetof(FORM_INFO_1W, ImageableArea) == 24);

static_assert(sizeof(DOC_INFO_1W) == 24);

// Submitted takes 16 bytes and ends at 92, which padding rounds up to 96.
static_assert(sizeof(JOB_INFO_1W) == 96 && offsetof(JOB_INFO_1W, Status) == 56 &&
              offsetof(JOB_INFO_1W, PagesPrinted) == 72 && offsetof(JOB_INFO_1W, Submitted) == 76);

static_assert(sizeof(MONITORINIT) == 48 && offsetof(MONITORINIT, hckRegistryRoot) == 16 &&
              offsetof(MONITORINIT, pMonitorReg) == 24 && offsetof(MONITORINIT, bLocal) == 32);

// A padded size member and 21 function pointers: 8 + 21 * 8 = 176. The checked entries are spread
// over the table, so an inserted or dropped entry shows up as a shifted offset.
static_assert(sizeof(MONITOR2) == 176 && offsetof(MONITOR2, pfnOpenPortEx) == 24 &&
              offsetof(MONITOR2, pfnGetPrinterDataFromPort) == 104 && offsetof(MONITOR2, pfnShutdown) == 144 &&
              offsetof(MONITOR2, pfnNotifyUnusedPorts) == 168);

