/*
 * Describes seven features whose single option is seen from outside as two numeric identifiers,
 * and turns a write to one of them into an option. As both identifiers share one option, each
 * SetInt first looks at the present state, through the option text, its own GetInt or the
 * manager's GetDdmInt, so that the write does not needlessly undo the other half. It then writes
 * an option by name or leaves the choice to CDdmAdpt_MultiIDs::SetInt. The tables reach the
 * classes as their static kTable.
 */
#include "ui/settingsif/ddmadpt_tables.h"

#include <iterator>
#include <string>

#include "ui/settingsif/ddmadpt_options.h"
#include "ui/settingsif/devicemodelmgrddm.h"

namespace Qvpf {

namespace {

constexpr WORD kOffsetId = 331;
constexpr WORD kOffsetPageId = 474;
constexpr WORD kWatermarkBackgroundId = 1338;
constexpr WORD kAccountingId = 5203;
constexpr WORD kAccountingToolId = 5186;
constexpr WORD kFoldKindId = 448;
constexpr WORD kFoldSideId = 450;
// The staple choice of a multiple bi-fold: 2 staples the folded set.
constexpr WORD kFoldStapleId = 465;
constexpr WORD kProfileUsedId = 1304;
constexpr WORD kProfileSourceId = 1305;

// A record names the feature and its two identifiers; each row gives an option with its value
// under the first and the second. "OffsetPerCollate", for one, is 0 under 331 and 2 under 474.
constexpr DdmMultiIdRecord kOffsetRecord = {"OffsetStacking", kOffsetId, kOffsetPageId, 0};
constexpr DdmMultiIdRow kOffsetRows[] = {
    {"None", 0, 0, 0},          {"OffsetPerSet", 2, 0, 0},     {"OffsetPerJob", 1, 0, 0},
    {"OffsetPerPage", 0, 1, 0}, {"OffsetPerCollate", 0, 2, 0},
};

constexpr DdmMultiIdRecord kWatermarkRecord = {"WatermarkOptions", 1287, kWatermarkBackgroundId, 0};
constexpr DdmMultiIdRow kWatermarkRows[] = {
    {"Foreground", 0, 0, 0},
    {"Transparency", 1, 0, 0},
    {"Background", 0, 1, 0},
};

constexpr DdmMultiIdRecord kAccountingRecord = {"AccountingSystem", kAccountingId, kAccountingToolId, 0};
constexpr DdmMultiIdRow kAccountingRows[] = {
    {"None", 0, 0, 0},
    {"Standard", 1, 0, 0},
    {"UseTool", 1, 1, 0},
};

constexpr DdmMultiIdRecord kFoldRecord = {"FoldingType", kFoldKindId, kFoldSideId, 0};
// The order matters: SingleFold expects a kind's side 1 row directly after its side 0 row. The two
// rows of kind 5 carry the same pair, so the numbers cannot tell them apart; SetInt decides
// between them by the staple choice.
constexpr DdmMultiIdRow kFoldRows[] = {
    {"Off", 0, 0, 0},
    {"BiFoldSingleInside", 4, 0, 0},
    {"BiFoldSingleOutside", 4, 1, 0},
    {"BiFoldMutiple", 5, 0, 0},
    {"BiFoldAndStapleMultiple", 5, 0, 0},
    {"CTriFoldSingleInside", 3, 0, 0},
    {"CTriFoldSingleOutside", 3, 1, 0},
    {"ZTriFoldSingleInside", 2, 0, 0},
    {"ZTriFoldSingleOutside", 2, 1, 0},
};

constexpr DdmMultiIdRecord kProfileRecord = {"ProfileInputImage", kProfileUsedId, kProfileSourceId, 0};
constexpr DdmMultiIdRow kProfileRows[] = {
    {"None", 0, 0, 0},
    {"Monitor", 1, 1, 0},
    {"FileName", 1, 0, 0},
};

constexpr DdmMultiIdRecord kSeparatorRecord = {"SeparatorOptions", 1313, 441, 0};
constexpr DdmMultiIdRow kSeparatorRows[] = {
    {"None", 0, 0, 0},
    {"Blank", 1, 0, 0},
    {"Printed", 1, 1, 0},
};

constexpr DdmMultiIdRecord kCenterMarginRecord = {"CenterMargin", 1291, 1292, 0};
constexpr DdmMultiIdRow kCenterMarginRows[] = {
    {"Off", 0, 0, 0},
    {"On", 1, 0, 0},
    {"Auto", 1, 1, 0},
};

// N comes from the array, so a new row needs no count to be changed. The result only points at the
// record and the rows, which must therefore have static storage, as those above do.
template <size_t N>
constexpr DdmMultiIdTable Table(const DdmMultiIdRecord& record, const DdmMultiIdRow (&rows)[N]) {
  return {&record, rows, N};
}

}  // namespace

const DdmMultiIdTable CDdmAdpt_OffsetCatch::kTable = Table(kOffsetRecord, kOffsetRows);
const DdmMultiIdTable CDdmAdpt_WatermarkOptions::kTable = Table(kWatermarkRecord, kWatermarkRows);
const DdmMultiIdTable CDdmAdpt_EnableZRN::kTable = Table(kAccountingRecord, kAccountingRows);
const DdmMultiIdTable CDdmAdpt_FoldingType::kTable = Table(kFoldRecord, kFoldRows);
const DdmMultiIdTable CDdmAdpt_ProfileInputImage::kTable = Table(kProfileRecord, kProfileRows);
const DdmMultiIdTable CDdmAdpt_SeparatorOptions::kTable = Table(kSeparatorRecord, kSeparatorRows);
const DdmMultiIdTable CDdmAdpt_CenterMargin::kTable = Table(kCenterMarginRecord, kCenterMarginRows);

// ---------------------------------------------------------------------------
// Offset stacking

HRESULT CDdmAdpt_OffsetCatch::SetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t value) {
  // Indexed by the written value, so the order here is that of the values and not of kOffsetRows:
  // 1 is per job and 2 per set.
  static constexpr const char* kPerSetOrJob[] = {"None", "OffsetPerJob", "OffsetPerSet"};
  static constexpr const char* kPerPageOrCollate[] = {"None", "OffsetPerPage", "OffsetPerCollate"};
  // Guards both array lookups below; a value outside 0 to 2 is accepted and changes nothing.
  if (value < 0 || value > 2) return S_OK;
  const char* option = nullptr;
  if (id == kOffsetId) {
    option = kPerSetOrJob[value];
  } else if (id == kOffsetPageId) {
    // Offsetting per page or per collated set only while no offset per set
    // or per job is chosen: that one wins.
    int32_t perSetOrJob = -1;
    // This holds for value 0 too: with "OffsetPerJob" chosen, writing 0 to 474 must not put "None"
    // over it. A failed read also leaves the option null, and nothing is written.
    if (SUCCEEDED(Manager()->GetDdmInt(devmode, devmodeSize, kOffsetId, &perSetOrJob)) && perSetOrJob == 0)
      option = kPerPageOrCollate[value];
  }
  if (option == nullptr) return S_OK;
  return WriteDevmodeOption(*Manager(), devmode, devmodeSize, kOffsetRecord.feature, option);
}

// ---------------------------------------------------------------------------
// Watermark placement

HRESULT CDdmAdpt_WatermarkOptions::SetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t value) {
  int32_t current = 0;
  if (FAILED(GetInt(devmode, devmodeSize, id, &current))) return E_FAIL;
  // Switching one property off keeps what the other says.
  if (value == 0 && current == 0) return S_OK;
  // A model that does not offer "Background" accepts the write and keeps its option.
  if (id == kWatermarkBackgroundId && !IsOptionAvailable(kWatermarkRecord.feature, "Background")) return S_OK;
  return CDdmAdpt_MultiIDs::SetInt(devmode, devmodeSize, id, value);
}

// ---------------------------------------------------------------------------
// Accounting

HRESULT CDdmAdpt_EnableZRN::SetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t value) {
  // The option text is needed because the same value means different writes: 0 to 5186 turns
  // "UseTool" into "Standard", but leaves "None" alone so that accounting is not switched on.
  // Writing 1 to 5186 selects "UseTool" even from "None", which switches accounting on as well.
  std::string current;
  if (FAILED(ReadDevmodeOption(*Manager(), devmode, devmodeSize, kAccountingRecord.feature, current))) return E_FAIL;
  const char* option = nullptr;
  if (id == kAccountingId) {
    if (value == 0)
      option = "None";
    else if (value == 1)
      option = current == "None" ? "Standard" : nullptr;  // "UseTool" is accounting on as well
    else
      return E_FAIL;
  } else if (id == kAccountingToolId) {
    if (value == 1)
      option = "UseTool";
    else if (value == 0)
      option = current == "UseTool" ? "Standard" : nullptr;  // "None" has no tool either
    else
      return E_FAIL;
  } else {
    return E_FAIL;
  }
  if (option == nullptr) return S_OK;
  return WriteDevmodeOption(*Manager(), devmode, devmodeSize, kAccountingRecord.feature, option);
}

// ---------------------------------------------------------------------------
// Folding

const char* CDdmAdpt_FoldingType::SingleFold(int32_t kind, int32_t side) {
  // The side picks one of the kind's own two rows and nothing beyond them.
  if (side != 0 && side != 1) return nullptr;
  // Finds the kind's first row and steps on by the side. Kind 3 with side 1 starts at row 5 and
  // gives row 6, "CTriFoldSingleOutside". Kind 5 with side 1 lands on a row whose side is 0 and
  // gives null.
  for (size_t i = 0; i < std::size(kFoldRows); ++i) {
    if (kFoldRows[i].firstValue != kind) continue;
    const size_t row = i + static_cast<size_t>(side);
    if (row >= std::size(kFoldRows) || kFoldRows[row].firstValue != kind || kFoldRows[row].secondValue != side)
      return nullptr;
    return kFoldRows[row].option;
  }
  return nullptr;
}

HRESULT CDdmAdpt_FoldingType::SetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t value) {
  CDeviceModelMgrDdm& manager = *Manager();
  const char* option = nullptr;
  if (id == kFoldKindId) {
    int32_t side = 0;
    // Read before the kind is examined, so a failure here refuses every kind, "Off" included.
    if (FAILED(manager.GetDdmInt(devmode, devmodeSize, kFoldSideId, &side))) return E_FAIL;
    switch (value) {
      case 0:
        option = "Off";
        break;
      case 2:
      case 3:
      case 4:
        // Changing the kind keeps the side: while 450 reads 1, writing 2 to 448 gives
        // "ZTriFoldSingleOutside".
        option = SingleFold(value, side);
        if (option == nullptr) return E_FAIL;
        break;
      case 5: {
        int32_t staple = 0;
        if (FAILED(manager.GetDdmInt(devmode, devmodeSize, kFoldStapleId, &staple))) return E_FAIL;
        // Any staple value other than 2 gives the unstapled fold.
        option = staple == 2 ? "BiFoldAndStapleMultiple" : "BiFoldMutiple";
        break;
      }
      default:
        return CDdmAdpt_MultiIDs::SetInt(devmode, devmodeSize, id, value);
    }
  } else if (id == kFoldSideId) {
    int32_t kind = 0;
    if (FAILED(manager.GetDdmInt(devmode, devmodeSize, kFoldKindId, &kind))) return E_FAIL;
    if (kind != 2 && kind != 3 && kind != 4) return S_OK;  // no side to choose
    // The value is the new side here and the kind stays; a side other than 0 or 1 finds no row and
    // fails.
    option = SingleFold(kind, value);
    if (option == nullptr) return E_FAIL;
  } else {
    return S_OK;
  }
  return WriteDevmodeOption(manager, devmode, devmodeSize, kFoldRecord.feature, option);
}

// ---------------------------------------------------------------------------
// Input profile

HRESULT CDdmAdpt_ProfileInputImage::SetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t value) {
  // An option other than "None" and "FileName" is treated like "Monitor". Writing 1 to 1304
  // therefore changes only "None", and keeps a "Monitor" already chosen. Writing 0 to 1305 leaves
  // "None" as it is, since giving up the monitor must not switch a profile on. Other values fall
  // through and answer S_OK.
  std::string current;
  if (FAILED(ReadDevmodeOption(*Manager(), devmode, devmodeSize, kProfileRecord.feature, current))) return E_FAIL;
  const char* option = nullptr;
  if (id == kProfileUsedId) {
    if (value == 1 && current == "None")
      option = "FileName";
    else if (value == 0 && current != "None")
      option = "None";
  } else if (id == kProfileSourceId) {
    if (value == 1 && (current == "None" || current == "FileName"))
      option = "Monitor";
    else if (value == 0 && current != "None" && current != "FileName")
      option = "FileName";
  }
  if (option == nullptr) return S_OK;
  return WriteDevmodeOption(*Manager(), devmode, devmodeSize, kProfileRecord.feature, option);
}

// ---------------------------------------------------------------------------
// Separators and centre margin

HRESULT CDdmAdpt_SeparatorOptions::SetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t value) {
  // The present value of the identifier being written, not of its partner. Only an unchanged 0 or
  // 1 ends here; every other value is left to the base class to judge.
  int32_t current = 0;
  if (FAILED(GetInt(devmode, devmodeSize, id, &current))) return E_FAIL;
  // "Printed" is on as well: switching separators on keeps it.
  if ((value == 0 || value == 1) && value == current) return S_OK;
  return CDdmAdpt_MultiIDs::SetInt(devmode, devmodeSize, id, value);
}

HRESULT CDdmAdpt_CenterMargin::SetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t value) {
  // Compared as on or off, not as numbers: with 1291 reading 1, a write of 5 changes nothing. From
  // 0, the 5 goes on to the base class as it is.
  int32_t current = 0;
  if (FAILED(GetInt(devmode, devmodeSize, id, &current))) return E_FAIL;
  // Any value but 0 is on: "Auto" stays when the margin is switched on.
  if ((value != 0) == (current != 0)) return S_OK;
  return CDdmAdpt_MultiIDs::SetInt(devmode, devmodeSize, id, value);
}

}  // namespace Qvpf
