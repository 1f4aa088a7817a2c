/*
 * Converts between the stored trim width and the shown one on every read, write and range query,
 * with GetMaxTrimWidth used in both directions.
 */
#include "ui/dialogs/trimmer/dspinfo_trimwidth.h"

#include "framework/datamgr/idatamgr.h"
#include "ui/dialogs/trimmer/maxtrimwidth.h"

namespace Qvpf {

bool CDspInfo_TrimWidth::ReadValue() {
  if (m_dataMgr == nullptr) return false;
  int32_t stored = 0;
  if (FAILED(m_dataMgr->GetOptionInt(m_feature, stored))) stored = 0;
  const int32_t shown = GetMaxTrimWidth(stored, m_dataMgr);
  if (shown == GetValue()) return false;
  SetValue(shown);
  return true;
}

bool CDspInfo_TrimWidth::WriteValue() {
  if (m_dataMgr == nullptr) return false;
  int32_t longEdge = 0;
  if (!GetTrimLongEdge(m_dataMgr, longEdge)) return false;
  int32_t stored = 0;
  if (FAILED(m_dataMgr->GetOptionInt(m_feature, stored))) stored = 0;
  // Compared in shown form, so a value the user did not change causes no write.
  if (GetMaxTrimWidth(stored, m_dataMgr) == GetValue()) return false;
  m_dataMgr->SetOptionInt(m_feature, GetMaxTrimWidth(GetValue(), m_dataMgr));
  return true;
}

// Subtracting turns the range round: with half a long edge of 1485, a stored minimum of 20 becomes
// a shown maximum of 1465.
int32_t CDspInfo_TrimWidth::GetMaxValue() { return GetMaxTrimWidth(CDspInfo_Value::GetMinValue(), m_dataMgr); }

int32_t CDspInfo_TrimWidth::GetMinValue() { return GetMaxTrimWidth(CDspInfo_Value::GetMaxValue(), m_dataMgr); }

}  // namespace Qvpf
