/*
 * Translates numeric identifiers to and from the options of one feature by searching a table.
 * SetTable has to come first: until then reads, writes and listings fail and no identifier is
 * reported. Writing searches the rows by value and reading searches them by option text; both stop
 * at the first match, so row order decides between duplicates.
 */
#include "ui/settingsif/ddmadpt_multiids.h"

#include <algorithm>
#include <cstring>

#include "ui/settingsif/devicemodelmgrddm.h"

namespace Qvpf {

CDdmAdpt_MultiIDs::CDdmAdpt_MultiIDs(CDeviceModelMgrDdm* manager, DdmDataType dataType, int32_t byteSize)
    : CDdmAdapter(manager, dataType, byteSize) {}

// Only the pointers are kept, so both tables have to outlive the adapter.
void CDdmAdpt_MultiIDs::SetTable(const DdmMultiIdRecord* record, const DdmMultiIdRow* rows, size_t rowCount) {
  m_record = record;
  m_rows = rows;
  m_rowCount = rowCount;
}

int CDdmAdpt_MultiIDs::Column(WORD id) const {
  // An unused slot holds 0, so identifier 0 is refused before it could match one.
  if (m_record == nullptr || id == 0) return -1;
  if (id == m_record->firstId) return 0;
  if (id == m_record->secondId) return 1;
  if (id == m_record->thirdId) return 2;
  return -1;
}

// Any column but 0 and 1 yields the third value, so callers rule out -1 first.
int32_t CDdmAdpt_MultiIDs::Value(const DdmMultiIdRow& row, int column) {
  return column == 0 ? row.firstValue : column == 1 ? row.secondValue : row.thirdValue;
}

HRESULT CDdmAdpt_MultiIDs::SetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t value) {
  if (m_record == nullptr || m_rows == nullptr || m_rowCount == 0 || id == 0) return E_FAIL;
  for (size_t i = 0; i < m_rowCount; ++i) {
    const DdmMultiIdRow& row = m_rows[i];
    // With the rows A = 1 and B = 1 under the first identifier, writing 1 selects A.
    if ((id == m_record->firstId && value == row.firstValue) ||
        (id == m_record->secondId && value == row.secondValue) ||
        (id == m_record->thirdId && value == row.thirdValue))
      return Manager()->SetOptionInDevmode(devmode, devmodeSize, m_record->feature, row.option);
  }
  return E_FAIL;
}

HRESULT CDdmAdpt_MultiIDs::GetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t* value) {
  if (m_record == nullptr || m_rows == nullptr || m_rowCount == 0 || value == nullptr) return E_FAIL;
  const char* option = nullptr;
  if (FAILED(Manager()->GetOptionFromDevmode(devmode, devmodeSize, m_record->feature, &option)) || option == nullptr ||
      *option == '\0')
    return E_FAIL;
  const int column = Column(id);
  if (column < 0) return E_FAIL;
  for (size_t i = 0; i < m_rowCount; ++i) {
    if (std::strcmp(m_rows[i].option, option) == 0) {
      *value = Value(m_rows[i], column);
      return S_OK;
    }
  }
  return E_FAIL;
}

void CDdmAdpt_MultiIDs::GetFeatureIds(std::vector<uint16_t>& ids) {
  if (m_record == nullptr) return;
  ids.push_back(m_record->firstId);
  if (m_record->secondId != 0) ids.push_back(m_record->secondId);
  if (m_record->thirdId != 0) ids.push_back(m_record->thirdId);
}

bool CDdmAdpt_MultiIDs::EnumValues(WORD id, std::vector<int32_t>& values) {
  if (m_record == nullptr || m_rows == nullptr || m_rowCount == 0) return false;
  const int column = Column(id);
  if (column < 0) return false;
  bool appended = false;
  for (size_t i = 0; i < m_rowCount; ++i) {
    const int32_t value = Value(m_rows[i], column);
    // Values already in the caller's vector count as duplicates too, and the result is true only
    // if something was added: a column 1, 1, 2 adds 1 and 2 to an empty vector.
    if (std::find(values.begin(), values.end(), value) != values.end()) continue;
    values.push_back(value);
    appended = true;
  }
  return appended;
}

}  // namespace Qvpf
