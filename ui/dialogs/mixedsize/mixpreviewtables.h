// The tables of the mixed-size previews: how the generic preview turns its
// eight settings into a key and the key into one of its 768 pictures, and
// the second pattern's key-to-picture pairs.
#pragma once

#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

namespace Qvpf {

struct MixPreviewFeatureValue {
  const char* feature;
  const char* startingValue;
};

// The settings the generic preview reads, in order, with the values it
// assumes until a read succeeds.
inline constexpr MixPreviewFeatureValue kMixPreviewFeatureValues[] = {
    {"PunchHoleInMenu", "None"},        {"ZFoldHalfSheet", "Off"},   {"ZFoldHalfSheetOrientation", "LeftBind"},
    {"MixPageOrientation", "Portrait"}, {"Orientation", "Portrait"}, {"ImageRotation", "Off"},
    {"StapleInMenu", "Off"},            {"PaperSize", "A4"},
};
inline constexpr size_t kMixPreviewFeatureCount = std::size(kMixPreviewFeatureValues);

struct MixPreviewKeyBit {
  const char* feature;
  const char* option;
  uint8_t value;
  uint16_t shift;
};

// The contribution value << shift of a (feature, option) pair to the key.
const std::vector<MixPreviewKeyBit>& MixPreviewKeyBits();

// The 768 (key, picture id) pairs of the generic preview.
const std::vector<std::pair<uint32_t, int32_t>>& MixPreviewPictureTable();

// The 96 (key, picture id) pairs of the second pattern, in search order.
const std::vector<std::pair<uint32_t, int32_t>>& MixPreviewSecondTable();

inline constexpr int32_t kMixPreviewPortraitFallback = 56568;
inline constexpr int32_t kMixPreviewLandscapeFallback = 56569;
inline constexpr int32_t kMixPreviewSecondPortraitFallback = 27264;
inline constexpr int32_t kMixPreviewSecondLandscapeFallback = 27265;

}  // namespace Qvpf
