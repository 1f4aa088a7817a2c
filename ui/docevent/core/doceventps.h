// The document-event object of a printer on the PostScript core: the
// private section behind the core's private part, the devmode query of the
// PostScript layout, and the per-page work at STARTPAGE.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ui/docevent/core/doceventobject.h"

namespace Qvpf {

class CDocEventPS : public CDocEvent {
 public:
  explicit CDocEventPS(HANDLE printer) : CDocEvent(printer, 1) {}
  ~CDocEventPS() override = default;

  int OnStartDocPre(ULONG inSize, PVOID in, ULONG outSize, PVOID out) override;
  int OnStartPage(ULONG inSize, PVOID in, ULONG outSize, PVOID out) override;
  void FindOemDevmode() override;
  WORD GetOemDevmodeOffset(const DEVMODEW* devmode) override;
  int GetDevmodeQuerySelector() override { return 4; }

  // The page's watermark blocks, each sent to the renderer at its
  // injection point; false when nothing was sent.
  bool SendWatermarkJob(WORD pageIndex);
  // One block in escape records of 65,535 text bytes each.
  void SendWatermarkBlock(WORD injectionPoint, const std::string& block, WORD pageIndex);
  // The devmode paper's imageable area in micrometres (left, lower, right,
  // upper).
  bool GetPaperImageableArea(int32_t box[4]);
  WORD PageIndex() const { return pageIndex_; }

 private:
  WORD pageIndex_ = 0;
  std::unique_ptr<BYTE[]> watermarkBuffer_;
};

}  // namespace Qvpf
