/*
 * At the end of each page and again at the end of the document, the renderer is asked what to
 * draw, and watermarks, headers and footers are drawn through GDI as it replies. OnEndPage and
 * OnEndDocPre both lead to RunPageRoutine, whose flag stops it from running inside itself. Before
 * that, the start-of-document handlers collect the document name and the renderer's data blocks,
 * and SendRenderData packs these with the job and devmode records. The header and footer context
 * is created on first need and shared by all these steps.
 */
#include "ui/docevent/core/doceventpclqdn.h"

#include <cstring>

#include "framework/message/cstmessages_plain.h"
#include "framework/rules/settingsqueries.h"
#include "platform/winerror.h"
#include "platform/wingdi.h"
#include "platform/winwindow.h"
#include "framework/plugin/privateescapes.h"
#include "ui/docevent/overlay/overlaydraw.h"
#include "ui/docevent/printtime/printtimefacade.h"
#include "ui/docevent/core/rendererblock.h"
#include "ui/docevent/core/rendersenddata.h"
#include "ui/system/vsbhandler.h"

namespace Qvpf {

namespace {

constexpr WORD kUniCoreSizeWordAt = 8;
constexpr WORD kUniCoreSizeWordNeeds = 10;
// The document name taken from the application's DOCINFOW.
constexpr size_t kPclDocumentNameLimit = 260;

}  // namespace

CDocEventPCLQDN::~CDocEventPCLQDN() = default;

// Reads the 16-bit offset stored in bytes 8 and 9 of the driver extra, which begins dmSize bytes
// into the devmode. A driver extra of 10 bytes or fewer gives 0; from 11 on, both bytes lie inside
// it. The caller's buffer must really hold dmSize + dmDriverExtra bytes.
WORD CDocEventPCLQDN::GetOemDevmodeOffset(const DEVMODEW* devmode) {
  if (devmode == nullptr || devmode->dmDriverExtra <= kUniCoreSizeWordNeeds) return 0;
  WORD offset = 0;
  std::memcpy(&offset, reinterpret_cast<const BYTE*>(devmode) + devmode->dmSize + kUniCoreSizeWordAt, sizeof(offset));
  return offset;
}

void CDocEventPCLQDN::FindOemDevmode() { LocateOemDevmode(); }

// The returned function captures this object, so it must not be called after the object is gone.
RendererEscape CDocEventPCLQDN::EscapeFunction() {
  return [this](uint32_t code, ULONG inSize, const void* in, ULONG outSize, void* out) {
    return Escape(code, inSize, in, outSize, out);
  };
}

HeaderFooterContext* CDocEventPCLQDN::MakeHeaderFooter() {
  if (headerFooter_ == nullptr) {
    try {
      headerFooter_ = std::make_unique<HeaderFooterContext>();
    } catch (const std::bad_alloc&) {
      return nullptr;  // the steps that need it are skipped
    }
  }
  return headerFooter_.get();
}

// Runs just before each use of the context, so that it works from the present devmode copy,
// description and job ID. An empty copy is passed as a null devmode.
void CDocEventPCLQDN::RefreshHeaderFooter() {
  if (headerFooter_ == nullptr) return;
  const DEVMODEW* devmode = devmodeCopy_.empty() ? nullptr : reinterpret_cast<const DEVMODEW*>(devmodeCopy_.data());
  headerFooter_->Refresh(&model_, description_, devmode, printer_, jobId_);
  headerFooter_->SetEscape(EscapeFunction());
}

int CDocEventPCLQDN::OnResetDCPost(ULONG inSize, PVOID in, ULONG outSize, PVOID out) {
  const int answer = CDocEvent::OnResetDCPost(inSize, in, outSize, out);
  // A reset in the middle of a document sends the header and footer block again, and a refusal by
  // the renderer replaces the base answer with -1. Before the document starts, SendRenderData
  // carries the block instead.
  if (documentStarted_ && headerFooter_ != nullptr) {
    const HeaderFooterBlock& block = headerFooter_->Block();
    if (Escape(kHeaderFooterBlockEscape, sizeof(block), &block, 0, nullptr) < 1) return -1;
  }
  return answer;
}

int CDocEventPCLQDN::OnStartDocPre(ULONG inSize, PVOID in, ULONG outSize, PVOID out) {
  // A renderer that does not answer the devmode query leaves the copy taken
  // at the creation of the device context: its private section is the
  // job's.
  if (privateSection_ == nullptr && !devmodeCopy_.empty()) FindOemDevmode();
  const int answer = CDocEvent::OnStartDocPre(inSize, in, outSize, out);
  if (HeaderFooterContext* context = MakeHeaderFooter()) {
    WString name;
    // The input is a pointer to a DOCINFOW pointer, so the size is checked against a pointer, not
    // the structure. A missing name goes on as an empty string.
    if (in != nullptr && inSize >= sizeof(const DOCINFOW*)) {
      const DOCINFOW* info = nullptr;
      std::memcpy(&info, in, sizeof(info));
      if (info != nullptr && info->lpszDocName != nullptr) {
        for (const WCHAR* p = info->lpszDocName; *p != 0 && name.size() < kPclDocumentNameLimit; ++p)
          name.push_back(*p);
      }
    }
    context->SetDocumentName(name);
  }
  BYTE block[12] = {};
  // The reply goes into a local block first, so a failed query leaves the member as it was and
  // does not change the answer.
  if (Escape(kRendererJobBlockQueryEscape, 0, nullptr, sizeof(block), block) >= 1)
    std::memcpy(rendererJobBlock_.data(), block, sizeof(block));
  return answer;
}

int CDocEventPCLQDN::OnStartDocPost(ULONG inSize, PVOID in, ULONG outSize, PVOID out) {
  // Each document carries its own renderer data: what an earlier document
  // of this device context fetched is not handed back again.
  vsbData_.clear();
  startDocData_.clear();
  const RendererEscape escape = EscapeFunction();
  FetchRendererBlock(escape, kVsbDataQueryEscape, vsbData_);
  FetchRendererBlock(escape, kStartDocDataQueryEscape, startDocData_);
  const int answer = CDocEvent::OnStartDocPost(inSize, in, outSize, out);
  if (answer == -1) return -1;
  // A document with a header, footer or watermark is refused here, after telling the user, when
  // the process is splwow64 and the renderer is not known to run elsewhere.
  if (IsInSplwow64() && rendererMode_ != RendererMode::kRenderedElsewhere &&
      (IsHeaderFooterEnabled(&model_) || HasWatermarkName(&model_))) {
    CPrintTimeFacade facade(description_, model_);
    CCstMessage_111(facade.DataMgr(), facade.StringModule(), GetActiveWindow()).Show();
    return -1;
  }
  return answer;
}

int CDocEventPCLQDN::OnEndPage(ULONG inSize, PVOID in, ULONG outSize, PVOID out) {
  CDocEvent::OnEndPage(inSize, in, outSize, out);
  if (inPageRoutine_) return 1;  // the routine's own extra page
  ApplyRendererFeatureRecord();
  return RunPageRoutine(0);
}

int CDocEventPCLQDN::OnEndDocPre(ULONG, PVOID, ULONG, PVOID) {
  // Without a synchronised devmode the closing routine is skipped and the event still counts as
  // handled.
  if (!devmodeSynchronised_) return 1;
  return RunPageRoutine(1);
}

// On failure the page has already been started, so the caller must still call EndExtraPage.
bool CDocEventPCLQDN::BeginExtraPage() {
  StartPage(hdc_);
  const int32_t on = 1;
  return Escape(kExtraPageEscape, sizeof(on), &on, 0, nullptr) >= 1;
}

void CDocEventPCLQDN::EndExtraPage() {
  EndPage(hdc_);
  const int32_t off = 0;
  Escape(kExtraPageEscape, sizeof(off), &off, 0, nullptr);
}

int CDocEventPCLQDN::DrawWatermark(const PageOverlayReply& reply) {
  int32_t ignored = 0;
  const int32_t on = 1;
  const int32_t off = 0;
  // The off escape follows on each path, even when the opening was refused or the drawing failed,
  // so that the renderer is not left inside the bracket.
  if (Escape(kWatermarkBracketEscape, sizeof(on), &on, sizeof(ignored), &ignored) < 1) {
    Escape(kWatermarkBracketEscape, sizeof(off), &off, sizeof(ignored), &ignored);
    return -1;
  }
  const DEVMODEW* devmode = devmodeCopy_.empty() ? nullptr : reinterpret_cast<const DEVMODEW*>(devmodeCopy_.data());
  const RendererEscape escape = EscapeFunction();
  const bool drawn = DrawUnidrvWatermark(&model_, devmode, hdc_, reply, &escape);
  const bool closed = Escape(kWatermarkBracketEscape, sizeof(off), &off, sizeof(ignored), &ignored) >= 1;
  return drawn && closed ? 1 : -1;
}

int CDocEventPCLQDN::RunPageRoutine(int phase) {
  if (hdc_ == nullptr) return -1;
  // The flag is cleared on each return, early ones included. EndPage on the extra page raises the
  // end-of-page event again, which would otherwise start this routine anew.
  struct Guard {
    bool& flag;
    explicit Guard(bool& f) : flag(f) { flag = true; }
    ~Guard() { flag = false; }
  } guard(inPageRoutine_);

  PageOverlayReply reply{};
  const int32_t query = phase;
  // A renderer that does not answer has asked for no drawing, so this is not an error.
  if (Escape(kPageOverlayQueryEscape, sizeof(query), &query, sizeof(reply), &reply) < 1) return 1;
  int answer = 1;
  bool extraPage = false;
  if (HasWatermarkName(&model_)) {
    if (reply.pageWatermark != 0) answer = DrawWatermark(reply);
    if (reply.extraPageWatermark != 0) {
      if (phase == 0) {
        answer = DrawWatermark(reply);
      } else {
        if (!BeginExtraPage()) {
          EndExtraPage();
          return answer;
        }
        extraPage = true;
        answer = DrawWatermark(reply);
      }
    }
  }
  if (reply.headerFooter != 0) {
    HeaderFooterContext* context = MakeHeaderFooter();
    // The extra page is shared: in phase 1, with both extraPageWatermark and headerFooter set, the
    // watermark opens it and this test is false, so one page carries both. With headerFooter
    // alone, it is opened here. Phase 0 draws on the current page.
    if (phase == 1 && !extraPage) {
      if (!BeginExtraPage()) {
        EndExtraPage();
        return answer;
      }
      extraPage = true;
    }
    if (context != nullptr) {
      RefreshHeaderFooter();
      answer = context->Draw(hdc_, reply, phase);
    }
  }
  if (extraPage) EndExtraPage();
  return answer;
}

int CDocEventPCLQDN::SendRenderData() {
  CRenderSendData builder;
  AddJobInfoRecord(builder);
  AddDevmodeRecord(builder);
  AddFaxCoverSheetRecord(builder);
  if (HeaderFooterContext* context = MakeHeaderFooter()) {
    RefreshHeaderFooter();
    // The block must be built after the refresh and before its bytes are added as a record.
    context->BuildForRenderData();
    builder.AddRecord(kRecordHeaderFooter, sizeof(HeaderFooterBlock), &context->Block());
  }
  if (CVsbHandler(printer_, &model_).IsInteractionEnabled()) {
    // The interaction would end the job here; it is never available.
    SetLastError(ERROR_PRINT_CANCELLED);
    // Returning here leaves the gathered records undelivered, since delivery is the last step.
    return -1;
  }
  builder.AddRecord(kRecordBytes, static_cast<DWORD>(rendererJobBlock_.size()), rendererJobBlock_.data());
  if (!startDocData_.empty())
    builder.AddRecord(kRecordStartDocData, static_cast<DWORD>(startDocData_.size()), startDocData_.data());
  DeliverRenderData(builder);
  return 1;
}

}  // namespace Qvpf
