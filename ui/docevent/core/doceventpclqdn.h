// The document-event object of a printer on the Unidrv core (PCL and QDN
// printers). Watermarks and header and footer text are drawn by the plug-in
// itself with GDI on the job's device context at the end of each page and
// once more at the end of the document, each drawing announced to and shaped
// by the printer's Unidrv renderer through its private escapes; the
// renderer's per-document blocks travel back to it in the render data.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "ui/docevent/core/doceventobject.h"
#include "ui/docevent/headerfooter/headerfootercontext.h"
#include "ui/docevent/overlay/overlaygeometry.h"

namespace Qvpf {

// The Unidrv renderer's escapes (beyond the header and footer ones).
inline constexpr uint32_t kWatermarkBracketEscape = 0x5003;
inline constexpr uint32_t kRendererJobBlockQueryEscape = 0x5028;
inline constexpr uint32_t kVsbDataQueryEscape = 0x502E;
inline constexpr uint32_t kStartDocDataQueryEscape = 0x5034;
inline constexpr uint32_t kExtraPageEscape = 0x5044;

// The render-data record that hands the renderer's start-of-document data
// back to it.
inline constexpr uint32_t kRecordStartDocData = 0x2009;

class CDocEventPCLQDN : public CDocEvent {
 public:
  explicit CDocEventPCLQDN(HANDLE printer) : CDocEvent(printer, 3) {}
  ~CDocEventPCLQDN() override;

  int OnResetDCPost(ULONG inSize, PVOID in, ULONG outSize, PVOID out) override;
  int OnStartDocPre(ULONG inSize, PVOID in, ULONG outSize, PVOID out) override;
  int OnStartDocPost(ULONG inSize, PVOID in, ULONG outSize, PVOID out) override;
  int OnEndPage(ULONG inSize, PVOID in, ULONG outSize, PVOID out) override;
  int OnEndDocPre(ULONG inSize, PVOID in, ULONG outSize, PVOID out) override;
  void FindOemDevmode() override;
  WORD GetOemDevmodeOffset(const DEVMODEW* devmode) override;
  int SendRenderData() override;
  int GetDevmodeQuerySelector() override { return 3; }

  // The page routine: phase 0 at the end of a page, 1 at the end of the
  // document.
  int RunPageRoutine(int phase);

  // Inspection.
  HeaderFooterContext* HeaderFooter() const { return headerFooter_.get(); }
  const std::vector<BYTE>& VsbData() const { return vsbData_; }
  const std::vector<BYTE>& StartDocData() const { return startDocData_; }
  const std::array<BYTE, 12>& RendererJobBlock() const { return rendererJobBlock_; }

 private:
  HeaderFooterContext* MakeHeaderFooter();
  void RefreshHeaderFooter();
  int DrawWatermark(const PageOverlayReply& reply);
  bool BeginExtraPage();
  void EndExtraPage();
  RendererEscape EscapeFunction();

  std::unique_ptr<HeaderFooterContext> headerFooter_;
  std::array<BYTE, 12> rendererJobBlock_{};
  std::vector<BYTE> vsbData_;
  std::vector<BYTE> startDocData_;
  // Set while the page routine runs: the events of its own extra page do
  // not run it again.
  bool inPageRoutine_ = false;
};

}  // namespace Qvpf
