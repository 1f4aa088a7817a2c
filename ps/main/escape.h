// The rendering plug-in's answers to the private escapes of the document
// events: the query escape, the start-of-document notice, the render data,
// the hand-over job's file name, the watermark chunks and the settings
// block. A code not handled here answers 0 and goes to the core.
#pragma once

#include "platform/win32.h"
#include "platform/prcomoem.h"

namespace Qvps {
class COemPDEVPS;
}

namespace Qvpf {

class CEscapeBase {
 public:
  CEscapeBase() = default;
  virtual ~CEscapeBase() = default;
  CEscapeBase(const CEscapeBase&) = delete;
  CEscapeBase& operator=(const CEscapeBase&) = delete;

  // 0 (the core's) for a surface without a plug-in PDEV and for a code not
  // handled; otherwise the handler's answer (0xFFFFFFFF on failure).
  virtual ULONG Dispatch(SURFOBJ* surface, ULONG code, ULONG inSize, PVOID in, ULONG outSize, PVOID out);
  virtual ULONG QuerySupport(ULONG inSize, const void* in);
  virtual ULONG OnSettingsBlock(Qvps::COemPDEVPS& pdev, ULONG inSize, const BYTE* in);
  virtual ULONG OnRenderData(Qvps::COemPDEVPS& pdev, ULONG inSize, const BYTE* in);
  virtual ULONG OnQuery(Qvps::COemPDEVPS& pdev, PDEVOBJ devobj, ULONG inSize, const BYTE* in, ULONG outSize,
                        BYTE* out);
  virtual ULONG OnStartDocNotice(Qvps::COemPDEVPS& pdev, ULONG inSize, const BYTE* in);
  virtual ULONG OnJobInfoFileName(Qvps::COemPDEVPS& pdev, ULONG inSize, const BYTE* in);
  // Answers 0 here: the core handles the code.
  virtual ULONG OnWatermarkPostScript(Qvps::COemPDEVPS& pdev, ULONG inSize, const BYTE* in);
  // Whether `code` is in the list ended by 0.
  virtual bool IsCodeInList(ULONG code, const ULONG* list);
};

class CEscapePS : public CEscapeBase {
 public:
  ULONG QuerySupport(ULONG inSize, const void* in) override;
  ULONG OnWatermarkPostScript(Qvps::COemPDEVPS& pdev, ULONG inSize, const BYTE* in) override;
};

}  // namespace Qvpf
