// The layer tables of the finishing preview: rows of {picture id, x, y,
// level} indexed by a number computed from the settings, so that every
// layer costs one look-up. Positions are picture pixels from the preview's
// top-left corner (the preview is drawn for 203 x 132 pixels); a row whose
// id is 0 stands for no layer. The ids are those of the model's resource
// DLL, whose pictures are drawn to go with these positions.
#pragma once

#include <cstdint>
#include <vector>

namespace Qvpf {

struct FinishingLayerRow {
  int32_t id = 0;
  int32_t x = 0;
  int32_t y = 0;
  int32_t level = 0;
};

using FinishingLayerTable = std::vector<FinishingLayerRow>;

struct FinishingLayerTables {
  // The plain picture.
  FinishingLayerTable sheet;        // 2: by sheet orientation
  FinishingLayerTable pages1;       // 4
  FinishingLayerTable pages2;       // 16
  FinishingLayerTable pages4816;    // 96: 4, 8 and 16 up
  FinishingLayerTable pages9;       // 32
  FinishingLayerTable pages32;      // 8
  FinishingLayerTable colour1;      // 4
  FinishingLayerTable colourN;      // 48
  FinishingLayerTable extra32;      // 32
  FinishingLayerTable back1;        // 16
  FinishingLayerTable backN;        // 160
  FinishingLayerTable back9;        // 144
  FinishingLayerTable backColour1;  // 16
  FinishingLayerTable backColourN;  // 160
  FinishingLayerTable backColour9;  // 144
  FinishingLayerTable bindMark;     // 8
  FinishingLayerTable staples;      // 26
  FinishingLayerTable punch;        // 24
  // Posters.
  FinishingLayerTable posterTiles;  // 32
  FinishingLayerTable cropMarks;    // 8
  FinishingLayerTable stripMarks;   // 4
  // Booklets.
  FinishingLayerTable subsetSheet;       // 4
  FinishingLayerTable subsetFoldStaple;  // 4
  FinishingLayerTable bookletSheet;      // 8
  FinishingLayerTable bookletPages;      // 32
  FinishingLayerTable bookletColour;     // 32
  FinishingLayerTable bookletNup2;       // 16
  FinishingLayerTable bookletNup4;       // 32
  FinishingLayerTable bookletNup8;       // 32
  FinishingLayerTable foldStaple;        // 4
  // The icon column.
  FinishingLayerTable iconRotation;  // 8
  FinishingLayerTable iconCollate;   // 2
  FinishingLayerTable iconCovers;    // 72
  FinishingLayerTable iconOverlay;   // 8
  FinishingLayerTable iconMixed;     // 2
  FinishingLayerTable iconFolding;   // 9
};

// Built on first use, kept to the end of the process.
const FinishingLayerTables& GetFinishingLayerTables();

// The picture the preview lays under its layers.
inline constexpr int32_t kFinishingPatternId = 24257;

}  // namespace Qvpf
