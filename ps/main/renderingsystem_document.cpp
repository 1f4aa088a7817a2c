// The document's side of the rendering system: the StartDoc work, the job
// attributes, the held output and its flush, and WritePrinter.
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "framework/util/log.h"
#include "platform/winspool.h"
#include "framework/plugin/psmodulecontext.h"
#include "framework/plugin/pstrace.h"
#include "ps/main/qvpspdvalue.h"
#include "ps/main/escapestreamdata.h"
#include "ps/main/functions/functioncontainer.h"
#include "ps/main/renderingsystem.h"

namespace Qvps {
namespace {

// The device model's option of a feature as text, or false.
bool DocumentOption(Qvpf::CDeviceModelMgrPS* model, const char* feature, std::string& option) {
  // The text is copied, so the result does not depend on the model's pointer staying valid. On
  // failure the option keeps its old value, so callers test the result before they read it.
  const char* text = nullptr;
  if (model == nullptr || FAILED(model->GetOption(feature, &text)) || text == nullptr) return false;
  option = text;
  return true;
}

bool PrinterIsRawOnly(HANDLE printer) {
  DWORD needed = 0;
  // The first call has no buffer and serves only to learn the size; its failure is expected. A
  // size too small for the structure counts as not raw-only.
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  if (needed < sizeof(PRINTER_INFO_2W)) return false;
  std::vector<BYTE> buffer(needed);
  if (!GetPrinterW(printer, 2, buffer.data(), needed, &needed)) return false;
  return (reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data())->Attributes & PRINTER_ATTRIBUTE_RAW_ONLY) != 0;
}

// Must run right after the failed call, before another call changes the last error.
// ERROR_WRITE_FAULT (29) becomes 0x8007001D, while a value with the top bit set is already an
// HRESULT and stays as it is.
HRESULT LastErrorResult() {
  const DWORD error = GetLastError();
  return static_cast<LONG>(error) <= 0 ? static_cast<HRESULT>(error) : HRESULT_FROM_WIN32(error);
}

}  // namespace

BOOL WriteWholeToSpooler(HANDLE printer, const void* buffer, DWORD size) {
  const auto* at = static_cast<const BYTE*>(buffer);
  while (size > 0) {
    DWORD written = 0;
    if (!::WritePrinter(printer, const_cast<BYTE*>(at), size, &written)) return FALSE;
    // A write that takes nothing would repeat this loop forever, and a count above size would wrap
    // the unsigned remainder.
    if (written == 0 || written > size) {
      SetLastError(ERROR_WRITE_FAULT);
      return FALSE;
    }
    at += written;
    size -= written;
  }
  return TRUE;
}

void PluginRenderingSystem::FillJobAttributes(PDEVOBJ devobj, Qvpf::CJobInfo& jobInfo) {
  Qvpf::CDeviceModelMgrPS* model = nullptr;
  GetDeviceModel(&model);
  if (model == nullptr) return;
  DWORD type = 0;
  DWORD size = 0;
  const BYTE* data = nullptr;
  bool colour = false;
  if (SUCCEEDED(model->GetGlobalAttribute("ColorDevice", &type, &data, &size)) && type == kADT_BOOL &&
      data != nullptr && size >= 1) {
    // The value may be one byte or a wider BOOL, so a non-zero byte among the first four means
    // true.
    for (DWORD i = 0; i < size && i < 4; ++i) colour = colour || data[i] != 0;
  }
  std::string option;
  const bool sigFuncChange = DocumentOption(model, "QVSigFuncChange", option) && option == "True";
  // A signature sets two pages per side and ends the search. On a colour device with
  // QVSigFuncChange at "True" it is passed over, and %PagePerSheet decides instead.
  if (!(colour && sigFuncChange) && DocumentOption(model, "QVSignature", option) && option != "None") {
    jobInfo.SetShort(Qvpf::kPagesPerSide, 2);
    return;
  }
  if (!DocumentOption(model, "%PagePerSheet", option)) return;
  // A booklet counts two pages per side, or one on a raw-only printer. Other options are read as a
  // number, so "4" gives 4 and text without leading digits gives 0.
  if (option == "Booklet")
    jobInfo.SetShort(Qvpf::kPagesPerSide, PrinterIsRawOnly(devobj->hPrinter) ? 1 : 2);
  else
    jobInfo.SetShort(Qvpf::kPagesPerSide, static_cast<WORD>(std::atoi(option.c_str())));
}

void PluginRenderingSystem::CompleteJobInformation(PDEVOBJ, DocumentInfoPS& document) {
  if (document.jobInfoComplete) return;
  // The job-information file comes with the private escapes; without one
  // the block is filled from the document's device model.
  Qvpf::CDeviceModelMgrPS* model = nullptr;
  GetDeviceModel(&model);
  document.JobInfo().SetDeviceModel(model);
  document.JobInfo().Fill(m_printer != nullptr ? m_printer : (m_current ? m_current->hPrinter : nullptr));
  document.jobInfoComplete = 1;
}

BOOL PluginRenderingSystem::OEMStartDoc(PDEVOBJ devobj, const WCHAR* documentName, DWORD jobId) {
  // Set first, because GetDeviceModel and the functions work on the current device object.
  m_current = devobj;
  COemPDEVPS* pdev = PluginPdevOf(devobj);
  if (pdev == nullptr) return FALSE;
  const bool passThrough = CQvpsPDValue(devobj->hPrinter).ReadDisablePSFeatures();
  // Without a name or a job id the call goes on with the document already there and sends no
  // StartDoc event.
  const bool newDocument = documentName != nullptr && jobId != 0;
  if (newDocument) {
    if (pdev->m_document == nullptr) {
      pdev->m_document.reset(new (std::nothrow) DocumentInfoPS());
      if (pdev->m_document == nullptr) {
        DebugTrace(kTraceError, __FILE__, __LINE__, __func__, "Cannot create the DocumentInfo.");
        return FALSE;
      }
    } else {
      // The PDEV is being used for another document. Its old container is released so that a new
      // one is made below, and the output is closed so that bytes are held again.
      if (pdev->m_document->documentEnded) {
        if (pdev->m_functions != nullptr) pdev->m_functions->Release();
        pdev->m_functions = nullptr;
        pdev->m_document->documentEnded = 0;
        if (!passThrough) pdev->m_document->outputOpen = 0;
      }
      // A new document takes nothing of the last one's job information.
      pdev->m_document->ResetJobInfo();
    }
    pdev->m_document->passThrough = passThrough ? 1 : 0;
    pdev->m_document->JobInfo().SetDword(Qvpf::kJobId, jobId);
  }
  DocumentInfoPS* document = pdev->GetDocumentInfo();
  // Without a document there is no device model to work on: nothing starts.
  if (document == nullptr) return FALSE;

  Qvpf::CDeviceModelMgrPS* model = nullptr;
  GetDeviceModel(&model);
  if (devobj->pPublicDM != nullptr)
    Qvpf::LogMarkerBlockWithManager(Qvpf::kLogStartDoc, Qvpf::kLogMarkerStartDoc, devobj->pPublicDM,
                                    static_cast<DWORD>(devobj->pPublicDM->dmSize) + devobj->pPublicDM->dmDriverExtra,
                                    model);
  // Runs before the options are read below, so that they are read as the constraints leave them.
  if (model != nullptr) model->RunPrintTimeConstraints();

  if (newDocument) {
    // Pass-through output is open from the start, so nothing is held and FlushHeldStream returns
    // at once.
    if (passThrough) document->outputOpen = 1;
    int32_t jobType = 0;
    // Job type 1 hands the job over: from then on WritePrinter and WriteToSpooler drop its bytes
    // and report success.
    if (model != nullptr && SUCCEEDED(model->GetOptionInt("DocEventCreateJobType", jobType)) && jobType == 1)
      pdev->m_handOver = 1;
    const bool announced = pdev->m_noticeState == kNoticeArrived;
    pdev->m_noticeState = announced ? kNoticeStarted : kStartedWithoutNotice;
    Qvpf::CJobInfo& jobInfo = document->JobInfo();
    jobInfo.SetDeviceModel(model);
    FillJobAttributes(devobj, jobInfo);
    // A name already in the job information takes precedence over the one from StartDoc.
    if (jobInfo.GetEntrySize(Qvpf::kDocumentName) == 0) jobInfo.SetStringW(Qvpf::kDocumentName, documentName);
    jobInfo.SetPrinterJobData(devobj->hPrinter, jobId);
    std::string option;
    if (DocumentOption(model, "QVTabMarginShiftEx", option) && option == "True")
      jobInfo.SetShort(Qvpf::kTabMarginShift, 1);
    // A job whose document events did not reach this renderer left its
    // render data in the job-information file.
    if (!announced && pdev->m_handOver != 1) Qvpf::CEscapeStreamData().Receive(devobj, *document, jobId);
  }

  if (pdev->m_functions == nullptr) {
    auto* container = new (std::nothrow) CFunctionContainer();
    if (container == nullptr || container->Initialize(this) != S_OK) {
      if (container != nullptr) container->Release();
      DebugTrace(kTraceError, __FILE__, __LINE__, __func__, "cannot create the Function, StartDoc failed.\n");
      return FALSE;
    }
    pdev->m_functions = container;
  }

  // While the output is still held the event is left to FlushHeldStream, which sends it with the
  // name and job id from the job information.
  if (newDocument && document->outputOpen) {
    StartDocEventArgs args{documentName, jobId};
    if (pdev->m_functions->Notify(kRfStartDoc, &args) != S_OK) {
      DebugTrace(kTraceError, __FILE__, __LINE__, __func__, "RF_STARTDOC event failed.\n");
      return FALSE;
    }
  }
  return TRUE;
}

BOOL PluginRenderingSystem::FlushHeldStream(PDEVOBJ devobj) {
  COemPDEVPS* pdev = PluginPdevOf(devobj);
  DocumentInfoPS* document = pdev != nullptr ? pdev->GetDocumentInfo() : nullptr;
  // An open output means the flush has been done or was not needed, so repeated calls do nothing.
  if (document == nullptr || document->outputOpen) return TRUE;
  if (!document->jobInfoComplete && pdev->m_handOver != 1)
    Qvpf::CEscapeStreamData().Receive(devobj, *document, document->JobInfo().GetDword(Qvpf::kJobId));
  // The device model is used only if Receive left the job information incomplete.
  if (!document->jobInfoComplete && pdev->m_handOver != 1) CompleteJobInformation(devobj, *document);
  // Opened before the events, so that a WritePrinter call made while they run goes straight to the
  // spooler, ahead of the held bytes, instead of being added to them.
  document->outputOpen = 1;
  if (pdev->m_handOver == 1) return TRUE;
  // Pass-through documents get no header here; Command sends their begin events.
  if (pdev->m_functions != nullptr && !document->passThrough) {
    WCHAR name[261] = {};
    if (!document->JobInfo().GetStringW(Qvpf::kDocumentName, name, 261)) name[0] = 0;
    StartDocEventArgs args{name, document->JobInfo().GetDword(Qvpf::kJobId)};
    pdev->m_functions->Notify(kRfStartDoc, &args);
    pdev->m_functions->Notify(kRfBeginStream, nullptr);
    pdev->m_functions->Notify(kRfBeginStreamLate, nullptr);
  }
  BOOL written = TRUE;
  CQvpsBuffer& held = document->heldOutput;
  if (m_current != nullptr && m_current->hPrinter != nullptr && held.used > 0)
    written = WriteWholeToSpooler(m_current->hPrinter, held.data, static_cast<DWORD>(held.used));
  // Emptied even after a failed write, so the same bytes are not sent twice.
  held.used = 0;
  return written;
}

HRESULT PluginRenderingSystem::WritePrinter(PDEVOBJ devobj, PVOID buffer, DWORD size, PDWORD written) {
  if (devobj == nullptr || buffer == nullptr || size == 0) return S_OK;
  COemPDEVPS* pdev = PluginPdevOf(devobj);
  DocumentInfoPS* document = pdev != nullptr ? pdev->GetDocumentInfo() : nullptr;
  if (document == nullptr) return E_FAIL;
  if (pdev->m_handOver == 1) {
    // The full size is reported so that the core sees a completed write.
    if (written != nullptr) *written = size;
    return S_OK;
  }
  if (!document->outputOpen) {
    CQvpsBuffer& held = document->heldOutput;
    // Room is made before the copy; if that fails, nothing of this call is held.
    if (!held.Grow(size)) {
      if (written != nullptr) *written = 0;
      return E_OUTOFMEMORY;
    }
    std::memcpy(held.data + held.used, buffer, size);
    held.used += size;
    if (written != nullptr) *written = size;
    // Up to the threshold the bytes only collect, which leaves time for the job information to
    // arrive. Crossing it writes the header and everything held, and later calls go directly to
    // the spooler.
    if (held.used > kHeldOutputFlushThreshold) {
      m_current = devobj;
      if (!FlushHeldStream(devobj)) return LastErrorResult();
    }
    return S_OK;
  }
  DWORD sent = 0;
  // One call only, unlike WriteWholeToSpooler: a partial write is reported to the caller through
  // the count.
  if (!::WritePrinter(devobj->hPrinter, buffer, size, &sent)) {
    if (written != nullptr) *written = sent;
    return LastErrorResult();
  }
  if (written != nullptr) *written = sent;
  return S_OK;
}

}  // namespace Qvps
