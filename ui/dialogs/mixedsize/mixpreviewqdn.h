// The layered mixed-size preview of QDN printers: the settings as codes,
// the seven values that decide what is drawn, and the layer tables the
// values index.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "ui/display/finishing/finishinglayertables.h"

namespace Qvpf {

class IDataMgr;

// A value that indexes no table row.
inline constexpr uint16_t kMixNoIndex = 0x7fff;

struct MixPreviewSettings {
  uint16_t orientation = 1;       // "Portrait" 1, "Landscape" 2
  uint16_t otherOrientation = 1;  // "MixPageOrientation", the same codes
  uint16_t paper = 9;             // "A4"
  uint32_t staple = 0;
  uint32_t holesPresent = 0;
  uint32_t rotation = 0;          // "Off" 0, "Landscape" 1, "Portrait" 2, "All" 3
  uint32_t zFold = 0;
  uint32_t hole = 0;
};

struct MixPreviewState {
  uint16_t s[7] = {};
  bool operator==(const MixPreviewState& other) const = default;
};

// The code of a keyword of the one code table; false when it has none.
bool MixPreviewKeywordCode(const std::string& keyword, uint16_t& code);

// Every feature read through the code table, defaults where a value is
// unknown or unreadable.
MixPreviewSettings ReadMixPreviewSettings(IDataMgr* dataMgr);
MixPreviewState ComputeMixPreviewState(IDataMgr* dataMgr);

struct MixPreviewLayerTables {
  FinishingLayerTable notMixed;  // 2: portrait, other
  FinishingLayerTable steps[8];  // steps 1 to 8
};
const MixPreviewLayerTables& GetMixPreviewLayerTables();

// The named layers that a Z-folded picture without staples and holes
// takes in place of a table row.
struct MixPreviewNamedLayer {
  const char* name;
  int32_t id;
  int32_t x;
  int32_t y;
  int32_t level;
};
const std::vector<MixPreviewNamedLayer>& MixPreviewNamedLayers();

}  // namespace Qvpf
