// The identifier pairs: seven table-driven adapters, each mapping two
// identifiers onto the options of one feature (usually whether a function
// is on, and which variant is used). Values are read through the table;
// each class writes by a rule of its own, so that setting one identifier of
// the pair does not undo what the other says.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ui/settingsif/ddmadpt_multiids.h"

namespace Qvpf {

// A class's constant table, as the factory hands it to the adapter.
struct DdmMultiIdTable {
  const DdmMultiIdRecord* record;
  const DdmMultiIdRow* rows;
  size_t rowCount;
};

// "OffsetStacking": 331 (per set or per job), 474 (per page or per collated
// set, only while 331 is 0).
class CDdmAdpt_OffsetCatch : public CDdmAdpt_MultiIDs {
 public:
  using CDdmAdpt_MultiIDs::CDdmAdpt_MultiIDs;
  static const DdmMultiIdTable kTable;
  HRESULT SetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t value) override;
};

// "WatermarkOptions": 1287 (transparent), 1338 (behind the page).
class CDdmAdpt_WatermarkOptions : public CDdmAdpt_MultiIDs {
 public:
  using CDdmAdpt_MultiIDs::CDdmAdpt_MultiIDs;
  static const DdmMultiIdTable kTable;
  HRESULT SetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t value) override;
};

// "AccountingSystem": 5203 (accounting on), 5186 (by the accounting tool).
class CDdmAdpt_EnableZRN : public CDdmAdpt_MultiIDs {
 public:
  using CDdmAdpt_MultiIDs::CDdmAdpt_MultiIDs;
  static const DdmMultiIdTable kTable;
  HRESULT SetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t value) override;
};

// "FoldingType": 448 (the kind of fold), 450 (the side of a single fold, 0
// inside or 1 outside). Each single-fold kind has its inside and its
// outside row, one after the other.
class CDdmAdpt_FoldingType : public CDdmAdpt_MultiIDs {
 public:
  using CDdmAdpt_MultiIDs::CDdmAdpt_MultiIDs;
  static const DdmMultiIdTable kTable;
  HRESULT SetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t value) override;

 private:
  // The option of the single-fold `kind` on `side`; null for a kind without
  // its two rows or a side other than 0 and 1.
  static const char* SingleFold(int32_t kind, int32_t side);
};

// "ProfileInputImage": 1304 (a profile is used), 1305 (from the monitor, 1,
// or a file, 0).
class CDdmAdpt_ProfileInputImage : public CDdmAdpt_MultiIDs {
 public:
  using CDdmAdpt_MultiIDs::CDdmAdpt_MultiIDs;
  static const DdmMultiIdTable kTable;
  HRESULT SetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t value) override;
};

// "SeparatorOptions": 1313 (separators on), 441 (printed).
class CDdmAdpt_SeparatorOptions : public CDdmAdpt_MultiIDs {
 public:
  using CDdmAdpt_MultiIDs::CDdmAdpt_MultiIDs;
  static const DdmMultiIdTable kTable;
  HRESULT SetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t value) override;
};

// "CenterMargin": 1291 (on), 1292 (automatic).
class CDdmAdpt_CenterMargin : public CDdmAdpt_MultiIDs {
 public:
  using CDdmAdpt_MultiIDs::CDdmAdpt_MultiIDs;
  static const DdmMultiIdTable kTable;
  HRESULT SetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t value) override;
};

}  // namespace Qvpf
