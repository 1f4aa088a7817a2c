#include "ui/tabs/graphics/bitmapctrl_imagetypepreview.h"

#include "framework/datamgr/idatamgr.h"

namespace Qvpf {
namespace {

struct FlagRow {
  const char* option;
  uint32_t flag;
};

// What each option name adds to the picture key: the colour in bit 7, the
// image type or colour correction in bits 3 to 5, the expert mode in bit
// 6, the quality in bits 0 to 2 and the adjustment mode in bits 8 and 9.
constexpr FlagRow kFlags[] = {
    {"Gray", 0},           {"Auto", 128},          {"Standard", 0},
    {"Photo", 8},          {"Presentation", 16},   {"Web", 24},
    {"CAD", 32},           {"POP", 40},            {"Recommended", 0},
    {"ICMAdjustment", 256}, {"CMSAdjustment", 512}, {"HighSpeed", 1},
    {"HighResolution", 2}, {"HighQuality", 3},     {"HalfSpeed", 4},
    {"General", 0},        {"Expert", 64},         {"Perceptual", 0},
    {"Saturation", 8},     {"RelativeColorimetric", 16}, {"AbsoluteColorimetric", 24},
    {"ComplementaryColorConversion", 768},
};

// A group of five keys (a base and the quality 0 to 4) and the first id of
// its pictures for the PostScript model and for the others; `swapped`:
// quality 2 shows the third picture and 3 and 4 the second (else the
// second and the third).
struct GroupRow {
  uint32_t base;
  uint32_t postScriptFirst;
  bool postScriptSwapped;
  uint32_t otherFirst;
  bool otherSwapped;
};

constexpr GroupRow kGroups[] = {
    {0, 59029, false, 59029, false},    // monochrome
    {128, 59026, false, 59063, true},   // colour, flag 0
    {136, 59032, false, 59066, true},   // colour, flag 8
    {144, 59035, false, 59072, true},   // colour, flag 16
    {152, 59038, false, 59078, true},   // colour, flag 24
    {160, 59041, false, 59075, true},   // colour, "CAD"
    {168, 59044, false, 59069, true},   // colour, "POP"
    {192, 59038, false, 59078, true},   // colour, expert, flag 0
    {200, 59047, false, 59047, false},  // colour, expert, flag 8
    {208, 59032, false, 59066, true},   // colour, expert, flag 16
    {216, 59050, false, 59050, false},  // colour, expert, flag 24
};

// Keys of the adjustment modes, the same for every model.
constexpr std::pair<uint32_t, uint32_t> kSingles[] = {{384, 59054}, {640, 59053}, {896, 59055}};

constexpr uint32_t kColour = 128;
constexpr uint32_t kExpert = 64;

}  // namespace

CBitmapCtrl_ImageTypePreview::CBitmapCtrl_ImageTypePreview(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog,
                                                           const std::string& name)
    : CBitmapCtrl(owner, dataMgr, dialog, name) {
  InitPictureMap();
  InitImageTypeFlags();
}

void CBitmapCtrl_ImageTypePreview::InitPictureMap() {
  const bool postScript = HasCurrentOption(m_dataMgr, "PDLKind", "PS");
  for (const GroupRow& row : kGroups) {
    const uint32_t first = postScript ? row.postScriptFirst : row.otherFirst;
    const bool swapped = postScript ? row.postScriptSwapped : row.otherSwapped;
    const uint32_t ids[5] = {first, first, first + (swapped ? 2u : 1u), first + (swapped ? 1u : 2u),
                             first + (swapped ? 1u : 2u)};
    for (uint32_t quality = 0; quality < 5; ++quality) m_pictures[row.base | quality] = ids[quality];
  }
  for (const auto& [key, id] : kSingles) m_pictures[key] = id;
}

void CBitmapCtrl_ImageTypePreview::InitImageTypeFlags() {
  for (const FlagRow& row : kFlags) m_flags[row.option] = row.flag;
}

uint32_t CBitmapCtrl_ImageTypePreview::Flag(const std::string& option) const {
  const auto it = m_flags.find(option);
  return it != m_flags.end() ? it->second : 0;
}

uint32_t CBitmapCtrl_ImageTypePreview::PictureOf(uint32_t key) const {
  const auto it = m_pictures.find(key);
  return it != m_pictures.end() ? it->second : 0;
}

uint32_t CBitmapCtrl_ImageTypePreview::CurrentFlag(const std::string& feature) {
  std::string option;
  if (FAILED(m_dataMgr->GetOptionString(feature, option))) option.clear();
  return Flag(option);
}

uint32_t CBitmapCtrl_ImageTypePreview::GetPictureKey() {
  std::string kind;
  if (FAILED(m_dataMgr->GetOptionString("PDLKind", kind))) kind.clear();
  const uint32_t quality = CurrentFlag("ImageQuality");
  if (kind == "PS") {
    if (CurrentFlag("OutputColor") == 0) return quality;
    const uint32_t expert = CurrentFlag("GraphicsMode");
    const uint32_t type = CurrentFlag(expert != 0 ? "RGBColorCorrection" : "ImageType");
    return type | kColour | (expert != 0 ? kExpert : 0) | quality;
  }
  if (kind == "QDN" || kind == "PCL" || kind == "KTVN") {
    if (CurrentFlag("OutputColor") == 0) return quality;
    const uint32_t adjustment = CurrentFlag("ImageAdjustmentMode");
    if (adjustment != 0) return adjustment | kColour;
    return CurrentFlag("ImageType") | kColour | quality;
  }
  return 0;
}

uint32_t CBitmapCtrl_ImageTypePreview::GetImageId() {
  // Another language's key 0 is not the monochrome picture's: it has none.
  if (!HasKeyRule()) return 0;
  return PictureOf(GetPictureKey());
}

bool CBitmapCtrl_ImageTypePreview::HasKeyRule() {
  std::string kind;
  if (FAILED(m_dataMgr->GetOptionString("PDLKind", kind))) return false;
  return kind == "PS" || kind == "QDN" || kind == "PCL" || kind == "KTVN";
}

}  // namespace Qvpf
