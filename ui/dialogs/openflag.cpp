/*
 * Writes the flag's feature as "True" or "False"; the destructor lowers an UntilDeleted flag only,
 * so an UntilClosed one needs its own Lower call.
 */
#include "ui/dialogs/openflag.h"

#include "framework/datamgr/idatamgr.h"

namespace Qvpf {

COpenFlag::~COpenFlag() {
  if (m_life == Life::UntilDeleted) Lower();
}

void COpenFlag::Raise() {
  if (m_dataMgr != nullptr) m_dataMgr->SetOptionString(m_feature, "True");
}

void COpenFlag::Lower() {
  if (m_dataMgr != nullptr) m_dataMgr->SetOptionString(m_feature, "False");
}

}  // namespace Qvpf
