// The procedure-set server: the sixteen PostScript invocations at every
// injection point, their texts between the plug-in's insert markers, the
// plug-in's dictionary at the end of the prolog, the procedure sets in the
// document's resource comments and the page-group detection.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ps/main/functions/invocation.h"
#include "ps/main/functions/renderingfunction.h"

namespace Qvps {

class RFPSProcServer : public RenderingFunction {
 public:
  RFPSProcServer() = default;
  ~RFPSProcServer() override;

  HRESULT Initialize(IQvpsRenderingSystem* system) override;
  HRESULT OnInjection(DWORD index) override;

  const std::vector<std::unique_ptr<Qvpf::CInvocation>>& Invocations() const { return m_invocations; }
  const std::vector<std::string>& ProcSets() const { return m_procSets; }
  bool PageChanged() const { return m_pageChanged; }
  bool NupRotation() const { return m_nupRotation; }

 private:
  void EmitInsert(std::string& text);
  // Through the core, without a copy of the text.
  void WriteBytes(const char* data, size_t size);
  void PrepareContext(DWORD index);
  void DetectPageChange();
  // One slot of every invocation, each text emitted as it comes.
  template <typename Slot>
  void EmitEach(Slot slot);

  std::vector<std::unique_ptr<Qvpf::CInvocation>> m_invocations;
  std::vector<std::string> m_procSets;
  bool m_insertOpen = false;
  DEVMODEW m_current = {};
  DEVMODEW m_previous = {};
  std::string m_currentSlot;
  std::string m_previousSlot;
  int32_t m_pageCount = 0;
  int32_t m_pagesSinceChange = 0;
  int32_t m_pagesPerSheet = 0;
  bool m_pageChanged = false;
  bool m_nupRotation = false;
  std::string m_text;
};

}  // namespace Qvps
