/*
 * Routes GDI's printer calls to the PsDevice that owns the PDEV, and document events to the
 * user-interface plug-in loaded for the printer handle. EnablePdev creates or reuses the handle's
 * device, and the page and drawing calls find it again through the surface's PDEV. In deferred
 * mode StartDoc opens a recording, later calls append operations to it, and EndDoc replays them on
 * a fresh device; otherwise the device is called at once. The maps are keyed by printer handle,
 * and calls reach them under lock_, which is given up before a core is opened or a job is
 * replayed.
 */
#include "host/core/ps_provider.h"

#include <algorithm>
#include <cstddef>

namespace prnhost::core {

// Withdraws the registration only when it is still this object's, so a provider registered in its
// place stays registered.
PsDriverProvider::~PsDriverProvider() {
  if (qvplat::RegisteredPrinterDriverProvider() == this) qvplat::RegisterPrinterDriverProvider(nullptr);
  // The devices go before the plug-ins whose objects they may still reach.
  devices_.clear();
  sinks_.clear();
}

// Asks each device in turn whether it owns the PDEV, since the map is keyed by printer handle and
// not by PDEV. The pointer outlives the lock but not the device: it dangles once DisablePdev has
// taken the device's last PDEV. No last error is set here; callers choose their own.
PsDevice* PsDriverProvider::DeviceOf(DHPDEV pdev) {
  std::lock_guard<std::mutex> guard(lock_);
  for (auto& [printer, device] : devices_)
    if (device->Owns(static_cast<PsPdev*>(pdev))) return device.get();
  return nullptr;
}

// Sets the last error for both failures, so callers only have to return their own failure value: a
// null surface is an invalid parameter, a PDEV that no device owns an invalid handle.
PsDevice* PsDriverProvider::DeviceOfSurface(SURFOBJ* surface) {
  if (surface == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  PsDevice* device = DeviceOf(surface->dhpdev);
  if (device == nullptr) SetLastError(ERROR_INVALID_HANDLE);
  return device;
}

namespace {

// Serves the trace lines only; an event without a case here still reaches the plug-in and is
// traced as "EVENT".
const char* PsEventName(int event) {
  switch (event) {
    case DOCUMENTEVENT_CREATEDCPRE: return "CREATEDCPRE";
    case DOCUMENTEVENT_CREATEDCPOST: return "CREATEDCPOST";
    case DOCUMENTEVENT_RESETDCPRE: return "RESETDCPRE";
    case DOCUMENTEVENT_RESETDCPOST: return "RESETDCPOST";
    case DOCUMENTEVENT_STARTDOC: return "STARTDOC";
    case DOCUMENTEVENT_STARTPAGE: return "STARTPAGE";
    case DOCUMENTEVENT_ENDPAGE: return "ENDPAGE";
    case DOCUMENTEVENT_ENDDOC: return "ENDDOC";
    case DOCUMENTEVENT_ABORTDOC: return "ABORTDOC";
    case DOCUMENTEVENT_DELETEDC: return "DELETEDC";
    case DOCUMENTEVENT_ESCAPE: return "ESCAPE";
    case DOCUMENTEVENT_ENDDOCPOST: return "ENDDOCPOST";
    case DOCUMENTEVENT_STARTDOCPOST: return "STARTDOCPOST";
    case DOCUMENTEVENT_QUERYFILTER: return "QUERYFILTER";
    default: return "EVENT";
  }
}

}  // namespace

// Makes the sink in steps, each needing the one before. A failure is traced and gives null, which
// DocumentEvent takes as a printer without a plug-in.
std::unique_ptr<PsDriverProvider::EventSink> PsDriverProvider::OpenEventSink(HANDLE printer) {
  auto sink = std::make_unique<EventSink>();
  std::string error;
  sink->core = opener_(printer, error);
  if (sink->core == nullptr) {
    trace_.Line("calls", "no document events: the core cannot be opened: " + error);
    return nullptr;
  }
  sink->plugin = UiPlugin::Load(printer, error);
  if (sink->plugin == nullptr) {
    trace_.Line("calls", "no document events: " + error);
    return nullptr;
  }
  // The plug-in is started with the sink's own core, so both are kept together. EventSink declares
  // the core first, and members are destroyed in reverse order, so the plug-in goes while its core
  // still exists.
  const HRESULT hr = sink->plugin->Start(*sink->core);
  // A start that reports success but leaves no object counts as a failure too, because
  // DocumentEvent calls through Object() without a further test.
  if (FAILED(hr) || sink->plugin->Object() == nullptr) {
    trace_.Line("calls", "no document events: the plug-in object cannot be made (" + PsHex(static_cast<DWORD>(hr)) +
                             ")");
    return nullptr;
  }
  return sink;
}

// Hands an event to the handle's plug-in and returns the plug-in's result. The sink lives from the
// filter query to DELETEDC, and the plug-in is called with lock_ free.
int PsDriverProvider::DocumentEvent(HANDLE hPrinter, HDC hdc, int iEsc, ULONG cbIn, PVOID pvIn, ULONG cbOut,
                                    PVOID pvOut) {
  EventSink* sink = nullptr;
  if (iEsc == DOCUMENTEVENT_QUERYFILTER) {
    // The device context's first event: its plug-in is loaded now.
    std::unique_ptr<EventSink> opened = OpenEventSink(hPrinter);
    // Locked only after the plug-in is loaded, so other calls do not wait for the loading. When
    // loading fails, the map is left as it was.
    std::lock_guard<std::mutex> guard(lock_);
    if (opened != nullptr) sinks_[hPrinter] = std::move(opened);
  }
  {
    std::lock_guard<std::mutex> guard(lock_);
    auto it = sinks_.find(hPrinter);
    if (it != sinks_.end()) sink = it->second.get();
  }
  // Without a plug-in there is no filter and every event goes on.
  if (sink == nullptr) return iEsc == DOCUMENTEVENT_QUERYFILTER ? DOCUMENTEVENT_UNSUPPORTED : DOCUMENTEVENT_SUCCESS;
  INT result = DOCUMENTEVENT_UNSUPPORTED;
  // A failed HRESULT overrides whatever the plug-in has written to the result.
  if (FAILED(sink->plugin->Object()->DocumentEvent(hPrinter, hdc, iEsc, cbIn, pvIn, cbOut, pvOut, &result)))
    result = DOCUMENTEVENT_UNSUPPORTED;
  std::string line = std::string(PsEventName(iEsc)) + " -> " + std::to_string(result);
  if (iEsc == DOCUMENTEVENT_QUERYFILTER && result == DOCUMENTEVENT_SUCCESS && pvOut != nullptr &&
      cbOut >= offsetof(DOCEVENT_FILTER, aDocEventCall)) {
    const auto* filter = static_cast<const DOCEVENT_FILTER*>(pvOut);
    // The plug-in's own count is not relied on for the trace: reading stops where the caller's
    // buffer ends. With the array at offset 16, a 36-byte buffer holds (36 - 16) / 4 = 5 entries,
    // so a returned count of 8 is cut to 5.
    const UINT fits = static_cast<UINT>((cbOut - offsetof(DOCEVENT_FILTER, aDocEventCall)) / sizeof(DWORD));
    const UINT n = std::min(filter->cElementsReturned, fits);
    line += " events ";
    for (UINT i = 0; i < n; ++i) line += (i > 0 ? "," : "") + std::to_string(filter->aDocEventCall[i]);
  }
  trace_.Line("events", line);
  files_.Check();
  if (iEsc == DOCUMENTEVENT_DELETEDC) {
    // Declared outside the locked block, so the plug-in is released after lock_ is free. This
    // comes last because the plug-in has to receive DELETEDC itself first.
    std::unique_ptr<EventSink> gone;
    {
      std::lock_guard<std::mutex> guard(lock_);
      auto it = sinks_.find(hPrinter);
      if (it != sinks_.end()) {
        gone = std::move(it->second);
        sinks_.erase(it);
      }
    }
  }
  return result;
}

DHPDEV PsDriverProvider::EnablePdev(std::u16string_view printerName, HANDLE hPrinter, const DEVMODEW* devmode,
                                    bool, DEVINFO* devInfo) {
  std::string error;
  {
    // What a deferred rendering starts from: the DC's latest devmode.
    std::lock_guard<std::mutex> guard(lock_);
    names_[hPrinter] = std::u16string(printerName);
    if (devmode != nullptr) {
      const auto* bytes = reinterpret_cast<const BYTE*>(devmode);
      // A devmode has a variable length: the public part of dmSize bytes is followed by
      // dmDriverExtra private bytes. With 220 and 1000 the copy takes 1220 bytes; copying the
      // structure alone would lose the driver's private settings.
      devmodes_[hPrinter].assign(bytes, bytes + devmode->dmSize + devmode->dmDriverExtra);
    } else {
      // Without this, a deferred rendering would start from the devmode of an earlier call.
      devmodes_.erase(hPrinter);
    }
  }
  if (devInfo != nullptr) {
    *devInfo = DEVINFO{};
    devInfo->lfDefaultFont.lfHeight = -12;
    const char16_t face[] = u"Arial";
    // The range of the array includes its terminator, so six characters are copied for the five
    // letters.
    std::copy(std::begin(face), std::end(face), devInfo->lfDefaultFont.lfFaceName);
  }
  std::unique_lock<std::mutex> guard(lock_);
  auto it = devices_.find(hPrinter);
  if (it != devices_.end()) {
    // ResetDCW: a new PDEV of the same device context.
    PsDevice* device = it->second.get();
    // lock_ is not recursive, so it is released before the device works; a call back into the
    // provider from there could not take it again.
    guard.unlock();
    return device->EnablePdev(devmode, error);
  }
  guard.unlock();
  std::unique_ptr<CoreDriver> core = opener_(hPrinter, error);
  if (core == nullptr) {
    trace_.Line("calls", "the core cannot be opened: " + error);
    // An error set on the way is kept; the general one is used only when there is none, so that a
    // null PDEV does not come with error 0.
    if (GetLastError() == 0) SetLastError(ERROR_GEN_FAILURE);
    return nullptr;
  }
  std::unique_ptr<PsDevice> device =
      PsDevice::Create(hPrinter, std::u16string(printerName), std::move(core), devmode, trace_, error);
  if (device == nullptr) {
    if (GetLastError() == 0) SetLastError(ERROR_GEN_FAILURE);
    return nullptr;
  }
  // Read before the device moves into the map, since the local pointer is null afterwards.
  PsPdev* pdev = device->CurrentPdev();
  guard.lock();
  devices_[hPrinter] = std::move(device);
  return pdev;
}

// Both PDEVs must belong to the same device; a new PDEV of another device context is refused as an
// invalid handle.
BOOL PsDriverProvider::ResetPdev(DHPDEV oldPdev, DHPDEV newPdev) {
  PsDevice* device = DeviceOf(oldPdev);
  if (device == nullptr || !device->Owns(static_cast<PsPdev*>(newPdev))) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return device->ResetPdev(static_cast<PsPdev*>(oldPdev), static_cast<PsPdev*>(newPdev)) ? TRUE : FALSE;
}

void PsDriverProvider::DisablePdev(DHPDEV pdev) {
  // Takes the device out of the map, so that its destructor runs after the lock is released.
  std::unique_ptr<PsDevice> last;
  {
    std::lock_guard<std::mutex> guard(lock_);
    for (auto it = devices_.begin(); it != devices_.end(); ++it) {
      if (!it->second->Owns(static_cast<PsPdev*>(pdev))) continue;
      if (it->second->PdevCount() == 1) {
        // The device context's last PDEV: the driver goes with it.
        last = std::move(it->second);
        // The handle's other entries go with the device, and a recording still open is dropped
        // without being rendered. The device's own entry is erased last because the iterator
        // supplies the key for the others.
        recordings_.erase(it->first);
        devmodes_.erase(it->first);
        names_.erase(it->first);
        devices_.erase(it);
      } else {
        it->second->DisablePdev(static_cast<PsPdev*>(pdev));
      }
      // Required after the erase: the iterator is no longer valid and must not be advanced.
      break;
    }
  }
  last.reset();
}

BOOL PsDriverProvider::DeviceCaps(DHPDEV pdev, GDIINFO* gdiInfo) {
  PsDevice* device = DeviceOf(pdev);
  if (device == nullptr || gdiInfo == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  device->FillGdiInfo(*static_cast<PsPdev*>(pdev), *gdiInfo);
  return TRUE;
}

std::vector<std::u16string> PsDriverProvider::DeviceFonts(DHPDEV pdev) {
  PsDevice* device = DeviceOf(pdev);
  if (device == nullptr) return {};
  std::vector<std::u16string> fonts;
  for (const std::string& font : device->Core().Model().deviceFonts) fonts.push_back(Utf8ToUtf16(font));
  return fonts;
}

// Finds the printer handle by the device's address, because a surface leads only to a PDEV while
// recordings are keyed by handle. On failure `printer` is left unchanged and the last error is
// set.
PsDevice* PsDriverProvider::DeferredDevice(SURFOBJ* surface, HANDLE& printer) {
  PsDevice* device = DeviceOfSurface(surface);
  if (device == nullptr) return nullptr;
  std::lock_guard<std::mutex> guard(lock_);
  for (auto& [handle, owned] : devices_)
    if (owned.get() == device) printer = handle;
  return device;
}

// Appends an operation to the handle's open recording; it fails before StartDoc and after EndDoc,
// when there is none. The operation runs only at EndDoc, so it must own copies of what it uses and
// draw on the device passed to it, not on the one found here.
bool PsDriverProvider::Record(SURFOBJ* surface, std::function<bool(PsDevice&)> op) {
  HANDLE printer = nullptr;
  if (DeferredDevice(surface, printer) == nullptr) return false;
  std::lock_guard<std::mutex> guard(lock_);
  auto it = recordings_.find(printer);
  if (it == recordings_.end()) return false;
  it->second.ops.push_back(std::move(op));
  return true;
}

BOOL PsDriverProvider::RenderRecording(HANDLE printer, Recording& recording) {
  std::vector<BYTE> devmode;
  std::u16string name;
  {
    std::lock_guard<std::mutex> guard(lock_);
    // Copied, so that the bytes given to Create stay valid without the lock. An empty vector means
    // that EnablePdev got no devmode, and Create is then given null.
    devmode = devmodes_[printer];
    name = names_[printer];
  }
  trace_.Line("calls", "deferred rendering of job " + std::to_string(recording.jobId));
  std::string error;
  std::unique_ptr<CoreDriver> core = opener_(printer, error);
  if (core == nullptr) {
    trace_.Line("calls", "the core cannot be opened: " + error);
    SetLastError(ERROR_GEN_FAILURE);
    return FALSE;
  }
  std::unique_ptr<PsDevice> device =
      PsDevice::Create(printer, name, std::move(core),
                       devmode.empty() ? nullptr : reinterpret_cast<const DEVMODEW*>(devmode.data()), trace_, error);
  if (device == nullptr) {
    if (GetLastError() == 0) SetLastError(ERROR_GEN_FAILURE);
    return FALSE;
  }
  if (!device->StartDoc(recording.name, recording.jobId)) return FALSE;
  // Replays in the order of recording. The first operation that returns false aborts the document
  // and skips the rest, so EndDoc is reached only when all have succeeded.
  for (auto& op : recording.ops) {
    if (!op(*device)) {
      device->AbortDoc();
      return FALSE;
    }
  }
  return device->EndDoc() ? TRUE : FALSE;
}

BOOL PsDriverProvider::StartDoc(SURFOBJ* surface, std::u16string_view docName, DWORD jobId) {
  if (deferred_) {
    HANDLE printer = nullptr;
    if (DeferredDevice(surface, printer) == nullptr) return FALSE;
    std::lock_guard<std::mutex> guard(lock_);
    Recording& recording = recordings_[printer];
    // Starts afresh even if an earlier document of this handle was never ended: its operations and
    // its page state are discarded.
    recording = Recording{};
    recording.name = std::u16string(docName);
    recording.jobId = jobId;
    return TRUE;
  }
  PsDevice* device = DeviceOfSurface(surface);
  const BOOL started = device != nullptr && device->StartDoc(std::u16string(docName), jobId) ? TRUE : FALSE;
  files_.Check();
  return started;
}

BOOL PsDriverProvider::StartPage(SURFOBJ* surface) {
  if (deferred_) {
    HANDLE printer = nullptr;
    if (DeferredDevice(surface, printer) == nullptr) return FALSE;
    {
      // Has a block of its own because Record takes lock_ again; holding it across that call would
      // deadlock.
      std::lock_guard<std::mutex> guard(lock_);
      if (auto it = recordings_.find(printer); it != recordings_.end()) it->second.inPage = true;
    }
    return Record(surface, [](PsDevice& device) { return device.StartPage(); }) ? TRUE : FALSE;
  }
  PsDevice* device = DeviceOfSurface(surface);
  return device != nullptr && device->StartPage() ? TRUE : FALSE;
}

BOOL PsDriverProvider::SendPage(SURFOBJ* surface) {
  if (deferred_) {
    HANDLE printer = nullptr;
    if (DeferredDevice(surface, printer) == nullptr) return FALSE;
    {
      std::lock_guard<std::mutex> guard(lock_);
      // Cleared as the page ends, so an escape made between two pages is not recorded and goes to
      // the device context's own device only.
      if (auto it = recordings_.find(printer); it != recordings_.end()) it->second.inPage = false;
    }
    return Record(surface, [](PsDevice& device) { return device.EndPage(); }) ? TRUE : FALSE;
  }
  PsDevice* device = DeviceOfSurface(surface);
  const BOOL sent = device != nullptr && device->EndPage() ? TRUE : FALSE;
  files_.Check();
  return sent;
}

BOOL PsDriverProvider::EndDoc(SURFOBJ* surface, bool aborted) {
  if (deferred_) {
    HANDLE printer = nullptr;
    if (DeferredDevice(surface, printer) == nullptr) return FALSE;
    Recording recording;
    {
      std::lock_guard<std::mutex> guard(lock_);
      auto it = recordings_.find(printer);
      if (it == recordings_.end()) return FALSE;
      // The recording leaves the map before it is rendered, which lets RenderRecording take lock_
      // itself and makes a second EndDoc fail instead of printing the job again.
      recording = std::move(it->second);
      recordings_.erase(it);
    }
    // An aborted document is never despooled.
    const BOOL rendered = aborted ? TRUE : RenderRecording(printer, recording);
    files_.Check();
    return rendered;
  }
  PsDevice* device = DeviceOfSurface(surface);
  if (device == nullptr) return FALSE;
  const BOOL ended = (aborted ? device->AbortDoc() : device->EndDoc()) ? TRUE : FALSE;
  files_.Check();
  return ended;
}

// Performs the escape on the device context's own device in both modes, and the caller gets that
// result. In deferred mode an escape within a page is recorded as well, so it runs a second time
// at the replay. A surface without a device gives -1.
int PsDriverProvider::Escape(SURFOBJ* surface, int iEscape, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut) {
  PsDevice* device = DeviceOfSurface(surface);
  if (device == nullptr) return -1;
  if (deferred_) {
    HANDLE printer = nullptr;
    DeferredDevice(surface, printer);
    bool inPage = false;
    {
      std::lock_guard<std::mutex> guard(lock_);
      if (auto it = recordings_.find(printer); it != recordings_.end()) inPage = it->second.inPage;
    }
    // An escape within a page is kept in the spool file's records and
    // reaches the renderer again when the job is despooled.
    if (inPage) {
      // The caller's buffer may be gone by the replay, so its bytes are copied; a null pointer
      // counts as no input, whatever cjIn says.
      std::vector<BYTE> input(static_cast<const BYTE*>(pvIn), static_cast<const BYTE*>(pvIn) + (pvIn ? cjIn : 0));
      Record(surface, [iEscape, input, cjOut](PsDevice& replay) mutable {
        std::vector<BYTE> output(cjOut);
        replay.Escape(static_cast<ULONG>(iEscape), static_cast<ULONG>(input.size()),
                      input.empty() ? nullptr : input.data(), cjOut, output.empty() ? nullptr : output.data());
        // The replayed result and output have no one to receive them, and a failed escape does not
        // abort the job.
        return true;
      });
    }
  }
  const int result = static_cast<int>(device->Escape(static_cast<ULONG>(iEscape), cjIn, pvIn, cjOut, pvOut));
  trace_.Line("escapes", PsHex(static_cast<DWORD>(iEscape)) + " in " + std::to_string(cjIn) + " out " +
                             std::to_string(cjOut) + " -> " + std::to_string(result));
  files_.Check();
  return result;
}

BOOL PsDriverProvider::TextOut(SURFOBJ* surface, int x, int y, std::u16string_view text, const LOGFONTW& font,
                               COLORREF textColor, COLORREF, int) {
  PsDevice* device = DeviceOfSurface(surface);
  if (device == nullptr) return FALSE;
  // lfFaceName is a fixed-size array, so the name is taken up to its terminator.
  std::u16string face(font.lfFaceName, std::char_traits<char16_t>::length(font.lfFaceName));
  if (deferred_) {
    const LONG height = font.lfHeight;
    std::u16string copy(text);
    // Captures copies of the face, the height and the text, since neither the font nor the text
    // view need outlive this call.
    return Record(surface, [=](PsDevice& replay) { return replay.Text(x, y, face, height, copy, textColor); }) ? TRUE
                                                                                                              : FALSE;
  }
  return device->Text(x, y, face, font.lfHeight, std::u16string(text), textColor) ? TRUE : FALSE;
}

BOOL PsDriverProvider::Rectangle(SURFOBJ* surface, const RECT& rect, const LOGBRUSH* brush, const LOGPEN* pen) {
  PsDevice* device = DeviceOfSurface(surface);
  if (device == nullptr) return FALSE;
  // An empty value means that this part is not drawn. A null brush or pen and the null styles are
  // treated alike: with no brush and a solid pen 3 wide, fill stays empty, outline gets the pen's
  // colour and width is 3.
  std::optional<PsColor> fill, outline;
  if (brush != nullptr && brush->lbStyle != BS_NULL) fill = brush->lbColor;
  if (pen != nullptr && pen->lopnStyle != PS_NULL) outline = pen->lopnColor;
  const LONG width = pen != nullptr ? pen->lopnWidth.x : 0;
  if (deferred_) {
    const RECT r = rect;
    return Record(surface,
                  [=](PsDevice& replay) { return replay.Rectangle(r.left, r.top, r.right, r.bottom, fill, outline, width); })
               ? TRUE
               : FALSE;
  }
  return device->Rectangle(rect.left, rect.top, rect.right, rect.bottom, fill, outline, width) ? TRUE : FALSE;
}

BOOL PsDriverProvider::Line(SURFOBJ* surface, POINT from, POINT to, const LOGPEN& pen) {
  PsDevice* device = DeviceOfSurface(surface);
  if (device == nullptr) return FALSE;
  // Drawing with a null pen succeeds without a mark, so nothing is sent or recorded; the surface
  // has been checked by then, and a bad one still fails.
  if (pen.lopnStyle == PS_NULL) return TRUE;
  if (deferred_) {
    const LOGPEN p = pen;
    return Record(surface, [=](PsDevice& replay) {
             return replay.Line(from.x, from.y, to.x, to.y, p.lopnColor, p.lopnWidth.x);
           })
               ? TRUE
               : FALSE;
  }
  return device->Line(from.x, from.y, to.x, to.y, pen.lopnColor, pen.lopnWidth.x) ? TRUE : FALSE;
}

}  // namespace prnhost::core
