// The finishing-position adapters: the application's codes for the staple
// position, the punch edge, the margin edge and the coil-punch tab. Staple
// and punch positions are two-byte codes over "StapleInMenu" (how many
// staples), "1Staple" (the corner of one staple), "2Staple" (the edge of
// two or four staples, which is also the punch edge) and "PunchHoleInMenu".
// Mixed-size finishing goes to identifiers 342 and 343, and the margin
// edge is a folded view of identifier 267; those are reached through the
// manager only, so that whichever adapter serves them answers.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/settingsif/ddmadapter.h"

namespace Qvpf {

class CDdmAdpt_StapleEdge : public CDdmAdapter {
 public:
  using CDdmAdapter::CDdmAdapter;
  void GetFeatureIds(std::vector<uint16_t>& ids) override;
  // Mixed-size stapling first (1542, 1799), then the staple count and its
  // position. An unreadable "StapleInMenu" reads 0.
  HRESULT GetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t* value) override;
  HRESULT SetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t value) override;
  // The four-staple codes only when "StapleInMenu" offers "Staple4".
  bool EnumValues(WORD id, std::vector<int32_t>& values) override;

 private:
  // Identifier 342 off, "StapleInMenu" "Staple4", "2Staple" the edge; the
  // first failure of the last two writes, else the result of the first.
  HRESULT SetFourStaples(DEVMODEW* devmode, DWORD devmodeSize, const char* edge);
};

class CDdmAdpt_PunchEdge : public CDdmAdapter {
 public:
  using CDdmAdapter::CDdmAdapter;
  void GetFeatureIds(std::vector<uint16_t>& ids) override;
  HRESULT GetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t* value) override;
  // An edge changes "2Staple" only; "PunchHoleInMenu" stays as it is.
  HRESULT SetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t value) override;
  bool EnumValues(WORD id, std::vector<int32_t>& values) override;
};

// One row of the rules that turn a margin edge into the code of
// identifier 267: the value of identifier 7 and the group of identifier
// 295's value under which the code stands for the edge. The table ends
// with a row of group 99.
struct MarginCodeRule {
  int32_t marginKind;  // identifier 7
  int32_t group;       // 1: identifier 295 is 1, 4, 9 or 16; 2: it is 2, 8 or 32; 99: the end
  int32_t code;        // identifier 267
  int32_t edge;        // 1 to 4
};

class CDdmAdpt_MarginEdge : public CDdmAdapter {
 public:
  using CDdmAdapter::CDdmAdapter;
  void GetFeatureIds(std::vector<uint16_t>& ids) override;
  // Identifier 267's code 0 to 8 folded to the edge 0 to 4.
  HRESULT GetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t* value) override;
  HRESULT SetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t value) override;
  bool EnumValues(WORD id, std::vector<int32_t>& values) override;

  // The code of `edge` (1 to 4) for the values of identifiers 7 and 295;
  // false when no rule holds.
  static bool LookUpMarginCode(int32_t edge, int32_t marginKind, int32_t sideValue, int32_t* code);
};

// Whether punching uses the coil punch for tab paper (identifier 1360).
class CDdmAdpt_UseTabCoatPaper : public CDdmAdapter {
 public:
  using CDdmAdapter::CDdmAdapter;
  void GetFeatureIds(std::vector<uint16_t>& ids) override;
  HRESULT GetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t* value) override;
  // 1 selects "CoilPunchTab"; any other value turns "CoilPunchTab" back to
  // "CoilPunch" and leaves every other punching as it is.
  HRESULT SetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t value) override;
  bool EnumValues(WORD id, std::vector<int32_t>& values) override;
};

}  // namespace Qvpf
