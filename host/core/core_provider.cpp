#include "host/core/core_provider.h"

#include <algorithm>
#include <cctype>

#include "host/core/ui_plugin.h"
#include "platform/internal.h"
#include "platform/winerror.h"
#include "platform/winspool.h"

namespace prnhost::core {
namespace {

std::string ProviderHex(const void* data, ULONG size) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text;
  const auto* bytes = static_cast<const BYTE*>(data);
  for (ULONG i = 0; i < size && i < 32; ++i) {
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 0x0F];
  }
  return text;
}

std::optional<UniPen> ProviderPen(const LOGPEN* pen) {
  if (pen == nullptr || pen->lopnStyle == PS_NULL) return std::nullopt;
  return UniPen{pen->lopnColor, std::max<LONG>(pen->lopnWidth.x, 1)};
}

std::optional<COLORREF> ProviderFill(const LOGBRUSH* brush) {
  if (brush == nullptr || brush->lbStyle == BS_NULL) return std::nullopt;
  return brush->lbColor;
}

}  // namespace

CoreDriverProvider::CoreDriverProvider(PsDriverProvider::CoreOpener opener, const PsTrace& trace)
    : ps_(opener, trace), opener_(std::move(opener)), trace_(trace) {}

CoreDriverProvider::~CoreDriverProvider() {
  if (qvplat::RegisteredPrinterDriverProvider() == this) qvplat::RegisterPrinterDriverProvider(nullptr);
  devices_.clear();
}

void CoreDriverProvider::SetPictures(const std::string& folder, int dpi) {
  pictures_ = folder;
  pictureDpi_ = dpi;
  std::lock_guard<std::mutex> guard(lock_);
  for (auto& [printer, device] : devices_) device->SetPictures(folder, dpi);
}

bool CoreDriverProvider::IsUnidrvPrinter(HANDLE printer) {
  DWORD needed = 0;
  GetPrinterDriverW(printer, nullptr, 3, nullptr, 0, &needed);
  if (needed < sizeof(DRIVER_INFO_3W)) return false;
  std::vector<BYTE> info(needed);
  if (!GetPrinterDriverW(printer, nullptr, 3, info.data(), needed, &needed)) return false;
  const auto* driver = reinterpret_cast<const DRIVER_INFO_3W*>(info.data());
  if (driver->pDataFile == nullptr) return false;
  std::string name = qvplat::ToUtf8(driver->pDataFile);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name.size() > 4 && name.compare(name.size() - 4, 4, ".gpd") == 0;
}

UniDevice* CoreDriverProvider::UnidrvDeviceOf(DHPDEV pdev) {
  std::lock_guard<std::mutex> guard(lock_);
  for (auto& [printer, device] : devices_)
    if (device->Owns(static_cast<UniPdev*>(pdev))) return device.get();
  return nullptr;
}

UniDevice* CoreDriverProvider::Unidrv(SURFOBJ* surface) {
  return surface == nullptr ? nullptr : UnidrvDeviceOf(surface->dhpdev);
}

int CoreDriverProvider::DocumentEvent(HANDLE hPrinter, HDC hdc, int iEsc, ULONG cbIn, PVOID pvIn, ULONG cbOut,
                                      PVOID pvOut) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    ++inEvent_[hPrinter];
  }
  const int result = ps_.DocumentEvent(hPrinter, hdc, iEsc, cbIn, pvIn, cbOut, pvOut);
  std::lock_guard<std::mutex> guard(lock_);
  if (--inEvent_[hPrinter] <= 0) {
    inEvent_.erase(hPrinter);
    // An overlay offset lasts no longer than the event that sent it.
    if (auto it = devices_.find(hPrinter); it != devices_.end()) it->second->EndOverlay();
  }
  return result;
}

DHPDEV CoreDriverProvider::EnablePdev(std::u16string_view printerName, HANDLE hPrinter, const DEVMODEW* devmode,
                                      bool infoOnly, DEVINFO* devInfo) {
  {
    std::unique_lock<std::mutex> guard(lock_);
    auto it = devices_.find(hPrinter);
    if (it != devices_.end()) {
      // ResetDCW: a new PDEV of the same device context.
      UniDevice* device = it->second.get();
      guard.unlock();
      if (devInfo != nullptr) *devInfo = DEVINFO{};
      return device->EnablePdev(devmode);
    }
  }
  if (!IsUnidrvPrinter(hPrinter)) return ps_.EnablePdev(printerName, hPrinter, devmode, infoOnly, devInfo);
  if (devInfo != nullptr) {
    *devInfo = DEVINFO{};
    devInfo->lfDefaultFont.lfHeight = -12;
    const char16_t face[] = u"Arial";
    std::copy(std::begin(face), std::end(face), devInfo->lfDefaultFont.lfFaceName);
  }
  std::string error;
  std::unique_ptr<CoreDriver> core = opener_(hPrinter, error);
  if (core == nullptr) {
    trace_.Line("calls", "the core cannot be opened: " + error);
    if (GetLastError() == 0) SetLastError(ERROR_GEN_FAILURE);
    return nullptr;
  }
  std::unique_ptr<UniDevice> device =
      UniDevice::Create(hPrinter, std::u16string(printerName), std::move(core), devmode, trace_, error);
  if (device == nullptr) {
    trace_.Line("calls", "the Unidrv core cannot start: " + error);
    if (GetLastError() == 0) SetLastError(ERROR_GEN_FAILURE);
    return nullptr;
  }
  device->SetPictures(pictures_, pictureDpi_);
  UniPdev* pdev = device->CurrentPdev();
  std::lock_guard<std::mutex> guard(lock_);
  devices_[hPrinter] = std::move(device);
  return pdev;
}

BOOL CoreDriverProvider::ResetPdev(DHPDEV oldPdev, DHPDEV newPdev) {
  UniDevice* device = UnidrvDeviceOf(oldPdev);
  if (device == nullptr) return ps_.ResetPdev(oldPdev, newPdev);
  return device->ResetPdev(static_cast<UniPdev*>(oldPdev), static_cast<UniPdev*>(newPdev)) ? TRUE : FALSE;
}

void CoreDriverProvider::DisablePdev(DHPDEV pdev) {
  std::unique_ptr<UniDevice> last;
  bool found = false;
  {
    std::lock_guard<std::mutex> guard(lock_);
    for (auto it = devices_.begin(); it != devices_.end(); ++it) {
      if (!it->second->Owns(static_cast<UniPdev*>(pdev))) continue;
      found = true;
      if (it->second->PdevCount() == 1) {
        last = std::move(it->second);
        devices_.erase(it);
      } else {
        it->second->DisablePdev(static_cast<UniPdev*>(pdev));
      }
      break;
    }
  }
  if (last != nullptr) return;
  // A Unidrv PDEV of a device with others left was disabled above.
  if (!found) ps_.DisablePdev(pdev);
}

BOOL CoreDriverProvider::DeviceCaps(DHPDEV pdev, GDIINFO* gdiInfo) {
  UniDevice* device = UnidrvDeviceOf(pdev);
  if (device == nullptr) return ps_.DeviceCaps(pdev, gdiInfo);
  if (gdiInfo == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  device->FillGdiInfo(*static_cast<UniPdev*>(pdev), *gdiInfo);
  return TRUE;
}

BOOL CoreDriverProvider::StartDoc(SURFOBJ* surface, std::u16string_view docName, DWORD jobId) {
  UniDevice* device = Unidrv(surface);
  if (device == nullptr) return ps_.StartDoc(surface, docName, jobId);
  return device->StartDoc(std::u16string(docName), jobId) ? TRUE : FALSE;
}

BOOL CoreDriverProvider::StartPage(SURFOBJ* surface) {
  UniDevice* device = Unidrv(surface);
  if (device == nullptr) return ps_.StartPage(surface);
  return device->StartPage() ? TRUE : FALSE;
}

BOOL CoreDriverProvider::SendPage(SURFOBJ* surface) {
  UniDevice* device = Unidrv(surface);
  if (device == nullptr) return ps_.SendPage(surface);
  return device->EndPage() ? TRUE : FALSE;
}

BOOL CoreDriverProvider::EndDoc(SURFOBJ* surface, bool aborted) {
  UniDevice* device = Unidrv(surface);
  if (device == nullptr) return ps_.EndDoc(surface, aborted);
  return device->EndDoc(aborted) ? TRUE : FALSE;
}

int CoreDriverProvider::Escape(SURFOBJ* surface, int iEscape, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut) {
  UniDevice* device = Unidrv(surface);
  if (device == nullptr) return ps_.Escape(surface, iEscape, cjIn, pvIn, cjOut, pvOut);
  const int result = device->Escape(static_cast<ULONG>(iEscape), cjIn, pvIn, cjOut, pvOut);
  if (trace_.On("escapes")) {
    std::string line = PsHex(static_cast<DWORD>(iEscape)) + " in " + std::to_string(cjIn) + " out " +
                       std::to_string(cjOut) + " -> " + std::to_string(result);
    if (pvIn != nullptr && cjIn > 0) line += " input " + ProviderHex(pvIn, cjIn);
    trace_.Line("escapes", line);
  }
  return result;
}

BOOL CoreDriverProvider::TextOut(SURFOBJ* surface, int x, int y, std::u16string_view text, const LOGFONTW& font,
                                 COLORREF textColor, COLORREF bkColor, int bkMode) {
  UniDevice* device = Unidrv(surface);
  if (device == nullptr) return ps_.TextOut(surface, x, y, text, font, textColor, bkColor, bkMode);
  UniItem item;
  item.kind = UniItem::Text;
  item.points = {POINT{x, y}};
  item.text = std::u16string(text);
  item.font = font;
  item.textColor = textColor;
  device->Draw(std::move(item));
  return TRUE;
}

BOOL CoreDriverProvider::Rectangle(SURFOBJ* surface, const RECT& rect, const LOGBRUSH* brush, const LOGPEN* pen) {
  UniDevice* device = Unidrv(surface);
  if (device == nullptr) return ps_.Rectangle(surface, rect, brush, pen);
  UniItem item;
  item.kind = UniItem::Rectangle;
  item.points = {POINT{rect.left, rect.top}, POINT{rect.right, rect.bottom}};
  item.fill = ProviderFill(brush);
  item.pen = ProviderPen(pen);
  device->Draw(std::move(item));
  return TRUE;
}

BOOL CoreDriverProvider::Line(SURFOBJ* surface, POINT from, POINT to, const LOGPEN& pen) {
  UniDevice* device = Unidrv(surface);
  if (device == nullptr) return ps_.Line(surface, from, to, pen);
  UniItem item;
  item.kind = UniItem::Line;
  item.points = {from, to};
  item.pen = ProviderPen(&pen);
  if (item.pen) device->Draw(std::move(item));
  return TRUE;
}

BOOL CoreDriverProvider::Polygon(SURFOBJ* surface, const std::vector<POINT>& points, const LOGBRUSH* brush,
                                 const LOGPEN* pen) {
  UniDevice* device = Unidrv(surface);
  if (device == nullptr) return PrinterDriverProvider::Polygon(surface, points, brush, pen);
  UniItem item;
  item.kind = UniItem::Polygon;
  item.points = points;
  item.fill = ProviderFill(brush);
  item.pen = ProviderPen(pen);
  device->Draw(std::move(item));
  return TRUE;
}

BOOL CoreDriverProvider::Ellipse(SURFOBJ* surface, const RECT& box, const std::vector<POINT>& outline,
                                 const LOGBRUSH* brush, const LOGPEN* pen) {
  UniDevice* device = Unidrv(surface);
  if (device == nullptr) return PrinterDriverProvider::Ellipse(surface, box, outline, brush, pen);
  UniItem item;
  item.kind = UniItem::Ellipse;
  item.points = {POINT{box.left, box.top}, POINT{box.right, box.bottom}};
  item.fill = ProviderFill(brush);
  item.pen = ProviderPen(pen);
  device->Draw(std::move(item));
  return TRUE;
}

BOOL CoreDriverProvider::StretchDib(SURFOBJ* surface, const RECT& dest, int width, int height,
                                    const std::vector<DWORD>& pixels, DWORD rop) {
  UniDevice* device = Unidrv(surface);
  if (device == nullptr) return PrinterDriverProvider::StretchDib(surface, dest, width, height, pixels, rop);
  UniItem item;
  item.kind = UniItem::Image;
  item.points = {POINT{dest.left, dest.top}, POINT{dest.right, dest.bottom}};
  item.imageWidth = width;
  item.imageHeight = height;
  item.pixels = pixels;
  item.rop = rop;
  device->Draw(std::move(item));
  return TRUE;
}

bool CoreDriverProvider::TracesGdiCalls(SURFOBJ* surface) {
  if (!trace_.On("gdi")) return false;
  UniDevice* device = Unidrv(surface);
  if (device == nullptr) return false;
  std::lock_guard<std::mutex> guard(lock_);
  return inEvent_.count(device->Printer()) != 0;
}

void CoreDriverProvider::GdiCall(SURFOBJ*, const std::string& line) { trace_.Line("gdi", line); }

std::vector<BYTE> CoreDriverProvider::DefaultDevmode(std::u16string_view printerName, HANDLE hPrinter) {
  std::string error;
  std::unique_ptr<CoreDriver> core = opener_(hPrinter, error);
  if (core == nullptr) return {};
  const std::u16string name(printerName);
  std::unique_ptr<UiPlugin> plugin = UiPlugin::Load(hPrinter, error);
  DWORD size = 0;
  std::vector<BYTE> devmode;
  if (plugin != nullptr && SUCCEEDED(plugin->Start(*core)) && SUCCEEDED(plugin->RequestSize(*core, hPrinter, size)) &&
      SUCCEEDED(plugin->BringIntoLine(*core, hPrinter, name, devmode)))
    return devmode;
  return core->DefaultDevmode(name);
}

std::vector<std::u16string> CoreDriverProvider::DeviceFonts(DHPDEV pdev) {
  if (UnidrvDeviceOf(pdev) != nullptr) return {};
  return ps_.DeviceFonts(pdev);
}

}  // namespace prnhost::core
