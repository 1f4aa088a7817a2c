/*
 * Runs a second spool job that carries render data to the renderer on behalf of a main job.
 * RunHandOverJob is the whole path: CreateHandOverDC marks a copy of the devmode, opens a DC with
 * it and starts a document and page, SendHandOverEscapes passes the file name and the data, and
 * the job is then closed. The mark set by MarkHandOverDevmode and the thread's running flag both
 * serve to keep the second job from starting a third. The steps depend on this order, since the
 * escapes need the open page.
 */
#include "ui/docevent/core/handoverjob.h"

#include <cstring>
#include <string>

#include "framework/description/kwlsingleton.h"
#include "framework/model/devicemodel_plugin.h"
#include "framework/util/spoolerinfo.h"
#include "platform/wingdi.h"
#include "platform/winspool.h"
#include "framework/plugin/jobinfofilename.h"
#include "framework/plugin/privateescapes.h"

namespace Qvpf {

namespace {

// The highest priority the Windows spooler accepts.
constexpr DWORD kHandOverPriority = 99;

// The section's offset word within the driver-extra area, by core kind.
BYTE* HandOverSection(std::vector<BYTE>& devmode, int kind, DWORD& available) {
  // Zero is set first so that each null return also reports no room.
  available = 0;
  if (devmode.size() < sizeof(DEVMODEW)) return nullptr;
  auto* dm = reinterpret_cast<DEVMODEW*>(devmode.data());
  // The public part and the driver extra must both lie inside the vector, as both sizes come from
  // the devmode itself.
  const size_t end = static_cast<size_t>(dm->dmSize) + dm->dmDriverExtra;
  if (end > devmode.size()) return nullptr;
  size_t wordAt = 0;
  if (kind == 1 && dm->dmDriverExtra >= 117)
    wordAt = 114;
  else if (kind >= 2 && kind <= 4 && dm->dmDriverExtra >= 11)
    wordAt = 8;
  else
    return nullptr;
  // The offset counts from the start of the driver extra, not of the devmode. With dmDriverExtra
  // 1000 and offset 600, the section starts at dmSize + 600 and 400 bytes are available.
  WORD offset = 0;
  std::memcpy(&offset, devmode.data() + dm->dmSize + wordAt, sizeof(offset));
  if (offset == 0 || offset >= dm->dmDriverExtra) return nullptr;
  available = static_cast<DWORD>(dm->dmDriverExtra - offset);
  return devmode.data() + dm->dmSize + offset;
}

}  // namespace

// Changes the vector in place, because the model is built directly over the section's bytes inside
// it. The vector must therefore not be resized while the model is in use.
HRESULT MarkHandOverDevmode(HANDLE printer, std::vector<BYTE>& devmode, int kind) {
  DWORD available = 0;
  BYTE* section = HandOverSection(devmode, kind, available);
  if (section == nullptr) return E_FAIL;
  CDeviceDescription_PlugIn* description = nullptr;
  try {
    description = CKWLSingleton::GetInstance()->GetDescription(printer);
  } catch (const std::exception&) {
    return E_FAIL;
  }
  if (description == nullptr) return E_FAIL;
  // The section's own model writes the option where every reader of the
  // section (the document events' model, the renderer's) finds it.
  DWORD declared = 0;
  std::memcpy(&declared, section, sizeof(declared));
  // The section's first DWORD is its own size; a claim beyond the driver extra is refused before
  // the model works on it.
  if (declared > available) return E_FAIL;
  CDeviceModel_PlugIn model(description, section, printer);
  const PRINT_FEATURE_OPTION pair{"DocEventCreateJobType", "1"};
  DWORD result = 0;
  if (model.SetOption(&pair, &result) != S_OK) return E_FAIL;
  const char* option = nullptr;
  // Reading the option back confirms that the section really holds the mark; a job without it must
  // not be started.
  return model.GetOption("DocEventCreateJobType", &option) == S_OK && option != nullptr &&
                 std::string(option) == "1"
             ? S_OK
             : E_FAIL;
}

HDC CreateHandOverDC(HANDLE printer, const std::vector<BYTE>& devmode, int kind) {
  if (devmode.empty()) return nullptr;
  // The mark goes into a copy, so the caller's devmode stays usable for the main job.
  std::vector<BYTE> copy = devmode;
  if (MarkHandOverDevmode(printer, copy, kind) != S_OK) return nullptr;
  PrinterInfoBuffer info;
  info.printer = printer;
  info.level = 4;
  if (!LoadPrinterInfo(info)) return nullptr;
  const WString name = reinterpret_cast<const PRINTER_INFO_4W*>(info.buffer.get())->pPrinterName;
  HDC hdc = CreateDCW(WSTR("WINSPOOL"), name.c_str(), nullptr, reinterpret_cast<const DEVMODEW*>(copy.data()));
  if (hdc == nullptr) return nullptr;
  DOCINFOW doc{};
  doc.cbSize = 40;
  doc.lpszDocName = name.c_str();
  doc.lpszDatatype = WSTR("emf");
  // From here on a failure has to delete the DC, since the caller gets only null.
  const int job = StartDocW(hdc, &doc);
  if (job < 1) {
    DeleteDC(hdc);
    return nullptr;
  }
  if (StartPage(hdc) < 1) {
    DeleteDC(hdc);
    return nullptr;
  }
  JobInfoBuffer record;
  record.printer = printer;
  record.jobId = static_cast<DWORD>(job);
  record.level = 1;
  // Raising the priority is optional: when the job record can't be loaded, the job goes on with
  // the priority it has.
  if (LoadJobInfo(record)) {
    auto* jobInfo = reinterpret_cast<JOB_INFO_1W*>(record.buffer.get());
    jobInfo->Priority = kHandOverPriority;
    // This value tells SetJobW to leave the job's place in the queue alone.
    jobInfo->Position = JOB_POSITION_UNSPECIFIED;
    SetJobW(printer, static_cast<DWORD>(job), 1, record.buffer.get(), 0);
  }
  return hdc;
}

HRESULT SendHandOverEscapes(HANDLE printer, HDC hdc, DWORD mainJobId, DWORD size, const BYTE* data) {
  WString name;
  if (!BuildJobInfoFileName(printer, mainJobId, name)) return E_FAIL;
  // The length is in bytes and includes the ending zero: a name of 20 characters gives 42.
  const int nameBytes = static_cast<int>((name.size() + 1) * sizeof(WCHAR));
  if (ExtEscape(hdc, static_cast<int>(kJobInfoFileNameEscape), nameBytes, reinterpret_cast<LPCSTR>(name.c_str()), 0,
                nullptr) < 1)
    return E_FAIL;
  if (ExtEscape(hdc, static_cast<int>(kRenderDataEscape), static_cast<int>(size), reinterpret_cast<LPCSTR>(data), 0,
                nullptr) < 1)
    return E_FAIL;
  return S_OK;
}

HRESULT RunHandOverJob(const HandOverRequest& request, DWORD size, const BYTE* data) {
  if (data == nullptr) return E_FAIL;
  // The hand-over job's own events never start another one, even when its
  // devmode lost the mark on the way.
  static thread_local bool running = false;
  // Tested before Done exists, so a nested call returns without clearing the outer call's flag.
  // The flag is per thread and does not hold back other threads.
  if (running) return E_FAIL;
  running = true;
  struct Done {
    ~Done() { running = false; }
  } done;
  HDC hdc = CreateHandOverDC(request.printer, request.devmode, request.kind);
  if (hdc == nullptr) return E_FAIL;
  // The result is kept, not returned at once, so that the page, document and DC are closed even
  // after a failed escape.
  const HRESULT r = SendHandOverEscapes(request.printer, hdc, request.mainJobId, size, data);
  const int page = EndPage(hdc);
  const int doc = EndDoc(hdc);
  const BOOL deleted = DeleteDC(hdc);
  if (page < 1 || doc < 1 || !deleted) return E_FAIL;
  return r;
}

}  // namespace Qvpf
