#include "ps/main/functions/faxcoversheet.h"

#include <cstring>

#include "ps/main/oempdev.h"

namespace Qvps {

namespace {

// The cover sheet's text starts behind the record's two size words.
constexpr DWORD kCoverSheetTextOffset = 8;

}  // namespace

HRESULT CDFaxCoverSheet::OnBeginStreamLate() {
  const HRESULT attached = Attach(m_system);
  if (FAILED(attached)) return attached;
  COemPDEVPS* pdev = PluginPdevOf(m_devobj);
  DocumentInfoPS* document = pdev != nullptr ? pdev->GetDocumentInfo() : nullptr;
  if (document == nullptr || !document->coverSheetPending || m_jobInfo == nullptr) return S_OK;
  DWORD size = 0;
  const BYTE* record = m_jobInfo->AuxBuffer(0, &size);
  if (record != nullptr && size > kCoverSheetTextOffset) {
    const BYTE* text = record + kCoverSheetTextOffset;
    const DWORD room = size - kCoverSheetTextOffset;
    const void* end = std::memchr(text, 0, room);
    const DWORD length = end != nullptr ? static_cast<DWORD>(static_cast<const BYTE*>(end) - text) : room;
    if (length > 0) m_system->WriteToSpooler(text, length);
  }
  // Written once: a later document of the PDEV does not send it again.
  document->coverSheetPending = 0;
  return S_OK;
}

}  // namespace Qvps
