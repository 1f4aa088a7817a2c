// The drawing surface a drawing driver's functions receive. Its dhpdev is
// the driver's PDEV, which for the PostScript core begins with the DEVOBJ
// handed to the rendering plug-in.
#pragma once

#include "platform/prcomoem.h"

using DHSURF = HANDLE;
using DHPDEV = PVOID;

struct SURFOBJ {
  DHSURF dhsurf;
  HSURF hsurf;
  DHPDEV dhpdev;
  HDEV hdev;
  SIZEL sizlBitmap;
  ULONG cjBits;
  PVOID pvBits;
  PVOID pvScan0;
  LONG lDelta;
  ULONG iUniq;
  ULONG iBitmapFormat;
  USHORT iType;
  USHORT fjBitmap;
};
