/*
 * Answers GDI for one printer and turns a job's drawing into page records written to the printer
 * handle. Create loads the optional rendering plug-in, then enables a first PDEV whose devmode is
 * resolved against the core's model into page geometry. StartPage copies the current PDEV's
 * geometry into a new display list, Draw appends to it, and EndPage hands its text to Spool. The
 * calls must run StartDoc, StartPage, Draw, EndPage, EndDoc; inDocument_ and inPage_ guard that
 * order. Escape and Draw share overlayOffset_, which moves what is drawn after it is set.
 */
#include "host/core/unidrv_device.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>

#include "host/core/plugin_module.h"
#include "platform/internal.h"
#include "platform/winerror.h"
#include "platform/winspool.h"

namespace prnhost::core {
namespace {

// A SIZE attribute of an option of the model, or nullopt.
std::optional<SIZE> UniSizeAttribute(const CoreModel& model, const std::string& feature, const std::string& option,
                                     const char* name) {
  // Both lookups signal "not found" with a negative index, which must be caught before the casts
  // to size_t below turn it into a huge one.
  const int f = model.FindFeature(feature);
  if (f < 0) return std::nullopt;
  const int o = model.FindOption(f, option);
  if (o < 0) return std::nullopt;
  const AttributeMap& attributes = model.features[static_cast<size_t>(f)].options[static_cast<size_t>(o)].attributes;
  const auto it = attributes.find(name);
  // Data shorter than a SIZE is refused; of longer data only the leading bytes are read. The copy
  // by memcpy asks no alignment of the stored bytes.
  if (it == attributes.end() || it->second.data.size() < sizeof(SIZE)) return std::nullopt;
  SIZE size;
  std::memcpy(&size, it->second.data.data(), sizeof(size));
  return size;
}

// Escapes the core answers itself.
constexpr ULONG kUniQueryEscSupport = 8;
// Overlay escapes of the rendering plug-in that move or bracket what is drawn.
constexpr ULONG kUniWatermarkBracket = 0x5003;
constexpr ULONG kUniOverlayOffset = 0x5004;
constexpr ULONG kUniHeaderFooterBracket = 0x5008;
// An offset beyond this many device units (an 8-metre page at 4,800 dpi) is
// taken as it comes but clamped, so moved points stay far from overflow.
constexpr LONG kUniMaxOffset = 1 << 20;

}  // namespace

// The printer handle is borrowed: the destructor does not close it. The trace is held by reference
// and must outlive the device.
UniDevice::UniDevice(HANDLE printer, std::u16string printerName, std::unique_ptr<CoreDriver> core,
                     const PsTrace& trace)
    : printer_(printer), printerName_(std::move(printerName)), core_(std::move(core)), trace_(trace) {}

std::unique_ptr<UniDevice> UniDevice::Create(HANDLE printer, const std::u16string& printerName,
                                             std::unique_ptr<CoreDriver> core, const DEVMODEW* devmode,
                                             const PsTrace& trace, std::string& error) {
  // From here the unique_ptr owns the half-built device, so a failing step below also closes the
  // renderer and unloads the module through the destructor.
  std::unique_ptr<UniDevice> device(new UniDevice(printer, printerName, std::move(core), trace));
  if (!device->LoadRenderer(error)) return nullptr;
  if (device->EnablePdev(devmode) == nullptr) {
    error = "the devmode cannot be read";
    return nullptr;
  }
  return device;
}

UniDevice::~UniDevice() {
  // The renderer is closed first, because close_ points into the module that FreeLibrary unloads.
  if (renderer_ != nullptr && close_ != nullptr) close_(renderer_);
  if (module_ != nullptr) FreeLibrary(module_);
}

// Returns true whenever the device can work, with or without a renderer; false means the driver
// data or file could not be read. The members are set only after the renderer has opened, so a
// non-null escape_ implies a valid renderer_ and module_.
bool UniDevice::LoadRenderer(std::string& error) {
  DWORD needed = 0;
  // This first call has no buffer and is expected to fail; only the size it leaves in needed
  // matters.
  GetPrinterDriverW(printer_, nullptr, 3, nullptr, 0, &needed);
  if (needed < sizeof(DRIVER_INFO_3W)) {
    error = PluginErrorText("the printer's driver cannot be read", GetLastError());
    return false;
  }
  std::vector<BYTE> info(needed);
  if (!GetPrinterDriverW(printer_, nullptr, 3, info.data(), needed, &needed)) {
    error = PluginErrorText("the printer's driver cannot be read", GetLastError());
    return false;
  }
  // The strings of the structure lie in the same buffer, so info must stay alive while pDriverPath
  // is used.
  const auto* driver = reinterpret_cast<const DRIVER_INFO_3W*>(info.data());
  if (driver->pDriverPath == nullptr || driver->pDriverPath[0] == 0) return true;
  HMODULE module = LoadLibraryW(driver->pDriverPath);
  if (module == nullptr) {
    const DWORD code = GetLastError();
    if (code == ERROR_BAD_EXE_FORMAT) return true;  // no code module: no renderer
    error = PluginErrorText("the printer's driver file cannot be loaded", code);
    return false;
  }
  // Only the open and escape entry points are required. The others may be null and are tested
  // before each call.
  auto open = reinterpret_cast<QvUniRenderOpenFn>(GetProcAddress(module, kUniRenderOpen));
  auto escape = reinterpret_cast<QvUniRenderEscapeFn>(GetProcAddress(module, kUniRenderEscape));
  if (open == nullptr || escape == nullptr) {
    trace_.Line("calls", "the driver file has no Unidrv rendering entry points");
    FreeLibrary(module);
    return true;
  }
  void* renderer = open(printerName_.c_str());
  if (renderer == nullptr) {
    trace_.Line("calls", "the Unidrv renderer cannot be opened");
    FreeLibrary(module);
    return true;
  }
  module_ = module;
  renderer_ = renderer;
  escape_ = escape;
  close_ = reinterpret_cast<QvUniRenderCloseFn>(GetProcAddress(module, kUniRenderClose));
  startDoc_ = reinterpret_cast<QvUniRenderStartDocFn>(GetProcAddress(module, kUniRenderStartDoc));
  startPage_ = reinterpret_cast<QvUniRenderStartPageFn>(GetProcAddress(module, kUniRenderStartPage));
  pageFrame_ = reinterpret_cast<QvUniRenderPageFrameFn>(GetProcAddress(module, kUniRenderPageFrame));
  trace_.Line("calls", "Unidrv renderer opened");
  return true;
}

// Gives an empty string when the core cannot answer; for the orientation ReadPage then stays with
// portrait. An empty devmode is passed as a null pointer with size 0.
std::string UniDevice::Option(const std::vector<BYTE>& devmode, const std::string& feature) {
  std::string option;
  DEVMODEW* dm = devmode.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(const_cast<BYTE*>(devmode.data()));
  if (FAILED(core_->GetOption(dm, static_cast<DWORD>(devmode.size()), feature, option))) return {};
  return option;
}

UniPageGeometry UniDevice::ReadPage(const std::vector<BYTE>& devmode) {
  const CoreModel& model = core_->Model();
  UniPageGeometry page;
  const std::string resolution = Option(devmode, "Resolution");
  // The horizontal value serves both axes. Outside 1 to 4800 the default of UniPageGeometry, 600,
  // stays.
  if (auto dpi = UniSizeAttribute(model, "Resolution", resolution, "DPI"); dpi && dpi->cx > 0 && dpi->cx <= 4800)
    page.dpi = dpi->cx;
  // Master units become device units with rounding: at 1200 master units and 600 dpi, a width of
  // 9921 gives 4960.5 and so 4961. The horizontal master unit is used for heights too.
  const LONG master = model.masterUnitsX > 0 ? model.masterUnitsX : 1200;
  auto device = [&](LONG units) { return static_cast<LONG>(std::lround(static_cast<double>(units) * page.dpi / master)); };
  // A4 when the paper has no dimensions.
  SIZE paper{9921, 14031}, area{9449, 13559}, origin{236, 236};
  const std::string size = Option(devmode, "PaperSize");
  if (auto d = UniSizeAttribute(model, "PaperSize", size, "PageDimensions"); d && d->cx > 0 && d->cy > 0) {
    paper = *d;
    // The whole paper is the fallback for a missing or oversized printable area. The area must be
    // settled before the origin is tested, since the origin is accepted only if origin plus area
    // still fits on the paper.
    area = paper;
    origin = SIZE{0, 0};
    if (auto a = UniSizeAttribute(model, "PaperSize", size, "PrintableArea"); a && a->cx > 0 && a->cy > 0 &&
                                                                                a->cx <= paper.cx && a->cy <= paper.cy)
      area = *a;
    if (auto o = UniSizeAttribute(model, "PaperSize", size, "PrintableOrigin");
        o && o->cx >= 0 && o->cy >= 0 && o->cx + area.cx <= paper.cx && o->cy + area.cy <= paper.cy)
      origin = *o;
  }
  page.paperWidth = device(paper.cx);
  page.paperHeight = device(paper.cy);
  page.printableWidth = device(area.cx);
  page.printableHeight = device(area.cy);
  page.offsetX = device(origin.cx);
  page.offsetY = device(origin.cy);
  if (Option(devmode, "Orientation").find("LANDSCAPE") != std::string::npos) {
    // Turned by 90 degrees counter-clockwise: the paper's top becomes its left.
    std::swap(page.paperWidth, page.paperHeight);
    std::swap(page.printableWidth, page.printableHeight);
    // The old offsetY is saved before it is overwritten, and the sizes must already be swapped.
    // Paper 5000x7000 with an area of 4800x6700 at (50, 200) becomes 7000x5000 with 6700x4800;
    // offsetY is 5000 - 4800 - 50 = 150, the former right margin, and offsetX is 200.
    const LONG x = page.offsetY;
    page.offsetY = page.paperHeight - page.printableHeight - page.offsetX;
    page.offsetX = x;
  }
  return page;
}

UniPdev* UniDevice::EnablePdev(const DEVMODEW* devmode) {
  auto pdev = std::make_unique<UniPdev>();
  pdev->device = this;
  if (devmode != nullptr) {
    const auto* bytes = reinterpret_cast<const BYTE*>(devmode);
    // Copies the public part and the driver's private part, so the caller's buffer must hold
    // dmSize + dmDriverExtra bytes. It need not outlive the call.
    pdev->devmode.assign(bytes, bytes + devmode->dmSize + devmode->dmDriverExtra);
  } else {
    pdev->devmode = core_->DefaultDevmode(printerName_);
  }
  pdev->page = ReadPage(pdev->devmode);
  UniPdev* raw = pdev.get();
  pdevs_.push_back(std::move(pdev));
  // Only the first PDEV becomes current by itself; a later one has to be chosen by ResetPdev. The
  // list holds unique_ptrs, so the raw pointers handed out stay valid as it grows.
  if (pdev_ == nullptr) pdev_ = raw;
  return raw;
}

// Compares addresses without reading through the pointer, so null or an unknown pointer simply
// gives false.
bool UniDevice::Owns(const UniPdev* pdev) const {
  return std::any_of(pdevs_.begin(), pdevs_.end(), [pdev](const auto& p) { return p.get() == pdev; });
}

bool UniDevice::ResetPdev(UniPdev* oldPdev, UniPdev* newPdev) {
  if (!Owns(oldPdev) || !Owns(newPdev)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  // The old PDEV stays enabled until DisablePdev. A page already open keeps its geometry, because
  // its display list holds a copy.
  pdev_ = newPdev;
  return true;
}

void UniDevice::DisablePdev(UniPdev* pdev) {
  auto it = std::find_if(pdevs_.begin(), pdevs_.end(), [pdev](const auto& p) { return p.get() == pdev; });
  if (it == pdevs_.end()) return;
  pdevs_.erase(it);
  // The PDEV is already destroyed here and only its address is compared. The last one left in the
  // list takes over; with none left, StartPage fails.
  if (pdev_ == pdev) pdev_ = pdevs_.empty() ? nullptr : pdevs_.back().get();
}

void UniDevice::FillGdiInfo(const UniPdev& pdev, GDIINFO& info) const {
  const UniPageGeometry& page = pdev.page;
  info = GDIINFO{};
  info.ulVersion = GDI_DRIVER_VERSION;
  info.ulTechnology = DT_RASPRINTER;
  // Millimetres of the printable area, not of the paper: 4725 units at 600 dpi are 200.025,
  // reported as 200. The paper itself appears only in szlPhysSize.
  info.ulHorzSize = static_cast<ULONG>(std::lround(page.printableWidth * 25.4 / page.dpi));
  info.ulVertSize = static_cast<ULONG>(std::lround(page.printableHeight * 25.4 / page.dpi));
  info.ulHorzRes = static_cast<ULONG>(page.printableWidth);
  info.ulVertRes = static_cast<ULONG>(page.printableHeight);
  info.cBitsPixel = 1;
  info.cPlanes = 1;
  info.ulNumColors = 2;
  info.ulLogPixelsX = static_cast<ULONG>(page.dpi);
  info.ulLogPixelsY = static_cast<ULONG>(page.dpi);
  info.ulAspectX = info.ulAspectY = 100;
  // The diagonal of the 100 by 100 aspect: the square root of 20000 is about 141.
  info.ulAspectXY = 141;
  info.ptlPhysOffset = POINT{page.offsetX, page.offsetY};
  info.szlPhysSize = SIZE{page.paperWidth, page.paperHeight};
  info.ulDevicePelsDPI = static_cast<ULONG>(page.dpi);
}

void UniDevice::SetPictures(const std::string& folder, int dpi) {
  pictures_ = folder;
  pictureDpi_ = dpi > 0 ? dpi : 75;
}

// Writes at most 64 KiB per call and goes on from what was really taken: 150,000 bytes go as
// 65,536, 65,536 and 18,928 if each write is complete. Empty text succeeds without a write.
bool UniDevice::Spool(const std::string& text) {
  DWORD written = 0;
  size_t at = 0;
  while (at < text.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(text.size() - at, 0x10000));
    if (!WritePrinter(printer_, const_cast<char*>(text.data() + at), chunk, &written)) return false;
    // A write that succeeds but takes nothing would otherwise repeat forever.
    if (written == 0) {
      SetLastError(ERROR_WRITE_FAULT);
      return false;
    }
    at += written;
  }
  return true;
}

bool UniDevice::StartDoc(const std::u16string& name, DWORD jobId) {
  inDocument_ = true;
  inPage_ = false;
  jobId_ = jobId;
  page_.reset();
  // The count is reset here and not in EndDoc, so PageCount still answers after the document has
  // ended.
  pageCount_ = 0;
  overlayOffset_ = POINT{0, 0};
  if (startDoc_ != nullptr) startDoc_(renderer_, jobId);
  trace_.Line("calls", "Unidrv StartDoc job " + std::to_string(jobId) + " \"" + qvplat::ToUtf8(name) + "\"");
  return true;
}

bool UniDevice::StartPage() {
  if (!inDocument_ || pdev_ == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  page_.emplace(pdev_->page);
  ++pageCount_;
  inPage_ = true;
  overlayOffset_ = POINT{0, 0};
  // The renderer places the header, footer and watermark in the printable
  // area of this page: the PDEV's paper, orientation and resolution, which a
  // ResetDC between pages may have changed.
  if (pageFrame_ != nullptr) pageFrame_(renderer_, pdev_->page.printableWidth, pdev_->page.printableHeight);
  if (startPage_ != nullptr) startPage_(renderer_);
  return true;
}

bool UniDevice::EndPage() {
  if (!inPage_ || !page_) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  // The page is closed before anything is written, so a failed write does not leave it open.
  inPage_ = false;
  overlayOffset_ = POINT{0, 0};
  const UniDisplayList page = std::move(*page_);
  page_.reset();
  if (!pictures_.empty()) {
    const std::string path =
        (std::filesystem::path(pictures_) / ("page-" + std::to_string(pageCount_) + ".png")).string();
    // A picture that fails is only traced; the page's result depends on the spooler alone.
    if (!page.WritePng(path, pictureDpi_)) trace_.Line("calls", "the picture " + path + " cannot be written");
  }
  return Spool(page.Record(pageCount_));
}

bool UniDevice::EndDoc(bool aborted) {
  const bool wasOpen = inDocument_;
  inDocument_ = false;
  inPage_ = false;
  page_.reset();
  // An aborted job gets no end line, and ending a document that was not open succeeds without
  // writing. A page still open has been dropped unspooled above.
  if (aborted || !wasOpen) return true;
  return Spool("%QV-UNIDRV-END " + std::to_string(pageCount_) + " pages\n");
}

int UniDevice::Escape(ULONG code, ULONG inSize, PVOID in, ULONG outSize, PVOID out) {
  // Only the question whether the support query itself is supported is answered here. Questions
  // about other codes go to the plug-in, or give 0 without one.
  if (code == kUniQueryEscSupport && in != nullptr && inSize >= sizeof(DWORD)) {
    DWORD asked = 0;
    std::memcpy(&asked, in, sizeof(asked));
    if (asked == kUniQueryEscSupport) return 1;
  }
  if (escape_ == nullptr) return 0;
  // A null buffer is passed with size 0, whatever size the caller gave.
  const int result = escape_(renderer_, code, in != nullptr ? inSize : 0, in, out != nullptr ? outSize : 0, out);
  // A bracket clears the offset whatever the plug-in answered, while a new offset counts only
  // after a positive result and with both values present. An offset of 2,000,000 is held to
  // 1,048,576.
  if (code == kUniWatermarkBracket || code == kUniHeaderFooterBracket) {
    overlayOffset_ = POINT{0, 0};
  } else if (code == kUniOverlayOffset && result > 0 && in != nullptr && inSize >= 2 * sizeof(int32_t)) {
    int32_t d[2];
    std::memcpy(d, in, sizeof(d));
    overlayOffset_ = POINT{std::clamp<LONG>(d[0], -kUniMaxOffset, kUniMaxOffset),
                           std::clamp<LONG>(d[1], -kUniMaxOffset, kUniMaxOffset)};
  }
  return result;
}

void UniDevice::Draw(UniItem item) {
  if (!inPage_ || !page_) return;
  if (overlayOffset_.x != 0 || overlayOffset_.y != 0) {
    for (POINT& p : item.points) {
      // The sum is formed in 64 bits and held to the LONG range: 2,147,483,000 + 1,048,576 gives
      // 2,147,483,647 and does not wrap. Items are moved when stored, so a later offset leaves
      // them where they are.
      p.x = static_cast<LONG>(std::clamp<int64_t>(int64_t{p.x} + overlayOffset_.x, INT32_MIN, INT32_MAX));
      p.y = static_cast<LONG>(std::clamp<int64_t>(int64_t{p.y} + overlayOffset_.y, INT32_MIN, INT32_MAX));
    }
  }
  page_->Add(std::move(item));
}

}  // namespace prnhost::core
