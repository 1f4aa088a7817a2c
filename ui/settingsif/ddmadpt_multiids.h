// The table-driven adapter: up to three identifiers over the options of one
// feature, each row of the table an option and the value it stands for
// under each identifier. The concrete adapters are its tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ui/settingsif/ddmadapter.h"

namespace Qvpf {

struct DdmMultiIdRecord {
  const char* feature;
  uint16_t firstId;   // 0 = none
  uint16_t secondId;  // 0 = none
  uint16_t thirdId;   // 0 = none
};

struct DdmMultiIdRow {
  const char* option;
  int32_t firstValue;
  int32_t secondValue;
  int32_t thirdValue;
};

class CDdmAdpt_MultiIDs : public CDdmAdapter {
 public:
  CDdmAdpt_MultiIDs(CDeviceModelMgrDdm* manager, DdmDataType dataType, int32_t byteSize);

  // The identifier record and the rows (constant tables, not owned).
  void SetTable(const DdmMultiIdRecord* record, const DdmMultiIdRow* rows, size_t rowCount);

  // The option of the first row whose value in the identifier's column is
  // `value`.
  HRESULT SetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t value) override;
  // The identifier's column of the first row whose option is current.
  HRESULT GetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t* value) override;
  void GetFeatureIds(std::vector<uint16_t>& ids) override;
  // The identifier's column in row order, each value once.
  bool EnumValues(WORD id, std::vector<int32_t>& values) override;

 private:
  // 0, 1 or 2 for the first, second or third identifier; -1 for none.
  int Column(WORD id) const;
  static int32_t Value(const DdmMultiIdRow& row, int column);

  const DdmMultiIdRecord* m_record = nullptr;
  const DdmMultiIdRow* m_rows = nullptr;
  size_t m_rowCount = 0;
};

}  // namespace Qvpf
