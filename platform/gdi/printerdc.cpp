// Printer device contexts: CreateDCW("WINSPOOL", printer, ...) and CreateICW
// open the printer with the spooler, enable a PDEV of the printer's driver
// through the registered provider and pass every document, page, escape and
// drawing call on to it. The spool job is the spooler's: StartDocW starts it
// with StartDocPrinterW on the DC's own printer handle, the same handle the
// driver got at enabling. Each call raises its document events.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/gdi/gdi_internal.h"
#include "platform/internal.h"
#include "platform/winerror.h"
#include "platform/winspool.h"
#include "platform/wintypes.h"

namespace qvplat {
namespace {

// A static inside a function exists from its first use, so a provider can be registered even while
// other files' globals are being set up.
PrinterDriverProvider*& ProviderSlot() {
  static PrinterDriverProvider* provider = nullptr;
  return provider;
}

}  // namespace

// Keeps just the pointer: the caller still owns the provider, which must outlive its use by
// printer DCs. Null takes the registration away.
void RegisterPrinterDriverProvider(PrinterDriverProvider* provider) { ProviderSlot() = provider; }
PrinterDriverProvider* RegisteredPrinterDriverProvider() { return ProviderSlot(); }

}  // namespace qvplat

namespace qvplat::gdi {
namespace {

// A devmode must reach at least to the end of dmFields, the flags that tell which other members
// are set. With the usual layout that is 72 + 4 = 76 bytes.
constexpr size_t kSmallestDevmode = offsetof(DEVMODEW, dmFields) + sizeof(DWORD);

// The devmode's bytes (public part and driver extra), or nullopt for one
// whose sizes cannot be a devmode's.
std::optional<std::vector<BYTE>> CopyDevmode(const DEVMODEW* dm) {
  // No devmode is not an error: it gives an empty vector, which callers must tell apart from the
  // nullopt of a malformed one.
  if (dm == nullptr) return std::vector<BYTE>();
  if (dm->dmSize < kSmallestDevmode || dm->dmSize > sizeof(DEVMODEW)) return std::nullopt;
  // The driver's private bytes follow the public part directly, so dmSize 220 with dmDriverExtra
  // 100 copies 320 bytes. The size rests on dmSize as given, not on sizeof, because shorter
  // structures are accepted.
  const size_t size = static_cast<size_t>(dm->dmSize) + dm->dmDriverExtra;
  std::vector<BYTE> bytes(size);
  memcpy(bytes.data(), dm, size);
  return bytes;
}

// The printer's own devmode (GetPrinterW level 2), or none.
std::vector<BYTE> PrinterDefaultDevmode(HANDLE hPrinter) {
  DWORD needed = 0;
  // The first call passes no buffer and is expected to fail; it only serves to learn the size
  // needed.
  GetPrinterW(hPrinter, 2, nullptr, 0, &needed);
  if (needed == 0) return {};
  std::vector<BYTE> buffer(needed);
  if (!GetPrinterW(hPrinter, 2, buffer.data(), needed, &needed)) return {};
  const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
  // pDevMode points into `buffer`, so the devmode has to be copied out before the buffer goes. A
  // missing or malformed one ends up as an empty vector.
  auto copy = CopyDevmode(info->pDevMode);
  return copy ? *copy : std::vector<BYTE>();
}

PrinterDriverProvider* Provider() { return RegisteredPrinterDriverProvider(); }

// Raises one document event unless the driver's filter leaves it out.
int RaiseEvent(PrinterLink& link, HDC hdc, int code, ULONG cbIn, PVOID pvIn, ULONG cbOut = 0, PVOID pvOut = nullptr) {
  // Without a provider, or for an event filtered out, the answer is DOCUMENTEVENT_UNSUPPORTED.
  // Callers stop only on DOCUMENTEVENT_FAILURE, so an event nobody handles never blocks a call.
  PrinterDriverProvider* provider = Provider();
  if (provider == nullptr) return DOCUMENTEVENT_UNSUPPORTED;
  if (link.filtered && std::find(link.filter.begin(), link.filter.end(), static_cast<DWORD>(code)) == link.filter.end())
    return DOCUMENTEVENT_UNSUPPORTED;
  return provider->DocumentEvent(link.hPrinter, hdc, code, cbIn, pvIn, cbOut, pvOut);
}

// Asks the driver which events it wants.
void QueryFilter(PrinterLink& link) {
  constexpr UINT kEvents = DOCUMENTEVENT_LAST - DOCUMENTEVENT_FIRST;
  std::vector<BYTE> buffer(offsetof(DOCEVENT_FILTER, aDocEventCall) + kEvents * sizeof(DWORD), 0);
  auto* filter = reinterpret_cast<DOCEVENT_FILTER*>(buffer.data());
  filter->cbSize = static_cast<UINT>(buffer.size());
  filter->cElementsAllocated = kEvents;
  // This event itself gets past the filter, since `filtered` is still false here. If the driver
  // does not answer with success, it stays false and every later event is raised.
  if (RaiseEvent(link, nullptr, DOCUMENTEVENT_QUERYFILTER, 0, nullptr, static_cast<ULONG>(buffer.size()), filter) !=
      DOCUMENTEVENT_SUCCESS)
    return;
  // The count comes from the driver, so it is capped at the slots allocated before the array is
  // read. The buffer starts zeroed: success with no count filled in gives an empty filter, which
  // holds back all events.
  const UINT n = std::min(filter->cElementsReturned, kEvents);
  link.filter.assign(filter->aDocEventCall, filter->aDocEventCall + n);
  link.filtered = true;
}

// The error a failed driver call leaves, kept across the clean-up calls.
class KeptError {
 public:
  // The error is read when the object is made and put back when its scope ends, so it must be
  // declared after the failing call and before the first clean-up call.
  KeptError() : error_(GetLastError()) {}
  ~KeptError() { SetLastError(error_); }
  KeptError(const KeptError&) = delete;
  KeptError& operator=(const KeptError&) = delete;

 private:
  DWORD error_;
};

bool IsDisplay(LPCWSTR name) {
  if (name == nullptr) return false;
  static const char16_t kDisplay[] = u"DISPLAY";
  size_t i = 0;
  // Compares without regard to ASCII case and stops at the end of either string. "DISP" leaves i
  // at 4 and fails; "DISPLAY1" gets to 7 but has no terminator there, so it fails as well.
  for (; name[i] != 0 && i < 7; ++i) {
    char16_t c = name[i];
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    if (c != kDisplay[i]) return false;
  }
  return i == 7 && name[7] == 0;
}

// Fills the surface GDI hands the driver.
void FillSurface(PrinterLink& link, HDC hdc) {
  // Needs `pdev` and `gdiInfo` to be filled already, and has to run again whenever either changes,
  // as ResetDCW does. The DC's own handle serves as both surface and device handle.
  link.surface.dhpdev = link.pdev;
  link.surface.hsurf = hdc;
  link.surface.hdev = hdc;
  link.surface.sizlBitmap = SIZEL{static_cast<LONG>(link.gdiInfo.ulHorzRes), static_cast<LONG>(link.gdiInfo.ulVertRes)};
  link.surface.iType = STYPE_DEVICE;
}

// Opens the printer, settles the devmode, lets the driver change it, enables the PDEV and only
// then makes the DC. Events raised before that point therefore carry a null HDC. From OpenPrinterW
// on, each failure has to close the printer handle.
HDC CreatePrinterDc(LPCWSTR driver, LPCWSTR device, const DEVMODEW* pdm, bool infoOnly) {
  if (device == nullptr || device[0] == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  PrinterDriverProvider* provider = Provider();
  if (provider == nullptr) {
    SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
    return nullptr;
  }
  auto devmode = CopyDevmode(pdm);
  if (!devmode) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto link = std::make_unique<PrinterLink>();
  link->printerName = device;
  if (driver != nullptr) link->driverName = driver;
  link->infoOnly = infoOnly;
  if (!OpenPrinterW(device, &link->hPrinter, nullptr)) return nullptr;
  // An empty devmode means the caller gave none, so the printer's own is used. That may be empty
  // too, and then the driver is passed a null devmode.
  link->devmode = devmode->empty() ? PrinterDefaultDevmode(link->hPrinter) : std::move(*devmode);

  QueryFilter(*link);
  // Holds pointers into the link's strings and devmode, so these must stay unchanged until the
  // event returns.
  DOCEVENT_CREATEDCPRE pre{link->driverName.data(), link->printerName.data(),
                           link->devmode.empty() ? nullptr : reinterpret_cast<PDEVMODEW>(link->devmode.data()),
                           infoOnly ? TRUE : FALSE};
  PDEVMODEW given = nullptr;
  if (RaiseEvent(*link, nullptr, DOCUMENTEVENT_CREATEDCPRE, sizeof(pre), &pre, sizeof(given), &given) ==
      DOCUMENTEVENT_FAILURE) {
    ClosePrinter(link->hPrinter);
    SetLastError(ERROR_PRINT_CANCELLED);
    return nullptr;
  }
  if (given != nullptr) {
    // The driver's devmode is copied, as its memory belongs to the driver. One with impossible
    // sizes is ignored and the earlier devmode stays.
    if (auto copy = CopyDevmode(given); copy && !copy->empty()) link->devmode = std::move(*copy);
  }

  // Undoes the steps in reverse order while keeping the driver's error. CREATEDCPOST is raised
  // here too, so the driver gets its `given` pointer back even when no DC comes of it.
  auto failed = [&](bool disable) -> HDC {
    KeptError kept;
    if (disable) provider->DisablePdev(link->pdev);
    RaiseEvent(*link, nullptr, DOCUMENTEVENT_CREATEDCPOST, sizeof(given), &given);
    ClosePrinter(link->hPrinter);
    return nullptr;
  };
  // Cleared so that an error found after a failure is from the calls below and not left over from
  // earlier ones.
  SetLastError(ERROR_SUCCESS);
  link->pdev = provider->EnablePdev(link->printerName, link->hPrinter, link->Devmode(), infoOnly, &link->devInfo);
  // No PDEV exists yet, so there is none to disable; a failure of DeviceCaps comes after enabling
  // and has to disable it.
  if (link->pdev == nullptr) return failed(false);
  if (!provider->DeviceCaps(link->pdev, &link->gdiInfo)) return failed(true);

  DcPtr dc = NewDc(infoOnly ? DcKind::Info : DcKind::Printer);
  HDC hdc = static_cast<HDC>(dc->handle);
  FillSurface(*link, hdc);
  // The DC owns the link from here on and `link` is null, so `failed` must not be called below
  // this line.
  dc->printer = std::move(link);
  RaiseEvent(*dc->printer, hdc, DOCUMENTEVENT_CREATEDCPOST, sizeof(given), &given);
  return hdc;
}

// The printer DC behind a handle (an IC too when `infoAllowed`).
DcPtr PrinterDc(HDC hdc, bool infoAllowed) {
  // A handle that FindDc does not know returns at once; ERROR_INVALID_HANDLE is set here for a DC
  // that exists but is no printer's, or is an information context where a real DC is needed.
  DcPtr dc = FindDc(hdc);
  if (!dc) return nullptr;
  if (!dc->printer || (!infoAllowed && dc->printer->infoOnly)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return dc;
}

// Lets a caller set the error and return SP_ERROR in one statement.
int Failure(DWORD error) {
  SetLastError(error);
  return SP_ERROR;
}

// Ends an open document as aborted: the event, the driver's DrvEndDoc and
// the spool job deleted.
void AbortDocument(const DcPtr& dc) {
  PrinterLink& link = *dc->printer;
  // Callers that want to report an error of their own must set it after this function, since the
  // one found on entry is put back at the end.
  KeptError kept;
  RaiseEvent(link, static_cast<HDC>(dc->handle), DOCUMENTEVENT_ABORTDOC, 0, nullptr);
  // The driver ends its document before the spool job is deleted, while the printer handle it was
  // enabled with still has the job.
  Provider()->EndDoc(&link.surface, true);
  AbortPrinter(link.hPrinter);
  // Clearing these lets a new StartDocW begin on the same DC and keeps ClosePrinterDc from
  // aborting a second time.
  link.inDocument = false;
  link.inPage = false;
  link.jobId = 0;
}

}  // namespace

// Takes a copy of the DC's text attributes under the lock, moves x and y to the top left corner of
// the text and then calls the driver with the lock released.
BOOL PrinterTextOut(const DcPtr& dc, int x, int y, std::u16string_view text) {
  PrinterLink& link = *dc->printer;
  if (link.infoOnly) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  LOGFONTW font;
  COLORREF text_color, bk_color;
  int mode;
  {
    std::lock_guard<qvplat::HolderMutex> guard(Lock());
    font = SelectedFont(*dc);
    text_color = dc->attr.textColor;
    bk_color = dc->attr.bkColor;
    mode = dc->attr.bkMode;
    // The driver places the top left of the text: the alignment is resolved
    // with the font's metrics, as the raster DCs do.
    const UINT align = dc->attr.textAlign;
    // Left and top alignment are zero bits, so the common case needs no realized font.
    if ((align & (TA_CENTER | TA_RIGHT | TA_BASELINE | TA_BOTTOM)) != 0) {
      const RealFont& real = Realize(font);
      int width = 0;
      if ((align & TA_CENTER) != 0 || (align & TA_RIGHT) != 0)
        for (char16_t c : text) width += real.Advance(c);
      // TA_CENTER contains the bit of TA_RIGHT, so the whole mask is compared first; TA_BASELINE
      // and TA_BOTTOM relate in the same way below. For text 60 wide at x 100, centring gives 70
      // and right alignment 40.
      if ((align & TA_CENTER) == TA_CENTER) x -= width / 2;
      else if (align & TA_RIGHT) x -= width;
      if ((align & TA_BASELINE) == TA_BASELINE) y -= real.ascent;
      else if (align & TA_BOTTOM) y -= real.Height();
    }
  }
  return Provider() != nullptr && Provider()->TextOut(&link.surface, x, y, text, font, text_color, bk_color, mode);
}

namespace {

// The brush and pen selected into a printer DC, taken under the object lock.
struct ShapeTools {
  std::optional<LOGBRUSH> brush;
  std::optional<LOGPEN> pen;
  // The pointer leads into this object, so the ShapeTools must live until the driver call returns.
  // Null stands for a brush or pen that draws nothing.
  const LOGBRUSH* Brush() const { return brush ? &*brush : nullptr; }
  const LOGPEN* Pen() const { return pen ? &*pen : nullptr; }
};

ShapeTools ShapeToolsOf(const DeviceContext& dc) {
  // Copies both tools under one lock, so the driver call that follows can run without it.
  std::lock_guard<qvplat::HolderMutex> guard(Lock());
  return ShapeTools{SelectedBrush(dc), SelectedPen(dc)};
}

}  // namespace

// An information context cannot draw, so it is refused before the tools are read. The other
// drawing calls below start with the same check.
BOOL PrinterPolygon(const DcPtr& dc, const std::vector<POINT>& points) {
  PrinterLink& link = *dc->printer;
  if (link.infoOnly) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  const ShapeTools tools = ShapeToolsOf(*dc);
  return Provider() != nullptr &&
         Provider()->Polygon(&link.surface, points, tools.Brush(), tools.Pen());
}

// The driver is given both the bounding box and the outline points for the same shape.
BOOL PrinterEllipse(const DcPtr& dc, const RECT& box, const std::vector<POINT>& outline) {
  PrinterLink& link = *dc->printer;
  if (link.infoOnly) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  const ShapeTools tools = ShapeToolsOf(*dc);
  return Provider() != nullptr &&
         Provider()->Ellipse(&link.surface, box, outline, tools.Brush(), tools.Pen());
}

BOOL PrinterStretchDib(const DcPtr& dc, const RECT& dest, const BitmapObject& source, int xs, int ys, int ws, int hs,
                       DWORD rop) {
  PrinterLink& link = *dc->printer;
  if (link.infoOnly) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // A mirrored source (negative size) is taken as it stands.
  if (ws < 0) xs += ws, ws = -ws;
  // Turns a negative size into a positive one from the other edge: ys 40 with hs -10 becomes ys 30
  // with hs 10, the same rows. The clipping below counts on positive sizes.
  if (hs < 0) ys += hs, hs = -hs;
  const int x0 = std::max(xs, 0), y0 = std::max(ys, 0);
  const int x1 = std::min(xs + ws, source.width), y1 = std::min(ys + hs, source.height);
  // Nothing of the source is left or the target has no area: that counts as success and the driver
  // is not called. A mirrored `dest`, with right less than left, goes on to the driver.
  if (x1 <= x0 || y1 <= y0 || dest.right == dest.left || dest.bottom == dest.top) return TRUE;
  const int w = x1 - x0, h = y1 - y0;
  std::vector<DWORD> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const COLORREF c = ColorOf(source, GetValue(source, x0 + x, y0 + y));
      // Rows lie top first with no padding, each pixel as 0x00RRGGBB. That swaps red and blue
      // against a COLORREF: 0x000080FF becomes 0x00FF8000.
      pixels[static_cast<size_t>(y) * w + x] = GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c);
    }
  return Provider() != nullptr && Provider()->StretchDib(&link.surface, dest, w, h, pixels, rop);
}

// The DC must be a printer's, as `printer` is used unchecked. Information contexts are never
// traced.
bool PrinterTracesCalls(const DeviceContext& dc) {
  return Provider() != nullptr && !dc.printer->infoOnly && Provider()->TracesGdiCalls(&dc.printer->surface);
}

void PrinterCallLine(const DeviceContext& dc, const std::string& line) {
  if (Provider() != nullptr) Provider()->GdiCall(&dc.printer->surface, line);
}

// Builds a trace line such as TextOut 10,20 "Hi", with the text turned into UTF-8.
std::string TextCallLine(const char* call, int x, int y, std::u16string_view text) {
  return std::string(call) + " " + std::to_string(x) + "," + std::to_string(y) + " \"" + ToUtf8(std::u16string(text)) +
         "\"";
}

std::string RopName(DWORD rop) {
  switch (rop) {
    case SRCCOPY: return "SRCCOPY";
    case SRCAND: return "SRCAND";
    case SRCPAINT: return "SRCPAINT";
    case SRCINVERT: return "SRCINVERT";
    case NOTSRCCOPY: return "NOTSRCCOPY";
    case MERGEPAINT: return "MERGEPAINT";
    case PATCOPY: return "PATCOPY";
    case WHITENESS: return "WHITENESS";
    case BLACKNESS: return "BLACKNESS";
    default: {
      // Codes without a name here are written as eight hex digits, 0x1234 as 0x00001234. That is
      // ten characters and the terminator, which fits the buffer.
      char text[16];
      std::snprintf(text, sizeof(text), "0x%08X", static_cast<unsigned>(rop));
      return text;
    }
  }
}

BOOL PrinterRectangle(const DcPtr& dc, const RECT& rect) {
  PrinterLink& link = *dc->printer;
  if (link.infoOnly) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  const ShapeTools tools = ShapeToolsOf(*dc);
  return Provider() != nullptr &&
         Provider()->Rectangle(&link.surface, rect, tools.Brush(), tools.Pen());
}

BOOL PrinterLine(const DcPtr& dc, POINT from, POINT to) {
  PrinterLink& link = *dc->printer;
  if (link.infoOnly) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // The pen is copied under the lock and the driver called after it is released. A line has no
  // inside, so no brush is fetched.
  std::optional<LOGPEN> pen;
  {
    std::lock_guard<qvplat::HolderMutex> guard(Lock());
    pen = SelectedPen(*dc);
  }
  if (!pen) return TRUE;  // the NULL pen draws nothing
  return Provider() != nullptr && Provider()->Line(&link.surface, from, to, *pen);
}

int PrinterDeviceCaps(const DeviceContext& dc, int index) {
  // Answers come from the GDIINFO stored when the PDEV was enabled, without asking the driver
  // again; ResetDCW replaces it. Information contexts have one too. An index not listed gives 0.
  const GDIINFO& g = dc.printer->gdiInfo;
  switch (index) {
    case DRIVERVERSION:
      return static_cast<int>(g.ulVersion);
    case TECHNOLOGY:
      return static_cast<int>(g.ulTechnology);
    case HORZSIZE:
      return static_cast<int>(g.ulHorzSize);
    case VERTSIZE:
      return static_cast<int>(g.ulVertSize);
    case HORZRES:
      return static_cast<int>(g.ulHorzRes);
    case VERTRES:
      return static_cast<int>(g.ulVertRes);
    case BITSPIXEL:
      return static_cast<int>(g.cBitsPixel);
    case PLANES:
      return static_cast<int>(g.cPlanes);
    case NUMCOLORS:
      return static_cast<int>(g.ulNumColors);
    case RASTERCAPS:
      return static_cast<int>(g.flRaster);
    case TEXTCAPS:
      return static_cast<int>(g.flTextCaps);
    case ASPECTX:
      return static_cast<int>(g.ulAspectX);
    case ASPECTY:
      return static_cast<int>(g.ulAspectY);
    case ASPECTXY:
      return static_cast<int>(g.ulAspectXY);
    case LOGPIXELSX:
      return static_cast<int>(g.ulLogPixelsX);
    case LOGPIXELSY:
      return static_cast<int>(g.ulLogPixelsY);
    case PHYSICALWIDTH:
      return g.szlPhysSize.cx;
    case PHYSICALHEIGHT:
      return g.szlPhysSize.cy;
    case PHYSICALOFFSETX:
      return g.ptlPhysOffset.x;
    case PHYSICALOFFSETY:
      return g.ptlPhysOffset.y;
    case SHADEBLENDCAPS:
      return static_cast<int>(g.flShadeBlend);
    case SIZEPALETTE:
      return static_cast<int>(g.ulNumPalReg);
    default:
      return 0;
  }
}

void ClosePrinterDc(const DcPtr& dc) {
  PrinterLink& link = *dc->printer;
  KeptError kept;
  // The document is aborted first, while the PDEV and printer handle it needs are still there. The
  // handle is closed last because the driver was given it at enabling.
  if (link.inDocument) AbortDocument(dc);
  RaiseEvent(link, static_cast<HDC>(dc->handle), DOCUMENTEVENT_DELETEDC, 0, nullptr);
  if (Provider() != nullptr && link.pdev != nullptr) Provider()->DisablePdev(link.pdev);
  link.pdev = nullptr;
  ClosePrinter(link.hPrinter);
  link.hPrinter = nullptr;
}

// Screen DCs (dc.cpp).
HDC CreateScreenDc(bool infoOnly);

}  // namespace qvplat::gdi

namespace g = qvplat::gdi;

HDC CreateDCW(LPCWSTR pwszDriver, LPCWSTR pwszDevice, LPCWSTR, const DEVMODEW* pdm) {
  // The device name is looked at only when there is no driver name. Any other driver name leads to
  // a printer DC, without being compared with "WINSPOOL".
  if (g::IsDisplay(pwszDriver) || (pwszDriver == nullptr && g::IsDisplay(pwszDevice)))
    return g::CreateScreenDc(false);
  return g::CreatePrinterDc(pwszDriver, pwszDevice, pdm, false);
}

HDC CreateICW(LPCWSTR pszDriver, LPCWSTR pszDevice, LPCWSTR, const DEVMODEW* pdm) {
  if (g::IsDisplay(pszDriver) || (pszDriver == nullptr && g::IsDisplay(pszDevice))) return g::CreateScreenDc(true);
  // Takes the same path as CreateDCW, but the infoOnly flag makes the document and drawing calls
  // refuse this DC.
  return g::CreatePrinterDc(pszDriver, pszDevice, pdm, true);
}

// Enables a second PDEV beside the old one and swaps them only once the new one is ready, so a
// failure leaves the DC with its old PDEV, devmode and capabilities. It works on information
// contexts and between the pages of an open document.
HDC ResetDCW(HDC hdc, const DEVMODEW* lpdm) {
  g::DcPtr dc = g::PrinterDc(hdc, true);
  if (!dc) return nullptr;
  g::PrinterLink& link = *dc->printer;
  auto devmode = g::CopyDevmode(lpdm);
  // Null needs its own test, because CopyDevmode returns an empty vector for it and not nullopt.
  if (lpdm == nullptr || !devmode || link.inPage) {
    // A page in progress keeps its PDEV: ResetDCW belongs between pages.
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  PDEVMODEW in = reinterpret_cast<PDEVMODEW>(devmode->data());
  PDEVMODEW given = nullptr;
  if (g::RaiseEvent(link, hdc, DOCUMENTEVENT_RESETDCPRE, sizeof(in), &in, sizeof(given), &given) ==
      DOCUMENTEVENT_FAILURE) {
    SetLastError(ERROR_PRINT_CANCELLED);
    return nullptr;
  }
  if (given != nullptr) {
    if (auto copy = g::CopyDevmode(given); copy && !copy->empty()) devmode = std::move(copy);
  }
  qvplat::PrinterDriverProvider* provider = g::Provider();
  if (provider == nullptr) {
    SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
    return nullptr;
  }
  DEVINFO devInfo{};
  GDIINFO gdiInfo{};
  SetLastError(ERROR_SUCCESS);
  DHPDEV fresh = provider->EnablePdev(link.printerName, link.hPrinter,
                                      reinterpret_cast<const DEVMODEW*>(devmode->data()), link.infoOnly, &devInfo);
  if (fresh == nullptr) return nullptr;
  // ResetPdev gets both PDEVs so that the driver can carry state over; the old one must therefore
  // still be enabled here.
  if (!provider->DeviceCaps(fresh, &gdiInfo) || !provider->ResetPdev(link.pdev, fresh)) {
    g::KeptError kept;
    provider->DisablePdev(fresh);
    return nullptr;
  }
  provider->DisablePdev(link.pdev);
  link.pdev = fresh;
  link.devInfo = devInfo;
  link.gdiInfo = gdiInfo;
  link.devmode = std::move(*devmode);
  // The surface still names the disabled PDEV and the old page size. After a change from portrait
  // to landscape, for example, width and height trade places.
  g::FillSurface(link, hdc);
  g::RaiseEvent(link, hdc, DOCUMENTEVENT_RESETDCPOST, sizeof(given), &given);
  return hdc;
}

// Starts the spool job first, as the driver's StartDoc needs its number, and returns that number
// on success. A document already open on the DC is refused.
int StartDocW(HDC hdc, const DOCINFOW* lpdi) {
  g::DcPtr dc = g::PrinterDc(hdc, false);
  if (!dc) return SP_ERROR;
  g::PrinterLink& link = *dc->printer;
  if (lpdi == nullptr || link.inDocument) return g::Failure(ERROR_INVALID_PARAMETER);
  const DOCINFOW* info = lpdi;
  if (g::RaiseEvent(link, hdc, DOCUMENTEVENT_STARTDOC, sizeof(info), &info) == DOCUMENTEVENT_FAILURE)
    return g::Failure(ERROR_PRINT_CANCELLED);

  // "emf" asks GDI to record the job as an enhanced metafile: the spooler
  // is given the metafile's own data type.
  LPCWSTR datatype = lpdi->lpszDatatype;
  if (datatype != nullptr) {
    std::u16string lower(datatype);
    // The comparison ignores ASCII case, so "EMF" counts too. Other names are passed on as given,
    // and null stays null.
    for (char16_t& c : lower)
      if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    if (lower == u"emf") datatype = u"NT EMF 1.008";
  }
  DOC_INFO_1W doc{const_cast<LPWSTR>(lpdi->lpszDocName), const_cast<LPWSTR>(lpdi->lpszOutput),
                  const_cast<LPWSTR>(datatype)};
  const DWORD job = StartDocPrinterW(link.hPrinter, 1, reinterpret_cast<LPBYTE>(&doc));
  if (job == 0) return SP_ERROR;
  link.jobId = job;
  std::u16string_view name = lpdi->lpszDocName != nullptr ? std::u16string_view(lpdi->lpszDocName) : u"";
  SetLastError(ERROR_SUCCESS);
  if (!g::Provider()->StartDoc(&link.surface, name, job)) {
    g::KeptError kept;
    // The driver never began the document, so only the spool job is undone; AbortDocument would
    // also call the driver's EndDoc.
    AbortPrinter(link.hPrinter);
    link.jobId = 0;
    return SP_ERROR;
  }
  // From here on AbortDoc and ClosePrinterDc know there is a document to abort.
  link.inDocument = true;
  DWORD jobId = job;
  if (g::RaiseEvent(link, hdc, DOCUMENTEVENT_STARTDOCPOST, sizeof(jobId), &jobId) == DOCUMENTEVENT_FAILURE) {
    g::AbortDocument(dc);
    // Comes after AbortDocument, which puts back the error it found on entry.
    return g::Failure(ERROR_PRINT_CANCELLED);
  }
  return static_cast<int>(job);
}

int StartPage(HDC hdc) {
  g::DcPtr dc = g::PrinterDc(hdc, false);
  if (!dc) return SP_ERROR;
  g::PrinterLink& link = *dc->printer;
  // Pages do not nest: one can start only inside a document and after the last one has ended.
  if (!link.inDocument || link.inPage) return g::Failure(ERROR_INVALID_PARAMETER);
  g::NotePrinterCall(*dc, [] { return std::string("StartPage"); });
  if (g::RaiseEvent(link, hdc, DOCUMENTEVENT_STARTPAGE, 0, nullptr) == DOCUMENTEVENT_FAILURE)
    return g::Failure(ERROR_PRINT_CANCELLED);
  StartPagePrinter(link.hPrinter);
  SetLastError(ERROR_SUCCESS);
  if (!g::Provider()->StartPage(&link.surface)) {
    g::KeptError kept;
    // Balances the StartPagePrinter above. `inPage` is still false, so the document stays open and
    // another StartPage may be tried.
    EndPagePrinter(link.hPrinter);
    return SP_ERROR;
  }
  link.inPage = true;
  return 1;
}

int EndPage(HDC hdc) {
  g::DcPtr dc = g::PrinterDc(hdc, false);
  if (!dc) return SP_ERROR;
  g::PrinterLink& link = *dc->printer;
  if (!link.inPage) return g::Failure(ERROR_INVALID_PARAMETER);
  g::NotePrinterCall(*dc, [] { return std::string("EndPage"); });
  // A refusal by the driver returns before `inPage` is cleared, so the page stays open and EndPage
  // can be called again.
  if (g::RaiseEvent(link, hdc, DOCUMENTEVENT_ENDPAGE, 0, nullptr) == DOCUMENTEVENT_FAILURE)
    return g::Failure(ERROR_PRINT_CANCELLED);
  // Cleared before the page is sent: even if SendPage fails the page is over, and the document
  // goes on.
  link.inPage = false;
  SetLastError(ERROR_SUCCESS);
  const BOOL sent = g::Provider()->SendPage(&link.surface);
  {
    g::KeptError kept;
    // The spooler's page is closed whether or not the driver could send it, and the error left by
    // SendPage is the one the caller sees.
    EndPagePrinter(link.hPrinter);
  }
  return sent ? 1 : SP_ERROR;
}

int EndDoc(HDC hdc) {
  g::DcPtr dc = g::PrinterDc(hdc, false);
  if (!dc) return SP_ERROR;
  g::PrinterLink& link = *dc->printer;
  if (!link.inDocument) return g::Failure(ERROR_INVALID_PARAMETER);
  // The result is not looked at, so this event cannot keep the document from ending.
  g::RaiseEvent(link, hdc, DOCUMENTEVENT_ENDDOCPRE, 0, nullptr);
  link.inPage = false;
  // Cleared before the driver call, so a driver that fails its end does not leave the DC with an
  // open document.
  link.inDocument = false;
  SetLastError(ERROR_SUCCESS);
  const BOOL ended = g::Provider()->EndDoc(&link.surface, false);
  BOOL closed;
  {
    // A driver that fails its end abandons the job: the spooler deletes it.
    // A failed driver keeps its error.
    std::optional<g::KeptError> kept;
    // The optional is filled only on failure. When the driver succeeded, an error from
    // EndDocPrinter must get through to the caller.
    if (!ended) kept.emplace();
    closed = ended ? EndDocPrinter(link.hPrinter) : AbortPrinter(link.hPrinter);
  }
  link.jobId = 0;
  g::RaiseEvent(link, hdc, DOCUMENTEVENT_ENDDOCPOST, 0, nullptr);
  // Both the driver and the spooler must succeed: a job that AbortPrinter deleted cleanly is still
  // reported as SP_ERROR.
  return ended && closed ? 1 : SP_ERROR;
}

int AbortDoc(HDC hdc) {
  g::DcPtr dc = g::PrinterDc(hdc, false);
  if (!dc) return SP_ERROR;
  if (!dc->printer->inDocument) return g::Failure(ERROR_INVALID_PARAMETER);
  g::AbortDocument(dc);
  return 1;
}

int ExtEscape(HDC hdc, int iEscape, int cjInput, LPCSTR lpInData, int cjOutput, LPSTR lpOutData) {
  // Uses FindDc and not PrinterDc, because a screen DC is no error here and information contexts
  // may take escapes. A result of 0 means the escape is not supported, -1 a bad handle or
  // argument.
  g::DcPtr dc = g::FindDc(hdc);
  if (!dc) return -1;
  if (!dc->printer) return 0;  // no escapes on the screen
  // A null pointer is fine as long as its length is 0. Negative lengths must be refused, as they
  // are cast to ULONG below.
  if (cjInput < 0 || cjOutput < 0 || (cjInput > 0 && lpInData == nullptr) || (cjOutput > 0 && lpOutData == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  g::PrinterLink& link = *dc->printer;
  DOCEVENT_ESCAPE event{iEscape, cjInput, const_cast<char*>(lpInData)};
  // The event only announces the escape; whatever it returns, the escape itself still goes to the
  // driver.
  g::RaiseEvent(link, hdc, DOCUMENTEVENT_ESCAPE, sizeof(event), &event);
  return g::Provider() == nullptr
             ? 0
             : g::Provider()->Escape(&link.surface, iEscape, static_cast<ULONG>(cjInput), const_cast<char*>(lpInData),
                                     static_cast<ULONG>(cjOutput), lpOutData);
}
