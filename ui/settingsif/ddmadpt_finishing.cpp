#include "ui/settingsif/ddmadpt_finishing.h"

#include <cstring>
#include <iterator>

#include "ui/settingsif/devicemodelmgrddm.h"

namespace Qvpf {

namespace {

constexpr WORD kMarginEdgeId = 325;
constexpr WORD kStapleEdgeId = 326;
constexpr WORD kMixSizeStapleId = 342;
constexpr WORD kMixSizePunchId = 343;
constexpr WORD kPunchEdgeId = 344;
constexpr WORD kTabCoatPaperId = 1360;
constexpr WORD kMarginKindId = 7;
constexpr WORD kMarginCodeId = 267;
constexpr WORD kMarginSideId = 295;

constexpr char kStapleInMenu[] = "StapleInMenu";
constexpr char kOneStaple[] = "1Staple";
constexpr char kTwoStaple[] = "2Staple";
constexpr char kPunchHoleInMenu[] = "PunchHoleInMenu";

constexpr int32_t kMixOneStaple = 1542;
constexpr int32_t kMixTwoStaples = 1799;
constexpr int32_t kMixPunch = 1542;

// One staple position code: the "StapleInMenu" option and the option of
// the position feature behind it.
struct StapleCode {
  int32_t code;
  const char* count;
  const char* position;  // of "1Staple" for one staple, of "2Staple" otherwise
};

// In the order the codes are enumerated; the mixed-size codes follow.
constexpr StapleCode kStapleCodes[] = {
    {0, "Off", nullptr},
    {774, "Staple1", "P_TL_L_TL"},
    {259, "Staple1", "P_TL_L_TR"},
    {260, "Staple1", "P_TR_L_BR"},
    {516, "Staple1", "P_BR_L_BL"},
    {515, "Staple1", "P_BL_L_TL"},
    {257, "Staple2", "P_T_L_R"},
    {514, "Staple2", "P_B_L_L"},
    {771, "Staple2", "P_L_L_T"},
    {1028, "Staple2", "P_R_L_B"},
    {2313, "Staple4", "P_T_L_R"},
    {2570, "Staple4", "P_B_L_L"},
    {2827, "Staple4", "P_L_L_T"},
    {3084, "Staple4", "P_R_L_B"},
};

// The punch edges: the "2Staple" option of each code.
struct PunchCode {
  int32_t code;
  const char* edge;
};

constexpr PunchCode kPunchEdges[] = {
    {257, "P_T_L_R"},
    {514, "P_B_L_L"},
    {771, "P_L_L_T"},
    {1028, "P_R_L_B"},
};

// Four rows per edge, tried in this order; identifier 7's value, the group
// of identifier 295's value, the code of identifier 267, the edge.
constexpr MarginCodeRule kMarginCodeRules[] = {
    {1, 1, 6, 1}, {1, 2, 5, 1}, {2, 1, 5, 1}, {2, 2, 6, 1},  //
    {1, 1, 8, 2}, {1, 2, 4, 2}, {2, 1, 4, 2}, {2, 2, 8, 2},  //
    {1, 1, 1, 3}, {1, 2, 3, 3}, {2, 1, 3, 3}, {2, 2, 1, 3},  //
    {1, 1, 2, 4}, {1, 2, 7, 4}, {2, 1, 7, 4}, {2, 2, 2, 4},  //
    {0, 99, 0, 0},
};

// The edge of each code of identifier 267 (0 to 8).
constexpr int32_t kMarginEdgeOfCode[] = {0, 3, 4, 3, 2, 1, 1, 4, 2};

bool InGroup(int32_t group, int32_t sideValue) {
  switch (group) {
    case 1:
      return sideValue == 1 || sideValue == 4 || sideValue == 9 || sideValue == 16;
    case 2:
      return sideValue == 2 || sideValue == 8 || sideValue == 32;
    default:
      return false;
  }
}

// The current option of `feature` in the devmode; false when it cannot be
// read (an option given as nothing reads as the empty text).
bool ReadFinishingOption(CDeviceModelMgrDdm* manager, DEVMODEW* devmode, DWORD devmodeSize, const char* feature,
                const char** option) {
  *option = nullptr;
  if (FAILED(manager->GetOptionFromDevmode(devmode, devmodeSize, feature, option))) return false;
  if (*option == nullptr) *option = "";
  return true;
}

const StapleCode* FindStapleCode(int32_t code) {
  for (const StapleCode& row : kStapleCodes)
    if (row.code == code) return &row;
  return nullptr;
}

// The code of the position under the staple count; `fallback` for a
// position the table does not list.
int32_t StaplePositionCode(const char* count, const char* position, int32_t fallback) {
  for (const StapleCode& row : kStapleCodes)
    if (row.position != nullptr && std::strcmp(row.count, count) == 0 && std::strcmp(row.position, position) == 0)
      return row.code;
  return fallback;
}

}  // namespace

// ---------------------------------------------------------------------------
// Staple position

void CDdmAdpt_StapleEdge::GetFeatureIds(std::vector<uint16_t>& ids) { ids.push_back(kStapleEdgeId); }

HRESULT CDdmAdpt_StapleEdge::GetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD, int32_t* value) {
  if (value == nullptr) return E_FAIL;
  *value = 0;
  int32_t mixed = 0;
  if (SUCCEEDED(Manager()->GetDdmInt(devmode, devmodeSize, kMixSizeStapleId, &mixed)) && (mixed == 1 || mixed == 2)) {
    *value = mixed == 1 ? kMixOneStaple : kMixTwoStaples;
    return S_OK;
  }
  const char* count = nullptr;
  if (!ReadFinishingOption(Manager(), devmode, devmodeSize, kStapleInMenu, &count)) return S_OK;
  const char* position = nullptr;
  if (std::strcmp(count, "Staple1") == 0) {
    if (!ReadFinishingOption(Manager(), devmode, devmodeSize, kOneStaple, &position)) return E_FAIL;
    *value = StaplePositionCode(count, position, 516);
  } else if (std::strcmp(count, "Staple2") == 0) {
    if (!ReadFinishingOption(Manager(), devmode, devmodeSize, kTwoStaple, &position)) return E_FAIL;
    *value = StaplePositionCode(count, position, 1028);
  } else if (std::strcmp(count, "Staple4") == 0) {
    if (!ReadFinishingOption(Manager(), devmode, devmodeSize, kTwoStaple, &position)) return E_FAIL;
    *value = StaplePositionCode(count, position, 3084);
  }
  return S_OK;
}

HRESULT CDdmAdpt_StapleEdge::SetFourStaples(DEVMODEW* devmode, DWORD devmodeSize, const char* edge) {
  // Four staples and mixed-size stapling exclude each other: the mixed-size
  // setting goes off first, and the count and edge are written after it.
  const HRESULT mixed = Manager()->SetDdmInt(devmode, devmodeSize, kMixSizeStapleId, 0);
  const HRESULT count = Manager()->SetOptionInDevmode(devmode, devmodeSize, kStapleInMenu, "Staple4");
  const HRESULT position = Manager()->SetOptionInDevmode(devmode, devmodeSize, kTwoStaple, edge);
  if (FAILED(position)) return position;
  if (FAILED(count)) return count;
  return mixed;
}

HRESULT CDdmAdpt_StapleEdge::SetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD, int32_t value) {
  if (value == kMixOneStaple || value == kMixTwoStaples)
    return Manager()->SetDdmInt(devmode, devmodeSize, kMixSizeStapleId, value == kMixOneStaple ? 1 : 2);
  const StapleCode* row = FindStapleCode(value);
  if (row == nullptr) return E_FAIL;
  if (row->position == nullptr) return Manager()->SetOptionInDevmode(devmode, devmodeSize, kStapleInMenu, row->count);
  if (std::strcmp(row->count, "Staple4") == 0) return SetFourStaples(devmode, devmodeSize, row->position);
  // Identifier 342 is left as it is: a one- or two-staple position does
  // not end mixed-size stapling.
  Manager()->SetOptionInDevmode(devmode, devmodeSize, kStapleInMenu, row->count);
  const char* feature = std::strcmp(row->count, "Staple1") == 0 ? kOneStaple : kTwoStaple;
  return Manager()->SetOptionInDevmode(devmode, devmodeSize, feature, row->position);
}

bool CDdmAdpt_StapleEdge::EnumValues(WORD, std::vector<int32_t>& values) {
  const bool fourStaples = IsOptionAvailable(kStapleInMenu, "Staple4");
  for (const StapleCode& row : kStapleCodes)
    if (fourStaples || std::strcmp(row.count, "Staple4") != 0) values.push_back(row.code);
  values.push_back(kMixOneStaple);
  values.push_back(kMixTwoStaples);
  return true;
}

// ---------------------------------------------------------------------------
// Punch edge

void CDdmAdpt_PunchEdge::GetFeatureIds(std::vector<uint16_t>& ids) { ids.push_back(kPunchEdgeId); }

HRESULT CDdmAdpt_PunchEdge::GetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD, int32_t* value) {
  if (value == nullptr) return E_FAIL;
  const char* punching = nullptr;
  if (ReadFinishingOption(Manager(), devmode, devmodeSize, kPunchHoleInMenu, &punching) && std::strcmp(punching, "None") == 0) {
    *value = 0;
    return S_OK;
  }
  int32_t mixed = 0;
  if (SUCCEEDED(Manager()->GetDdmInt(devmode, devmodeSize, kMixSizePunchId, &mixed)) && mixed == 1) {
    *value = kMixPunch;
    return S_OK;
  }
  const char* edge = nullptr;
  if (!ReadFinishingOption(Manager(), devmode, devmodeSize, kTwoStaple, &edge)) return E_FAIL;
  for (const PunchCode& row : kPunchEdges) {
    if (std::strcmp(row.edge, edge) == 0) {
      *value = row.code;
      return S_OK;
    }
  }
  return E_FAIL;
}

HRESULT CDdmAdpt_PunchEdge::SetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD, int32_t value) {
  if (value == 0) return Manager()->SetOptionInDevmode(devmode, devmodeSize, kPunchHoleInMenu, "None");
  // Identifier 343 takes the write and stores nothing: the call succeeds
  // and no setting changes, as the mixed-size punch setting is read only.
  if (value == kMixPunch) return Manager()->SetDdmInt(devmode, devmodeSize, kMixSizePunchId, 1);
  for (const PunchCode& row : kPunchEdges)
    if (row.code == value) return Manager()->SetOptionInDevmode(devmode, devmodeSize, kTwoStaple, row.edge);
  return E_FAIL;
}

bool CDdmAdpt_PunchEdge::EnumValues(WORD, std::vector<int32_t>& values) {
  values.push_back(0);
  for (const PunchCode& row : kPunchEdges) values.push_back(row.code);
  values.push_back(kMixPunch);
  return true;
}

// ---------------------------------------------------------------------------
// Margin edge

void CDdmAdpt_MarginEdge::GetFeatureIds(std::vector<uint16_t>& ids) { ids.push_back(kMarginEdgeId); }

HRESULT CDdmAdpt_MarginEdge::GetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD, int32_t* value) {
  if (value == nullptr) return E_FAIL;
  int32_t code = 0;
  if (FAILED(Manager()->GetDdmInt(devmode, devmodeSize, kMarginCodeId, &code))) return E_FAIL;
  if (code < 0 || code >= static_cast<int32_t>(std::size(kMarginEdgeOfCode))) return E_FAIL;
  *value = kMarginEdgeOfCode[code];
  return S_OK;
}

bool CDdmAdpt_MarginEdge::LookUpMarginCode(int32_t edge, int32_t marginKind, int32_t sideValue, int32_t* code) {
  // The walk stops at the end row, whatever it holds.
  for (const MarginCodeRule* rule = kMarginCodeRules; rule->group != 99; ++rule) {
    if (rule->edge == edge && rule->marginKind == marginKind && InGroup(rule->group, sideValue)) {
      *code = rule->code;
      return true;
    }
  }
  return false;
}

HRESULT CDdmAdpt_MarginEdge::SetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD, int32_t value) {
  if (value == 0) return Manager()->SetDdmInt(devmode, devmodeSize, kMarginCodeId, 0);
  if (value < 1 || value > 4) return E_FAIL;
  // An identifier that cannot be read keeps its starting value 1.
  int32_t side = 1;
  int32_t kind = 1;
  Manager()->GetDdmInt(devmode, devmodeSize, kMarginSideId, &side);
  Manager()->GetDdmInt(devmode, devmodeSize, kMarginKindId, &kind);
  int32_t code = 0;
  if (!LookUpMarginCode(value, kind, side, &code)) return E_FAIL;
  return Manager()->SetDdmInt(devmode, devmodeSize, kMarginCodeId, code);
}

bool CDdmAdpt_MarginEdge::EnumValues(WORD, std::vector<int32_t>& values) {
  for (int32_t edge = 0; edge <= 4; ++edge) values.push_back(edge);
  return true;
}

// ---------------------------------------------------------------------------
// Coil-punch tab

void CDdmAdpt_UseTabCoatPaper::GetFeatureIds(std::vector<uint16_t>& ids) { ids.push_back(kTabCoatPaperId); }

HRESULT CDdmAdpt_UseTabCoatPaper::GetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD, int32_t* value) {
  if (value == nullptr) return E_FAIL;
  const char* punching = nullptr;
  if (!ReadFinishingOption(Manager(), devmode, devmodeSize, kPunchHoleInMenu, &punching)) return E_FAIL;
  *value = std::strcmp(punching, "CoilPunchTab") == 0 ? 1 : 0;
  return S_OK;
}

HRESULT CDdmAdpt_UseTabCoatPaper::SetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD, int32_t value) {
  if (value == 1) return Manager()->SetOptionInDevmode(devmode, devmodeSize, kPunchHoleInMenu, "CoilPunchTab");
  // Read through the manager, so that a description that maps 1360 itself
  // decides.
  int32_t current = 0;
  if (FAILED(Manager()->GetDdmInt(devmode, devmodeSize, kTabCoatPaperId, &current))) return E_FAIL;
  if (current != 1) return S_OK;
  return Manager()->SetOptionInDevmode(devmode, devmodeSize, kPunchHoleInMenu, "CoilPunch");
}

bool CDdmAdpt_UseTabCoatPaper::EnumValues(WORD, std::vector<int32_t>& values) {
  values.push_back(0);
  values.push_back(1);
  return true;
}

}  // namespace Qvpf
