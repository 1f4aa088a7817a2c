#include "ps/main/hooks.h"

#include "ps/main/escape.h"
#include "ps/main/functions/functioncontainer.h"
#include "ps/main/renderingsystem.h"

namespace Qvps {

PDEVOBJ DevObjOfSurface(SURFOBJ* surface) {
  if (surface == nullptr) return nullptr;
  return static_cast<PDEVOBJ>(surface->dhpdev);
}

BOOL HookDrvStartDoc(SURFOBJ* surface, LPWSTR documentName, DWORD jobId) {
  PDEVOBJ devobj = DevObjOfSurface(surface);
  COemPDEVPS* pdev = PluginPdevOf(devobj);
  if (pdev == nullptr || pdev->m_system == nullptr) return FALSE;
  try {
    if (!pdev->m_system->OEMStartDoc(devobj, documentName, jobId)) return FALSE;
  } catch (const std::exception&) {
    return FALSE;
  }
  return pdev->m_coreStartDoc != nullptr ? pdev->m_coreStartDoc(surface, documentName, jobId) : TRUE;
}

BOOL HookDrvSendPage(SURFOBJ* surface) {
  PDEVOBJ devobj = DevObjOfSurface(surface);
  COemPDEVPS* pdev = PluginPdevOf(devobj);
  if (pdev == nullptr || pdev->m_system == nullptr) return FALSE;
  if (pdev->GetDocumentInfo() != nullptr) {
    pdev->m_system->SetCurrentDevObj(devobj);
    // A held job that cannot reach the spooler fails its page.
    if (!pdev->m_system->FlushHeldStream(devobj)) return FALSE;
  }
  return pdev->m_coreSendPage != nullptr ? pdev->m_coreSendPage(surface) : TRUE;
}

ULONG HookDrvEscape(SURFOBJ* surface, ULONG escape, ULONG inputSize, PVOID input, ULONG outputSize, PVOID output) {
  COemPDEVPS* pdev = PluginPdevOf(DevObjOfSurface(surface));
  if (pdev == nullptr) return 0;
  Qvpf::CEscapePS handler;
  if (const ULONG answer = handler.Dispatch(surface, escape, inputSize, input, outputSize, output); answer != 0)
    return answer;
  return pdev->m_coreEscape != nullptr ? pdev->m_coreEscape(surface, escape, inputSize, input, outputSize, output)
                                       : 0;
}

BOOL HookDrvEndDoc(SURFOBJ* surface, FLONG flags) {
  PDEVOBJ devobj = DevObjOfSurface(surface);
  COemPDEVPS* pdev = PluginPdevOf(devobj);
  if (pdev == nullptr || pdev->m_system == nullptr) return FALSE;
  pdev->m_handOverWriter.reset();
  DocumentInfoPS* document = pdev->GetDocumentInfo();
  // The hand-over job writes nothing, and ends here.
  if (document == nullptr || pdev->m_handOver == 1) return FALSE;
  PluginRenderingSystem& system = *pdev->m_system;
  system.SetCurrentDevObj(devobj);
  try {
    // A document that sent no page still writes what it holds, and one
    // whose job information never came completes it from its model, so
    // that the end of the job reaches the spooler.
    if (!system.FlushHeldStream(devobj)) return FALSE;
    system.CompleteJobInformation(devobj, *document);
  } catch (const std::exception&) {
    return FALSE;
  }
  if (pdev->m_functions != nullptr && pdev->m_functions->Notify(kRfEndDoc, nullptr) == S_OK)
    document->documentEnded = 1;
  return pdev->m_coreEndDoc != nullptr ? pdev->m_coreEndDoc(surface, flags) : TRUE;
}

}  // namespace Qvps
