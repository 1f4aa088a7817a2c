/*
 * Connects a rendering function to its rendering system and gives it event handlers that do
 * nothing by default. Initialize calls the virtual Attach, which fetches the handles and objects
 * the helpers depend on. WriteString returns false while there is no system, and GetFeatureSetting
 * while there is no device model.
 */
#include "ps/main/functions/renderingfunction.h"

#include <cstring>

#include "framework/plugin/psmodulecontext.h"
#include "framework/plugin/pstrace.h"
#include "ps/main/devicemodelmgrps.h"

namespace Qvps {

HRESULT RenderingFunction::Initialize(IQvpsRenderingSystem* system) {
  if (system == nullptr) return E_INVALIDARG;
  // A repeated call only warns and then attaches again, so the function can move to another
  // system.
  if (m_initialized) DebugTrace(kTraceWarn, __FILE__, __LINE__, __func__, "Function is already initialized.\n");
  const HRESULT hr = Attach(system);
  if (hr != S_OK) return hr;
  m_initialized = 1;
  return S_OK;
}

HRESULT RenderingFunction::Attach(IQvpsRenderingSystem* system) {
  if (system == nullptr) return E_INVALIDARG;
  m_system = system;
  m_printer = nullptr;
  m_publicDevmode = nullptr;
  m_jobInfo = nullptr;
  system->GetPrinterHandle(&m_printer);
  system->GetPublicDevmode(&m_publicDevmode);
  system->GetJobAttributes(&m_jobInfo);
  // The printer, DEVMODE and job information are required. The results of the next two calls are
  // not checked, so a successful attach can still leave m_deviceModel null, and its users test for
  // that.
  if (m_printer != nullptr && m_publicDevmode != nullptr && m_jobInfo != nullptr) {
    system->GetDevObj(&m_devobj);
    system->GetDeviceModel(&m_deviceModel);
    return S_OK;
  }
  DebugTrace(kTraceWarn, __FILE__, __LINE__, __func__, "Function initialization failed.\n");
  m_system = nullptr;
  m_printer = nullptr;
  return E_FAIL;
}

HRESULT RenderingFunction::OnStartDoc(const WCHAR*, DWORD) { return S_OK; }
HRESULT RenderingFunction::OnEndDoc() { return S_OK; }
HRESULT RenderingFunction::OnBeginStream() { return S_OK; }
HRESULT RenderingFunction::OnEndStream() { return S_OK; }
HRESULT RenderingFunction::OnBeginStreamSecond() { return S_OK; }
HRESULT RenderingFunction::OnEndStreamFirst() { return S_OK; }
HRESULT RenderingFunction::OnBeginStreamLate() { return S_OK; }
HRESULT RenderingFunction::OnEndStreamLate() { return S_OK; }
HRESULT RenderingFunction::OnInjection(DWORD) { return S_OK; }
HRESULT RenderingFunction::Reserved() { return E_NOTIMPL; }

bool RenderingFunction::WriteString(const std::string& text) {
  if (m_system == nullptr) return false;
  return m_system->Write(text.data(), static_cast<DWORD>(text.size())) == S_OK;
}

bool RenderingFunction::GetFeatureSetting(const char* feature, char* output, size_t size) {
  if (feature == nullptr || output == nullptr || m_deviceModel == nullptr) return false;
  const size_t nameLength = std::strlen(feature);
  // A name of 61 characters passes, as 61 + 2 = 63, and leaves room for the two terminators in the
  // zeroed buffer.
  if (nameLength + 2 > 63) {
    DebugTrace(kTraceError, __FILE__, __LINE__, __func__, "pszFeature length too long.");
    return false;
  }
  // The request: the name and a second terminator.
  char request[64] = {};
  std::memcpy(request, feature, nameLength);
  const char* option = nullptr;
  if (FAILED(m_deviceModel->GetOption(request, &option)) || option == nullptr) return false;
  DWORD length = 0;
  // Without a buffer this call serves only to get the length, which is checked before the second
  // call fills m_work.
  Qvpf::BuildCoreFeatureRequest(request, nullptr, &length, option);
  // Both names and their three terminators must fit the working buffer.
  if (static_cast<size_t>(length) + 3 > sizeof(m_work)) return false;
  Qvpf::BuildCoreFeatureRequest(request, m_work, &length, option);
  // The pair whose name is the feature gives the option.
  if (std::strcmp(m_work, request) != 0) return false;
  // For "PageSize" the name takes 8 bytes and its terminator one, so the option starts at m_work +
  // 9.
  const char* answer = m_work + nameLength + 1;
  const size_t answerLength = std::strlen(answer);
  if (answerLength + 1 > size) return false;
  std::memcpy(output, answer, answerLength + 1);
  return true;
}

}  // namespace Qvps
