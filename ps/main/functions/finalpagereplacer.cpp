/*
 * Wraps the setup of a page that starts a new group in two PostScript fragments. The
 * begin-page-setup injection decides and remembers the outcome in m_pageChanged, which the
 * end-page-setup injection relies on, so the two must arrive in that order.
 */
#include "ps/main/functions/finalpagereplacer.h"

#include "ps/main/devicemodelmgrps.h"
#include "ps/main/functions/invocation.h"
#include "ps/main/functions/pagechange.h"

namespace Qvps {

// Runs finalpage, then puts an empty procedure in its place. If the dictionary holding it is
// read-only, the current one shadows it and a flag marks that.
const char CFinalPageReplacer::kSuspendText[] =
    "/finalpage where\n{\ndup\nwcheck\n{\nfinalpage\ndup dup\n/finalpage get\n/qvreplacedfinalpage exch "
    "put\n/finalpage {} put\n}\n{\npop\ncurrentdict\nwcheck\n{\nfinalpage\ncurrentdict "
    "dup\n/qvoverwritefinalpageflag {} put\n/finalpage {} put\n}if\n}ifelse\n}if\n";

// Undoes whichever of the two ways was taken, told apart by the name left behind.
const char CFinalPageReplacer::kRestoreText[] =
    "/qvoverwritefinalpageflag where\n{\ndup\n/qvoverwritefinalpageflag undef\n/finalpage undef\n}if\n"
    "/qvreplacedfinalpage where\n{\ndup dup\n/qvreplacedfinalpage get\n/finalpage exch put\n/qvreplacedfinalpage "
    "undef\n}if\n";

// With 2 pages per sheet, the counter is 1 after page one and 2 after page two, so page three is a
// change. An unread option leaves 0, which the counter no longer equals after page one.
bool CFinalPageReplacer::DetectPageChange() {
  m_pageChanged = false;
  std::string slot;
  if (m_deviceModel == nullptr || m_deviceModel->GetOptionString("InputSlot", slot) != S_OK) slot.clear();
  const DEVMODEW current = m_publicDevmode != nullptr ? *m_publicDevmode : DEVMODEW{};
  if (m_pageCount == 0) {
    // The first page of a document never counts as a change.
    int32_t perSheet = 0;
    if (m_deviceModel != nullptr && m_deviceModel->GetOptionInt("%PagePerSheet", perSheet) == S_OK)
      m_pagesPerSheet = perSheet;
  } else if (PaperOrDuplexDiffer(current, m_saved) || slot != m_savedSlot || m_pagesSinceChange == m_pagesPerSheet) {
    m_pageChanged = true;
    m_pagesSinceChange = 0;
  }
  ++m_pageCount;
  ++m_pagesSinceChange;
  m_saved = current;
  m_savedSlot = slot;
  return m_pageChanged;
}

void CFinalPageReplacer::WriteMarked(const char* text, size_t size) {
  if (m_system == nullptr) return;
  m_system->Write(Qvpf::kInsertBegin, sizeof(Qvpf::kInsertBegin) - 1);
  m_system->Write(text, static_cast<DWORD>(size));
  m_system->Write(Qvpf::kInsertEnd, sizeof(Qvpf::kInsertEnd) - 1);
}

HRESULT CFinalPageReplacer::OnInjection(DWORD index) {
  if (index == PSINJECT_BEGINPAGESETUP) {
    if (DetectPageChange()) WriteMarked(kSuspendText, sizeof(kSuspendText) - 1);
  } else if (index == PSINJECT_ENDPAGESETUP && m_pageChanged) {
    WriteMarked(kRestoreText, sizeof(kRestoreText) - 1);
  }
  return S_OK;
}

}  // namespace Qvps
