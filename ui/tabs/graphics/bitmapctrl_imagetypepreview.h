// The image-type preview of the colour tabs: the colour, image type, image
// quality and colour-adjustment settings make a picture key, and the key
// names the picture shown. The picture ids differ between the PostScript
// model and the others (chosen by "PDLKind" when the control is made); the
// key is made by the rule of the current "PDLKind" each time the picture
// is drawn. An unknown option counts as 0 and an unknown key shows no
// picture.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "ui/display/controls/pictures/bitmapctrl.h"

namespace Qvpf {

class CBitmapCtrl_ImageTypePreview : public CBitmapCtrl {
 public:
  // Fills the picture map, then the flags.
  CBitmapCtrl_ImageTypePreview(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name);
  ~CBitmapCtrl_ImageTypePreview() override = default;

  // The picture of the current key; 0 for none, and for a language
  // without a key rule.
  uint32_t GetImageId() override;
  // The picture follows settings of other features: it is drawn afresh at
  // every refresh.
  bool NeedsRedraw(uint32_t, bool) override { return true; }

  // The key of the current settings by the current "PDLKind"; 0 for a
  // language without a key rule.
  uint32_t GetPictureKey();
  // "PDLKind" is "PS", "QDN", "PCL" or "KTVN".
  bool HasKeyRule();
  // The flag of an option name; 0 for a name not in the table.
  uint32_t Flag(const std::string& option) const;
  // The picture of a key; 0 for a key not in the map.
  uint32_t PictureOf(uint32_t key) const;

  void InitPictureMap();
  void InitImageTypeFlags();

 private:
  // The flag of the current option of `feature` (0 when it cannot be read).
  uint32_t CurrentFlag(const std::string& feature);

  std::map<std::string, uint32_t> m_flags;
  std::map<uint32_t, uint32_t> m_pictures;
};

}  // namespace Qvpf
