// The adapter of the header and footer font: its options are the fonts
// the printer offers (the font-substitution table's printer fonts without
// the do-not-substitute entry, then the outline fonts), listed from the
// last to the first; the feature holds the chosen font's name as text. No
// constraint is asked: any font may be chosen.
#pragma once

#include <string>

#include "platform/wintypes.h"
#include "platform/wstring.h"
#include "ui/display/adapters/dspinfo_select.h"

namespace Qvpf {

// The font named when none is stored.
inline constexpr UINT kHFDefaultFontString = 20540;

class CDspInfo_HFFont : public CDspInfo_Select {
 public:
  explicit CDspInfo_HFFont(IDataMgr* dataMgr) : CDspInfo_Select(dataMgr, nullptr) {}
  ~CDspInfo_HFFont() override = default;

  // A new feature gets the fonts afresh.
  bool SetFeature(const std::string& feature) override;
  // The first font whose name is the stored one (the first font when none
  // is); true when the current font changed.
  bool ReadValue() override;
  // The font at the visible position stored by its name; false when it is
  // the current one.
  bool ChangeSelection(CCstMessageCreator* creator, unsigned visibleIndex) override;

  // 37: the fonts of the printer's substitution table.
  virtual void BuildFontOptions();
  // The stored name; string 20540, stored, when there is none.
  WString CurrentFontName();
};

}  // namespace Qvpf
