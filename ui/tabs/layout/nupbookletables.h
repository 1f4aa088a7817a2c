// The page-layout preview's picture codes and tables. A code is composed
// from the current layout settings, letter by letter, and looked up in
// the tables of bitmap resource ids of the model's resource module; a code
// missing from its table gives no picture (id 0).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Qvpf {

struct LayoutCodeEntry {
  const char* code;
  uint32_t id;
};

// The booklet codes (ids 40028-40283) then the N-up codes (40300-40723).
inline constexpr size_t kLayoutCodeCount = 680;
extern const LayoutCodeEntry kLayoutCodes[kLayoutCodeCount];
// The poster codes (21000-21079).
inline constexpr size_t kPosterCodeCount = 80;
extern const LayoutCodeEntry kPosterCodes[kPosterCodeCount];
// [MultipleUp][ImageOrder][Orientation][BookletFinishing][DrawOutlines].
extern const int32_t kBookletNupIds[4][4][2][3][2];

// The two fixed pictures of the booklet dialogs while "BookletLayout" is
// "Off": folded, and folded and stapled.
inline constexpr uint32_t kBookletCreationFoldId = 40284;
inline constexpr uint32_t kBookletCreationFoldAndStapleId = 40285;

// The current options the codes are made of, as read; a failed read
// leaves the text empty, which matches no option.
struct LayoutSettings {
  std::string outputColor;
  std::string multipleUp;
  std::string orientation;
  std::string imageOrder;
  std::string imageRotation;
  std::string drawOutlines;
  std::string bookletFinishing;
  std::string bindEdge;
  std::string divide;
  std::string posterMode;
  std::string posterCropMarks;
};

// R when the pages are turned with the sheet ("ImageRotation" equals the
// orientation, or is "All"), else N.
char RotationLetter(const LayoutSettings& s);
// The codes of the N-up, booklet and poster pictures ("C4PRBN", "CHPLCHN",
// "MBL12CR").
std::string NupCode(const LayoutSettings& s);
std::string BookletCode(const LayoutSettings& s);
std::string PosterCode(const LayoutSettings& s);
// The booklet N-up table's entry; an option outside a factor's list gives
// that factor's index 0.
uint32_t BookletNupId(const LayoutSettings& s);

}  // namespace Qvpf
