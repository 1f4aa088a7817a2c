/*
 * Writes the job header straight to the spooler and later the matching trailer through the
 * rendering system. Initialize turns two settings into flags, the late begin-of-stream event
 * writes the header and notes its success, and the end of the stream looks at all three flags
 * before it writes the trailer.
 */
#include "ps/main/functions/jclhandler.h"

#include <cstring>
#include <string>

#include "jobheader/jclmaker.h"
#include "ps/main/devicemodelmgrps.h"
#include "ps/main/functions/zpifmaker.h"

namespace Qvps {

HRESULT JclHandler::Initialize(IQvpsRenderingSystem* system) {
  const HRESULT hr = RenderingFunction::Initialize(system);
  if (hr != S_OK) return hr;
  char option[64] = {};
  if (!GetFeatureSetting("%OutputFormat", option, sizeof(option))) return E_FAIL;
  m_noJobControl = std::strcmp(option, "EPS") == 0 || std::strcmp(option, "Archive") == 0 ? 1 : 0;
  if (!GetFeatureSetting("%CtrlDAfter", option, sizeof(option))) return E_FAIL;
  // A value other than "False" suppresses the trailer; a failed read fails the whole
  // initialization instead.
  m_noTrailer = std::strcmp(option, "False") != 0 ? 1 : 0;
  return S_OK;
}

HRESULT JclHandler::OnBeginStreamLate() {
  if (m_noJobControl || m_headerWritten) return S_OK;
  const HRESULT hr = Attach(m_system);
  if (hr != S_OK) return hr;
  std::string text;
  // The special-pages ticket goes in front of the header.
  if (Qvpf::SupportsSpecialPagesTicket(m_deviceModel)) Qvpf::CZPIFMaker(m_deviceModel, m_jobInfo).MakeHeader(text);
  Qvpf::CJclMaker maker(m_deviceModel, m_jobInfo, Qvpf::kJclDialectPjlAttributes);
  maker.ReadPdlKind();
  maker.MakeHeader(text);
  // The flag is set only after a successful write. A failed one still returns S_OK, so the job
  // goes on, but OnEndStream then leaves out the trailer.
  if (!text.empty() && m_system->WriteToSpooler(text.data(), static_cast<DWORD>(text.size())) == S_OK)
    m_headerWritten = 1;
  return S_OK;
}

HRESULT JclHandler::OnEndStream() {
  if (m_noJobControl || m_noTrailer || !m_headerWritten) return S_OK;
  std::string text;
  Qvpf::CJclMaker maker(m_deviceModel, m_jobInfo, Qvpf::kJclDialectPjlAttributes);
  maker.ReadPdlKind();
  maker.MakeTrailer(text);
  if (!text.empty()) m_system->Write(text.data(), static_cast<DWORD>(text.size()));
  return S_OK;
}

}  // namespace Qvps
