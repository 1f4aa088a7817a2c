/*
 * Turns each injection event into the combined output of an ordered list of invocations.
 * OnInjection first refreshes the context fields of the invocations, then usually lets each one
 * fill a shared text buffer, which is written out and emptied before the next one runs. Markers
 * surround the output of an event only if something was emitted between them. Page-change state is
 * worked out when a page's setup begins and is used again when it ends, so the events must arrive
 * in document order.
 */
#include "ps/main/functions/psprocserver.h"

#include <algorithm>
#include <new>

#include "ps/main/devicemodelmgrps.h"
#include "ps/main/functions/fittopage.h"
#include "ps/main/oempdev.h"
#include "ps/main/functions/pagechange.h"
#include "ps/main/functions/psinvocations.h"

namespace Qvps {

// Members die in reverse order of declaration, so m_procSets would go before m_invocations.
// Resetting here ends the invocations while the list whose address Init gave them still exists.
RFPSProcServer::~RFPSProcServer() {
  for (auto& invocation : m_invocations) invocation.reset();
}

HRESULT RFPSProcServer::Initialize(IQvpsRenderingSystem* system) {
  const HRESULT hr = RenderingFunction::Initialize(system);
  if (hr != S_OK) return hr;
  // A second call fails here instead of doubling the list, though the base class has by then
  // attached to the system again.
  if (!m_invocations.empty()) return E_FAIL;
  m_invocations.emplace_back(new (std::nothrow) Qvpf::CNupRotation());
  m_invocations.emplace_back(new (std::nothrow) Qvpf::CInterposer());
  m_invocations.emplace_back(new (std::nothrow) Qvpf::CVerticalRotation());
  m_invocations.emplace_back(new (std::nothrow) Qvpf::CFitToPage());
  m_invocations.emplace_back(new (std::nothrow) Qvpf::CDisableFrameNup());
  m_invocations.emplace_back(new (std::nothrow) Qvpf::CImageShift());
  m_invocations.emplace_back(new (std::nothrow) Qvpf::CSignatureImageShift());
  m_invocations.emplace_back(new (std::nothrow) Qvpf::CPaperOrientation());
  m_invocations.emplace_back(new (std::nothrow) Qvpf::CSetImageShiftmmper10());
  m_invocations.emplace_back(new (std::nothrow) Qvpf::CColorBalance());
  m_invocations.emplace_back(new (std::nothrow) Qvpf::CStapleForAFinisher());
  m_invocations.emplace_back(new (std::nothrow) Qvpf::CExcelRotate());
  m_invocations.emplace_back(new (std::nothrow) Qvpf::CDeviceBookletFrame());
  m_invocations.emplace_back(new (std::nothrow) Qvpf::CSeparatorLocations());
  m_invocations.emplace_back(new (std::nothrow) Qvpf::CSignatureAutoFit());
  m_invocations.emplace_back(new (std::nothrow) Qvpf::CWaterMark());
  // An invocation that could not be made is left out; the others serve.
  std::erase(m_invocations, nullptr);
  for (auto& invocation : m_invocations) invocation->Init(m_deviceModel, &m_procSets);
  return S_OK;
}

void RFPSProcServer::WriteBytes(const char* data, size_t size) {
  if (m_system != nullptr && size != 0) m_system->Write(data, static_cast<DWORD>(size));
}

void RFPSProcServer::EmitInsert(std::string& text) {
  if (text.empty()) return;
  if (!m_insertOpen) {
    WriteBytes(Qvpf::kInsertBegin, sizeof(Qvpf::kInsertBegin) - 1);
    m_insertOpen = true;
  }
  // Up to the first NUL, as the text would be read as a C string.
  WriteBytes(text.data(), std::min(text.find('\0'), text.size()));
  text.clear();
}

void RFPSProcServer::PrepareContext(DWORD index) {
  COemPDEVPS* pdev = PluginPdevOf(m_devobj);
  // The plug-in PDEV is handed out at these three points only. At the others the pointer is reset
  // to null, so none is left over from an earlier event.
  const bool givesPdev = index == PSINJECT_ENDSETUP || index == PSINJECT_ENDPAGESETUP || index == PSINJECT_SHOWPAGE;
  for (auto& invocation : m_invocations) {
    invocation->m_deviceModel = m_deviceModel;
    if (m_publicDevmode != nullptr) {
      invocation->m_landscape = m_publicDevmode->dmOrientation == DMORIENT_LANDSCAPE;
      invocation->m_paperLength = m_publicDevmode->dmPaperLength;
      invocation->m_paperWidth = m_publicDevmode->dmPaperWidth;
    }
    invocation->m_oemPdev = givesPdev ? pdev : nullptr;
    if (index == PSINJECT_ENDSETUP && pdev != nullptr) invocation->m_imageableArea = pdev->m_margins;
  }
}

void RFPSProcServer::DetectPageChange() {
  m_previous = m_current;
  m_previousSlot = m_currentSlot;
  if (m_publicDevmode != nullptr) m_current = *m_publicDevmode;
  if (m_deviceModel == nullptr || m_deviceModel->GetOptionString("InputSlot", m_currentSlot) != S_OK)
    m_currentSlot.clear();
  // The first page counts as a change whatever its settings, since m_previous is still blank.
  // Pages per sheet and the n-up rotation are settled here once and kept for the later pages.
  if (m_pageCount == 0) {
    m_pageCount = 1;
    m_pagesSinceChange = 1;
    m_pageChanged = true;
    int32_t perSheet = 0;
    if (m_deviceModel != nullptr && m_deviceModel->GetOptionInt("%PagePerSheet", perSheet) == S_OK)
      m_pagesPerSheet = perSheet;
    m_nupRotation = (m_pagesPerSheet == 2 || m_pagesPerSheet == 6) && m_current.dmOrientation == DMORIENT_PORTRAIT;
  } else {
    // With two pages per sheet, page 1 leaves the count at 1, page 2 raises it to 2, and page 3
    // finds 2 == 2 and starts a new group at 1. If the option could not be read, m_pagesPerSheet
    // stays 0, which the count never equals.
    m_pageChanged = PaperOrDuplexDiffer(m_current, m_previous) || m_currentSlot != m_previousSlot ||
                    m_pagesSinceChange == m_pagesPerSheet;
    if (m_pageChanged) m_pagesSinceChange = 0;
    ++m_pageCount;
    ++m_pagesSinceChange;
  }
  COemPDEVPS* pdev = PluginPdevOf(m_devobj);
  for (auto& invocation : m_invocations) {
    invocation->m_nupRotation = m_nupRotation;
    if (pdev != nullptr) invocation->m_imageableArea = pdev->m_margins;
  }
}

template <typename Slot>
void RFPSProcServer::EmitEach(Slot slot) {
  for (auto& invocation : m_invocations) {
    slot(*invocation, m_text);
    EmitInsert(m_text);
  }
}

HRESULT RFPSProcServer::OnInjection(DWORD index) {
  m_insertOpen = false;
  m_text.clear();
  PrepareContext(index);
  switch (index) {
    case PSINJECT_DOCSUPPLIEDRES:
      // These lines continue the document's resource comment, so they go out bare, without the
      // insert markers.
      for (const std::string& name : m_procSets) WriteString("%%+ procset " + name + "\r\n");
      break;
    case PSINJECT_BEGINDEFAULTS:
      EmitEach([](Qvpf::CInvocation& i, std::string& t) { i.OnBeginDefaults(t); });
      break;
    case PSINJECT_ENDPROLOG: {
      // The texts are collected before anything is written, because the dictionary is opened only
      // if m_procSets has entries; without them the collected text is dropped.
      std::string collected;
      for (auto& invocation : m_invocations) invocation->OnEndProlog(collected);
      if (!m_procSets.empty()) {
        // The dup leaves one reference for begin, which makes the dictionary current, and one for
        // put, which stores it in userdict. The "end" below takes it off the dictionary stack
        // again.
        std::string dictionary = "userdict /OEMPluginDict 100 dict dup begin put\r\n";
        EmitInsert(dictionary);
        EmitInsert(collected);
        WriteBytes("end\r\n", 5);
      }
      break;
    }
    case PSINJECT_BEGINSETUP: {
      std::string jobType;
      // This changes the public DEVMODE itself, not a copy, and does so before the invocations
      // run.
      if (m_deviceModel != nullptr && m_deviceModel->GetOptionString("JobType", jobType) == S_OK && jobType == "Fax" &&
          m_publicDevmode != nullptr)
        m_publicDevmode->dmCopies = 1;
      EmitEach([](Qvpf::CInvocation& i, std::string& t) { i.OnBeginSetup(t); });
      break;
    }
    case PSINJECT_ENDSETUP:
      EmitEach([](Qvpf::CInvocation& i, std::string& t) { i.OnEndSetup(t); });
      break;
    case PSINJECT_BEGINPAGESETUP:
      DetectPageChange();
      if (m_pageChanged) EmitEach([](Qvpf::CInvocation& i, std::string& t) { i.OnPageChangedBegin(t); });
      EmitEach([](Qvpf::CInvocation& i, std::string& t) { i.OnBeginPageSetup(t); });
      break;
    case PSINJECT_ENDPAGESETUP:
      if (m_pageChanged) EmitEach([](Qvpf::CInvocation& i, std::string& t) { i.OnPageChangedEnd(t); });
      EmitEach([](Qvpf::CInvocation& i, std::string& t) { i.OnEndPageSetup(t); });
      break;
    case PSINJECT_SHOWPAGE:
      EmitEach([](Qvpf::CInvocation& i, std::string& t) { i.OnShowPage(t); });
      break;
    default:
      break;
  }
  if (m_insertOpen) WriteBytes(Qvpf::kInsertEnd, sizeof(Qvpf::kInsertEnd) - 1);
  return S_OK;
}

}  // namespace Qvps
