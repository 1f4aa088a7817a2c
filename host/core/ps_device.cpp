/*
 * Turns document steps and drawing calls into a PostScript job with DSC comments, and lets a
 * rendering plug-in take over steps or add code at fixed points. A device is opened with its
 * plug-in, devmode and first PDEV; a document then runs through StartDoc, StartPage, drawing,
 * EndPage and EndDoc. A hooked step goes to the plug-in, which can reach the core's own version
 * through the table given to it with EnablePDEV. The core's bytes pass through WriteBytes, to the
 * plug-in's writer, the spooler or, while capture_ is set, the page store. The first failure kept
 * in writeError_ stops those writes until the next StartDoc.
 */
#include "host/core/ps_device.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <sstream>

#include "host/core/ui_plugin.h"
#include "platform/winspool.h"

namespace prnhost::core {

namespace {

// GetDeviceCaps indexes the core answers.
constexpr int kPsCapHorzSize = 4;
constexpr int kPsCapVertSize = 6;
constexpr int kPsCapHorzRes = 8;
constexpr int kPsCapVertRes = 10;
constexpr int kPsCapLogPixelsX = 88;
constexpr int kPsCapLogPixelsY = 90;
constexpr int kPsCapPhysicalWidth = 110;
constexpr int kPsCapPhysicalHeight = 111;
constexpr int kPsCapPhysicalOffsetX = 112;
constexpr int kPsCapPhysicalOffsetY = 113;

// The live PDEVs, so that a SURFOBJ or DEVOBJ handed back is checked
// before it is followed.
std::mutex& PsPdevLock() {
  // A function-local static is built on first use, and the language makes that first use
  // thread-safe.
  static std::mutex lock;
  return lock;
}
// Read and changed under PsPdevLock: MakePdev inserts, and Unlink or a failed MakePdev erases. It
// holds addresses and owns nothing; the PDEVs belong to their device's pdevs_.
std::set<const void*>& PsLivePdevs() {
  static std::set<const void*> live;
  return live;
}

// The handle is compared as an address and not followed until it is found in the set, so a stale
// or foreign dhpdev gives null. The lock covers the lookup alone and is free again when the caller
// uses the result.
PsPdev* PsPdevOfSurface(SURFOBJ* pso) {
  if (pso == nullptr) return nullptr;
  std::lock_guard<std::mutex> guard(PsPdevLock());
  return PsLivePdevs().count(pso->dhpdev) ? static_cast<PsPdev*>(pso->dhpdev) : nullptr;
}

// The set holds PsPdev addresses, and the lookup uses the DEVOBJ's address unchanged. Moving
// devobj from the front of PsPdev would make each lookup miss.
PsPdev* PsPdevOfDevobj(PDEVOBJ pdevobj) {
  if (pdevobj == nullptr) return nullptr;
  std::lock_guard<std::mutex> guard(PsPdevLock());
  // The DEVOBJ is the PDEV's first member.
  return PsLivePdevs().count(pdevobj) ? reinterpret_cast<PsPdev*>(pdevobj) : nullptr;
}

// These four functions are the entries of coreTable_. They find the PDEV behind the surface and go
// on to its device's Core method, so a plug-in's hook can call them while the device is waiting
// for that hook to return. An unknown surface gives FALSE, or 0 for the escape.
BOOL PsCoreDrvStartDoc(SURFOBJ* pso, LPWSTR name, DWORD jobId) {
  PsPdev* pdev = PsPdevOfSurface(pso);
  return pdev != nullptr ? pdev->device->CoreStartDoc(*pdev, name, jobId) : FALSE;
}
BOOL PsCoreDrvEndDoc(SURFOBJ* pso, FLONG flags) {
  PsPdev* pdev = PsPdevOfSurface(pso);
  return pdev != nullptr ? pdev->device->CoreEndDoc(*pdev, flags) : FALSE;
}
BOOL PsCoreDrvSendPage(SURFOBJ* pso) {
  PsPdev* pdev = PsPdevOfSurface(pso);
  return pdev != nullptr ? pdev->device->CoreSendPage(*pdev) : FALSE;
}
ULONG PsCoreDrvEscape(SURFOBJ* pso, ULONG escape, ULONG inSize, PVOID in, ULONG outSize, PVOID out) {
  PsPdev* pdev = PsPdevOfSurface(pso);
  return pdev != nullptr ? pdev->device->CoreEscape(*pdev, escape, inSize, in, outSize, out) : 0;
}

// A function pointer may be cast to another function type and back without change, but may be
// called only as its true type. The index in the table is what tells the type, so
// kPsIndexDrvSendPage must go with PsDrvSendPage, and so on.
template <typename F>
PFN PsToPfn(F f) {
  return reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(f));
}
template <typename F>
F PsFromPfn(PFN f) {
  return reinterpret_cast<F>(reinterpret_cast<void (*)()>(f));
}

// Gives the plain system error for SetLastError. 0x80070070 has the Win32 facility, so its low 16
// bits are returned: 0x70, 112, ERROR_DISK_FULL. A code such as E_FAIL (0x80004005) carries no
// system error and becomes ERROR_GEN_FAILURE.
DWORD PsErrorOf(HRESULT hr) {
  if (HRESULT_FACILITY(hr) == FACILITY_WIN32) return HRESULT_CODE(hr);
  if (hr == E_OUTOFMEMORY) return ERROR_NOT_ENOUGH_MEMORY;
  return ERROR_GEN_FAILURE;
}

// Red is in the low byte: 0x0000FF gives the components 1, 0, 0 and setrgbcolor. Equal bytes
// divide to exactly equal doubles, so the comparison finds grays reliably, and 0x000000 becomes 0
// setgray.
std::string PsColorText(PsColor color) {
  const double r = (color & 0xFF) / 255.0, g = ((color >> 8) & 0xFF) / 255.0, b = ((color >> 16) & 0xFF) / 255.0;
  if (r == g && g == b) return psjob::Number(r) + " setgray";
  return psjob::Number(r) + " " + psjob::Number(g) + " " + psjob::Number(b) + " setrgbcolor";
}

// Attribute data may end in NUL bytes, which would stay in the std::string and make a comparison
// with "PageSetup" fail.
std::string PsAscii(const AttributeValue& value) {
  std::string text(value.data.begin(), value.data.end());
  while (!text.empty() && text.back() == '\0') text.pop_back();
  return text;
}

}  // namespace

// Sets up what the plug-in calls back into, before a plug-in is loaded. The object must stay at
// its address from here on, because the spool writer captures this.
PsDevice::PsDevice(HANDLE printer, std::u16string printerName, std::unique_ptr<CoreDriver> core, const PsTrace& trace)
    : printer_(printer), printerName_(std::move(printerName)), core_(std::move(core)), trace_(trace) {
  coreFunctions_ = {
      {kPsIndexDrvSendPage, PsToPfn(&PsCoreDrvSendPage)},
      {kPsIndexDrvEscape, PsToPfn(&PsCoreDrvEscape)},
      {kPsIndexDrvStartDoc, PsToPfn(&PsCoreDrvStartDoc)},
      {kPsIndexDrvEndDoc, PsToPfn(&PsCoreDrvEndDoc)},
  };
  coreTable_.iDriverVersion = 0x00020000;
  // The table points into coreFunctions_, so that vector must not grow or be replaced while a
  // plug-in holds the table.
  coreTable_.c = static_cast<ULONG>(coreFunctions_.size());
  coreTable_.pdrvfn = coreFunctions_.data();
  core_->SetSpoolWriter([this](PDEVOBJ pdevobj, const void* data, DWORD size, DWORD* written) -> HRESULT {
    PsPdev* pdev = PsPdevOfDevobj(pdevobj);
    // A live PDEV of another device is refused too: its bytes would otherwise end up in this
    // device's job. The count is cleared so that the caller doesn't take the bytes as written.
    if (pdev == nullptr || pdev->device != this) {
      if (written != nullptr) *written = 0;
      return E_INVALIDARG;
    }
    return LoopBack(*pdev, data, size, written);
  });
}

// Any load result but Failed goes on, and the other methods accept a null plugin_ by doing the
// core's work alone. On failure the unique_ptr destroys the half-opened device, so the destructor
// has to cope with one that has no PDEV.
std::unique_ptr<PsDevice> PsDevice::Create(HANDLE printer, const std::u16string& printerName,
                                           std::unique_ptr<CoreDriver> core, const DEVMODEW* devmode,
                                           const PsTrace& trace, std::string& error) {
  std::unique_ptr<PsDevice> device(new PsDevice(printer, printerName, std::move(core), trace));
  const auto loaded = PsRenderPlugin::Load(printer, trace, device->plugin_, error);
  if (loaded == PsRenderPlugin::LoadResult::Failed) return nullptr;
  if (!device->Open(devmode, error)) return nullptr;
  return device;
}

// Same as Create, but the plug-in comes from a module the caller has already loaded, and here a
// plug-in is required.
std::unique_ptr<PsDevice> PsDevice::CreateWithModule(HANDLE printer, const std::u16string& printerName,
                                                     std::unique_ptr<CoreDriver> core, HMODULE module,
                                                     const DEVMODEW* devmode, const PsTrace& trace,
                                                     std::string& error) {
  std::unique_ptr<PsDevice> device(new PsDevice(printer, printerName, std::move(core), trace));
  device->plugin_ = PsRenderPlugin::FromModule(module, trace);
  if (device->plugin_ == nullptr) {
    error = "the module has no DllGetClassObject";
    return nullptr;
  }
  if (!device->Open(devmode, error)) return nullptr;
  return device;
}

// The order matters: the plug-in's object comes first, then the job's devmode, then EnableDriver
// with its hooks, and last the PDEV, whose creation uses both the devmode and the enabled driver.
bool PsDevice::Open(const DEVMODEW* devmode, std::string& error) {
  if (plugin_ != nullptr) {
    HRESULT hr = plugin_->Create();
    if (FAILED(hr)) {
      error = "the rendering plug-in's object cannot be created (" + PsHex(static_cast<DWORD>(hr)) + ")";
      return false;
    }
    DWORD value = 0;
    // Neither the results nor the values are looked at, so a plug-in that doesn't answer a query
    // still opens.
    for (DWORD mode : {OEMGI_GETSIGNATURE, OEMGI_GETINTERFACEVERSION, OEMGI_GETVERSION}) plugin_->GetInfo(mode, value);
    plugin_->Publish(*core_);
    plugin_->RequestSize(*core_, printer_);
  }
  // The job's devmode is laid out and validated before the driver is
  // enabled.
  std::vector<BYTE> job = JobDevmode(devmode, error);
  if (job.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  if (plugin_ != nullptr) {
    const HRESULT hr = plugin_->EnableDriver(hooks_);
    if (FAILED(hr)) {
      error = "the rendering plug-in's EnableDriver failed (" + PsHex(static_cast<DWORD>(hr)) + ")";
      return false;
    }
    // The hooks are copied into a map by function index. Entries without a function are skipped,
    // so the core keeps those steps, and if an index comes twice the later entry wins.
    for (ULONG i = 0; hooks_.pdrvfn != nullptr && i < hooks_.c; ++i)
      if (hooks_.pdrvfn[i].pfn != nullptr) hookTable_[hooks_.pdrvfn[i].iFunc] = hooks_.pdrvfn[i].pfn;
  }
  std::unique_ptr<PsPdev> pdev = MakePdev(std::move(job), error);
  if (pdev == nullptr) return false;
  pdevs_.push_back(std::move(pdev));
  // The pointer stays good when pdevs_ grows, since the vector moves the unique_ptrs and not the
  // PDEVs.
  pdev_ = pdevs_.back().get();
  return true;
}

// Teardown runs inside out. An open document is aborted while its PDEV still exists, because the
// hook is given that PDEV's surface; the PDEVs go before the driver is disabled, and the plug-in's
// object goes after that. The spool writer is taken out last, so that writes during these calls
// still find this device.
PsDevice::~PsDevice() {
  if (inDocument_) AbortDoc();
  while (!pdevs_.empty()) DisablePdev(pdevs_.back().get());
  if (plugin_ != nullptr) {
    plugin_->DisableDriver();
    plugin_->Release();
  }
  core_->SetSpoolWriter(nullptr);
}

// Gives the devmode a PDEV will own, as bytes, from the caller's or, for null, from the printer's
// defaults. An empty vector means failure, with the reason in error.
std::vector<BYTE> PsDevice::JobDevmode(const DEVMODEW* devmode, std::string& error) {
  const DWORD size = devmode != nullptr ? static_cast<DWORD>(devmode->dmSize) + devmode->dmDriverExtra : 0;
  // dmFields says which other members count, so the devmode must reach at least to its end: 72 + 4
  // = 76 bytes in the usual DEVMODEW layout.
  if (devmode != nullptr && devmode->dmSize < offsetof(DEVMODEW, dmFields) + sizeof(DWORD)) {
    error = "the devmode is too short";
    SetLastError(ERROR_INVALID_PARAMETER);
    return {};
  }
  std::vector<BYTE> job;
  if (plugin_ != nullptr) {
    if (FAILED(plugin_->JobDevmode(*core_, printer_, printerName_, devmode, size, job))) {
      // The plug-in could not settle its section: the core's own devmode.
      job = devmode != nullptr ? core_->ValidateDevmode(devmode, size) : core_->DefaultDevmode(printerName_);
    }
  } else {
    job = devmode != nullptr ? core_->ValidateDevmode(devmode, size) : core_->DefaultDevmode(printerName_);
  }
  if (job.empty()) error = "the devmode cannot be brought into the core's layout";
  return job;
}

// A failed lookup gives an empty string, the same as an option with an empty value. Callers
// compare with known names or parse numbers, so both leave their defaults in place.
std::string PsDevice::Option(const std::vector<BYTE>& devmode, const std::string& feature) {
  std::string option;
  const auto* dm = reinterpret_cast<const DEVMODEW*>(devmode.data());
  if (FAILED(core_->GetOption(dm, static_cast<DWORD>(devmode.size()), feature, option))) return {};
  return option;
}

// Fills the page's measures from the devmode, in points with the origin at the lower left. What
// can't be read keeps the value PsPageSettings starts with.
PsPageSettings PsDevice::ReadPage(const std::vector<BYTE>& devmode) {
  PsPageSettings page;
  page.pageSize = Option(devmode, "PageSize");
  IPrintCoreHelperPS* helper = core_->HelperPS();
  DWORD type = 0, size = 0;
  PBYTE data = nullptr;
  if (helper != nullptr && !page.pageSize.empty() &&
      helper->GetOptionAttribute("PageSize", page.pageSize.c_str(), "PaperDimension", &type, &data, &size) == S_OK &&
      type == kADT_SIZE && size >= sizeof(SIZE)) {
    // Copied instead of cast, because the attribute arrives as plain bytes with no promise of
    // alignment.
    SIZE paper;
    std::memcpy(&paper, data, sizeof(paper));
    // The attribute is in microns: 25400 to the inch, against 72 points. A4's 210000 by 297000
    // becomes about 595.28 by 841.89.
    page.paperWidth = paper.cx * 72.0 / 25400.0;
    page.paperHeight = paper.cy * 72.0 / 25400.0;
    // Until the imageable area is read, the whole width and height count as printable, so a
    // description without that attribute still gives a usable page.
    page.imageable[2] = page.paperWidth;
    page.imageable[3] = page.paperHeight;
    if (helper->GetOptionAttribute("PageSize", page.pageSize.c_str(), "ImageableArea", &type, &data, &size) == S_OK &&
        type == kADT_RECT && size >= sizeof(RECT)) {
      RECT area;  // llx, ury, urx, lly
      std::memcpy(&area, data, sizeof(area));
      // imageable runs llx, lly, urx, ury. In this RECT, top holds the upper edge's larger y, so
      // bottom goes to index 1 and top to index 3.
      page.imageable[0] = area.left * 72.0 / 25400.0;
      page.imageable[1] = area.bottom * 72.0 / 25400.0;
      page.imageable[2] = area.right * 72.0 / 25400.0;
      page.imageable[3] = area.top * 72.0 / 25400.0;
    }
  }
  if (page.pageSize == "CustomPageSize") ReadCustomPage(devmode, page);
  const std::string resolution = Option(devmode, "Resolution");
  // atoi stops at the first character that isn't a digit, so "600dpi" gives 600 and "600x1200dpi"
  // gives 600 as well. An empty or unreadable option gives 0, which the range check drops.
  const int dpi = std::atoi(resolution.c_str());
  if (dpi >= 72 && dpi <= 4800) page.resolution = dpi;
  // The application's zoom (dmScale, percent) scales the page about the
  // printable area's top left corner.
  const auto* dm = reinterpret_cast<const DEVMODEW*>(devmode.data());
  // Both lengths are checked before dmScale is read: the bytes really held and the public part's
  // own dmSize. A short devmode may end before this member, and private data could then follow in
  // its place.
  if (devmode.size() >= offsetof(DEVMODEW, dmScale) + sizeof(dm->dmScale) &&
      dm->dmSize >= offsetof(DEVMODEW, dmScale) + sizeof(dm->dmScale) && (dm->dmFields & DM_SCALE) != 0 &&
      dm->dmScale >= 1 && dm->dmScale <= 1000)
    page.scale = dm->dmScale;
  const std::string orientation = Option(devmode, "%Orientation");
  // The rotated form sets both flags, so code that asks only about landscape treats the two alike.
  page.landscape = orientation == "Landscape" || orientation == "RotatedLandscape";
  page.rotated = orientation == "RotatedLandscape";
  return page;
}

// The custom page size is the sheet the person set ("%CustomPageSize",
// width and height in points), printable inside the description's hardware
// margins. The PageSize option has no paper dimension of its own.
void PsDevice::ReadCustomPage(const std::vector<BYTE>& devmode, PsPageSettings& page) {
  double values[5] = {};
  // An unreadable or non-positive size leaves the page as ReadPage has set it so far.
  if (!ParseCustomSize(Option(devmode, "%CustomPageSize"), values) || values[0] <= 0 || values[1] <= 0) return;
  page.paperWidth = values[0];
  page.paperHeight = values[1];
  const RECT& m = core_->Model().customSize.hwMargins;  // microns
  const double left = m.left * 72.0 / 25400.0, top = m.top * 72.0 / 25400.0;
  const double right = m.right * 72.0 / 25400.0, bottom = m.bottom * 72.0 / 25400.0;
  // The whole sheet is the starting point, and the margins apply only if they leave some area.
  // With margins of 6350 microns (18 points), a sheet 300 points wide prints from 18 to 282; one
  // 30 points wide can't hold 36 points of margin and stays fully printable.
  page.imageable[0] = 0;
  page.imageable[1] = 0;
  page.imageable[2] = page.paperWidth;
  page.imageable[3] = page.paperHeight;
  if (left + right < page.paperWidth && top + bottom < page.paperHeight) {
    page.imageable[0] = left;
    page.imageable[1] = bottom;
    page.imageable[2] = page.paperWidth - right;
    page.imageable[3] = page.paperHeight - top;
  }
}

// Reads exactly five words: width, height, two offsets and the feed. "612 792 0 0 ShortEdge" gives
// 612, 792, 0, 0 and 1. On false the array may be partly filled and must not be used.
bool PsDevice::ParseCustomSize(const std::string& text, double values[5]) {
  static const char* const kFeeds[4] = {"LongEdge", "ShortEdge", "LongEdgeFlip", "ShortEdgeFlip"};
  std::istringstream in(text);
  std::string tokens[5], extra;
  for (auto& t : tokens)
    if (!(in >> t)) return false;
  // A sixth word means the text has some other form, so it is refused instead of cut short.
  if (in >> extra) return false;
  for (int i = 0; i < 4; ++i) {
    char* end = nullptr;
    values[i] = std::strtod(tokens[i].c_str(), &end);
    // The number must take up the whole word, which refuses "612pt". strtod also accepts "inf" and
    // "nan", which would be no operand for the printer.
    if (end == tokens[i].c_str() || *end != '\0' || !std::isfinite(values[i])) return false;
  }
  // The feed may be given by name or by its index, so "ShortEdge" and "1" both give 1. The -1
  // stays when neither fits and makes the result false.
  values[4] = -1;
  for (int k = 0; k < 4; ++k)
    if (tokens[4] == kFeeds[k] || tokens[4] == std::to_string(k)) values[4] = k;
  return values[4] >= 0;
}

// The operands of the custom page size's code: width, height, the two
// offsets and the feed, each at the place its "*ParamCustomPageSize" order
// gives it (the code takes them from the stack in that order).
std::string PsDevice::CustomSizeOperands(const std::vector<BYTE>& devmode) {
  double values[5] = {};
  if (!ParseCustomSize(Option(devmode, "%CustomPageSize"), values)) return {};
  const CustomPageSizeInfo& cs = core_->Model().customSize;
  // place[i] is the parameter that is sent in position i. If height has order 1, width 2 and the
  // rest 3 to 5, place becomes 1, 0, 2, 3, 4 and the height is written first. The stable sort
  // keeps the parameters' own order where two orders are equal.
  int place[CUSTOMPARAM_MAX];
  for (int p = 0; p < CUSTOMPARAM_MAX; ++p) place[p] = p;
  std::stable_sort(place, place + CUSTOMPARAM_MAX,
                   [&](int a, int b) { return cs.params[a].dwOrder < cs.params[b].dwOrder; });
  std::string text;
  for (int i = 0; i < CUSTOMPARAM_MAX; ++i) {
    if (i > 0) text += ' ';
    text += psjob::Number(values[place[i]]);
  }
  return text;
}

// Reads what holds for the whole document. CoreStartDoc calls it once per job, so a later reset
// changes the page and its features but not the layout on the sheet.
PsDocumentSettings PsDevice::ReadDocument(const std::vector<BYTE>& devmode) {
  PsDocumentSettings document;
  const std::string perSheetOption = Option(devmode, "%PagePerSheet");
  // "Booklet" gives 0 here and leaves pagesPerSheet at its default; the booklet is recognized
  // below from the text itself.
  const int perSheet = std::atoi(perSheetOption.c_str());
  if (perSheet == 2 || perSheet == 4 || perSheet == 6 || perSheet == 9 || perSheet == 16)
    document.pagesPerSheet = perSheet;
  const std::string order = Option(devmode, "%PagePerSheetOrder");
  // The position in the list is the value kept: "LeftThenDown" gives 2. An unknown name leaves the
  // default order.
  for (int i = 0; i < 4; ++i)
    if (order == std::array<const char*, 4>{"RightThenDown", "DownThenRight", "LeftThenDown", "DownThenLeft"}[i])
      document.order = i;
  const std::string format = Option(devmode, "%OutputFormat");
  if (!format.empty()) document.outputFormat = format;
  document.ctrlDAfter = Option(devmode, "%CtrlDAfter") == "True";
  document.ctrlDBefore = Option(devmode, "%CtrlDBefore") == "True";
  // EPS is the first page alone: no booklet to make of it.
  document.booklet = perSheetOption == "Booklet" && !document.Eps();
  // A poster, "CxR": C sheets across and R down (a booklet wins).
  const std::string poster = Option(devmode, "%PosterSheets");
  // The last %c is there to catch trailing text: "2x3" converts three items and is taken, while
  // "2x3a" converts four and is refused. "1x1" fails the product test, as one sheet is no poster.
  int columns = 0, rows = 0;
  char by = 0, rest = 0;
  if (!document.booklet && !document.Eps() &&
      std::sscanf(poster.c_str(), "%d%c%d%c", &columns, &by, &rows, &rest) == 3 && by == 'x' && columns >= 1 &&
      columns <= 16 && rows >= 1 && rows <= 16 && columns * rows > 1) {
    document.posterColumns = columns;
    document.posterRows = rows;
  }
  return document;
}

// Collects the invocation code of the chosen options, in the order the description asks for. The
// document's setup takes all that qualify and records them in written_; a page's setup then takes
// just those whose option differs from the record. StartDoc empties the record, so a new job
// starts from nothing.
std::vector<std::pair<std::string, std::string>> PsDevice::FeatureCode(const std::vector<BYTE>& devmode,
                                                                       bool pageLevel) {
  struct Entry {
    double order;
    size_t index;
    std::string feature, option, code;
  };
  std::vector<Entry> entries;
  const CoreModel& model = core_->Model();
  for (size_t i = 0; i < model.features.size(); ++i) {
    const CoreFeature& feature = model.features[i];
    if (feature.synthesized || feature.kind != ValueKind::PickOne || feature.sticky == Sticky::Printer) continue;
    // The page region follows the page size; the size's own code sets both.
    if (feature.keyword == "PageRegion") continue;
    // A feature without an order dependency counts as AnySetup with order 10, which lets it into
    // both the document's and a page's setup.
    std::string section = "AnySetup";
    double order = 10;
    if (auto it = feature.attributes.find("OrderDependencySection"); it != feature.attributes.end())
      section = PsAscii(it->second);
    if (auto it = feature.attributes.find("OrderDependencyOrder"); it != feature.attributes.end() &&
                                                                  it->second.data.size() >= sizeof(LONG)) {
      LONG value = 0;
      std::memcpy(&value, it->second.data.data(), sizeof(value));
      order = value;
    }
    // The document's setup also sends the PageSetup features. The first page therefore finds them
    // recorded and repeats nothing unless the settings have changed since. Sections named
    // otherwise, such as Prolog or JCLSetup, are not sent from here.
    const bool wanted = pageLevel ? (section == "PageSetup" || section == "AnySetup")
                                  : (section == "DocumentSetup" || section == "AnySetup" || section == "PageSetup");
    if (!wanted) continue;
    const std::string option = Option(devmode, feature.keyword);
    const int o = model.FindOption(static_cast<int>(i), option);
    // An option unknown to the model or without code has nothing to send, and it isn't recorded
    // either.
    if (o < 0 || feature.options[o].invocation.empty()) continue;
    entries.push_back({order, i, feature.keyword, option, feature.options[o].invocation});
  }
  // The sort is stable, so features with the same order keep their sequence in the model.
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.order < b.order; });
  std::vector<std::pair<std::string, std::string>> code;
  for (const Entry& e : entries) {
    if (pageLevel) {
      auto it = written_.find(e.feature);
      // If the setup sent one InputSlot option and a reset then chooses another, the next page's
      // setup sends the new one, and the page after that nothing.
      if (it != written_.end() && it->second == e.option) continue;
    }
    // Recorded before the custom size is read, so a size that can't be read is not tried again on
    // later pages with the same option.
    written_[e.feature] = e.option;
    if (e.feature == "PageSize" && e.option == "CustomPageSize") {
      // The custom size's code takes its five numbers from the stack: a
      // size that cannot be read sends nothing rather than code that
      // stops the job.
      const std::string operands = CustomSizeOperands(devmode);
      if (operands.empty()) continue;
      // The operands stand before the option's code, inside the feature's comments, because that
      // code expects them on the stack when it starts.
      code.emplace_back(e.feature + " " + e.option, "featurebegin{\n%%BeginFeature: *CustomPageSize True\n" + operands +
                                                        "\n" + e.code + "\n%%EndFeature\n}featurecleanup\n");
      continue;
    }
    code.emplace_back(e.feature + " " + e.option,
                      "featurebegin{\n%%BeginFeature: *" + e.feature + " " + e.option + "\n" + e.code +
                          "\n%%EndFeature\n}featurecleanup\n");
  }
  return code;
}

// Builds the setpagedevice calls for copies and collation from the public devmode, checking that
// each member lies inside it before reading. Without a valid dmCopies above 1 the count is 1.
std::string PsDevice::CopiesCode(const std::vector<BYTE>& devmode) {
  const auto* dm = reinterpret_cast<const DEVMODEW*>(devmode.data());
  auto has = [&](size_t end) { return devmode.size() >= end && dm->dmSize >= end; };
  LONG copies = 1;
  if (has(offsetof(DEVMODEW, dmCopies) + sizeof(dm->dmCopies)) && (dm->dmFields & DM_COPIES) && dm->dmCopies > 1)
    copies = dm->dmCopies;
  const bool collate = has(offsetof(DEVMODEW, dmCollate) + sizeof(dm->dmCollate)) && (dm->dmFields & DM_COLLATE) &&
                       dm->dmCollate == DMCOLLATE_TRUE;
  auto nonPpd = [](const std::string& name, const std::string& code) {
    return "featurebegin{\n%%BeginNonPPDFeature: " + name + "\n" + code + "\n%%EndNonPPDFeature\n}featurecleanup\n";
  };
  std::string text;
  // The printer collates: a PPD with its own Collate keyword has sent its
  // code with the other features; without one the device is asked directly.
  if (copies > 1 && collate && core_->Model().FindFeature("Collate") < 0)
    text += nonPpd("Collate True", "<</Collate true>>setpagedevice");
  const std::string n = std::to_string(copies);
  // Sent for a single copy too, which replaces a count the device may still hold from its own
  // settings.
  text += nonPpd("NumCopies " + n, "<</NumCopies " + n + ">>setpagedevice");
  return text;
}

// Builds a PDEV around its devmode and has the plug-in attach its own part. The caller puts the
// result into pdevs_; on failure it is already out of the live set and the last error is set.
std::unique_ptr<PsPdev> PsDevice::MakePdev(std::vector<BYTE> devmode, std::string& error) {
  auto pdev = std::make_unique<PsPdev>();
  pdev->device = this;
  pdev->devmode = std::move(devmode);
  pdev->page = ReadPage(pdev->devmode);
  pdev->devobj.dwSize = sizeof(DEVOBJ);
  pdev->devobj.hEngine = reinterpret_cast<HANDLE>(pdev.get());
  pdev->devobj.hPrinter = printer_;
  pdev->devobj.hOEM = plugin_ != nullptr ? reinterpret_cast<HANDLE>(plugin_->Module()) : nullptr;
  // This and pOEMDM point into the vector's storage. From here on the devmode may be changed byte
  // by byte but not resized or replaced, or the plug-in would hold dangling pointers.
  pdev->devobj.pPublicDM = reinterpret_cast<PDEVMODEW>(pdev->devmode.data());
  pdev->devobj.pOEMDM =
      plugin_ != nullptr ? UiPlugin::SectionOf(*core_, pdev->devmode, core_->PluginPrivateSize()) : nullptr;
  pdev->surface.dhpdev = pdev.get();
  pdev->surface.iType = STYPE_DEVICE;
  pdev->surface.sizlBitmap = SIZE{pdev->page.HorzRes(), pdev->page.VertRes()};
  {
    // The PDEV is registered before the plug-in sees it, so that calls made back from EnablePDEV
    // are accepted. The lock is released before those calls: the lookups take the same mutex,
    // which is not recursive, and would otherwise hang.
    std::lock_guard<std::mutex> guard(PsPdevLock());
    PsLivePdevs().insert(pdev.get());
  }
  if (plugin_ != nullptr) {
    plugin_->GetPDEVAdjustment(&pdev->devobj, pdev->page.ImageableMicrons());
    PDEVOEM oem = nullptr;
    const HRESULT hr = plugin_->EnablePDEV(&pdev->devobj, printerName_, coreTable_, oem);
    // Success without a PDEV of the plug-in's own counts as failure too, reported as
    // ERROR_GEN_FAILURE because the HRESULT has no error to give.
    if (FAILED(hr) || oem == nullptr) {
      error = "the rendering plug-in's EnablePDEV failed (" + PsHex(static_cast<DWORD>(hr)) + ")";
      std::lock_guard<std::mutex> guard(PsPdevLock());
      PsLivePdevs().erase(pdev.get());
      SetLastError(FAILED(hr) ? PsErrorOf(hr) : static_cast<DWORD>(ERROR_GEN_FAILURE));
      return nullptr;
    }
    pdev->devobj.pdevOEM = oem;
  }
  return pdev;
}

// Adds a PDEV without making it the current one, unless there is none. The device keeps ownership;
// the pointer is good until DisablePdev or the device's end.
PsPdev* PsDevice::EnablePdev(const DEVMODEW* devmode, std::string& error) {
  std::vector<BYTE> job = JobDevmode(devmode, error);
  if (job.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::unique_ptr<PsPdev> pdev = MakePdev(std::move(job), error);
  if (pdev == nullptr) return nullptr;
  pdevs_.push_back(std::move(pdev));
  if (pdev_ == nullptr) pdev_ = pdevs_.back().get();
  return pdevs_.back().get();
}

// Compares addresses without following the pointer, so it can be asked about one that is no longer
// valid.
bool PsDevice::Owns(const PsPdev* pdev) const {
  for (const auto& p : pdevs_)
    if (p.get() == pdev) return true;
  return false;
}

// Lets the plug-in carry its state from the old PDEV to the new one. The current PDEV changes only
// after the plug-in agrees, and both stay enabled: disabling the old one is left to the caller.
bool PsDevice::ResetPdev(PsPdev* oldPdev, PsPdev* newPdev) {
  if (!Owns(oldPdev) || !Owns(newPdev) || oldPdev == newPdev) return Fail(ERROR_INVALID_PARAMETER);
  if (plugin_ != nullptr) {
    const HRESULT hr = plugin_->ResetPDEV(&oldPdev->devobj, &newPdev->devobj);
    if (FAILED(hr)) return Fail(PsErrorOf(hr));
  }
  pdev_ = newPdev;
  return true;
}

void PsDevice::Unlink(PsPdev* pdev) {
  // The plug-in is told first, while the PDEV is still registered and its calls back are accepted.
  // The lock is taken after that call for the same reason as in MakePdev.
  if (plugin_ != nullptr) plugin_->DisablePDEV(&pdev->devobj);
  std::lock_guard<std::mutex> guard(PsPdevLock());
  PsLivePdevs().erase(pdev);
}

// A pointer the device doesn't own is ignored. If the current PDEV goes, the oldest one left takes
// its place, or null when none is left.
void PsDevice::DisablePdev(PsPdev* pdev) {
  for (auto it = pdevs_.begin(); it != pdevs_.end(); ++it) {
    if (it->get() != pdev) continue;
    Unlink(pdev);
    pdevs_.erase(it);
    if (pdev_ == pdev) pdev_ = pdevs_.empty() ? nullptr : pdevs_.front().get();
    return;
  }
}

// Describes the page to GDI in device pixels, with the size in whole millimetres as well. 4800
// pixels at 600 dpi are 4800 * 25.4 / 600 = 203.2, given as 203.
void PsDevice::FillGdiInfo(const PsPdev& pdev, GDIINFO& info) const {
  const PsPageSettings& page = pdev.page;
  info = GDIINFO{};
  info.ulVersion = GDI_DRIVER_VERSION;
  info.ulTechnology = DT_RASPRINTER;
  info.ulHorzSize = static_cast<ULONG>(std::lround(page.HorzRes() * 25.4 / page.resolution));
  info.ulVertSize = static_cast<ULONG>(std::lround(page.VertRes() * 25.4 / page.resolution));
  info.ulHorzRes = static_cast<ULONG>(page.HorzRes());
  info.ulVertRes = static_cast<ULONG>(page.VertRes());
  info.cBitsPixel = 24;
  info.cPlanes = 1;
  // -1 is GDI's way to say that the device has more colors than a palette count can express.
  info.ulNumColors = static_cast<ULONG>(-1);
  info.ulLogPixelsX = static_cast<ULONG>(page.resolution);
  info.ulLogPixelsY = static_cast<ULONG>(page.resolution);
  info.ulAspectX = info.ulAspectY = 100;
  // The pixel's diagonal for sides of 100: 100 times the square root of 2, rounded down.
  info.ulAspectXY = 141;
  info.ptlPhysOffset = POINT{page.OffsetX(), page.OffsetY()};
  info.szlPhysSize = SIZE{page.PhysicalWidth(), page.PhysicalHeight()};
  info.ulDevicePelsDPI = static_cast<ULONG>(page.resolution);
}

// Answers from the current PDEV, with the same formulas as FillGdiInfo; a change to one has to be
// made in the other. An index not listed gives 0. There must be a current PDEV.
int PsDevice::DeviceCaps(int index) const {
  const PsPageSettings& page = pdev_->page;
  switch (index) {
    case kPsCapHorzSize: return static_cast<int>(std::lround(page.HorzRes() * 25.4 / page.resolution));
    case kPsCapVertSize: return static_cast<int>(std::lround(page.VertRes() * 25.4 / page.resolution));
    case kPsCapHorzRes: return page.HorzRes();
    case kPsCapVertRes: return page.VertRes();
    case kPsCapLogPixelsX:
    case kPsCapLogPixelsY: return page.resolution;
    case kPsCapPhysicalWidth: return page.PhysicalWidth();
    case kPsCapPhysicalHeight: return page.PhysicalHeight();
    case kPsCapPhysicalOffsetX: return page.OffsetX();
    case kPsCapPhysicalOffsetY: return page.OffsetY();
    default: return 0;
  }
}

// The new PDEV is fully built and accepted before the old one is dropped, so a failure at either
// step leaves the old settings in use.
bool PsDevice::Reset(const DEVMODEW* devmode) {
  std::string error;
  PsPdev* old = pdev_;
  PsPdev* fresh = EnablePdev(devmode, error);
  if (fresh == nullptr) return false;
  if (!ResetPdev(old, fresh)) {
    // Saved first, because disabling the new PDEV runs plug-in code that may change the last
    // error.
    const DWORD code = GetLastError();
    DisablePdev(fresh);
    return Fail(code);
  }
  DisablePdev(old);
  return true;
}

// The helper calls the plug-in makes without a devmode work on the core's
// current devmode: while the plug-in runs, that is the PDEV's, and what the
// helper changed in it comes back into the PDEV's devmode (beside what the
// plug-in wrote into the devmode itself).
void PsDevice::Lend(PsPdev& pdev) {
  core_->SetCurrentDevmode(reinterpret_cast<const DEVMODEW*>(pdev.devmode.data()),
                           static_cast<DWORD>(pdev.devmode.size()));
  // The snapshot is read back from the core and not taken from the PDEV, so that Collect compares
  // two states of the same copy.
  lent_ = core_->CurrentDevmode();
}

void PsDevice::Collect(PsPdev& pdev) {
  // Copies only the bytes that differ from the snapshot. If the helper changed byte 80 and the
  // plug-in wrote byte 90 of the PDEV's devmode itself, both survive; where both touched the same
  // byte, the helper's value wins.
  const std::vector<BYTE> current = core_->CurrentDevmode();
  // With different lengths the bytes no longer correspond, so nothing is carried over.
  if (current.size() != lent_.size() || current.size() != pdev.devmode.size()) return;
  for (size_t i = 0; i < current.size(); ++i)
    if (current[i] != lent_[i]) pdev.devmode[i] = current[i];
  // Moving the snapshot forward lets Collect run twice for one Lend, as when a StartDoc hook calls
  // CoreStartDoc: the second run takes just what changed in between.
  lent_ = current;
}

// ---------------------------------------------------------------------------
// Output

bool PsDevice::Fail(DWORD error) {
  // Returns false so that a caller can set the error and leave in one statement.
  SetLastError(error);
  return false;
}

// The way out for the core's own bytes. After a first failure later calls fail at once with the
// same error, so a job isn't continued with a gap in it. While capture_ is set the bytes go to the
// page store instead.
bool PsDevice::WriteBytes(const void* data, DWORD size) {
  if (writeError_ != 0) return Fail(writeError_);
  if (capture_) return Keep(data, size);
  const BYTE* bytes = static_cast<const BYTE*>(data);
  while (size > 0) {
    DWORD written = 0;
    // A plug-in with the PS2 interface takes over the writing, and the spooler is then not called
    // from here.
    if (plugin_ != nullptr && plugin_->IsPS2()) {
      const HRESULT hr = plugin_->WritePrinter(&pdev_->devobj, bytes, size, written);
      if (FAILED(hr)) {
        writeError_ = PsErrorOf(hr);
        return Fail(writeError_);
      }
    } else if (!::WritePrinter(printer_, const_cast<BYTE*>(bytes), size, &written)) {
      writeError_ = GetLastError() != 0 ? GetLastError() : ERROR_WRITE_FAULT;
      return Fail(writeError_);
    }
    // No progress would repeat the loop forever, and a count above size would wrap the unsigned
    // remainder round to a huge number. Smaller counts are normal and the rest is sent in the next
    // round.
    if (written == 0 || written > size) {
      writeError_ = ERROR_WRITE_FAULT;
      return Fail(writeError_);
    }
    bytes += written;
    size -= written;
  }
  return true;
}

bool PsDevice::Write(const std::string& text) { return WriteBytes(text.data(), static_cast<DWORD>(text.size())); }

// Puts bytes into the page that was last started in the store, and records a failure like
// WriteBytes does, so a page with lost bytes stops the job.
bool PsDevice::Keep(const void* data, DWORD size) {
  if (writeError_ != 0) return Fail(writeError_);
  DWORD error = 0;
  if (booklet_ == nullptr || !booklet_->Append(data, size, error)) {
    writeError_ = booklet_ == nullptr ? ERROR_INVALID_PARAMETER : error;
    return Fail(writeError_);
  }
  return true;
}

// Takes what the plug-in writes through the core's helper. In a captured page the bytes must join
// the store, in sequence with the core's own; otherwise they go back to the plug-in's writer, so
// that it sees its own output as well.
HRESULT PsDevice::LoopBack(PsPdev& pdev, const void* data, DWORD size, DWORD* written) {
  if (written != nullptr) *written = 0;
  if (data == nullptr && size != 0) return E_INVALIDARG;
  if (plugin_ == nullptr || !plugin_->IsPS2()) return E_FAIL;
  if (capture_) {
    if (!Keep(data, size)) return HRESULT_FROM_WIN32(writeError_);
    if (written != nullptr) *written = size;
    return S_OK;
  }
  // Unlike WriteBytes this makes one attempt: a partial count goes back to the plug-in, which
  // knows what it still has to send.
  DWORD done = 0;
  const HRESULT hr = plugin_->WritePrinter(&pdev.devobj, data, size, done);
  if (written != nullptr) *written = done;
  return hr;
}

// Gives the plug-in its turn at one of the fixed points of the job. What it writes lands exactly
// here in the output, so the place of each call decides where its code ends up. The result rests
// on writeError_ alone; without a plug-in there is nothing to do.
bool PsDevice::Inject(DWORD index) {
  if (plugin_ == nullptr) return true;
  Lend(*pdev_);
  plugin_->Command(&pdev_->devobj, index);
  Collect(*pdev_);
  return writeError_ == 0 || Fail(writeError_);
}

// ---------------------------------------------------------------------------
// The document

void PsDevice::HookLine(const char* name, BOOL result) {
  // Reads coreCalled_, which has to be cleared before the hook is called, or the trace would show
  // an earlier step's answer.
  trace_.Line("hooks", std::string(name) + " -> " + (result ? "TRUE" : "FALSE") + ", " +
                           (coreCalled_ ? "core called" : "core not called"));
}

// Clears what the last job left and lets the plug-in or the core begin. The core writes nothing
// yet: the beginning waits for the first page, so that a reset in between still counts.
bool PsDevice::StartDoc(const std::u16string& name, DWORD jobId) {
  if (inDocument_) return Fail(ERROR_INVALID_PARAMETER);
  inDocument_ = true;
  aborted_ = false;
  documentName_ = name;
  jobId_ = jobId;
  beginningWritten_ = false;
  pagesWritten_ = 0;
  posterSheets_ = 0;
  sheetOpen_ = false;
  written_.clear();
  writeError_ = 0;
  booklet_.reset();
  capture_ = false;
  // A copy, because the driver function takes a writable string and the caller's name is const.
  std::u16string text = name;
  coreCalled_ = false;
  BOOL result;
  // With a hook, the core's part runs only if the plug-in calls it through coreTable_. The devmode
  // is lent before and collected after, here as at the page's and document's end.
  if (auto it = hookTable_.find(kPsIndexDrvStartDoc); it != hookTable_.end()) {
    Lend(*pdev_);
    result = PsFromPfn<PsDrvStartDoc>(it->second)(&pdev_->surface, text.data(), jobId);
    Collect(*pdev_);
    HookLine("DrvStartDoc", result);
  } else {
    result = CoreStartDoc(*pdev_, text.data(), jobId);
  }
  if (!result) {
    inDocument_ = false;
    // A hook may return FALSE without setting an error, and the caller would then see a failure
    // with code 0.
    if (GetLastError() == 0) SetLastError(ERROR_GEN_FAILURE);
    return false;
  }
  return true;
}

BOOL PsDevice::CoreStartDoc(PsPdev& pdev, LPWSTR, DWORD) {
  coreCalled_ = true;
  // StartDoc collects only after the hook returns, which is too late for the reading below, so the
  // changes made up to now are fetched here.
  if (plugin_ != nullptr) Collect(pdev);
  // The job's settings are read now, after the plug-in's own StartDoc work
  // (its print-time pass may have changed them).
  document_ = ReadDocument(pdev.devmode);
  // Done before the page is read, since it writes into the devmode the page comes from.
  if (document_.booklet) DuplexForBooklet(pdev);
  pdev.page = ReadPage(pdev.devmode);
  return TRUE;
}

// A booklet is printed on both sides, turned about the short edge, as the
// platform's core prints one: the document's duplex becomes the model's
// short-edge option, so that the setup and the plug-in (its own duplex
// code) both read it. A printer whose installed options or paper rule two-sided
// printing out keeps its duplex (the booklet is still imposed).
void PsDevice::DuplexForBooklet(PsPdev& pdev) {
  const CoreModel& model = core_->Model();
  const int duplex = model.FindFeature("Duplex");
  // Without a Duplex feature that has the short-edge option, or without the helper to check
  // constraints, the devmode stays as it is.
  if (duplex < 0 || model.FindOption(duplex, "DuplexTumble") < 0 || core_->Helper() == nullptr) return;
  auto* dm = reinterpret_cast<DEVMODEW*>(pdev.devmode.data());
  const DWORD size = static_cast<DWORD>(pdev.devmode.size());
  PCSTR* constrained = nullptr;
  DWORD count = 0;
  if (core_->Helper()->EnumConstrainedOptions(dm, size, "Duplex", &constrained, &count) != S_OK) return;
  for (DWORD i = 0; i < count && constrained != nullptr; ++i)
    if (std::strcmp(constrained[i], "DuplexTumble") == 0) return;
  DWORD result = 0;
  // The option is set in the PDEV's own bytes, keeping their length and address, which the
  // DEVOBJ's pointers rely on.
  if (FAILED(core_->SetOptions(dm, size, false, {{"Duplex", "DuplexTumble"}}, result))) return;
  // The plug-in's calls for the rest of its StartDoc read the new duplex.
  if (plugin_ != nullptr) Lend(pdev);
}

// Writes the job from its first byte to the end of the setup, with the plug-in's points between
// the sections. The flag is set first, so a beginning that failed halfway is not started a second
// time.
bool PsDevice::WriteBeginning() {
  beginningWritten_ = true;
  const PsPageSettings& page = pdev_->page;
  if (!Inject(PSINJECT_BEGINSTREAM)) return false;
  std::string head;
  // Ctrl-D ends a job on a serial or parallel PostScript channel. In front of the header it closes
  // whatever was sent before.
  if (document_.ctrlDBefore) head += '\x04';
  head += document_.Eps() ? "%!PS-Adobe-3.0 EPSF-3.0\n" : "%!PS-Adobe-3.0\n";
  // One character for each UTF-16 unit, with '?' for those outside ASCII; a character stored as a
  // surrogate pair therefore shows as two.
  std::string title(documentName_.size(), '?');
  for (size_t i = 0; i < documentName_.size(); ++i)
    if (documentName_[i] < 0x80) title[i] = static_cast<char>(documentName_[i]);
  head += "%%Title: " + psjob::DscText(title) + "\n";
  head += "%%Creator: prnhost PostScript core\n";
  head += "%%LanguageLevel: 2\n";
  if (document_.Eps()) {
    // The lower corner is rounded down and the upper one up, so that the whole area stays inside:
    // 18.2 to 576.3 becomes 18 to 577. The plain document's paper size below is rounded to the
    // nearest, 595.28 to 595.
    head += "%%BoundingBox: " + std::to_string(static_cast<long>(std::floor(page.imageable[0]))) + " " +
            std::to_string(static_cast<long>(std::floor(page.imageable[1]))) + " " +
            std::to_string(static_cast<long>(std::ceil(page.imageable[2]))) + " " +
            std::to_string(static_cast<long>(std::ceil(page.imageable[3]))) + "\n";
  } else {
    head += "%%BoundingBox: 0 0 " + std::to_string(static_cast<long>(std::lround(page.paperWidth))) + " " +
            std::to_string(static_cast<long>(std::lround(page.paperHeight))) + "\n";
  }
  // The number of pages isn't known yet; CoreEndDoc gives the real values in the trailer.
  head += "%%DocumentSuppliedResources: (atend)\n";
  head += "%%Pages: (atend)\n";
  head += "%%PageOrder: Ascend\n";
  // A booklet's sides are read landscape.
  head += std::string("%%Orientation: ") + (page.landscape || document_.booklet ? "Landscape" : "Portrait") + "\n";
  head += "%%EndComments\n";
  head += "%%BeginDefaults\n";
  if (!Write(head)) return false;
  if (!Inject(PSINJECT_BEGINDEFAULTS)) return false;
  if (!Write("%%EndDefaults\n%%BeginProlog\n")) return false;
  if (!Inject(PSINJECT_BEGINPROLOG)) return false;
  if (!Write(psjob::Prolog())) return false;
  if (!Inject(PSINJECT_ENDPROLOG)) return false;
  if (!Write("%%EndProlog\n%%BeginSetup\n")) return false;
  if (!Inject(PSINJECT_BEGINSETUP)) return false;
  // An EPS file is placed inside other documents and may not use setpagedevice, so neither the
  // features' code nor the copies are sent for it.
  std::string setup;
  for (const auto& [name, code] : FeatureCode(pdev_->devmode, false))
    if (!document_.Eps()) setup += code;
  // The copies come from the public devmode as the plug-in left it at the
  // setup's beginning (a fax job sends one copy).
  if (!document_.Eps()) setup += CopiesCode(pdev_->devmode);
  if (!Write(setup)) return false;
  if (!Inject(PSINJECT_ENDSETUP)) return false;
  return Write("%%EndSetup\n");
}

bool PsDevice::WritePageSetup() {
  // pagesWritten_ counts finished pages, so the one being opened is the next.
  const int number = pagesWritten_ + 1;
  if (document_.Kept()) {
    // The page goes to the booklet's store without DSC comments of its
    // own: its side gets them when the document ends. Its cell is known now
    // (the side is not), so the page carries its placement. The setup's
    // device settings hold for every side: a reset's page-level code is not
    // sent, as a sheet's second page does not send it.
    pageFonts_.clear();
    // These injections are captured as well: what the plug-in adds for the page is stored with it
    // and replayed on the page's own side or sheets.
    if (!Inject(PSINJECT_BEGINPAGESETUP)) return false;
    const int cell = document_.booklet ? psjob::BookletCell(number) : 0;
    if (!Write(psjob::PageOpen(document_, pdev_->page, cell))) return false;
    return Inject(PSINJECT_ENDPAGESETUP);
  }
  // Cells count from 0. With four pages to a sheet, page 6 finds pagesWritten_ at 5 and takes cell
  // 1 of the second sheet.
  const int cell = pagesWritten_ % document_.pagesPerSheet;
  if (!Write("%%Page: " + std::to_string(number) + " " + std::to_string(number) + "\n%%BeginPageSetup\n"))
    return false;
  if (!Inject(PSINJECT_BEGINPAGESETUP)) return false;
  // Device settings start a new sheet: on a sheet of several pages only its
  // first page sends them, or they would erase the pages placed before.
  std::string code;
  if (cell == 0 && !document_.Eps())
    for (const auto& [name, text] : FeatureCode(pdev_->devmode, true)) code += text;
  // The fonts are set up again on each page that uses them, so no page depends on what an earlier
  // one defined.
  pageFonts_.clear();
  if (!Write(code + psjob::PageOpen(document_, pdev_->page, cell))) return false;
  if (!Inject(PSINJECT_ENDPAGESETUP)) return false;
  return Write("%%EndPageSetup\n");
}

// Opens a page, writing the job's beginning before the first one. A page can't be opened inside
// another.
bool PsDevice::StartPage() {
  if (!inDocument_ || inPage_) return Fail(ERROR_INVALID_PARAMETER);
  inPage_ = true;
  // An EPS document keeps its first page. Later ones are accepted, and their drawing calls report
  // success and write nothing.
  pageDiscarded_ = document_.Eps() && pagesWritten_ >= 1;
  if (pageDiscarded_) return true;
  if (!beginningWritten_) {
    // The page's settings are those of the PDEV now (a reset may have
    // come since StartDoc).
    if (!WriteBeginning()) return false;
  }
  if (document_.Kept()) {
    if (writeError_ != 0) return Fail(writeError_);
    // The store is made with the first page that needs it and then serves the whole document.
    if (booklet_ == nullptr) {
      DWORD error = 0;
      booklet_ = PsBookletStore::Open(error);
      if (booklet_ == nullptr) {
        writeError_ = error;
        return Fail(error);
      }
    }
    booklet_->StartPage();
    // Switched on after WriteBeginning, so the header and setup go to the spooler and the store
    // holds pages alone.
    capture_ = true;
  }
  return WritePageSetup();
}

// Closes the page: the plug-in's code before showpage comes first, then the hooked or the core's
// SendPage. inPage_ is cleared at the start, so a failed page isn't ended again.
bool PsDevice::EndPage() {
  if (!inPage_) return Fail(ERROR_INVALID_PARAMETER);
  inPage_ = false;
  if (pageDiscarded_) return true;
  // On a sheet of several pages, what comes before showpage is placed in the
  // page's cell (the sheet's frame of that page), not in the page's own
  // setup: a plug-in's mark for the page is laid out on the logical paper,
  // and the page's scale and flip are not applied twice. The frame is the
  // page's current one with mysetup taken off, so that what a plug-in's page
  // setup added around the cell, such as fitting the sheet to another
  // paper, applies to the mark as to the page.
  const bool cellFrame = document_.pagesPerSheet > 1 || document_.Kept();
  if (cellFrame && !Write("gsave userdict /cellframe get exec\n")) return false;
  // For a booklet or poster capture_ is still set here, so a mark the plug-in adds is kept in the
  // page.
  if (!Inject(PSINJECT_SHOWPAGE)) return false;
  if (cellFrame && !Write("grestore\n")) return false;
  // The plug-in's hook writes what it held back (the job header) before
  // the core's SendPage: that goes to the spooler, not into the page.
  capture_ = false;
  coreCalled_ = false;
  BOOL result;
  if (auto it = hookTable_.find(kPsIndexDrvSendPage); it != hookTable_.end()) {
    Lend(*pdev_);
    result = PsFromPfn<PsDrvSendPage>(it->second)(&pdev_->surface);
    Collect(*pdev_);
    HookLine("DrvSendPage", result);
  } else {
    result = CoreSendPage(*pdev_);
  }
  // The most exact error wins: the recorded write failure, then the last error, then a general
  // one, so that a failure isn't reported with code 0.
  if (!result) return Fail(writeError_ != 0 ? writeError_ : (GetLastError() != 0 ? GetLastError() : ERROR_GEN_FAILURE));
  return true;
}

// Finishes the page's PostScript and counts it. If a hook doesn't call this, neither happens.
BOOL PsDevice::CoreSendPage(PsPdev&) {
  coreCalled_ = true;
  if (document_.Kept()) {
    ++pagesWritten_;
    // EndPage has switched capturing off for the hook; the page's closing code still belongs in
    // the store, so it is on for that one write.
    capture_ = true;
    const bool kept = Write(psjob::PageClose(document_, false));
    capture_ = false;
    if (!kept) return FALSE;
    // A poster's page is whole now: its sheets go out at once.
    if (document_.Poster() && !WritePosterSheets(pagesWritten_)) return FALSE;
    return TRUE;
  }
  const int cell = pagesWritten_ % document_.pagesPerSheet;
  ++pagesWritten_;
  const bool lastCell = cell == document_.pagesPerSheet - 1;
  std::string text = psjob::PageClose(document_, lastCell);
  if (lastCell) text += "showpage\n";
  // Left true while the sheet has free cells. With four to a sheet and six pages, page 4 writes
  // showpage, pages 5 and 6 don't, and CoreEndDoc prints the second sheet.
  sheetOpen_ = !lastCell;
  text += "%%PageTrailer\n";
  return Write(text) ? TRUE : FALSE;
}

// Ends a page still open, then the document. On both outcomes the device is ready for another
// StartDoc afterwards.
bool PsDevice::EndDoc() {
  if (!inDocument_) return Fail(ERROR_INVALID_PARAMETER);
  if (inPage_ && !EndPage()) {
    inDocument_ = false;
    return false;
  }
  coreCalled_ = false;
  BOOL result;
  if (auto it = hookTable_.find(kPsIndexDrvEndDoc); it != hookTable_.end()) {
    Lend(*pdev_);
    result = PsFromPfn<PsDrvEndDoc>(it->second)(&pdev_->surface, 0);
    Collect(*pdev_);
    HookLine("DrvEndDoc", result);
  } else {
    result = CoreEndDoc(*pdev_, 0);
  }
  inDocument_ = false;
  // Repeated here for a hook that didn't call the core, so the temporary file isn't kept after the
  // job.
  booklet_.reset();
  if (!result) return Fail(writeError_ != 0 ? writeError_ : (GetLastError() != 0 ? GetLastError() : ERROR_GEN_FAILURE));
  return true;
}

// Completes the job: the beginning if no page caused it, the booklet's sides, an open sheet, and
// the trailer. An aborted job drops its stored pages and writes nothing more.
BOOL PsDevice::CoreEndDoc(PsPdev&, FLONG flags) {
  coreCalled_ = true;
  capture_ = false;
  if ((flags & kPsEndDocAbort) != 0) {
    booklet_.reset();
    return TRUE;
  }
  // A document without pages is still a whole job.
  if (!beginningWritten_ && !WriteBeginning()) return FALSE;
  // Counted now because the store is gone by the time %%Pages is written. Five pages are rounded
  // up to eight, which makes four sides.
  const int sides = document_.booklet ? static_cast<int>(psjob::BookletSides(booklet_ ? booklet_->Pages() : 0).size())
                                      : 0;
  if (document_.booklet) {
    const bool written = WriteBookletSides();
    booklet_.reset();
    if (!written) return FALSE;
  }
  std::string text;
  if (sheetOpen_) text += psjob::SheetClose() + "showpage\n";
  sheetOpen_ = false;
  text += "%%Trailer\n%%DocumentSuppliedResources: " + std::string(psjob::kProcSet) + "\n";
  if (!Write(text)) return FALSE;
  if (!Inject(PSINJECT_DOCSUPPLIEDRES)) return FALSE;
  // Has to match the number of %%Page comments written: the sides of a booklet, the sheets of a
  // poster (three pages at 2x2 give 12), or otherwise the pages, even with several to a sheet.
  const int sheets = document_.booklet  ? sides
                     : document_.Poster() ? pagesWritten_ * document_.posterColumns * document_.posterRows
                                          : pagesWritten_;
  text = "%%Pages: " + std::to_string(sheets) + "\n%%EOF\n";
  // Comes after %%EOF, as it ends the job for the printer; the plug-in's last point follows it.
  if (document_.ctrlDAfter) text += '\x04';
  if (!Write(text)) return FALSE;
  return Inject(PSINJECT_ENDSTREAM) ? TRUE : FALSE;
}

// The booklet's sides, each a DSC page: the sheet's graphics state around
// its two pages as they were kept, a blank cell left empty.
bool PsDevice::WriteBookletSides() {
  const std::vector<std::array<int, 2>> sides = psjob::BookletSides(booklet_ != nullptr ? booklet_->Pages() : 0);
  for (size_t s = 0; s < sides.size(); ++s) {
    // The label names the pages on the side and the number after it is the side's position. In an
    // eight-page booklet the first side is "8,1" at position 1.
    if (!Write("%%Page: " + psjob::DscText(psjob::BookletLabel(sides[s])) + " " + std::to_string(s + 1) +
               "\n%%BeginPageSetup\ngsave\n%%EndPageSetup\n"))
      return false;
    for (int page : sides[s]) {
      DWORD error = 0;
      // Capturing must be off by now, or the copied pages would be appended to the store they are
      // read from. A blank cell has number 0 and is skipped.
      if (page != 0 && !booklet_->CopyPage(
                           page, [this](const char* data, size_t size) { return WriteBytes(data, static_cast<DWORD>(size)); },
                           error)) {
        // If the output failed, WriteBytes has recorded its error already and that one stays;
        // otherwise the store could not be read and its error is taken.
        if (writeError_ == 0) writeError_ = error;
        return Fail(writeError_);
      }
    }
    if (!Write(psjob::SheetClose() + "showpage\n%%PageTrailer\n")) return false;
  }
  return true;
}

// A poster page's sheets, each a DSC page ("3-2": page 3, its second
// sheet): the page as it was kept, enlarged and moved so that the sheet
// shows its part of it.
bool PsDevice::WritePosterSheets(int page) {
  const int tiles = document_.posterColumns * document_.posterRows;
  for (int tile = 0; tile < tiles; ++tile) {
    // Runs on over the whole document, because DSC wants a position beside the label. With two
    // sheets a page, page 3 is labelled 3-1 and 3-2 at positions 5 and 6.
    ++posterSheets_;
    // The matrix is set before the page's code is replayed, so the same stored bytes give a
    // different part on each sheet.
    if (!Write("%%Page: " + std::to_string(page) + "-" + std::to_string(tile + 1) + " " +
               std::to_string(posterSheets_) + "\n%%BeginPageSetup\ngsave\nuserdict /nupmatrix " +
               psjob::PosterMatrix(pdev_->page, document_, tile) + " put\n%%EndPageSetup\n"))
      return false;
    DWORD error = 0;
    if (!booklet_->CopyPage(
            page, [this](const char* data, size_t size) { return WriteBytes(data, static_cast<DWORD>(size)); },
            error)) {
      if (writeError_ == 0) writeError_ = error;
      return Fail(writeError_);
    }
    if (!Write(psjob::SheetClose() + "showpage\n%%PageTrailer\n")) return false;
  }
  return true;
}

// Ends the document without closing an open page or writing a trailer. The hook's result is traced
// but doesn't change the outcome, and the document counts as closed afterwards.
bool PsDevice::AbortDoc() {
  if (!inDocument_) return Fail(ERROR_INVALID_PARAMETER);
  inPage_ = false;
  capture_ = false;
  aborted_ = true;
  coreCalled_ = false;
  if (auto it = hookTable_.find(kPsIndexDrvEndDoc); it != hookTable_.end()) {
    const BOOL result = PsFromPfn<PsDrvEndDoc>(it->second)(&pdev_->surface, kPsEndDocAbort);
    HookLine("DrvEndDoc", result);
  } else {
    CoreEndDoc(*pdev_, kPsEndDocAbort);
  }
  inDocument_ = false;
  booklet_.reset();
  return true;
}

ULONG PsDevice::Escape(ULONG escape, ULONG inSize, PVOID in, ULONG outSize, PVOID out) {
  coreCalled_ = false;
  if (auto it = hookTable_.find(kPsIndexDrvEscape); it != hookTable_.end()) {
    Lend(*pdev_);
    const ULONG result = PsFromPfn<PsDrvEscape>(it->second)(&pdev_->surface, escape, inSize, in, outSize, out);
    Collect(*pdev_);
    // Both 0 and 0xFFFFFFFF are traced as FALSE, while the caller gets the plug-in's value
    // unchanged.
    HookLine("DrvEscape", result != 0 && result != 0xFFFFFFFF);
    return result;
  }
  return CoreEscape(*pdev_, escape, inSize, in, outSize, out);
}

ULONG PsDevice::CoreEscape(PsPdev&, ULONG escape, ULONG inSize, PVOID in, ULONG, PVOID) {
  coreCalled_ = true;
  // The core's only escape of its own is the support query, for itself.
  if (escape == QUERYESCSUPPORT && in != nullptr && inSize >= sizeof(DWORD)) {
    DWORD asked = 0;
    // The query's input is the number of the escape asked about. It is copied because the caller's
    // buffer may be unaligned.
    std::memcpy(&asked, in, sizeof(asked));
    return asked == QUERYESCSUPPORT ? 1 : 0;
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Drawing

std::string PsDevice::FontName(const std::u16string& face) {
  // Finds the printer font that stands in for a face; without a substitution it is Courier.
  std::u16string key = face;
  PCWSTR device = nullptr;
  std::string name = "Courier";
  if (core_->HelperPS() != nullptr && core_->HelperPS()->GetFontSubstitution(key.c_str(), &device) == S_OK &&
      device != nullptr && device[0] != 0) {
    name.clear();
    // Spaces, control characters and non-ASCII units become '-', since a space would end a
    // PostScript name early: "Times New Roman" gives Times-New-Roman.
    for (const char16_t* p = device; *p != 0; ++p) name += *p < 0x80 && *p > 0x20 ? static_cast<char>(*p) : '-';
  }
  return name;
}

bool PsDevice::Text(LONG x, LONG y, const std::u16string& face, LONG height, const std::u16string& text,
                    PsColor color) {
  if (!inPage_) return Fail(ERROR_INVALID_PARAMETER);
  if (pageDiscarded_) return true;
  const std::string font = FontName(face);
  std::string out;
  // insert reports whether the font is new on this page, so its re-encoding is written once,
  // before its first use.
  if (pageFonts_.insert(font).second) out += "/" + font + "-L1 /" + font + " qvreencode\n";
  // A negative GDI height gives the character height, a positive one the cell height; here both
  // are used as the size without their sign. Zero asks for a default, which is 12 device units.
  const LONG size = height < 0 ? -height : (height == 0 ? 12 : height);
  // GDI places the top of the character cell at y; PostScript the baseline.
  const double baseline = y + size * 0.8;
  // With y at 100 and a size of 50 the baseline is 100 + 40 = 140, as y grows downwards on the
  // page.
  out += PsColorText(color) + " /" + font + "-L1 " + std::to_string(size) + " qvfont " + std::to_string(x) + " " +
         psjob::Number(baseline) + " " + psjob::StringLiteral(text) + " qvtext\n";
  return Write(out);
}

bool PsDevice::Rectangle(LONG left, LONG top, LONG right, LONG bottom, std::optional<PsColor> fill,
                         std::optional<PsColor> pen, LONG penWidth) {
  if (!inPage_) return Fail(ERROR_INVALID_PARAMETER);
  if (pageDiscarded_) return true;
  // The corners may come in any order: (100, 50) and (20, 10) give "20 10 80 40", with a width and
  // height that aren't negative.
  const std::string box = std::to_string(std::min(left, right)) + " " + std::to_string(std::min(top, bottom)) + " " +
                          std::to_string(std::abs(right - left)) + " " + std::to_string(std::abs(bottom - top));
  std::string out;
  // The fill goes first; painted after the outline, it would cover the inner half of the line.
  if (fill) out += PsColorText(*fill) + " " + box + " rectfill\n";
  if (pen) out += PsColorText(*pen) + " " + std::to_string(std::max<LONG>(penWidth, 1)) + " setlinewidth " + box +
                  " rectstroke\n";
  // With neither fill nor pen there is nothing to draw, and that counts as success.
  return out.empty() || Write(out);
}

bool PsDevice::Line(LONG x1, LONG y1, LONG x2, LONG y2, PsColor pen, LONG penWidth) {
  if (!inPage_) return Fail(ERROR_INVALID_PARAMETER);
  if (pageDiscarded_) return true;
  // The width is raised to at least 1, because 0 means the thinnest line the printer can make,
  // which is hard to see at high resolution.
  return Write(PsColorText(pen) + " " + std::to_string(std::max<LONG>(penWidth, 1)) + " setlinewidth newpath " +
               std::to_string(x1) + " " + std::to_string(y1) + " moveto " + std::to_string(x2) + " " +
               std::to_string(y2) + " lineto stroke\n");
}

}  // namespace prnhost::core
